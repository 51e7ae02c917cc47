// The session record: its ID and date, the stored sessions, the deleted mark, new polls with
// their log line, demographic polls, the running poll, and its pictures.
#include "LectureTestSupport.h"

#include "instructor/session/webpolling.h"

#include "framework/core/Text.h"

using instructor::Lecture;
using instructor::PollData;

namespace {

// Adds one helper to the lecture fixture. The tests build a Lecture against the fixture's context,
// act on it, and then check both the object and the files it leaves in the session and image
// folders.
class SessionRecordTest : public lecturetest::LectureFixture
{
protected:
    // The null ID makes the Lecture pick its own. The object is dropped on return, so a test that
    // wants an ID taken has to write the session file itself.
    QString newID()
    {
        Lecture lecture(context, QString());
        return lecture.lectureID();
    }
};

TEST_F(SessionRecordTest, IdTakesTheFirstFreeMinute)
{
    // An ID is L followed by two digits each for year, month, day, hour and minute: L1103151030 is
    // 15 March 2011, 10:30.
    EXPECT_EQ(newID(), QStringLiteral("L1103151030"));
    writeSessionFile("L1103151030.csv", "x");
    writeSessionFile("xL1103151031.csv", "x"); // a deleted session does not hold its ID
    EXPECT_EQ(newID(), QStringLiteral("L1103151031"));

    // The step to the next minute is a step in time, not in the digits: with 10:59 taken the ID
    // ends in 1100, not 1060.
    clock->setNowSeconds(lecturetest::at(2011, 3, 15, 10, 59));
    writeSessionFile("L1103151059.csv", "x");
    EXPECT_EQ(newID(), QStringLiteral("L1103151100"));

    // Past midnight into the next day (and month).
    clock->setNowSeconds(lecturetest::at(2011, 3, 31, 23, 59));
    writeSessionFile("L1103312359.csv", "x");
    EXPECT_EQ(newID(), QStringLiteral("L1104010000"));
}

TEST_F(SessionRecordTest, DateNameAndFileConstructor)
{
    clock->setNowSeconds(lecturetest::at(2011, 1, 31, 8, 0)); // on the 31st, a month set before the day would land in March
    // An ID that is passed in is kept, and the date comes from it rather than from the clock:
    // 1102281030 gives 28 February 2011, 10:30:00. Until a name is set, the name is that date.
    Lecture lecture(context, QStringLiteral("L1102281030"));
    EXPECT_EQ(lecture.lectureDate(), fw::Date(2011, 2, 28, 10, 30, 0));
    EXPECT_EQ(lecture.lectureName(), QStringLiteral("2/28/11"));
    // The comma is dropped from the name and the space stays.
    lecture.setLectureName("Week 3, Monday");
    EXPECT_EQ(lecture.lectureName(), QStringLiteral("Week 3 Monday"));

    // A picture's file name is enough to open its session: the part from the underscore on is cut
    // off. The picture itself is never written in this test.
    Lecture fromFile(context, sessionData().child("L1103151030_Q4.jpg"));
    EXPECT_EQ(fromFile.lectureID(), QStringLiteral("L1103151030"));
    EXPECT_EQ(instructor::lectureIDFromFileName("L1103151030.raw"), QStringLiteral("L1103151030"));
}

TEST_F(SessionRecordTest, StoredSessions)
{
    writeSessionFile("L1103151030.csv", "");
    writeSessionFile("L1103151030.raw", "x");
    writeSessionFile("log-L1103151030.txt", "x");
    writeSessionFile("xL1103151031.csv", "x");
    writeSessionFile("L1103151200.csv", "x");
    writeSessionFile("l1103151100.CSV", "x");
    // The empty file, the .raw copy, the log and the x-prefixed file are passed over. Prefix and
    // extension match in either case, and the ID keeps its spelling. The order goes by time: 1100
    // comes before 1200 although a plain character sort puts "L" ahead of "l".
    EXPECT_EQ(Lecture::availableIDs(context), (QStringList{"l1103151100", "L1103151200"}));
    EXPECT_EQ(Lecture::mostRecentID(context), QStringLiteral("L1103151200"));
    EXPECT_EQ(Lecture::mostRecentLecture(context)->lectureID(), QStringLiteral("L1103151200"));

    // Reset: the next lookup finds the folders of the course chosen then.
    Lecture::Reset(context);
    // The new root is an empty folder, so a folder remembered from the first course would show up
    // here as two sessions.
    fw::testing::TempDir second;
    context.rootFolder = fw::FolderItem(second.path());
    EXPECT_TRUE(Lecture::availableIDs(context).isEmpty());
}

TEST_F(SessionRecordTest, DeletedMark)
{
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    ASSERT_TRUE(lecture.Save());
    // The mark lives in the file name, so the session has to be saved first: there must be a file
    // to rename.
    ASSERT_TRUE(lecture.setDeleted(true));
    EXPECT_TRUE(lecture.Deleted());
    EXPECT_FALSE(sessionData().child("L1103151030.csv").exists());
    EXPECT_TRUE(sessionData().child("xL1103151030.csv").exists());
    // Marking twice succeeds and changes nothing. A second "x" in front would leave the single
    // unmarking below unable to bring back the plain name.
    ASSERT_TRUE(lecture.setDeleted(true));
    ASSERT_TRUE(lecture.setDeleted(false));
    EXPECT_TRUE(sessionData().child("L1103151030.csv").exists());
    EXPECT_FALSE(sessionData().child("xL1103151030.csv").exists());
}

TEST_F(SessionRecordTest, NewPollsAndTheirLogLine)
{
    context.blnLogNetvottle = true; // the web log flag alone opens the logs but writes no line
    Lecture &lecture = newSession();
    // The text after the bar picks the type, in either case.
    PollData *p = lecture.newPoll("Q|mc", "");
    EXPECT_EQ(p->PollType, QStringLiteral("MULTIPLE"));
    EXPECT_EQ(lecture.pollIndex, 0);
    EXPECT_EQ(readSessionFile("log-long-L1103151030.txt"), QByteArray());

    context.blnLogBase = true;
    // The first poll opened both logs; dropping them lets the next newPoll open them with
    // blnLogBase set.
    lecture.log.reset();
    lecture.logshort.reset();
    lecture.newPoll("", "");
    // The line repeats the question number ten times, one plus nine. The type would stand after
    // the first, but this poll was given none.
    const QString expected = QStringLiteral(" QUESTION 2") + QStringLiteral(" QUESTION 2").repeated(9) + QLatin1Char('\n');
    EXPECT_EQ(QString::fromUtf8(readSessionFile("log-long-L1103151030.txt")), expected);
    EXPECT_EQ(QString::fromUtf8(readSessionFile("log-L1103151030.txt")), expected);
}

TEST_F(SessionRecordTest, DemographicPollsAndTheRunningPoll)
{
    Lecture &lecture = newSession();
    lecture.newPoll("D1", "")->isDemographic = true;
    lecture.newPoll("D2", "")->isDemographic = true;
    // Outside a self-paced test a poll that merely exists does not count as running; it has to be
    // started.
    EXPECT_FALSE(lecture.runningPoll());
    lecture.poll(-1)->start();
    EXPECT_TRUE(lecture.runningPoll());
    lecture.RemoveDemographicQuestions();
    EXPECT_EQ(lecture.pollCount(), 0);
    // With no polls left the index rests at 0, not -1, so an index of 0 does not prove that a poll
    // exists.
    EXPECT_EQ(lecture.pollIndex, 0);
    EXPECT_FALSE(lecture.runningPoll());

    lecture.newPoll("Q1", "");
    lecture.newPoll("Q2", "");
    lecture.newPoll("D3", "")->isDemographic = true;
    context.blnSelfPacedRunning = true;
    lecture.pollIndex = 0;
    lecture.RemoveDemographicQuestions();
    EXPECT_EQ(lecture.pollCount(), 2);
    EXPECT_EQ(lecture.pollIndex, 0); // left alone during a self-paced test
    EXPECT_TRUE(lecture.runningPoll()); // a current poll, started or not
    EXPECT_TRUE(sessionData().child("L1103151030.csv").exists());
}

TEST_F(SessionRecordTest, Pictures)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    Lecture &lecture = newSession();
    lecture.setChart(0, picture);
    // Pictures are numbered from one in their file names: index 0 is C1 for a chart, and index 11
    // below is Q12 for a screen capture.
    EXPECT_TRUE(images().child("L1103151030_C1.jpg").exists());
    EXPECT_TRUE(lecture.hasChart(0));
    EXPECT_FALSE(lecture.hasScreenCap(0));
    EXPECT_FALSE(lecture.chart(0).isNull());

