// The session file: fixtures read, scored and written back byte for byte, a round trip of a
// generated session, the reading rules, and the mended faults (escaping, bounded versions
// and tries, replacing files in one step).
#include "SessionTestSupport.h"

#include "common/session/SessionFileFormat.h"
#include "common/roster/DaviderChecksum.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/io/IoFault.h"
#include "framework/io/TextCodec.h"
#include "framework/testing/SystemReason.h"

#include <cerrno>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

using gradebook::Lecture;
using gradebook::PollData;

namespace {

using sessiontest::sessionFile;

// The tests share one pattern: put bytes into the session folder, construct a Lecture on the same
// ID, then look at the object or at what Save() writes back. The constructor does the reading, so
// a session file, its key files, the settings and the registrations have to be in place before the
// Lecture is made. Whatever a read leaves in the context stays there for the next Lecture of the
// same test.
class SessionFileTest : public sessiontest::CourseFixture
{
protected:
    // Writes the bytes as the session file of the ID and then constructs the Lecture on it, in
    // that order because the constructor reads the file. The bytes stay on the disk, so a later
    // Save() replaces that same file. A second call with the default ID overwrites the first one's
    // file, while the Lecture already returned keeps what it read.
    std::unique_ptr<Lecture> read(const QByteArray &bytes, const QString &id = QStringLiteral("L1301151030"))
    {
        writeSessionFile(id + QStringLiteral(".csv"), bytes);
        return std::make_unique<Lecture>(context, id);
    }
};

// ---- fixtures ----------------------------------------------------------------------------

TEST_F(SessionFileTest, FixturesReadAndWriteBackByteForByte)
{
    struct Case
    {
        const char *id;
        QStringList keys;
    };
    const Case cases[] = {
        {"L1301151030", {}},
        {"L1302201400", {QStringLiteral("L1302201400-0.key")}},
    };
    for (const Case &c : cases) {
        // The context outlives the loop's lectures, so answer labels gathered from the first
        // session would still be listed while the second one is read and saved.
        context.uniqueResponses.clear();
        const QString id = QString::fromUtf8(c.id);
        const QByteArray original = fixture(id + QStringLiteral(".csv"));
        // fixture() gives back empty bytes when there is no such file. Stopping here keeps a
        // missing fixture from showing up as a puzzling difference further down.
        ASSERT_FALSE(original.isEmpty()) << c.id;
        writeSessionFile(id + QStringLiteral(".csv"), original);
        // The key files go to the disk before the Lecture is made, since its constructor looks for
        // them beside the session file. They are compared again after the save, which must leave
        // their bytes as they were.
        for (const QString &key : c.keys)
            writeSessionFile(key, fixture(key));

        Lecture lecture(context, id);
        ASSERT_TRUE(lecture.hasData()) << c.id;
        ASSERT_TRUE(lecture.Save()) << c.id;
        EXPECT_EQ(QString::fromUtf8(readSessionFile(id + QStringLiteral(".csv"))), QString::fromUtf8(original)) << c.id;
        for (const QString &key : c.keys)
            EXPECT_EQ(readSessionFile(key), fixture(key)) << c.id;
    }
    // Neither the reads nor the saves of the two fixtures may have put a message before the user.
    EXPECT_TRUE(messages.isEmpty());
}

// Scores a session as read, changes what one answer is worth and scores again without a new read,
// so a score has to follow the points now held by the question and not the score cells of the
// file. The save at the end then has to carry the new points into both the response line and the
// student line.
TEST_F(SessionFileTest, ExampleFixtureScoresAndRescores)
{
    writeSessionFile(QStringLiteral("L1301151030.csv"), fixture(QStringLiteral("L1301151030.csv")));
    Lecture lecture(context, QStringLiteral("L1301151030"));
    ASSERT_EQ(lecture.pollCount(), 2);
    const PollData &anonymous = *lecture.poll(1);
    EXPECT_TRUE(anonymous.AnonymousPolling);
    EXPECT_EQ(anonymous.iTotalVotes, 1);
    EXPECT_EQ(anonymous.Participants.find(QStringLiteral("#1A2B3C0D"))->nTries, 2);
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Sum"));
    EXPECT_EQ(lecture.minimumParticipation(false), 1);

    const QString remote = QStringLiteral("#1A2B3C0D");
    EXPECT_EQ(lecture.score(remote, -1), 2.5); // 1.5 for B, 1 for taking part
    // score() also leaves the part of the result that was earned by taking part in the context,
    // here 1 of the 2.5.
    EXPECT_EQ(context.currentPartPoints, 1);

    // B goes from 1.5 to 2 points, so the total becomes 2 for the answer and 1 for taking part,
    // which is 3.
    lecture.poll(0)->responsePoints.set(QStringLiteral("B"), 2.0);
    EXPECT_EQ(lecture.score(remote, -1), 3);
    ASSERT_TRUE(lecture.Save());
    // In the response line three leading cells are followed by six cells a question, the first two
    // being count and points: B was counted 2 times and is worth 2, written as "2." with its point
    // but no zero. In the student line the third cell is the total, 2 and not 3, because the point
    // for taking part is left out of the file. Then come the answer, its score and its time with
    // three decimals.
    const QString text = QString::fromUtf8(readSessionFile(QStringLiteral("L1301151030.csv")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nResponse B, , ,2,2., , , , ,0,, , , , ,\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n#1A2B3C0D,\"\",2,B,2,12.250,")));
}

// Reads a self-paced session together with its answer key. One key file with two versions is
// expected, and question 1 refers to it by number 0. A lent remote leads to its student, so the
// score is asked for under the student's ID and not under the remote's.
TEST_F(SessionFileTest, SelfPacedFixtureHoldsLoansKeysAndBlankTimes)
{
    writeSessionFile(QStringLiteral("L1302201400.csv"), fixture(QStringLiteral("L1302201400.csv")));
    writeSessionFile(QStringLiteral("L1302201400-0.key"), fixture(QStringLiteral("L1302201400-0.key")));
    Lecture lecture(context, QStringLiteral("L1302201400"));
    ASSERT_NE(lecture.SelfPacedObject, nullptr);
    EXPECT_EQ(lecture.SelfPacedObject->AnswerKeyFiles.size(), 1u);
    EXPECT_EQ(lecture.SelfPacedObject->AnswerKeyFiles[0].Versions.size(), 2u);
    EXPECT_EQ(lecture.storedName(), QStringLiteral("Quiz 3"));
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Max"));
    EXPECT_EQ(lecture.poll(1)->key, 0);
    EXPECT_TRUE(lecture.poll(2)->Deleted);
    // A question without a start time keeps an empty optional, which code that uses StartDate has
    // to test first. Question 0, by contrast, has a start that falls on the current day.
    EXPECT_FALSE(lecture.poll(2)->StartDate.has_value());
    EXPECT_EQ(lecture.poll(0)->StartDate->sqlDate(), fw::Date::now().sqlDate());
    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#0000A1A1")), QStringLiteral("S100"));
    EXPECT_EQ(lecture.poll(1)->Participants.find(QStringLiteral("#0000A1A1"))->version, 0);

    EXPECT_EQ(lecture.score(QStringLiteral("S100"), -1), 7);
    // A remote that earned nothing gives 0, not an error.
    EXPECT_EQ(lecture.score(QStringLiteral("#ABCDEF123456"), -1), 0);
}

// ---- generated round trip ----------------------------------------------------------------

TEST_F(SessionFileTest, GeneratedSessionRoundTrips)
{
    // The points for taking part come from the settings when a Lecture is made, so this has to
    // stand before the constructor call.
    settings.insert(QStringLiteral("ParticipationPoints"), QStringLiteral("1"));
    Lecture lecture(context, QStringLiteral("L1401011200"));
    lecture.setLectureName(QStringLiteral("Week 2"));
    lecture.minimumCorrect = 1;
    // A header is the question's name followed by fields parted by bars. The five here cover
    // different question types, an anonymous question and extra marks in the fourth field, so that
    // the round trip meets more than plain questions.
    const QStringList headers = {QStringLiteral("Colour|MC|16"), QStringLiteral("Pi|NU|4"),
                                 QStringLiteral("City|AN|3"), QStringLiteral("Mood|MC|16|AP"),
                                 QStringLiteral("Gone|MC|16|YY")};
    for (const QString &header : headers) {
        PollData *p = lecture.newPoll(header, QStringLiteral("B"));
        p->StartDate = fw::Date(2014, 1, 1, 12, 0, 5);
        p->StopDate = fw::Date(2014, 1, 1, 12, 1, 30);
        if (p->AnonymousPolling)
            continue; // an anonymous question keeps no answers, so it scores no answer apart
        p->responsePoints.set(QStringLiteral("B"), 1.25);
        p->responsePoints.set(QStringLiteral("3.14"), 2.0);
    }
    lecture.loanRemotes.set(QStringLiteral("#00000909"), QStringLiteral("S9"));
    // The list mixes letters, a number and a word, and holds B twice. Since the index below is (r
    // + q) % 6, neighbouring remotes and questions get different answers and some answers earn
    // points while others do not.
    const QStringList answers = {"A", "B", "3.14", "Rome", "C", "B"};
    for (int r = 0; r < 12; ++r) {
        const QString remote = DaviderChecksum::normalisedRemoteID(0x100 * r + r);
        for (int q = 0; q < lecture.pollCount(); ++q) {
            // Leaves gaps in the grid, so that empty blocks are written and read as well. Remote 0
            // skips questions 0 and 4, remote 1 skips question 3.
            if ((r + q) % 4 == 0)
                continue; // no answer
            PollData *p = lecture.poll(q);
            // The times are multiples of an eighth of a second. The file keeps three decimals, so
            // such values come back exactly and can be compared below without a tolerance.
            p->recordVote(answers.at((r + q) % answers.size()), remote, 1.5 * q + 0.25);
            // Every third remote answers again. For r = 0 and q = 1 the first vote is "B" at 1.75
            // and the second "3.14" at 3.125, which leaves "B" as firstVote, "3.14" as vote and 2
            // tries, so the two halves of a student block differ.
            if (r % 3 == 0)
                p->recordVote(answers.at((r + q + 1) % answers.size()), remote, 2.0 * q + 1.125);
            // Only the answer that stands at the end is counted, once for a remote and question.
            // Counting after each vote would add the first answers too, and the counts would no
            // longer match those a read derives from the final votes.
            p->recordCount(p->Participants.find(remote)->vote);
            lecture.participants.add(remote);
        }
    }
    ASSERT_TRUE(lecture.Save());
    const QString written = lecture.sessionText();

    Lecture back(context, QStringLiteral("L1401011200"));
    // Writing what was read must give the same text again. This covers the whole file at once,
    // while the checks below show which value went astray if it does not hold.
    EXPECT_EQ(back.sessionText(), written);
    ASSERT_EQ(back.pollCount(), lecture.pollCount());
    EXPECT_EQ(back.participants.list(), lecture.participants.list());
    for (int q = 0; q < lecture.pollCount(); ++q) {
        const PollData &a = *lecture.poll(q);
        const PollData &b = *back.poll(q);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Deleted, a.Deleted);
        EXPECT_EQ(b.uniqueVoteCount(), a.uniqueVoteCount());
        for (const session::VoteRecord &ra : a.Participants) {
            const session::VoteRecord *rb = b.Participants.find(ra.remoteID);
            ASSERT_NE(rb, nullptr);
            EXPECT_EQ(rb->nTries, ra.nTries);
            EXPECT_EQ(rb->time, ra.time);
            EXPECT_EQ(rb->firstTime, ra.firstTime);
            // An anonymous question writes a marker in place of the answers, so the answers cannot
            // come back. Its tries and times can, and are compared above.
            if (!a.AnonymousPolling) {
                EXPECT_EQ(rb->vote, ra.vote);
                EXPECT_EQ(rb->firstVote, ra.firstVote);
            }
        }
    }
    for (const QString &remote : lecture.participants.list()) {
        const QString student = lecture.studentForRemote(remote);
        // score() accepts a student or a remote ID. A lent remote is scored under its student, the
        // others under their own ID.
        const QString who = student.isEmpty() ? remote : student;
        EXPECT_EQ(back.score(who, -1), lecture.score(who, -1)) << qPrintable(who);
    }
}

// A file of several pieces goes to the disk while its later lines are made: what is saved is
// the whole text, once.
TEST_F(SessionFileTest, ALargeSessionIsSavedWhileItsLinesAreMade)
{
    // With 25 questions and 1000 remotes there are 25,000 answered blocks. The shortest possible
    // one, such as "A,0,0.000,1,A,0.000,", takes 20 bytes, so the file comes to at least half a
    // million bytes.
    Lecture lecture(context, QStringLiteral("L1401011300"));
    constexpr int kQuestions = 25;
    for (int q = 0; q < kQuestions; ++q)
        lecture.newPoll(QStringLiteral("Question %1|MC|8").arg(q + 1), QStringLiteral("B"));
    for (int r = 0; r < 1000; ++r) {
        const QString remote = DaviderChecksum::normalisedRemoteID(0x10000 + 7 * r);
        for (int q = 0; q < kQuestions; ++q)
            lecture.poll(q)->recordVote(QStringLiteral("ABCDE").mid((r + q) % 5, 1), remote, 0.125 * r + q);
        lecture.participants.add(remote);
    }
    ASSERT_TRUE(lecture.Save());
    const QByteArray saved = readSessionFile(QStringLiteral("L1401011300.csv"));
    // The test says something about writing in pieces only if the file is longer than a few of
    // them. Should kFilePiece grow past this, the session above has to grow too.
    ASSERT_GT(saved.size(), 2 * session::SessionFile::ByteWriter::kFilePiece);
    // sessionBytes() makes the whole text in one go, so a piece that was lost, repeated or put out
    // of order on its way to the disk shows up here.
    EXPECT_EQ(saved, lecture.sessionBytes());
    EXPECT_EQ(Lecture(context, QStringLiteral("L1401011300")).participantCount(), 1000);
}

// ---- texts that would shift cells ----------------------------------------------------------

TEST_F(SessionFileTest, CommasQuotesAndLineBreaksStayInTheirCells)
{
    Lecture lecture(context, QStringLiteral("L1401011200"));
    lecture.setLectureName(QStringLiteral("The \"big\" quiz"));
    // The question with the difficult texts comes first and a plain one follows it. A stray comma
    // or quote in the first would push the second one's cells aside, which the checks on poll(1)
    // would notice.
    PollData *typed = lecture.newPoll(QStringLiteral("Typed|AN|16"), QStringLiteral("a,b|c"));
    PollData *next = lecture.newPoll(QStringLiteral("Next|MC|16"), QString());
    typed->responsePoints.set(QStringLiteral("a,b"), 2.0);
    const QString r1 = QStringLiteral("#00000101");
    const QString r2 = QStringLiteral("#00000202");
    typed->recordVote(QStringLiteral("a,b"), r1, 1);
    typed->recordCount(QStringLiteral("a,b"));
    // Quotes and line breaks cannot be kept in a cell and are left out when written, so this
    // answer comes back as "say hithere". A comma is kept, because the cell is quoted.
    typed->recordVote(QStringLiteral("say \"hi\"\r\nthere"), r2, 2);
    typed->recordCount(QStringLiteral("say \"hi\"\r\nthere"));
    next->recordVote(QStringLiteral("C"), r1, 3);
    next->recordVote(QStringLiteral("D"), r2, 4);
    lecture.participants.add(r1);
    lecture.participants.add(r2);
    lecture.loanRemotes.set(r2, QStringLiteral("S\"2"));
    ASSERT_TRUE(lecture.Save());

    const QString text = QString::fromUtf8(readSessionFile(QStringLiteral("L1401011200.csv")));
    // Five heading lines, two response lines and two student lines. The response lines are for the
    // two answers counted with recordCount(); C and D were voted but not counted and so have no
    // line of their own.
    EXPECT_EQ(session::SessionFile::lines(text).size(), 5 + 2 + 2); // no stray line breaks

    Lecture back(context, QStringLiteral("L1401011200"));
    EXPECT_EQ(back.storedName(), QStringLiteral("The big quiz"));
    EXPECT_EQ(back.poll(0)->qCorrectAnswer(), QStringLiteral("a,b|c"));
    EXPECT_EQ(back.poll(0)->voteForRemote(r1), QStringLiteral("a,b"));
    EXPECT_EQ(back.poll(0)->voteForRemote(r2), QStringLiteral("say hithere"));
    EXPECT_EQ(back.poll(1)->voteForRemote(r1), QStringLiteral("C"));
    EXPECT_EQ(back.poll(1)->voteForRemote(r2), QStringLiteral("D"));
    EXPECT_EQ(back.poll(0)->score(r1), 2);
    EXPECT_EQ(back.studentForRemote(r2), QStringLiteral("S2"));
    // The context lists labels in capitals, unlike the answer itself, which keeps its case.
    EXPECT_TRUE(context.uniqueResponses.contains(QStringLiteral("A,B")));
}

// ---- self-paced versions and key numbers -----------------------------------------------------

TEST_F(SessionFileTest, BadVersionsReadBackWithoutGrowingTheKey)
{
    // The key holds a single version with a single question: A is right and worth 3 points.
    writeSessionFile(QStringLiteral("L1301151030-0.key"), "\"AKCSV\"\r\n1,A,3\r\n");
    // An answer cell of a self-paced question is the answer, a bar and the version. The first
    // remote has version -1, the second a version far beyond the key and a first answer whose
    // version is no number, the third has blanks around the parts and a part too many. The second
    // question names key 7, for which there is no file.
    auto lecture = read(sessionFile({"T|MC|16|SPP|key*0", "U|MC|16|key*7"},
                                    {"#00000101,\"\",0,B|-1,0,1.000,1,B|-1,1.000,B|1,0,1.000,1,B|1,1.000,",
                                     "#00000202,\"\",0,B|2000000000,0,1.000,1,B|x,1.000,,,,,,,",
                                     "#00000303,\"\",0,A | 0 | 5,3,1.000,1,,0,,,,,,,"}));
    const auto &key = lecture->SelfPacedObject->AnswerKeyFiles.at(0);
    // One version with one answer, as the key file gave it. If a version read from a cell were
    // used to size the key, the 2000000000 above would ask for that many versions.
    EXPECT_EQ(key.Versions.size(), 1u);
    EXPECT_EQ(key.Versions[0].Answers.size(), 1u);
    const PollData &poll = *lecture->poll(0);
    EXPECT_EQ(poll.voteForRemote(QStringLiteral("#00000101")), QStringLiteral("B|-1"));
    // A version that the key does not hold becomes -1, the same as one that was negative to begin
    // with.
    EXPECT_EQ(poll.voteForRemote(QStringLiteral("#00000202")), QStringLiteral("B|-1"));
    EXPECT_EQ(poll.voteForRemote(QStringLiteral("#00000303")), QStringLiteral("A|0"));
    // "A | 0 | 5" is read as answer A in version 0, the blanks trimmed and the last part dropped,
    // and so it meets the key's A for 3 points.
    EXPECT_EQ(poll.score(QStringLiteral("#00000303")), 3);
    // A key number with no answer key of its own prepares nothing.
    EXPECT_EQ(lecture->poll(1)->voteForRemote(QStringLiteral("#00000101")), QStringLiteral("B|1"));
    EXPECT_EQ(lecture->SelfPacedObject->AnswerKeyFiles.size(), 1u);
}

// The link from a question to its answer key survives a save only through the header, as the field
// key*1 after the SPP mark. A question without a key gets no such field and reads back as -1.
TEST_F(SessionFileTest, KeyNumberIsWrittenInTheHeader)
{
    Lecture lecture(context, QStringLiteral("L1401011200"));
    lecture.newPoll(QStringLiteral("Live"), QString());
    PollData *test = lecture.newPoll(QStringLiteral("Test"), QString());
    test->key = 1;
    test->bThisIsSelfPaced_ForReports = true;
    lecture.recordVote(QStringLiteral("A"), QStringLiteral("#00000101"), 1);
    ASSERT_TRUE(lecture.Save());
    EXPECT_TRUE(QString::fromUtf8(readSessionFile(QStringLiteral("L1401011200.csv")))
                    .contains(QStringLiteral("\"Test|MC|16|SPP|key*1\"")));
    Lecture back(context, QStringLiteral("L1401011200"));
    ASSERT_EQ(back.pollCount(), 2);
    EXPECT_EQ(back.poll(0)->key, -1);
    EXPECT_EQ(back.poll(1)->key, 1);
}

// ---- bounded replay ------------------------------------------------------------------------

TEST_F(SessionFileTest, HugeTriesCellReplaysABoundedNumberOfVotes)
{
    // Replaying 2000000000 votes one by one would take far longer than five seconds. The limit is
    // wide enough that a slow machine does not fail it, and a steady clock is not moved by changes
    // of the system time.
    const auto begin = std::chrono::steady_clock::now();
    auto lecture = read(sessionFile({"Q|MC|16"}, {"#00000101,\"\",0,B,0,9.000,2000000000,A,1.000,"}));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    const PollData &poll = *lecture->poll(0);
    // The replay stops at kMaxReplayedTries votes, yet the record still carries the full count
    // from the cell, and the save writes that count back. The log's length and nTries therefore
    // differ for such a record, and neither can stand in for the other.
    EXPECT_EQ(poll.rawVoteCount(), Lecture::kMaxReplayedTries);
    const session::VoteRecord *record = poll.Participants.find(QStringLiteral("#00000101"));
    EXPECT_EQ(record->nTries, 2000000000);
    // Cutting the replay short must not lose its ends: the first vote is still the cell's first
    // answer and the last one its final answer.
    EXPECT_EQ(record->firstVote, QStringLiteral("A"));
    EXPECT_EQ(record->vote, QStringLiteral("B"));
    EXPECT_TRUE(lecture->sessionText().contains(QStringLiteral(",B,0,9.000,2000000000,A,1.000,")));

    // The same remote again on a later line keeps counting without overflow.
    auto twice = read(sessionFile({"Q|MC|16"}, {"#00000101,\"\",0,B,1,9.000,2147483647,A,1.000,",
                                               "#00000101,\"\",0,B,1,9.000,3,A,1.000,"}));
    // The second line's count replaces the first one's 2147483647. Adding the 3 to it would
    // overflow a 32-bit int.
    EXPECT_EQ(twice->poll(0)->Participants.find(QStringLiteral("#00000101"))->nTries, 3);
    EXPECT_EQ(twice->participants.count(), 1);
}

// A block with less than one try still holds an answer, and it is entered once, as the first
// answer A; the final answer B is not reached. With a score of 0 the record has the 1 try that was
// replayed. With a score of 2 it takes the cell's number, so -1 stays -1 and -9999999999 ends at
// -2147483648.
TEST_F(SessionFileTest, TriesCellBelowOneReplaysTheFirstAnswerOnly)
{
    for (const char *tries : {"-2147483648", "-9999999999", "-1", "0"}) {
        for (const char *score : {"0", "2"}) {
            auto lecture = read(sessionFile({"Q|MC|16"}, {"#00000101,\"\"," + QByteArray(score) + ",B," + score
                                                              + ",9.000," + tries + ",A,1.000,"}));
            const PollData &poll = *lecture->poll(0);
            EXPECT_EQ(poll.rawVoteCount(), 1) << tries;
            const session::VoteRecord *record = poll.Participants.find(QStringLiteral("#00000101"));
            ASSERT_NE(record, nullptr) << tries;
            EXPECT_EQ(record->vote, QStringLiteral("A")) << tries;
            // A stored score keeps the cell's count as it stands (saturated to 32 bits).
            EXPECT_EQ(record->nTries, QByteArray(score) == "2" ? fw::toInt32(QByteArray(tries).toDouble()) : 1) << tries;
        }
    }
}

// ---- reading rules -------------------------------------------------------------------------

TEST_F(SessionFileTest, FiveLinesLoadNothing)
{
    settings.insert(QStringLiteral("ParticipationPoints"), QStringLiteral("4"));
    // The scoring line asks for 9 points and a name, neither of which may be taken over while the
    // file has only its five heading lines. The points then come from the settings, 4.
    const QByteArray five = sessionFile({"Q|MC|16"}, {}, {}, "Scoring, Performance = 3, Participation = 9, Min Reply = 0, Min Correct = 0, \"Name\"");
    auto lecture = read(five);
    EXPECT_EQ(lecture->pollCount(), 0);
    EXPECT_EQ(lecture->participationPoints, 4);
    EXPECT_FALSE(lecture->hasName());

    // One more line end is enough for the same content to load: the question, the 9 points and the
    // name all appear.
    auto six = read(five + "\r\n");
    EXPECT_EQ(six->pollCount(), 1);
    EXPECT_EQ(six->participationPoints, 9);
    EXPECT_EQ(six->storedName(), QStringLiteral("Name"));
    EXPECT_EQ(six->pointLimit(), QStringLiteral("Max"));
}

// The response line stands after the student line here and has its first word in capitals. It
// still has to be found, and read before the student line.
TEST_F(SessionFileTest, ResponseLinesComeBeforeStudentLinesWhereverTheyStand)
{
    auto lecture = read(sessionFile({"Q|MC|16", "A|MC|16|AP"},
                                    {"#00000101,\"\",0,B,2,1.000,1,B,1.000,%AP%,0,1.000,1,%AP%,1.000,",
                                     "RESPONSE B, , ,5,2, , , , ,5,, , , , ,"}));
    const PollData &poll = *lecture->poll(0);
    // Counting from 0, a response line has question 0's count in cell 3 and points in cell 4, and
    // question 1's count in cell 9. For question 0 only the points are taken from the line, since
    // its votes can be counted from the student lines.
    EXPECT_EQ(*poll.responsePoints.find(QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(poll.responseCounts.number(QStringLiteral("B")), 1); // from the vote, not the line
    EXPECT_EQ(poll.score(QStringLiteral("#00000101")), 2);
    const PollData &anonymous = *lecture->poll(1);
    // Votes for an anonymous question name no answer, so the response line is the one source of
    // its counts. Its total is the 5 of that line, although a single student line took part.
    EXPECT_EQ(*anonymous.responseCounts.find(QStringLiteral("B")), QStringLiteral("5"));
    EXPECT_EQ(anonymous.iTotalVotes, 5);
}

// The mark for a deleted question is a prefix of its correct answer and is cut off when read, so
// "deleted_A|B" gives the flag and the two answers A|B. Blanks around an answer and a question
// mark after it go as well. A scoring line of one word does no harm to the rest.
TEST_F(SessionFileTest, CorrectAnswerCells)
{
    auto lecture = read(sessionFile({"Q|MC|16", "R|MC|16"}, {""}, {"deleted_A|B", " A?"}, "Scoring"));
    EXPECT_TRUE(lecture->poll(0)->Deleted);
    EXPECT_EQ(lecture->poll(0)->qCorrectAnswer(), QStringLiteral("A|B"));
    EXPECT_FALSE(lecture->poll(1)->Deleted);
    EXPECT_EQ(lecture->poll(1)->qCorrectAnswer(), QStringLiteral("A"));
}

// Covers how the scoring line is taken apart. A Performance of -1 means Sum and the other values
// tried mean Max, an unreadable Participation counts as 0, and a line that ends early gives an
// empty name.
TEST_F(SessionFileTest, ScoringLineValues)
{
    struct Case
    {
        QByteArray line;
        const char *limit;
        double participation;
        const char *name;
    };
    // Each value is what follows the equals sign of its cell, and this goes for the name too:
    // "Quiz = 2" leaves "2". In the last case trimming gives ", Quiz ,", and dropping the commas
    // then gives " Quiz " with its blanks.
    const Case cases[] = {
        {"Scoring, Performance = -1, Participation = 2, Min Reply = 1, Min Correct = 0, \"A\"", "Sum", 2, "A"},
        {"Scoring, Performance = 10, Participation = x, Min Reply = 1, Min Correct = 0, \"Quiz = 2\"", "Max", 0, "2"},
        {"Scoring, Performance = 0, Participation = 1.5", "Max", 1.5, ""},
        // Trimmed before its commas are dropped: the blanks inside stay.
        {"Scoring, Performance = -1, Participation = 0, Min Reply = 1, Min Correct = 0, \" , Quiz ,\"", "Sum", 0, " Quiz "},
    };
    for (const Case &c : cases) {
        auto lecture = read(sessionFile({"Q"}, {""}, {}, c.line));
        EXPECT_EQ(lecture->pointLimit(), QString::fromUtf8(c.limit)) << c.line.constData();
        EXPECT_EQ(lecture->participationPoints, c.participation) << c.line.constData();
        EXPECT_EQ(lecture->storedName(), QString::fromUtf8(c.name)) << c.line.constData();
    }
}

TEST_F(SessionFileTest, StudentLineRules)
{
    registration.add(QStringLiteral("#00000202"), QStringLiteral("S1"));
    registration.add(QStringLiteral("#00000303"), QStringLiteral("S1"));
    auto lecture = read(sessionFile(
        {"Q|MC|16", "R|MC|16"},
        {"#00000202,\"\",0,B,0,7.000,3,A,1.000,,,,,,,",
         "00000101,\"#S7\",0,C,0,4.000,1,,0,%ap%,0,1.000,1,%ap%,1.000,",
         "  ",
         "ABCDEF123456,\"\",0,A,0,1.000,1,A,1.000,,,,,,,",
         "#abcdef123457,\"\",0,A,0,1.000,1,A,1.000,,,,,,,",
         "#00000303,\"\",0,,,,,,,D,0,2.000,1,D,2.000,",
         "#1A2B3CFF,\"\",0,E,0,1.000,1,E,1.000,,,,,,,",
         "#1a2b3c0d,\"\",0,A,0,2.000,1,A,2.000,,,,,,,",
         "x,y"}));
    // The entries that belong to the first student line start at index 1 of the vote log, which is
    // why the check begins there.
    const PollData &q = *lecture->poll(0);
    // Tries 3: the first vote once, then the vote twice.
    EXPECT_EQ(q.Vote.mid(1, 3), (QStringList{"A", "B", "B"}));
    // Tries 1 with an empty first vote and first time: both from the vote.
    const session::VoteRecord *lent = q.Participants.find(QStringLiteral("#00000101"));
    // The remote was written without its leading # and is found with it. The "#S7" in the second
    // cell lends it to student S7, the mark itself not being part of the ID.
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->firstVote, QStringLiteral("C"));
    EXPECT_EQ(lent->firstTime, 4.0);
    EXPECT_EQ(lecture->studentForRemote(QStringLiteral("#00000101")), QStringLiteral("S7"));
    // The header says nothing of an anonymous question; the %ap% in the answer cells is enough, in
    // small letters as well.
    EXPECT_TRUE(lecture->poll(1)->AnonymousPolling);
    // A score of 0 stores no score of the file's own.
    EXPECT_EQ(q.Participants.find(QStringLiteral("#00000202"))->nTries, 3);

    // Web IDs are kept as written; other remotes are normalised with fresh check digits.
    const QStringList expected = {"#00000202", "#00000101", "ABCDEF123456", "#abcdef123457",
                                  "#00000303", "#1A2B3C0D"};
    // Participants are listed in the order in which they are first met. The blank line, "x,y" and
    // the repeated remote add nothing.
    EXPECT_EQ(lecture->participants.list(), expected);
    // The last two digits are a check over the other three bytes: 1A xor 2B is 31, and 31 xor 3C
    // is 0D. So #1A2B3CFF becomes #1A2B3C0D, the remote that the later line gives in small
    // letters, and the two lines with one try each add up to 2.
    EXPECT_EQ(q.Participants.find(QStringLiteral("#1A2B3C0D"))->nTries, 2);
    // The same remote written another way on a later line is merged, and named.
    EXPECT_EQ(lecture->readDamage(), QStringLiteral("the remote of an earlier line again on line 13"));

    // A second remote of S1 is noted once.
    EXPECT_EQ(lecture->multipleDaviderInfo, QStringList{QStringLiteral("S1\t#00000202,#00000303")});
    // #0000... holds none of the alias pass's ranges; #1A... neither.
    EXPECT_TRUE(context.runAlternateRemoteIdProcess);
}

// One remote inside the ranges is enough to clear the flag for the whole context. The Lecture is
// thrown away at once, as what counts is the trace its read leaves in the context.
TEST_F(SessionFileTest, AliasPassIsSwitchedOffByItsRanges)
{
    read(sessionFile({"Q"}, {"#2B3C4D5A,\"\",0,B,0,1.000,1,B,1.000,"}));
    EXPECT_FALSE(context.runAlternateRemoteIdProcess);
}

// Key files are looked for by number from 0 upwards, and the search ends at the first number that
// has no file. Number 2 is therefore not read while number 1 is missing. The keys load even though
// the session has no file and no questions.
TEST_F(SessionFileTest, AnswerKeyFilesAreReadUntilTheFirstGap)
{
    writeSessionFile(QStringLiteral("L1301151030-0.key"), "\"AKCSV\"\r\n1,A,3\r\n");
    writeSessionFile(QStringLiteral("L1301151030-2.key"), "\"AKCSV\"\r\n1,B,3\r\n");
    Lecture lecture(context, QStringLiteral("L1301151030")); // no session file
    ASSERT_NE(lecture.SelfPacedObject, nullptr);
    EXPECT_EQ(lecture.SelfPacedObject->AnswerKeyFiles.size(), 1u);
    EXPECT_EQ(lecture.pollCount(), 0);
}

// ---- replacing files -------------------------------------------------------------------------

// A student line that names no remote is read under "#00000000", merged with every other such
// line's, and a remote's second line is merged into the first one's records: a save would not
// write the lines back as they stand. Either marks the file as one not read whole, which the
// threaded read of a course names and a save replaces only once the teacher agrees.
TEST_F(SessionFileTest, LinesNamingNoRemoteOrARemoteAgainKeepTheFileUntilReplacingIsAgreed)
{
    const QByteArray damaged = sessionFile({"Q1|MC|16", "Q2|MC|16"},
                                           {"#00000101,\"\",1,B,1,7.000,1,B,7.000,,,,,,,", // line 6
                                            "zz,\"\",0,C,0,4.000,1,C,4.000,,,,,,,",        // no remote
                                            ",\"S1\",0,,,,,,,D,0,2.000,1,D,2.000,",         // no remote
                                            "#GGGGGGGG,\"\",0,,,,,,,,,,,,,",               // no answer: passed over
                                            "#00000101,\"\",0,,,,,,,A,0,3.000,1,A,3.000,", // the remote again
                                            "ABCDEF123456,\"\",0,E,0,1.000,1,E,1.000,,,,,,,"});
    writeSessionFile(QStringLiteral("L1301151030.csv"), damaged);
    writeSessionFile(QStringLiteral("L1302201400.csv"), fixture(QStringLiteral("L1302201400.csv")));
    // Reads two sessions in one call, so that the damage is seen to belong to the one file and the
    // sound file beside it stays unmarked.
    auto read = Lecture::readSessionFiles(context, {QStringLiteral("L1301151030"), QStringLiteral("L1302201400")}, {},
                                          {}, 2);
    ASSERT_TRUE(read[0].lecture && read[1].lecture);
    EXPECT_FALSE(read[1].lecture->damagedFile());
    Lecture &lecture = *read[0].lecture;
    EXPECT_EQ(lecture.readDamage(),
              QStringLiteral("no remote ID on lines 7 and 8; the remote of an earlier line again on line 10"));
    const QStringList participants = {"#00000101", "#00000000", "ABCDEF123456"};
    EXPECT_EQ(lecture.participants.list(), participants);
    EXPECT_EQ(lecture.poll(0)->Participants.find(QStringLiteral("#00000000"))->vote, QStringLiteral("C"));
    EXPECT_EQ(lecture.poll(1)->Participants.find(QStringLiteral("#00000000"))->vote, QStringLiteral("D"));
    EXPECT_EQ(lecture.poll(1)->Participants.find(QStringLiteral("#00000101"))->vote, QStringLiteral("A"));
    EXPECT_EQ(lecture.loanRemotes.studentFor(QStringLiteral("#00000000")), QStringLiteral("S1"));

    // While the context has no replaceDamagedFile to ask, saving a damaged session is refused.
    // Silence does not count as agreement.
    EXPECT_FALSE(lecture.Save()); // no one to ask: kept
    int asked = 0;
    // Says no the first time and yes the second, by counting before comparing. The name and the
    // damage it is given must be enough to tell the teacher which file is meant and what would
    // change.
    context.replaceDamagedFile = [&](const QString &name, const QString &damage) {
        EXPECT_EQ(name, QStringLiteral("L1301151030.csv"));
        EXPECT_EQ(damage, lecture.readDamage());
        return ++asked > 1;
    };
    EXPECT_FALSE(lecture.Save());
    // A refusal leaves the file as it was to the last byte, so the original lines can still be
    // looked at.
    EXPECT_EQ(readSessionFile(QStringLiteral("L1301151030.csv")), damaged);
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(asked, 2);
    // What was written is no longer damaged: the merged records now have one line for each remote,
    // and "#00000000" is written out as a remote like others.
    Lecture saved(context, QStringLiteral("L1301151030"));
    EXPECT_FALSE(saved.damagedFile());
    QStringList savedParticipants = saved.participants.list();
    // The order of the lines may change with the save, so the participants are compared sorted.
    // The character # sorts before letters, which puts the web ID last.
    savedParticipants.sort();
    EXPECT_EQ(savedParticipants, (QStringList{"#00000000", "#00000101", "ABCDEF123456"}));
    EXPECT_EQ(saved.sessionText(), lecture.sessionText());
}

// A session file that cannot be written is a warning: the failed save's words and, under
// them, the system's reason (as two paragraphs of a message where no warning is shown).
TEST_F(SessionFileTest, SaveThatCannotWriteWarnsWithTheReasonAndKeepsTheOldFile)
{
    const fw::FolderItem file = sessionData().child(QStringLiteral("L1401011200.csv"));
    // A folder under the file's name is a way to make the write fail without any fault being
    // injected. It must still be a folder after the failed save.
    ASSERT_TRUE(file.createFolder().ok());
    Lecture lecture(context, QStringLiteral("L1401011200"));
    lecture.newPoll(QStringLiteral("Q"), QString());
    EXPECT_FALSE(lecture.Save());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Error saving lecture data\n\nCouldn't open ") + file.absolutePath()
                                            + QStringLiteral(" for writing\n\n")));
    EXPECT_TRUE(file.isFolder());

    ASSERT_TRUE(file.remove().ok());
    QStringList warnings;
    // From here on the context has a place for warnings and the text goes there in two parts,
    // heading and explanation. Before, the same parts were joined by a blank line into a single
    // message.
    context.showWarning = [&](const QString &message, const QString &explanation) { warnings << message << explanation; };
    {
        // The fault holds until the end of the inner block and acts on this one file. ENOSPC is
        // what a full disk reports, and the system's own words for it are expected at the end of
        // the explanation.
        fw::ScopedIoFault full(file, fw::IoFault::Write, ENOSPC);
        EXPECT_FALSE(lecture.Save());
    }
    EXPECT_EQ(warnings, QStringList({QStringLiteral("Error saving lecture data"),
                                     QStringLiteral("Couldn't open ") + file.absolutePath() + QStringLiteral(" for writing\n\nCannot write ")
                                         + file.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC) + QLatin1Char('.')}));
    // Still the one message of the first save, so a warning that was shown is not repeated as a
    // message.
    EXPECT_EQ(messages.size(), 1);
    // The folder was removed above and the save failed, so nothing may be left under the name, not
    // even the start of a file.
    EXPECT_FALSE(file.exists());
}

