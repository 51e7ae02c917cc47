// The start window without a base station: its label, placement, menus and freeze, the
// question-list offer, the web answering branches of a session start (a course running
// without a base), resuming, changing course, closing, and the settings window's variant.
#include "instructor/start/tests/StartFixture.h"

#include "framework/io/Places.h"
#include "framework/rt/Launch.h"
#include "framework/testing/TempDir.h"

#include "framework/ui/Controls.h"
#include "instructor/courses/winDebugOptions.h"
#include "framework/ui/Screen.h"
#include "framework/rt/Launch.h"

#include <QCoreApplication>
#include <QUrl>

using namespace fw::ui;

namespace {

// The lengths sit around the steps: 27 characters still get size 22 and 28 get 20, while 30 keep
// 20 and 31 drop to 18. From 59 on the size stays at 8, so a name of 61 characters is shortened
// instead of shrinking further.
TEST_F(StartTest, LabelSizeFollowsTheLengthAndLongNamesAreCut)
{
    const struct {
        int length, size;
    } cases[] = {{27, 22}, {28, 20}, {30, 20}, {31, 18}, {34, 16}, {37, 14}, {44, 12}, {49, 10}, {59, 8}, {60, 8}, {61, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(winWelcome::labelTextSize(c.length), c.size) << c.length;

    const QString longName = QString(61, QLatin1Char('x'));
    // The setting and the chooser's name are made equal, so the label cannot depend on which of
    // them wins.
    setting("CourseName", longName);
    env->app->strCurrentCourseName = longName;
    winWelcome &w = winWelcome::instance();
    // The first 60 characters stay and three dots follow, so the label is 63 characters long,
    // longer than the 61 of the name itself.
    EXPECT_EQ(w.lblCourse->text(), QString(60, QLatin1Char('x')) + "...");
    EXPECT_EQ(w.lblCourse->textSize(), 8);
    EXPECT_TRUE(w.title().startsWith("Vottle v"));
    // An activation shows the setting whole, at the size FireOnOpen chose.
    w.show();
    w.activate();
    // Pending events are run so that whatever the activation queued has finished before the label
    // is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.lblCourse->text(), longName);
    EXPECT_EQ(w.lblCourse->textSize(), 8);
}

TEST_F(StartTest, CourseNameSettingFollowsTheChooserUnlessOnlyCaseDiffers)
{
    // Differs from the stored "Physics-101" in case alone, so the file must keep its own spelling.
    env->app->strCurrentCourseName = "physics-101";
    winWelcome::instance();
    EXPECT_TRUE(config().contains("\"CourseName\",\"Physics-101\""));
    // The name is compared when a window opens, so the old one has to go before a changed name can
    // take effect.
    winWelcome::reset();
    env->app->strCurrentCourseName = "Chem-2";
    EXPECT_EQ(winWelcome::instance().lblCourse->text(), "Chem-2");
    EXPECT_TRUE(config().contains("\"CourseName\",\"Chem-2\""));

    // Both empty: "[]" until the next activation.
    winWelcome::reset();
    setting("CourseName", "");
    env->app->strCurrentCourseName.clear();
    EXPECT_EQ(winWelcome::instance().lblCourse->text(), "[]");
}

TEST_F(StartTest, PlacementUsesTheRememberedCornerOnlyWhenBothValuesAreSet)
{
    // The expected centre is 800 by 500, half of the first size, 1600 by 1000. Centring on the
    // second size would give 480 as the vertical middle.
    setScreensOverride(std::vector<ScreenInfo>{{0, 0, 1600, 1000, 0, 0, 1600, 960}});
    const struct {
        int top, left;
        bool remembered;
    } cases[] = {{120, 80, true}, {120, -3000, false}, {-1, 80, false}};
    // A negative value in either place discards the pair: in the last case the left value 80 is
    // usable by itself, yet the window is centred because the top is -1.
    for (const auto &c : cases) {
        winWelcome::reset();
        env->app->WinWelcomeTop = c.top;
        env->app->WinWelcomeLeft = c.left;
        winWelcome &w = winWelcome::instance();
        if (c.remembered) {
            EXPECT_EQ(w.top(), 120);
            EXPECT_EQ(w.left(), 80);
        } else {
            EXPECT_EQ(w.left(), int(800 - w.width() / 2.0));
            EXPECT_EQ(w.top(), int(500 - w.height() / 2.0));
        }
    }
    // The override does not belong to the fixture, so the test takes it away itself. Its checks
    // are all non-fatal, which means this line is reached even when one of them fails.
    setScreensOverride(std::nullopt);
}

TEST_F(StartTest, SelfPacedItemsFollowRunBaselessAndNothingElse)
{
    winWelcome &w = winWelcome::instance();
    MenuBarWelcomeScreen &bar = MenuBarWelcomeScreen::instance();
    const QStringList selfPaced{"SelfPacedPollingStartSelfPacedPoll", "SelfPacedTestingNewAnswerKey",
                                "SelfPacedTestingOpenAnswerKey"};
    // The null string stands for a setting that was never written, so it has to come first: the
    // later passes write a value that would remain. Lower-case "true" counts as set, just as the
    // "TRUE" used by other tests does.
    for (const QString &value : {QString(), QStringLiteral("FALSE"), QStringLiteral("true")}) {
        if (!value.isNull())
            setting("RunBaseless", value);
        w.EnableMenuItems(bar);
        const bool baseless = value == QLatin1String("true");
        for (const QString &item : selfPaced)
            EXPECT_EQ(bar.find(item)->enabled(), !baseless) << item.toStdString() << " " << value.toStdString();
        // The parent menu stays enabled even when the self-paced commands are off, and so does the
        // ordinary session start.
        EXPECT_TRUE(bar.find("SelfPacedPollingMenu")->enabled());
        EXPECT_TRUE(bar.find("SessionStartSession")->enabled());
    }
    w.bfreeze = true; // the freeze never disables items
    setting("RunBaseless", "FALSE");
    w.EnableMenuItems(bar);
    EXPECT_TRUE(bar.find("SessionStartSession")->enabled());
}

// The frozen window reports a command as handled although it does nothing, so a true result from
// handleMenu() is no proof that a command acted. The test therefore checks the effects as well:
// dialogs, opened windows, visibility and scripts.
TEST_F(StartTest, WhileFrozenEveryCommandIsHandledAndDoesNothing)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    w.bfreeze = true;
    ScriptedAnswers answers;
    for (const char *item :
         {"CourseChangeCourse", "CourseChooseCourse", "CourseNewCourse", "CourseOpenRoster", "EditMySettings",
          "FileOpenScorva", "HelpCustomerSupport", "HelpDownloads", "HelpVottleHelp", "HelpQuickStartGuide",
          "HelpUserGuide", "HelpVideoTutorials", "QuestionNewQuestionList", "QuestionOpenQuestionList",
          "SelfPacedPollingStartSelfPacedPoll", "SelfPacedTestingNewAnswerKey", "SelfPacedTestingOpenAnswerKey",
          "SessionLoanDaviders", "SessionResumeSession", "SessionStartSession"})
        EXPECT_TRUE(w.handleMenu(QString::fromLatin1(item))) << item;
    // Mouse and keyboard answer differently while frozen: mouseDown() returns false, but KeyDown()
    // returns true for Return and for a key that means nothing to the button.
    for (WelcomeButton *b : {w.clkStartSession, w.clkResumeSession, w.clkLoanDaviders, w.clkQuestionList}) {
        EXPECT_FALSE(b->mouseDown(5, 5));
        EXPECT_TRUE(b->KeyDown("\r"));
        EXPECT_TRUE(b->KeyDown("x")); // every key is swallowed while frozen
        b->mouseEnter();
        EXPECT_EQ(w.mouseCursor, MouseCursor::Arrow);
    }
    w.StaticText2_MouseDown(0, 0);
    // No reply was scripted, and the empty list shows that no dialog came up to need one.
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(w.visible());
    EXPECT_FALSE(w.isClosed());
    EXPECT_TRUE(scripts.isEmpty());

    // Unfrozen, the buttons act; other keys go on to the window.
    w.bfreeze = false;
    EXPECT_FALSE(w.clkLoanDaviders->KeyDown("x"));
    // Space works as a push: the loan window is asked for, and the start window hides once the
    // service has returned true.
    EXPECT_TRUE(w.clkLoanDaviders->KeyDown(" "));
    EXPECT_EQ(opened, QStringList{"loan"});
    EXPECT_FALSE(w.visible());
    w.clkQuestionList->mouseEnter();
    EXPECT_EQ(w.mouseCursor, MouseCursor::Finger);
}

// A request for the settings made during the start script is held back, and it replaces the
// opening of the command bar once the script has returned.
TEST_F(StartTest, MySettingsChosenWhileTheSessionStartScriptRunsOpensWhenItEnds)
{
    context.RunBaseless = true;
    winWelcome &w = winWelcome::instance();
    w.show();
    // This callback runs inside HandleStartSessionPush(), which is the only way for the test to
    // send commands in the middle of a start.
    env->app->services.triggerEvent = [&](const QString &event, int) {
        scripts << event;
        // Kept while the script runs; what would change the start still does nothing.
        EXPECT_TRUE(w.handleMenu("EditMySettings"));
        // The settings are now asked for a second time, by button after menu, yet a single
        // "settings:0" is expected below: repeated requests become one.
        w.clkQuestionList->mouseDown(5, 5); // the My Settings button
        EXPECT_TRUE(w.handleMenu("SessionResumeSession"));
        EXPECT_TRUE(opened.isEmpty());
    };
    // True although no class opens: the result says that the push was dealt with, not that the bar
    // is showing.
    EXPECT_TRUE(w.HandleStartSessionPush());
    EXPECT_EQ(scripts, QStringList{"SessionStart"});
    // The settings window in place of the class.
    EXPECT_EQ(opened, QStringList{"settings:0"});
    EXPECT_FALSE(bar->visible());
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(w.bfreeze);

    // Nothing is kept for a later start.
    env->app->services.triggerEvent = [&](const QString &event, int) { scripts << event; };
    opened.clear();
    w.show();
    EXPECT_TRUE(w.HandleStartSessionPush());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(bar->visible());
}

TEST_F(StartTest, SatelliteStartsNothingAndResumeAndSettingsDoNothing)
{
    modGeneralFunctions::blnPlayAsSat = true;
    winWelcome &w = winWelcome::instance();
    w.show();
    // A satellite gets false here, while a start that the teacher cancels in a dialog returns
    // true.
    EXPECT_FALSE(w.HandleStartSessionPush());
    EXPECT_FALSE(w.bfreeze);
    w.HandleResumeSession();
    // Reported as handled even though no window opens, as the empty list below shows.
    EXPECT_TRUE(w.handleMenu("EditMySettings"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(w.handleMenu("SessionLoanDaviders")); // lending still works
    EXPECT_EQ(opened, QStringList{"loan"});
}

// ---- the web answering branches (a course without a base) ---------------------------------

struct WebStartTest : StartTest {
    // A member instead of a local, so that it still exists when TearDown drops the window and
    // removes the service.
    FakeWebService web;
    void SetUp() override
    {
        // The base set-up has to run first: it opens the course whose configuration receives the
        // setting, and it clears the web service that is installed below.
        StartTest::SetUp();
        // Blanks and lower case are intended: the failure tests run on this value, so reading the
        // setting has to ignore both.
        setting("EnableWebVoting", " true ");
        modGeneralFunctions::setService(&web);
        context.RunBaseless = true; // no base lookup; the web dialogs read the setting
    }
};

TEST_F(WebStartTest, AcceptedSessionSendsTheEscapedPayloadAndOpensTheBar)
{
    // The name carries an ampersand, angle brackets and quotes, each of which has to be escaped
    // inside the attribute. The newly opened course also has its own configuration, so web voting
    // is switched on again here.
    openCourse("A&B <\"Lab\">", "\"EnableWebVoting\",\"TRUE\"\r\n");
    // The outer blanks must not reach the service: the expected CourseName begins directly with
    // "A&amp;B".
    env->app->strCurrentCourseName = " A&B <\"Lab\"> ";
    winWelcome &w = winWelcome::instance();
    w.show();
    EXPECT_TRUE(w.HandleStartSessionPush());
    ASSERT_EQ(web.payloads.size(), 1);
    // The whole text is compared, including the blank before the equals sign of UnivName, so even
    // a change of spacing in the payload fails here.
    EXPECT_EQ(web.payloads[0], "<Session><Cd CourseName=\"A&amp;B &lt;&quot;Lab&quot;&gt;\" StartTime=\"000000\" "
                               "EndTime=\"000000\" UnivName =\"\" Zip=\"\" Enabled=\"True\"/></Session>");
    EXPECT_EQ(modGeneralFunctions::WsSessionID, "S42");
    EXPECT_TRUE(w.isClosed());
    EXPECT_TRUE(w.clickedStart);
    EXPECT_TRUE(bar->visible());
    EXPECT_EQ(scripts, QStringList{"SessionStart"});
    EXPECT_TRUE(quits.empty());
    // A name with nothing to escape goes through unchanged inside the same frame.
    EXPECT_EQ(modGeneralFunctions::sessionPayload("Bio 101"),
              "<Session><Cd CourseName=\"Bio 101\" StartTime=\"000000\" EndTime=\"000000\" UnivName =\"\" Zip=\"\" "
              "Enabled=\"True\"/></Session>");
}

TEST_F(WebStartTest, DialogsOfEachFailure)
{
    // A row holds the state of the service, the RunBaseless setting, the teacher's answer and the
    // expected outcome. With the setting on, "Disable and Continue" is not offered. A refusal
    // differs from the other failures: it is reported with a plain OK, and the class then starts
    // without web answering having been marked as disabled.
    const struct {
        const char *name;
        bool reachable, known, accepts, baselessSetting;
        QString answer;
        QString message, title;
        QStringList buttons;
        bool barOpens, disabled;
        QString settings;
    } cases[] = {
        {"unreachable, Cancel", false, true, true, false, "Cancel", "Vottle GO Network Connection Error", "",
         {"Disable and Continue", "Cancel"}, false, false, ""},
        {"unreachable, Disable", false, true, true, false, "Disable and Continue", "Vottle GO Network Connection Error",
         "", {"Disable and Continue", "Cancel"}, true, true, ""},
        {"unreachable, baseless", false, true, true, true, "OK", "Vottle GO Network Connection Error", "", {"OK"},
         false, false, ""},
        {"unknown course, Settings", true, false, true, false, "Settings", "Vottle GO Session Error", "",
         {"Disable and Continue", "Settings", "Cancel"}, false, false, "settings:1"},
        {"unknown course, Disable", true, false, true, false, "Disable and Continue", "Vottle GO Session Error", "",
         {"Disable and Continue", "Settings", "Cancel"}, true, true, ""},
        {"unknown course, baseless, Settings", true, false, true, true, "Settings", "Vottle GO Session Error", "",
         {"Settings", "Cancel"}, false, false, "settings:1"},
        {"refused", true, true, false, false, "OK", "Vottle GO session error", "Vottle GO", {"OK"}, true, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The window may have been closed by the row before, and the bar and the recorders are
        // shared by the rows, so they are all put back first.
        winWelcome::reset();
        bar->hide();
        opened.clear();
        scripts.clear();
        web.reachable = c.reachable;
        web.courseKnown = c.known;
        web.accepts = c.accepts;
        setting("RunBaseless", c.baselessSetting ? "TRUE" : "FALSE");
        // Starting from true lets the rows that expect false prove the clearing; from false they
        // would pass without it.
        modGeneralFunctions::tempDisableGO = true; // every ordinary start clears it first
        winWelcome &w = winWelcome::instance();
        w.show();
        ScriptedAnswers answers;
        // The reply must be in place before the push, since the dialog runs to its end inside that
        // call.
        answers.then(c.answer);
        EXPECT_TRUE(w.HandleStartSessionPush());
        // Fatal on purpose: the lines below index the first dialog and must not run if there is
        // none.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, c.message);
        EXPECT_EQ(answers.shown()[0].title, c.title);
        EXPECT_EQ(answers.shown()[0].buttons, c.buttons);
        // In this row alone the explanation comes from the service: it is the error text the fake
        // returned from startSession().
        if (!c.accepts) {
            EXPECT_EQ(answers.shown()[0].explanation, "Course is not active");
        }
        EXPECT_EQ(bar->visible(), c.barOpens);
        // The window closes exactly when the bar opens. After Cancel or Settings it is still there
        // for another start.
        EXPECT_EQ(w.isClosed(), c.barOpens);
        EXPECT_EQ(modGeneralFunctions::tempDisableGO, c.disabled);
        // An empty list joins to an empty string, so a row with "" demands that no settings window
        // was asked for. "settings:1" shows the request came with the web flag set.
        EXPECT_EQ(opened.join(","), c.settings);
        EXPECT_EQ(scripts, QStringList{"SessionStart"}); // the script ran before the dialog
        EXPECT_FALSE(w.bfreeze);
    }
}

// The teacher cancelled the "Vottle GO Password" window: the start says that no password was
// given (not a settings error) and offers what the settings error offers.
TEST_F(WebStartTest, ACancelledPasswordPromptIsToldAsNoPassword)
{
    // courseKnown stays true, so the failed match comes from the declined password alone.
    web.declined = true;
    // Ends without a full stop because each case adds its own ending: just cancelling in a
    // baseless course, or also disabling web answering in one with a base.
    const QString cause = "No password was given for your Vottle GO account, so the Vottle GO session could not be "
                          "started. Start the session again to enter it";
    const struct {
        bool baseless;
        QString answer, explanation;
        QStringList buttons;
        bool barOpens;
    } cases[] = {
        {true, "Cancel", cause + " or cancel.", {"Settings", "Cancel"}, false},
        {false, "Disable and Continue",
         cause + " or temporarily disable Vottle GO and continue with the session. If you continue, only students with "
                 "physical clickers may vote.",
         {"Disable and Continue", "Settings", "Cancel"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baseless);
        winWelcome::reset();
        bar->hide();
        // This setting decides which choices the dialog has; context.RunBaseless stays true in
        // both cases.
        setting("RunBaseless", c.baseless ? "TRUE" : "FALSE");
        winWelcome &w = winWelcome::instance();
        w.show();
        ScriptedAnswers answers;
        answers.then(c.answer);
        EXPECT_TRUE(w.HandleStartSessionPush());
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "Vottle GO Session Error");
        EXPECT_EQ(answers.shown()[0].explanation, c.explanation);
        EXPECT_EQ(answers.shown()[0].buttons, c.buttons);
        EXPECT_EQ(bar->visible(), c.barOpens);
    }
}

// ---- the question-list offer -----------------------------------------------------------

TEST_F(StartTest, QuestionListOfferFindsOnlyTopLevelCsvListsAndRemembersTheAnswer)
{
    winWelcome &w = winWelcome::instance();
    // Runs one offer with its own script, so the returned dialogs belong to that call alone. The
    // file reply is queued only when a name is given, for the file dialog that follows "Yes".
    auto offered = [&](const QString &answer, const QString &file = {}) {
        ScriptedAnswers answers;
        answers.then(answer);
        if (!file.isEmpty())
            answers.then("Open", file);
        w.Check_QuestionList();
        return answers.shown();
    };
    const QString course = "Classes/Physics-101/";
    // None of the three files may trigger the offer: notes.txt has the marker but the wrong
    // extension, single.csv has nothing after the marker, and sub/list.csv lies one folder too
    // deep.
    env->dir.write(course + "notes.txt", "QLCSV\r\nq\r\n");
    env->dir.write(course + "single.csv", "QLCSV");
    QDir().mkpath(env->dir.file(course + "sub"));
    env->dir.write(course + "sub/list.csv", "QLCSV\r\nq\r\n");
    EXPECT_TRUE(offered("Yes").empty());

    // Accepted in spite of an upper-case extension, a quoted lower-case marker and a bare line
    // feed.
    env->dir.write(course + "Week1.CSV", "\"qlcsv\"\nQuestion 1\n");
    // Has the right extension but no marker, so it does not count as a list; it is used below as a
    // wrong choice in the file dialog.
    env->dir.write(course + "bad.csv", "name,score\n1,2\n");
    auto shown = offered("Yes", "Week1.CSV");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, "There is a Question List(s) available for this course. Would you like to open it now?");
    EXPECT_EQ(shown[0].buttons, (QStringList{"Yes", "Don't ask me again", "No"}));
    EXPECT_EQ(shown[1].kind, ModalRun::Kind::FileDialog);
    EXPECT_EQ(shown[1].title, "Open Question List File:");
    EXPECT_EQ(shown[1].explanation, "QuestionList.csv");
    EXPECT_EQ(env->app->fiChosenQuestionList.name(), "Week1.CSV");
    // Answering "Yes" writes the setting too, so the offer is made again next time.
    EXPECT_TRUE(config().contains("\"ShowQuestionListAlert\",\"True\""));

    // A chosen file that is no question list is named and dropped.
    shown = offered("Yes", "bad.csv");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].message, "bad.csv");
    EXPECT_EQ(shown[2].explanation, "Is not a valid question list file.");
    // The Week1.CSV chosen in the call before is not kept either; a rejected choice leaves nothing
    // chosen.
    EXPECT_TRUE(env->app->fiChosenQuestionList.isNull());

    // "No" asks again next time; "Don't ask me again" stops the offer.
    EXPECT_EQ(offered("No").size(), 1u);
    EXPECT_EQ(offered("Don't ask me again").size(), 1u);
    EXPECT_TRUE(config().contains("\"ShowQuestionListAlert\",\"False\""));
    // Set by hand so that the next call has something to clear although it makes no offer.
    env->app->fiChosenQuestionList = courseFolder.child("Week1.CSV");
    EXPECT_TRUE(offered("Yes").empty());
    EXPECT_TRUE(env->app->fiChosenQuestionList.isNull()); // cleared before the setting is read
}

// ---- resume, change course, close ----------------------------------------------------------

TEST_F(StartTest, ResumeCases)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    {
        // Every step has its own scope, so its scripted replies are gone before the next step
        // begins and its count of dialogs starts from zero.
        ScriptedAnswers answers;
        answers.then("OK");
        w.HandleResumeSession();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].title, "");
        EXPECT_EQ(answers.shown()[0].message,
                  "You cannot resume this session.\r\rYou have not yet run a polling session for this course.  \rClick "
                  "OK and then click the Start Session button to \r begin a polling session.");
        EXPECT_TRUE(w.visible());
        EXPECT_FALSE(voting->haveSession());
    }
    // The most recent session used self-paced polling: an older one is not offered instead.
    savedSession(2, "L2601010900");
    const QString selfPaced = savedSession(1, "L2601011000");
    // The .spp file named after the session is what marks it as self-paced; its saved poll alone
    // would make it look like an ordinary session.
    env->dir.write("Classes/Physics-101/SessionData/" + selfPaced + "-0.spp", "AKCSV\r\n");
    {
        ScriptedAnswers answers;
        answers.then("OK");
        w.HandleResumeSession();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].title, "Resume Session Not Available");
        EXPECT_FALSE(voting->haveSession());
    }
    // The last session's file is cut: the teacher is asked, and Cancel leaves it as it is.
    const QString cut = savedSession(2, "L2601011030");
    const QString cutPath = "Classes/Physics-101/SessionData/" + cut + ".csv";
    // Dropping the last seven bytes leaves the final line incomplete, while the message can still
    // report both questions.
    const QByteArray cutBytes = env->dir.read(cutPath).chopped(7);
    env->dir.write(cutPath, cutBytes);
    {
        ScriptedAnswers answers;
        answers.then("Cancel");
        w.HandleResumeSession();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].title, "Session File Damaged");
        EXPECT_TRUE(answers.shown()[0].explanation.startsWith(cut + ".csv: it ends in the middle of a line; 2 question(s)"))
            << answers.shown()[0].explanation.toStdString();
        EXPECT_FALSE(voting->haveSession());
        // Comparing the bytes shows that Cancel neither repaired nor rewrote the file.
        EXPECT_EQ(env->dir.read(cutPath), cutBytes);
        EXPECT_TRUE(w.visible());
    }
    // Three polls: the last is current; the start (a baseless course) opens the bar on it.
    const QString latest = savedSession(3, "L2601011100");
    setting("RunBaseless", "TRUE");
    // No reply is scripted for this resume, so the question-list offer is switched off beforehand.
    setting("ShowQuestionListAlert", "False");
    w.HandleResumeSession();
    ASSERT_TRUE(voting->haveSession());
    EXPECT_EQ(voting->CurrentSession(false)->lectureID(), latest);
    // The index counts from 0, so the last of three polls is 2.
    EXPECT_EQ(voting->CurrentSession(false)->pollIndex, 2);
    EXPECT_TRUE(bar->visible());
}

