#include "common/roster/DaviderChecksum.h"
#include "common/roster/RegistrationFile.h"
#include "common/roster/RemoteTranslation.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/core/Clock.h"
#include "framework/io/IoFault.h"
#include "framework/io/TextCodec.h"
#include "framework/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>


#include <gtest/gtest.h>

namespace {

using Registration = RegistrationFile::Registration;
using Registrations = QList<Registration>;

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct Table {
    fw::testing::TempDir dir;
    bool aliasPass = false;
    QStringList participants;
    QHash<QString, QString> loans; // upper-case remote -> student lent to

    QString file() const { return dir.file(QStringLiteral("RemoteID.csv")); }
    void write(const QByteArray& bytes) { dir.write(QStringLiteral("RemoteID.csv"), bytes); }
    QByteArray read() const { return dir.read(QStringLiteral("RemoteID.csv")); }
    QStringList backups() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("RemoteID_Copy_*.csv")}, QDir::Files);
    }
    RemoteTranslation table(RegistrationOptions options = {})
    {
        return RemoteTranslation({[this] { return file(); }, [this] { return aliasPass; },
                                  [this](const QString& id) { return participants.contains(id, Qt::CaseInsensitive); },
                                  [this](const QString& remote) { return loans.value(remote.toUpper()); }},
                                 options);
    }
};

Registrations registrations(RemoteTranslation& t)
{
    Registrations result;
    for (int i = 0; i < t.count(); ++i)
        result.append({t.remotes().at(i), t.students().at(i)});
    return result;
}

