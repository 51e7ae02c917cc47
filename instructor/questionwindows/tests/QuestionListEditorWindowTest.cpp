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
    // Shown without the comma a title may not hold; stored so at the next save.
    EXPECT_EQ(w.txtQuestionTitle->text(), "Paris France");
    EXPECT_EQ(w.popAnswer->listIndex(), 2);
    EXPECT_TRUE(w.radioPie->value());
    EXPECT_EQ(w.cmbTime->listIndex(), -1);
    EXPECT_FALSE(w.model.bHasBeenModified);
    w.txt[2]->setText("C");

    // The changed question is offered at Close and stored; a failed write keeps the file and
    // the window.
    {
        fw::ScopedIoFault fault(fw::FolderItem(file), fw::IoFault::Write);
        fw::ui::ScriptedAnswers answers;
        answers.then("Save").then("OK");
        w.cmdClose_Action();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[0].title, "Unsaved Changes");
        EXPECT_TRUE(answers.shown()[1].explanation.contains("List.csv"));
        EXPECT_EQ(w.lstQuestion->cell(0, 1), "Paris France");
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

namespace {

// A typed "?" is refused but marks the question; a pasted or loaded one goes at once while
// "+" stays; the help key and the help icon open the editor's topic and mark nothing.
TEST(QuestionListEditorWindow, FieldsRefuseAndCleanSpecialCharactersAndOpenHelp)
{
    fw::testing::TempDir dir;
    Editor e(QString(), dir.path());
    auto &w = *e.window;
    QStringList topics;
    // The window keeps its services; reach the help through a fresh editor with the hook.
    winQuestionlistEditor_NewAlphaNumeric::Services s;
    s.chosenFile = [] { return QString(); };
    s.courseFolder = [&] { return dir.path(); };
    s.showHelp = [&](const QString &topic) { topics << topic; };
    auto helped = fw::ui::Window::create<winQuestionlistEditor_NewAlphaNumeric>(std::move(s));
    helped->model.bHasBeenModified = false;
    helped->txtQuestionTitle->type(QString(QChar(200)));
    helped->Canvas1->mouseDown(3, 3);
    helped->Canvas1->KeyDown(QStringLiteral(" "));
    EXPECT_EQ(topics, QStringList(3, QStringLiteral("Question_List_Editor")));
    EXPECT_TRUE(helped->txtQuestionTitle->text().isEmpty());
    EXPECT_FALSE(helped->model.bHasBeenModified);
    EXPECT_EQ(helped->Canvas1->left(), 20);
    EXPECT_EQ(helped->Canvas1->top(), 492);

    w.model.bHasBeenModified = false;
    w.txt[0]->type(QStringLiteral("?"));
    EXPECT_TRUE(w.txt[0]->text().isEmpty());
    EXPECT_TRUE(w.model.bHasBeenModified);
    w.txt[0]->type(QStringLiteral("+"));
    EXPECT_TRUE(w.txt[0]->text().isEmpty());

    for (fw::ui::TextField *f : {w.txtQuestionTitle, w.txt[1], w.txtAnswerToAdd}) {
        f->setText(QStringLiteral("x+y=2?"));
        EXPECT_EQ(f->text(), QStringLiteral("x+y2")) << f->name().toStdString();
    }
    w.txtQuestionTitle->setText(QStringLiteral("Élève?"));
    EXPECT_EQ(w.txtQuestionTitle->text(), QStringLiteral("Élève"));
    // A numeric answer keeps its "^" and "+".
    w.txtAnswerToAdd->setText(QStringLiteral("+2^3"));
    EXPECT_EQ(w.txtAnswerToAdd->text(), QStringLiteral("+2^3"));
}

// The new answer's points field holds a number or nothing: a text that is no number, typed
// key by key or pasted whole, empties it at once; numbers stay as written.
TEST(QuestionListEditorWindow, NewPointsThatAreNoNumberEmptyTheField)
{
    fw::testing::TempDir dir;
    Editor e(QString(), dir.path());
    auto &w = *e.window;
    const struct
    {
        const char *text;
        const char *kept;
    } cases[] = {{"2", "2"}, {"1.5", "1.5"}, {"-3", "-3"}, {"abc", ""}, {"2x", ""}, {".", ""}, {"1e", ""}};
    for (const auto &c : cases) {
        w.txtPointsToAdd->setText(QLatin1String(c.text));
        EXPECT_EQ(w.txtPointsToAdd->text(), QLatin1String(c.kept)) << c.text;
    }
    w.txtPointsToAdd->setText(QStringLiteral("12"));
    w.txtPointsToAdd->type(QStringLiteral("a"));
    EXPECT_TRUE(w.txtPointsToAdd->text().isEmpty());
}

} // namespace
