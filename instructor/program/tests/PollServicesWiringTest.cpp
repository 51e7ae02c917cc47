// The program's own poll services: each coming poll takes its title from the open course's
// "QuestionList.csv", and after a change of course from the new course's list.
#include "instructor/program/PollServicesWiring.h"

#include "common/base/LogFileUtils.h"
#include "framework/core/Clock.h"
#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/ModalHook.h"
#include "framework/testing/TempDir.h"
#include "framework/testing/SystemReason.h"
#include "instructor/app/App.h"
#include "instructor/polling/Voting.h"
#include "instructor/questions/Questions.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/ui/InstructorUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

// Runs whole polls against a temporary course folder, with a virtual clock and no base, and checks
// what the composed services leave in titles, files, dialogs and stderr. App, voting and control
// work on one shared context. A test puts files under the course folder, calls poll() for a start
// and a stop, then looks at the returned title, the session or the disk. Disk trouble is simulated
// by a scoped fault on one path, and scripted answers stand in for the teacher. Setup builds app,
// voting and control in that order and teardown releases them in reverse.
struct PollServicesWiringTest : ::testing::Test {
    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    std::unique_ptr<App> app;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<PollControl> control;
    fw::ScopedVirtualClock clock;

    void SetUp() override
    {
        // The question state is reached through a static call and so outlives any one fixture; it
        // is reset here and again in TearDown so that no test meets another's list.
        Questions::reset();
        app = std::make_unique<App>();
        app->setState(&context);
        InstructorUI::install(*app);
        context.RunBaseless = true;
        // The course is set before Voting and PollControl are built, so neither starts on an empty
        // root folder.
        openCourse(QStringLiteral("Physics-101"));
        voting = std::make_unique<Voting>(context);
        control = std::make_unique<PollControl>(*voting, composePollServices({*app, nullptr, {}, {}}));
        control->sessionOpened();
    }
    void TearDown() override
    {
        control.reset();
        voting.reset();
        // The app was given a bare pointer to the fixture's context, which is taken back before
        // the app goes.
        app->setState(nullptr);
        app.reset();
        Questions::reset();
    }
    void openCourse(const QString &name)
    {
        // App and context each hold a root folder and must name the same course: the poll services
        // are composed from the app, while Voting works from the context.
        app->RootFolder = fw::FolderItem(dir.file(name));
        context.rootFolder = app->RootFolder;
    }
    // One poll started and stopped: its title.
    QString poll()
    {
        // The virtual seconds before each press keep start and stop apart in time without a real
        // wait.
        clock.advance(3000);
        control->HandleStartPolling_Push();
        EXPECT_EQ(control->mode, 1);
        // The newest poll is picked up while it runs, but its name is read after the stop, so the
        // poll has to outlive the stop.
        const instructor::PollData *p = voting->CurrentSession(false)->poll(-1);
        clock.advance(3000);
        control->HandleStopPolling_Push();
        return p ? p->Name : QString();
    }
};

TEST_F(PollServicesWiringTest, EachPollTakesItsTitleFromTheOpenCoursesQuestionList)
{
    // SetUp has already opened the session when these lists are written, so a title has to come
    // from a later read. The first cell is the title, trimmed of its outer spaces.
    dir.write("Physics-101/QuestionList.csv", "  Newton's first law? ,A\r\n42\r\nThird row\r\n");
    dir.write("Chemistry-200/QuestionList.csv", "Avogadro's number?,C\r\n");
    EXPECT_EQ(poll(), QStringLiteral("Newton's first law?"));
    EXPECT_EQ(poll(), QStringLiteral("Question 2")); // a bare number is no title
    // The row with 42 still uses up its place: the third poll gets the third row, not the second
    // usable title.
    EXPECT_EQ(poll(), QStringLiteral("Third row"));
    EXPECT_EQ(poll(), QStringLiteral("Question 4")); // the list is used up
    // Another course: its own list, from the position of the session's polls.
    openCourse(QStringLiteral("Chemistry-200"));
    // Dropping the session starts the poll count again. With the four earlier polls still counted,
    // the next would be the fifth and lie past this one-row list.
    voting->SetCurrentSession(nullptr);
    EXPECT_EQ(poll(), QStringLiteral("Avogadro's number?"));
}

