// coursesystem-sim [--port P] [--setup FOLDER] [--shared-key KEY] [--fault ROUTE=SPEC ...] [--students N] [--items M]
//                  [--clock-skew S] [--d2l-callback-port P] [--rate-limit SPEC ...] [--job-delay S]
//                  [--canvas SPEC ...]
//
// Serves the simulated campus over HTTPS on 127.0.0.1 with a throw-away CA, writes the CA's
// certificate into the runtime folder and prints the address, that file and the sample
// logins; then one line per request (method and path only). --setup writes "Config.xml" and
// "Pontivo.xml" into the folder where they are missing. --rate-limit switches a system's
// rate limit on ("canvas:limit=20,drain=2", "d2l:credits=100", "canvas:never"); so does the
// console's "ratelimit" command on standard input. --job-delay sets how long after an
// assignment's creation (or a late enrolment) Canvas's background job makes its submission
// rows (seconds, default 5; "never": only the console's "jobs run"); so does the console's
// "jobdelay". --canvas sets how Canvas grades an assignment, its groups and how its grade
// jobs end ("1013 501 grading=pass_fail", "1013 502 group=9 closed=2001", "groups 9
// 2001,2002 2003,2004", "jobs canceled"), a course's grading periods ("periods 1013 31=open")
// and a student's enrolment state ("enrolment 2003 inactive", "enrolment 2004 concluded"),
// Canvas's account users ("admin cteacher@example.edu 2": an account user of "College of
// Science", who may then grade its courses and those below it in a closed grading period)
// and a course's account ("account 1013 3"); so does the console's "canvas". Ends on SIGINT
// or SIGTERM, or "quit".
#include "tools/coursesystem-sim/AdminRoutes.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/testserver/SimConsole.h"

#include "framework/io/Places.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