TEST(RegistrationFile, ReadsEveryShapeAndTheLastLineWins)
{
    EXPECT_EQ(RegistrationFile::parse(QString::fromUtf8(fixture(QStringLiteral("RemoteID.csv")))),
              (Registrations{{"#0A1B2C3D", "s2"},
                             {"#3A1B2C0D", "s3"},
                             {"ABCDEFGHIJKL", "web1"},
                             {"#4C0FFEBD", "s4"}}));
    const struct {
        const char* line;
        Registration expected;
    } cases[] = {
        {"\"0a1b2c00\",\"s1\"", {"#0A1B2C3D", "s1"}},
        {"0A1B2C3D,s1", {"#0A1B2C3D", "s1"}},
        {"A1B2C3D,s1", {"#0A1B2C3D", "s1"}},
        {"\"\",\"s1\"", {"#00000000", "s1"}},
        {"0A1B2C3D,\"#123\"", {"#0A1B2C3D", "123"}},
        {"0A1B2C3D,\"s1 #\"", {"#0A1B2C3D", "s1"}}, // no blank is left where a "#" stood
        {"  \" #ABCDEFGHIJKL \", s1 ", {" #ABCDEFGHIJKL ", "s1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistrationFile::parse(QString::fromUtf8(c.line)), Registrations{c.expected}) << c.line;
    }
    EXPECT_TRUE(RegistrationFile::parse(QStringLiteral("no comma\r\n\r\n   \r\n")).isEmpty());
}

// Bytes that are no UTF-8 with a "#" between them: without the mark they read as one
// character, so a field of 13 characters is one of 12 once its marks are gone. Each program
// tells a web ID by the text it keeps, which reads back as the same key.
TEST(RegistrationFile, AWebIDIsToldByTheTextItsKeyIs)
{
    const QString text = fw::decodeText(QByteArrayView("0GHI\xff\xff\x01\xdc\xcf#\xbe\xbe\xbe\xbe,", 15)).text;
    const struct {
        const char* reading;
        RegistrationOptions options;
        bool webID;
    } cases[] = {
        {"gradebook", RegistrationOptions::gradebook(), false},
        {"instructor", RegistrationOptions::instructor(false), true},
    };
    for (const auto& c : cases) {
        const Registrations read = RegistrationFile::parse(text, c.options);
        ASSERT_EQ(read.size(), 1) << c.reading;
        const QString remote = read.at(0).remote;
        EXPECT_EQ(DaviderChecksum::isWebID(remote), c.webID) << c.reading;
        if (!c.webID) {
            EXPECT_EQ(remote, QStringLiteral("#00000000")) << c.reading;
        }
        EXPECT_EQ(RegistrationFile::parse(RegistrationFile::format(read, c.options.writeShape), c.options), read)
            << c.reading;
    }
}

TEST(RegistrationFile, NulCharactersAreDropped)
{
    // UTF-16 text read as single bytes.
    const QByteArray bytes("0\0A\0""1\0B\0""2\0C\0""3\0D\0,\0s\0""1\0", 22);
    EXPECT_EQ(RegistrationFile::parse(QString::fromLatin1(bytes)), (Registrations{{"#0A1B2C3D", "s1"}}));
}

TEST(RegistrationFile, FormatBothQuotedWithCrLf)
{
    EXPECT_EQ(RegistrationFile::format({{"#0A1B2C3D", "s\"1"}, {"ABCDEF,HIJKL", "s2"}}),
              QStringLiteral("\"#0A1B2C3D\",\"s1\"\r\n\"ABCDEF,HIJKL\",\"s2\"\r\n"));
    EXPECT_EQ(RegistrationFile::format({}), QString());
    // What is written reads back the same.
    const Registrations regs{{"#0A1B2C3D", "s1"}, {"ABCDEF,HIJKL", "s 2"}};
    EXPECT_EQ(RegistrationFile::parse(RegistrationFile::format(regs)), regs);
}

TEST(RegistrationFile, BackupName)
{
    EXPECT_EQ(RegistrationFile::backupName(fw::Date(2009, 12, 16, 11, 41, 3)),
              QStringLiteral("RemoteID_Copy_12_16_2009_11_41_03_AM.csv"));
}

TEST(RegistrationFile, BackupsAreVerifiedAndNeverOverwritten)
{
    fw::ScopedVirtualClock clock(0, fw::Date(2009, 12, 16, 11, 41, 3).totalSeconds());
    fw::testing::TempDir dir;
    const fw::FolderItem file(dir.write(QStringLiteral("RemoteID.csv"), "a,b\r\n"));
    const auto first = RegistrationFile::makeVerifiedBackup(file, "a,b\r\n", fw::Date::now());
    const auto second = RegistrationFile::makeVerifiedBackup(file, "a,b\r\n", fw::Date::now());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.value(), dir.file(QStringLiteral("RemoteID_Copy_12_16_2009_11_41_03_AM.csv")));
    EXPECT_EQ(second.value(), dir.file(QStringLiteral("RemoteID_Copy_12_16_2009_11_41_03_AM_2.csv")));
    // A copy that does not hold what was read is no backup.
    EXPECT_FALSE(RegistrationFile::makeVerifiedBackup(file, "other", fw::Date::now()).ok());
}

TEST(RemoteTranslation, LoadAndLookups)
{
    Table t;
    t.write("\"#0A1B2C3D\",\"s1\"\r\n"
            "\"#0B1B2C3C\",\"s2\"\r\n"
            "\"#0C1B2C3B\",\"S1\"\r\n"
            "\"ABCDEFGHIJKL\",\"w1\"\r\n"
            "\"#MNOPQRSTUVWX\",\"w2\"\r\n");
    RemoteTranslation table = t.table();
    EXPECT_TRUE(table.loadRemotes().ok());
    EXPECT_EQ(table.studentForRemote(QStringLiteral("0a1b2c3d")), QStringLiteral("s1"));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#0a1b2c3d")), QStringLiteral("s1"));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("0FFFFFF0")), QString());
    EXPECT_EQ(table.remoteForStudent(QStringLiteral("S1")), QStringLiteral("#0A1B2C3D"));
    EXPECT_EQ(table.remotesForStudent(QStringLiteral("s1")), (QStringList{"#0A1B2C3D", "#0C1B2C3B"}));
    EXPECT_TRUE(table.remotesForStudent(QStringLiteral("nobody")).isEmpty());

    // A web ID passed without "#" finds it stored either way; with "#" only stored with "#".
    EXPECT_EQ(table.studentForRemote(QStringLiteral("ABCDEFGHIJKL")), QStringLiteral("w1"));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("MNOPQRSTUVWX")), QStringLiteral("w2"));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#MNOPQRSTUVWX")), QStringLiteral("w2"));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#ABCDEFGHIJKL")), QString());

    EXPECT_FALSE(table.NetvottleExists(QStringLiteral("0A1B2C3D")));
    EXPECT_TRUE(table.NetvottleExists(QStringLiteral("abcdefghijkl")));
    EXPECT_TRUE(table.NetvottleExists(QStringLiteral("mnopqrstuvwx")));
    EXPECT_FALSE(table.NetvottleExists(QStringLiteral("ZZZZZZZZZZZZ")));
    t.participants = {QStringLiteral("#ZZZZZZZZZZZZ")};
    EXPECT_TRUE(table.NetvottleExists(QStringLiteral("zzzzzzzzzzzz")));
}

