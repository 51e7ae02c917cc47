// The context wired to the real settings store and registration table of the course.
#include "SessionTestSupport.h"

#include "common/session/SessionServices.h"

#include "common/base/Preferences.h"
#include "common/roster/RemoteTranslation.h"

namespace {

class SessionServicesTest : public sessiontest::CourseFixture
{
};

TEST_F(SessionServicesTest, SettingsAndRegistrationsFromTheCourseFiles)
{
    // CRLF rows with quoted keys, the form the store has to read. "PerformanceAnyChoice" is left
    // out on purpose, as the fallback check below needs a key without a row.
    writeSessionFile(QStringLiteral("Config.csv"),
                     "\"ParticipationPoints\",3\r\n\"ParticipationRequirement\",\"Lenient\"\r\n\"SessionPoints\",\"Max\"\r\n");
    // Two remotes belong to the same student, so the lookup by student has to choose between them.
    writeSessionFile(QStringLiteral("RemoteID.csv"), "\"#0000A1A1\",\"S1\"\r\n\"#0000B2B2\",\"S1\"\r\n");

    Preferences::SettingsStore store(Preferences::SettingsProfile::gradebook(),
                                     [this] { return sessionData().child(QStringLiteral("Config.csv")); });
    RemoteTranslation::Environment environment;
    environment.remotesFile = [this] { return sessionData().child(QStringLiteral("RemoteID.csv")).path(); };
    // With both callbacks answering false, the expected answers rest on the rows of
    // "RemoteID.csv".
    environment.runAliasPass = [] { return false; };
    environment.isParticipant = [](const QString &) { return false; };
    RemoteTranslation table(environment);
    session::RemoteTranslationLookup lookup(table);

    context.settings = session::settingsFrom(store);
    // The context holds just the address, so lookup and the table behind it must outlive the
    // lecture's use of them.
    context.registration = &lookup;

    gradebook::Lecture lecture(context, QStringLiteral("L1301151030"));
    EXPECT_EQ(lecture.participationPoints, 3);
    // The word "Lenient" from the file arrives as the number 2.
    EXPECT_EQ(lecture.participationRequirement, 2);
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Max"));
    // Without a row the caller's own fallback, 0.5, comes back.
    EXPECT_EQ(context.settingNumber(QStringLiteral("PerformanceAnyChoice"), 0.5), 0.5);

    EXPECT_EQ(lecture.studentForRemote(QStringLiteral("#0000a1a1")), QStringLiteral("S1"));
    // Of S1's two remotes the one in the first row is expected.
    EXPECT_EQ(lecture.remoteForStudent(QStringLiteral("S1")), QStringLiteral("#0000A1A1"));
}

} // namespace
