// The session file reader: header tokens, times, accepted answers, response and student
// lines, and the mended faults (no doubled counts on resume, deleted correct answers,
// damaged files, bounded tries).
#include "LectureTestSupport.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/SessionFileFormat.h"
#include "common/session/WebAnswering.h"

using instructor::Lecture;
using instructor::PollData;

namespace {

using sessiontest::sessionFile;

// Writes small session files and reads them back through the session's constructor, then checks
// the polls, counts, participants, loans and messages that come out. The sessionFile helper builds
// the bytes from question headers, response or student lines, correct answers and a scoring line,
// and some tests then replace parts of them to get odd or damaged files. Settings, registrations,
// the clock and answer key files have to be in place before the read, as the constructor does all
// the work. Towards the end, sessions are also saved and resumed, to check that counts and logs
// carry on.
class SessionReaderTest : public lecturetest::LectureFixture
{
protected:
    // Always uses the same ID, so a second read in one test replaces the file of the first. The
    // session returned is not made the current one.
    std::unique_ptr<Lecture> read(const QByteArray &bytes)
    {
        writeSessionFile(QStringLiteral("L1103151030.csv"), bytes);
        return reread();
    }
};

TEST_F(SessionReaderTest, HeaderTokens)
{
    // AP is found before or after MC, whereas " MC" with its leading blank is not taken as a type.
    // A header with an empty name gets a default one.
    auto lecture = read(sessionFile({"Q3|NU|3|YY", "Q1|AP|MC", "Q1|MC|AP", "Q2|key*4", "Q2|SPP", "Q2| MC", "|AN|16"},
                                    {""}));
    ASSERT_EQ(lecture->pollCount(), 7);
    // "YY" marks the question as deleted, and the digits in front of it are still read.
    const PollData &deleted = *lecture->poll(0);
    EXPECT_EQ(deleted.Name, QStringLiteral("Q3"));
    EXPECT_EQ(deleted.PollType, QStringLiteral("NUMERIC"));
    EXPECT_TRUE(deleted.Deleted);
    EXPECT_EQ(deleted.significantchars, 3);
    EXPECT_EQ(deleted.SignificantDigits, 3);
    for (int i : {1, 2}) {
        EXPECT_TRUE(lecture->poll(i)->AnonymousPolling);
        EXPECT_EQ(lecture->poll(i)->PollType, QStringLiteral("MULTIPLE"));
        // The anonymous mark goes to two places, the poll and the context's table by question
        // index, and both have to agree.
        EXPECT_TRUE(context.anonymousFlag(i));
    }
    EXPECT_EQ(lecture->poll(3)->key, 4);
    for (int i : {4, 5}) {
        EXPECT_EQ(lecture->poll(i)->PollType, QString());
        EXPECT_EQ(lecture->poll(i)->Name, QStringLiteral("Q2"));
    }
    EXPECT_TRUE(lecture->poll(6)->Name.startsWith(QStringLiteral("Question ")));
    EXPECT_TRUE(lecture->poll(6)->bResumedSession);
    // After reading, the index stands at the number of questions read.
    EXPECT_EQ(context.QuestionIDX, 7);
}

TEST_F(SessionReaderTest, ShortFilesAndPartialGroups)
{
    // The heading lines alone make no poll. One further line is enough, even an empty one, which
    // is what the {""} in other tests supplies.
    QByteArray five = sessionFile({"Q1|MC"}, {});
    EXPECT_EQ(read(five)->pollCount(), 0);

    // A header line whose last group lacks a cell makes no poll of it.
    QByteArray cut = sessionFile({"Q1|MC", "Q2|MC"}, {""});
    // Takes the closing Time cell from the second group only, so the first question is still
    // complete and is the one poll made.
    cut.replace("\"Q2|MC\", Score, Final Answer Time, Number of Attempts, First Response, Time",
                "\"Q2|MC\", Score, Final Answer Time, Number of Attempts, First Response");
    EXPECT_EQ(read(cut)->pollCount(), 1);
}

TEST_F(SessionReaderTest, ScoringTimesAndCorrectAnswers)
{
    // A day other than the one in the session ID, so the start date expected below can only have
    // come from the clock.
    clock->setNowSeconds(lecturetest::at(2011, 4, 2, 8, 0));
    // The answers go to the questions in order: "b" is choice 2, "Deleted_B" is choice 2 of a
    // deleted question, and "3.5|7" is two accepted answers. "AB" is no single choice and gives 0,
    // and " x " loses its blanks.
    QByteArray bytes = sessionFile({"Q1|MC", "Q2|MC", "Q3|NU|3", "Q4|AN", "Q5|MC", "Q6|AN"}, {""},
                                   {"b", "Deleted_B", "3.5|7", "", "AB", " x "},
                                   "Scoring, Performance = -1, Participation = 2.5, Min Reply = 3, Min Correct = 2, A=B");
    // Fills in the start time of the first question only; the second keeps an empty cell and
    // therefore has no start date.
    bytes.replace("Start Time, , , , , , , , ", "Start Time, , , 10:15:30, , , , , ");
    auto lecture = read(bytes);
    ASSERT_EQ(lecture->pollCount(), 6);
    EXPECT_EQ(lecture->poll(0)->StartDate, fw::Date(2011, 4, 2, 10, 15, 30)); // on the day of reading
    EXPECT_FALSE(lecture->poll(1)->StartDate.has_value());
    EXPECT_EQ(lecture->poll(0)->correctAnswer(), 2);
    // A deleted question keeps its correct answer.
    EXPECT_TRUE(lecture->poll(1)->Deleted);
    EXPECT_EQ(lecture->poll(1)->correctAnswer(), 2);
    EXPECT_EQ(lecture->poll(2)->CorrectAnswersV2, (QStringList{"3.5", "7"}));
    // The correct-answer line brings no points, and without response lines they stay at 0.
    EXPECT_EQ(lecture->poll(2)->CorrectAnswersV2Points, (std::vector<double>{0, 0}));
    EXPECT_TRUE(lecture->poll(3)->CorrectAnswersV2.isEmpty());
    EXPECT_EQ(lecture->poll(4)->correctAnswer(), 0);
    EXPECT_EQ(lecture->poll(5)->CorrectAnswersV2, QStringList{"x"});

    // A maximum of -1 goes together with the point limit "Sum".
    EXPECT_EQ(lecture->maximumPerformancePoints(), -1);
    EXPECT_EQ(lecture->pointLimit(), QStringLiteral("Sum"));
    EXPECT_EQ(lecture->participationPoints, 2.5);
    EXPECT_EQ(lecture->minimumCorrect, 2);
    EXPECT_EQ(lecture->mMinParticipation, -1); // "Min Reply" is not read back
    // From "A=B" only the part behind the equals sign is kept as the name.
    EXPECT_EQ(lecture->storedName(), QStringLiteral("B"));
}

TEST_F(SessionReaderTest, ResponseLines)
{
    // The points in a response line include this any-answer point, so the reader takes it off
    // again.
    settings["PerformanceAnyChoice"] = "1";
    // Each question's group gives the count first and then the points. For Q1 the first line has
    // count 3 and points 4, and 4 less 1 leaves 3. The second "Response A" adds a bin with count
    // 5, but its 6 points do not replace the first. "ResponseB" without the blank makes no bin.
    auto lecture = read(sessionFile({"Q1|MC", "Q2|NU|16"},
                                    {"Response A, , ,3,4, , , , ,0,9, , , , ,",
                                     "Response A, , ,5,6, , , , ,0,0, , , , ,",
                                     "ResponseB, , ,3,1, , , , ,0,0, , , , ,",
                                     "Response 42, , , 0 ,0, , , , ,5,3.7, , , , ,"},
                                    {"", "42|43"}));
    const PollData &mc = *lecture->poll(0);
    EXPECT_EQ(mc.Points[1], 3);
    EXPECT_EQ(mc.Counts[1], 0); // counts of a question that was not anonymous come from its votes
    EXPECT_EQ(mc.Points[2], 0);
    ASSERT_EQ(mc.PollingAggregatesA.size(), 2u); // one bin per line
    EXPECT_EQ(mc.PollingAggregatesA[1].Count, 5);

    const PollData &nu = *lecture->poll(1);
    // Only "Response 42" has a count above 0 in the second group, so the other lines make no bin
    // for this question.
    ASSERT_EQ(nu.PollingAggregatesA.size(), 1u);
    EXPECT_EQ(nu.PollingAggregatesA[0].VoteValue, QStringLiteral("42"));
    EXPECT_EQ(nu.PollingAggregatesA[0].Count, 5);
    // For 42 the cell 3.7 is cut to 3, and less 1 that gives 2; 43 has no response line and stays
    // at 0.
    EXPECT_EQ(nu.CorrectAnswersV2Points, (std::vector<double>{2, 0})); // whole part less the any-answer point
}

TEST_F(SessionReaderTest, StudentLines)
{
    // Two remotes for one student, which is what brings about the message checked at the end.
    registration.add("#00000101", "S1");
    registration.add("#00000202", "S1");
    // Behind the remote, the loan and one more cell, each question has six cells: last vote,
    // score, its time, tries, first vote and its time. The late "Response B" line and the empty
    // line do not end the reading, as the two remotes after them are still read.
    auto lecture = read(sessionFile({"Q1|MC", "Q2|MC", "Q3|AN"},
                                    {"Response A, , ,1,1, , , , ,0,0, , , , ,, , , , , ,",
                                     "#0A1B2C99,,0,A,1,4.2,1,A,4.2,C,0,9.0,3,A,4.2,,,,,,,",
                                     "ABCDEFGHIJKL,\"S123\",0,,,,,,,,,,,,,,,,,,,",
                                     "#ABCDEFGHIJKL,,0,,,,,,,B,2,1,0,B,1,%ap%,0,1,1,%AP%,1,",
                                     "Response B, , ,1,1",
                                     "",
                                     "#00000101,,0,A,0,1,1,A,1,,,,,,,,,,,,,",
                                     "#00000202,,0,A,0,1,1,A,1,,,,,,,,,,,,,"}));
    // A remote is not kept as written: its cell is turned into a number and back into an ID, so
    // the lookup has to take the same way.
    const QString rebuilt = DaviderChecksum::normalisedRemoteID(DaviderChecksum::numericRemoteID("#0A1B2C99"));
    const PollData &q1 = *lecture->poll(0);
    const auto *r = q1.Participants.find(rebuilt);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->vote, QStringLiteral("A"));
    EXPECT_EQ(r->time, 4.2);
    EXPECT_EQ(r->score, 1);
    EXPECT_EQ(r->nTries, 1);