    lecture.pollPicGlobal("q", 11, picture);
    EXPECT_TRUE(images().child("L1103151030_Q12.jpg").exists());
    lecture.pollIndex = 4;
    // An index of -1 stands for the current pollIndex, here 4. No poll has been made, so pictures
    // do not depend on one.
    lecture.pollPicGlobal("C", -1, picture);
    EXPECT_TRUE(lecture.hasChart(4));

    lecture.setChart(0, QImage()); // no picture: the file goes
    EXPECT_FALSE(lecture.hasChart(0));
    ASSERT_TRUE(fw::writeBytes(images().child("L1103151030_Q2.jpg"), QByteArray()).ok());
    EXPECT_FALSE(lecture.hasScreenCap(1)); // an empty file is no picture
}

TEST_F(SessionRecordTest, WebVoteRecordStartsEmpty)
{
    instructor::webpolling record;
    EXPECT_TRUE(record.nTries.isEmpty());
    EXPECT_TRUE(record.RemoteID.isEmpty());
    EXPECT_TRUE(record.Vote.isEmpty());
    EXPECT_EQ(record.QuestionIDX, 0);
}

TEST_F(SessionRecordTest, Lookups)
{
    // S2 owns two remotes, and just the second of them votes below. S1 votes with its own remote
    // and is then lent another.
    registration.add("#00000101", "S1");
    registration.add("#00000202", "S2");
    registration.add("#00000303", "S2");
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    lecture.recordVote("A", "#00000303", 1, -1, 0, 0);
    lecture.loanRemotes.set("#00000909", "S1");
    // The student is matched in either case, and the loan wins even over a registered remote that
    // has voted.
    EXPECT_EQ(lecture.remoteForStudent("s1"), QStringLiteral("#00000909")); // the loan first
    EXPECT_EQ(lecture.remoteForStudent("S2"), QStringLiteral("#00000303")); // the one that answered
    EXPECT_EQ(lecture.remoteForStudent("nobody"), QString());
    EXPECT_EQ(lecture.remoteID("#anything"), QStringLiteral("#anything"));
    // An ID without "#" is padded with zeros to eight characters and given the sign; one that has
    // it is returned as it stands.
    EXPECT_EQ(lecture.remoteID("ABC123"), QStringLiteral("#00ABC123"));
    EXPECT_EQ(lecture.studentForRemote("#00000909"), QStringLiteral("S1"));

    // A lookup never makes a session.
    int made = 0;
    // Counts the calls that ask for a session to be made. It returns null either way, so the
    // lookups must also manage with no current session.
    context.currentSession = [&](bool create) -> Lecture * {
        if (create)
            ++made;
        return nullptr;
    };
    Lecture other(context, QStringLiteral("L1103151031"));
    EXPECT_EQ(other.remoteForStudent("S3"), QString());
    EXPECT_EQ(other.numAttempts("S3"), 0);
    EXPECT_EQ(made, 0);
}

} // namespace