TEST_F(StartTest, AStoppedResumeLeavesNoSessionAndAChangeOfCourseDropsTheList)
{
    FakeWebService web;
    web.reachable = false;
    modGeneralFunctions::setService(&web);
    setting("EnableWebVoting", "TRUE");
    context.RunBaseless = true;
    savedSession(1, "L2601011100");
    winWelcome &w = winWelcome::instance();
    w.show();
    {
        ScriptedAnswers answers;
        // Answers the connection error raised by the unreachable service, which stops the start
        // after the resume had already picked its session.
        answers.then("Cancel");
        w.HandleResumeSession();
    }
    EXPECT_FALSE(voting->haveSession()); // what the teacher chooses next starts afresh
    EXPECT_FALSE(w.isClosed());
    env->app->fiChosenQuestionList = fw::FolderItem(env->dir.write("Classes/Physics-101/Week1.csv", "\"QLCSV\"\n"));

    // Changing course drops the question list chosen in this course, and any session: neither
    // may be continued in another course.
    voting->CurrentSession(true);
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) { run.pressEscape(); }); // the chooser: Cancel
    w.HandleChangeCourse_Push();
    EXPECT_FALSE(voting->haveSession());
    EXPECT_FALSE(context.blnLogBase);
    EXPECT_TRUE(env->app->fiChosenQuestionList.isNull());
}

