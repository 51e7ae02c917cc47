// The session file writer: a session written byte for byte as the fixture holds it, read
// back and written again unchanged; its header, response and student line rules; the log
// summary; and the mended faults (no empty file, a failed save keeps the old file and says
// so, escaping, one line per remote on a transfer).
#include "LectureTestSupport.h"

#include "framework/core/Text.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"

#include <cerrno>

using instructor::Lecture;
using instructor::PollData;
using instructor::PollingAggregates;

namespace {

// The five columns that follow a question's own header cell. With that cell a question takes six
// columns, and the student lines fill the same six: response, score, time, attempts, first
// response and its time.
const QString kTitles = QStringLiteral("Score, Final Answer Time, Number of Attempts, First Response, Time");

class SessionWriterTest : public lecturetest::LectureFixture
{
protected:
    // The session of the fixture L1103151030.csv.
    Lecture &buildWeek3()
    {
        settings["SessionPoints"] = "MAX";
        settings["PerformanceMaxPoints"] = "5";
        settings["ParticipationPoints"] = "1";
        settings["ParticipationRequirement"] = "4";
        settings["PerformanceCorrectChoice"] = "1";
        Lecture &lecture = newSession();
        lecture.setLectureName("Week 3");

        PollData *q1 =
            askedPoll(lecture, "Q1|MC", fw::Date(2011, 3, 15, 10, 2, 11), fw::Date(2011, 3, 15, 10, 3, 0));
        // Choices count from one, so 2 is B. The first remote ends on B after trying A, which
        // makes its final and first responses differ; the second stays on C.
        q1->setCorrectAnswer(2);
        lecture.recordVote("A", "#00000101", 1.5, -1, 0, 0);
        lecture.recordVote("B", "#00000101", 3.25, -1, 0, 0);
        lecture.recordVote("C", "#00000202", 2, -1, 0, 0);

        PollData *q2 = typedPoll(lecture, "Q2|NU|3", "42", 2, fw::Date(2011, 3, 15, 10, 5, 40),
                                 fw::Date(2011, 3, 15, 10, 6, 15));
        lecture.recordVote("42", "#00000101", 5, -1, 0, 0);
        // The remote is given without its "#", while the loan below names it with one. Its twelve
        // characters are past the eight to which shorter IDs are padded.
        lecture.recordVote("7", "ABCDEFGHIJKL", 6.5, -1, 0, 0);
        // The two bins are filled by hand because the response lines of a typed question take
        // their counts from PollingAggregatesA and not from the votes recorded above.
        PollingAggregates correct;
        correct.VoteValue = "42";
        correct.Count = 1;
        correct.boolCorrect = true;
        correct.EquivalentVotes = {"42"};
        PollingAggregates other;
        other.VoteValue = "7";
        other.Count = 1;
        other.EquivalentVotes = {"7"};
        q2->PollingAggregatesA = {correct, other};
        lecture.loanRemotes.set("#ABCDEFGHIJKL", "S9");
        return lecture;
    }

