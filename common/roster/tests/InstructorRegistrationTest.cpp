// "RemoteID.csv" as the instructor program reads, looks up, edits and saves it.
#include "common/roster/DaviderChecksum.h"
#include "common/roster/RemoteTranslation.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/testing/TempDir.h"

#include <QDir>
#include <QHash>

#include <gtest/gtest.h>

namespace {

struct Course {
    fw::testing::TempDir dir;
    QHash<QString, QString> loans; // upper-case remote -> student
    int loanQuestions = 0;

    QString file() const { return dir.file(QStringLiteral("RemoteID.csv")); }
    void write(const QByteArray& bytes) { dir.write(QStringLiteral("RemoteID.csv"), bytes); }
    QByteArray read() const { return dir.read(QStringLiteral("RemoteID.csv")); }
    RemoteTranslation table(bool desire2Learn = false)
    {
        return RemoteTranslation({[this] { return file(); },
                                  {},
                                  {},
                                  [this](const QString& remote) {
                                      ++loanQuestions;
                                      // The keys must be inserted in upper case, or a lent remote
                                      // is not found.
                                      return loans.value(remote.toUpper());
                                  }},
                                 RegistrationOptions::instructor(desire2Learn));
    }
};

// The pairs give 1A ^ 2B ^ 3C = 0D, so the handset is "#1A2B3C0D". This constant must stay above
// the next, which is built from it during start-up.
const QString cc = DaviderChecksum::checkDigits(QStringLiteral("1A2B3C"));
const QString handset = QStringLiteral("#1A2B3C") + cc;

TEST(InstructorRegistration, ReadAndLookUp)
{
    Course course;
    // The first, second and fourth lines name one handset, apart from letter case and check
    // digits. A single entry is left, holding s2: the later student replaces s1, and the line
    // without a student field does not clear it.
    course.write(("1a2b3cff,s1\r\n#1A2B3C" + cc + ",\"s2\"\n\r\n#1A2B3C" + cc + "\nABCDEFGHJKLM,s3\n#00000101,\"s4\"\n").toUtf8());
    course.loans.insert(QStringLiteral("#00000202"), QStringLiteral("lent"));
    course.loans.insert(QStringLiteral("#00000101"), QStringLiteral("lent too"));
    RemoteTranslation table = course.table();
    EXPECT_EQ(table.remotes(), QStringList({handset, "#ABCDEFGHJKLM", "#00000101"}));
    const struct {
        QString remote;
        const char* student;
    } cases[] = {
        {QStringLiteral("1A2B3C") + cc, "s2"},
        {handset, "s2"},
        {handset.toLower(), "s2"},
        {QStringLiteral("1A2B3C"), ""}, // six digits: "#1A2B3C" is no key
        {QStringLiteral("ABCDEFGHJKLM"), "s3"},
        {QStringLiteral("#ABCDEFGHJKLM"), "s3"},
        {QStringLiteral("#00000202"), "lent"},     // lent, not registered
        {QStringLiteral("00000101"), "s4"},        // registered outranks lent
        {QString(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.studentForRemote(c.remote), QString::fromUtf8(c.student)) << c.remote.toStdString();
    // The student was read as "s3", so this lookup ignores letter case.
    EXPECT_EQ(table.remoteForStudent(QStringLiteral("S3")), QStringLiteral("#ABCDEFGHJKLM"));
    EXPECT_EQ(table.remoteForStudent(QStringLiteral("nobody")), QString());
}

TEST(InstructorRegistration, StudentFieldPerCourseSystem)
{
    Course course;
    course.write(("#1A2B3C" + cc + ",\"#j doe \"\n").toUtf8());
    // With the Desire2Learn option the leading "#" goes and the trailing blank stays; without it
    // the reverse holds. Each call builds a fresh table, so both read the same bytes.
    EXPECT_EQ(course.table(true).studentForRemote(handset), QStringLiteral("j doe "));
    EXPECT_EQ(course.table(false).studentForRemote(handset), QStringLiteral("#j doe"));
}

TEST(InstructorRegistration, EditsKeepWebIDsWholeAndFreeOnlyALoadedTable)
{
    Course course;
    course.write(("#1A2B3C" + cc + ",\"s2\"\n").toUtf8());
    RemoteTranslation table = course.table();
    table.freeRemote(handset);
    EXPECT_FALSE(table.isLoaded()); // not read for this
    table.updateRemote(QStringLiteral("ABCDEFGHJKLM"), QStringLiteral("w1"));
    // The edit keeps the ID as typed: 0A ^ 0B ^ 0C is 0D, yet the 99 and the lower case are still
    // there in the list below.
    table.updateRemote(QStringLiteral("#0a0b0c99"), QStringLiteral("h1"));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#ABCDEFGHJKLM")), QStringLiteral("w1"));
    table.freeRemote(QStringLiteral("ABCDEFGHJKLM"));
    // The table is loaded by now, so this time the handset from the file is really freed.
    table.freeRemote(handset);
    table.updateRemote(QStringLiteral("#0A0B0C99"), QStringLiteral("h2")); // the same remote, case-blind
    EXPECT_EQ(table.remotes(), QStringList({"#0a0b0c99"}));
    EXPECT_EQ(table.students(), QStringList({"h2"}));
}

TEST(InstructorRegistration, SavedLinesRoundTripQuotesCommasAndWebIDs)
{
    Course course;
    {
        // The inner scope ends this table before the next is made, so the later checks can only
        // see what reached the file.
        RemoteTranslation table = course.table();
        table.updateRemote(handset, QStringLiteral("Doe, Jr."));
        table.updateRemote(QStringLiteral("ABCDEFGHJKLM"), QStringLiteral("say \"hi\""));
        table.updateRemote(QStringLiteral("#0A0B0C01"), QStringLiteral("two\r\nlines"));
        ASSERT_TRUE(table.saveRemotes().ok());
    }
    // A comma survives inside the quoted field, while quotes and line breaks within a student ID
    // are dropped, which keeps each registration on one line.
    EXPECT_EQ(course.read(), (handset + ",\"Doe, Jr.\"\r\n#ABCDEFGHJKLM,\"say hi\"\r\n#0A0B0C01,\"twolines\"\r\n").toUtf8());
    RemoteTranslation again = course.table();
    EXPECT_EQ(again.studentForRemote(handset), QStringLiteral("Doe, Jr."));
    EXPECT_EQ(again.studentForRemote(QStringLiteral("ABCDEFGHJKLM")), QStringLiteral("say hi"));
    EXPECT_EQ(again.count(), 3);
}

TEST(InstructorRegistration, EmptyTableSavesAnEmptyFile)
{
    Course course;
    RemoteTranslation table = course.table();
    // No file exists beforehand, so the save itself has to create one of zero bytes.
    ASSERT_TRUE(table.saveRemotes().ok());
    EXPECT_TRUE(QFileInfo::exists(course.file()));
    EXPECT_TRUE(course.read().isEmpty());
}

TEST(InstructorRegistration, SaveKeepsWhatAnotherProgramWroteMeanwhile)
{
    Course course;
    course.write("#00000101,\"a\"\r\n#00000202,\"b\"\r\n#00000303,\"c\"\r\n");
    RemoteTranslation table = course.table();
    // Counting loads the table before the file changes underneath it; the merge below depends on
    // that earlier reading.
    ASSERT_EQ(table.count(), 3);
    table.updateRemote(QStringLiteral("#00000404"), QStringLiteral("d"));  // new here
    // An empty student removes the registration.
    table.updateRemote(QStringLiteral("#00000202"), QString());            // removed here
    table.updateRemote(QStringLiteral("#00000303"), QStringLiteral("c2")); // changed here

    // Meanwhile the gradebook saves its own edits, in its own line form.
    course.write("\"#00000101\",\"a-gradebook\"\r\n\"#00000202\",\"b\"\r\n\"#00000303\",\"c\"\r\n\"#00000505\",\"e\"\r\n");
    ASSERT_TRUE(table.saveRemotes().ok());
    // Only this table's own three edits are laid over the newer file: 00000101 keeps the
    // gradebook's student, 00000202 goes, 00000303 takes c2, and the new 00000404 follows the
    // 00000505 found in the file.
    EXPECT_EQ(course.read(), QByteArray("#00000101,\"a-gradebook\"\r\n#00000303,\"c2\"\r\n#00000505,\"e\"\r\n"
                                        "#00000404,\"d\"\r\n"));
    // The save also brings the other program's additions into the table in memory.
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#00000505")), QStringLiteral("e"));

    // Saved changes are not applied again: a later edit by the other program stays.
    course.write("#00000303,\"c3\"\r\n");
    ASSERT_TRUE(table.saveRemotes().ok());
    // Neither c2 nor the entry 00000404 comes back, so the file's present content wins once no
    // edits are pending.
    EXPECT_EQ(course.read(), QByteArray("#00000303,\"c3\"\r\n"));
}

TEST(InstructorRegistration, UnreadableFileAtSaveIsNotWrittenOver)
{
    Course course;
    course.write("#00000101,\"a\"\r\n");
    RemoteTranslation table = course.table();
    table.updateRemote(QStringLiteral("#00000202"), QStringLiteral("b"));
    QFile::remove(course.file());
    // A folder under the file's name makes reading fail even though the path exists, which differs
    // from a missing file, where a save succeeds.
    QDir(course.dir.path()).mkdir(QStringLiteral("RemoteID.csv"));
    EXPECT_FALSE(table.saveRemotes().ok());
    EXPECT_TRUE(QFileInfo(course.file()).isDir());
    // The edit outlives the failed save in memory.
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#00000202")), QStringLiteral("b"));
}

} // namespace
