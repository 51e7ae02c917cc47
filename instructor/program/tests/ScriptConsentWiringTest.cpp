// The event scripts of a course folder someone handed the teacher, with the consent question as
// the program asks it (answered through the modal hook) and a marker outside the course that
// shows whether a shell command ran: nothing runs that the teacher was not asked about for the
// content that runs, and nothing runs after a refusal, an edit or a change of course.
#include "instructor/program/ScriptConsentWiring.h"

#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "framework/io/IoFault.h"
#include "framework/rt/TerminationSignals.h"
#include "framework/ui/ModalHook.h"
#include "instructor/session/InstructorContext.h"
#include "instructor/program/tests/CourseProgram.h"
#include "instructor/scripting/ScriptContext.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <csignal>

#include <memory>
#include <optional>

using fw::ui::ScriptedAnswers;
using instructor::EventScripts;
using instructor::ScriptContexts;

namespace {

QByteArray entry(const QString &event, const QString &source, bool enabled = true)
{
    return ("<key>" + event + "</key><dict><key>enabled</key><" + (enabled ? "true" : "false")
            + "/><key>Source</key><string>" + source.toHtmlEscaped() + "</string></dict>")
        .toUtf8();
}

QByteArray plist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// The program's scripts over the course program's folder, wired as main.cpp wires them.
struct ScriptedCourse {
    CourseProgram program{"\"CourseName\",\"Physics 101\"\r\n"};
    fw::testing::ScopedRuntimeFolder runtime;
    fw::ScopedVirtualClock clock;
    QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    QString marker = program.dir.file("outside/ran");
    QStringList printed, errors, told;
    ScriptContexts contexts;
    EventScripts::Services services;
    std::unique_ptr<EventScripts> scripts;
    int stamp = 0;

    ScriptedCourse()
    {
        qputenv("XDG_CONFIG_HOME", program.dir.file("config").toUtf8());
        QDir().mkpath(program.dir.file("outside"));
        App *app = program.app.get();
        services.rootFolder = [app] { return app->RootFolder; };
        services.sessionID = [] { return QStringLiteral("L1"); };
        services.logError = [this](const QString &t) { errors << t; };
        services.showMessage = [this](const QString &t) { told << t; };
        bindScriptConsent(services);
        contexts.services.courseFolder = [app] { return app->RootFolder; };
        contexts.services.debugLog = [this](int, const QString &t) { printed << t.mid(t.indexOf('\t') + 1).trimmed(); };
        restart();
    }
    ~ScriptedCourse() { qputenv("XDG_CONFIG_HOME", savedConfigHome); }

    // Another run of the program over the same folders.
    void restart()
    {
        scripts.reset();
        scripts = std::make_unique<EventScripts>(services, contexts);
        bindScriptOutsideCalls(contexts, *scripts);
        bindScriptMessages(contexts, *scripts);
    }
    QString hostile() const { return "ExecuteCommand('touch " + marker + "')"; }
    // Writes a course's "Scripts.plist" (null: removes it) with a date of its own.
    void write(const QString &course, const std::optional<QByteArray> &bytes)
    {
        const QString path = program.dir.file(course + "/Scripts.plist");
        QDir().mkpath(program.dir.file(course));
        QFile::remove(path);
        if (!bytes)
            return;
        program.dir.write(course + "/Scripts.plist", *bytes);
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(++stamp), QFileDevice::FileModificationTime);
        clock.advance(1000); // a new file is looked for once a second
    }
    void open(const QString &course)
    {
        program.app->RootFolder = fw::FolderItem(program.dir.file(course));
        clock.advance(1000);
    }
    bool ran() const { return QFile::exists(marker); }
};

} // namespace