    // Tries 3: the first vote once, the last vote twice.
    const PollData &q2 = *lecture->poll(1);
    // Slot 0 of the log is an empty filler, so the votes start at 1.
    EXPECT_EQ(q2.Vote.mid(1, 3), (QStringList{"A", "C", "C"}));
    EXPECT_EQ(q2.Participants.find(rebuilt)->nTries, 3);
    // The two replayed C votes count once, since the counts hold one latest vote per remote.
    EXPECT_EQ(q2.Counts[3], 1);

    // A loan without votes: the loan stays, the remote is no participant.
    EXPECT_EQ(lecture->loanRemotes.studentFor("ABCDEFGHIJKL"), QStringLiteral("S123"));
    EXPECT_FALSE(lecture->participants.contains("ABCDEFGHIJKL"));

    // Score 2 with tries 0; "%ap%" read as "L".
    const auto *web = q2.Participants.find("#ABCDEFGHIJKL");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->score, 2);
    // A score above 0 keeps the tries cell as it stands; without a score, 0 tries would be raised
    // to 1.
    EXPECT_EQ(web->nTries, 0);
    EXPECT_EQ(lecture->poll(2)->Participants.find("#ABCDEFGHIJKL")->vote, QStringLiteral("L"));

    // A student answering from two remotes is told about once the second line is read.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("S1 participated in this lecture (3/15/11) using more than one "
                                               "remote.\n\nThis could lead to scoring inconsistancies."));
    // The rebuilt remote, the web remote and the two remotes of S1. The web ID with "#" is another
    // remote than the lent one without it.
    EXPECT_EQ(lecture->participants.count(), 4);
}