TEST_F(StartTest, CloseBoxEndsTheProgramButASessionStartDoesNot)
{
    // A second open window shows that the close box shuts the other windows as well as asking to
    // quit with code 0.
    fw::ui::Window other;
    other.show();
    winWelcome &w = winWelcome::instance();
    w.show();
    w.close();
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_TRUE(other.isClosed());

    quits.clear();
    winWelcome &again = winWelcome::instance();
    // A closed window is not handed out again; instance() builds a new one.
    EXPECT_NE(&again, &w);
    // Set by hand to stand for a session start. Without the flag, close() would quit the program,
    // as it did above.
    again.clickedStart = true;
    again.close();
    EXPECT_TRUE(quits.empty());
    // The position is remembered on closing, so a later start window can return to it.
    EXPECT_EQ(env->app->WinWelcomeLeft, again.left());

    // A chooser that closed without a course: the window closes itself at once.
    env->app->bClassSelectionIsClosing = true;
    winWelcome &closing = winWelcome::instance();
    EXPECT_TRUE(closing.isClosed());
    EXPECT_EQ(closing.title(), "");
}

TEST_F(StartTest, RosterAndHelpCommands)
{
    winWelcome &w = winWelcome::instance();
    QStringList urls;
    // The hook is global, so the earlier one is kept and put back below. Returning true stands for
    // a page that opened.
    auto previous = fw::setOpenUrlHook([&](const QUrl &u) {
        urls << u.toString();
        return true;
    });
    ScriptedAnswers answers;
    // One reply is enough: once the roster file exists, the second attempt must not show a dialog.
    answers.then("OK");
    EXPECT_TRUE(w.handleMenu("CourseOpenRoster"));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Roster file not found");
    EXPECT_EQ(answers.shown()[0].explanation, "Roster.txt file does not exist in your class folder");
    // Written as roster.TXT although the message speaks of Roster.txt, so the file has to be found
    // whatever its case.
    env->dir.write("Classes/Physics-101/roster.TXT", "x");
    EXPECT_TRUE(w.handleMenu("CourseOpenRoster"));
    QStringList topics;
    env->app->services.showHelp = [&](const QString &t) { topics << t; };
    EXPECT_TRUE(w.handleMenu("HelpVottleHelp"));
    EXPECT_FALSE(w.handleWindowKey(App::keyF1())); // the help key opens help and is not reported handled
    // One entry comes from the menu command and one from F1, and both lead to the same topic.
    EXPECT_EQ(topics, (QStringList{"frmWelcome", "frmWelcome"}));
    EXPECT_TRUE(w.handleMenu("HelpVideoTutorials"));
    EXPECT_TRUE(w.handleMenu("HelpDownloads"));
    fw::setOpenUrlHook(previous);
    ASSERT_EQ(urls.size(), 3);
    EXPECT_TRUE(urls[0].endsWith("roster.TXT"));
    EXPECT_TRUE(urls[1].endsWith("/dnn/Support/OnlineTrainingTutorials/tabid/245/Default.aspx"));
    EXPECT_EQ(urls[2], env->app->strDownloadURL);
}

