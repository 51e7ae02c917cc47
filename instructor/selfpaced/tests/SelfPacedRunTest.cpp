// Starting a self-paced test over a session and reading its answer key.
#include "instructor/selfpaced/SelfPacedTest.h"

#include "instructor/session/tests/LectureTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs a test against logging services: calls records the requests in order, so a test can check
// their sequence as well as their arguments.
class SelfPacedRunTest : public lecturetest::LectureFixture
{
protected:
    // Services that log what the run asked of the program.
    instructor::SelfPacedRunServices services(bool baseless = false)
    {
        instructor::SelfPacedRunServices s;
        s.setVoteType = [this](const QString &t) { calls << "type " + t; };
        s.runBaseless = [baseless] { return baseless; };
        s.enableQuiz = [this](int n, int r) { calls << QStringLiteral("quiz %1 %2").arg(n).arg(r); };
        s.setSelfPacedRunning = [this](bool on) { calls << QStringLiteral("running %1").arg(on); };
        s.currentSession = [this] { return current; };
        s.answerKeyCount = [this] { return keyFiles; };
        s.startPolling = [this] { calls << "start"; };
        // A fixed number makes the logged "quiz" entry predictable.
        s.random100 = [] { return 42; };
        return s;
    }
    QStringList calls;
    int keyFiles = 0;
};

TEST_F(SelfPacedRunTest, RunCreatesAlphaPollsWithPicturesAndTheKeysAnswersThenStarts)
{
    instructor::Lecture &lecture = newSession();
    current = &lecture;
    session::SelfPaced test;
    std::vector<fw::FolderItem> files;
    // The rows cover a plain answer, a question without one, a quoted answer holding a comma, and
    // one row more than the test will have questions.
    const QString path = dir.write("quiz.txt", "\"AKCSV\"\r\n1,A,2\r\n2\r\n3,\"B,C\",1.5\r\n4,D,1\r\n");
    ASSERT_TRUE(instructor::loadTestAnswerKey(test, fw::FolderItem(path), files));
    EXPECT_TRUE(QFileInfo::exists(path)) << "read as named, never renamed";
    test.NumberofQuestions = 3; // fewer questions than key rows: the last row has no poll
    keyFiles = int(files.size());

    instructor::installSelfPacedRun(services());
    test.Run();
    // The handler is static and its services capture this fixture, so it must be cleared before
    // the fixture is destroyed.
    session::SelfPaced::RunHandler = nullptr;

    // Polling starts last, after the vote type, the quiz and the running flag are set. The quiz
    // entry carries the question count and the random number.
    EXPECT_EQ(calls, (QStringList{"type Alpha", "quiz 3 42", "running 1", "start"}));
    ASSERT_EQ(lecture.pollCount(), 3);
    // The session had no polls before the run, so the test's questions begin at index 0.
    EXPECT_EQ(test.offsetpoll, 0);
    // The second row has no answer and gives two empty lists, for answers and for points. "B,C"
    // stays a single answer because the file quotes it.
    const QStringList expected[] = {{"A"}, {}, {"B,C"}};
    const std::vector<double> points[] = {{2}, {}, {1.5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lecture.poll(i)->PollType, "Alpha");
        EXPECT_EQ(lecture.poll(i)->key, 0);
        EXPECT_EQ(lecture.poll(i)->CorrectAnswersV2, expected[i]) << i;
        EXPECT_EQ(lecture.poll(i)->CorrectAnswersV2Points, points[i]) << i;
        EXPECT_FALSE(lecture.screenCap(i).isNull()) << "question " << i << " has no picture";
    }
}

TEST_F(SelfPacedRunTest, AKeylessBaselessRunWithNoQuestionsStillStartsAndASessionlessOneMakesNoPolls)
{
    session::SelfPaced test;
    instructor::runSelfPaced(test, services(true));
    // A baseless run skips the quiz call but still marks the test as running and starts polling.
    EXPECT_EQ(calls, (QStringList{"type Alpha", "running 1", "start"}));

    calls.clear();
    test.NumberofQuestions = 0;
    instructor::runSelfPaced(test, services());
    EXPECT_EQ(calls.at(1), "quiz 1 42"); // the base is told one question at least

    instructor::Lecture &lecture = newSession();
    current = &lecture;
    test.NumberofQuestions = 2;
    instructor::runSelfPaced(test, services());
    EXPECT_EQ(lecture.pollCount(), 2);
    // Without an answer key the polls carry -1, where the keyed run above gives them 0.
    EXPECT_EQ(lecture.poll(0)->key, -1);
    EXPECT_TRUE(lecture.poll(0)->CorrectAnswersV2.isEmpty());
}

TEST_F(SelfPacedRunTest, AKeyThatCannotBeReadLeavesAnEmptyKeyAndTheListOfFilesAsItWas)
{
    session::SelfPaced test;
    // Starts with one row, so the first failure shows that the old key is emptied and not kept.
    test.Key = session::KeyLines{{{1, "A", 1}}};
    std::vector<fw::FolderItem> files;
    QString error;
    // An empty file, a wrong first line, a file that does not exist and a folder: each must fail
    // with an error text.
    const QString cases[] = {dir.write("empty.spp", ""), dir.write("list.spp", "QLCSV\n1,A\n"), dir.file("gone.spp"), dir.path()};
    for (const QString &path : cases) {
        EXPECT_FALSE(instructor::loadTestAnswerKey(test, fw::FolderItem(path), files, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        ASSERT_TRUE(test.Key.has_value());
        EXPECT_TRUE(test.Key->Answers.empty());
    }
    // No failed load adds its file to the list or marks the test as having a key.
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(test.blnHasKey);
}

} // namespace
