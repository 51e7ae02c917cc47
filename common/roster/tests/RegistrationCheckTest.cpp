/*
 * Runs the registration check against a course folder built in a temporary directory, with a real
 * StudentRoster and a callback that plays the teacher. A test first writes the registration table,
 * then calls run, which writes the roster, starts the check and answers its question. What counts
 * afterwards is the outcome together with the exact bytes of the table and the backups beside it.
 * The cases cover removal, the reasons for leaving the table alone, a save made by another program
 * during the question, write failures and UTF-16 input.
 */
#include "common/roster/RegistrationCheck.h"
#include "common/roster/StudentRoster.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using modRegistrationCheck::Outcome;

// One course folder with one teacher. Set answer and whileAsked before run, because the callback
// reads them during the check; asked and question tell afterwards whether and what the teacher was
// asked.
struct Check {
    fw::testing::TempDir dir;
    int asked = 0;
    bool answer = true;
    modRegistrationCheck::Question question;
    std::function<void()> whileAsked; // another program's doing while the teacher is asked

    QString remotesFile() const { return dir.file(QStringLiteral("SessionData/RemoteID.csv")); }
    void writeRegistrations(const QByteArray& bytes) { dir.write(QStringLiteral("SessionData/RemoteID.csv"), bytes); }
    QByteArray registrations() const { return dir.read(QStringLiteral("SessionData/RemoteID.csv")); }
    // Gives bare file names, so a caller has to put SessionData/ in front to read one.
    QStringList backups() const
    {
        return QDir(dir.file(QStringLiteral("SessionData"))).entryList({QStringLiteral("RemoteID_Copy_*")});
    }

    // The same cms text picks the file name the roster is written under and is what StudentRoster
    // gets as its setting, so the roster looked for is the one just written.
    modRegistrationCheck::Result run(const QByteArray& roster, const QString& cms = QStringLiteral("General"))
    {
        dir.write(StudentRoster::rosterFileName(StudentRoster::typeForSetting(cms)), roster);
        StudentRoster students({[this] { return dir.path(); }, [=] { return cms; }, {}, {}});
        return modRegistrationCheck::CheckRegistrations(remotesFile(), students, [this](const auto& q) {
            ++asked;
            question = q;
            // Called before the answer is returned, so that a write made here is on disk by the
            // time the check learns it may remove lines.
            if (whileAsked)
                whileAsked();
            return answer;
        });
    }
};

// S2 is in capitals on purpose: registrations for s2 must still match it.
const QByteArray kRoster("Doe,John,s1\nRoe,Jane,S2\nPoe,Ed,s3\n");

TEST(RegistrationCheck, RemovesDroppedStudentsAfterABackup)
{
    Check c;
    const QByteArray original("  \"#0A1B2C3D\",\"s1\"  \r\n"
                              "\r\n"
                              "\"#0B1B2C3D\",\"gone\"\r\n"
                              "\"#0C1B2C3D\",\"#s2\"\r\n"          // "#" marks are not part of the ID
                              "\"#0D1B2C3D\",\" s3 \",\"x\"\r\n"   // judged by its second field, trimmed
                              "\"#0E1B2C3D\",\"gone\"\r\n"
                              "nofield\r\n"                        // no registration: kept
                              "\"Roe, Jane\",\"s9\"\r\n");         // quotes keep the comma in the remote
    c.writeRegistrations(original);
    const auto r = c.run(kRoster);
    EXPECT_EQ(r.outcome, Outcome::Removed);
    EXPECT_EQ(c.asked, 1);
    EXPECT_EQ(c.question.message, QStringLiteral("Your class roster has changed"));
    // The two "gone" lines and the s9 line. The blank line also disappears from the rewritten
    // table but is not counted, as it registers nobody.
    EXPECT_EQ(r.removedLines.size(), 3);
    EXPECT_EQ(c.registrations(), QByteArray("\"#0A1B2C3D\",\"s1\"\r\n"
                                            "\"#0C1B2C3D\",\"#s2\"\r\n"
                                            "\"#0D1B2C3D\",\" s3 \",\"x\"\r\n"
                                            "nofield\r\n"));
    ASSERT_EQ(c.backups().size(), 1);
    // The backup has the bytes as they were, with the outer blanks and the empty line that the
    // rewrite drops.
    EXPECT_EQ(c.dir.read(QStringLiteral("SessionData/") + c.backups().first()), original);
}

// The instructor program saves the table while the teacher is asked: its registration stays,
// and only the lines the teacher agreed to remove go.
TEST(RegistrationCheck, ATableSavedWhileTheTeacherIsAskedKeepsThatSave)
{
    Check c;
    c.writeRegistrations("\"#0A1B2C3D\",\"s1\"\r\n\"#0B1B2C3D\",\"gone\"\r\n");
    // The added line has no quotes around its remote and must come through in that form: kept
    // lines are not put into a new format.
    const QByteArray saved("\"#0A1B2C3D\",\"s1\"\r\n\"#0B1B2C3D\",\"gone\"\r\n#0C1B2C3D,\"S2\"\r\n");
    c.whileAsked = [&c, &saved] { c.writeRegistrations(saved); };
    const auto r = c.run(kRoster);
    EXPECT_EQ(r.outcome, Outcome::Removed);
    EXPECT_EQ(r.removedLines, QStringList{QStringLiteral("\"#0B1B2C3D\",\"gone\"")});
    EXPECT_EQ(c.registrations(), QByteArray("\"#0A1B2C3D\",\"s1\"\r\n#0C1B2C3D,\"S2\"\r\n"));
    ASSERT_EQ(c.backups().size(), 1);
    // The backup matches the later save and not the table as first written, so it has to be made
    // after the answer.
    EXPECT_EQ(c.dir.read(QStringLiteral("SessionData/") + c.backups().first()), saved);
}

