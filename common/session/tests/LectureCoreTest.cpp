// The session record's identity, folders, session list, remotes and students, and the
// participation rule and point limit.
#include "SessionTestSupport.h"

#include "framework/core/Clock.h"

using gradebook::Lecture;
using session::LectureCore;

namespace {

// Pins down how a session behaves before any scoring: the ID it takes from the clock or a file
// name, the date and name derived from that ID, and which files count as sessions. Further tests
// cover the order in which loans and registrations are asked, and how settings and the session's
// own values decide participation and the point cap. The fixture adds nothing to the course
// fixture it derives from; tests change the shared settings and registrations and then ask the
// session. A separate test at the end covers the sorting of the participant list.
class LectureCoreTest : public sessiontest::CourseFixture
{
};

TEST_F(LectureCoreTest, EmptyIdTakesTheClockOnceAndKeepsIt)
{
    fw::ScopedVirtualClock clock(fw::VirtualClock::defaultStartMicroseconds,
                                 fw::Date(2013, 1, 15, 10, 30, 0).totalSeconds());
    Lecture lecture(context, QString());
    EXPECT_EQ(lecture.lectureID(), QStringLiteral("L1301151030"));
    // Given in milliseconds, three minutes here. An ID taken anew would now be L1301151033.
    clock.advance(3 * 60 * 1000.0);
    EXPECT_EQ(lecture.lectureID(), QStringLiteral("L1301151030"));
}

TEST_F(LectureCoreTest, DateAndDisplayNameComeFromTheId)
{
    Lecture lecture(context, QStringLiteral("L1301151030"));
    const fw::Date date = lecture.lectureDate();
    // The digits read as year 13, month 01, day 15, hour 10 and minute 30; the ID has no seconds,
    // so they are 0.
    EXPECT_EQ(date.sqlDateTime(), QStringLiteral("2013-01-15 10:30:00"));
    // Without a name of its own, the session shows its date.
    EXPECT_EQ(lecture.lectureName(), QStringLiteral("1/15/13"));

    lecture.setLectureName(QStringLiteral("Quiz 1, part 2"));
    EXPECT_EQ(lecture.lectureName(), QStringLiteral("Quiz 1 part 2"));
    // Blanks don't count as a name, yet they are returned as they are and the date doesn't come
    // back.
    lecture.setLectureName(QStringLiteral("   "));
    EXPECT_FALSE(lecture.hasName());
    EXPECT_EQ(lecture.lectureName(), QStringLiteral("   "));
}

TEST_F(LectureCoreTest, ConstructorFromFileCutsTheName)
{
    // The ID ends before "_old". No such file is written in this test, so the constructor has to
    // cope without one.
    Lecture lecture(context, fw::FolderItem(dir.file(QStringLiteral("L1301151030_old.csv"))));
    EXPECT_EQ(lecture.lectureID(), QStringLiteral("L1301151030"));
}

TEST_F(LectureCoreTest, AvailableIdsListOnlyListableSessionFiles)
{
    EXPECT_TRUE(LectureCore::availableIDs(context).isEmpty());
    EXPECT_EQ(LectureCore::mostRecentID(context), QString());
    EXPECT_EQ(Lecture::mostRecentLecture(context), nullptr);

    // Only the first two are listed, and the capital extension doesn't matter. The others fail in
    // turn for the leading "x", one digit too many, no content, the wrong extension and a name
    // that isn't an ID. The later session is written first, to show that the list is sorted.
    writeSessionFile(QStringLiteral("L1301151031.CSV"), "x");
    writeSessionFile(QStringLiteral("L1301151030.csv"), "x");
    writeSessionFile(QStringLiteral("xL1301151032.csv"), "x");
    writeSessionFile(QStringLiteral("L13011510330.csv"), "x");
    writeSessionFile(QStringLiteral("L1301151034.csv"), "");
    writeSessionFile(QStringLiteral("L1301151035.txt"), "x");
    writeSessionFile(QStringLiteral("Config.csv"), "x");
    EXPECT_EQ(LectureCore::availableIDs(context),
              (QStringList{QStringLiteral("L1301151030"), QStringLiteral("L1301151031")}));
    EXPECT_EQ(LectureCore::mostRecentID(context), QStringLiteral("L1301151031"));

    Lecture first(context, QStringLiteral("L1301151030"));
    // The file stays in the folder; only its ID drops out of the list.
    LectureCore::blackListLecture(context, first);
    EXPECT_EQ(LectureCore::availableIDs(context), QStringList{QStringLiteral("L1301151031")});
}

TEST_F(LectureCoreTest, DeletedMarkFollowsTheId)
{
    EXPECT_TRUE(Lecture(context, QStringLiteral("xL1301151030")).Deleted());
    EXPECT_FALSE(Lecture(context, QStringLiteral("L1301151030")).Deleted());
}

TEST_F(LectureCoreTest, PollLookupAndCounts)
{
    Lecture lecture(context, QStringLiteral("L1301151030"));
    EXPECT_EQ(lecture.poll(-1), nullptr);
    lecture.newPoll(QStringLiteral("Q1"), QString());
    lecture.newPoll(QStringLiteral("Q2"), QString());
    // The "YY" question keeps its place and its index 2, but activePollCount() leaves it out,
    // hence 2 of 3.
    gradebook::PollData *third = lecture.newPoll(QStringLiteral("Q3|YY"), QString());
    EXPECT_EQ(third->questionid, 2);
    EXPECT_EQ(lecture.pollIndex, 2);
    EXPECT_EQ(lecture.poll(0)->Name, QStringLiteral("Q1"));
    EXPECT_EQ(lecture.poll(lecture.pollCount()), nullptr);
    EXPECT_EQ(lecture.activePollCount(), 2);
    // Questions alone aren't data; nobody has voted yet.
    EXPECT_FALSE(lecture.hasData());
}

TEST_F(LectureCoreTest, LoansOverrideRegistrations)
{
    registration.add(QStringLiteral("#0000A1A1"), QStringLiteral("B"));
    registration.add(QStringLiteral("#0000B2B2"), QStringLiteral("C"));
    registration.add(QStringLiteral("#0000C3C3"), QStringLiteral("C"));
    Lecture lecture(context, QStringLiteral("L1301151030"));
    lecture.loanRemotes.set(QStringLiteral("#0000A1A1"), QStringLiteral("A"));

    // The loan was set in capitals, so this also shows that letter case is ignored.
    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#0000a1a1")), QStringLiteral("A"));
    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#0000B2B2")), QStringLiteral("C"));
    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#00FFFFFF")), QString());

    // Two registered remotes: the one that answered, else the first.
    EXPECT_EQ(lecture.remoteForStudent(QStringLiteral("C")), QStringLiteral("#0000B2B2"));
    lecture.participants.add(QStringLiteral("#0000C3C3"));
    EXPECT_EQ(lecture.remoteForStudent(QStringLiteral("C")), QStringLiteral("#0000C3C3"));
    // A borrowed remote wins over the registration.
    lecture.loanRemotes.set(QStringLiteral("#00001010"), QStringLiteral("C"));
    // The loan wins although #0000C3C3 is the remote that took part.
    EXPECT_EQ(lecture.remoteForStudent(QStringLiteral("C")), QStringLiteral("#00001010"));

    // Text starting with "#" comes back unchanged. Other text that leads to no remote is padded
    // with zeros to eight characters after a "#".
    EXPECT_EQ(lecture.remoteID(QStringLiteral("#abc")), QStringLiteral("#abc"));
    EXPECT_EQ(lecture.remoteID(QStringLiteral("S999")), QStringLiteral("#0000S999"));

    // Only the loan to C changes hands; the loan to A stays.
    lecture.changeStudentID(QStringLiteral("C"), QStringLiteral("D"));
    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#00001010")), QStringLiteral("D"));
    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#0000A1A1")), QStringLiteral("A"));
}

TEST_F(LectureCoreTest, ParticipationLevels)
{
    struct Case
    {
        int n;
        std::array<int, 5> minimums; // levels 0..4
    };
    // The values fit 90, 75 and 50 percent of n rounded down for levels 0 to 2, all n for level 3,
    // and one answer for level 4. With n = 10, 75 percent is 7.5 and gives 7; with n = 1 the first
    // three drop to 0. Level 4 asks for 1 even when n is 0.
    const Case cases[] = {
        {4, {3, 3, 2, 4, 1}},
        {10, {9, 7, 5, 10, 1}},
        {1, {0, 0, 0, 1, 1}},
        {0, {0, 0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(LectureCore::minimumAnswersForLevel(level, c.n), c.minimums[size_t(level)])
                << "n " << c.n << " level " << level;
    }
    // A level outside 0 to 4 asks for nothing.
    EXPECT_EQ(LectureCore::minimumAnswersForLevel(7, 10), 0);
}

TEST_F(LectureCoreTest, PointLimitAndCap)
{
    Lecture lecture(context, QStringLiteral("L1301151030"));
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Sum"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), -1);

    // The session already exists, so the limit is looked up in the settings on each call, unlike
    // the participation rule, which is taken at construction.
    settings.insert(QStringLiteral("SessionPoints"), QStringLiteral("Max"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), 0); // no cap of its own, no setting
    settings.insert(QStringLiteral("PerformanceMaxPoints"), QStringLiteral("6"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), 6);

    // The session's own cap goes before the 6 from the settings.
    lecture.setMaximumPerformancePoints(12.5);
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Max"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), 12.5);
    // A negative number isn't enough to lift the limit; only the exact -1 below does.
    lecture.setMaximumPerformancePoints(-3);
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Max"));
    lecture.setMaximumPerformancePoints(-1);
    // The setting still says "Max", so a -1 set on the session overrides it.
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Sum"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), -1);
}

TEST_F(LectureCoreTest, SettingsGiveTheStartingRule)
{
    settings.insert(QStringLiteral("ParticipationRequirement"), QStringLiteral("3"));
    settings.insert(QStringLiteral("ParticipationPoints"), QStringLiteral("2.5"));
    Lecture lecture(context, QStringLiteral("L1301151030"));
    EXPECT_EQ(lecture.participationRequirement, 3);
    EXPECT_EQ(lecture.participationPoints, 2.5);

    settings.clear();
    // Built after the settings were cleared, so it gets the defaults: one answer required and no
    // points for it.
    Lecture plain(context, QStringLiteral("L1301151030"));
    EXPECT_EQ(plain.participationRequirement, 1);
    EXPECT_EQ(plain.participationPoints, 0);
}

} // namespace

// The participants sort without regard to case, again after every remote added since the
// last sort (a sorted list sorts to itself).
TEST(ParticipantListTest, SortsAgainAfterARemoteIsAdded)
{
    session::ParticipantList list;
    // Added out of order and in mixed case; a sort by character code would put the small "a" last.
    for (const char *remote : {"#0000000C", "#0000000a", "#0000000B"})
        list.add(QString::fromLatin1(remote));
    list.sort();
    const QStringList sorted = {QStringLiteral("#0000000a"), QStringLiteral("#0000000B"), QStringLiteral("#0000000C")};
    EXPECT_EQ(list.list(), sorted);
    const quint64 generation = list.generation();
    list.sort();
    EXPECT_EQ(list.list(), sorted);
    // Sorting raises the generation even when the order stays the same, so a changed number
    // doesn't prove a changed order.
    EXPECT_GT(list.generation(), generation);

    // Belongs at the front but is added at the end, so it stays there if the list still counts as
    // sorted.
    list.add(QStringLiteral("#00000001"));
    list.sort();
    EXPECT_EQ(list.list(), QStringList({QStringLiteral("#00000001")}) + sorted);

    // Clearing must not leave the list marked as sorted either; "z" goes in first so that a
    // skipped sort would show.
    list.clear();
    list.add(QStringLiteral("z"));
    list.add(QStringLiteral("Y"));
    list.sort();
    EXPECT_EQ(list.list(), QStringList({QStringLiteral("Y"), QStringLiteral("z")}));
}