TEST_F(StartTest, HelpItemsWithoutABrowserOrViewerSaySo)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    // The guide has to exist, or the failure would be a missing file instead of a missing viewer.
    env->dir.write(env->app->gStrUserGuide, "%PDF");
    auto previous = fw::setOpenUrlHook([](const QUrl &) { return false; }); // no desktop handler
    const char *items[] = {"HelpVideoTutorials", "HelpDownloads", "HelpCustomerSupport", "HelpUserGuide"};
    ScriptedAnswers answers;
    for (int i = 0; i < 4; ++i)
        answers.then("OK");
    for (const char *item : items)
        EXPECT_TRUE(w.handleMenu(QString::fromLatin1(item))) << item;
    fw::setOpenUrlHook(previous);
    ASSERT_EQ(answers.shown().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Message and explanation are joined so that the test does not fix which of them carries
        // the wording.
        const QString text = answers.shown()[std::size_t(i)].message + answers.shown()[std::size_t(i)].explanation;
        EXPECT_TRUE(text.contains("could not be opened")) << items[i] << ": " << qPrintable(text);
    }
    // Indexes 1 and 3 follow the order of items: downloads and the user guide. Their dialogs must
    // name the address or the file, so the teacher can still find it by hand.
    EXPECT_TRUE((answers.shown()[1].message + answers.shown()[1].explanation).contains(env->app->strDownloadURL));
    EXPECT_TRUE((answers.shown()[3].message + answers.shown()[3].explanation).contains(env->app->gStrUserGuide));
}