TEST(RemoteTranslation, UpdateChangeAndRemove)
{
    Table t;
    RemoteTranslation table = t.table();
    table.updateRemote(QStringLiteral("0a1b2c3d"), QStringLiteral("s1"));
    table.updateRemote(QStringLiteral("0B1B2C3D"), QStringLiteral("s2"));
    table.updateRemote(QStringLiteral("0C1B2C3D"), QStringLiteral("s1"));
    table.updateRemote(QStringLiteral("0D1B2C3D"), QString()); // unknown remote, no student: nothing
    table.updateRemote(QStringLiteral("  "), QStringLiteral("s9")); // no remote: nothing
    EXPECT_EQ(registrations(table),
              (Registrations{{"#0a1b2c3d", "s1"}, {"#0B1B2C3D", "s2"}, {"#0C1B2C3D", "s1"}}));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("0A1B2C3D")), QStringLiteral("s1"));

    table.updateRemote(QStringLiteral("#0A1B2C3D"), QStringLiteral("s3")); // re-registered in place
    EXPECT_EQ(registrations(table).first(), (Registration{"#0a1b2c3d", "s3"}));
    EXPECT_EQ(table.remoteForStudent(QStringLiteral("s1")), QStringLiteral("#0C1B2C3D"));

    table.updateRemote(QStringLiteral("0B1B2C3D"), QString()); // removed
    EXPECT_EQ(table.studentForRemote(QStringLiteral("0B1B2C3D")), QString());
    EXPECT_EQ(table.remoteForStudent(QStringLiteral("s1")), QStringLiteral("#0C1B2C3D"));
    EXPECT_EQ(table.remoteForStudent(QStringLiteral("s2")), QString());

    table.updateRemote(QStringLiteral("0E1B2C3D"), QStringLiteral("s3"));
    table.changeStudentID(QStringLiteral("S3"), QStringLiteral("s4")); // only the first registration
    EXPECT_EQ(registrations(table),
              (Registrations{{"#0a1b2c3d", "s4"}, {"#0C1B2C3D", "s1"}, {"#0E1B2C3D", "s3"}}));
    EXPECT_EQ(table.remotesForStudent(QStringLiteral("s3")), QStringList{"#0E1B2C3D"});
    EXPECT_EQ(table.remotesForStudent(QStringLiteral("s4")), QStringList{"#0a1b2c3d"});
}

TEST(RemoteTranslation, SaveWritesQuotedCrLfAndReadsBack)
{
    Table t;
    t.write("0a1b2c00,s1\n\"ABCDEFGHIJKL\",\"w1\"\n");
    {
        RemoteTranslation table = t.table();
        ASSERT_TRUE(table.saveRemotes().ok()); // loads first
        EXPECT_EQ(t.read(), QByteArray("\"#0A1B2C3D\",\"s1\"\r\n\"ABCDEFGHIJKL\",\"w1\"\r\n"));
        table.updateRemote(QStringLiteral("0b1b2c3d"), QStringLiteral("s2"));
        ASSERT_TRUE(table.saveRemotes().ok());
    }
    RemoteTranslation next = t.table();
    EXPECT_EQ(registrations(next),
              (Registrations{{"#0A1B2C3D", "s1"}, {"ABCDEFGHIJKL", "w1"}, {"#0B1B2C3C", "s2"}}));
}

