/*
 * Gives a test a private data folder with one open course, a voting object and a command bar, and
 * turns the start window's outside calls into lists the test can read afterwards. The app state
 * and the window's services both point to the same context, so a change a test makes there reaches
 * both. SetUp opens the course before it builds the voting object, and TearDown drops the window
 * before the objects its services point to. Helpers change course, write settings, read the saved
 * configuration back and store finished sessions for the resume tests.
 */
#pragma once
// A course open in a private data folder, the vote routing over one program state, and the
// start window's services recorded: the command bar is a plain window, the settings and
// loan windows record how they were asked for. No base link unless a test installs one.
#include "instructor/app/tests/ShellTestSupport.h"

#include "common/base/Preferences.h"
#include "framework/core/Text.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/InstructorContext.h"
#include "instructor/session/Lecture.h"
#include "instructor/start/winWelcome.h"
#include "instructor/ui/MenuBarWelcomeScreen.h"
#include "instructor/web/modGeneralFunctions.h"

#include <QDir>
#include <gtest/gtest.h>

// The web polling service as a script: what each call answers, and what it was sent.
struct FakeWebService : modGeneralFunctions::WebService {
    bool reachable = true;
    bool courseKnown = true;
    bool accepts = true;
    QString refusal = QStringLiteral("Course is not active");
    QStringList payloads;
    QStringList renames; // "old>new"
    std::function<bool(const QString &, const QString &)> renameResult = [](const QString &, const QString &) {
        return true;
    };
    fw::FolderItem file;

    fw::FolderItem settingsFile() override { return file; }
    bool ping() override { return reachable; }
    bool declined = false; // the teacher cancelled the password prompt
    // A cancelled prompt fails the match just as an unknown course does; passwordDeclined() is
    // what tells the two apart.
    bool matchCourse(const QString &) override { return courseKnown && !declined; }
    bool passwordDeclined() override { return declined; }
    bool startSession(const QString &payload, QString &id, QString &error) override
    {
        // Recorded before the acceptance check, so a refused start still counts as sent.
        payloads << payload;
        if (!accepts) {
            error = refusal;
            return false;
        }
        // The blanks are part of the script: the accepted-session test expects "S42", so the
        // caller has to trim the id.
        id = QStringLiteral(" S42 ");
        return true;
    }
    bool renameCourse(const QString &from, const QString &to, fw::ui::Window *) override
    {
        renames << from + QLatin1Char('>') + to;
        return renameResult(from, to);
    }
};

struct StartTest : ::testing::Test {
    std::unique_ptr<ShellEnv> env;
    instructor::InstructorContext context;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<fw::ui::Window> bar;
    std::vector<int> quits;
    QStringList scripts;
    QStringList opened; // "settings:0", "settings:1", "loan"
    fw::FolderItem courseFolder;

    void SetUp() override
    {
        env = std::make_unique<ShellEnv>();
        QDir().mkpath(env->dir.file("Resources"));
        env->app->setState(&context);
        env->app->services.quit = [this](int code) { quits.push_back(code); };
        env->app->services.triggerEvent = [this](const QString &e, int) { scripts << e; };
        openCourse("Physics-101", "\"CourseName\",\"Physics-101\"\r\n");
        voting = std::make_unique<Voting>(context);
        bar = std::make_unique<fw::ui::Window>();
        WelcomeServices &s = winWelcome::services();
        // Starting from a fresh value keeps hooks of an earlier test from staying in the shared
        // services.
        s = WelcomeServices();
        s.voting = voting.get();
        s.context = &context;
        s.commandBar = [this] { return bar.get(); };
        s.openSettings = [this](bool web) {
            // The bool is formatted as a number, so true is recorded as "settings:1" and false as
            // "settings:0".
            opened << QStringLiteral("settings:%1").arg(web);
            return true;
        };
        s.openLoanWindow = [this] {
            opened << QStringLiteral("loan");
            return true;
        };
        modGeneralFunctions::setService(nullptr);
        modGeneralFunctions::blnPlayAsSat = false;
        modGeneralFunctions::tempDisableGO = false;
    }
    void TearDown() override
    {
        // The window goes first, while its services still point to live objects; env goes last
        // because the app is needed to let go of the context.
        winWelcome::reset();
        winWelcome::services() = WelcomeServices();
        modGeneralFunctions::setService(nullptr);
        modGeneralFunctions::blnPlayAsSat = false;
        voting.reset();
        bar.reset();
        env->app->setState(nullptr);
        env.reset();
    }

    void openCourse(const QString &name, const QByteArray &config)
    {
        // The app and the context each hold a root folder, so both are switched before the
        // preferences are closed and Lecture is reset.
        courseFolder = env->course(name, config);
        env->app->RootFolder = courseFolder;
        env->app->strCurrentCourseName = name;
        context.rootFolder = courseFolder;
        Preferences::PrefsClose();
        instructor::Lecture::Reset(context);
    }
    void setting(const QString &key, const QString &value)
    {
        Preferences::PrefsSaveSingleValue(key, value);
    }
    QByteArray config() const { return env->dir.read("Classes/" + courseFolder.name() + "/SessionData/Config.csv"); }
    // A saved session of the course with polls of the given answers.
    QString savedSession(int polls, const QString &id)
    {
        instructor::Lecture session(context, id);
        for (int i = 0; i < polls; ++i) {
            instructor::PollData *poll = session.newPoll(QStringLiteral("Q%1|MC|").arg(i + 1), QString());
            poll->start();
            session.recordVote(QStringLiteral("B"), QStringLiteral("12345678"), 1.0, 1, 0, 0);
            poll->stop();
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(session.save(QString(), QString()));
        return session.lectureID();
    }
};
