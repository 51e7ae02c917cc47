// The in-session question panel joined to poll control: its rows and start row, the type it
// hands the next poll, choosing, applying, a refused file, and its close.
#include "instructor/program/PollServicesWiring.h"
#include "instructor/program/QuestionListWiring.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/app/App.h"
#include "instructor/polling/Voting.h"
#include "instructor/questions/QuestionPanelRules.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/questionwindows/winQuestionInformation.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/ui/InstructorUI.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Opens the question panel on a list file and follows a chosen row from the panel into poll
// control, the vote type and the next poll. The fixture binds the panel to a real control, app and
// voting and picks the list, but leaves the opening to the test, so a test can first add polls or
// pick another file. Opening loads the rows and chooses the start row, and each later choice
// passes through the same shared state. One test checks the underlying rules alone, without any
// window.
const QByteArray kList = "\"QLCSV\"\n"
                         R"("1","One","","MULTIPLE","Red","Green","","Blue","","1","","","","","False","B","0","1","True","1")" "\n"
                         R"x("2","Two (hard)",""," numeric ","42","2","|||","TRUE","","1","0","False","-1")x" "\n"
                         R"("3","Three","","ALPHA","paris","1","|||","False"," c ","0","0","False","0")" "\n";

struct QuestionListPanelTest : ::testing::Test {
    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    std::unique_ptr<App> app;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<PollControl> control;
    fw::ScopedVirtualClock clock;

    void SetUp() override
    {
        app = std::make_unique<App>();
        app->setState(&context);
        InstructorUI::install(*app);
        context.RunBaseless = true;
        app->RootFolder = fw::FolderItem(dir.path());
        context.rootFolder = app->RootFolder;
        voting = std::make_unique<Voting>(context);
        control = std::make_unique<PollControl>(*voting, composePollServices({*app, nullptr, {}, {}}));
        // The binding takes control, app and voting by reference, so it comes after all three
        // exist; panel() and TearDown then use the show and close services.
        bindQuestionListPanel(*control, *app, *voting);
        control->sessionOpened();
        app->fiChosenQuestionList = fw::FolderItem(dir.write("List.csv", kList));
    }
    void TearDown() override
    {
        // The panel goes first through its own service, then any window left over, such as a
        // viewer opened by applying. All are closed while the control, voting and app they work
        // with still exist.
        control->services.closeQuestionListPanel();
        for (fw::ui::Window *w : fw::ui::Window::windows())
            w->close();
        control.reset();
        voting.reset();
        app->setState(nullptr);
        app.reset();
    }
    // Opens the panel by the service that poll control uses, not by building the window. Tests use
    // the returned reference only until the panel closes.
    winQuestionInformation &panel()
    {
        control->services.showQuestionListPanel();
        winQuestionInformation *p = openQuestionListPanel();
        EXPECT_TRUE(p);
        return *p;
    }
};

