#include "tools/testserver/SimConsole.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

void consoleOut(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void runConsole(QCoreApplication &app, std::function<void(const QString &line)> onLine)
{
    // Lines are cut from what read() gives, not through stdio: a stdio buffer would keep the
    // lines after the first of one write where the notifier no longer sees them.
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &app, [input, pending, onLine = std::move(onLine)] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        const bool ended = n <= 0;
        if (!ended)
            pending->append(buffer, int(n));
        else if (!pending->isEmpty())
            pending->append('\n'); // the last line, unended
        qsizetype cut = 0;
        for (qsizetype at; (at = pending->indexOf('\n', cut)) >= 0; cut = at + 1) {
            const QString line = QString::fromLocal8Bit(pending->constData() + cut, at - cut).trimmed();
            if (line == QLatin1String("quit")) {
                QCoreApplication::quit();
                input->setEnabled(false);
                return;
            }
            if (!line.isEmpty())
                onLine(line);
        }
        pending->remove(0, cut);
        if (pending->size() > 64 * 1024)
            pending->clear(); // no console line is this long
        if (ended)
            input->setEnabled(false); // end of input: keep serving
    });
    // The signal handler only writes a byte; the application ends from its own event loop.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
}

} // namespace testserver
