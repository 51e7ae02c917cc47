// The question list editor window, offscreen through the modal hook: a new list typed, stored
// and saved under a name from the save dialog; an opened list edited and written back, also
// with a planted write fault; a file that is no question list.
#include "instructor/questionwindows/winQuestionlistEditor_NewAlphaNumeric.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Editor
{
    QString chosen;
    QStringList setTo;
    QStringList pointsChecked;
    std::unique_ptr<winQuestionlistEditor_NewAlphaNumeric> window;
    explicit Editor(const QString &file, const QString &folder) : chosen(file)
    {
        winQuestionlistEditor_NewAlphaNumeric::Services s;
        s.chosenFile = [this] { return chosen; };
        s.setChosenFile = [this](const QString &path) {
            chosen = path;
            setTo << path;
        };
        s.courseFolder = [folder] { return folder; };
        s.figureMaxPoints = [this](const QString &path) { pointsChecked << path; };
        window = fw::ui::Window::create<winQuestionlistEditor_NewAlphaNumeric>(std::move(s));
    }
};

TEST(QuestionListEditorWindow, ANewListIsTypedStoredAndSavedUnderTheNameGiven)
{
    fw::testing::TempDir dir;
    Editor e(QString(), dir.path());
    auto &w = *e.window;
    EXPECT_TRUE(w.model.blnNewMode);
    EXPECT_TRUE(w.cmdCancel->enabled());
    EXPECT_FALSE(w.cmdDelete->enabled());
    {
        fw::ui::ScriptedAnswers answers;
        answers.then("OK");
        w.cmdSave_Action();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].message.contains("Nothing has been modified."));
    }
    w.cmbQuestionType->setListIndex(2);
    EXPECT_TRUE(w.lstCorrectAnswers->visible());
    EXPECT_FALSE(w.popAnswer->visible());
    w.txtQuestionTitle->setText(" Capital ");
    w.txtAnswerToAdd->setText("Paris");
    w.txtPointsToAdd->setText("2");
    w.btnAdd_Action();
    w.radioCountDown->setValue(true);
    w.cmbTime->setListIndex(3);
    w.cmdSave_Action();
    ASSERT_EQ(w.lstQuestion->listCount(), 1);
    EXPECT_EQ(w.lstQuestion->cell(0, 1), "Capital");
    const QByteArray row = R"("1","Capital","","ALPHA","Paris","2","|||","False","","0","1","False","3")";

    fw::ui::ScriptedAnswers answers;
    answers.then("Save", dir.file("Week1"));
    w.cmdClose_Action();
    EXPECT_TRUE(w.isClosed());
    EXPECT_EQ(readAll(dir.file("Week1.csv")), "\"QLCSV\"\n" + row + "\n");
    EXPECT_EQ(e.setTo, QStringList({dir.file("Week1.csv")}));
    EXPECT_EQ(e.pointsChecked, QStringList({dir.file("Week1.csv")}));
}

TEST(QuestionListEditorWindow, AnOpenedListIsEditedAndWrittenBackOnlyWhenTheWriteWorks)
{
    fw::testing::TempDir dir;
    const QByteArray original = "QLCSV\r\n"
                                R"("1","Paris, France","","MULTIPLE","A","B","","","","1","","","","","False","b","2","0","True","-1")" "\r\n";
    const QString file = dir.write("List.csv", original);
    Editor e(file, dir.path());
    auto &w = *e.window;
    ASSERT_EQ(w.lstQuestion->listCount(), 1);
    EXPECT_EQ(w.lstQuestion->cell(0, 1), "Paris, France");
    w.lstQuestion_CellClick(0);
    EXPECT_EQ(w.txtQuestionTitle->text(), "Paris, France");
    EXPECT_EQ(w.popAnswer->listIndex(), 2);
    EXPECT_TRUE(w.radioPie->value());
    EXPECT_EQ(w.cmbTime->listIndex(), -1);
    EXPECT_FALSE(w.model.bHasBeenModified);
    w.txt[2]->setText("C");

    // The changed question is offered at Close. Its title's comma is refused (the field then
    // shows it removed) and the window stays; stored at the next Close, a failed write keeps
    // the file and the window.
    {
        fw::ScopedIoFault fault(fw::FolderItem(file), fw::IoFault::Write);
        fw::ui::ScriptedAnswers answers;
        answers.then("Save").then("OK").then("Save").then("OK");
        w.cmdClose_Action();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[0].title, "Unsaved Changes");
        EXPECT_TRUE(answers.shown()[1].explanation.contains("special characters"));
        EXPECT_EQ(w.txtQuestionTitle->text(), "Paris France");
        EXPECT_FALSE(w.isClosed());
        w.cmdClose_Action();
        ASSERT_EQ(answers.shown().size(), 4u);
        EXPECT_TRUE(answers.shown()[3].explanation.contains("List.csv"));
        EXPECT_FALSE(w.isClosed());
        EXPECT_EQ(readAll(file), original);
    }
    fw::ui::ScriptedAnswers answers;
    w.cmdClose_Action();
    EXPECT_TRUE(w.isClosed());
    EXPECT_EQ(answers.shown().size(), 0u);
    EXPECT_EQ(readAll(file), "\"QLCSV\"\n"
                             R"("1","Paris France","","MULTIPLE","A","B","C","","","1","","","","","False","B","2","0","True","-1")"
                             "\n");
}

TEST(QuestionListEditorWindow, AFileThatIsNoQuestionListIsNeitherShownNorWrittenOver)
{
    fw::testing::TempDir dir;
    const QString file = dir.write("QuestionList.csv", "What is 6 x 7?,42\n");
    fw::ui::ScriptedAnswers answers;
    answers.then("OK");
    Editor e(file, dir.path());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].explanation, "Is not a valid question list file.");
    EXPECT_EQ(e.window->lstQuestion->listCount(), 0);
    EXPECT_TRUE(e.chosen.isEmpty());
    e.window->cmdClose_Action();
    EXPECT_TRUE(e.window->isClosed());
    EXPECT_EQ(readAll(file), "What is 6 x 7?,42\n");
}

} // namespace
