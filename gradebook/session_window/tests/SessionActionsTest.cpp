// The session window's exits: Set and Close writes what the scoring editor did and a fresh
// reader finds it; a failed write keeps the window open and the file as it was (also for
// Delete Session); a declined removal reloads on close; closing without an action cancels.
#include "gradebook/session_window/SessionActions.h"

#include "common/session/tests/SessionTestSupport.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"

using gradebook::Lecture;
using gradebook::PollData;
using namespace gradebook::sessionwindow;

namespace {

// Takes a two-question session from a file through an edit and out by one of the exits. open()
// comes before the edits, selfAction saves or removes and returns whether that went through, and
// closing tells whether the session must be reloaded or its edits were undone. iIndex shows which
// way closing will go: it is 0 after a failed save and 2 after a declined removal. The wait notice
// and the removal question are replaced by lambdas that record what they were given.
class SessionActionsTest : public sessiontest::CourseFixture
{
protected:
    SessionActionsTest()
    {
        settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("2"));
        // The file has to exist before the Lecture is built from it. Question 2 accepts ROME while
        // its voter chose PARIS, whose entry starts at 0 points, so accepting PARIS changes both
        // the answer and the points.
        writeSessionFile(QStringLiteral("L1301151031.csv"),
                         sessiontest::sessionFile({"Q1|MC", "Q2|AN"},
                                                  {"Response A, , ,1,, , , , ,0,, , , , ,",
                                                   "Response PARIS, , ,0,, , , , ,1,, , , , ,",
                                                   "#00000101, , , A, 0, 1, 1, A, 1, PARIS, 0, 1, 1, PARIS, 1"},
                                                  {"A", "ROME"}));
        lecture = std::make_unique<Lecture>(context, QStringLiteral("L1301151031"));
        services.showWait = [this](bool visible) { waitShown = visible; };
        // answerYes is read when the question is asked, so a test can change the reply between two
        // removals.
        services.confirmRemove = [this](const QString &question) {
            asked = question;
            return answerYes;
        };
    }
    QByteArray file() { return readSessionFile(QStringLiteral("L1301151031.csv")); }

    std::unique_ptr<Lecture> lecture;
    ExitServices services;
    QuestionPage page;
    bool waitShown = false;
    bool answerYes = false;
    QString asked;
};

TEST_F(SessionActionsTest, SetAndCloseWritesWhatTheEditorDid)
{
    ASSERT_EQ(lecture->pollCount(), 2);
    SessionActions actions(*lecture, services);
    actions.open();
    refGrid(*lecture, 1, page);
    page.answerText = QStringLiteral("PARIS");
    handleTxtAnswerLostFocus(*lecture, 1, page);
    EXPECT_TRUE(actions.selfAction(SessionActions::Save, page, 1, QStringLiteral(" Q2 "), QString()));
    EXPECT_EQ(actions.closing(page, 1, QStringLiteral("Q2")), SessionActions::Closing::Reload);

    // A second Lecture reads the file anew, so these checks see what was written and not what the
    // first one holds in memory. PARIS went 0 + 2 = 2.
    Lecture reread(context, QStringLiteral("L1301151031"));
    ASSERT_EQ(reread.pollCount(), 2);
    EXPECT_EQ(reread.poll(1)->qCorrectAnswer(), QStringLiteral("PARIS"));
    EXPECT_EQ(reread.poll(1)->responsePoints.number(QStringLiteral("PARIS")), 2);
    EXPECT_EQ(reread.score(QStringLiteral("#00000101"), -1), lecture->score(QStringLiteral("#00000101"), -1));
}

TEST_F(SessionActionsTest, FailedWritesKeepTheWindowOpenAndTheFile)
{
    const QByteArray before = file();
    SessionActions actions(*lecture, services);
    actions.open();
    page.answerText = QStringLiteral("PARIS");
    handleTxtAnswerLostFocus(*lecture, 1, page);
    {
        // The fault lasts to the end of this block, so the steps after it run with normal writing.
        fw::ScopedIoFault fault(sessionData().child(QStringLiteral("L1301151031.csv")), fw::IoFault::Write);
        EXPECT_FALSE(actions.selfAction(SessionActions::Save, page, 1, QStringLiteral("Q2"), QString()));
    }
    EXPECT_FALSE(waitShown);
    // Back at 0, so that closing the window later undoes the edits instead of reloading.
    EXPECT_EQ(actions.iIndex(), 0);
    EXPECT_EQ(lecture->poll(1)->qCorrectAnswer(), QStringLiteral("PARIS")); // the edits stay
    EXPECT_EQ(file(), before);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Error saving lecture data")));

    answerYes = true;
    {
        // This time the fault is on the copy under the x name. The session file must stay as it
        // was, and no part of the copy may remain.
        fw::ScopedIoFault fault(sessionData().child(QStringLiteral("xL1301151031.csv")), fw::IoFault::Write);
        EXPECT_FALSE(actions.selfAction(SessionActions::Remove, page, 1, QStringLiteral("Q2"), QStringLiteral("S1")));
    }
    EXPECT_EQ(asked, QStringLiteral("Are you sure you want to remove session 'S1' ?\n\n"));
    EXPECT_EQ(file(), before);
    EXPECT_FALSE(sessionData().child(QStringLiteral("xL1301151031.csv")).exists());
    // Closed now: the cancel steps put the accepted answer back.
    EXPECT_EQ(actions.closing(page, 1, QStringLiteral("Q2")), SessionActions::Closing::Cancelled);
    EXPECT_EQ(lecture->poll(1)->qCorrectAnswer(), QStringLiteral("ROME"));
}

TEST_F(SessionActionsTest, RemoveAskedAndAnswered)
{
    SessionActions actions(*lecture, services);
    actions.open();
    EXPECT_FALSE(actions.selfAction(SessionActions::Remove, page, 0, QStringLiteral("Q1"), QStringLiteral("S1")));
    // A declined removal leaves 2 here, so closing asks for a reload even though the file was not
    // removed.
    EXPECT_EQ(actions.iIndex(), 2);
    EXPECT_EQ(actions.closing(page, 0, QStringLiteral("Q1")), SessionActions::Closing::Reload);
    EXPECT_TRUE(sessionData().child(QStringLiteral("L1301151031.csv")).exists());

    answerYes = true;
    EXPECT_TRUE(actions.selfAction(SessionActions::Remove, page, 0, QStringLiteral("Q1"), QStringLiteral("S1")));
    EXPECT_TRUE(sessionData().child(QStringLiteral("xL1301151031.csv")).exists());
    EXPECT_FALSE(sessionData().child(QStringLiteral("L1301151031.csv")).exists());
}

} // namespace
