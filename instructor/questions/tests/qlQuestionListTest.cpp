// Question lists in memory: the starting values, the list file's header rule and its three
// row layouts, short rows, and the answer key read as a list.
#include "instructor/questions/qlQuestionList.h"

#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Loads list and answer key texts and compares the questions field by field. Every load first
// checks the header: an accepted text replaces the whole list, a refused one leaves it alone. Each
// row is then cut into cells, and its fourth cell decides how the rest is read. This row is the
// shared sample of the 20-cell layout: number, title, text, type, five labels, five points, then
// anonymous, answer, display, polling timer, show answer and timer.
const QString kMultiple = R"("2","Capital","","MULTIPLE","Paris","Rome","","","","1","","","","","False","A","0","1","True","1")";

qlQuestionList loaded(const QString &text)
{
    qlQuestionList list;
    list.LoadText(text);
    return list;
}

TEST(qlQuestionList, NewListsAndAdd)
{
    qlQuestionList list;
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.Questions.empty());
    list.LoadText("\"QLCSV\"\n" + kMultiple + "\n" + kMultiple + "\n" + kMultiple + "\n");
    // Add appends behind the three loaded questions and raises count with it. The new question has
    // the default values and copies nothing from its neighbours.
    list.Add();
    ASSERT_EQ(list.Questions.size(), 4u);
    EXPECT_EQ(list.count, 4);
    const qlQuestion &added = list.Questions.back();
    EXPECT_EQ(added, qlQuestion());
    EXPECT_EQ(added.QuestionType, "MULTIPLE");
    EXPECT_FALSE(added.Anonymous || added.ShowCorrectAnswer);
    EXPECT_EQ(added.DisplayOptions + added.PollingTimer + added.QuestionNumber + added.Timer, 0);

    // Save writes nothing.
    fw::testing::TempDir dir;
    list.Save(fw::FolderItem(dir.file("out.csv")));
    list.Save(fw::FolderItem());
    EXPECT_FALSE(QFile::exists(dir.file("out.csv")));
    EXPECT_EQ(list.Questions.size(), 4u);
}

TEST(qlQuestionList, HeaderRule)
{
    struct Case { const char *text; bool accepted; };
    // Case, quotes and blanks inside or outside them do not matter, but the header must be the
    // only cell of its line: a trailing comma makes a second cell and the text is refused.
    for (const Case &c : {Case{"\"QLCSV\"\r\n", true}, Case{"QLCSV\n", true}, Case{"  qlcsv \r", true},
                          Case{"\" QLCSV \"\n", true}, Case{"\"QLCSV\",\n", false}, Case{"Question\n", false},
                          Case{"", false}}) {
        qlQuestionList list;
        // Two questions are loaded first and each case adds one row, so the result shows what
        // happened: 1 means accepted and replaced, 2 means refused and kept.
        list.LoadText("\"QLCSV\"\n" + kMultiple + "\n" + kMultiple + "\n"); // two questions before
        list.LoadText(QString::fromUtf8(c.text) + kMultiple + "\n");
        EXPECT_EQ(list.count, c.accepted ? 1 : 2) << c.text;
        EXPECT_EQ(list.Questions.size(), c.accepted ? 1u : 2u) << c.text;
    }
    qlQuestionList untouched = loaded("\"QLCSV\"\n" + kMultiple + "\n" + kMultiple + "\n");
    // An item without a path and a path without a file both leave the two questions in place.
    untouched.Load(fw::FolderItem());
    fw::testing::TempDir dir;
    untouched.Load(fw::FolderItem(dir.file("missing.csv")));
    EXPECT_EQ(untouched.count, 2);
    // The header alone, or with a blank line, is a valid empty list.
    untouched.LoadText("\"QLCSV\"\r\n\r\n");
    EXPECT_EQ(untouched.count, 0);
    EXPECT_TRUE(untouched.Questions.empty());
}