TEST(ScriptConsentWiring, NothingRunsAfterARefusalAnEditOrAChangeOfCourse)
{
    const QString run = QStringLiteral("Run Scripts"), dontRun = QStringLiteral("Don't Run");
    struct Step {
        const char *course;
        const char *file;    // the course's "Scripts.plist" (below), or none
        QStringList answers; // the questions this step must ask, answered in turn
        QStringList triggers;
        bool ran;            // the marker exists after the step
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"refused, then edited to be harmless",
         {{"A", "hostile", {dontRun}, {"PollStart"}, false}, {"A", "harmless", {run}, {"PollStart"}, false}}},
        {"refused, then the event removed",
         {{"A", "hostile", {dontRun}, {"PollStart"}, false}, {"A", "idle", {run}, {"Idle", "PollStart"}, false}}},
        {"refused, then the event disabled",
         {{"A", "hostile", {dontRun}, {"PollStart"}, false}, {"A", "disabled", {run}, {"Idle", "PollStart"}, false}}},
        {"agreed, then the call edited away",
         {{"A", "hostile", {run}, {"PollStart"}, true}, {"A", "harmless", {run}, {"PollStart"}, false}}},
        {"course A refused, course B harmless",
         {{"A", "hostile", {dontRun}, {"PollStart"}, false}, {"B", "harmless", {run}, {"PollStart"}, false}}},
        {"course A refused, course B without scripts",
         {{"A", "hostile", {dontRun}, {"PollStart"}, false}, {"B", nullptr, {}, {"PollStart", "Idle"}, false}}},
        {"course A agreed, course B without scripts",
         {{"A", "hostile", {run}, {"PollStart"}, true}, {"B", nullptr, {}, {"PollStart", "Idle"}, false}}},
    };
    const auto fileOf = [](const ScriptedCourse &f, const char *name) -> std::optional<QByteArray> {
        if (!name)
            return std::nullopt;
        const QByteArray harmless = entry(QString::fromLatin1(qstrcmp(name, "harmless") ? "Idle" : "PollStart"), "print('harmless')");
        if (!qstrcmp(name, "hostile"))
            return plist(entry("PollStart", f.hostile()));
        if (!qstrcmp(name, "disabled"))
            return plist(entry("PollStart", f.hostile(), false) + harmless);
        return plist(harmless);
    };
    for (const Case &c : cases) {
        ScriptedCourse f;
        int step = 0;
        for (const Step &s : c.steps) {
            QFile::remove(f.marker);
            f.write(s.course, fileOf(f, s.file));
            f.open(s.course);
            ScriptedAnswers answers;
            for (const QString &answer : s.answers)
                answers.then(answer);
            for (const QString &event : s.triggers)
                f.scripts->TriggeredEvent(event, 0);
            EXPECT_EQ(answers.shown().size(), static_cast<size_t>(s.answers.size())) << c.name << ", step " << step;
            EXPECT_EQ(answers.pending(), 0) << c.name << ", step " << step;
            EXPECT_EQ(f.ran(), s.ran) << c.name << ", step " << step << "\n" << f.errors.join('\n').toStdString();
            ++step;
        }
        // What the teacher agreed to last did run.
        if (c.steps.back().answers == QStringList{run}) {
            EXPECT_EQ(f.printed, QStringList{"harmless"}) << c.name;
        }
    }
}

TEST(ScriptConsentWiring, TheQuestionNamesWhatRunsAndTheAnswerHoldsForThatContentOnly)
{
    ScriptedCourse f;
    f.write("A", plist(entry("PollStart", "print('one')")));
    f.open("A");
    {
        ScriptedAnswers answers;
        answers.then("Run Scripts");
        EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Don't Run", "Run Scripts"}));
        EXPECT_TRUE(answers.shown()[0].message.contains("\"Physics 101\"")) << answers.shown()[0].message.toStdString();
        EXPECT_TRUE(answers.shown()[0].message.contains("Events: PollStart\nOutside calls: none\n"));
    }

    // The edit puts a new event first: the question names it and its call, once each.
    const QByteArray edited = plist(entry("Idle", f.hostile()) + entry("PollStart", "print('two')")
                                    + entry("pollstart", "print('three')"));
    f.write("A", edited);
    {
        ScriptedAnswers answers;
        answers.then("Don't Run");
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
        EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 0)); // the refusal holds for this content
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].message.contains("Events: Idle, PollStart\nOutside calls: shell commands\n"))
            << answers.shown()[0].message.toStdString();
    }
    EXPECT_FALSE(f.ran());
    EXPECT_EQ(f.printed, QStringList{"one"});

    // A refusal is not kept; an agreement is, for exactly these bytes.
    f.restart();
    {
        ScriptedAnswers answers;
        answers.then("Run Scripts");
        EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 0));
        EXPECT_EQ(answers.shown().size(), 1u);
    }
    EXPECT_TRUE(f.ran());
    QFile::remove(f.marker);
    f.restart();
    {
        ScriptedAnswers answers;
        EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 0));
        EXPECT_TRUE(answers.shown().empty());
    }
    EXPECT_TRUE(f.ran());
    QFile::remove(f.marker);
    QByteArray changed = edited;
    changed.replace("print('three')", "print('three') ");
    f.write("A", changed);
    f.restart();
    {
        ScriptedAnswers answers;
        answers.then("Don't Run");
        EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 0));
        EXPECT_EQ(answers.shown().size(), 1u);
    }
    EXPECT_FALSE(f.ran());

    // A file changed while the question is up is not what the answer agreed to.
    f.write("A", plist(entry("PollStart", "print('asked')")));
    {
        ScriptedAnswers answers;
        answers.then([&](fw::ui::ModalRun &run) {
            f.write("A", plist(entry("PollStart", f.hostile())));
            run.press("Run Scripts");
        });
        answers.then("Don't Run");
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_TRUE(answers.shown()[1].message.contains("Outside calls: shell commands"));
    }
    EXPECT_FALSE(f.ran());
    EXPECT_EQ(f.printed, QStringList{"one"});
}