TEST_F(StartTest, OpenScorvaStartsTheGradebookBesideThisProgramNotInTheDataFolder)
{
    // A separate folder serves as the install root, so that it cannot be confused with the data
    // folder.
    fw::testing::TempDir program;
    fw::places::setInstallRoot(fw::FolderItem(program.path()));
    // A decoy: if the data folder were searched, it would be found and the dialog expected below
    // would not appear.
    env->dir.write("Scorva", "in the data folder");
    QStringList started;
    // Records the path and reports success with a made-up process number, so no program is really
    // started.
    auto previous = fw::setStartProgramHook([&](const QString &path, const QStringList &, const QString &) {
        started << path;
        return fw::IoResult<qint64>(qint64(42));
    });
    winWelcome &w = winWelcome::instance();
    ScriptedAnswers answers;
    answers.then("OK");
    EXPECT_TRUE(w.handleMenu("FileOpenScorva")); // not beside the program: the teacher is told
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "The gradebook program Scorva was not found.");
    EXPECT_EQ(answers.shown()[0].explanation, "It belongs in " + program.path());
    program.write("Scorva", "the program");
    EXPECT_TRUE(w.handleMenu("FileOpenScorva"));
    fw::setStartProgramHook(previous);
    // The install root must stop pointing at the program folder, which is removed when the test
    // ends.
    fw::places::setInstallRoot(fw::FolderItem(env->dir.path()));
    // A single entry also proves that the first attempt started nothing.
    EXPECT_EQ(started, QStringList{program.file("Scorva")});
}