// Marking a session as deleted puts an x before its ID and moves the file to the new name with the
// same bytes; unmarking moves it back. Because the new file is written before the old one goes, a
// failure in between leaves the old file there. Setting a mark that is already set succeeds and
// changes nothing.
TEST_F(SessionFileTest, DeletedMarkRewritesUnderTheNewIdBeforeRemovingTheOld)
{
    auto lecture = read(fixture(QStringLiteral("L1301151030.csv")));
    const QByteArray original = readSessionFile(QStringLiteral("L1301151030.csv"));

    ASSERT_TRUE(lecture->setDeleted(true));
    EXPECT_TRUE(lecture->Deleted());
    EXPECT_FALSE(sessionData().child(QStringLiteral("L1301151030.csv")).exists());
    EXPECT_EQ(readSessionFile(QStringLiteral("xL1301151030.csv")), original);
    EXPECT_TRUE(lecture->setDeleted(true));

    ASSERT_TRUE(lecture->setDeleted(false));
    EXPECT_EQ(readSessionFile(QStringLiteral("L1301151030.csv")), original);
    EXPECT_FALSE(sessionData().child(QStringLiteral("xL1301151030.csv")).exists());

    // When the new file cannot be written the old one stays and the ID goes back.
    ASSERT_TRUE(sessionData().child(QStringLiteral("xL1301151030.csv")).createFolder().ok());
    EXPECT_FALSE(lecture->setDeleted(true));
    EXPECT_FALSE(lecture->Deleted());
    EXPECT_EQ(readSessionFile(QStringLiteral("L1301151030.csv")), original);
    EXPECT_EQ(messages.size(), 1);
}

