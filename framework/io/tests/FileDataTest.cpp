#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/io/TextCodec.h"
#include "framework/io/TextStreams.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Names in a folder, to check that no temporary file is left behind.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(FileData, BytesRoundTrip)
{
    fw::testing::TempDir tmp;
    const fw::FolderItem f(tmp.file("data.bin"));
    const QByteArray data("\0\1\2\xFF\r\n", 6);
    ASSERT_TRUE(fw::writeBytes(f, data));
    EXPECT_EQ(fw::readBytes(f).value(), data);
    ASSERT_TRUE(fw::writeBytes(f, "shorter"));
    EXPECT_EQ(fw::readBytes(f).value(), "shorter");
    ASSERT_TRUE(fw::appendBytes(f, "+more"));
    EXPECT_EQ(fw::readBytes(f).value(), "shorter+more");
    EXPECT_EQ(entries(tmp.path()), QStringList{"data.bin"});
}

// A long text is written in pieces: a surrogate pair or an escaped byte at a piece's edge
// comes out as in the text's own encoding.
TEST(FileData, LongTextsAreWrittenAsTheirEncoding)
{
    fw::testing::TempDir tmp;
    const qsizetype piece = qsizetype(1) << 16;
    for (const qsizetype at : {piece - 2, piece - 1, piece, 3 * piece - 1}) {
        QString text(at, u'x');
        text += QStringLiteral("\U0001F600") + QChar(0xDC80 + 0x7F) + QChar(0xE9) + QString(piece, u'y');
        const fw::FolderItem file(tmp.file("long.txt"));
        ASSERT_TRUE(fw::writeText(file, text).ok());
        EXPECT_EQ(fw::readBytes(file).value(), fw::encodeUtf8(text)) << at;
    }
}

TEST(FileData, FailedReadsGiveNoData)
{
    fw::testing::TempDir tmp;
    tmp.write("dir/x", "");
    // (A FIFO fails at once: nothing waits for a writer that never comes.)
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file("fifo")).constData(), 0600), 0);
    for (const QString &path : {tmp.file("missing"), tmp.file("dir"), tmp.file("fifo")}) {
        const auto r = fw::readBytes(fw::FolderItem(path));
        EXPECT_FALSE(r) << path.toStdString();
        EXPECT_NE(r.status().code(), 0);
        EXPECT_TRUE(r.errorMessage().contains(path));
    }
    EXPECT_FALSE(fw::readBytes(fw::FolderItem()));
}

TEST(FileData, FailedReplaceLeavesTheOldFileAndNoTemporaryFile)
{
    fw::testing::TempDir tmp;
    tmp.write("dir/inside", "keep");
    tmp.write("old.txt", "old");
    struct Case { QString target; };
    const Case cases[] = {
        {tmp.file("dir")},                 // the target is a folder: the rename fails
        {tmp.file("missing/new.txt")},     // the folder does not exist: nothing is created
    };
    for (const Case &c : cases) {
        const QStringList before = entries(tmp.path());
        const fw::IoStatus s = fw::writeBytes(fw::FolderItem(c.target), "new");
        EXPECT_FALSE(s) << c.target.toStdString();
        EXPECT_NE(s.code(), 0);
        EXPECT_FALSE(s.message().isEmpty());
        EXPECT_EQ(entries(tmp.path()), before);
        EXPECT_EQ(entries(tmp.file("dir")), QStringList{"inside"});
    }
    EXPECT_EQ(tmp.read("dir/inside"), "keep");

    // A write that is abandoned (failure part-way, or never committed) leaves the old file.
    {
        fw::AtomicFile out(fw::FolderItem(tmp.file("old.txt")));
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("half of the new"));
        EXPECT_EQ(entries(tmp.path()).size(), 3);
    }
    EXPECT_EQ(tmp.read("old.txt"), "old");
    EXPECT_EQ(entries(tmp.path()), QStringList({"dir", "old.txt"}));
}

// Bytes written while they are made: the pieces handed on and the rest, each once; where the
// file cannot be written the bytes are made all the same and the old file stays.
TEST(FileData, BytesWrittenWhileMadeAreWrittenOnce)
{
    fw::testing::TempDir tmp;
    tmp.write("old.txt", "old");
    auto make = [](const fw::BytePieces &pieces) {
        pieces("one,");
        pieces("two,");
        return QByteArray("one,two,three");
    };
    QByteArray bytes;
    ASSERT_TRUE(fw::writeBytesWhileMade(fw::FolderItem(tmp.file("old.txt")), make, bytes));
    EXPECT_EQ(bytes, "one,two,three");
    EXPECT_EQ(tmp.read("old.txt"), "one,two,three");

    bytes.clear();
    EXPECT_FALSE(fw::writeBytesWhileMade(fw::FolderItem(tmp.file("missing/new.txt")), make, bytes));
    EXPECT_EQ(bytes, "one,two,three");
    EXPECT_EQ(entries(tmp.path()), QStringList({"old.txt"}));
}