TEST(QuestionPanelRules, StartRowTypesDisplayAndKeys)
{
    // Polls so far -> row, on three rows; an empty list has none.
    const int starts[][3] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 2}, {3, 3, 2}, {5, 3, 0}, {0, 0, -1}, {2, 0, -1}};
    // A count below the number of rows is the row itself. Three polls on three rows stay on the
    // last row, 2; five go back to row 0; an empty list gives -1.
    for (const auto &s : starts)
        EXPECT_EQ(QuestionPanelRules::startRow(s[0], s[1]), s[2]) << s[0] << " polls, " << s[1] << " rows";
    // Outer spaces and letter case do not matter for a type, and an empty type gives no result at
    // all.
    EXPECT_EQ(QuestionPanelRules::pollTypeOf(" numeric ")->focusedButton, "123");
    EXPECT_EQ(QuestionPanelRules::pollTypeOf("Alpha")->voteType, "Alpha");
    EXPECT_EQ(QuestionPanelRules::pollTypeOf("MULTIPLE")->focusedButton, "AE");
    EXPECT_FALSE(QuestionPanelRules::pollTypeOf(""));

    qlQuestion q;
    q.QuestionTitle = "T";
    EXPECT_EQ(QuestionPanelRules::displayText(q), "T\r");
    q.AnswerA = "a";
    q.AnswerB = " ";
    q.AnswerD = "d";
    // Letters stay with their choices, so the empty C is left out and D is not moved up. A single
    // space counts as a choice, which is why B is shown.
    EXPECT_EQ(QuestionPanelRules::displayText(q), "T\r\rA)  a\rB)   \rD)  d");
    q.QuestionTitle.clear();
    // Without a title its line break remains, followed by the one that starts choice A.
    EXPECT_TRUE(QuestionPanelRules::displayText(q).startsWith("\r\r"));

    for (const char *key : {"\t", "\r", "\x1e", "\x1f"})
        EXPECT_FALSE(QuestionPanelRules::chooserRefuses(QLatin1String(key))) << int(key[0]);
    // Whatever would type text is refused in the chooser, and so is an empty key.
    for (const QString &key : {QString("a"), QString("7"), QString(QChar(200)), QString()})
        EXPECT_TRUE(QuestionPanelRules::chooserRefuses(key));
    for (const char *key : {"A", "c", "E"})
        EXPECT_FALSE(QuestionPanelRules::answerRefuses(QLatin1String(key))) << key;
    // The answer field takes single letters from A to E in either case. Backspace is refused too,
    // and Return is not typed because it applies the question.
    for (const QString &key : {QString("F"), QString("7"), QString("\b"), QString("\r"), QString(QChar(200))})
        EXPECT_TRUE(QuestionPanelRules::answerRefuses(key));
}

TEST_F(QuestionListPanelTest, LoadsRowsStartsWhereTheSessionIsAndSetsThePollType)
{
    instructor::Lecture *session = voting->CurrentSession(true);
    // The poll has to exist before the panel opens, because the start row is worked out at the
    // opening: one poll on three rows gives row 1.
    session->newPoll("first", "");
    winQuestionInformation &p = panel();
    ASSERT_EQ(p.cmbQuestion->listCount(), 3);
    EXPECT_EQ(p.cmbQuestion->list(0), "One  (1 of 3)");
    EXPECT_EQ(p.cmbQuestion->list(1), "Two (hard)  (2 of 3)");
    EXPECT_TRUE(app->winQuestionInformationIsOpen && app->blnShowingQuestionInformation && app->blnIsQuestionListLoaded);
    EXPECT_TRUE(control->panel.shown);
    EXPECT_EQ(control->questionListTitles, QStringList({"One", "Two (hard)", "Three"}));
    // One poll so far: the second question, anonymous and numeric.
    EXPECT_EQ(p.cmbQuestion->listIndex(), 1);
    EXPECT_EQ(control->panel.selected, 1);
    // The list says " numeric " in lower case with spaces; the context gets the program's own
    // spelling of the type.
    EXPECT_EQ(context.VoteType, "Numeric");
    EXPECT_EQ(control->focusedbutton, "123");
    EXPECT_TRUE(control->blnAnonymousPolling);
    // An anonymous question locks the answer field; the plain question chosen next must unlock it.
    EXPECT_FALSE(p.txtAnswer->enabled());

    // A plain question afterwards: not anonymous, the field back, its answer trimmed.
    p.cmbQuestion->setListIndex(2);
    EXPECT_FALSE(control->blnAnonymousPolling);
    EXPECT_TRUE(p.txtAnswer->enabled());
    EXPECT_EQ(p.txtAnswer->text(), "c");
    EXPECT_EQ(control->panel.answerField, "c");
    EXPECT_EQ(context.VoteType, "Alpha");

    // The function menu's question item selects the row in the open panel.
    control->cmmFuncAction("Q_0");
    // The number after "Q_" counts rows from 0, so this is the first question, and choosing it
    // sets type and answer just as a choice in the panel does.
    EXPECT_EQ(p.cmbQuestion->listIndex(), 0);
    EXPECT_EQ(context.VoteType, "Multiple");
    EXPECT_EQ(p.txtAnswer->text(), "B");
}