// The copy has the session's ID with the ending .raw and is written only when keepsBackupCopy is
// set. It comes second to the session file: if it fails, Save() still succeeds and a message tells
// of the copy.
TEST_F(SessionFileTest, BackupCopyOnlyWhereTheProgramKeepsOne)
{
    auto lecture = read(fixture(QStringLiteral("L1301151030.csv")));
    ASSERT_TRUE(lecture->Save());
    EXPECT_FALSE(sessionData().child(QStringLiteral("L1301151030.raw")).exists());

    context.keepsBackupCopy = true;
    writeSessionFile(QStringLiteral("L1301151030.raw"), "old copy");
    {
        // A copy that cannot be written is told; the session file stands.
        fw::ScopedIoFault full(sessionData().child(QStringLiteral("L1301151030.raw")), fw::IoFault::Write, ENOSPC);
        // The new name makes this save differ from the one before, so a copy holding the new text
        // could not be taken for the old one.
        lecture->setLectureName(QStringLiteral("Renamed"));
        ASSERT_TRUE(lecture->Save());
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Error saving lecture data\n\nCouldn't open ")
                                            + sessionData().child(QStringLiteral("L1301151030.raw")).absolutePath()));
    // The failed write left the earlier copy whole. The save below, with the fault gone, then
    // brings the copy level with the session file.
    EXPECT_EQ(readSessionFile(QStringLiteral("L1301151030.raw")), "old copy");
    lecture->setLectureName(QStringLiteral("Renamed again"));
    ASSERT_TRUE(lecture->Save());
    EXPECT_EQ(readSessionFile(QStringLiteral("L1301151030.raw")), readSessionFile(QStringLiteral("L1301151030.csv")));
}