// Bytes made for a file that holds them already are not written: not even where the file
// cannot be written (a full disk), and the file stays the same one. Bytes that differ, in a
// piece handed on, after the pieces or in their length, are written whole.
TEST(FileData, BytesTheFileHoldsAlreadyAreNotWrittenAgain)
{
    const struct {
        const char *name;
        QByteArray made;
        bool written;
    } cases[] = {
        {"the same", "one,two,three", false},
        {"a piece differs", "one,TWO,three", true},
        {"the rest differs", "one,two,THREE", true},
        {"longer", "one,two,three,four", true},
        {"shorter", "one,two,", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fw::testing::TempDir tmp;
        const fw::FolderItem file(tmp.write("held.txt", "one,two,three"));
        const QByteArray held = "one,two,three";
        const auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(file.path()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t before = inode();
        const auto make = [&](const fw::BytePieces &pieces) {
            pieces(QByteArrayView(c.made).first(4));
            pieces(QByteArrayView(c.made).sliced(4, 4));
            return c.made;
        };
        QByteArray bytes;
        {
            fw::ScopedIoFault full(file, fw::IoFault::Write, ENOSPC);
            EXPECT_EQ(fw::writeBytesWhileMade(file, make, bytes, held).ok(), !c.written);
            EXPECT_EQ(bytes, c.made);
        }
        EXPECT_EQ(tmp.read("held.txt"), held);
        EXPECT_EQ(inode(), before);
        EXPECT_EQ(entries(tmp.path()), QStringList({"held.txt"}));
        ASSERT_TRUE(fw::writeBytesWhileMade(file, make, bytes, held).ok());
        EXPECT_EQ(tmp.read("held.txt"), c.made);
        EXPECT_EQ(inode() != before, c.written);
        EXPECT_TRUE(fw::holdsBytes(file, c.made));
        EXPECT_EQ(fw::holdsBytes(file, held), !c.written);
    }
    EXPECT_FALSE(fw::holdsBytes(fw::FolderItem(QDir::tempPath() + QStringLiteral("/no such file here")), {}));
}

TEST(FileData, ReplaceKeepsPermissionsAndFollowsLinks)
{
    fw::testing::TempDir tmp;
    const QString old = tmp.write("old.txt", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(old), "new"));
    EXPECT_EQ(modeOf(old), 0640);

    const fw::FolderItem secret(tmp.file("secret"));
    ASSERT_TRUE(fw::writeBytes(secret, "key", {.permissions = 0600}));
    EXPECT_EQ(modeOf(secret.path()), 0600);

    ASSERT_TRUE(QFile::link(old, tmp.file("link.txt")));
    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(tmp.file("link.txt")), "through the link"));
    EXPECT_TRUE(QFileInfo(tmp.file("link.txt")).isSymLink());
    EXPECT_EQ(tmp.read("old.txt"), "through the link");

    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(tmp.file("a/b/c.txt")), "deep", {.createParents = true}));
    EXPECT_EQ(tmp.read("a/b/c.txt"), "deep");
}

// Whether a descriptor of this process is open on the file with that inode.
bool processHolds(ino_t inode)
{
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), &st) == 0
            && st.st_ino == inode)
            return true;
    }
    return false;
}

TEST(FileData, ALargeReplacedFileIsLetGoOnceReplaced)
{
    // A large file is held through its replacement and let go afterwards: the new bytes are
    // in place at once, and the old file is not kept open.
    fw::testing::TempDir tmp;
    const fw::FolderItem file(tmp.file("large.csv"));
    ASSERT_TRUE(fw::writeBytes(file, QByteArray(400 * 1024, 'a')));
    ASSERT_EQ(::chmod(QFile::encodeName(file.path()).constData(), 0640), 0);
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &old), 0);
    const QByteArray next(300 * 1024, 'b');
    ASSERT_TRUE(fw::writeBytes(file, next));
    EXPECT_EQ(fw::readBytes(file).valueOr(QByteArray()), next);
    EXPECT_EQ(modeOf(file.path()), 0640);
    EXPECT_EQ(entries(tmp.path()), QStringList{"large.csv"});
    bool held = true;
    for (int wait = 0; wait < 500 && held; ++wait) {
        held = processHolds(old.st_ino);
        if (held)
            ::usleep(10000);
    }
    EXPECT_FALSE(held);

    // A file that has another name too keeps its bytes under that name.
    ASSERT_EQ(::link(QFile::encodeName(file.path()).constData(), QFile::encodeName(tmp.file("other.csv")).constData()), 0);
    ASSERT_TRUE(fw::writeBytes(file, QByteArray(280 * 1024, 'c')));
    EXPECT_EQ(fw::readBytes(file).valueOr(QByteArray()), QByteArray(280 * 1024, 'c'));
    EXPECT_EQ(fw::readBytes(fw::FolderItem(tmp.file("other.csv"))).valueOr(QByteArray()), next);
}