TEST(ScriptConsentWiring, ReturnAndEscapeDoNotRunACoursesShellCommands)
{
    // A teacher who answers the question as most boxes are answered runs nothing.
    ScriptedCourse f;
    f.write("A", plist(entry("PollStart", f.hostile())));
    f.open("A");
    for (const QString &key : {ScriptedAnswers::Return, ScriptedAnswers::Escape}) {
        f.restart();
        ScriptedAnswers answers;
        answers.then(key);
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].message.contains("Outside calls: shell commands"));
        EXPECT_FALSE(f.ran()) << (key == ScriptedAnswers::Return ? "Return" : "Escape");
    }
    f.restart();
    ScriptedAnswers answers;
    answers.then("Run Scripts");
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_TRUE(f.ran());
}

TEST(ScriptConsentWiring, TheQuestionStaysShortForAFileOfThousandsOfLongEventNames)
{
    // 3,000 events, each named by 200 characters, all running one shell command.
    ScriptedCourse f;
    QByteArray entries = entry("PollStart", f.hostile());
    for (int i = 0; i < 3000; ++i)
        entries += ("<key>" + QByteArray(200, 'e') + QByteArray::number(i)
                    + "</key><dict><key>enabled</key><true/><key>LinkedTo</key><string>PollStart</string></dict>");
    f.write("A", plist(entries));
    f.open("A");
    ScriptedAnswers answers;
    answers.then(ScriptedAnswers::Return);
    EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
    ASSERT_EQ(answers.shown().size(), 1u);
    const QString message = answers.shown()[0].message;
    EXPECT_LT(message.size(), 2000) << message.left(300).toStdString();
    EXPECT_TRUE(message.contains("Events: PollStart, " + QString(40, 'e') + "..., ")) << message.left(300).toStdString();
    EXPECT_TRUE(message.contains(" and 2981 more\nOutside calls: shell commands\n")) << message.right(300).toStdString();
    EXPECT_FALSE(f.ran());
}

TEST(ScriptConsentWiring, TheTeacherStopsAScriptThatKeepsRaisingBoxesFromTheBox)
{
    ScriptedCourse f;
    f.write("A", plist(entry("Idle", "for i = 1, 1000 do pcall(ShowMsg, 'box ' .. i) end " + f.hostile())));
    f.open("A");
    {
        ScriptedAnswers answers;
        answers.then("Run Scripts").then("OK").then("Stop Scripts");
        f.scripts->TriggeredEvent("Idle", 0);
        ASSERT_EQ(answers.shown().size(), 3u); // the question, then two boxes
        EXPECT_EQ(answers.shown()[1].buttons, (QStringList{"OK", "Stop Scripts"}));
        EXPECT_TRUE(answers.shown()[2].message.contains("box 2"));
    }
    EXPECT_FALSE(f.ran()); // the rest of that run reached nothing outside
    {
        ScriptedAnswers answers;
        EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 0)); // nor does the event run again
        EXPECT_TRUE(answers.shown().empty());
    }
    // The next start asks again.
    f.restart();
    {
        ScriptedAnswers answers;
        answers.then("Don't Run");
        EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 0));
        EXPECT_EQ(answers.shown().size(), 1u);
    }
    EXPECT_FALSE(f.ran());
}

