// The question list editor's data: opening a file, showing and storing a question (the row's
// bytes), the checks, the file's bytes and the Close road with its dialogs and write faults.
#include "instructor/questions/QuestionListEditorModel.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"
#include "instructor/questions/qlQuestionList.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kMultiple =
    R"("2","Capital","","MULTIPLE","Paris","Rome","","","","1","","","","","False","A","0","1","True","1")";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(QuestionListEditorModel, OpeningHeadersAndRows)
{
    struct Case { const char *text; bool ok; int rows; };
    const Case cases[] = {
        {"\"QLCSV\"\n", true, 0},
        {"qlcsv\r\n", true, 0},
        {" \"qlcsv\" \r" "\"1\",\"A\"\r\r\n" "\"1\",\"B\"", true, 2},
        {"\"QLCSV\",\n\"1\",\"A\"\n", false, 0},
        {"", false, 0},
        {"Question,Answer\n", false, 0},
    };
    for (const Case &c : cases) {
        QuestionListEditorModel m;
        m.rows.push_back({"old", "old"});
        EXPECT_EQ(m.loadText(QString::fromUtf8(c.text)), c.ok) << c.text;
        EXPECT_EQ(int(m.rows.size()), c.rows) << c.text;
    }
    // A quoted title with a comma is one cell in the list and stays one when shown.
    QuestionListEditorModel m;
    ASSERT_TRUE(m.loadText("QLCSV\n" R"("7","Paris, France","","ALPHA","a,b","2","|||","TRUE","","0","1","false","3")" "\n"));
    ASSERT_EQ(m.rows.size(), 1u);
    EXPECT_EQ(m.rows[0].title, "Paris, France");
    const std::optional<EditorQuestion> q = QuestionListEditorModel::showData(m.rows[0].tag);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->title, "Paris, France");
    EXPECT_EQ(q->typeIndex, 2);
    ASSERT_EQ(q->correctAnswers.size(), 1u);
    EXPECT_EQ(q->correctAnswers[0], std::make_pair(QString("a,b"), QString("2")));
    EXPECT_TRUE(q->anonymous);
    EXPECT_TRUE(q->countDown);
    EXPECT_EQ(q->timerIndex, 3);
}

TEST(QuestionListEditorModel, ShowDataLayoutsAndCells)
{
    const std::optional<EditorQuestion> mc = QuestionListEditorModel::showData(kMultiple);
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->typeIndex, 1);
    EXPECT_EQ(mc->labels[0], "Paris");
    EXPECT_EQ(mc->labels[1], "Rome");
    EXPECT_EQ(mc->points[0], "1");
    EXPECT_EQ(mc->answerIndex, 1);
    EXPECT_TRUE(mc->countDown);
    EXPECT_TRUE(mc->showAnswer);
    EXPECT_EQ(mc->timerIndex, 1);
    // The stored row of what is shown gives back the same bytes.
    EXPECT_EQ(QuestionListEditorModel::SaveData(*mc, 2), kMultiple);

    // The older 19-cell row: labels from the fourth cell.
    const auto old = QuestionListEditorModel::showData(
        R"("1","T","","Paris","","","","","2","","","","","false","c","2","0","x","-1")");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->labels[0], "Paris");
    EXPECT_EQ(old->points[0], "2");
    EXPECT_EQ(old->answerIndex, 3);
    EXPECT_EQ(old->display, 2);
    EXPECT_EQ(old->timerIndex, -1);

    // An end marker with blanks is an answer; a row without cells to spare shows empties.
    const auto blanks = QuestionListEditorModel::showData(R"("1","T",""," numeric "," ||| ","1","|||")");
    ASSERT_TRUE(blanks);
    EXPECT_EQ(blanks->typeIndex, 3);
    ASSERT_EQ(blanks->correctAnswers.size(), 1u);
    EXPECT_EQ(blanks->correctAnswers[0].first, " ||| ");
    EXPECT_FALSE(blanks->anonymous);
    EXPECT_EQ(blanks->timerIndex, 0);

    EXPECT_FALSE(QuestionListEditorModel::showData(""));
    EXPECT_FALSE(QuestionListEditorModel::showData("just one cell"));
}

TEST(QuestionListEditorModel, SaveDataRows)
{
    EditorQuestion alpha;
    alpha.title = "  Capital  ";
    alpha.typeIndex = 2;
    alpha.labels[0] = "not written";
    alpha.answerIndex = 0;
    alpha.display = 2;
    alpha.timerIndex = 3;
    EXPECT_EQ(QuestionListEditorModel::SaveData(alpha, 5),
              R"("5","Capital","","ALPHA","|||","False","","2","0","False","3")");
    alpha.typeIndex = 3;
    alpha.correctAnswers = {{"42", "2"}, {" 41 ", "x"}};
    alpha.anonymous = true;
    alpha.display = 1;
    EXPECT_EQ(QuestionListEditorModel::SaveData(alpha, 1),
              R"("1","Capital","","NUMERIC","42","2"," 41 ","x","|||","True","","1","0","False","3")");
    // What the list loader reads back of a stored row.
    qlQuestionList list;
    list.LoadText("\"QLCSV\"\n" + QuestionListEditorModel::SaveData(alpha, 1) + "\n");
    ASSERT_EQ(list.Questions.size(), 1u);
    EXPECT_EQ(list.Questions[0].CorrectAnswersV2, QStringList({"42", "41"}));
    EXPECT_EQ(list.Questions[0].DisplayOptions, 1);
    EXPECT_EQ(list.Questions[0].Timer, 3);
}