TEST_F(StartTest, MissingWindowsSayTheyAreNotAvailableAndTheStartWindowStays)
{
    // An empty function stands for a window that is not there; calling it unchecked would throw.
    winWelcome::services().openSettings = {};
    winWelcome &w = winWelcome::instance();
    w.show();
    ScriptedAnswers answers;
    answers.then("OK").then("OK");
    EXPECT_TRUE(w.handleMenu("EditMySettings"));
    // This command shows its message too, but unlike the settings command it is reported as not
    // handled.
    EXPECT_FALSE(w.handleMenu("SelfPacedTestingOpenAnswerKey"));
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].message, "The settings window is not available yet.");
    EXPECT_TRUE(w.visible());
}

// ---- the settings window's variant ------------------------------------------------------

TEST_F(StartTest, SettingsWindowResumeContinuesTheSessionUnlessItHadNoPolls)
{
    setting("RunBaseless", "TRUE");
    const QString id = savedSession(2, "L2601011100");
    fw::ui::Window prefs;
    // Passed in and changed by the call: true means the last session had no polls, so the first
    // call starts afresh and clears the flag. The second call gets false and resumes the saved
    // session, on index 1 of its two polls.
    bool zeroQuestions = true;
    frmPrefsSessionStart::HandleResumeSession(&prefs, zeroQuestions);
    EXPECT_FALSE(zeroQuestions);
    EXPECT_FALSE(voting->haveSession()); // the class goes on in a new session
    EXPECT_TRUE(bar->visible());

    bar->hide();
    frmPrefsSessionStart::HandleResumeSession(&prefs, zeroQuestions);
    ASSERT_TRUE(voting->haveSession());
    EXPECT_EQ(voting->CurrentSession(false)->lectureID(), id);
    EXPECT_EQ(voting->CurrentSession(false)->pollIndex, 1);
    EXPECT_TRUE(bar->visible());

    // Web answering unreachable: the dialog is titled "Vottle" whatever the setting says.
    FakeWebService web;
    web.reachable = false;
    modGeneralFunctions::setService(&web);
    setting("EnableWebVoting", "TRUE");
    bar->hide();
    ScriptedAnswers answers;
    answers.then("Cancel");
    // Cancelling still returns true, as in the start window; the hidden bar is what shows that no
    // class began.
    EXPECT_TRUE(frmPrefsSessionStart::HandleStartSessionPush(&prefs));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Vottle");
    EXPECT_FALSE(bar->visible());
    EXPECT_TRUE(scripts.isEmpty()); // no "SessionStart" script in this variant
}

} // namespace

