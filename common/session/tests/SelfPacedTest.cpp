// Self-paced tests: the per-student state, growing an answer key, and the answer-key files.
#include "SessionTestSupport.h"

#include "common/session/SelfPaced.h"

using session::AnswerKeyFile;
using session::AnswerRow;
using session::SelfPaced;
namespace Codec = session::AnswerKeyCodec;

namespace {

class SelfPacedTest : public sessiontest::CourseFixture
{
};

TEST_F(SelfPacedTest, QuestionPointersFollowTheParticipants)
{
    gradebook::Lecture lecture(context, QStringLiteral("L1301151030"));
    for (const char *remote : {"#00000101", "#00000202", "#00000303"})
        lecture.participants.add(QString::fromUtf8(remote));
    SelfPaced test;
    // The question pointers are looked up through the session's participants, so asking before
    // CurrentSession is set throws.
    EXPECT_THROW(test.GetQuestionIndexByRemoteID(QStringLiteral("#00000101")), std::logic_error);

    test.CurrentSession = &lecture;
    // The first query sets up one pointer per participant, each at question 1. The lecture must
    // therefore have its participants before the test is asked.
    EXPECT_EQ(test.GetQuestionIndexByRemoteID(QStringLiteral("#00000202")), 1);
    EXPECT_EQ(test.StudentQuestionPointers, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(test.SetQuestionIndexToNextByRemoteID(QStringLiteral("#00000202")), 1); // 0 questions

    // With five questions the pointer climbs from 1 to 5 and then stays there. The remote is given
    // with spaces around it, which are ignored.
    test.NumberofQuestions = 5;
    std::vector<std::int32_t> steps;
    for (int i = 0; i < 5; ++i)
        steps.push_back(test.SetQuestionIndexToNextByRemoteID(QStringLiteral(" #00000202 ")));
    EXPECT_EQ(steps, (std::vector<std::int32_t>{2, 3, 4, 5, 5}));
    EXPECT_EQ(test.SetQuestionIndexToPreviousByRemoteID(QStringLiteral("#00000202")), 4);
    // Stepping back from the first question stays at 1.
    EXPECT_EQ(test.SetQuestionIndexToPreviousByRemoteID(QStringLiteral("#00000101")), 1);
    // Not a participant (a missing "#" makes another remote).
    EXPECT_EQ(test.SetQuestionIndexToNextByRemoteID(QStringLiteral("00000202")), 1);
}

TEST_F(SelfPacedTest, StudentVersions)
{
    SelfPaced test;
    EXPECT_EQ(test.GetStudentVersion(QStringLiteral("#ab")), -1);
    test.SetStudentVersion(QStringLiteral(" #ab "), 1);
    test.SetStudentVersion(QStringLiteral("#AB"), 2);
    // The second call replaces the first entry rather than adding one, since "#ab" and "#AB" are
    // the same remote. A missing "#", however, makes it a different one.
    EXPECT_EQ(test.StudentRIDS, QStringList{QStringLiteral("#AB")});
    EXPECT_EQ(test.GetStudentVersion(QStringLiteral("#aB")), 2);
    EXPECT_EQ(test.GetStudentVersion(QStringLiteral("AB")), -1);
}

TEST_F(SelfPacedTest, MatchingVersionsToThePrimary)
{
    SelfPaced test;
    test.Versions.resize(2);
    test.Versions[0].Answers = {AnswerRow{1, 2, QStringLiteral("B"), false, 0}, AnswerRow{2, 3, QStringLiteral("D"), false, 0}};
    test.Versions[1].Answers = {AnswerRow{2, 0, QStringLiteral("x"), false, 0}, AnswerRow{1, 0, QStringLiteral("y"), false, 0},
                                AnswerRow{3, 9, QStringLiteral("z"), false, 0}};
    // Rows are paired by their answer number, not by position: row 0 of version 1 has number 2 and
    // takes "D" and 3 points from the primary's second row. Number 3 has no partner there and
    // keeps its own text and points.
    test.MatchAllVersionsToPrimaryVersion();
    EXPECT_EQ(test.Versions[1].Answers[0].AnswerText, QStringLiteral("D"));
    EXPECT_EQ(test.Versions[1].Answers[0].AnswerPoints, 3);
    EXPECT_EQ(test.Versions[1].Answers[1].AnswerText, QStringLiteral("B"));
    EXPECT_EQ(test.Versions[1].Answers[2].AnswerText, QStringLiteral("z"));
    EXPECT_EQ(test.Versions[1].Answers[2].AnswerPoints, 9);
}

TEST_F(SelfPacedTest, InitAnswerGrowsToTheRowAndNoFurther)
{
    AnswerKeyFile key;
    // Only the version asked for gets rows. Versions 0 and 1 are created to make index 2
    // reachable, but version 0 stays empty, and row index 4 means five rows.
    EXPECT_TRUE(key.InitAnswer(2, 4));
    ASSERT_EQ(key.Versions.size(), 3u);
    EXPECT_TRUE(key.Versions[0].Answers.empty());
    EXPECT_EQ(key.Versions[2].Answers.size(), 5u);
    key.Versions[2].Answers[4].AnswerText = QStringLiteral("kept");
    EXPECT_TRUE(key.InitAnswer(2, 4));
    EXPECT_EQ(key.Versions[2].Answers[4].AnswerText, QStringLiteral("kept"));

    // Negative indexes are refused, and so is version 100, the first one past the limit of 99. A
    // refused call must leave the three versions as they are.
    for (const auto &bad : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{100, 0}, std::pair{2000000000, 0}})
        EXPECT_FALSE(key.InitAnswer(bad.first, bad.second));
    EXPECT_EQ(key.Versions.size(), 3u);
}

TEST_F(SelfPacedTest, ReadingAnswerKeyText)
{
    struct Case
    {
        const char *text;
        // The outer list holds versions, the inner one rows of number, text and points.
        std::vector<std::vector<std::tuple<int, const char *, int>>> versions;
    };
    // The heading may lack quotes, be in lower case or have spaces around it, but trailing commas
    // or a blank line before it yield a single version without rows. A line starting with "---"
    // opens another version, even an empty one, so three of them make four versions. A line with a
    // single number sets only the number, "1,A" gives an empty row, and numbers that can't be read
    // become 0.
    const Case cases[] = {
        {"\"AKCSV\"\r\n1,B,2\n2,D,2\r3,42,1\r\n---\r\n1,C,2\r\n2,,0\r\n3,42,1\r\n",
         {{{1, "B", 2}, {2, "D", 2}, {3, "42", 1}}, {{1, "C", 2}, {2, "", 0}, {3, "42", 1}}}},
        {"akcsv\n1,A,1\n", {{{1, "A", 1}}}},
        {"  \"AKCSV\"  \n1,A,1\n", {{{1, "A", 1}}}},
        {"\"AKCSV\",,\n1,A,1\n", {{}}},
        {"\n\"AKCSV\"\n1,A,1\n", {{}}},
        {"\"AKCSV\"", {{}}},
        {"\"AKCSV\"\n--- version two\n1,A,1\n---\n---\n", {{}, {{1, "A", 1}}, {}, {}}},
        {"\"AKCSV\"\n---,,\n7\n1,A\n x , y , z \n", {{{0, "", 0}, {7, "", 0}, {0, "y", 0}}}},
        {"\"AKCSV\"\n1,\"A,B\",2\n", {{{1, "A,B", 2}}}},
    };
    for (const Case &c : cases) {
        const AnswerKeyFile key = Codec::read(QString::fromUtf8(c.text));
        ASSERT_EQ(key.Versions.size(), c.versions.size()) << c.text;
        for (size_t v = 0; v < c.versions.size(); ++v) {
            ASSERT_EQ(key.Versions[v].Answers.size(), c.versions[v].size()) << c.text;
            for (size_t r = 0; r < c.versions[v].size(); ++r) {
                const AnswerRow &row = key.Versions[v].Answers[r];
                EXPECT_EQ(row.AnswerNumber, std::get<0>(c.versions[v][r])) << c.text;
                EXPECT_EQ(row.AnswerText, QString::fromUtf8(std::get<1>(c.versions[v][r]))) << c.text;
                EXPECT_EQ(row.AnswerPoints, std::get<2>(c.versions[v][r])) << c.text;
            }
        }
    }
    // A 16-bit file keeps its zero bytes and yields no rows.
    const QString utf16 = QString::fromLatin1(QByteArray("\"\0A\0K\0C\0S\0V\0\"\0\n\0001\0,\0A\0,\0001\0", 26));
    // The length of 26 is passed because the text contains zero bytes. In "\0001" the escape takes
    // three octal digits, so it stands for a zero byte followed by the digit 1.
    EXPECT_TRUE(Codec::read(utf16).Versions[0].Answers.empty());
}

TEST_F(SelfPacedTest, WritingKeepsRowPositions)
{
    AnswerKeyFile key;
    key.Versions.resize(2);
    key.Versions[0].Answers = {AnswerRow{0, 2, QStringLiteral("A"), false, 0}, AnswerRow{0, 2, QStringLiteral("B"), true, 0},
                               AnswerRow{0, 1, QStringLiteral("C"), false, 0}};
    key.Versions[1].Answers = {AnswerRow{0, 4, QStringLiteral("  "), false, 0}, AnswerRow{0, 1, QStringLiteral("x,y \"z\""), false, 0},
                               AnswerRow{0, -2, QStringLiteral("D"), false, 0}};
    // Rows are numbered by position, so the AnswerNumber of 0 is not written. The row with its
    // flag set is written blank as "2,,0" to keep the next one at 3. Blank text keeps its points,
    // as in "1,,4". Quotes inside a text are dropped, and a comma makes the text quoted.
    const QString text = Codec::write(key);
    EXPECT_EQ(text, QStringLiteral("\"AKCSV\"\r\n1,A,2\r\n2,,0\r\n3,C,1\r\n---\r\n1,,4\r\n2,\"x,y z\",1\r\n3,D,-2\r\n"));

    // Rows behind a blank one keep their places after a read.
    const AnswerKeyFile back = Codec::read(text);
    ASSERT_EQ(back.Versions[1].Answers.size(), 3u);
    EXPECT_EQ(back.Versions[1].Answers[1].AnswerText, QStringLiteral("x,y z"));
    EXPECT_EQ(back.Versions[1].Answers[2].AnswerText, QStringLiteral("D"));

    EXPECT_EQ(Codec::write(AnswerKeyFile{}), QStringLiteral("\"AKCSV\"\r\n"));
    AnswerKeyFile three;
    three.Versions.resize(3);
    // The separator stands between versions, so three versions need two.
    EXPECT_EQ(Codec::write(three).count(QStringLiteral("---")), 2);
}

TEST_F(SelfPacedTest, SavingWritesEveryKeyBeforeTheSessionFile)
{
    gradebook::Lecture lecture(context, QStringLiteral("L0912011030"));
    lecture.SelfPacedObject = std::make_unique<SelfPaced>();
    // One file is written per key, numbered from 0 behind the lecture's name.
    lecture.SelfPacedObject->AnswerKeyFiles.resize(3);
    lecture.newPoll(QStringLiteral("Q"), QString());
    ASSERT_TRUE(lecture.Save());
    for (const char *name : {"L0912011030-0.key", "L0912011030-1.key", "L0912011030-2.key"})
        EXPECT_EQ(readSessionFile(QString::fromUtf8(name)), QByteArray("\"AKCSV\"\r\n")) << name;

    // A key that cannot be written stops the save before the session file and says so.
    ASSERT_TRUE(sessionData().child(QStringLiteral("L0912011030-1.key")).remove().ok());
    // A folder with the file's name makes writing this key fail.
    ASSERT_TRUE(sessionData().child(QStringLiteral("L0912011030-1.key")).createFolder().ok());
    const QByteArray before = readSessionFile(QStringLiteral("L0912011030.csv"));
    // The added poll would change the session file, so equal bytes afterwards prove that it was
    // not written.
    lecture.newPoll(QStringLiteral("R"), QString());
    EXPECT_FALSE(lecture.Save());
    EXPECT_EQ(readSessionFile(QStringLiteral("L0912011030.csv")), before);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("L0912011030-1.key")));
}

} // namespace