// A NUL, a quote or a "#" between two bytes that together are a UTF-8 character: the reader drops
// what stands between them and a save writes them side by side, so they must read as that
// character the first time already.
TEST(RemoteTranslation, BytesTheReaderBringsTogetherReadAsTheyWillOnceSaved)
{
    for (const QByteArray& bytes : {QByteArray("#0A1B2C3D,\"Jos\xC3\x00\xA9\"\r\n", 21),
                                    QByteArray("#0A1B2C3D,\"Jos\xC3\"\xA9\r\n"),
                                    QByteArray("#0A1B2C3D,\"Jos\xC3#\xA9\"\r\n")}) {
        Table t;
        t.write(bytes);
        RemoteTranslation table = t.table();
        const Registrations loaded = registrations(table);
        EXPECT_EQ(loaded, (Registrations{{"#0A1B2C3D", QStringLiteral("Jos\u00E9")}}));
        ASSERT_TRUE(table.saveRemotes().ok());
        RemoteTranslation next = t.table();
        EXPECT_EQ(registrations(next), loaded);
    }
}

TEST(RemoteTranslation, FailedReadIsNotSavedOver)
{
    Table t;
    const QByteArray original("\"#0A1B2C3D\",\"s1\"\r\n\"#0B1B2C3D\",\"s2\"\r\n");
    t.write(original);
    {
        const fw::ScopedIoFault unreadable(fw::FolderItem(t.file()), fw::IoFault::Read);
        RemoteTranslation table = t.table();
        EXPECT_FALSE(table.loadRemotes().ok());
        EXPECT_TRUE(table.loadFailed());
        EXPECT_EQ(table.count(), 0);
        table.updateRemote(QStringLiteral("0C1B2C3D"), QStringLiteral("s3"));
        EXPECT_FALSE(table.saveRemotes().ok());
    }
    EXPECT_EQ(t.read(), original);
}

TEST(RemoteTranslation, FolderInPlaceOfTheFileIsAFailedLoad)
{
    // Works for root too: a folder cannot be read as the registration file.
    Table t;
    QDir(t.dir.path()).mkdir(QStringLiteral("RemoteID.csv"));
    RemoteTranslation table = t.table();
    EXPECT_FALSE(table.loadRemotes().ok());
    EXPECT_FALSE(table.saveRemotes().ok());
    EXPECT_TRUE(QFileInfo(t.file()).isDir());
}

TEST(RemoteTranslation, OnlyAMissingFileIsAnEmptyTable)
{
    // "SessionData" is a file, so the registration file cannot even be looked at: a failed
    // load, not a course without registrations.
    fw::testing::TempDir dir;
    dir.write(QStringLiteral("SessionData"), QByteArray("not a folder"));
    const QString path = dir.file(QStringLiteral("SessionData/RemoteID.csv"));
    RemoteTranslation table({[path] { return path; }, {}, {}, {}});
    EXPECT_FALSE(table.loadRemotes().ok());
    EXPECT_TRUE(table.loadFailed());
    EXPECT_FALSE(table.saveRemotes().ok());
    EXPECT_EQ(dir.read(QStringLiteral("SessionData")), QByteArray("not a folder"));
}

TEST(RemoteTranslation, MissingFileIsAnEmptyTableThatSaves)
{
    Table t;
    RemoteTranslation table = t.table();
    EXPECT_TRUE(table.loadRemotes().ok());
    EXPECT_EQ(table.count(), 0);
    ASSERT_TRUE(table.saveRemotes().ok());
    EXPECT_EQ(t.read(), QByteArray());
}

TEST(RemoteTranslation, SavesInACourseWithoutASessionDataFolder)
{
    const mode_t oldMask = ::umask(022);
    fw::testing::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Course")));
    const QString path = dir.file(QStringLiteral("Course/SessionData/RemoteID.csv"));
    RemoteTranslation table({[path] { return path; }, {}, {}, {}});
    EXPECT_TRUE(table.loadRemotes().ok());
    table.updateRemote(QStringLiteral("#3A1B2C0D"), QStringLiteral("s1"));
    const fw::IoStatus saved = table.saveRemotes();
    ::umask(oldMask);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("Course/SessionData/RemoteID.csv")), QByteArray("\"#3A1B2C0D\",\"s1\"\r\n"));
    // Student IDs are nobody else's business: no group or other bits (tests run as root).
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("Course/SessionData"))).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
}

