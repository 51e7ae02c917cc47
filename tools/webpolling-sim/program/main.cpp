// webpolling-sim [--port P] [--setup PROGRAM_FOLDER] [--fault METHOD=SPEC ...] [--students N]
//                [--basic USER:PASSWORD]
//
// Serves the simulated web polling service over HTTPS on 127.0.0.1 with a throw-away CA,
// writes the CA's certificate into the runtime folder and prints the address, that file and
// the sample teacher; then one line per call (method and parameters, passwords as "***").
// --setup writes "Resources/Web_Voting_Config.Xml" naming this server into the program
// folder where none is. Commands are read from standard input ("help" lists them). Ends on
// SIGINT, SIGTERM or "quit".
#include "tools/webpolling-sim/WebPollingSim.h"

#include "framework/io/Places.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

void out(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("webpolling-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated web polling service for the instructor program."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: a free one)."), QStringLiteral("P")});
    parser.addOption({QStringLiteral("setup"), QStringLiteral("Write Resources/Web_Voting_Config.Xml into this program folder where none is."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("fault"), QStringLiteral("A scripted fault: Method=kind[:value],... (repeatable)."), QStringLiteral("spec")});
    parser.addOption({QStringLiteral("students"), QStringLiteral("Web students the console answers for."), QStringLiteral("N"), QStringLiteral("12")});
    parser.addOption({QStringLiteral("basic"), QStringLiteral("Ask for HTTP Basic authentication."), QStringLiteral("user:password")});
    parser.process(app);

    testserver::TestCa ca(QStringLiteral("webpolling-sim throw-away CA"));
    websim::WebPollingSim sim(ca, websim::Store::sample(std::max(0, parser.value(QStringLiteral("students")).toInt())));
    if (parser.isSet(QStringLiteral("basic"))) {
        const QString basic = parser.value(QStringLiteral("basic"));
        sim.requireBasic(basic.section(QLatin1Char(':'), 0, 0), basic.section(QLatin1Char(':'), 1));
    }
    for (const QString &spec : parser.values(QStringLiteral("fault"))) {
        QString error;
        const auto fault = websim::parseFault(spec, &error);
        if (!fault) {
            out(QStringLiteral("webpolling-sim: %1").arg(error));
            return 2;
        }
        sim.fault(fault->first, fault->second);
    }
    const quint16 port = static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt());
    if (!sim.start(port)) {
        out(QStringLiteral("webpolling-sim: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    const auto runtime = fw::places::runtimeFolder();
    QString folder = runtime ? runtime.value().path() : QDir::tempPath();
    folder = QDir(folder).filePath(QStringLiteral("webpolling-sim"));
    QDir().mkpath(folder);
    const QString caFile = ca.writeCertificate(folder);

    out(QStringLiteral("Address: %1").arg(sim.baseUrl()));
    out(QStringLiteral("CA certificate: %1").arg(caFile));
    out(QStringLiteral("Service: %1 (namespace %2)").arg(sim.serviceUrl(), websim::WebPollingSim::serviceNamespace()));
    out(QStringLiteral("Settings download: %1").arg(sim.downloadUrl()));
    if (parser.isSet(QStringLiteral("setup"))) {
        const QString target = parser.value(QStringLiteral("setup"));
        const QString written = sim.writeSetup(target);
        out(written.isEmpty() ? QStringLiteral("Set-up: nothing written (a settings file exists in %1/Resources)").arg(target)
                              : QStringLiteral("Set-up: wrote %1").arg(written));
    }
    out(QStringLiteral("Sample teacher: %1 (password %2)")
            .arg(websim::WebPollingSim::sampleTeacherEmail(), websim::WebPollingSim::sampleTeacherPassword()));
    out(QStringLiteral("Web students: %1; type \"help\" for the console's commands.").arg(sim.store().webStudents.size()));
    sim.setConsole([](const QString &line) { out(line); });

    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [&sim, input] {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            input->setEnabled(false); // end of input: keep serving
            return;
        }
        const QString line = QString::fromLocal8Bit(buffer).trimmed();
        if (line == QLatin1String("quit")) {
            QCoreApplication::quit();
            return;
        }
        for (const QString &reply : sim.command(line))
            out(reply);
    });

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    const int code = app.exec();
    QFile::remove(caFile);
    return code;
}