TEST(RegistrationCheck, LeavesTheFileAlone)
{
    // IDs differ from the roster only in case, and the second line starts with blanks. With
    // nothing to remove there is no rewrite, so even those blanks stay.
    const QByteArray kept("\"#0A1B2C3D\",\"S1\"\r\n  \"#0B1B2C3D\",\"s2\"\r\n");
    const QByteArray mixed("\"#0A1B2C3D\",\"s1\"\r\n\"#0B1B2C3D\",\"gone\"\r\n");
    const QByteArray allGone("\"#0A1B2C3D\",\"x1\"\r\n\"#0B1B2C3D\",\"x2\"\r\n");
    // The teacher is asked only in the declined row; the other rows end before the question. An
    // empty roster counts as nothing to compare with, not as a class that everybody has left.
    const struct {
        QByteArray registrations;
        QByteArray roster;
        bool answer;
        Outcome outcome;
        int asked;
    } cases[] = {
        {kept, kRoster, true, Outcome::NothingToRemove, 0},
        {mixed, kRoster, false, Outcome::Declined, 1},
        {mixed, QByteArray(), true, Outcome::NothingToCheck, 0},
        {QByteArray("\r\n  \r\n"), kRoster, true, Outcome::NothingToCheck, 0},
        // Not one registered student in the roster: the roster is wrong, not the class.
        {allGone, kRoster, true, Outcome::RosterMismatch, 0},
    };
    for (const auto& k : cases) {
        Check c;
        c.answer = k.answer;
        c.writeRegistrations(k.registrations);
        const auto r = c.run(k.roster);
        EXPECT_EQ(r.outcome, k.outcome);
        EXPECT_EQ(c.asked, k.asked);
        EXPECT_EQ(c.registrations(), k.registrations);
        EXPECT_TRUE(c.backups().isEmpty());
    }
    // No table is written here, which is told apart from the table of blank lines above: NoFile,
    // not NothingToCheck.
    Check none;
    EXPECT_EQ(none.run(kRoster).outcome, Outcome::NoFile);
}

TEST(RegistrationCheck, AWronglyReadRosterNeverOffersToRemoveEverything)
{
    // A Blackboard 8 file read without the sync program gives no user names: no
    // student may stand under the empty ID, and no registration is offered for removal.
    Check c;
    c.writeRegistrations("\"#0A1B2C3D\",\"jdoe\"\r\n\"#0B1B2C3D\",\"\"\r\n");
    const auto r = c.run("Last Name, First Name (Username) | Student ID\nDoe,John (jdoe)| 12345\n",
                         QStringLiteral("BB80"));
    // Which other outcome comes back is left open; what matters is that nothing is removed and
    // nobody is asked.
    EXPECT_NE(r.outcome, Outcome::Removed);
    EXPECT_EQ(c.asked, 0);
}

TEST(RegistrationCheck, AFailedBackupOrRewriteLeavesTheFileWhole)
{
    // The folder refuses the backup; the file alone refuses the rewrite after the backup.
    for (const bool backupFails : {true, false}) {
        Check c;
        const QByteArray original("\"#0A1B2C3D\",\"s1\"\r\n\"#0B1B2C3D\",\"gone\"\r\n");
        c.writeRegistrations(original);
        const QString blocked = backupFails ? c.dir.file(QStringLiteral("SessionData")) : c.remotesFile();
        // Declared outside the block so the result outlives the write fault, which ends with the
        // block.
        modRegistrationCheck::Result r;
        {
            const fw::ScopedIoFault readOnly(fw::FolderItem(blocked), fw::IoFault::Write);
            r = c.run(kRoster);
        }
        EXPECT_EQ(r.outcome, Outcome::Failed) << backupFails;
        EXPECT_FALSE(r.status.ok()) << backupFails;
        EXPECT_TRUE(r.removedLines.isEmpty()) << backupFails;
        EXPECT_EQ(c.registrations(), original) << backupFails;
        // When only the rewrite fails, the backup already made stays in the folder.
        EXPECT_EQ(c.backups().size(), backupFails ? 0 : 1) << backupFails;
    }
}

TEST(RegistrationCheck, ReadsUtf16Registrations)
{
    Check c;
    QByteArray bytes("\xff\xfe", 2);
    const QString text = QStringLiteral("\"#0A1B2C3D\",\"s1\"\r\n\"#0B1B2C3D\",\"gone\"\r\n");
    // size() counts 16-bit units, hence twice as many bytes. utf16() gives them in the machine's
    // byte order, which agrees with the FF FE mark on a little-endian machine.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    c.writeRegistrations(bytes);
    EXPECT_EQ(modRegistrationCheck::GetRegistrations(c.remotesFile()),
              (QStringList{"\"#0A1B2C3D\",\"s1\"", "\"#0B1B2C3D\",\"gone\""}));
    EXPECT_EQ(c.run(kRoster).outcome, Outcome::Removed);
    // The table comes back as 8-bit text without the mark, although it was read as UTF-16.
    EXPECT_EQ(c.registrations(), QByteArray("\"#0A1B2C3D\",\"s1\"\r\n"));
}

} // namespace