TEST(RemoteTranslation, RevertRestoresAnySnapshot)
{
    for (int before : {0, 1, 3}) {
        Table t;
        QByteArray file;
        for (int i = 0; i < before; ++i)
            file += "\"#0" + QByteArray::number(i) + "1B2C00\",\"s" + QByteArray::number(i) + "\"\r\n";
        t.write(file);
        RemoteTranslation table = t.table();
        table.cloneRemoteAndStudents(); // loads first: the snapshot holds the file's registrations
        const Registrations snapshot = registrations(table);
        EXPECT_EQ(snapshot.size(), before);
        table.updateRemote(QStringLiteral("0A0A0A0A"), QStringLiteral("x1"));
        table.updateRemote(QStringLiteral("0B0B0B0B"), QStringLiteral("x2"));
        EXPECT_TRUE(table.revertSync()) << before;
        EXPECT_EQ(registrations(table), snapshot);
        EXPECT_EQ(table.studentForRemote(QStringLiteral("0A0A0A0A")), QString());
        EXPECT_FALSE(table.revertSync());
    }
    Table t;
    RemoteTranslation table = t.table();
    EXPECT_FALSE(table.revertSync()); // no snapshot taken
}

TEST(AliasPass, AlternateIDs)
{
    const struct {
        const char* remote;
        const char* alias;
    } cases[] = {
        {"#3A1B2C0D", "#1A1B2C2D"}, {"#4C0FFEBD", "#0C0FFEFD"}, {"#9ABCDEF8", "#1ABCDE78"},
        {"#6789AB45", "#0789AB25"}, {"#0A1B2C3D", ""},          {"#1A1B2C2D", ""},
        {"#AABBCC00", ""},          {"#23456789ABCD", ""},      {"23456789ABCD", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoteTranslation::alternateRemoteID(QString::fromLatin1(c.remote)), QString::fromLatin1(c.alias))
            << c.remote;
}

TEST(AliasPass, AddsAliasesAfterAVerifiedBackupAndKeepsTheLastLine)
{
    Table t;
    t.aliasPass = true;
    // The remote's re-registration (the last line) must survive the rewrite.
    const QByteArray original("3a1b2c99,\"old\"\r\n\"#0A1B2C3D\",\"s2\"\r\n#3A1B2C0D,\"s1\"\r\nonefield\r\n");
    t.write(original);
    RemoteTranslation table = t.table();
    EXPECT_TRUE(table.loadRemotes().ok());
    const Registrations expected{{"#3A1B2C0D", "s1"}, {"#0A1B2C3D", "s2"}, {"#1A1B2C2D", "s1"}};
    EXPECT_EQ(registrations(table), expected);
    EXPECT_EQ(table.studentForRemote(QStringLiteral("1A1B2C2D")), QStringLiteral("s1"));
    ASSERT_TRUE(table.aliasPassResult().status.ok());

    const QStringList backups = t.backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(t.dir.read(backups.first()), original);
    EXPECT_EQ(RegistrationFile::parse(QString::fromUtf8(t.read())), expected);

    // The next start finds nothing new: no backup, no rewrite.
    const QByteArray rewritten = t.read();
    RemoteTranslation next = t.table();
    EXPECT_EQ(registrations(next), expected);
    EXPECT_EQ(t.backups().size(), 1);
    EXPECT_EQ(t.read(), rewritten);
}

TEST(AliasPass, LeavesTheFileAloneWhenThereIsNothingToAddOrItMayNotRun)
{
    const QByteArray plain("\"#0A1B2C3D\",\"s1\"\r\n\"ABCDEFGHIJKL\",\"w\"\r\n\"#23456789ABCD\",\"w2\"\r\n");
    const QByteArray aliased("\"#3A1B2C0D\",\"s1\"\r\n");
    for (const auto& [bytes, enabled] : {std::pair{plain, true}, std::pair{aliased, false}}) {
        Table t;
        t.aliasPass = enabled;
        t.write(bytes);
        RemoteTranslation table = t.table();
        EXPECT_TRUE(table.loadRemotes().ok());
        EXPECT_EQ(t.read(), bytes);
        EXPECT_TRUE(t.backups().isEmpty());
    }
}

TEST(AliasPass, AliasOfAnotherStudentStays)
{
    Table t;
    t.aliasPass = true;
    t.write("#3A1B2C0D,\"s1\"\r\n#1A1B2C2D,\"s9\"\r\n#4C0FFEBD,\"s4\"\r\n");
    RemoteTranslation table = t.table();
    EXPECT_EQ(registrations(table),
              (Registrations{{"#3A1B2C0D", "s1"}, {"#1A1B2C2D", "s9"}, {"#4C0FFEBD", "s4"}, {"#0C0FFEFD", "s4"}}));
}

TEST(AliasPass, RewriteKeepsEveryStudentFieldAsLoaded)
{
    // The instructor program keeps "#" in student IDs (outside Desire2Learn courses) and the
    // blanks around them (in Desire2Learn courses): after the gradebook's alias pass it must
    // see the same students as before, aliases included.
    Table t;
    t.aliasPass = true;
    t.write("#3A1B2C0D,\"#s1\"\r\n\"#0A1B2C3D\",\"  s#2 \"\r\n");
    const RegistrationOptions instructor = RegistrationOptions::instructor(false);
    const Registrations before = RegistrationFile::parse(QString::fromUtf8(t.read()), instructor);
    // A Desire2Learn course's reading keeps the blanks around a student ID.
    const RegistrationOptions desire2Learn = RegistrationOptions::instructor(true);
    const Registrations desire2LearnBefore = RegistrationFile::parse(QString::fromUtf8(t.read()), desire2Learn);
    RemoteTranslation gradebook = t.table();
    ASSERT_TRUE(gradebook.loadRemotes().ok());
    EXPECT_EQ(registrations(gradebook),
              (Registrations{{"#3A1B2C0D", "s1"}, {"#0A1B2C3D", "s2"}, {"#1A1B2C2D", "s1"}}));
    EXPECT_EQ(t.backups().size(), 1);
    Registrations expected = before;
    expected.append(Registration{"#1A1B2C2D", "#s1"});
    EXPECT_EQ(RegistrationFile::parse(QString::fromUtf8(t.read()), instructor), expected);
    Registrations desire2LearnExpected = desire2LearnBefore;
    desire2LearnExpected.append(Registration{"#1A1B2C2D", "s1"});
    EXPECT_EQ(RegistrationFile::parse(QString::fromUtf8(t.read()), desire2Learn), desire2LearnExpected);
}

TEST(AliasPass, NoRewriteWhenTheBackupCannotBeMade)
{
    Table t;
    t.aliasPass = true;
    const QByteArray original("#3A1B2C0D,\"s1\"\r\n");
    t.write(original);
    RemoteTranslation table = t.table();
    {
        // Nothing can be written in the course folder: neither the backup nor the file.
        const fw::ScopedIoFault readOnly(fw::FolderItem(t.dir.path()), fw::IoFault::Write);
        // The load reports the failed backup; the table is read all the same.
        EXPECT_FALSE(table.loadRemotes().ok());
        EXPECT_FALSE(table.loadFailed());
    }
    EXPECT_TRUE(t.backups().isEmpty());
    EXPECT_FALSE(table.aliasPassResult().status.ok());
    EXPECT_EQ(t.read(), original);
    // The aliases still take part in this run's lookups.
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#1A1B2C2D")), QStringLiteral("s1"));
}

} // namespace