TEST_F(QuestionListPanelTest, ApplyOpensAViewerAndClosingAnAnonymousChoiceUndoesIt)
{
    winQuestionInformation &p = panel();
    EXPECT_EQ(p.cmbQuestion->listIndex(), 0); // no polls yet
    // Return in the answer field is not typed: it applies the question.
    EXPECT_TRUE(p.txtAnswer->KeyDown(QStringLiteral("\r")));
    // Poll control receives the row's label with its count, while the viewer below shows the bare
    // title.
    EXPECT_EQ(control->txtQuestion, "One  (1 of 3)");
    EXPECT_EQ(control->txtAnswer, "B");
    frmQuestionViewer *viewer = nullptr;
    // Applying hands back no window, so the viewer is found by its type among the open ones.
    for (fw::ui::Window *w : fw::ui::Window::windows())
        if (auto *v = dynamic_cast<frmQuestionViewer *>(w))
            viewer = v;
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->taDisplay->text(), "One\r\rA)  Red\rB)  Green\rD)  Blue");
    EXPECT_FALSE(p.isClosed()); // the panel stays after applying

    p.cmbQuestion->setListIndex(1);
    // Without anonymous polling on at this point, the check after the close would prove nothing.
    ASSERT_TRUE(control->blnAnonymousPolling);
    p.close();
    EXPECT_FALSE(control->blnAnonymousPolling);
    EXPECT_FALSE(app->winQuestionInformationIsOpen || app->blnShowingQuestionInformation || app->blnIsQuestionListLoaded);
    EXPECT_FALSE(control->panel.shown);
    EXPECT_FALSE(control->questionListPanelOpen);
    EXPECT_TRUE(control->blnBringToFront());
    EXPECT_FALSE(app->fiChosenQuestionList.isNull()); // the chosen list stays
    EXPECT_EQ(openQuestionListPanel(), nullptr);
}

TEST_F(QuestionListPanelTest, AFileThatIsNoQuestionListIsSaidSoAndThePanelCloses)
{
    // This is a plain list of titles without the "QLCSV" first line. It replaces the fixture's
    // file before the panel opens, since the opening reads it.
    app->fiChosenQuestionList = fw::FolderItem(dir.write("QuestionList.csv", "What is 6 x 7?,42\n"));
    fw::ui::ScriptedAnswers answers;
    // The message comes up inside panel(), so its answer must be scripted beforehand.
    answers.then(fw::ui::ScriptedAnswers::Return);
    winQuestionInformation &p = panel();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.contains("Is not a valid question list file."));
    EXPECT_EQ(p.cmbQuestion->listCount(), 0);
    EXPECT_FALSE(app->blnShowingQuestionInformation || app->blnIsQuestionListLoaded);
    // A refused panel closes through the event loop and not during the opening, which is why its
    // rows could still be read above.
    QCoreApplication::processEvents();
    EXPECT_EQ(openQuestionListPanel(), nullptr);
    EXPECT_FALSE(app->winQuestionInformationIsOpen);
}

TEST_F(QuestionListPanelTest, APollTakesTheChosenQuestionAndTheStopMovesOn)
{
    winQuestionInformation &p = panel();
    p.cmbQuestion->setListIndex(1);
    clock.advance(3000);
    control->HandleStartPolling_Push();
    ASSERT_EQ(control->mode, 1);
    const instructor::PollData *poll = voting->CurrentSession(false)->poll(-1);
    ASSERT_TRUE(poll);
    // The name is the text before the first opening parenthesis, its space kept: "Two (hard)"
    // becomes "Two ".
    EXPECT_EQ(poll->Name, "Two ");
    EXPECT_EQ(poll->CorrectAnswersV2, QStringList({"42"}));
    clock.advance(3000);
    control->HandleStopPolling_Push();
    // The stop moves on from the chosen row, 1 to 2, and does not go by the number of polls: one
    // poll so far would have given row 1 again. The new row is fully chosen, so its vote type
    // applies as well.
    EXPECT_EQ(p.cmbQuestion->listIndex(), 2);
    EXPECT_EQ(context.VoteType, "Alpha");
}

} // namespace