TEST_F(PollServicesWiringTest, AQuestionListFileTitlesNoPollAndGivesThePointsCheckItsQuestions)
{
    // The first line marks the other list format, so the file gives the poll no title and the
    // numbered name is used. In the first question five points cells follow the five choices; in
    // the second, answers and points alternate up to the bars.
    dir.write("Physics-101/QuestionList.csv",
              "\"QLCSV\"\r\n"
              "\"1\",\"Forces\",\"\",\"MULTIPLE\",\"a\",\"b\",\"\",\"\",\"\",\"1\",\"3\",\"\",\"\",\"\","
              "\"False\",\"B\",\"0\",\"0\",\"False\",\"0\"\r\n"
              "\"2\",\"Speed\",\"\",\"NUMERIC\",\"42\",\"2\",\"43\",\"\",\"|||\",\"False\",\"\",\"0\",\"0\",\"False\",\"0\"\r\n");
    EXPECT_EQ(poll(), QStringLiteral("Question 1"));
    // The reader is bound before the app's loadQuestionList service is called; the fixture does
    // not make this binding itself.
    bindQuestionListReader(*app);
    const std::vector<QuestionPointsInfo> questions =
        app->services.loadQuestionList(fw::FolderItem(dir.file("Physics-101/QuestionList.csv")));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].Points, QStringList({"1", "3", "", "", ""}));
    EXPECT_EQ(questions[1].QuestionType, QStringLiteral("NUMERIC"));
    // Answer 42 carries 2 points; 43 has an empty points cell, which is read as -1 and not as 0.
    EXPECT_EQ(questions[1].CorrectAnswersV2Points, (std::vector<double>{2, -1}));
    // The highest choice of the first question, 3, and the highest answer of the second, 2, add up
    // to 5.
    EXPECT_EQ(App::maxPointsOf(questions), 5);
}

// The class end over a full disk, as the program asks: Retry (the default) or End Anyway,
// over the program's message dialog; after a termination signal nothing is asked and what
// was not written is named on stderr and in the log.
TEST_F(PollServicesWiringTest, AClassEndThatCannotSaveAsksOverTheDialogOrReportsAfterASignal)
{
    // The signal case stays last, because endWithNoOneToAnswer acts on the control and context
    // that all cases share and the loop never takes it back.
    const struct {
        const char *answer; // none: after a termination signal
        bool written;
    } cases[] = {{"Retry", true}, {"End Anyway", false}, {nullptr, false}};
    dir.write("Physics-101/SessionData/Config.csv", "");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "signal");
        // Each case ends its session, so the next one has to open another before it polls.
        control->sessionOpened();
        (void)poll();
        const QString id = voting->CurrentSession(false)->lectureID();
        const fw::FolderItem file = fw::FolderItem(dir.file("Physics-101/SessionData")).child(id + QStringLiteral(".csv"));
        // The fault begins after the first poll, so only "Question 2" is at risk and the report
        // must speak of 1 poll. It sits in an optional so that the answer can lift it while the
        // dialog is up.
        std::optional<fw::ScopedIoFault> full(std::in_place, file, fw::IoFault::Write, ENOSPC);
        (void)poll();
        QStringList logged;
        // The observer writes to a list local to this pass, so it is removed again before the list
        // goes out of scope.
        LogFileUtils::setObserver([&](const QString &kind, const QString &text, bool) {
            if (kind == QLatin1String("Errors"))
                logged << text;
        });
        fw::ui::ScriptedAnswers answers;
        if (c.answer)
            answers.then([&](fw::ui::ModalRun &run) {
                EXPECT_EQ(run.title, QStringLiteral("Vottle"));
                EXPECT_EQ(run.message, QStringLiteral("The polls since the last save are not saved."));
                EXPECT_EQ(run.buttons, QStringList({"Retry", "End Anyway"}));
                // Room has to be back before the button is pressed, since Retry writes again at
                // once.
                if (QLatin1String(c.answer) == QLatin1String("Retry"))
                    full.reset();
                run.press(QString::fromLatin1(c.answer));
            });
        else
            endWithNoOneToAnswer(control.get(), context);
        testing::internal::CaptureStderr();
        // The class end goes through in all three cases, with the poll saved or lost.
        EXPECT_TRUE(control->handleClose_Push());
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        LogFileUtils::setObserver(nullptr);
        EXPECT_EQ(int(answers.shown().size()), c.answer ? 1 : 0);
        EXPECT_FALSE(voting->haveSession());
        EXPECT_EQ(fw::readBytes(file).valueOr(QByteArray()).contains("Question 2"), c.written);
        const QString lost = QStringLiteral("without saving 1 poll of session ") + id + QStringLiteral(": Cannot write ")
                             + file.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC);
        // "End Anyway" leaves the same report on stderr and in the log as the signal does; a
        // successful Retry must leave stderr empty.
        if (c.written) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        } else {
            EXPECT_TRUE(err.contains(lost)) << err.toStdString();
            EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const QString &l) { return l.contains(lost); }));
        }
        clock.advance(60000);
    }
}

