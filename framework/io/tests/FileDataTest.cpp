#include "framework/io/FileData.h"
#include "framework/io/TextStreams.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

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

TEST(FileData, FailedReadsGiveNoData)
{
    fw::testing::TempDir tmp;
    tmp.write("dir/x", "");
    for (const QString &path : {tmp.file("missing"), tmp.file("dir")}) {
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
