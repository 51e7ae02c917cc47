/*
 * Checks that SafeFolder reaches nothing but plain files directly inside the folder it opened. The
 * first test fills a folder with a link, a dangling link, a subfolder and a fifo, tries the file
 * operations on them and on malformed names, and then looks for side effects inside and outside.
 * The second does the same for a hard link, which looks like a plain file but shares its content
 * with a name outside.
 */
#include "framework/io/SafeFolder.h"

#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(SafeFolder, OnlyRegularFilesOfARealFolderAreReachedAndNothingIsFollowed)
{
    fw::testing::TempDir dir;
    QDir().mkpath(dir.file("Parent"));
    dir.write("outside.txt", "outside");
    fw::SafeFolder folder = fw::SafeFolder::openChild(dir.file("Parent"), "Box", true);
    ASSERT_TRUE(folder.isOpen());
    // Qt's permission flags use one hexadecimal digit per class of user, so 0x0077 covers group
    // and others.
    EXPECT_EQ(QFile(dir.file("Parent/Box")).permissions() & 0x0077, 0);
    dir.write("Parent/Box/plain.txt", "0123456789");
    QFile::link(dir.file("outside.txt"), dir.file("Parent/Box/link.txt"));
    // Creating through this link would make made.txt outside the folder, which is looked for
    // below.
    QFile::link(dir.file("made.txt"), dir.file("Parent/Box/dangling.txt"));
    QDir().mkpath(dir.file("Parent/Box/folder"));
    // A plain open of a fifo can wait for the other end, so the test also shows that the calls
    // return.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("Parent/Box/fifo")).constData(), 0600), 0);

    // Three bytes from offset 4 of "0123456789" are "456".
    EXPECT_EQ(folder.readFile("plain.txt", 4, 3).valueOr("?"), "456");
    // Whole or not at all: the rest of a file longer than the bound is refused, never cut.
    EXPECT_EQ(folder.readFileWhole("plain.txt", 4, 6).valueOr("?"), "456789");
    // Six bytes remain after offset 4, one more than the bound of 5.
    EXPECT_EQ(folder.readFileWhole("plain.txt", 4, 5).status().code(), EFBIG);
    // Offset 10 is the exact end: an empty success, since a failure would give "?".
    EXPECT_EQ(folder.readFileWhole("plain.txt", 10, 0).valueOr("?"), "");
    EXPECT_EQ(folder.fileSize("plain.txt"), 10);
    ASSERT_TRUE(folder.appendFile("new.txt", "ab").ok());
    ASSERT_TRUE(folder.replaceFile("plain.txt", "new").ok());
    EXPECT_EQ(dir.read("Parent/Box/plain.txt"), "new");
    EXPECT_TRUE(folder.removeFile("missing.txt").ok());
    for (const char *name : {"link.txt", "dangling.txt", "folder", "fifo", "", ".", "..", "a/b"}) {
        EXPECT_FALSE(folder.readFile(name, 0, 100).ok()) << name;
        EXPECT_EQ(folder.fileSize(name), -1) << name;
        EXPECT_FALSE(folder.appendFile(name, "x").ok()) << name;
        EXPECT_FALSE(folder.replaceFile(name, "x").ok()) << name;
        EXPECT_FALSE(folder.removeFile(name).ok()) << name;
        EXPECT_LT(folder.openFile(name, O_WRONLY | O_CREAT), 0) << name;
    }
    EXPECT_EQ(dir.read("outside.txt"), "outside");
    EXPECT_FALSE(QFile::exists(dir.file("made.txt")));
    EXPECT_TRUE(QFileInfo(dir.file("Parent/Box/link.txt")).isSymLink());
    // The six are plain.txt, new.txt, link.txt, dangling.txt, folder and fifo, so no call removed
    // an entry or left an extra one. The System filter is needed to list the fifo and the dangling
    // link.
    EXPECT_EQ(QDir(dir.file("Parent/Box")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 6);

    // A folder that is a link, or a file, is not opened; nor is one made through a dangling link.
    QFile::link(dir.file("Parent/Box"), dir.file("Parent/Linked"));
    QFile::link(dir.file("Elsewhere"), dir.file("Parent/Dangling"));
    // The last argument asks for creation, so the refusals hold even when a missing folder may be
    // made.
    for (const char *name : {"Linked", "Dangling", "Box/plain.txt"})
        EXPECT_FALSE(fw::SafeFolder::openChild(dir.file("Parent"), name, true).isOpen()) << name;
    EXPECT_FALSE(QFile::exists(dir.file("Elsewhere")));
}

TEST(SafeFolder, AFileWithAnotherNameOutsideIsNeitherReadNorWritten)
{
    // A hard link in the folder to a file outside shares the outside file's content.
    fw::testing::TempDir dir;
    dir.write("outside.txt", "outside");
    fw::SafeFolder folder = fw::SafeFolder::openChild(dir.path(), "Box", true);
    ASSERT_TRUE(folder.isOpen());
    ASSERT_EQ(::link(QFile::encodeName(dir.file("outside.txt")).constData(),
                     QFile::encodeName(dir.file("Box/hard.txt")).constData()),
              0);
    EXPECT_FALSE(folder.readFile("hard.txt", 0, 100).ok());
    EXPECT_EQ(folder.fileSize("hard.txt"), -1);
    EXPECT_FALSE(folder.appendFile("hard.txt", "x").ok());
    EXPECT_FALSE(folder.replaceFile("hard.txt", "x").ok());
    for (int flags : {O_RDONLY, O_WRONLY | O_APPEND, O_RDWR | O_CREAT, O_WRONLY | O_TRUNC}) {
        // Cleared so that a value left by an earlier call cannot pass for this one's.
        errno = 0;
        EXPECT_LT(folder.openFile("hard.txt", flags), 0) << flags;
        EXPECT_EQ(errno, EMLINK) << flags;
    }
    // O_TRUNC was among the flags, so the refusal must come before the content is cut.
    EXPECT_EQ(dir.read("outside.txt"), "outside");
    // Removing drops only the folder's name.
    EXPECT_TRUE(folder.removeFile("hard.txt").ok());
    EXPECT_FALSE(QFile::exists(dir.file("Box/hard.txt")));
    EXPECT_EQ(dir.read("outside.txt"), "outside");
}
