// Both programs read what the other writes: a session written here is read by the
// gradebook's session record and written back by it, then read here again, and a session
// made by the gradebook is read here; questions, answers, times, tries, loans and scoring
// values survive each way.
#include "LectureTestSupport.h"

#include "common/session/Lecture.h"

#include "framework/core/Text.h"

using instructor::Lecture;
using instructor::PollData;

namespace {

// Sends one session through its file between the instructor's and the gradebook's session records
// and compares what each reads with what was recorded. A record reads its file while it is
// constructed, so Save has to come before the other program's record is made. Both use the same ID
// and folder, so the later writer replaces the file of the earlier one. Answers are compared as
// maps from remote to answer, which leaves the order of the vote tables out of it. The last test
// gives both readers the same gradebook files.
struct Answer
{
    QString vote, firstVote;
    double time = 0, firstTime = 0;
    int tries = 0;
    // Every field takes part and times must be equal to the last bit, with no tolerance. Scores
    // are not held here; the tests compare them on their own.
    bool operator==(const Answer &) const = default;
};

// Remote -> answer of one question, from either program's vote table.
QMap<QString, Answer> answersOf(const session::VoteTable &table)
{
    // Upper-case keys make the spelling of a remote irrelevant. Should two records differ only in
    // case, the later would replace the earlier.
    QMap<QString, Answer> out;
    for (const session::VoteRecord &r : table)
        out.insert(fw::upper(r.remoteID), Answer{r.vote, r.firstVote, r.time, r.firstTime, r.nTries});
    return out;
}

class RoundTripTest : public lecturetest::LectureFixture
{
protected:
    // A session of every kind of question, with repeated answers, a web remote and a loan.
    Lecture &build()
    {
        // Must be set before setCorrectAnswer(3) below, which takes the point for choice C from
        // it.
        settings["PerformanceCorrectChoice"] = "1";
        settings["ParticipationPoints"] = "2";
        Lecture &lecture = newSession();
        lecture.setLectureName("Round trip");
        lecture.setMaximumPerformancePoints(4);

        PollData *mc =
            askedPoll(lecture, "Choice|MC", fw::Date(2011, 3, 15, 10, 31, 0), fw::Date(2011, 3, 15, 10, 32, 5));
        mc->setCorrectAnswer(3);
        // Votes go to the newest poll, so each poll's votes have to be recorded before the next
        // poll is made. This remote changes from A to C, which gives two tries and a first vote
        // that differs from the last.
        lecture.recordVote("A", "#00000101", 1.25, -1, 0, 0);
        lecture.recordVote("C", "#00000101", 4.5, -1, 0, 0);
        lecture.recordVote("C", "#00000202", 2, -1, 0, 0);
        // The web ID is given bare and is kept with a leading "#".
        lecture.recordVote("E", "ABCDEFGHIJKL", 3, -1, 0, 0);

        typedPoll(lecture, "Capital|AN", "Paris", 3, fw::Date(2011, 3, 15, 10, 33, 0),
                  fw::Date(2011, 3, 15, 10, 34, 0));
        // Differs from the accepted "Paris" only in case, so it earns the 3 points.
        lecture.recordVote("paris", "#00000101", 6, -1, 0, 0);
        lecture.recordVote("Rome", "#00000303", 7.125, -1, 0, 0);

        typedPoll(lecture, "Number|NU|4", "42", 1, fw::Date(2011, 3, 15, 10, 35, 0),
                  fw::Date(2011, 3, 15, 10, 36, 0));
        lecture.recordVote("41", "#00000202", 8, -1, 0, 0);
        lecture.recordVote("42", "#00000202", 9, -1, 0, 0);

        // The borrowed remote has also answered, so the file holds a loan and a vote for it.
        lecture.loanRemotes.set("#00000303", "S3");
        return lecture;
    }
};

TEST_F(RoundTripTest, GradebookReadsWhatTheInstructorWrites)
{
    Lecture &mine = build();
    ASSERT_TRUE(mine.Save());

    gradebook::Lecture theirs(context, QStringLiteral("L1103151030"));
    ASSERT_EQ(theirs.pollCount(), 3);
    EXPECT_EQ(theirs.storedName(), QStringLiteral("Round trip"));
    EXPECT_EQ(theirs.participationPoints, 2);
    EXPECT_EQ(theirs.maximumPerformancePoints(), 4);
    EXPECT_EQ(theirs.loanRemotes.studentFor("#00000303"), QStringLiteral("S3"));
    const char *types[] = {"MC", "AN", "NU"};
    for (int i = 0; i < 3; ++i) {
        const gradebook::PollData &g = *theirs.poll(i);
        const PollData &p = *mine.poll(i);
        EXPECT_EQ(g.Name, p.Name);
        EXPECT_EQ(g.qType, QString::fromLatin1(types[i]));
        // Only the time of day is compared: the first 11 characters, the date and a blank, are cut
        // off because the file keeps no day for the start.
        EXPECT_EQ(g.StartDate->sqlDateTime().mid(11), p.StartDate->sqlDateTime().mid(11));
        EXPECT_EQ(answersOf(g.Participants), answersOf(p.Participants)) << i;
        // The score the gradebook read is held against the one worked out here from the points,
        // remote by remote.
        for (const session::VoteRecord &r : p.Participants)
            EXPECT_EQ(g.score(r.remoteID), p.scoreFromPoints(r.remoteID)) << i << r.remoteID.toStdString();
    }
    EXPECT_EQ(theirs.poll(0)->qCorrectAnswer(), QStringLiteral("C"));
    EXPECT_EQ(theirs.poll(1)->qCorrectAnswer(), QStringLiteral("Paris"));
    EXPECT_EQ(theirs.poll(2)->qSigChars, 4);
}

TEST_F(RoundTripTest, InstructorReadsWhatTheGradebookWrites)
{
    Lecture &mine = build();
    ASSERT_TRUE(mine.Save());
    {
        // The block ends the gradebook's record once it has written, and what is read afterwards
        // is its file, not the one saved first.
        gradebook::Lecture theirs(context, QStringLiteral("L1103151030"));
        ASSERT_TRUE(theirs.Save());
    }

    auto back = reread();
    ASSERT_EQ(back->pollCount(), 3);
    EXPECT_EQ(back->storedName(), QStringLiteral("Round trip"));
    EXPECT_EQ(back->participationPoints, 2);
    EXPECT_EQ(back->maximumPerformancePoints(), 4);
    EXPECT_EQ(back->loanRemotes.studentFor("#00000303"), QStringLiteral("S3"));
    // A type read from a file is in upper case, while a new poll has "Multiple", so the types are
    // checked against this list and not against the poll built above.
    const char *types[] = {"MULTIPLE", "ALPHA", "NUMERIC"};
    for (int i = 0; i < 3; ++i) {
        const PollData &p = *back->poll(i);
        const PollData &original = *mine.poll(i);
        EXPECT_EQ(p.Name, original.Name);
        EXPECT_EQ(p.PollType, QString::fromLatin1(types[i]));
        EXPECT_EQ(answersOf(p.Participants), answersOf(original.Participants)) << i;
        for (const session::VoteRecord &r : original.Participants)
            EXPECT_EQ(p.scoreFromPoints(r.remoteID), original.scoreFromPoints(r.remoteID)) << i << r.remoteID.toStdString();
    }
    EXPECT_EQ(back->poll(0)->correctAnswer(), 3);
    // The counts are rebuilt from the votes in the file and must match those gathered live.
    EXPECT_EQ(back->poll(0)->Counts, mine.poll(0)->Counts);
    EXPECT_EQ(back->poll(1)->CorrectAnswersV2, QStringList{"Paris"});
    EXPECT_EQ(back->poll(1)->CorrectAnswersV2Points, std::vector<double>{3});
    EXPECT_EQ(back->poll(2)->SignificantDigits, 4);
    EXPECT_EQ(back->participants.list(), mine.participants.list());
}

TEST_F(RoundTripTest, GradebookFixturesReadHere)
{
    // The gradebook's own test sessions, as its writer leaves them.
    for (const char *name : {"L1301151030.csv", "L1302201400.csv"}) {
        QFile file(QStringLiteral(TEST_DATA_DIR "/../../../../common/session/tests/data/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        // The ID is the file name without its ending: "L1301151030.csv" gives the 11 characters
        // "L1301151030".
        const QString id = QString::fromLatin1(name).left(11);
        writeSessionFile(id + QStringLiteral(".csv"), bytes);
        gradebook::Lecture theirs(context, id);
        auto mine = reread(id);
        ASSERT_EQ(mine->pollCount(), theirs.pollCount()) << name;
        for (int i = 0; i < mine->pollCount(); ++i) {
            EXPECT_EQ(mine->poll(i)->Name, theirs.poll(i)->Name);
            // Checked ahead of the skip below, so the anonymous mark is compared for every
            // question.
            EXPECT_EQ(mine->poll(i)->AnonymousPolling, theirs.poll(i)->AnonymousPolling);
            // The gradebook splits self-paced answers ("text|version") and keeps the anonymous
            // marker where this program reads the answer "L"; compare the rest.
            if (theirs.poll(i)->bThisIsSelfPaced || theirs.poll(i)->AnonymousPolling)
                continue;
            EXPECT_EQ(answersOf(mine->poll(i)->Participants), answersOf(theirs.poll(i)->Participants)) << name << i;
        }
    }
}

} // namespace