// Lines are read in order even where they meet again: a remote's second line goes on from its
// first in every question, and an answer that no question took does not make a student's
// remote count as answered.
TEST_F(SessionReaderTest, RepeatedRemoteLinesAndUntakenAnswers)
{
    registration.add("#00000101", "S1");
    registration.add("#00000202", "S1");
    // Both remotes belong to S1, but X is not taken by the choice question, so only the second
    // counts as answered and no message is due.
    auto lecture = read(sessionFile({"Q1|MC", "Q2|AN"},
                                    {"#00000101,,0,X,0,1,1,X,1,,,,,,,",
                                     "#00000202,,0,B,0,2,2,A,1,42,0,3,1,42,3,",
                                     "#00000202,,0,c,0,5,1,c,5,41,0,6,2,40,4,",
                                     "#00000303,,0,A,0,1,1,A,1,"}));
    EXPECT_TRUE(messages.isEmpty());
    const PollData &q1 = *lecture->poll(0);
    EXPECT_EQ(q1.Participants.find("#00000101"), nullptr);
    const auto *r = q1.Participants.find("#00000202");
    ASSERT_NE(r, nullptr);
    // The first line replays A and B, the second adds c. That makes three tries, with the first
    // vote from the first line and the last vote from the second.
    EXPECT_EQ(r->firstVote, QStringLiteral("A"));
    EXPECT_EQ(r->vote, QStringLiteral("c"));
    EXPECT_EQ(r->nTries, 3);
    // Slot 1 is the A of the last remote and slot 3 the c; the earlier A and B of the repeated
    // remote have been taken back.
    EXPECT_EQ(q1.Counts, (std::vector<std::int32_t>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(q1.Vote, (QStringList{"", "X", "A", "B", "c", "A"}));
    const auto *typed = lecture->poll(1)->Participants.find("#00000202");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->firstVote, QStringLiteral("42"));
    EXPECT_EQ(typed->vote, QStringLiteral("41"));
    EXPECT_EQ(typed->nTries, 3);
    // The first line gives 42 once. The second has 2 tries, so its first answer 40 is followed by
    // its last answer 41.
    EXPECT_EQ(lecture->poll(1)->Vote, (QStringList{"", "42", "40", "41"}));
    // The remote whose X was not taken is still a participant of the session.
    EXPECT_EQ(lecture->participants.count(), 3);
}

// Each cell of a student line reads as the program's tokenizer splits it and as the number
// and remote rules read it: quoted cells, stray quotes, blanks, long and odd numbers, IDs in
// every case and form.
// A loan on a later line gives a remote that answered to another student, who is then told
// about on that line and on the line of a remote of their own.
TEST_F(SessionReaderTest, ALoanMovesAnAnsweredRemoteToItsStudent)
{
    registration.add("#00000101", "S1");
    registration.add("#00000404", "S2");
    auto lecture = read(sessionFile({"Q|MC"}, {"#00000101,,0,A,0,1,1,A,1,",
                                               "#00000101,S2,0,B,0,2,1,B,2,",
                                               "#00000404,,0,C,0,1,1,C,1,"}));
    ASSERT_EQ(messages.size(), 2);
    for (const QString &message : messages)
        EXPECT_TRUE(message.startsWith(QStringLiteral("S2 participated in this lecture"))) << message.toStdString();
    // The second line of the lent remote moves its vote from A to B, so with the C of the other
    // remote only slots 2 and 3 are filled.
    EXPECT_EQ(lecture->poll(0)->Counts, (std::vector<std::int32_t>{0, 0, 1, 1, 0, 0}));
}

TEST_F(SessionReaderTest, StudentCellsReadByTheProgramsRules)
{
    namespace SF = session::SessionFile;
    // Each line has a single question, so cells 3 to 8 are last vote, score, time, tries, first
    // vote and first time.
    const char *lines[] = {
        "#0a1b2c99,\"Lent, 1\",0,42,1,4.20,2,41,0.3,",
        " #0A1B2C36 ,\"\",0,\"4,2\",0,0.016666666666666666,1,\"4,2\",0.016666666666666666,",
        "#GGGGGGGG,,0,4\"2\",0,1e1,3, 40 ,.5,",
        "ABCDEFGHIJKL,S1,0,\"42\"x,2,007,12345678901234567,41,1234567890123456,\"junk",
        "#123,,0,x,0,  3,1,x,3,",
        "#00000101,,0, 4 2 ,2.5,10.,2,4 2,0x10,",
        "#00000102,,0,y,.,1.2.3,2,y,123456789012345.,",
    };
    for (const char *text : lines) {
        auto lecture = read(sessionFile({"Q|AN"}, {text}));
        // The expected values are worked out with the shared cell and number functions, so the
        // test holds the reader to their rules and not to fixed results. A change in those
        // functions moves both sides.
        const QStringList cells = SF::cells(QString::fromUtf8(text), CSV::CsvDialect::instructor());
        const QString cell = cells.at(0).trimmed();
        // Only a cell that is exactly a web ID stays as it is; anything else goes through the
        // number, which also gives odd cells such as "#GGGGGGGG" an ID.
        const QString remote = session::isWebID(cell, session::WebIDRule::exactly())
                                   ? cell
                                   : DaviderChecksum::normalisedRemoteID(DaviderChecksum::numericRemoteID(cell));
        ASSERT_EQ(lecture->participants.list(), QStringList{remote}) << text;
        EXPECT_EQ(lecture->loanRemotes.studentFor(remote), cells.at(1).trimmed()) << text;
        const auto *r = lecture->poll(0)->Participants.find(remote);
        ASSERT_NE(r, nullptr) << text;
        const double score = SF::number(cells.at(4));
        const int tries = SF::wholeNumber(cells.at(6));
        // With one try only the first answer is replayed, so it is also the latest vote. The
        // last-vote cell comes into play from two tries on: the first line has 42 with 2 tries
        // behind the first answer 41, and so ends at 42. The time below follows the same rule.
        EXPECT_EQ(r->vote, tries > 1 ? cells.at(3).trimmed() : cells.at(7).trimmed()) << text;
        EXPECT_EQ(r->firstVote, cells.at(7).trimmed()) << text;
        EXPECT_EQ(r->time, tries > 1 ? SF::number(cells.at(5)) : SF::number(cells.at(8))) << text;
        EXPECT_EQ(r->firstTime, SF::number(cells.at(8))) << text;
        EXPECT_EQ(r->score.value_or(0), score > 0 ? score : 0) << text;
        // Where a score is stored or the cell is above 100, the tries are set from the cell.
        // Otherwise they come from the votes replayed, of which there is at least one, so 0 or
        // less ends as 1.
        EXPECT_EQ(r->nTries, score > 0 || tries > 100 ? tries : std::max(std::min(tries, 100), 1)) << text;
    }
}

TEST_F(SessionReaderTest, AnswerKeysAreLoadedInOrder)
{
    // Key files are numbered from 0 and loading ends at the first gap. With no file 1, file 2 is
    // left out and one key is loaded.
    writeSessionFile("L1103151030-0.spp", "AKCSV\r\n1,A,1\r\n");
    writeSessionFile("L1103151030-2.spp", "AKCSV\r\n1,B,1\r\n");
    auto lecture = read(sessionFile({"Q1|MC"}, {""}));
    ASSERT_NE(context.SelfPacedObject, nullptr);
    EXPECT_EQ(context.SelfPacedObject->AnswerKeyFiles.size(), 1u);
}

// ---- mended faults ------------------------------------------------------------------------

TEST_F(SessionReaderTest, ResumingDoesNotDoubleCounts)
{
    Lecture &lecture = newSession();
    PollData *p = lecture.newPoll("Q1|MC", "");
    p->Points[2] = 1;
    PollData *anonymous = lecture.newPoll("Q2|MC", "");
    anonymous->AnonymousPolling = true;
    // The context's flag goes by question index, so it is set for index 1 alongside the poll's own
    // mark.
    context.setAnonymousFlag(1);
    // Making a poll leaves the newest one as the target for votes, so the index is set back to
    // reach the first question.
    lecture.pollIndex = 0;
    lecture.recordVote("B", "#00000101", 1, -1, 0, 0);
    lecture.recordVote("B", "#00000202", 1, -1, 0, 0);
    lecture.pollIndex = 1;
    lecture.recordVote("C", "#00000101", 1, -1, 0, 0);
    ASSERT_TRUE(lecture.Save());

    auto resumed = reread();
    // The file holds the two B votes twice, as a count in the response line and as student lines.
    // Adding up both would give 4.
    EXPECT_EQ(resumed->poll(0)->Counts, (std::vector<std::int32_t>{0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(resumed->poll(0)->Points[2], 1);
    // The anonymous question keeps its counts from the letter lines only.
    EXPECT_EQ(resumed->poll(1)->Counts, (std::vector<std::int32_t>{0, 0, 0, 1, 0, 0}));
    // The letter is not kept with the remote for an anonymous question, so C comes back as "L" and
    // could not rebuild the counts.
    EXPECT_EQ(resumed->poll(1)->Participants.find("#00000101")->vote, QStringLiteral("L"));
}

TEST_F(SessionReaderTest, DamagedFilesAreReadAsFarAsTheyMakeSense)
{
    // More groups than questions on every later line, and a question past the flag table.
    QByteArray bytes = sessionFile({"Q1|MC"}, {"Response A, , ,1,1, , , , ,2,2, , , , ,",
                                               "#00000101,,1,A,1,1,1,A,1,B,1,1,1,B,1,"});
    // Together with the next replacement this gives a time and an answer for a second question
    // that the header does not have. They must be passed over without touching the first, which
    // keeps answer 1.
    bytes.replace("Start Time, , , , , , , , ", "Start Time, , , 10:00:00, , , , , , 11:00:00, , , , , ");
    bytes.replace("Correct Answer, , ,, , , , , ", "Correct Answer, , ,A, , , , , , B, , , , , ");
    auto lecture = read(bytes);
    ASSERT_EQ(lecture->pollCount(), 1);
    EXPECT_EQ(lecture->poll(0)->correctAnswer(), 1);
    EXPECT_EQ(lecture->poll(0)->Participants.find("#00000101")->vote, QStringLiteral("A"));

    QList<QByteArray> headers;
    for (int i = 0; i < 1001; ++i)
        headers << (i == 1000 ? "Q|MC|AP" : "Q|MC");
    auto big = read(sessionFile(headers, {""}));
    ASSERT_EQ(big->pollCount(), 1001);
    EXPECT_TRUE(big->poll(1000)->AnonymousPolling);
    // The last question has index 1000, which the flag table does not hold. The poll itself is
    // still anonymous, but the table has to answer false for it.
    EXPECT_FALSE(context.anonymousFlag(1000));
}

// A line that names no remote is read under "#00000000" and a remote's second line is merged
// into its first; either way the file is one not read whole, which resuming asks about.
TEST_F(SessionReaderTest, LinesNamingNoRemoteOrARemoteAgainMarkTheFileDamaged)
{
    auto lecture = read(sessionFile({"Q1|AN", "Q2|AN"}, {"#GGGGGGGG,,0,4\"2\",0,1e1,3, 40 ,.5,,,,,,,",
                                                         "#00000101,,0,X,0,1,1,X,1,,,,,,,",
                                                         "x y,,0,,,,,,,Z,0,1,1,Z,1,",
                                                         "#00000101,,0,,,,,,,Y,0,1,1,Y,1,"}));
    EXPECT_EQ(lecture->readDamage(),
              QStringLiteral("no remote ID on lines 6 and 8; the remote of an earlier line again on line 9"));
    EXPECT_EQ(lecture->participants.list(), (QStringList{"#00000000", "#00000101"}));
    EXPECT_EQ(lecture->poll(0)->Participants.find("#00000000")->vote, QStringLiteral("42"));
    EXPECT_EQ(lecture->poll(1)->Participants.find("#00000000")->vote, QStringLiteral("Z"));
    EXPECT_EQ(lecture->poll(1)->Participants.find("#00000101")->vote, QStringLiteral("Y"));
}

TEST_F(SessionReaderTest, TriesCellIsBounded)
{
    // Every replayed try adds an entry to the log, so an unbounded cell would have the reader add
    // two billion. The replay stops at the limit, while the participant still shows the full
    // number.
    auto lecture = read(sessionFile({"Q1|AN"}, {"#00000101,,0,X,0,1,2000000000,Y,1,"}));
    const PollData &p = *lecture->poll(0);
    EXPECT_EQ(p.rawVoteCount(), Lecture::kMaxReplayedTries);
    EXPECT_EQ(p.Participants.find("#00000101")->nTries, 2000000000);
}

TEST_F(SessionReaderTest, TriesCellBelowOneReplaysTheFirstAnswerOnly)
{
    // The smallest 32-bit number, one beyond that range, -1 and 0 are all handled alike: one vote
    // is replayed, and it is the first answer Y, not the last answer X.
    for (const char *tries : {"-2147483648", "-9999999999", "-1", "0"}) {
        auto lecture = read(sessionFile({"Q1|AN"}, {"#00000101,,0,X,0,1," + QByteArray(tries) + ",Y,1,"}));
        const PollData &p = *lecture->poll(0);
        EXPECT_EQ(p.rawVoteCount(), 1) << tries;
        ASSERT_NE(p.Participants.find("#00000101"), nullptr) << tries;
        EXPECT_EQ(p.Participants.find("#00000101")->vote, QStringLiteral("Y")) << tries;
    }
}

TEST_F(SessionReaderTest, ResumingAppendsToTheLogs)
{
    // Switches the logs on, and has to come before the session is made.
    context.blnLogBase = true;
    {
        Lecture &lecture = newSession();
        lecture.newPoll("Q1|MC", "");
        lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
        ASSERT_TRUE(lecture.Save());
    }
    // Ends the first session before the same ID is opened again. The plain pointer the fixture
    // hands out as current would then dangle, so it is cleared too.
    owned.reset();
    current = nullptr;
    auto resumed = reread();
    resumed->newPoll("Q2|MC", "");
    // The resumed session is ended before its log is read.
    resumed.reset();
    const QString longLog = QString::fromUtf8(readSessionFile("log-long-L1103151030.txt"));
    // The first question still stands at the very start and the second follows on a later line, so
    // resuming has added to the log and not begun it anew.
    EXPECT_TRUE(longLog.startsWith(QStringLiteral(" QUESTION 1MULTIPLE")));
    EXPECT_TRUE(longLog.contains(QStringLiteral("\n QUESTION 2MULTIPLE")));
}

} // namespace