    // The file ends with a line break, so the last piece is empty and size() is one more than the
    // number of lines. The tests read with value(), which gives an empty string past the end
    // instead of failing.
    QStringList fileLines(const QString &id = QStringLiteral("L1103151030"))
    {
        return QString::fromUtf8(readSessionFile(id + QStringLiteral(".csv"))).split(QStringLiteral("\r\n"));
    }
};

TEST_F(SessionWriterTest, WritesTheFixtureByteForByteAndReadsItBack)
{
    const QByteArray expected = fixture(QStringLiteral("L1103151030.csv"));
    ASSERT_FALSE(expected.isEmpty());
    Lecture &lecture = buildWeek3();
    // The two arguments are the source and target remotes of a transfer; both null means a plain
    // save.
    ASSERT_TRUE(lecture.save(QString(), QString()));
    EXPECT_EQ(readSessionFile("L1103151030.csv"), expected);
    EXPECT_EQ(readSessionFile("L1103151030.raw"), expected); // the backup copy

    // Read back by a resumed session and written again: the same bytes.
    auto again = reread();
    ASSERT_EQ(again->pollCount(), 2);
    // The lecture read back becomes the fixture's current session before it is saved. The pointer
    // does not own it and is good for as long as "again" lives.
    current = again.get();
    ASSERT_TRUE(again->Save());
    EXPECT_EQ(readSessionFile("L1103151030.csv"), expected);
}

TEST_F(SessionWriterTest, QuestionHeaders)
{
    // Each row gives a poll's fields and the header they must produce. Types are recognised in
    // either case. A digit count of 0 or -1 is written as 16, while 4 stays 4. The poll without a
    // type is written as AP with no digits, and the deleted one gets YY after its digits.
    struct Case
    {
        QString name;
        QString type; // set after construction, as given
        int digits;
        bool deleted;
        bool anonymous;
        QString header;
    } cases[] = {
        {"A", "alpha", 0, false, false, "A|AN|16"},
        {"N", "NUMERIC", 4, false, false, "N|NU|4"},
        {"M", "multiple", -1, false, false, "M|MC|16"},
        {"E", "", -1, false, true, "E|AP"},
        {"D", "MULTIPLE", -1, true, true, "D|MC|16|YY"},
    };
    Lecture &lecture = newSession();
    QStringList expected;
    for (const Case &c : cases) {
        PollData *p = lecture.newPoll(c.name, "");
        // The fields are assigned directly, past the conversion newPoll makes from the text after
        // the bar, so the writer meets the type in whatever spelling the row holds.
        p->PollType = c.type;
        p->SignificantDigits = c.digits;
        p->Deleted = c.deleted;
        p->AnonymousPolling = c.anonymous;
        expected << QLatin1Char('"') + c.header + QStringLiteral("\", ") + kTitles;
    }
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(fileLines().value(1), QStringLiteral("Question, , ,") + expected.join(QStringLiteral(", ")));
    // The first four questions have no correct answer and leave their cells blank; the fifth is
    // deleted, and its cell says so.
    EXPECT_EQ(fileLines().value(4), QStringLiteral("Correct Answer, , ,, , , , , , , , , , , , , , , , , , , , , , , , "
                                                   "Deleted_, , , , , "));

    // The flag is looked at during the save: the polls are unchanged, yet each header now ends in
    // SPP, placed after YY where there is one.
    context.blnSelfPacedRunning = true;
    ASSERT_TRUE(lecture.Save());
    EXPECT_TRUE(fw::contains(fileLines().value(1), QStringLiteral("\"A|AN|16|SPP\"")));
    EXPECT_TRUE(fw::contains(fileLines().value(1), QStringLiteral("\"D|MC|16|YY|SPP\"")));
}

TEST_F(SessionWriterTest, UndatedPollsTakeTheirNeighboursTimes)
{
    Lecture &lecture = newSession();
    // Start times pass forward and stop times backward. Q2's 10:00 goes to Q3, Q4 and Q5, while Q1
    // has nothing before it and stays blank. Q3's 10:09 goes back to Q2 and Q1, while Q4 and Q5
    // have nothing after them and stay blank.
    lecture.newPoll("Q1", "");
    lecture.newPoll("Q2", "")->StartDate = fw::Date(2011, 3, 15, 10, 0, 0);
    lecture.newPoll("Q3", "")->StopDate = fw::Date(2011, 3, 15, 10, 9, 0);
    lecture.newPoll("Q4", "");
    lecture.newPoll("Q5", ""); // still running: no stop time
    ASSERT_TRUE(lecture.Save());
    // Builds an expected line: each question has its time in the first of its six columns and
    // blanks in the other five.
    auto line = [](const QString &start, const QStringList &cells) {
        QStringList groups;
        for (const QString &cell : cells)
            groups << cell + QStringLiteral(", , , , , ");
        return start + groups.join(QStringLiteral(", "));
    };
    // The space after the last comma is in the Start Time prefix and not in the Stop Time one; the
    // comparison is exact, so both must stay as they are.
    EXPECT_EQ(fileLines().value(2), line("Start Time, , , ", {"", "10:00:00", "10:00:00", "10:00:00", "10:00:00"}));
    EXPECT_EQ(fileLines().value(3), line("Stop Time, , ,", {"10:09:00", "10:09:00", "10:09:00", "", ""}));
    EXPECT_EQ(lecture.poll(3)->StartDate, fw::Date(2011, 3, 15, 10, 0, 0)); // kept after the save
}

TEST_F(SessionWriterTest, LetterLines)
{
    Lecture &lecture = newSession();
    PollData *plain = lecture.newPoll("Q1|MC", "");
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    ASSERT_TRUE(lecture.Save());
    // Seven pieces are the five heading lines, one student line and the empty piece after the last
    // line break.
    EXPECT_EQ(fileLines().size(), 7); // no question gives points: no letter line

    // An anonymous question flagged in the program's table takes its counts from the tally.
    PollData *anonymous = lecture.newPoll("Q2|MC", "");
    anonymous->AnonymousPolling = true;
    context.setAnonymousFlag(1);
    lecture.recordVote("B", "#00000101", 1, -1, 0, 0);
    // Index 2 is choice B. The tally is set to 10, unlike the single recorded vote, so the number
    // in the file tells which source was used.
    anonymous->Counts[2] = 10;
    lecture.newPoll("Q3|AN", "");
    ASSERT_TRUE(lecture.Save());
    QStringList lines = fileLines();
    // A multiple-choice question puts its count and then its points on a letter line; the typed
    // third question leaves its cells blank. A letter with zeros throughout gets no line, so A and
    // B stand at 5 and 6 and the first student at 7.
    EXPECT_EQ(lines.value(5), QStringLiteral("Response A, , ,1,0, , , , ,0,0, , , , ,, , , , , ,"));
    EXPECT_EQ(lines.value(6), QStringLiteral("Response B, , ,0,0, , , , ,10,0, , , , ,, , , , , ,"));
    EXPECT_TRUE(lines.value(7).startsWith(QStringLiteral("#00000101,"))); // C to E say nothing

    // Without its flag in the program's table an anonymous question counts the records.
    context.setAnonymousFlag(1, false);
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(fileLines().value(6), QStringLiteral("Response B, , ,0,0, , , , ,1,0, , , , ,, , , , , ,"));

    // Points of minus one say something.
    settings["PerformanceAnyChoice"] = "-1";
    plain->Points[1] = 0;
    ASSERT_TRUE(lecture.Save());
    lines = fileLines();
    EXPECT_EQ(lines.value(9), QStringLiteral("Response E, , ,0,-1, , , , ,0,-1, , , , ,, , , , , ,"));
}

TEST_F(SessionWriterTest, LabelLines)
{
    settings["PerformanceCorrectChoice"] = "1";
    Lecture &lecture = newSession();
    PollData *typed = lecture.newPoll("Q1|AN", "");
    // The listed answers carry no points of their own, yet a correct one is written with 1, the
    // value of PerformanceCorrectChoice.
    typed->CorrectAnswersV2 = {"paris", "Lyon, France", ""};
    typed->CorrectAnswersV2Points = {0, 0, 0};
    // Five votes lead to two labels. "Paris" and "PARIS" differ in case alone and share a line,
    // "Lyon, France" has its own, and neither the %ap% vote nor the blank one gets any.
    lecture.recordVote("Paris", "#00000101", 1, -1, 0, 0);
    lecture.recordVote("PARIS", "#00000202", 1, -1, 0, 0);
    lecture.recordVote("%ap%", "#00000303", 1, -1, 0, 0);
    lecture.recordVote("Lyon, France", "#00000404", 1, -1, 0, 0);
    lecture.recordVote("   ", "#00000505", 1, -1, 0, 0);
    PollingAggregates bin;
    bin.VoteValue = "Paris";
    bin.Count = 2;
    typed->PollingAggregatesA = {bin};
    // This bin has an empty label and no count set. It still gets a line, with a count of 0 and
    // the point for a correct answer.
    PollingAggregates empty;
    empty.boolCorrect = true;
    typed->PollingAggregatesA.push_back(empty);
    lecture.newPoll("Q2|MC", "");
    ASSERT_TRUE(lecture.Save());
    const QStringList lines = fileLines();
    EXPECT_EQ(lines.value(5), QStringLiteral("Response Paris, , , 2 ,1, , , , , , , , , , ,"));
    // The label is quoted for its comma. It was voted for but has no bin, so count and points are
    // both blank rather than 0.
    EXPECT_EQ(lines.value(6), QStringLiteral("Response \"Lyon, France\", , ,  , , , , , , , , , , , ,"));
    EXPECT_EQ(lines.value(7), QStringLiteral("Response , , , 0 ,1, , , , , , , , , , ,"));
    EXPECT_TRUE(lines.value(8).startsWith(QStringLiteral("#00000101,")));
}

TEST_F(SessionWriterTest, StudentLines)
{
    settings["PerformanceMaxPoints"] = "2";
    Lecture &lecture = newSession();
    lecture.setPointLimit("Max");
    PollData *q = lecture.newPoll("Q1|MC", "");
    // Index 1 is choice A. Its 3 points exceed the maximum of 2 set above, so the capped and the
    // uncapped save give different totals.
    q->Points[1] = 3;
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    PollData *anonymous = lecture.newPoll("Q2|MC", "");
    // The answer to an anonymous question is written as %ap% in both response columns, while its
    // time and number of attempts stay readable.
    anonymous->AnonymousPolling = true;
    lecture.recordVote("C", "#00000101", 2.5, -1, 0, 0);
    // A participant without answers still gets a line: the "#" is added, the total is 0, and the
    // twelve cells of the two questions are blank.
    lecture.participants.add("00000303"); // answered nothing, no "#"

    ASSERT_TRUE(lecture.Save()); // "SessionPoints" missing: capped
    QStringList lines = fileLines();
    EXPECT_EQ(lines.value(7), QStringLiteral("#00000101,\"\",2,A,2,1.000,1,A,1.000,%ap%,0,2.500,1,%ap%,2.500,"));
    EXPECT_EQ(lines.value(8), QStringLiteral("#00000303,\"\",0,,,,,,,,,,,,,"));

    // The setting is read in either case and with spaces around it. It decides over the lecture's
    // own limit, which is still "Max": the 3 points now count in full, in the question's score and
    // in the total.
    settings["SessionPoints"] = " sum ";
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(fileLines().value(7), QStringLiteral("#00000101,\"\",3,A,3,1.000,1,A,1.000,%ap%,0,2.500,1,%ap%,2.500,"));
}

TEST_F(SessionWriterTest, LogSummary)
{
    context.blnLogBase = true;
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    // One remote votes twice, so the summary must tell votes from participants: 2 and 1.
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    lecture.recordVote("B", "#00000101", 1, -1, 0, 0);
    context.packetcount = 7;
    // In the short log an entry's block shows up to three entries before it and the three after
    // it. e4 has both sides. e6, at index 6 of 9, has just two entries after it and shows none of
    // them. e3* and the numbuff entry get no block of their own, though e3* appears inside those
    // of its neighbours.
    context.logstrings = {"e0", "e1", "e2", "e3*", "e4", "e5", "e6", "e7", "numbuff x"};
    ASSERT_TRUE(lecture.Save());
    EXPECT_TRUE(context.logstrings.isEmpty());
    lecture.log.reset();
    lecture.logshort.reset();
    const QString longLog = QString::fromUtf8(readSessionFile("log-long-L1103151030.txt"));
    EXPECT_TRUE(longLog.startsWith(QStringLiteral(" QUESTION 1MULTIPLE QUESTION 1")));
    // The long log gets the counts and then the entries once, in order, without the surrounding
    // blocks.
    EXPECT_TRUE(longLog.contains(QStringLiteral("\n2 votes      1 participants \n7 packets \n   e0\n   e1\n")));
    const QString shortLog = QString::fromUtf8(readSessionFile("log-L1103151030.txt"));
    // e4 has three entries before it; e3* gets no block; e0 has three entries after it.
    EXPECT_TRUE(shortLog.contains(QStringLiteral("\n\ne0\n   e1\n   e2\n   e3*\n\n")));
    EXPECT_TRUE(shortLog.contains(QStringLiteral("\n\n   e1\n   e2\n   e3*\ne4\n   e5\n   e6\n   e7\n\n")));
    EXPECT_TRUE(shortLog.contains(QStringLiteral("\n\n   e3*\n   e4\n   e5\ne6\n\n"))); // too near the end
    EXPECT_FALSE(shortLog.contains(QStringLiteral("\nnumbuff")));

    // With both flags off the entries wait for the next save.
    context.blnLogBase = false;
    context.logstrings = {"kept"};
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(context.logstrings, QStringList{"kept"});
}

TEST_F(SessionWriterTest, AfterSaveSteps)
{
    int pushes = 0;
    context.postTotals = [&] { ++pushes; };
    context.drawChart = [](int) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    lecture.newPoll("Q2|MC", "");
    // With neither flag set the save writes the session and takes none of the later steps: no
    // totals, no charts, no key copy.
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(pushes, 0);
    EXPECT_FALSE(lecture.hasChart(0));
    EXPECT_FALSE(sessionData().child("L1103151030-0.spp").exists());

    context.blnShowingCommandBar = true;
    context.blnSelfPacedRunning = true;
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(pushes, 1);
    EXPECT_TRUE(lecture.hasChart(0));
    EXPECT_TRUE(lecture.hasChart(1));
    // No answer key is loaded yet, and a self-paced save still makes the copy, as an empty file.
    EXPECT_TRUE(sessionData().child("L1103151030-0.spp").exists());
    EXPECT_EQ(readSessionFile("L1103151030-0.spp"), QByteArray());

    const QString keyPath = dir.write("key.csv", "AKCSV\r\n1,A,1\r\n");
    context.answerkey = {fw::FolderItem(keyPath)};
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(readSessionFile("L1103151030-0.spp"), QByteArray("AKCSV\r\n1,A,1\r\n"));

    // A resumed test whose key is the copy itself: the copy stays, and is not written again
    // (not even where it could not be). A key that has gone: the copy stays, and is told.
    const fw::FolderItem copy = sessionData().child("L1103151030-0.spp");
    context.answerkey = {copy};
    {
        // A write to the copy would fail inside this block and be reported, so the empty message
        // list further down shows that none was tried.
        fw::ScopedIoFault full(copy, fw::IoFault::Write, ENOSPC);
        ASSERT_TRUE(lecture.Save());
    }
    EXPECT_EQ(readSessionFile("L1103151030-0.spp"), QByteArray("AKCSV\r\n1,A,1\r\n"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    // A key that cannot be read does not fail the save, and the message names the copy rather than
    // the missing key.
    context.answerkey = {fw::FolderItem(dir.path() + "/gone.csv")};
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(readSessionFile("L1103151030-0.spp"), QByteArray("AKCSV\r\n1,A,1\r\n"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("Error saving lecture data\n\nCouldn't open " + copy.absolutePath()))
        << messages.first().toStdString();
    messages.clear();

    // A later test of the same run: its polls name the second key, which is the one copied.
    const QString second = dir.write("second.spp", "AKCSV\r\n1,B,2\r\n");
    context.answerkey = {fw::FolderItem(keyPath), fw::FolderItem(second)};
    // A poll's key is an index into answerkey. The copies have a numbering of their own: the
    // second key, index 1, is written to copy 0 because it is the one in use.
    lecture.poll(0)->key = lecture.poll(1)->key = 1;
    ASSERT_TRUE(lecture.Save());
    EXPECT_EQ(readSessionFile("L1103151030-0.spp"), QByteArray("AKCSV\r\n1,B,2\r\n"));
}

// A loaded session reads back the key copies of its saves (n = 0, 1 ... while they exist),
// making the test object first; without copies it makes none.
TEST_F(SessionWriterTest, LoadingReadsTheAnswerKeyCopiesBackIntoTheTest)
{
    QStringList read;
    // Runs while a session is being loaded. The check inside it holds the order: the test object
    // must exist before the first copy is handed over.
    context.loadAnswerKeyCopy = [&](const fw::FolderItem &copy) {
        EXPECT_TRUE(context.SelfPacedObject != nullptr);
        read << copy.name();
    };
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    ASSERT_TRUE(lecture.Save());
    (void)reread();
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(context.SelfPacedObject);

    context.blnSelfPacedRunning = true;
    context.answerkey = {fw::FolderItem(dir.write("key.spp", "AKCSV\r\n1,A,1\r\n"))};
    ASSERT_TRUE(lecture.Save());
    // The save made copy 0; copy 1 is laid beside it by hand. There is no copy 2, and that ends
    // the reading.
    ASSERT_TRUE(fw::writeBytes(sessionData().child("L1103151030-1.spp"), "AKCSV\r\n1,B,2\r\n").ok());
    (void)reread();
    EXPECT_EQ(read, QStringList({"L1103151030-0.spp", "L1103151030-1.spp"}));
}

// ---- mended faults ------------------------------------------------------------------------

TEST_F(SessionWriterTest, NoCurrentPollWritesNothing)
{
    Lecture &lecture = newSession();
    EXPECT_FALSE(lecture.Save());
    EXPECT_FALSE(sessionData().child("L1103151030.csv").exists());

    writeSessionFile("L1103151030.csv", "old");
    // An index with no poll behind it is treated like an empty session, and the file from an
    // earlier save must come through untouched.
    lecture.pollIndex = 5;
    EXPECT_FALSE(lecture.Save()); // nothing written, and the caller is told so
    EXPECT_EQ(readSessionFile("L1103151030.csv"), QByteArray("old"));
}

// A failed save is a warning: its words, and the system's reason under them.
TEST_F(SessionWriterTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    QStringList warnings;
    // A warning adds two entries, its message and its explanation, so the two-entry list expected
    // below stands for exactly one warning.
    context.showWarning = [&](const QString &message, const QString &explanation) { warnings << message << explanation; };
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    const fw::FolderItem file = sessionData().child("L1103151030.csv");
    // The backup is given other content so that a save that fails on the session file can be seen
    // to leave the backup alone as well.
    writeSessionFile("L1103151030.raw", "previous backup");
    {
        // The fault lasts until the end of this block. ENOSPC is the system's error for a device
        // with no space left.
        fw::ScopedIoFault full(file, fw::IoFault::Write, ENOSPC);
        EXPECT_FALSE(lecture.Save());
    }
    const QString reason = "Cannot write " + file.path() + ": " + fw::testing::systemReason(ENOSPC);
    EXPECT_EQ(warnings, QStringList({"Error saving lecture data",
                                     "Couldn't open " + file.absolutePath() + " for writing\n\n" + reason + "."}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(errors, QStringList{"Error saving lecture data: " + reason});
    // There was no session file before, and the failed write must not leave a partial one behind.
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(readSessionFile("L1103151030.raw"), QByteArray("previous backup"));
}

// The backup copy on a full disk: the session file is written, the copy's failure is told as
// the session file's is, and the copy is written at the next save once there is room, though
// the session file holds that save already.
TEST_F(SessionWriterTest, ABackupCopyNotWrittenIsToldAndWrittenAtTheNextSave)
{
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    ASSERT_TRUE(lecture.Save());
    const QByteArray first = readSessionFile("L1103151030.csv");
    const fw::FolderItem copy = sessionData().child("L1103151030.raw");
    // A second vote makes the new session file differ from the first; without it the old and new
    // backup could not be told apart.
    lecture.recordVote("B", "#00000202", 2, -1, 0, 0);
    {
        fw::ScopedIoFault full(copy, fw::IoFault::Write, ENOSPC);
        // The result speaks for the session file alone, so a failed backup is reported but the
        // save still returns true.
        EXPECT_TRUE(lecture.Save());
    }
    const QByteArray second = readSessionFile("L1103151030.csv");
    EXPECT_NE(second, first);
    // The backup still holds the whole of the first save, not a cut-off piece of the second.
    EXPECT_EQ(readSessionFile("L1103151030.raw"), first);
    const QString reason = "Cannot write " + copy.path() + ": " + fw::testing::systemReason(ENOSPC);
    EXPECT_EQ(messages, QStringList{"Error saving lecture data\n\nCouldn't open " + copy.absolutePath()
                                    + " for writing\n\n" + reason + "."});
    EXPECT_EQ(errors, QStringList{"Error saving lecture data: " + reason});

    // Nothing in the session has changed since the last save, so an unchanged session file must
    // not be taken as proof that the backup is up to date.
    EXPECT_TRUE(lecture.Save());
    EXPECT_EQ(readSessionFile("L1103151030.csv"), second);
    EXPECT_EQ(readSessionFile("L1103151030.raw"), second);
    EXPECT_EQ(messages.size(), 1);
}

// The answer-key copy of a self-paced test on a full disk: told, and written once there is room.
TEST_F(SessionWriterTest, AnAnswerKeyCopyNotWrittenIsTold)
{
    context.blnSelfPacedRunning = true;
    context.answerkey = {fw::FolderItem(dir.write("key.spp", "AKCSV\r\n1,A,1\r\n"))};
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    const fw::FolderItem copy = sessionData().child("L1103151030-0.spp");
    {
        fw::ScopedIoFault full(copy, fw::IoFault::Write, ENOSPC);
        // As with the backup, a key copy that cannot be written does not turn the save into a
        // failure.
        EXPECT_TRUE(lecture.Save());
    }
    EXPECT_FALSE(copy.exists());
    const QString reason = "Cannot write " + copy.path() + ": " + fw::testing::systemReason(ENOSPC);
    EXPECT_EQ(messages, QStringList{"Error saving lecture data\n\nCouldn't open " + copy.absolutePath()
                                    + " for writing\n\n" + reason + "."});
    EXPECT_EQ(errors, QStringList{"Error saving lecture data: " + reason});
    EXPECT_TRUE(lecture.Save());
    EXPECT_EQ(readSessionFile("L1103151030-0.spp"), QByteArray("AKCSV\r\n1,A,1\r\n"));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(SessionWriterTest, TextsFromPeopleAreEscaped)
{
    Lecture &lecture = newSession();
    // The lecture name loses its quotes and its comma. The question name loses just its quotes,
    // since its header cell is written in quotes and can hold the comma.
    lecture.setLectureName("Week \"3\", Monday");
    PollData *p = lecture.newPoll("Say \"hi\", then|AN", "");
    p->CorrectAnswersV2 = {"a,b"};
    p->CorrectAnswersV2Points = {1};
    lecture.recordVote("a,b", "#00000101", 1, -1, 0, 0);
    // The quote and the line break are taken out, giving xyz: a break left in the vote would split
    // this student's record over two lines.
    lecture.recordVote("x\"y\r\nz", "#00000202", 1, -1, 0, 0);
    lecture.loanRemotes.set("#00000202", "S\"1");
    ASSERT_TRUE(lecture.Save());
    const QStringList lines = fileLines();
    EXPECT_TRUE(lines.value(0).endsWith(QStringLiteral(", \"Week 3 Monday\"")));
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Question, , ,\"Say hi, then|AN|16\", ")));
    EXPECT_EQ(lines.value(4), QStringLiteral("Correct Answer, , ,\"a,b\", , , , , "));
    EXPECT_EQ(lines.value(6), QStringLiteral("#00000101,\"\",1,\"a,b\",1,1.000,1,\"a,b\",1.000,"));
    EXPECT_EQ(lines.value(7), QStringLiteral("#00000202,\"S1\",0,xyz,0,1.000,1,xyz,1.000,"));

    // Quoted commas survive the way out and back, while the characters that were dropped do not
    // return.
    auto again = reread();
    ASSERT_EQ(again->pollCount(), 1);
    EXPECT_EQ(again->poll(0)->Name, QStringLiteral("Say hi, then"));
    EXPECT_EQ(again->poll(0)->CorrectAnswersV2, QStringList{"a,b"});
    EXPECT_EQ(again->poll(0)->Participants.find("#00000101")->vote, QStringLiteral("a,b"));
    EXPECT_EQ(again->storedName(), QStringLiteral("Week 3 Monday"));
}

TEST_F(SessionWriterTest, TransferWritesOneLinePerRemote)
{
    Lecture &lecture = newSession();
    lecture.newPoll("Q1|MC", "");
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    lecture.newPoll("Q2|MC", "");
    lecture.recordVote("B", "#00000202", 2, -1, 0, 0);
    lecture.recordVote("C", "#00000101", 3, -1, 0, 0);
    lecture.loanRemotes.set("#00000101", "S1");

    // The remotes may be named without "#". The target takes the source's place in the file, along
    // with its loan to S1.
    ASSERT_TRUE(lecture.save("00000101", "00000303")); // onto a remote that did not answer
    QStringList lines = fileLines();
    EXPECT_EQ(lines.value(5), QStringLiteral("#00000303,\"S1\",0,A,0,1.000,1,A,1.000,C,0,3.000,1,C,3.000,"));
    // This remote did not answer Q1, so that question's six cells are blank and its Q2 answer
    // keeps its column.
    EXPECT_EQ(lines.value(6), QStringLiteral("#00000202,\"\",0,,,,,,,B,0,2.000,1,B,2.000,"));

    // Onto a remote that answered too: one line, the source's answers first.
    lecture.transferVotes("#00000101", "#00000202");
    // The votes are still found under #00000101: the transfer in the save above changed what was
    // written, not the lecture in memory. This call does change the lecture, leaving one
    // participant, and it writes the file without a separate Save.
    ASSERT_EQ(lecture.participants.count(), 1);
    lines = fileLines();
    // Both remotes had answered Q2, with C and B. The source's C replaces the target's B, and the
    // loan to S1 moves along.
    EXPECT_EQ(lines.value(5), QStringLiteral("#00000202,\"S1\",0,A,0,1.000,1,A,1.000,C,0,3.000,1,C,3.000,"));
    EXPECT_EQ(lines.value(6), QString());
    EXPECT_EQ(lecture.poll(1)->Participants.find("#00000202")->vote, QStringLiteral("C"));
}

TEST_F(SessionWriterTest, AnonymousFlagsEndAtTheTable)
{
    Lecture &lecture = newSession();
    // 1001 polls make 1000 the last index, so a poll exists for the flag number tried below.
    for (int i = 0; i < 1001; ++i)
        lecture.newPoll("Q|MC", "");
    context.setAnonymousFlag(1000); // outside the table: ignored
    EXPECT_FALSE(context.anonymousFlag(1000));
    EXPECT_FALSE(context.anonymousFlag(-1));
    lecture.recordVote("A", "#00000101", 1, -1, 0, 0);
    ASSERT_TRUE(lecture.Save());
    // The vote belongs to the last poll and is written as A, not as %ap%, so the ignored flag has
    // not made it anonymous.
    EXPECT_TRUE(fileLines().value(5).endsWith(QStringLiteral(",A,0,1.000,1,A,1.000,")));
}

} // namespace