namespace {

TEST_F(StartTest, ChooseCourseCentresTheChooserOnTheStartWindowAndItsExitEndsTheProgram)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    w.setLeft(100);
    w.setTop(200);
    QString exitCaption;
    ScriptedAnswers answers;
    // The chooser is modal, so its caption and the hidden start window are checked from inside the
    // run. The caption is copied out for the comparison after it has closed.
    answers.then([&](ModalRun &run) {
        auto *chooser = dynamic_cast<winDebugOptions *>(run.window);
        ASSERT_TRUE(chooser);
        exitCaption = chooser->cmdExit->caption();
        EXPECT_FALSE(w.visible());
        run.pressEscape();
    });
    EXPECT_TRUE(w.handleMenu("CourseChooseCourse"));
    EXPECT_EQ(env->app->WinDebugOptionsLeft, 100 + (w.width() - winDebugOptions::instance().width()) / 2);
    // Cut to a whole number after the addition: a chooser 51 taller than the start window gives
    // 200 - 25.5 = 174.5, so 174.
    EXPECT_EQ(env->app->WinDebugOptionsTop, int(200 + (w.height() - winDebugOptions::instance().height()) / 2.0));
    EXPECT_EQ(exitCaption, "E&xit");
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(w.visible()); // not brought back: the program is ending
}