// Pins down the exact text of a session without questions: the defaults of the scoring line, an
// empty name as a pair of quotes, and the blanks and commas of the heading lines. The participant
// still gets a line, with no student, a total of 0 and no blocks after it.
TEST_F(SessionFileTest, EmptySessionLines)
{
    Lecture lecture(context, QStringLiteral("L1401011200"));
    lecture.participants.add(QStringLiteral("#00000101"));
    const QString text = lecture.sessionText();
    EXPECT_EQ(text, QStringLiteral("Scoring, Performance = -1, Participation = 0, Min Reply = 0, Min Correct = 0, \"\"\r\n"
                                   "Question, , ,\r\nStart Time, , , \r\nStop Time, , ,\r\nCorrect Answer, , ,\r\n"
                                   "#00000101,\"\",0,\r\n"));
}

// Line ends of every kind, NULs and lines longer than a step of the search, at every place.
TEST(SessionFileLines, EndsAndNulsWhereverTheyStand)
{
    const QString nul(QChar(0));
    struct Case
    {
        QString text;
        QStringList kept;    // NULs removed
        QStringList withNul; // NULs kept
    };
    const QString longLine = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    // A line end closes a line and does not open another, so "a" and "a" with an end both give one
    // line and the empty text gives none. CR followed by LF is one end, but LF followed by CR is
    // two: in the third case with ends only, LF, CRLF, CR and CR make four empty lines.
    const Case cases[] = {
        {QString(), {}, {}},
        {QStringLiteral("a"), {"a"}, {"a"}},
        {QStringLiteral("a\r\nb\nc\rd\n"), {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {QStringLiteral("\n\r\n\r\r"), {"", "", "", ""}, {"", "", "", ""}},
        {QStringLiteral("a\n\rb"), {"a", "", "b"}, {"a", "", "b"}},
        {longLine + QStringLiteral("\r\n") + longLine, {longLine, longLine}, {longLine, longLine}},
        {longLine + nul + QStringLiteral("x\r\n") + nul + QStringLiteral("\r\n1234567") + nul,
         {longLine + QStringLiteral("x"), "", "1234567"},
         {longLine + nul + QStringLiteral("x"), nul, QStringLiteral("1234567") + nul}},
    };
    for (const Case &c : cases) {
        // A plain copy of a QString shares its characters. If lines() wrote into the caller's
        // text, such a copy would change along with it and the comparison below would hold
        // regardless.
        const QString original(c.text.constData(), c.text.size()); // characters of its own
        EXPECT_EQ(session::SessionFile::lines(c.text), c.kept) << c.text.toStdString();
        EXPECT_EQ(session::SessionFile::lines(c.text, false), c.withNul) << c.text.toStdString();
        // The lines are views of a text of their own: the caller's text keeps its NULs.
        EXPECT_EQ(c.text, original);
    }
    // A line end at each place of a long text.
    for (int at = 0; at < longLine.size(); ++at) {
        const QString text = longLine.left(at) + QStringLiteral("\r\n") + longLine.mid(at);
        EXPECT_EQ(session::SessionFile::lines(text), (QStringList{longLine.left(at), longLine.mid(at)})) << at;
    }
}

// ---- cells ------------------------------------------------------------------------------------

// A line's cells as views split as the CSV fields of the same dialect, quotes or none, and one
// CellSpans read line after line.
TEST(CellSpans, SplitAsTheDialectsFields)
{
    // Covers empty cells, doubled quotes, quotes that begin or end in the middle of a cell, blanks
    // around a quoted cell and a quote left open at the end. CSVFields() is the yardstick here, so
    // the expected cells need not be written out.
    const char *lines[] = {
        "",
        ",",
        "a,b,,c",
        "#00000101,\"\",0,B,2,1.000,1,B,1.000,",
        "x,\"a,b\",\"\"\"q\"\"\",y\"z\"w,\"open, to the end",
        "\"\",\"\" tail,pre\"in\"post, \"a\" ,\"",
        " lone \" quote,after",
        "0123456789,abcdefgh,,\"q,r\",s,t,uvwxyz0123456,\"\"\"x\"\"\",,,,,,,,,,end,1.250,",
    };
    for (const CSV::CsvDialect &dialect :
         {CSV::CsvDialect::gradebook(), CSV::CsvDialect::instructor(), CSV::CsvDialect{QLatin1Char(','), false, true}}) {
        // One object is read again for each line, going from long lines to short ones and back.
        // Cells or unquoted text left over from an earlier line would show as a difference from
        // the object made afresh.
        session::SessionFile::CellSpans reused;
        for (const char *text : lines) {
            const QString line = QString::fromUtf8(text);
            const QStringList fields = CSV::CSVFields(line, dialect);
            const session::SessionFile::CellSpans cells(line, dialect);
            reused.read(line, dialect);
            ASSERT_EQ(cells.size(), fields.size()) << text;
            ASSERT_EQ(reused.size(), fields.size()) << text;
            for (int i = 0; i < fields.size(); ++i) {
                EXPECT_EQ(cells.view(i).toString(), fields.at(i)) << text << " cell " << i;
                EXPECT_EQ(reused.text(i), fields.at(i)) << text << " cell " << i;
            }
            // Asking for the cell just past the last gives an empty view, so a reader of short
            // lines need not test the count first.
            EXPECT_TRUE(cells.view(int(fields.size())).isEmpty());
            // Six cells at a time, from every place (past the end too), as one by one.
            for (int first = 0; first <= int(fields.size()); ++first) {
                // Six is the number of cells a question takes in a student line. Starting near the
                // end of the line, the spans that have no cell must come back empty, as view()
                // gives them.
                session::SessionFile::CellSpans::Span six[6];
                cells.views(first, six);
                for (int k = 0; k < 6; ++k)
                    EXPECT_EQ(six[k].view().toString(), cells.view(first + k).toString()) << text << " from " << first;
            }
        }
    }
}

// ---- the reader against loadStudent ----------------------------------------------------------

// Everything a read leaves in a session and its context, as text.
QString recordOf(const Lecture &lecture, const session::SessionContext &context)
{
    QString out;
    // Seventeen significant digits tell any two different doubles apart, so two records that print
    // alike hold the same times and scores.
    auto number = [](double value) { return QString::number(value, 'g', 17); };
    for (int i = 0; i < lecture.pollCount(); ++i) {
        const PollData &p = *lecture.poll(i);
        out += QStringLiteral("poll %1 anonymous %2 selfpaced %3 votes %4\n")
                   .arg(i)
                   .arg(p.AnonymousPolling)
                   .arg(p.bThisIsSelfPaced)
                   .arg(p.iTotalVotes);
        // Remote, Vote and Time are read side by side: one index is one vote, in the order in
        // which the votes were recorded.
        for (int v = 0; v < p.Remote.size(); ++v)
            out += QStringLiteral(" log %1 %2 %3\n").arg(p.Remote.at(v), p.Vote.at(v), number(p.Time[size_t(v)]));
        for (const session::VoteRecord &r : p.Participants)
            out += QStringLiteral(" record %1 %2 %3 %4 %5 %6 %7 %8\n")
                       .arg(r.remoteID, r.firstVote, number(r.firstTime))
                       .arg(r.nTries)
                       .arg(r.version ? QString::number(*r.version) : QStringLiteral("-"), r.vote,
                            r.score ? number(*r.score) : QStringLiteral("-"), number(r.time));
        for (const auto &[label, value] : p.responseCounts.entries())
            out += QStringLiteral(" count %1 %2\n").arg(label, value);
        for (const auto &[label, value] : p.responsePoints.entries())
            out += QStringLiteral(" points %1 %2\n").arg(label, value);
    }
    out += QStringLiteral("participants ") + lecture.participants.list().join(QLatin1Char(' '));
    out += QStringLiteral("\nlabels ") + context.uniqueResponses.list().join(QLatin1Char(' '));
    out += QStringLiteral("\nmultiple ") + lecture.multipleDaviderInfo.join(QLatin1Char(' '));
    return out;
}

// A read records every cell as loadStudent records it, line by line: the golden sessions
// and a file of odd cells (remotes met twice in other cases, negative and blank times, blank
// first answers, versions, the anonymous marker, points met first in a student line, labels
// cut to the significant characters, a remote lent again on a line without answers).
TEST_F(SessionFileTest, ReaderRecordsEveryCellAsLoadStudentDoes)
{
    // A negative time is taken from the clock: the same clock time for both reads.
    fw::ScopedVirtualClock clock{fw::VirtualClock::defaultStartMicroseconds,
                                 fw::Date(2013, 1, 15, 10, 30, 0).totalSeconds()};
    registration.add(QStringLiteral("#00000202"), QStringLiteral("S1"));
    registration.add(QStringLiteral("#00000303"), QStringLiteral("S1"));
    QList<QByteArray> files;
    // The generated sessions are numbered from 00 without gaps, and the first missing number ends
    // the loop. A gap would quietly leave out the files after it, and the count of at least ten
    // guards against finding next to none.
    for (int seed = 0;; ++seed) {
        const QByteArray file = fixture(QStringLiteral("generated/gb-%1.csv").arg(seed, 2, 10, QLatin1Char('0')));
        if (file.isEmpty())
            break;
        files.append(file);
    }
    ASSERT_GE(files.size(), 10);
    files.append(fixture(QStringLiteral("L1301151030.csv")));
    files.append(sessionFile(
        {"Q|MC|16", "R|AN|2", "S|NU|8", "T|MC|16|YY"},
        {"#00000202,\"\",0,b,2,7.000,3,a,1.000,Long answer,0,-2.000,2,,0,x ,0,3.000,1,,0.000,B,0,1.000,1,B,1.000,",
         "#00000303,\"\",0,B,0,4.000,1,,0,long ANSWER,1.5,1.000,1,Long,1.000,123456789,0,1.000,4,12,-1.000,,,,,,,",
         "#00000202,\"\",0,A | 1,0,2.000,2,A|x,1.000,%AP%,0,1.000,1,%AP%,1.000,42,0,,1,,,B,0,1.000,1,B,1.000,",
         "#00000101,\"#S7\",0,C,0,4.000,0,C,1.000,LONG,0,1.000,2,,1.000, ,,,,,,A,0,1.000,1,A,1.000,",
         "00000101,\"\",0,C,0,4.000,250,D,1.000,,,,,,,42 ,0,1.000,2,41,1.000,",
         "#00000404,\"S9\",0,A,0,1.000,1,A,1.000,",
         "#00000404,\"S8\",0,,,,,,",
         "#00000505,\"S8\",0,B,0,1.000,1,B,1.000,",
         // Short cells of each length that differ in one character only.
         "#00000606,\"\",0,abcdefg,0,1.250,1,abcdef,1.250,abcde,0,12.345,2,abXde,1.2345,ab,0,1.5,1,ba,1.5,x,0,7,3,y,7,",
         "#00000707,\"\",0,abcXefg,0,1.520,1,abcXef,1.520,abXde,0,12.354,2,abcde,1.2354,ba,0,5.1,1,ab,5.1,y,0,7,1,x,7,"}));

    for (const QByteArray &file : files) {
        const QString text = QString::fromUtf8(file);
        context.uniqueResponses.clear();
        // The comma operator writes the file first and then yields the ID, so the file is there
        // when the constructor reads it.
        const Lecture read(context, (writeSessionFile(QStringLiteral("L1301151030.csv"), file),
                                     QStringLiteral("L1301151030")));
        // Has to be taken before the labels are cleared for the second read, since recordOf() also
        // writes out the context's list of labels.
        const QString wanted = recordOf(read, context);

        context.uniqueResponses.clear();
        // No file exists under this ID, so the Lecture starts empty and the calls below fill it
        // one line at a time.
        Lecture cellByCell(context, QStringLiteral("L1301151031"));
        const QStringList lines = session::SessionFile::lines(text);
        ASSERT_GT(lines.size(), 5);
        QStringList responses, students;
        // Sorts the lines after the heading into response lines and student lines as the reader
        // does. Response lines are trimmed and student lines handed on as they stand, because
        // blanks may belong to their cells.
        for (int i = 5; i < lines.size(); ++i) {
            if (fw::startsWith(fw::trim(lines.at(i)), QStringLiteral("Response")))
                responses.append(fw::trim(lines.at(i)));
            else if (!fw::trim(lines.at(i)).isEmpty())
                students.append(lines.at(i));
        }
        cellByCell.loadQuestions(session::SessionFile::cells(lines.at(1)));
        cellByCell.loadCorrects(session::SessionFile::cells(lines.at(4)));
        for (int i = 0; i < responses.size(); ++i)
            cellByCell.loadCounts(session::SessionFile::cells(responses.at(i)), i);
        for (const QString &line : students)
            cellByCell.loadStudent(session::SessionFile::cells(line));
        cellByCell.loadScoring(session::SessionFile::cells(lines.at(0)));
        EXPECT_EQ(recordOf(cellByCell, context), wanted) << text.left(200).toStdString();
    }
}

// ---- the bytes writer ------------------------------------------------------------------------

TEST(SessionFileBytes, CellsAreTheBytesOfTheTextCells)
{
    namespace SF = session::SessionFile;
    // The five-character text is given its length because the NUL in it would otherwise end it. In
    // the texts with half pairs, what is written depends on the neighbours left after quotes are
    // dropped, so encoding cannot be done before the dropping.
    const QStringList texts = {
        QString(), QStringLiteral("A"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
        QStringLiteral("two\r\nlines"), QString::fromUtf16(u"nul\0x", 5), QStringLiteral("na\u00efve, too"),
        QString::fromUtf16(u"\xD83D\xDE00"),       // a pair
        QString::fromUtf16(u"\xD83D\"\xDE00,"),    // a pair once the quote is left out
        QString::fromUtf16(u"lone \xD800 high"),   // written as U+FFFD
        QString::fromUtf16(u"byte \xDCE9,"),       // an escaped byte stays that byte
    };
    for (const QString &text : texts) {
        // Writes the same text as a plain and as a quoted cell into one writer and compares with
        // the string versions encoded afterwards. The two routes must agree for texts that do and
        // do not need quotes.
        SF::ByteWriter out;
        out.appendTextCell(text);
        out.append(',');
        out.appendQuotedCell(text);
        EXPECT_EQ(out.take(), fw::encodeUtf8(SF::textCell(text) + QLatin1Char(',') + SF::quotedCell(text)))
            << text.toStdString();
    }

    SF::ByteWriter numbers;
    // The smallest long long has no positive counterpart, so a writer that simply negated the
    // value before taking its digits would overflow.
    for (const long long value : {0LL, 7LL, -5LL, 2147483647LL, -2147483648LL, std::numeric_limits<long long>::min()})
        numbers.appendInteger(value), numbers.append(' ');
    EXPECT_EQ(numbers.take(), QByteArray("0 7 -5 2147483647 -2147483648 -9223372036854775808 "));

    SF::ByteWriter timeCells;
    // 1/60 stands twice, with a very long number in between, so the second writing may come from a
    // kept value and must still give the same cell.
    for (const double seconds : {0.0, -0.0, 1.0 / 60, 12.25, 1e300, 1.0 / 60})
        timeCells.appendFixed(seconds, 3), timeCells.append(' ');
    QString expected;
    for (const double seconds : {0.0, -0.0, 1.0 / 60, 12.25, 1e300, 1.0 / 60})
        expected += SF::voteTime(seconds) + QLatin1Char(' ');
    EXPECT_EQ(timeCells.take(), fw::encodeUtf8(expected));

    // Values kept from earlier cells: the same value under other decimals, and more values
    // than the writer keeps, each written again.
    SF::ByteWriter again;
    std::vector<std::string> wanted;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 1500; ++k) {
            const double value = k % 3 == 0 ? -k / 60.0 : k / 60.0;
            // Changing the decimals and changing them back shows that a kept value is known by its
            // decimals too: for k = 1 the cells are 0.017, 0.02 and 0.017. The second round meets
            // the same values after many others have passed through.
            for (const int decimals : {3, 2, 3}) {
                again.appendFixed(value, decimals);
                again.append(' ');
                wanted.push_back(fw::formatFixed(value, decimals));
            }
        }
    }
    const QList<QByteArray> written = again.take().split(' ');
    // Each cell is followed by a blank, so splitting leaves one empty piece at the end.
    ASSERT_EQ(written.size(), qsizetype(wanted.size()) + 1);
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (written.at(qsizetype(i)).toStdString() != wanted[i]) {
            // Reports the first cell that differs and stops. With 9000 cells, one mistake in the
            // keeping of values could otherwise fill the log.
            ADD_FAILURE() << "cell " << i << ": " << written.at(qsizetype(i)).toStdString() << " for " << wanted[i];
            break;
        }
    }
}

