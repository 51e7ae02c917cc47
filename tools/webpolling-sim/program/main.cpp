// webpolling-sim [--port P] [--setup PROGRAM_FOLDER] [--fault METHOD=SPEC ...] [--students N]
//                [--basic USER:PASSWORD]
//
// Serves the simulated web polling service over HTTPS on 127.0.0.1 with a throw-away CA,
// writes the CA's certificate into the runtime folder and prints the address, that file and
// the sample teacher; then one line per call (method and parameters, passwords as "***").
// --setup writes "Resources/Web_Voting_Config.Xml" naming this server into the program
// folder where none is, and the gradebook's registration hosts and CA file in its
// "Resources/Installation.ini" where none are set. Commands are read from standard input ("help" lists them). Ends on
// SIGINT, SIGTERM or "quit".
#include "tools/webpolling-sim/RegistrationService.h"
#include "tools/webpolling-sim/WebPollingSim.h"
#include "tools/testserver/SimConsole.h"

#include "framework/io/Places.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

void (*const out)(const QString &) = testserver::consoleOut;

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
    websim::RegistrationService registrations(sim);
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
    out(QStringLiteral("Registrations: %1/getRegistered.aspx?c=, %1/getRegisteredBulk.aspx?c=, %1/WebReg/<code>").arg(sim.baseUrl()));
    if (parser.isSet(QStringLiteral("setup"))) {
        const QString target = parser.value(QStringLiteral("setup"));
        const QString written = sim.writeSetup(target);
        out(written.isEmpty() ? QStringLiteral("Set-up: nothing written (a settings file exists in %1/Resources)").arg(target)
                              : QStringLiteral("Set-up: wrote %1").arg(written));
        // The gradebook's registration hosts and the CA it trusts for them, where none are set.
        QSettings ini(QDir(target).filePath(QStringLiteral("Resources/Installation.ini")), QSettings::IniFormat);
        const QString host = sim.baseUrl().mid(QStringLiteral("https://").size());
        for (const auto &[key, value] : {std::pair{QStringLiteral("Gradebook/RegistrationHost"), host},
                                         std::pair{QStringLiteral("Gradebook/WebHost"), host},
                                         std::pair{QStringLiteral("Gradebook/CaFile"), caFile}}) {
            if (ini.value(key).toString().trimmed().isEmpty())
                ini.setValue(key, value);
        }
        ini.sync();
        out(QStringLiteral("Set-up: registration host %1 in %2").arg(host, ini.fileName()));
    }
    out(QStringLiteral("Sample teacher: %1 (password %2)")
            .arg(websim::WebPollingSim::sampleTeacherEmail(), websim::WebPollingSim::sampleTeacherPassword()));
    out(QStringLiteral("Web students: %1; type \"help\" for the console's commands.").arg(sim.store().webStudents.size()));
    sim.setConsole([](const QString &line) { out(line); });

    testserver::runConsole(app, [&sim](const QString &line) {
        for (const QString &reply : sim.command(line))
            out(reply);
    });
    const int code = app.exec();
    QFile::remove(caFile);
    return code;
}
