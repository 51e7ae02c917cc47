// The progress window's figures: scores, completion, rounding, names and averages.
#include "instructor/selfpaced/SelfPacedProgress.h"

#include "common/session/SelfPaced.h"
#include "instructor/session/tests/LectureTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SelfPacedProgressTest : public lecturetest::LectureFixture
{
protected:
    // A test of `questions` polls (key 0); answers[r][q] is remote r's answer to q ("" none).
    instructor::Lecture &testSession(int questions, const std::vector<std::vector<const char *>> &answers)
    {
        instructor::Lecture &lecture = newSession();
        for (int q = 0; q < questions; ++q)
            lecture.newPoll(QString(), QString())->key = 0;
        for (size_t r = 0; r < answers.size(); ++r) {
            const QString remote = QStringLiteral("#0000010%1").arg(r);
            lecture.participants.add(remote);
            for (size_t q = 0; q < answers[r].size(); ++q)
                if (*answers[r][q])
                    lecture.poll(int(q))->Participants.addFirstVote(remote, QString(), 1, 1).vote = QString::fromUtf8(answers[r][q]);
        }
        return lecture;
    }
    static session::SelfPaced test(int questions, std::optional<std::vector<const char *>> key)
    {
        session::SelfPaced t;
        t.NumberofQuestions = questions;
        if (key) {
            t.Key = session::KeyLines();
            for (const char *answer : *key)
                t.Key->Answers.push_back({0, QString::fromUtf8(answer), 1});
            t.blnHasKey = true;
        }
        return t;
    }
    static QStringList cells(const instructor::ProgressFigures &f)
    {
        QStringList out;
        for (const auto &r : f.rows)
            out << r.username + "|" + r.name + "|" + r.score + "|" + r.complete;
        return out;
    }
};

TEST_F(SelfPacedProgressTest, ScoresCompareTrimmedWithoutCaseAndAveragesTakeTheWholePart)
{
    // A answers all three, two correctly (the lower-case "b " counts, "C." does not); B one.
    instructor::Lecture &lecture = testSession(3, {{"a", "b ", "C."}, {"A", "", ""}, {}});
    const session::SelfPaced t = test(3, std::vector<const char *>{"A", "B", "C"});
    instructor::ProgressLookups names;
    names.studentForRemote = [](const QString &r) { return r.endsWith('0') ? QStringLiteral("s1") : QString(); };
    names.studentName = [](const QString &) { return QStringLiteral("Ada Lovelace King"); };
    const auto f = instructor::scoreProgress(lecture, &t, names);
    EXPECT_EQ(cells(f), (QStringList{"s1|Ada, Lovelace King|67%|100%", "#00000101||33%|33%", "#00000102||0%|0%"}));
    EXPECT_EQ(f.classAverage, "Class Average:  33%");       // 100 / 3
    EXPECT_EQ(f.averageComplete, "Average Complete:  44%"); // 133 / 3
}

TEST_F(SelfPacedProgressTest, ATestAfterEarlierPollsCountsOnlyItsOwnQuestions)
{
    // Two polls of the class before the test (no key), answered as the test's key would have
    // them; the test's two questions follow, answered once and wrongly.
    instructor::Lecture &lecture = testSession(4, {{"A", "B", "X", ""}});
    lecture.poll(0)->key = lecture.poll(1)->key = -1;
    session::SelfPaced t = test(2, std::vector<const char *>{"A", "B"});
    t.offsetpoll = 2;
    EXPECT_EQ(cells(instructor::scoreProgress(lecture, &t, {})), QStringList{"#00000100||0%|50%"});
}

TEST_F(SelfPacedProgressTest, KeylessEmptyAndShortKeyedTests)
{
    instructor::Lecture &lecture = testSession(2, {{"A", "B"}});
    session::SelfPaced keyless = test(2, std::nullopt);
    auto f = instructor::scoreProgress(lecture, &keyless, {});
    EXPECT_EQ(cells(f), QStringList{"#00000100||NA|100%"});
    EXPECT_EQ(f.classAverage, "Class Average:  NA");

    session::SelfPaced shortKey = test(2, std::vector<const char *>{"A"}); // question 2 has no row
    EXPECT_EQ(cells(instructor::scoreProgress(lecture, &shortKey, {})), QStringList{"#00000100||50%|100%"});

    session::SelfPaced none = test(0, std::vector<const char *>{});
    EXPECT_EQ(cells(instructor::scoreProgress(lecture, &none, {})), QStringList{"#00000100||0%|0%"});
    EXPECT_EQ(cells(instructor::scoreProgress(lecture, nullptr, {})), QStringList{"#00000100||0%|0%"});

    instructor::Lecture &empty = newSession(QStringLiteral("L1103151031"));
    f = instructor::scoreProgress(empty, &keyless, {});
    EXPECT_TRUE(f.rows.empty());
    EXPECT_FALSE(f.classAverage.has_value());
}

// Answers are compared trimmed and in upper case, also where upper case changes a letter's
// length ("ß" is "SS") or is no ASCII letter.
TEST_F(SelfPacedProgressTest, UpperCaseOutsideAsciiCountsAsTheKeySays)
{
    instructor::Lecture &lecture =
        testSession(2, {{"strasse", "é"}, {" straße", "E"}, {"STRAßE", " É "}, {"strase", "e"}});
    const session::SelfPaced t = test(2, std::vector<const char *>{"Straße", "é"});
    EXPECT_EQ(cells(instructor::scoreProgress(lecture, &t, {})),
              (QStringList{"#00000100||100%|100%", "#00000101||50%|100%", "#00000102||100%|100%",
                           "#00000103||0%|100%"}));
}

// An answer filed under the remote in another case is the participant's; one of a remote
// that is not a participant counts for nobody.
TEST_F(SelfPacedProgressTest, AnswersAreMatchedToParticipantsWithoutRegardToCase)
{
    instructor::Lecture &lecture = testSession(2, {{"A", ""}});
    lecture.poll(1)->Participants.addFirstVote(QStringLiteral("#0000010A"), QString(), 1, 1).vote = QStringLiteral("B");
    lecture.participants.add(QStringLiteral("#0000010a"));
    lecture.poll(0)->Participants.addFirstVote(QStringLiteral("#00000999"), QString(), 1, 1).vote = QStringLiteral("A");
    const session::SelfPaced t = test(2, std::vector<const char *>{"A", "B"});
    EXPECT_EQ(cells(instructor::scoreProgress(lecture, &t, {})),
              (QStringList{"#00000100||50%|50%", "#0000010a||50%|50%"}));
}

TEST(SelfPacedPercent, RoundsHalvesUp)
{
    const std::tuple<int, int, const char *> cases[] = {{1, 8, "13%"}, {2, 3, "67%"}, {1, 3, "33%"}, {3, 3, "100%"}, {0, 5, "0%"}, {4, 0, "0%"}};
    for (const auto &[count, questions, text] : cases)
        EXPECT_EQ(instructor::percentText(count, questions), text) << count << "/" << questions;
}

} // namespace