TEST(qlQuestionList, MultipleChoiceRowsAndTheirClosingCells)
{
    // The rows end in CR LF, CR and LF within one text, and the empty and blank lines between them
    // make no question.
    const qlQuestionList list = loaded(
        "\"QLCSV\"\r\n" + kMultiple + "\r\n\r\n   \r\n"
        // TRUE in capitals is anonymous; a blank before it is not; values are carried as read.
        R"("1","Q","","multiple ","a","b","c","d","e","x","2","","","3","TRUE","e","7","0"," true","40")" "\r"
        R"("5","Q","","MULTIPLE","a","b","c","d","e","","","","",""," TRUE","","2","0","","-1")" "\n"
        // The older row without a type cell: labels from the fourth cell.
        R"("1","Old","","Paris","Rome","","","","1","","","","","True","B","1","0","False","3")" "\n");
    ASSERT_EQ(list.count, 4);
    ASSERT_EQ(list.Questions.size(), 4u);
    qlQuestion q;
    q.QuestionNumber = 2;
    q.QuestionTitle = "Capital";
    q.AnswerA = "Paris";
    q.AnswerB = "Rome";
    q.PointsA = "1";
    q.Answer = "A";
    q.PollingTimer = 1;
    q.ShowCorrectAnswer = true;
    q.Timer = 1;
    EXPECT_EQ(list.Questions[0], q);
    const qlQuestion &second = list.Questions[1];
    // The cell held "multiple " in small letters with a blank behind it. The type is trimmed and
    // put in capitals before it is compared and stored.
    EXPECT_EQ(second.QuestionType, "MULTIPLE");
    EXPECT_TRUE(second.Anonymous);
    // The cell holds " true". As with the anonymous cell, case is ignored but a blank in front
    // makes it false.
    EXPECT_FALSE(second.ShowCorrectAnswer);
    // Points of multiple choice rows are kept as text, so "x" is carried along and not refused.
    // The answer-list rows turn theirs into numbers.
    EXPECT_EQ(QStringList({second.PointsA, second.PointsB, second.PointsE}), QStringList({"x", "2", "3"}));
    EXPECT_EQ(second.Answer, "e");
    // Display 7 and timer 40 come through unchanged, since loading sets no limits on these
    // numbers.
    EXPECT_EQ(second.DisplayOptions, 7);
    EXPECT_EQ(second.Timer, 40);
    EXPECT_FALSE(list.Questions[2].Anonymous);
    EXPECT_EQ(list.Questions[2].QuestionNumber, 5);
    EXPECT_EQ(list.Questions[2].Timer, -1);
    // "Paris" in the fourth cell is no type word, so the row is read as the older layout. It has
    // 19 cells, each one after the text sits one place earlier, and the type is filled in as
    // MULTIPLE.
    const qlQuestion &old = list.Questions[3];
    EXPECT_EQ(old.QuestionType, "MULTIPLE");
    EXPECT_EQ(QStringList({old.AnswerA, old.AnswerB, old.PointsA, old.Answer}), QStringList({"Paris", "Rome", "1", "B"}));
    EXPECT_TRUE(old.Anonymous);
    EXPECT_EQ(old.DisplayOptions, 1);
    EXPECT_EQ(old.Timer, 3);

    // The same rows with CR LF, CR or LF ends load alike.
    const QString lf = "QLCSV\n" + kMultiple + "\n" + kMultiple + "\n";
    QString cr = lf, crlf = lf;
    cr.replace('\n', '\r');
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(loaded(cr).Questions, loaded(lf).Questions);
    EXPECT_EQ(loaded(crlf).Questions, loaded(lf).Questions);
}

TEST(qlQuestionList, AnswerListRows)
{
    // From the fifth cell on come pairs of answer and points up to the "|||" cell, and the six
    // closing cells are counted from that marker. The number of answers may therefore vary, and a
    // cell after the sixth is ignored.
    const qlQuestionList list = loaded(
        "QLCSV\n"
        R"("3","Answer","","NUMERIC","42","2","42.0","0"," 41 ","x","|||","true","42","2","1","false","5","ignored")" "\n"
        R"("4","None"," text ","alpha ","|||","False","","1","0","True","-1")" "\n"
        R"("5","Comma","","ALPHA","Paris, France","1.9","|||","False","","0","0","False","0")" "\n");
    ASSERT_EQ(list.Questions.size(), 3u);
    const qlQuestion &numeric = list.Questions[0];
    EXPECT_EQ(numeric.QuestionType, "NUMERIC");
    // Answers are trimmed but compared as text, so "42" and "42.0" stay two entries.
    EXPECT_EQ(numeric.CorrectAnswersV2, QStringList({"42", "42.0", "41"}));
    // Points of "0" and text that is no number both become -1, so the two lists keep the same
    // length and order.
    EXPECT_EQ(numeric.CorrectAnswersV2Points, QList<double>({2, -1, -1}));
    EXPECT_TRUE(numeric.Anonymous);
    EXPECT_EQ(numeric.Answer, "42");
    EXPECT_EQ(numeric.DisplayOptions, 2);
    EXPECT_EQ(numeric.PollingTimer, 1);
    EXPECT_EQ(numeric.Timer, 5);
    EXPECT_TRUE(numeric.AnswerA.isEmpty());
    const qlQuestion &none = list.Questions[1];
    EXPECT_EQ(none.QuestionType, "ALPHA");
    // The question text keeps its blanks, unlike the type and the answers.
    EXPECT_EQ(none.QuestionText, " text ");
    // The marker follows the type at once, which is a valid row with no correct answers.
    EXPECT_TRUE(none.CorrectAnswersV2.isEmpty());
    EXPECT_EQ(none.DisplayOptions, 1);
    EXPECT_TRUE(none.ShowCorrectAnswer);
    EXPECT_EQ(none.Timer, -1);
    // A quoted comma stays in its cell; a fraction of points keeps its whole part.
    EXPECT_EQ(list.Questions[2].CorrectAnswersV2, QStringList({"Paris, France"}));
    EXPECT_EQ(list.Questions[2].CorrectAnswersV2Points, QList<double>({1}));
}

