// The course's simple question list: rows by position, a list that appears during the run, a
// list kept once read, a question-list file refused, and the course folder followed.
#include "instructor/questions/Questions.h"

#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct QuestionsTest : ::testing::Test {
    fw::testing::TempDir dir;
    void SetUp() override
    {
        Questions::reset();
        Questions::setCourseFolder(fw::FolderItem(dir.path()));
    }
    void TearDown() override { Questions::reset(); }
    static QString questionAt(int index)
    {
        const std::optional<fw::Dictionary> row = Questions::question(index);
        return row ? row->value(QStringLiteral("Question")).toText() : QStringLiteral("<none>");
    }
};

TEST_F(QuestionsTest, RowsByPositionAndTheComingPoll)
{
    // No file yet: no rows; a file written later in the run is found at the next call.
    EXPECT_EQ(Questions::questionCount(), 0);
    EXPECT_FALSE(Questions::nextQuestion(0));
    EXPECT_EQ(Questions::questionIndex, 0);
    dir.write("QuestionList.csv", "Capital of France?,B\r\n\r\n  \nOne cell only\r\"Speed, in m/s\",42\n");
    ASSERT_EQ(Questions::questionCount(), 3);
    EXPECT_EQ(questionAt(0), QStringLiteral("Capital of France?"));
    EXPECT_EQ(Questions::question(0)->value(QStringLiteral("Answer")).toText(), QStringLiteral("B"));
    EXPECT_FALSE(Questions::question(1)->hasKey(QStringLiteral("Answer")));
    EXPECT_EQ(questionAt(2), QStringLiteral("Speed, in m/s"));
    EXPECT_EQ(questionAt(-1), QStringLiteral("<none>"));
    EXPECT_EQ(questionAt(3), QStringLiteral("<none>"));
    ASSERT_TRUE(Questions::currentQuestion()); // the index 0 set before: row 0 now
    EXPECT_EQ(Questions::currentQuestion()->value(QStringLiteral("Question")).toText(), QStringLiteral("Capital of France?"));
    // The coming poll of a session with two polls takes the third row; with three, none.
    EXPECT_EQ(Questions::nextQuestion(2)->value(QStringLiteral("Question")).toText(), QStringLiteral("Speed, in m/s"));
    EXPECT_EQ(Questions::questionIndex, 2);
    EXPECT_FALSE(Questions::nextQuestion(3));
    EXPECT_EQ(Questions::questionIndex, 3);
    // Once read, the list is kept: editing the file changes nothing during the run.
    dir.write("QuestionList.csv", "Other\r\n");
    EXPECT_EQ(Questions::questionCount(), 3);
}

TEST_F(QuestionsTest, AQuestionListFileIsNoSimpleListAndAnotherCourseHasItsOwnList)
{
    dir.write("A/QuestionList.csv", " \"qlcsv\" \r\n\"1\",\"Title one\",\"\",\"MULTIPLE\"\r\n");
    dir.write("B/QuestionList.csv", "From B\r\n");
    dir.write("C/QuestionList.csv", "QLCSV,not a header\r\nSecond\r\n");
    Questions::setCourseFolder(fw::FolderItem(dir.file("A")));
    EXPECT_EQ(Questions::questionCount(), 0);
    EXPECT_FALSE(Questions::nextQuestion(1));
    Questions::setCourseFolder(fw::FolderItem(dir.file("B")));
    EXPECT_EQ(Questions::questionFile().absolutePath(), dir.file("B/QuestionList.csv"));
    EXPECT_EQ(Questions::questionCount(), 1);
    EXPECT_EQ(questionAt(0), QStringLiteral("From B"));
    Questions::setCourseFolder(fw::FolderItem(dir.file("C")));
    EXPECT_EQ(Questions::questionCount(), 2);
    EXPECT_EQ(questionAt(0), QStringLiteral("QLCSV"));
}

} // namespace