namespace {

// Every form the sync program's import has written: its own now ("#", six ID digits and the
// check digits), the older one without leading zeros, quoted, lower-case, and a web ID whole.
const struct {
    const char* line;
    std::int32_t number; // the remote's number as its votes carry it; 0 for a web ID
    const char* asked;   // a web ID as the sessions ask for it
    const char* student;
} kImportedForms[] = {
    {"#10000111,student1@example.edu", 0x100001, nullptr, "student1@example.edu"},
    {"#A1B2C3D,s2", 0x0A1B2C, nullptr, "s2"},
    {"#123426,s3", 0x001234, nullptr, "s3"},
    {"\"#00ABCD66\",\"s4\"", 0x00ABCD, nullptr, "s4"},
    {"#ffee0011,s5", 0xFFEE00, nullptr, "s5"},
    {"#00ab12CD34ef,s6", 0, "00ab12CD34ef", "s6"},
};

} // namespace

TEST(RemoteTranslation, EveryFormTheImportWritesIsTheSameRemoteInBothPrograms)
{
    QByteArray file;
    for (const auto& form : kImportedForms)
        file += QByteArray(form.line) + "\r\n";
    for (const RegistrationOptions& options : {RegistrationOptions::gradebook(), RegistrationOptions::instructor(false)}) {
        Table t;
        t.write(file);
        RemoteTranslation table = t.table(options);
        for (const auto& form : kImportedForms) {
            const QString asked = form.asked ? QString::fromLatin1(form.asked)
                                             : DaviderChecksum::normalisedRemoteID(form.number);
            EXPECT_EQ(table.studentForRemote(asked), QString::fromLatin1(form.student)) << form.line;
        }
        EXPECT_EQ(table.count(), int(std::size(kImportedForms)));
    }
}