// Sets the umask for one test.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(FileData, WhatTheFrameworkCreatesIsPrivateToTheUser)
{
    // Tests run as root, whom no mode stops: another user's view is what the group and other
    // bits allow, so those are checked.
    const ScopedUmask umask(022);
    fw::testing::TempDir tmp;
    const fw::FolderItem course(tmp.file("Classes/Bio 101"));
    ASSERT_TRUE(fw::writeBytes(course.child("SessionData").child("Config.csv"), "\"WebCode\",\"s3cret\"\r\n",
                               {.createParents = true}));
    ASSERT_TRUE(fw::appendBytes(course.child("SessionData").child("log.txt"), "x"));
    auto stream = fw::TextOutputStream::create(course.child("grades.csv"));
    ASSERT_TRUE(stream.ok());
    ASSERT_TRUE(stream.value().close());
    ASSERT_TRUE(course.child("Pictures").createFolder());
    for (const char *folder : {"Classes", "Classes/Bio 101", "Classes/Bio 101/SessionData", "Classes/Bio 101/Pictures"})
        EXPECT_EQ(modeOf(tmp.file(folder)), 0700) << folder;
    for (const char *file : {"Classes/Bio 101/SessionData/Config.csv", "Classes/Bio 101/SessionData/log.txt",
                             "Classes/Bio 101/grades.csv"})
        EXPECT_EQ(modeOf(tmp.file(file)), 0600) << file;

    // What exists keeps its mode: a shared file stays shared, a shared folder stays open.
    const QString shared = tmp.write("shared/list.csv", "a");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.file("shared")).constData(), 0755), 0);
    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(shared), "b"));
    ASSERT_TRUE(fw::appendBytes(fw::FolderItem(shared), "c"));
    ASSERT_TRUE(fw::FolderItem(tmp.file("shared")).createFolder());
    EXPECT_EQ(modeOf(shared), 0644);
    EXPECT_EQ(modeOf(tmp.file("shared")), 0755);
}

TEST(FileData, LeftoversOfKilledSavesGoAtTheNextWriteThere)
{
    fw::testing::TempDir tmp;
    // A process id that is surely gone: a child that has exited and been waited for.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString dead = QString::number(child);
    const QString live = QStringLiteral("1"); // init lives as long as the machine does

    auto make = [&](const QString &name, bool old) {
        const QString path = tmp.write(name, "secret copy");
        if (old) {
            const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
            ::utime(QFile::encodeName(path).constData(), &hourAgo);
        }
        return path;
    };
    make(".data.csv.tmp-" + dead + "-1f2e", false);  // its writer is gone
    make(".data.csv.tmp-" + live + "-3c4d", true);   // pid in use again, unlocked, old
    make(".data.csv.tmp-a1b2c3", true);              // the older form of the name, old
    make(".data.csv.tmp-" + live + "-5e6f", false);  // being created right now
    make(".data.csv.tmp-d4e5f6", false);             // older form, recent
    const QString locked = make(".data.csv.tmp-" + live + "-7a8b", true); // a live write
    make("data.csv.tmp-" + dead + "-1f2e", true);    // not hidden: not ours
    make(".notes.tmp-" + dead + "-xyz", true);        // not our pattern
    ASSERT_TRUE(QDir(tmp.path()).mkdir(".dir.tmp-" + dead + "-1"));
    const int holder = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // A save of this process that is still open.
    fw::AtomicFile open(fw::FolderItem(tmp.file("other.csv")));
    ASSERT_TRUE(open.open());
    const QString ownTemporary = QFileInfo(open.temporaryPath()).fileName();

    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(tmp.file("data.csv")), "new"));
    ::close(holder);
    EXPECT_EQ(entries(tmp.path()),
              QStringList({".data.csv.tmp-" + live + "-5e6f", ".data.csv.tmp-" + live + "-7a8b",
                           ".data.csv.tmp-d4e5f6", ".dir.tmp-" + dead + "-1", ".notes.tmp-" + dead + "-xyz",
                           ownTemporary, "data.csv", "data.csv.tmp-" + dead + "-1f2e"}));
}

