// The answer key editor offscreen: cells opened by clicks and keys, the filter while typing,
// and Save through its dialogs, with a planted write fault.
#include "instructor/selfpaced/winCreateAnswerKeyPart2.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Panels.h"
#include "instructor/app/App.h"

#include <gtest/gtest.h>

namespace {

struct AnswerKeyEditorTest : ::testing::Test {
    AnswerKeyEditorTest()
    {
        app = std::make_unique<App>();
        app->RootFolder = fw::FolderItem(dir.path());
    }
    fw::testing::TempDir dir;
    std::unique_ptr<App> app;
};

TEST_F(AnswerKeyEditorTest, CellsOpenOnClicksAndKeysAndKeepTheFilter)
{
    auto w = fw::ui::Window::create<winCreateAnswerKeyPart2>();
    w->show();
    fw::ui::ListBox *list = w->lstResults;
    ASSERT_EQ(list->listCount(), 10);

    list->clickCell(3, 0);
    EXPECT_EQ(list->listIndex(), 3);
    EXPECT_FALSE(list->isEditingCell());
    list->clickCell(3, 1);
    EXPECT_EQ(list->listIndex(), -1) << "opening a cell clears its row's selection";
    for (const char *key : {"a", ";", "b", "\""})
        list->typeInCell(QString::fromLatin1(key));
    EXPECT_EQ(list->cell(3, 1), "ab");
    EXPECT_EQ(w->grid.Version.Answers[3].AnswerText, "ab");

    list->typeInCell(QString(QChar(9))); // Tab: the points cell
    EXPECT_EQ(list->editColumn(), 2);
    for (const char *key : {"1", "2", "x", ".", ".", "5"})
        list->typeInCell(QString::fromLatin1(key));
    EXPECT_EQ(list->cell(3, 2), "12.5");
    list->typeInCell(QString(QChar(9))); // from the last column to the next row's answer
    EXPECT_EQ(list->editRow(), 4);
    EXPECT_EQ(list->editColumn(), 1);
    list->typeInCell(QString(QChar(28))); // left: the previous row's points
    EXPECT_EQ(list->editRow(), 3);
    EXPECT_EQ(list->editColumn(), 2);
    list->editCell(9, 2);
    list->typeInCell(QString(QChar(31))); // down on the last row: nothing
    EXPECT_EQ(list->editRow(), 9);

    // Over 100: the message, then the cell's text before the key.
    fw::ui::ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    list->setCell(9, 2, "99");
    list->typeInCell("9");
    EXPECT_EQ(list->cell(9, 2), "99");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "The maximum points value per question is 100.");
}

TEST_F(AnswerKeyEditorTest, SaveAsksForANewFileKeepsTheEditorOpenOnAFailureAndNeverReplacesUnasked)
{
    auto w = fw::ui::Window::create<winCreateAnswerKeyPart2>();
    w->show();
    w->txtNumOfQuestions->setText("2");
    w->arrowQuestions->pushDown(); // two rows asked for, one left
    w->arrowQuestions->pushUp();
    ASSERT_EQ(w->lstResults->listCount(), 2);
    w->lstResults->setCell(0, 1, "A");
    w->lstResults->setCell(1, 1, "B");
    w->grid.setCell(0, 1, "A");
    w->grid.setCell(1, 1, "B");

    const QString taken = dir.write("quiz.spp", "keep me");
    fw::ui::ScriptedAnswers answers;
    answers.then(QStringLiteral("Save"), QStringLiteral("quiz")) // becomes "quiz.spp": asked first
        .then(QStringLiteral("Cancel"));
    w->btnSave->push();
    EXPECT_EQ(dir.read("quiz.spp"), "keep me");
    EXPECT_FALSE(w->isClosed());

    answers.then(QStringLiteral("Save"), QStringLiteral("new")).then(QStringLiteral("OK"));
    {
        fw::ScopedIoFault fault(fw::FolderItem(dir.file("new.spp")), fw::IoFault::Write);
        w->btnSave->push();
    }
    EXPECT_FALSE(w->isClosed()) << "a failed write keeps the editor open";
    EXPECT_TRUE(answers.shown().back().message.startsWith("The answer key could not be saved"));

    w->btnSave->push(); // the file is known now: no dialog
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(dir.read("new.spp"), "\"AKCSV\"\n1,A,0\n2,B,0\n");
    (void)taken;
}

TEST_F(AnswerKeyEditorTest, AKeyLoadedAndSavedUnchangedIsWrittenAsItWasRead)
{
    // Answers the key filter keeps out of typing (a comma, punctuation) are still a key's
    // answers when a file holds them.
    const QByteArray written = "\"AKCSV\"\n1,\"A,B\",2\n2,x>=5?,1.5\n3,<*font color=24D81A*>Rome,0\n";
    const QString path = dir.write("key.spp", "\"AKCSV\"\r\n1,\"A,B\",2\r\n2,  x>=5? ,1.5\r\n3,<*font color=24D81A*>Rome,0\r\n");
    auto w = fw::ui::Window::create<winCreateAnswerKeyPart2>();
    fw::ui::ScriptedAnswers answers;
    answers.then(QStringLiteral("Open"), path);
    ASSERT_TRUE(w->LoadAnswerKey(nullptr));
    w->show();
    EXPECT_EQ(w->lstResults->cell(0, 1), "A,B");
    EXPECT_EQ(w->lstResults->cell(1, 1), "x>=5?");
    EXPECT_EQ(w->txtNumOfQuestions->text(), "3");
    w->btnSave->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(dir.read("key.spp"), written);

    // Written in the editor's form, it loads and saves to the same bytes.
    auto again = fw::ui::Window::create<winCreateAnswerKeyPart2>();
    answers.then(QStringLiteral("Open"), path);
    ASSERT_TRUE(again->LoadAnswerKey(nullptr));
    again->show();
    again->btnSave->push();
    EXPECT_EQ(dir.read("key.spp"), written);
}

TEST_F(AnswerKeyEditorTest, ACountThatIsNoQuestionCountShowsTheRowsAndKeepsThem)
{
    auto w = fw::ui::Window::create<winCreateAnswerKeyPart2>();
    w->show();
    w->lstResults->setCell(0, 1, "A");
    w->grid.setCell(0, 1, "A");
    const QString ret(QChar(13));
    for (const char *count : {"0", "", "00", "1a", "2 1", "201"}) {
        w->txtNumOfQuestions->setText(QString::fromLatin1(count)); // set by code: past the field's mask
        w->txtNumOfQuestions->KeyDown(ret);
        EXPECT_EQ(w->lstResults->listCount(), 10) << count;
        EXPECT_EQ(w->txtNumOfQuestions->text(), "10") << count;
        EXPECT_EQ(w->lstResults->cell(0, 1), "A") << count;
    }
    // A count with blanks around it is trimmed and applied; every row is numbered again.
    w->txtNumOfQuestions->setText(" 12 ");
    w->txtNumOfQuestions->KeyDown(ret);
    ASSERT_EQ(w->lstResults->listCount(), 12);
    EXPECT_EQ(w->txtNumOfQuestions->text(), "12");
    EXPECT_EQ(w->lstResults->cell(11, 0), "12");
    EXPECT_EQ(w->lstResults->cell(0, 1), "A");
    w->txtNumOfQuestions->setText("3");
    w->txtNumOfQuestions->KeyDown(ret);
    EXPECT_EQ(w->lstResults->listCount(), 3);
    EXPECT_EQ(w->lstResults->cell(0, 1), "A");
}

} // namespace