TEST(RemoteTranslation, NoSaveDropsARegistrationItRead)
{
    // The import adds a line for a remote that the table gives to another student; the last
    // line counts, and every save writes the earlier one back before it.
    const QByteArray file("#0A1B2C3D,s1\r\n#11111111,s2\r\n#0A1B2C3D,s3\r\n#0A1B2C3D,s4\r\n");
    for (const RegistrationOptions& options : {RegistrationOptions::gradebook(), RegistrationOptions::instructor(false)}) {
        Table t;
        t.write(file);
        {
            RemoteTranslation table = t.table(options);
            EXPECT_EQ(table.studentForRemote(QStringLiteral("#0A1B2C3D")), QStringLiteral("s4"));
            ASSERT_TRUE(table.saveRemotes().ok());
            EXPECT_EQ(RegistrationFile::parseTable(QString::fromUtf8(t.read())).overridden,
                      (Registrations{{"#0A1B2C3D", "s1"}, {"#0A1B2C3D", "s3"}}));
            ASSERT_TRUE(table.saveRemotes().ok()); // a second save of the same run keeps them too
        }
        RemoteTranslation again = t.table(options);
        EXPECT_EQ(registrations(again), (Registrations{{"#0A1B2C3D", "s4"}, {"#11111111", "s2"}}));
        EXPECT_EQ(again.overriddenLines().size(), 2);
        // The teacher's change of that remote replaces all its lines; a removal leaves none
        // behind to come back at the next reading.
        again.updateRemote(QStringLiteral("#0A1B2C3D"), QStringLiteral("s9"));
        ASSERT_TRUE(again.saveRemotes().ok());
        EXPECT_EQ(RegistrationFile::parseTable(QString::fromUtf8(t.read())).overridden, Registrations{});
        t.write(file);
        RemoteTranslation removing = t.table(options);
        removing.updateRemote(QStringLiteral("#0A1B2C3D"), QString());
        ASSERT_TRUE(removing.saveRemotes().ok());
        EXPECT_EQ(RegistrationFile::parse(QString::fromUtf8(t.read())), (Registrations{{"#11111111", "s2"}}));
    }
}

// The gradebook's table reads the sync program's import (testdata/imported-registrations) as it
// was written and as the instructor program saved it: each student's votes are theirs.
TEST(RemoteTranslation, GradebookReadsTheImportBeforeAndAfterTheInstructorProgram)
{
    for (const char* name : {"RemoteID.csv", "RemoteID-after-Vottle.csv"}) {
        QFile f(QStringLiteral(SHARED_TEST_DATA_DIR "/imported-registrations/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        Table t;
        t.write(f.readAll());
        RemoteTranslation table = t.table(RegistrationOptions::gradebook());
        ASSERT_EQ(table.count(), 12) << name;
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(table.studentForRemote(DaviderChecksum::normalisedRemoteID(std::int32_t(0x100000 + n))),
                      QStringLiteral("student%1@example.edu").arg(n))
                << name << " " << n;
    }
}