TEST(QuestionListEditorModel, ChecksInOrder)
{
    using Field = QuestionListEditorModel::Check::Field;
    EditorQuestion q;
    auto check = QuestionListEditorModel::validateData(q);
    EXPECT_EQ(check.message, "Please choose a question type.");
    q.typeIndex = 1;
    check = QuestionListEditorModel::validateData(q);
    EXPECT_EQ(check.message, "A Question Title is required.");
    EXPECT_EQ(check.field, Field::None);
    q.title = "A+B";
    check = QuestionListEditorModel::validateData(q);
    EXPECT_EQ(check.field, Field::Title);
    EXPECT_EQ(check.message, QuestionListEditorModel::specialCharactersMessage);
    EXPECT_EQ(q.title, "AB");
    q.labels = {"a", "b", "c^d", "", ""};
    check = QuestionListEditorModel::validateData(q);
    EXPECT_EQ(check.field, Field::Label);
    EXPECT_EQ(check.label, 2);
    EXPECT_EQ(q.labels[2], "cd");
    EXPECT_EQ(q.labels[0], "a");
    EXPECT_TRUE(QuestionListEditorModel::validateData(q).ok);
}

TEST(QuestionListEditorModel, StoringAndMoving)
{
    QuestionListEditorModel m;
    EditorQuestion q;
    q.typeIndex = 1;
    q.title = "One";
    m.bHasBeenModified = true;
    ASSERT_TRUE(m.Save_Push(q).ok);
    EXPECT_FALSE(m.bHasBeenModified);
    q.title = "Two";
    m.blnNewMode = true;
    ASSERT_TRUE(m.Save_Push(q).ok);
    q.title = "Three";
    m.blnNewMode = true;
    ASSERT_TRUE(m.Save_Push(q).ok);
    ASSERT_EQ(m.rows.size(), 3u);
    EXPECT_EQ(m.selected, 2);
    EXPECT_TRUE(m.rows[2].tag.startsWith("\"3\",\"Three\""));
    // Stored into the selected row in place.
    q.title = "Third";
    ASSERT_TRUE(m.Save_Push(q).ok);
    EXPECT_EQ(m.rows.size(), 3u);
    EXPECT_EQ(m.rows[2].title, "Third");
    // Moved to the top: positions renumber, the tag keeps its number.
    ASSERT_TRUE(m.moveUp());
    ASSERT_TRUE(m.moveUp());
    EXPECT_FALSE(m.moveUp());
    EXPECT_EQ(m.rows[0].title, "Third");
    EXPECT_TRUE(m.rows[0].tag.startsWith("\"3\""));
    // A refused question stores nothing.
    q.title.clear();
    m.blnNewMode = true;
    EXPECT_FALSE(m.Save_Push(q).ok);
    EXPECT_EQ(m.rows.size(), 3u);
    // The file: the header, every stored row, a row never stored left out.
    m.rows.insert(m.rows.begin() + 1, {"untagged", QString()});
    EXPECT_EQ(m.fileBytes(), "\"QLCSV\"\n" + m.rows[0].tag.toUtf8() + "\n" + m.rows[2].tag.toUtf8() + "\n"
                                 + m.rows[3].tag.toUtf8() + "\n");
    EXPECT_EQ(QuestionListEditorModel().fileBytes(), "\"QLCSV\"\n");
}

struct CloseRun
{
    explicit CloseRun(std::vector<int> answers = {}, std::optional<QString> picked = {}, bool yes = false)
        : prompts(std::move(answers)), dialog(std::move(picked)), replace(yes)
    {
    }
    std::vector<int> prompts;
    std::optional<QString> dialog;
    bool replace = false;
    QStringList log;
    QuestionListEditorModel::CloseServices services()
    {
        QuestionListEditorModel::CloseServices s;
        s.unsavedPrompt = [this] {
            log << "prompt";
            const int answer = prompts.empty() ? 2 : prompts.front();
            if (!prompts.empty())
                prompts.erase(prompts.begin());
            return answer;
        };
        s.refused = [this](const auto &check) { log << "refused:" + check.message; };
        s.saveDialog = [this] {
            log << "dialog";
            return dialog;
        };
        s.confirmReplace = [this](const QString &) {
            log << "replace?";
            return replace;
        };
        s.writeFailed = [this](const QString &message) { log << "failed:" + message; };
        s.figureMaxPoints = [this](const QString &) { log << "points"; };
        return s;
    }
};