TEST(qlQuestionList, ShortRowsMakeNoQuestion)
{
    // Each of the first five rows lacks something its layout needs. The second has 19 cells,
    // enough for the older layout, but its type cell says MULTIPLE and so asks for 20. The third
    // never reaches a marker, the fourth has five closing cells where six are needed, and the
    // older row has 18 cells where 19 are needed. Only the complete last row is loaded.
    const qlQuestionList list = loaded(
        "QLCSV\n"
        R"("1","One")" "\n"
        R"("2","Short","","MULTIPLE","a","b","c","d","e","","","","","","False","A","0","1","True")" "\n"
        R"("3","No marker","","ALPHA","a","1","b","2","False","","0","0","False","0")" "\n"
        R"("4","Closing cut","","NUMERIC","1","1","|||","False","","0","0","False")" "\n"
        R"("5","Old short","","Paris","Rome","","","","1","","","","","True","B","1","0","False")" "\n"
        + kMultiple + "\n");
    ASSERT_EQ(list.Questions.size(), 1u);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.Questions[0].QuestionNumber, 2);
}

TEST(qlQuestionList, AnswerKeyRows)
{
    qlQuestionList list;
    list.LoadAnswerKeyText("\"AKCSV\"\r\n1,A,2\r\n2,\" b \",\r\n\r\n   \r\n3,,5\n4,\"x, y\",0\n5,7,abc\n6\n7,C\n\"8.9\",D,2.7\n");
    // In an answer key count is the number of rows that are not blank, not the number of
    // questions. Rows 3 and 6 have no answer, so they are counted but make no question: 8 rows, 6
    // questions.
    EXPECT_EQ(list.count, 8);
    ASSERT_EQ(list.Questions.size(), 6u);
    struct Want { int number; const char *answer; const char *correct; double points; };
    // Numbers and points keep their whole part: "8.9" gives 8 and "2.7" gives 2. Points that are
    // missing, empty, zero or no number give -1.
    const Want wants[] = {{1, "A", "A", 2}, {2, " b ", "b", -1}, {4, "x, y", "x, y", -1},
                          {5, "7", "7", -1}, {7, "C", "C", -1}, {8, "D", "D", 2}};
    for (size_t i = 0; i < 6; ++i) {
        const qlQuestion &q = list.Questions[i];
        EXPECT_EQ(q.QuestionNumber, wants[i].number) << i;
        // Answer holds the cell as read, " b ", while the list of correct answers holds it
        // trimmed, "b".
        EXPECT_EQ(q.Answer, wants[i].answer) << i;
        EXPECT_EQ(q.CorrectAnswersV2, QStringList({wants[i].correct})) << i;
        EXPECT_EQ(q.CorrectAnswersV2Points, QList<double>({wants[i].points})) << i;
        EXPECT_EQ(q.QuestionType, "ALPHA");
        EXPECT_TRUE(q.QuestionTitle.isEmpty() && q.AnswerA.isEmpty());
    }
    // Another key replaces the questions; a list file or headerless text keeps them.
    list.LoadAnswerKeyText("QLCSV\n1,A,2\n");
    list.LoadAnswerKeyText("1,A,2\n");
    EXPECT_EQ(list.Questions.size(), 6u);
    list.LoadAnswerKeyText(" \"akcsv\" \n9,E,1\n");
    ASSERT_EQ(list.Questions.size(), 1u);
    EXPECT_EQ(list.Questions[0].QuestionNumber, 9);
    // A header without rows is a valid empty key, so it clears the list where a refused text would
    // have kept it.
    list.LoadAnswerKeyText("AKCSV\n");
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.Questions.empty());

    fw::testing::TempDir dir;
    // This file uses bare CR line ends, which split rows here as they do in question lists.
    list.LoadAnswerKey(fw::FolderItem(dir.write("key.spp", "AKCSV\r3,B,4\r")));
    ASSERT_EQ(list.Questions.size(), 1u);
    EXPECT_EQ(list.Questions[0].CorrectAnswersV2Points, QList<double>({4}));
    // A missing file leaves the key that was loaded before.
    list.LoadAnswerKey(fw::FolderItem(dir.file("missing.spp")));
    EXPECT_EQ(list.Questions.size(), 1u);
}

TEST(qlQuestionList, LoadReadsTheFileAsStored)
{
    fw::testing::TempDir dir;
    qlQuestionList list;
    // The name is written as UTF-8 bytes, in which "ü" takes two. It must come back as one letter,
    // so Load has to decode the file as UTF-8.
    list.Load(fw::FolderItem(dir.write("list.csv", "\"QLCSV\"\r\n" + kMultiple.toUtf8().replace("Paris", "Zürich") + "\r\n")));
    ASSERT_EQ(list.Questions.size(), 1u);
    EXPECT_EQ(list.Questions[0].AnswerA, QString::fromUtf8("Zürich"));
}

} // namespace
