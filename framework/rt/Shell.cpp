#include "framework/rt/Shell.h"

#include "framework/rt/Events.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <csignal>
#include <unistd.h>

namespace fw::rt {

namespace {

QProcessEnvironment environmentWith(const Environment &variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables) {
        // A name the shell cannot hold as a variable is left out.
        if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QChar(0)))
            continue;
        env.insert(name, value);
    }
    return env;
}

void ownProcessGroup(QProcess &process)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

} // namespace

ShellResult runShellCommand(const QString &command, const Environment &variables, int timeLimitMs,
                            qsizetype outputCap, const WaitEnded &ended)
{
    ShellResult result;
    QProcess process;
    process.setProcessEnvironment(environmentWith(variables));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    ownProcessGroup(process);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!process.waitForStarted(10000))
        return result;
    process.closeWriteChannel();
    const pid_t group = static_cast<pid_t>(process.processId());
    const auto take = [&] {
        const QByteArray more = process.readAll();
        if (more.size() > outputCap - result.output.size())
            result.outputCut = true;
        if (result.output.size() < outputCap)
            result.output += more.left(outputCap - result.output.size());
    };
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process.waitForFinished(20)) {
        take();
        if (process.state() == QProcess::NotRunning)
            break;
        const bool callerEnded = ended && ended();
        if (callerEnded || elapsed.elapsed() > timeLimitMs) {
            // The command and everything it started.
            const qint64 pid = process.processId();
            if (pid > 0)
                ::kill(-static_cast<pid_t>(pid), SIGKILL);
            process.waitForFinished(2000);
            take();
            result.timedOut = !callerEnded;
            result.ended = callerEnded;
            return result;
        }
        fw::doEvents(0);
    }
    // What the command left running in the background goes with it. The group is signalled
    // right after the shell was reaped: a member still in it keeps its number from being given
    // to another process.
    if (group > 0)
        ::kill(-group, SIGKILL);
    take();
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

LongLivedShell::LongLivedShell(const Environment &variables)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessEnvironment(environmentWith(variables));
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    ownProcessGroup(*m_process);
    QProcess *p = m_process.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [p] { (void)p->readAll(); });
    m_process->start(QStringLiteral("/bin/sh"), {});
    m_process->waitForStarted(10000);
    // A shell that ends by itself (a queued "exit") takes what it left in the background with
    // it, at once: once the group is empty its number may be given to another process.
    if (const pid_t group = static_cast<pid_t>(m_process->processId()); group > 0)
        QObject::connect(p, &QProcess::finished, p, [group] { ::kill(-group, SIGKILL); });
}

LongLivedShell::~LongLivedShell()
{
    // The shell and everything it started go at once: a queued command may ignore SIGTERM, and
    // what it started in the background is in the shell's group too. The group is signalled
    // while the shell is still this program's child (not yet reaped), so its number cannot have
    // been given to another group.
    if (m_process->state() != QProcess::NotRunning) {
        const qint64 pid = m_process->processId();
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        else
            m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool LongLivedShell::running() const
{
    return m_process->state() == QProcess::Running;
}

bool LongLivedShell::writeLine(const QString &line, const WaitEnded &ended)
{
    if (!running())
        return false;
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    if (m_process->write(bytes) != bytes.size())
        return false;
    // Handed to the shell now, not at the event loop's next turn; what a busy shell has not
    // taken by then goes out at the event loop's turns.
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_process->bytesToWrite() > 0) {
        if (elapsed.elapsed() >= 1000 || (ended && ended()))
            return true;
        if (!m_process->waitForBytesWritten(20) && m_process->state() != QProcess::Running)
            return false;
    }
    return true;
}

} // namespace fw::rt