TEST(SessionFileBytes, RemotesAreFoundWithoutRegardToCase)
{
    const QStringList remotes = {QStringLiteral("#00000101"), QStringLiteral("#AbCdEf123456"),
                                 QStringLiteral("Stra\u00dfe"), QStringLiteral("\u212Aelvin"), QStringLiteral("@[`{")};
    session::SessionFile::StudentBlocks blocks(remotes, 2);
    const std::vector<std::pair<QString, int>> cases = {
        {QStringLiteral("#00000101"), 0},     {QStringLiteral("#abcdef123456"), 1}, {QStringLiteral("#ABCDEF123456"), 1},
        {QStringLiteral("STRASSE"), -1},      {QStringLiteral("STRA\u00dfE"), 2},  {QStringLiteral("kELVIN"), 3},
        {QStringLiteral("@[`{"), 4},          {QStringLiteral("`{@["), -1},        {QStringLiteral("#0000010"), -1},
        {QString(), -1},
    };
    for (const auto &[remote, position] : cases)
        EXPECT_EQ(blocks.position(remote), position) << remote.toStdString();
    // A remote that shares the characters of a listed one is that remote only over its
    // whole length.
    EXPECT_EQ(blocks.position(QString(remotes.at(1))), 1);
    // fromRawData() copies nothing, so this string begins at the very same address as the listed
    // remote but is shorter. Comparing addresses alone would take it for the remote.
    EXPECT_EQ(blocks.position(QString::fromRawData(remotes.at(1).constData(), 7)), -1);
    EXPECT_EQ(blocks.position(QString::fromRawData(remotes.at(0).constData(), 8)), -1);
}