TEST(QuestionListEditorModel, CloseRoads)
{
    using Outcome = QuestionListEditorModel::CloseOutcome;
    fw::testing::TempDir dir;
    EditorQuestion shown;
    shown.title = "Typed";
    shown.typeIndex = 2;

    // New list, a question typed: Cancel stays, Don't Save closes without a file.
    {
        QuestionListEditorModel m;
        m.bHasBeenModified = true;
        QString chosen;
        CloseRun run({0, 2});
        EXPECT_EQ(m.close(shown, chosen, dir.path(), run.services()), Outcome::StayOpen);
        EXPECT_EQ(m.close(shown, chosen, dir.path(), run.services()), Outcome::Closed);
        EXPECT_EQ(run.log, QStringList({"prompt", "prompt"}));
        EXPECT_TRUE(chosen.isEmpty());
    }
    // Save stores, the dialog's name gets ".csv"; a refused question keeps the window open.
    {
        QuestionListEditorModel m;
        m.bHasBeenModified = true;
        QString chosen;
        EditorQuestion bad;
        CloseRun refused({1});
        EXPECT_EQ(m.close(bad, chosen, dir.path(), refused.services()), Outcome::StayOpen);
        EXPECT_EQ(refused.log, QStringList({"prompt", "refused:Please choose a question type."}));
        CloseRun run({1}, dir.file("Week1"));
        EXPECT_EQ(m.close(shown, chosen, dir.path(), run.services()), Outcome::Closed);
        EXPECT_EQ(run.log, QStringList({"prompt", "dialog", "points"}));
        EXPECT_EQ(chosen, dir.file("Week1.csv"));
        EXPECT_EQ(readAll(chosen), m.fileBytes());
        EXPECT_EQ(m.rows.size(), 1u);
    }
    // The name with ".csv" appended, or the dismissed dialog's fallback, is replaced only
    // when the teacher says so.
    for (const std::optional<QString> &picked : {std::optional<QString>(dir.file("Old")), std::optional<QString>()}) {
        const QString target = picked ? dir.file("Old.csv") : dir.file("QuestionList.csv");
        writeAll(target, "keep");
        QuestionListEditorModel m;
        m.rows.push_back({"T", kMultiple});
        QString chosen;
        CloseRun no({}, picked, false);
        EXPECT_EQ(m.close(shown, chosen, dir.path(), no.services()), Outcome::StayOpen);
        EXPECT_EQ(readAll(target), "keep");
        CloseRun yes({}, picked, true);
        EXPECT_EQ(m.close(shown, chosen, dir.path(), yes.services()), Outcome::Closed);
        EXPECT_EQ(readAll(target), m.fileBytes());
        EXPECT_EQ(chosen, target);
    }
    // A failed write keeps the old file and the editor open, with the reason.
    {
        const QString target = dir.file("List.csv");
        writeAll(target, "old bytes");
        QuestionListEditorModel m;
        QString chosen = target;
        CloseRun run;
        {
            fw::ScopedIoFault fault(fw::FolderItem(target), fw::IoFault::Write);
            EXPECT_EQ(m.close(shown, chosen, dir.path(), run.services()), Outcome::StayOpen);
        }
        ASSERT_EQ(run.log.size(), 1);
        EXPECT_TRUE(run.log[0].startsWith("failed:"));
        EXPECT_TRUE(run.log[0].contains("List.csv"));
        EXPECT_EQ(readAll(target), "old bytes");
        // An emptied list opened from a file goes back as the header alone.
        CloseRun again;
        EXPECT_EQ(m.close(shown, chosen, dir.path(), again.services()), Outcome::Closed);
        EXPECT_EQ(readAll(target), "\"QLCSV\"\n");
    }
    // A folder as the target is a message, not a crash.
    {
        QuestionListEditorModel m;
        QString chosen = dir.path();
        CloseRun run;
        EXPECT_EQ(m.close(shown, chosen, dir.path(), run.services()), Outcome::StayOpen);
        EXPECT_EQ(run.log.size(), 1);
    }
}

} // namespace

// The cleaning of pasted and loaded texts removes what the key filter refuses, but keeps "+"
// and "^" (the checks before storing catch those) and letters with accents.
TEST(QuestionListEditorModel, UnspecialRemovesTheRefusedCharactersOnly)
{
    const struct
    {
        const char *text;
        const char *cleaned;
    } cases[] = {
        {"", ""},
        {"Why?", "Why"},
        {"a+b^2", "a+b^2"},
        {"Élève à l'école", "Élève à lécole"},
        {R"(<a href="x">|,=)(*&%$#@!~{}[]:;`\/)", "a hrefx"},
        {"two  blanks ", "two  blanks "},
        {"È", "È"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuestionListEditorModel::Unspecial(QString::fromUtf8(c.text)), QString::fromUtf8(c.cleaned)) << c.text;
    EXPECT_TRUE(QuestionListEditorModel::HandleKeyPress(QStringLiteral(" ? ")));
    EXPECT_FALSE(QuestionListEditorModel::HandleKeyPress(QStringLiteral("+")));
    EXPECT_FALSE(QuestionListEditorModel::HandleKeyPress(QStringLiteral(" ")));
}