namespace {

// Keeps two cases apart: "none" means the text was not accepted as a key, while an empty string
// means it was accepted but has no rows.
QString describe(const std::optional<session::KeyLines> &key)
{
    if (!key)
        return QStringLiteral("none");
    QStringList rows;
    for (const session::KeyLine &r : key->Answers)
        rows << QStringLiteral("%1|%2|%3").arg(r.AnswerNumber).arg(r.AnswerText).arg(r.AnswerPoints);
    return rows.join(QLatin1Char(' '));
}

} // namespace

TEST(AnswerKeyRowRules, TestObjectAndEditorReadTheSameLinesTheirOwnWay)
{
    using session::AnswerKeyCodec::RowRule;
    struct Case {
        const char *text;
        const char *testObject;
        const char *editor;
    };
    // The two rules differ where the number can't be read: "x,B,y" becomes number 0 for the test
    // object and 1 for the editor. Under both, rows with a blank number or text are skipped,
    // reading goes on past "---", and unreadable points become 0. Fractions such as 1.5 survive
    // and a fourth field is ignored.
    const Case cases[] = {
        {"", "none", "none"},
        {"QLCSV\n1,A,1", "none", "none"},
        {" \"akcsv\" ", "", ""},
        // one number alone, blank fields, a lone word and blank lines are the rules' cases
        {"AKCSV\r5\r\n,D,1\n4,,1\nx\n\n---\n1,A", "5||0 1|A|0", "5||0 1|A|0"},
        {"AKCSV\nx,B,y\n4,\"A,B\",1.5,extra", "0|B|0 4|A,B|1.5", "1|B|0 4|A,B|1.5"},
        {"AKCSV\n6, E ,1\r3,C\r\n5,E,abc", "6|E|1 3|C|0 5|E|0", "6|E|1 3|C|0 5|E|0"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(describe(session::AnswerKeyCodec::readLines(text, RowRule::TestObject)), c.testObject) << c.text;
        EXPECT_EQ(describe(session::AnswerKeyCodec::readLines(text, RowRule::Editor)), c.editor) << c.text;
    }
}