TEST(FileData, TextWrittenBackKeepsEveryByte)
{
    fw::testing::TempDir tmp;
    static const char raw[] = "Name,Caf\xE9\r\n\x80\xFF\xC3\xA9\n\0end";
    const QByteArray original(raw, sizeof raw - 1);
    const fw::FolderItem f(tmp.write("odd.csv", original));
    auto text = fw::readText(f);
    ASSERT_TRUE(text);
    ASSERT_TRUE(fw::writeText(f, text.value()));
    EXPECT_EQ(tmp.read("odd.csv"), original);

    // The same through the streams, line by line with the original line ends.
    auto in = fw::TextInputStream::open(f);
    ASSERT_TRUE(in);
    auto out = fw::TextOutputStream::replace(fw::FolderItem(tmp.file("copy.csv")));
    ASSERT_TRUE(out);
    out->writeLine(in->readLine());           // CR LF
    out->setDelimiter(fw::TextOutputStream::lf);
    out->writeLine(in->readLine());
    out->write(in->readLine());
    EXPECT_TRUE(in->atEnd());
    ASSERT_TRUE(out->close());
    EXPECT_EQ(tmp.read("copy.csv"), original);
}

TEST(TextOutputStream, CreateAppendAndDelimiters)
{
    fw::testing::TempDir tmp;
    const fw::FolderItem f(tmp.write("t.txt", "previous content"));
    {
        auto out = fw::TextOutputStream::create(f);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->delimiter(), "\r\n");
        out->writeLine(QString::fromUtf8("caf\xC3\xA9"));
        out->writeLine();
    } // closed when released
    EXPECT_EQ(tmp.read("t.txt"), "caf\xC3\xA9\r\n\r\n");
    {
        auto out = fw::TextOutputStream::append(f);
        ASSERT_TRUE(out);
        out->setDelimiter(fw::TextOutputStream::lf);
        out->writeLine(u"log line");
        EXPECT_TRUE(out->close());
        EXPECT_FALSE(out->write(u"after close"));
    }
    EXPECT_EQ(tmp.read("t.txt"), "caf\xC3\xA9\r\n\r\nlog line\n");

    auto appended = fw::TextOutputStream::append(fw::FolderItem(tmp.file("new/log.txt")), {.createParents = true});
    ASSERT_TRUE(appended);
    appended->write(u"x");
    EXPECT_TRUE(appended->close());
    EXPECT_EQ(tmp.read("new/log.txt"), "x");

    EXPECT_FALSE(fw::TextOutputStream::create(fw::FolderItem(tmp.file("missing/x.txt"))));
}

TEST(TextOutputStream, ReplaceShowsTheNewFileOnlyAfterClose)
{
    fw::testing::TempDir tmp;
    const fw::FolderItem f(tmp.write("data.csv", "old"));
    auto out = fw::TextOutputStream::replace(f);
    ASSERT_TRUE(out);
    out->writeLine(QString(100000, QLatin1Char('x'))); // more than the buffer
    EXPECT_EQ(tmp.read("data.csv"), "old");
    ASSERT_TRUE(out->close());
    EXPECT_EQ(tmp.read("data.csv").size(), 100002);

    // When the rename fails, close() reports it and the folder is left as it was.
    tmp.write("target/x", "");
    auto bad = fw::TextOutputStream::replace(fw::FolderItem(tmp.file("target")));
    ASSERT_TRUE(bad);
    bad->writeLine(u"data");
    const fw::IoStatus s = bad->close();
    EXPECT_FALSE(s);
    EXPECT_EQ(entries(tmp.path()), QStringList({"data.csv", "target"}));
}

} // namespace

#include "framework/io/IoFault.h"

namespace {

TEST(IoFault, PlantedFailuresStopReadsAndWritesAndLeaveTheFile)
{
    fw::testing::TempDir tmp;
    const fw::FolderItem f(tmp.write("data/roster.csv", "old"));
    {
        fw::ScopedIoFault fault(f, fw::IoFault::Read, EIO);
        const auto r = fw::readBytes(f);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.status().code(), EIO);
        EXPECT_FALSE(fw::TextInputStream::open(f));
        EXPECT_TRUE(fw::writeBytes(f, "new")); // writes are not affected
    }
    EXPECT_TRUE(fw::readBytes(f));
    {
        fw::ScopedIoFault fault(fw::FolderItem(tmp.file("data")), fw::IoFault::Write); // a whole folder
        EXPECT_EQ(fw::writeBytes(f, "newer").code(), EACCES);
        EXPECT_FALSE(fw::appendBytes(f, "more"));
        EXPECT_FALSE(fw::TextOutputStream::create(f));
        EXPECT_FALSE(fw::TextOutputStream::replace(f));
        EXPECT_FALSE(fw::TextOutputStream::append(f));
        EXPECT_FALSE(fw::writeBytes(fw::FolderItem(tmp.file("data/other")), "x"));
        EXPECT_TRUE(fw::writeBytes(fw::FolderItem(tmp.file("dataX")), "x")); // a sibling, not below
    }
    EXPECT_EQ(tmp.read("data/roster.csv"), "new");
    EXPECT_FALSE(QFile::exists(tmp.file("data/other")));
}

} // namespace
