// The open course's registrations and roster: one table per course, saved when the course
// changes, and lookups that never start a class session.
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/Voting.h"

#include "common/roster/DaviderChecksum.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

class CourseRegistrationsTest : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    CourseRegistrationsTest()
        : voting(context)
        , registrations({[this] { return course; }, [this] { return cms; }, [] { return false; },
                         [this](const QString &remote) {
                             const instructor::Lecture *session = voting.CurrentSession(false);
                             return session ? session->loanRemotes.studentFor(remote) : QString();
                         },
                         [this](const QString &message, const QString &title, const QString &explanation) {
                             shown << title + QLatin1Char('|') + message + QLatin1Char('|') + explanation;
                         }})
    {
        courseA = dir.file(QStringLiteral("A"));
        courseB = dir.file(QStringLiteral("B"));
        QDir().mkpath(courseA + QStringLiteral("/SessionData"));
        QDir().mkpath(courseB + QStringLiteral("/SessionData"));
        course = courseA;
    }
    QByteArray remotesOf(const QString &folder)
    {
        QFile f(folder + QStringLiteral("/SessionData/RemoteID.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeRemotes(const QString &folder, const QByteArray &bytes)
    {
        QFile f(folder + QStringLiteral("/SessionData/RemoteID.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    fw::ScopedVirtualClock clock;
    Voting voting;
    QString course, courseA, courseB;
    QString cms = QStringLiteral("General");
    QStringList shown;
    CourseRegistrations registrations;
};

TEST_F(CourseRegistrationsTest, CourseChangeSavesTheTableLeftAndStartsAfresh)
{
    writeRemotes(courseA, "#00000101,\"a1\"\r\n");
    writeRemotes(courseB, "#00000202,\"b2\"\r\n");
    registrations.remotes().updateRemote(QStringLiteral("#00000303"), QStringLiteral("a3"));
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("#00000101")), QStringLiteral("a1"));

    course = courseB;
    ASSERT_TRUE(registrations.changeCourse().ok());
    EXPECT_EQ(remotesOf(courseA), QByteArray("#00000101,\"a1\"\r\n#00000303,\"a3\"\r\n"));
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("#00000101")), QString());
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("#00000202")), QStringLiteral("b2"));
    EXPECT_EQ(registrations.remotesFile(), QDir(courseB).filePath(QStringLiteral("SessionData/RemoteID.csv")));
}

TEST_F(CourseRegistrationsTest, AnotherCourseOpenedSavesTheTableLeftIntoItsOwnCourseAtTheNextLookup)
{
    writeRemotes(courseA, "#00000101,\"a1\"\r\n");
    writeRemotes(courseB, "#00000202,\"b2\"\r\n");
    registrations.remotes().updateRemote(QStringLiteral("#00000303"), QStringLiteral("a3"));
    course = courseB; // opened without a changeCourse()
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("#00000202")), QStringLiteral("b2"));
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("#00000303")), QString());
    EXPECT_EQ(remotesOf(courseA), QByteArray("#00000101,\"a1\"\r\n#00000303,\"a3\"\r\n"));
    EXPECT_EQ(remotesOf(courseB), QByteArray("#00000202,\"b2\"\r\n"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(CourseRegistrationsTest, CourseChangeBeforeAnyLookupWritesNothing)
{
    ASSERT_TRUE(registrations.changeCourse().ok());
    EXPECT_FALSE(QFile::exists(courseA + QStringLiteral("/SessionData/RemoteID.csv")));
}

TEST_F(CourseRegistrationsTest, LookupsNeverStartASession)
{
    writeRemotes(courseA, "#00000101,\"a1\"\r\n");
    QDir(courseA).remove(QStringLiteral("Roster.txt"));
    QFile roster(courseA + QStringLiteral("/Roster.txt"));
    ASSERT_TRUE(roster.open(QIODevice::WriteOnly));
    roster.write("Doe,John,a1\nRoe,Jane,a2\n");
    roster.close();
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("#00000909")), QString());
    EXPECT_EQ(registrations.roster().remainingStudentsToRegister(registrations.remotes()), 0);
    EXPECT_FALSE(voting.haveSession());

    // With a session open, its loans count.
    voting.CurrentSession(true)->loanRemotes.set(QStringLiteral("#00000909"), QStringLiteral("a2"));
    EXPECT_EQ(registrations.studentForRemote(QStringLiteral("00000909")), QStringLiteral("a2"));
}

TEST_F(CourseRegistrationsTest, RosterHeaderMessageAndLockCheck)
{
    cms = QStringLiteral("Moodle");
    QFile roster(courseA + QStringLiteral("/MoodleRoster.txt"));
    ASSERT_TRUE(roster.open(QIODevice::WriteOnly));
    roster.write("nothing useful\nx\n");
    roster.close();
    EXPECT_EQ(registrations.roster().studentCount(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("|There was a problem reading the Moodle roster file")));

    shown.clear();
    EXPECT_TRUE(registrations.checkRemotesFile()); // missing: not locked
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only file is writable for root";
    writeRemotes(courseA, "#00000101,\"a1\"\r\n");
    QFile::setPermissions(registrations.remotesFile(), QFile::ReadOwner);
    EXPECT_FALSE(registrations.checkRemotesFile());
    EXPECT_EQ(shown, QStringList({"Vottle|Error saving remote information.|Could not open remotes file for writing, it "
                                  "is already open."}));
}

} // namespace

namespace {

// The gradebook's registration windows write this file (gradebook/registration/tests).
TEST_F(CourseRegistrationsTest, ReadsTheRegistrationsTheGradebookWrote)
{
    QFile golden(QStringLiteral(SHARED_TEST_DATA_DIR "/gradebook-registrations/RemoteID.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    writeRemotes(courseA, golden.readAll());
    EXPECT_EQ(registrations.remotes().studentForRemote(QStringLiteral("#00000101")), QStringLiteral("S1"));
    EXPECT_EQ(registrations.remotes().studentForRemote(QStringLiteral("abcdefabcdef")), QStringLiteral("S2"));
    EXPECT_EQ(registrations.remotes().remotesForStudent(QStringLiteral("s2")), QStringList{QStringLiteral("#abcdefabcdef")});
}

} // namespace

namespace {

QByteArray importedRegistrations(const char *name)
{
    QFile f(QStringLiteral(SHARED_TEST_DATA_DIR "/imported-registrations/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The sync program's Import Roster wrote this file (sync/webservice/tests); the votes of its
// twelve remotes reach their students, and the save at quit keeps every registration.
TEST_F(CourseRegistrationsTest, ReadsTheImportedRegistrationsAndTheQuitKeepsThemAll)
{
    writeRemotes(courseA, importedRegistrations("RemoteID.csv"));
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(registrations.studentForRemote(DaviderChecksum::normalisedRemoteID(std::int32_t(0x100000 + n))),
                  QStringLiteral("student%1@example.edu").arg(n))
            << n;
    ASSERT_TRUE(registrations.saveRemotes().ok());
    EXPECT_EQ(remotesOf(courseA), importedRegistrations("RemoteID-after-Vottle.csv"));
}

} // namespace