void (*const out)(const QString &) = testserver::consoleOut;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("coursesystem-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated campus of course systems for the sync program."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: a free one)."), QStringLiteral("P")});
    parser.addOption({QStringLiteral("setup"), QStringLiteral("Write Config.xml and Pontivo.xml here where missing."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("fault"), QStringLiteral("A scripted fault: route=kind[:value],... (repeatable)."), QStringLiteral("spec")});
    parser.addOption({QStringLiteral("students"), QStringLiteral("Students in every roster."), QStringLiteral("N"), QStringLiteral("12")});
    parser.addOption({QStringLiteral("items"), QStringLiteral("Grade items per course."), QStringLiteral("M"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("shared-key"),
                      QStringLiteral("The campus's single-sign-on shared key (for example one the set-up wizard generated)."),
                      QStringLiteral("key")});
    parser.addOption({QStringLiteral("clock-skew"),
                      QStringLiteral("Seconds the Desire2Learn server's clock runs ahead (negative: behind)."), QStringLiteral("S"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("d2l-callback-port"),
                      QStringLiteral("The port of the Desire2Learn application's Trusted URL, http://127.0.0.1:P/secret "
                                     "(the set-up names it in Config.xml when it is not 9080)."),
                      QStringLiteral("P"), QStringLiteral("9080")});
    parser.addOption({QStringLiteral("rate-limit"),
                      QStringLiteral("Switch a rate limit on: canvas[:limit=N,drain=N,cost=N] or d2l[:credits=N,cost=N,window=S]; "
                                     "\"never\" for one that never lifts (repeatable)."),
                      QStringLiteral("spec")});
    parser.addOption({QStringLiteral("job-delay"),
                      QStringLiteral("Seconds after an assignment's creation, or a late enrolment, until Canvas's background "
                                     "job makes its submission rows; \"never\": only the console's \"jobs run\"."),
                      QStringLiteral("S"), QString::number(coursesim::CourseSystemSim::defaultCanvasJobDelayMs / 1000.0)});
    parser.addOption({QStringLiteral("canvas"),
                      QStringLiteral("How Canvas grades: COURSE ASSIGNMENT key=value..., groups CATEGORY USER,USER ..., "
                                     "jobs normal|canceled|queued|waiting, periods COURSE PERIOD=open|closed ..., "
                                     "enrolment USER,... active|inactive|concluded, admin LOGIN ACCOUNT,...|none (an account "
                                     "user, who may grade in a closed grading period there and below), account COURSE ACCOUNT "
                                     "or accounts, as the console's \"canvas\" (repeatable)."),
                      QStringLiteral("spec")});
    parser.process(app);

    const int students = parser.value(QStringLiteral("students")).toInt();
    const int items = parser.value(QStringLiteral("items")).toInt();
    testserver::TestCa ca(QStringLiteral("coursesystem-sim throw-away CA"));
    coursesim::Institution institution = coursesim::Institution::sample(std::max(0, students), std::max(0, items));
    institution.d2lClockSkew = parser.value(QStringLiteral("clock-skew")).toLongLong();
    const uint callbackPort = parser.value(QStringLiteral("d2l-callback-port")).toUInt();
    if (callbackPort < 1 || callbackPort > 65535) {
        out(QStringLiteral("coursesystem-sim: --d2l-callback-port takes a port from 1 to 65535"));
        return 2;
    }
    institution.d2lCallbackPort = static_cast<quint16>(callbackPort);
    coursesim::CourseSystemSim sim(ca, institution);
    // Seconds (fractions allowed) as milliseconds; "never" (or a negative number): -1.
    const auto jobDelay = [](const QString &text, bool *ok) {
        if (text.trimmed().compare(QLatin1String("never"), Qt::CaseInsensitive) == 0) {
            *ok = true;
            return -1;
        }
        const double seconds = text.toDouble(ok);
        *ok = *ok && seconds < 86400;
        return seconds < 0 ? -1 : int(seconds * 1000);
    };
    {
        bool ok = false;
        const int ms = jobDelay(parser.value(QStringLiteral("job-delay")), &ok);
        if (!ok) {
            out(QStringLiteral("coursesystem-sim: --job-delay takes seconds (below a day) or \"never\""));
            return 2;
        }
        sim.setCanvasJobDelayMs(ms);
    }
    for (const QString &spec : parser.values(QStringLiteral("fault"))) {
        QString error;
        const auto fault = coursesim::parseFault(spec, &error);
        if (!fault) {
            out(QStringLiteral("coursesystem-sim: %1").arg(error));
            return 2;
        }
        sim.fault(fault->first, fault->second);
    }
    for (const QString &spec : parser.values(QStringLiteral("rate-limit"))) {
        QString error;
        if (!sim.rateLimits().command(spec, &error)) {
            out(QStringLiteral("coursesystem-sim: %1").arg(error));
            return 2;
        }
    }
    for (const QString &spec : parser.values(QStringLiteral("canvas"))) {
        QString error;
        const auto lines = sim.canvasCommand(spec, &error);
        if (!lines) {
            out(QStringLiteral("coursesystem-sim: --canvas: %1").arg(error));
            return 2;
        }
        for (const QString &l : *lines)
            out(l);
    }
    if (parser.isSet(QStringLiteral("shared-key")))
        sim.institution().adminSharedKey = parser.value(QStringLiteral("shared-key")).trimmed();
    coursesim::installAdminRoutes(sim);
    const quint16 port = static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt());
    if (!sim.start(port)) {
        out(QStringLiteral("coursesystem-sim: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    const auto runtime = fw::places::runtimeFolder();
    QString folder = runtime ? runtime.value().path() : QDir::tempPath();
    folder = QDir(folder).filePath(QStringLiteral("coursesystem-sim"));
    QDir().mkpath(folder);
    const QString caFile = ca.writeCertificate(folder);

    out(QStringLiteral("Address: %1").arg(sim.baseUrl()));
    out(QStringLiteral("CA certificate: %1").arg(caFile));
    out(QStringLiteral("Middleware service: %1").arg(sim.middlewareUrl()));
    out(QStringLiteral("Key service: %1 (namespace %2; it takes any 8-byte client value, for example "
                       "KeyServiceClient=%3 in the installation's settings)")
            .arg(sim.keyServiceUrl(), coursesim::CourseSystemSim::serviceNamespace(),
                 QString::fromLatin1(coursesim::CourseSystemSim::sampleKeyServiceClient)));
    if (parser.isSet(QStringLiteral("setup"))) {
        const QString target = parser.value(QStringLiteral("setup"));
        const QStringList written = sim.writeSetup(target);
        out(written.isEmpty() ? QStringLiteral("Set-up: nothing written (the files exist in %1)").arg(target)
                              : QStringLiteral("Set-up: wrote %1").arg(written.join(QStringLiteral(", "))));
    }
    out(QStringLiteral("Desire2Learn Trusted URL: %1").arg(sim.institution().d2lTrustedUrl()));
    out(QStringLiteral("Sample logins:"));
    for (const QString &line : sim.sampleLogins())
        out(QStringLiteral("  ") + line);
    for (const QString &line : coursesim::administratorLogins(sim))
        out(QStringLiteral("  ") + line);
    for (const QString &line : sim.rateLimits().describe())
        out(line);
    const auto delayLine = [&sim] {
        const int ms = sim.canvasJobDelayMs();
        return ms < 0 ? QStringLiteral("Canvas jobs: submission rows are made only by the console's \"jobs run\"")
                      : QStringLiteral("Canvas jobs: submission rows of a new assignment or a late enrolment come %1 s after")
                            .arg(ms / 1000.0);
    };
    out(delayLine());
    out(QStringLiteral("Console: \"ratelimit canvas on limit=20 drain=2\", \"ratelimit d2l never\", \"ratelimit off\", "
                       "\"jobdelay 5\", \"jobdelay never\", \"jobs\", \"jobs run\", \"canvas 1013 501 grading=pass_fail\", "
                       "\"canvas periods 1013 31=open\", \"canvas enrolment 2003 inactive\", "
                       "\"canvas admin cteacher@example.edu 2\", \"canvas account 1013 3\", \"canvas accounts\", \"quit\"."));
    sim.setConsole([](const QString &line) { out(line); });
    // The jobs that come due run now, not only at the next request, so the console tells them.
    QTimer jobs;
    QObject::connect(&jobs, &QTimer::timeout, [&sim] { sim.runCanvasJobs(); });
    jobs.start(250);

    testserver::runConsole(app, [&sim, &jobDelay, &delayLine](const QString &line) {
        QString error;
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.first() == QLatin1String("jobdelay")) {
            bool ok = false;
            const int ms = jobDelay(words.value(1), &ok);
            if (ok)
                sim.setCanvasJobDelayMs(ms);
            out(ok ? delayLine() : QStringLiteral("jobdelay <seconds> | jobdelay never"));
            return;
        }
        if (words.first() == QLatin1String("jobs")) {
            const QStringList lines = words.value(1) == QLatin1String("run") ? sim.runCanvasJobs(true) : sim.canvasJobLines();
            if (lines.isEmpty())
                out(QStringLiteral("Canvas jobs: none waiting"));
            else if (words.value(1) != QLatin1String("run"))
                for (const QString &l : lines)
                    out(QStringLiteral("Canvas job waiting: ") + l);
            return;
        }
        if (words.first() == QLatin1String("canvas")) {
            const auto reply = sim.canvasCommand(words.mid(1).join(u' '), &error);
            for (const QString &l : reply ? *reply : QStringList{error})
                out(l);
            return;
        }
        if (words.first() != QLatin1String("ratelimit")) {
            out(QStringLiteral("commands: ratelimit [canvas|d2l] [on|off|never] [name=number ...], ratelimit off, "
                               "jobdelay <seconds>|never, jobs, jobs run, ")
                + coursesim::CourseSystemSim::canvasHelp() + QStringLiteral(", quit"));
            return;
        }
        const auto reply = sim.rateLimits().command(words.mid(1).join(u' '), &error);
        for (const QString &l : reply ? *reply : QStringList{error})
            out(l);
    });
    const int code = app.exec();
    QFile::remove(caFile);
    return code;
}