// The remotes' lines written from the blocks are the lines the text builders make, in the
// order given.
TEST(SessionFileBytes, StudentLinesAreTheTextBuildersLines)
{
    namespace SF = session::SessionFile;
    const QStringList remotes = {QStringLiteral("#00000101"), QStringLiteral("#00000202"), QStringLiteral("#00000303"),
                                 QStringLiteral("#00000404"), QStringLiteral("#00000505")};
    constexpr int kQuestions = 3;
    const QString anonymous = QStringLiteral("Anonymous, kept");
    struct Vote
    {
        int remote;
        int question;
        QString vote;
        QString firstVote; // null: the record's own answer
        double time;
        double firstTime;
        int tries;
    };
    const QString shared = QStringLiteral("B");
    // The votes leave some blocks empty and include numbers, texts that need quotes, times that
    // round to 0.000 and times with some forty digits. The same string object is used for several
    // B answers, so answers that share their characters occur beside ones that do not.
    const std::vector<Vote> votes = {
        {0, 0, shared, QString(), 1.5, 1.5, 1},
        {0, 1, QStringLiteral("na\u00efve, too"), QStringLiteral("say \"hi\""), 2.25, 0.125, 3},
        {1, 2, QStringLiteral("42"), QString(), 1e-4, 1234567.0625, 2},
        {2, 0, shared, QString(), 0, -0.0, 1},
        {2, 1, QStringLiteral("two\r\nlines"), QString(), 7, 7, 1},
        {3, 2, QStringLiteral("42"), QStringLiteral("41"), 9.999, 9.9995, 2},
        {3, 0, QStringLiteral("C"), QString(), 1e40, 1e40, 12}, // a time longer than its room, copied
        {1, 0, shared, QString(), 2.5, 1e40, 2},                // a first time longer than its room
        {4, 0, QStringLiteral("b"), QString(), 0.0005, 0.0005, 1},
        {4, 2, QStringLiteral("an answer too long to be kept beside its score"), QString(), 3.5, 2, 2},
    };
    // Given its full size at once and not grown later, so the pointers to its elements taken below
    // stay valid.
    std::vector<session::VoteRecord> records(votes.size());
    for (size_t k = 0; k < votes.size(); ++k) {
        session::VoteRecord &record = records[k];
        record.remoteID = remotes.at(votes[k].remote);
        record.vote = votes[k].vote;
        record.firstVote = votes[k].firstVote.isNull() ? record.vote : votes[k].firstVote;
        record.time = votes[k].time;
        record.firstTime = votes[k].firstTime;
        record.nTries = votes[k].tries;
    }
    auto score = [](const session::VoteRecord &r) { return r.vote == QStringLiteral("42") ? 2.5 : 1.0; };
    // Handed to the blocks by address further down, so it has to live at least as long as they do.
    const QByteArray anonymousCell = fw::encodeUtf8(SF::textCell(anonymous));

    // The text builders' lines (question 1 anonymous), in the order given.
    const std::vector<SF::StudentBlocks::Line> lines = {
        {4, QStringLiteral("#00000505"), QString()},
        {0, QStringLiteral("#00000101"), QStringLiteral("S1, \"first\"")},
        {1, QStringLiteral("moved,remote"), QStringLiteral("S\u00e9")},
        {2, QStringLiteral("#00000303"), QString()},
        {3, QStringLiteral("#00000404"), QStringLiteral("S4")},
    };
    QString wanted;
    // The position says which remote's answers go into a line, while the remote written at its
    // start is a text of its own: position 1 is written as "moved,remote". Position 4 comes first,
    // so the order of the lines is the caller's too.
    for (const SF::StudentBlocks::Line &line : lines) {
        double sum = 0;
        QString blocks;
        for (int q = 0; q < kQuestions; ++q) {
            const session::VoteRecord *found = nullptr;
            for (size_t k = 0; k < votes.size(); ++k) {
                if (votes[k].remote == line.position && votes[k].question == q)
                    found = &records[k];
            }
            if (!found) {
                SF::appendEmptyStudentBlock(blocks);
                continue;
            }
            // The total is gathered over the questions but stands before the blocks in the line,
            // so the blocks are built apart and added after it. For position 1 it is 2.5 for "42"
            // and 1 for B, 3.5 in all.
            sum += score(*found);
            // For the anonymous question both answers are replaced by the marker. Its score, times
            // and tries are written as usual, and the score counts towards the total.
            const bool hidden = q == 1;
            SF::appendStudentBlock(blocks, hidden ? anonymous : found->vote, SF::generalNumber(score(*found)),
                                   SF::voteTime(found->time), SF::integer(found->nTries),
                                   hidden ? anonymous : found->firstVote, SF::voteTime(found->firstTime));
        }
        SF::appendStudentLineStart(wanted, line.remote, line.student, SF::generalNumber(sum));
        wanted += blocks;
        SF::appendLineEnd(wanted);
    }

    SF::StudentBlocks blocks(remotes, kQuestions);
    blocks.setAnonymousCell(1, &anonymousCell);
    for (int q = 0; q < kQuestions; ++q) {
        for (size_t k = 0; k < records.size(); ++k) {
            if (votes[k].question != q)
                continue;
            const int at = blocks.position(records[k].remoteID);
            // Scores are kept separately for each question, since the same answer may be worth
            // something else in another. The result is a reference into that store and is used up
            // before the next answer is looked up.
            const SF::AnswerScores::Scored &scored = blocks.scores(q).of(records[k], score);
            blocks.sum(at) += scored.score;
            blocks.set(at, q, records[k], scored);
        }
    }
    SF::ByteWriter out;
    // The lines must go after what the writer already holds and not replace it.
    out.append(QLatin1StringView("head\r\n"));
    blocks.appendLines(out, lines);
    EXPECT_EQ(out.take(), QByteArray("head\r\n") + fw::encodeUtf8(wanted));

    // Handed on while written, a piece as soon as a byte is due: whole lines, in order.
    SF::ByteWriter handing;
    QByteArray pieces;
    int count = 0;
    // With a limit of 1 byte a piece is due as soon as anything is there, yet pieces end at line
    // ends. Five lines make five calls, so the heading goes out together with the first line.
    handing.handOn(
        [&](QByteArrayView piece) {
            EXPECT_TRUE(piece.endsWith("\r\n"));
            pieces += piece;
            ++count;
        },
        1);
    handing.append(QLatin1StringView("head\r\n"));
    blocks.appendLines(handing, lines);
    EXPECT_EQ(count, int(lines.size()));
    // The writer keeps what it has handed on: take() still returns the whole text, and the pieces
    // put together must equal it.
    EXPECT_EQ(pieces, handing.take());
}