// A file of the session not written (here the backup copy at a stop): the program's message
// dialog with the warning icon, the failed save's words and the system's reason under them;
// after a termination signal the same on stderr and in the log, with nothing shown.
TEST_F(PollServicesWiringTest, AFileNotWrittenIsAWarningOrAfterASignalAReport)
{
    // Warnings are joined to the dialog before the first poll, so a failed save at any later stop
    // can be shown.
    showSessionWarnings(context);
    dir.write("Physics-101/SessionData/Config.csv", "");
    (void)poll();
    // A first poll with room makes the session, whose ID is needed to name the backup copy that
    // will fail.
    const QString id = voting->CurrentSession(false)->lectureID();
    const fw::FolderItem copy = fw::FolderItem(dir.file("Physics-101/SessionData")).child(id + QStringLiteral(".raw"));
    // The fault lasts to the end of the test, so the dialog and the signal report face the same
    // failure. It covers the backup copy, not the session's "csv" file.
    const fw::ScopedIoFault full(copy, fw::IoFault::Write, ENOSPC);
    const QString words = QStringLiteral("Couldn't open ") + copy.absolutePath() + QStringLiteral(" for writing");
    const QString reason = QStringLiteral("Cannot write ") + copy.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC);
    {
        fw::ui::ScriptedAnswers answers;
        answers.then([&](fw::ui::ModalRun &run) {
            // The kind is asserted, not just expected, because the next line reads through the
            // run's dialog pointer.
            ASSERT_EQ(run.kind, fw::ui::ModalRun::Kind::MessageDialog);
            EXPECT_EQ(run.dialog->icon, fw::ui::MessageDialog::Icon::Caution);
            EXPECT_EQ(run.title, QStringLiteral("Vottle"));
            EXPECT_EQ(run.message, QStringLiteral("Error saving lecture data"));
            // The dialog sets the reason under a blank line and ends it with a full stop; the
            // stderr form below joins the same two texts with a colon and adds none.
            EXPECT_EQ(run.explanation, words + QStringLiteral("\n\n") + reason + QLatin1Char('.'));
            EXPECT_EQ(run.buttons, QStringList{QStringLiteral("OK")});
            run.pressReturn();
        });
        (void)poll();
        EXPECT_EQ(int(answers.shown().size()), 1);
    }

    endWithNoOneToAnswer(control.get(), context);
    // No answer is scripted here, and the empty list of shown dialogs proves that nothing was
    // asked.
    fw::ui::ScriptedAnswers none;
    testing::internal::CaptureStderr();
    (void)poll();
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(none.shown().empty());
    EXPECT_TRUE(err.contains(QStringLiteral("Error saving lecture data: ") + words + QStringLiteral(": ") + reason))
        << err.toStdString();
}

} // namespace