TEST(ScriptConsentWiring, StopScriptsOnADiskThatTakesNothingHoldsAtTheNextStart)
{
    // Agreed with room; "Stop Scripts" and the next start with the configuration folder's disk
    // full, or read-only (the answer then stays in the file, and the note of the runtime folder
    // holds it back).
    struct Case {
        const char *name;
        bool readOnly;
        const char *told;
    };
    const Case cases[] = {
        {"full", false, "so that file was removed"},
        {"read-only", true, "For now every start asks again"},
    };
    for (const Case &c : cases) {
        ScriptedCourse f;
        f.write("A", plist(entry("Idle", "pcall(ShowMsg, 'box') " + f.hostile())));
        f.open("A");
        const fw::FolderItem config(f.program.dir.file("config"));
        {
            ScriptedAnswers answers;
            answers.then("Run Scripts").then("OK");
            f.scripts->TriggeredEvent("Idle", 0);
            EXPECT_EQ(answers.shown().size(), 2u) << c.name;
        }
        ASSERT_TRUE(f.ran()) << c.name;
        QFile::remove(f.marker);
        const fw::ScopedIoFault full(config, fw::IoFault::Write, c.readOnly ? EROFS : ENOSPC);
        std::optional<fw::ScopedIoFault> noRemoval;
        if (c.readOnly)
            noRemoval.emplace(config, fw::IoFault::Remove, EROFS);
        {
            ScriptedAnswers answers;
            answers.then("Stop Scripts");
            f.scripts->TriggeredEvent("Idle", 0);
        }
        EXPECT_FALSE(f.ran()) << c.name;
        ASSERT_EQ(f.told.size(), 1) << c.name;
        EXPECT_TRUE(f.told[0].contains(c.told)) << c.name << ": " << f.told[0].toStdString();
        f.restart();
        {
            ScriptedAnswers answers;
            answers.then("Don't Run");
            EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 0)) << c.name;
            EXPECT_EQ(answers.shown().size(), 1u) << c.name;
        }
        EXPECT_FALSE(f.ran()) << c.name;
    }
}

TEST(ScriptConsentWiring, ATerminationSignalEndsTheRunUnderWayAtOnceAndStartsNoOther)
{
    // A "PollStart" that loops, or that waits for a command which ignores SIGTERM and keeps a
    // child in the background: SIGTERM during the run ends it at once (its limit is 30 s), the
    // program quits, nothing the command started is left and no further script runs.
    struct Case {
        const char *name;
        const char *source; // %1: a file for the pid of what the command started
    };
    const Case cases[] = {
        {"a loop", "while true do end"},
        {"a command", "ExecuteCommand([[trap '' TERM; sleep 600 & echo $! > '%1'; wait]])"},
    };
    for (const Case &c : cases) {
        ScriptedCourse f;
        f.services.pump = [] { fw::doEvents(); };
        f.restart();
        const QString pidFile = f.program.dir.file("outside/pid");
        f.write("A", plist(entry("PollStart", QString::fromLatin1(c.source).replace("%1", pidFile))
                           + entry("SessionStop", f.hostile())));
        f.open("A");
        int quits = 0;
        quitOnSignalsEndingScripts(*f.scripts, [&] { ++quits; });
        ScriptedAnswers answers;
        answers.then("Run Scripts");
        QTimer::singleShot(300, [] { std::raise(SIGTERM); });
        QElapsedTimer took;
        took.start();
        f.scripts->TriggeredEvent("PollStart", 0);
        EXPECT_LT(took.elapsed(), 5000) << c.name;
        EXPECT_EQ(quits, 1) << c.name;
        EXPECT_FALSE(f.scripts->TriggeredEvent("SessionStop", 0)) << c.name;
        EXPECT_FALSE(f.ran()) << c.name;
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly)) {
            const pid_t started = static_cast<pid_t>(file.readAll().trimmed().toInt());
            bool gone = false;
            for (int i = 0; i < 200 && !gone && started > 0; ++i) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(started));
                gone = !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z");
                if (!gone)
                    QThread::msleep(10);
            }
            EXPECT_TRUE(gone) << c.name;
            if (!gone)
                ::kill(started, SIGKILL);
        }
        fw::quitOnTerminationSignals({});
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, SIG_DFL);
}