// Counts how often the scoring function is called, since a kept score has to be found again by the
// exact answer and the version. The version is part of the key, as the same answer may be right in
// one version and wrong in another.
TEST(SessionFileBytes, EachAnswerAndVersionIsScoredOnce)
{
    session::SessionFile::AnswerScores scores;
    int asked = 0;
    auto score = [&](const session::VoteRecord &record) {
        ++asked;
        return record.vote == QStringLiteral("A") ? 1.5 : 2.0 + record.version.value_or(0);
    };
    session::VoteRecord record;
    for (const char *vote : {"A", "B", "A", "a", "B"}) {
        record.vote = QString::fromLatin1(vote);
        scores.of(record, score);
    }
    EXPECT_EQ(asked, 3); // "A", "B", "a": told apart exactly
    record.vote = QStringLiteral("B");
    record.version = 3;
    // B in version 3 is new and scores 2 + 3 = 5. A without a version was scored before and is
    // found again, so the calls go from 3 to 4 and no further.
    EXPECT_EQ(scores.of(record, score).cell, QByteArray("5"));
    record.vote = QStringLiteral("A");
    record.version.reset();
    EXPECT_EQ(scores.of(record, score).cell, QByteArray("1.5"));
    EXPECT_EQ(asked, 4);
    // Many answers: the table grows and keeps every score.
    for (int i = 0; i < 200; ++i) {
        record.vote = QString::number(i);
        EXPECT_EQ(scores.of(record, score).score, 2.0);
    }
    // The second pass over the 200 answers must add no call, which gives 4 + 200 = 204. An entry
    // lost while the table grew would be scored again and raise the number.
    for (int i = 0; i < 200; ++i) {
        record.vote = QString::number(i);
        scores.of(record, score);
    }
    EXPECT_EQ(asked, 204);
    // Short answers are told apart by their length and version too, not by their first units
    // alone (a NUL unit, a fifth unit).
    session::SessionFile::AnswerScores units;
    int counted = 0;
    auto byText = [&](const session::VoteRecord &r) {
        ++counted;
        return double(r.vote.size() + 10 * r.version.value_or(0));
    };
    // Four different texts, some of them given twice, each with and without a version, make the 8
    // calls counted below. The scoring function uses the length, so "A" and "A" with a NUL after
    // it give 1 and 2, and a mix-up would show in the score as well.
    const std::vector<std::pair<QString, double>> answers = {
        {QStringLiteral("A"), 1},       {QString(QStringLiteral("A")) + QChar(0), 2}, {QStringLiteral("ABCD"), 4},
        {QStringLiteral("ABCDE"), 5},  {QStringLiteral("ABCD"), 4},                  {QString(QStringLiteral("A")) + QChar(0), 2},
        {QStringLiteral("A"), 1},
    };
    for (const auto &[vote, wanted] : answers) {
        record.vote = vote;
        record.version.reset();
        EXPECT_EQ(units.of(record, byText).score, wanted) << vote.size();
        record.version = 1;
        EXPECT_EQ(units.of(record, byText).score, wanted + 10) << vote.size();
    }
    EXPECT_EQ(counted, 8);
    record.version.reset();

    // An answer that shares a scored answer's characters is that answer only with its
    // version and over its whole length.
    session::SessionFile::AnswerScores shared;
    int scored = 0;
    auto byLength = [&](const session::VoteRecord &r) {
        ++scored;
        return double(r.vote.size() + 10 * r.version.value_or(0));
    };
    const QString kept = QStringLiteral("B,C");
    record.vote = kept;
    record.version.reset();
    EXPECT_EQ(shared.of(record, byLength).cell, QByteArray("3"));
    record.version = 4;
    // Three characters and version 4 give 3 + 40 = 43, although the answer's characters are the
    // very ones scored just before without a version.
    EXPECT_EQ(shared.of(record, byLength).cell, QByteArray("43"));
    record.version.reset();
    // Starts at the same address as the kept answer but covers one character only. It has to be
    // scored by itself and give 1, not the 3 of the whole text, after which the whole text is
    // found again without a call.
    record.vote = QString::fromRawData(kept.constData(), 1);
    EXPECT_EQ(shared.of(record, byLength).cell, QByteArray("1"));
    record.vote = kept;
    EXPECT_EQ(shared.of(record, byLength).cell, QByteArray("3"));
    EXPECT_EQ(scored, 3);
}

} // namespace