TEST_F(StartTest, NewCourseShowsOneNewCourseDialogBeforeTheChooserInChangeMode)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    QStringList runs;
    ScriptedAnswers answers;
    // The replies are used in order, the first for the new-course dialog and the second for the
    // chooser. The dialog being answered is already the last entry in shown(), which is how its
    // class name is read here.
    answers.then([&](ModalRun &run) {
        runs << answers.shown().back().className;
        run.press("Cancel");
    });
    answers.then([&](ModalRun &run) {
        runs << answers.shown().back().className;
        auto *chooser = dynamic_cast<winDebugOptions *>(run.window);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->cmdExit->caption(), "C&ancel");
        // The chooser remembers the course it was opened from, which is what lets its Cancel
        // button return there.
        EXPECT_EQ(chooser->ChangeClassOriginal, "Physics-101");
        chooser->cmdExit->push(); // back to the same course
    });
    EXPECT_TRUE(w.handleMenu("CourseNewCourse"));
    // Cancelling the first dialog does not end the command: the chooser still follows, and the
    // new-course dialog is not shown twice.
    EXPECT_EQ(runs, (QStringList{"winCreateFolder", "winDebugOptions"}));
    EXPECT_EQ(env->app->RootFolder.name(), "Physics-101");
    // In change mode the chooser's button leads back to the course; in the test before, leaving
    // the chooser ended the program.
    EXPECT_TRUE(quits.empty());
}

} // namespace
