// "RemoteID.csv" while other programs of the course save it too: what a save keeps of theirs,
// what it refuses to write over, and a reload of what they wrote.
#include "common/base/CourseFileLock.h"
#include "common/roster/RemoteTranslation.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/io/FileData.h"
#include "framework/testing/OtherProgramSave.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Registration = RegistrationFile::Registration;
using Registrations = QList<Registration>;

struct Course {
    fw::testing::TempDir dir;
    QString file() const { return dir.file(QStringLiteral("SessionData/RemoteID.csv")); }
    void write(const QByteArray& bytes) const { dir.write(QStringLiteral("SessionData/RemoteID.csv"), bytes); }
    QByteArray read() const { return dir.read(QStringLiteral("SessionData/RemoteID.csv")); }
    RemoteTranslation table(RegistrationOptions options = RegistrationOptions::gradebook()) const
    {
        return RemoteTranslation({[this] { return file(); }, {}, {}, {}}, options);
    }
};

Registrations registrations(RemoteTranslation& t)
{
    Registrations result;
    for (int i = 0; i < t.count(); ++i)
        result.append({t.remotes().at(i), t.students().at(i)});
    return result;
}

Registrations onDisk(const Course& course)
{
    return RegistrationFile::parse(QString::fromUtf8(course.read()));
}

const QByteArray kStart = "\"#00006666\",\"tbrook\"\r\n\"#00000101\",\"ann\"\r\n";

// Scorva assigns a remote while the file has meanwhile got the roll call's changes (tbrook's
// remote cleared and another registered to him) and an import's registrations.
TEST(SharedRemotes, ASaveAppliesItsOwnChangeToWhatAnotherProgramWroteSinceItsRead)
{
    for (const bool instructor : {false, true}) {
        SCOPED_TRACE(instructor ? "instructor" : "gradebook");
        Course course;
        course.write(kStart);
        RemoteTranslation table =
            course.table(instructor ? RegistrationOptions::instructor(false) : RegistrationOptions::gradebook());
        ASSERT_EQ(table.count(), 2);
        table.updateRemote(QStringLiteral("#00000202"), QStringLiteral("bob"));
        table.updateRemote(QStringLiteral("#00000101"), QString());

        course.write("#00010100,\"tbrook\"\r\n#00000101,\"ann\"\r\n#10000111,\"imported\"\r\n");
        ASSERT_TRUE(table.saveRemotes().ok());
        EXPECT_FALSE(table.lastSaveConflicted());
        const Registrations expected{{"#00010100", "tbrook"}, {"#10000111", "imported"}, {"#00000202", "bob"}};
        EXPECT_EQ(onDisk(course), expected);
        EXPECT_EQ(registrations(table), expected);

        // Saved changes are not applied again over a later save of the other program.
        course.write("\"#00000101\",\"ann2\"\r\n");
        table.updateRemote(QStringLiteral("#00000303"), QStringLiteral("cy"));
        ASSERT_TRUE(table.saveRemotes().ok());
        EXPECT_EQ(onDisk(course), (Registrations{{"#00000101", "ann2"}, {"#00000303", "cy"}}));
    }
}

// A change of a remote that the other program has given to someone else (or freed) meanwhile
// cannot be applied: nothing is written, the table is the file, and the teacher is told.
TEST(SharedRemotes, AChangeOfARemoteAnotherProgramChangedToIsNotWrittenOver)
{
    struct Case {
        const char* name;
        QString remote, student; // this run's change
        QByteArray meanwhile;    // the other program's file
    };
    const Case cases[] = {
        {"re-registered here, given to another there", "#00006666", "bob",
         "\"#00006666\",\"cy\"\r\n\"#00000101\",\"ann\"\r\n"},
        {"re-registered here, freed there", "#00006666", "bob", "\"#00000101\",\"ann\"\r\n"},
        {"freed here, given to another there", "#00006666", "", "\"#00006666\",\"cy\"\r\n"},
        {"new here, registered to another there", "#00000202", "bob",
         "\"#00006666\",\"tbrook\"\r\n\"#00000202\",\"cy\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Course course;
        course.write(kStart);
        RemoteTranslation table = course.table();
        table.updateRemote(QStringLiteral("#00000303"), QStringLiteral("dee")); // would apply
        table.updateRemote(c.remote, c.student);
        course.write(c.meanwhile);
        const fw::IoStatus saved = table.saveRemotes();
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(table.lastSaveConflicted());
        EXPECT_TRUE(saved.message().startsWith(QStringLiteral("Another program changed ") + course.file()))
            << saved.message().toStdString();
        EXPECT_TRUE(saved.message().contains(c.remote + QStringLiteral(" is no longer")));
        EXPECT_TRUE(saved.message().endsWith(QStringLiteral("Please make the change again.")));
        EXPECT_EQ(course.read(), c.meanwhile);
        EXPECT_EQ(registrations(table), onDisk(course));
        // The changes are gone with the refusal: the next save writes the file as it stands.
        ASSERT_TRUE(table.saveRemotes().ok());
        EXPECT_EQ(onDisk(course), RegistrationFile::parse(QString::fromUtf8(c.meanwhile)));
    }
}

TEST(SharedRemotes, AReloadShowsTheFileAsItStandsWithThisRunsUnsavedChanges)
{
    Course course;
    course.write(kStart);
    RemoteTranslation table = course.table();
    bool changed = true;
    ASSERT_TRUE(table.reloadRemotes(&changed).ok()); // the first reading
    EXPECT_FALSE(changed);
    ASSERT_TRUE(table.reloadRemotes(&changed).ok());
    EXPECT_FALSE(changed);

    table.updateRemote(QStringLiteral("#00000202"), QStringLiteral("bob"));
    course.write("\"#00010100\",\"tbrook\"\r\n");
    ASSERT_TRUE(table.reloadRemotes(&changed).ok());
    EXPECT_TRUE(changed);
    EXPECT_EQ(registrations(table), (Registrations{{"#00010100", "tbrook"}, {"#00000202", "bob"}}));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#00006666")), QString());
    ASSERT_TRUE(table.saveRemotes().ok());
    EXPECT_EQ(onDisk(course), (Registrations{{"#00010100", "tbrook"}, {"#00000202", "bob"}}));
}

// Another program's save in another process holds the course's lock between its reading and its
// write; this program's save at the same moment waits for it and keeps what it wrote.
TEST(SharedRemotes, TwoSavesAtOnceInTwoProcessesLoseNeither)
{
    Course course;
    course.write(kStart);
    RemoteTranslation table = course.table();
    ASSERT_EQ(table.count(), 2);
    table.updateRemote(QStringLiteral("#00000202"), QStringLiteral("bob"));

    const fw::FolderItem file(course.file());
    fw::testing::OtherProgramSave other(CourseFileLock::courseFolderOf(file), file, "\"#00000303\",\"cy\"\r\n");
    ASSERT_TRUE(other.started());
    const fw::IoStatus saved = table.saveRemotes();
    ASSERT_TRUE(other.finished());
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_EQ(onDisk(course), (Registrations{{"#00006666", "tbrook"}, {"#00000101", "ann"}, {"#00000303", "cy"},
                                             {"#00000202", "bob"}}));
}

} // namespace
