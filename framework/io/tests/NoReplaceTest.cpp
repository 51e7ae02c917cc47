/*
 * Checks the two operations that must not overwrite: renaming an entry and writing a new file.
 * Both report EEXIST when the name is taken and leave what is there as it was. The tests set up
 * occupied and free names, then read the files back to see that neither side changed after a
 * refusal.
 */
#include "framework/io/IoFault.h"
#include "framework/io/NoReplace.h"
#include "framework/testing/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(NoReplace, RenameNeverTakesAnEntryThatIsThere)
{
    fw::testing::TempDir tmp;
    tmp.write("from/a.txt", "A");
    QDir().mkpath(tmp.file("empty"));
    tmp.write("busy/b.txt", "B");
    const fw::FolderItem from(tmp.file("from"));
    // An empty folder is not replaced (a plain rename would replace it).
    fw::IoStatus s = fw::renameNoReplace(from, fw::FolderItem(tmp.file("empty")));
    EXPECT_FALSE(s);
    EXPECT_EQ(s.code(), EEXIST);
    // A folder with contents is refused too; the reads below show that both folders survive.
    EXPECT_FALSE(fw::renameNoReplace(from, fw::FolderItem(tmp.file("busy"))));
    EXPECT_EQ(tmp.read("from/a.txt"), "A");
    EXPECT_EQ(tmp.read("busy/b.txt"), "B");
    EXPECT_TRUE(fw::renameNoReplace(from, fw::FolderItem(tmp.file("moved"))));
    EXPECT_EQ(tmp.read("moved/a.txt"), "A");
    EXPECT_FALSE(QFileInfo::exists(tmp.file("from")));
    // A link moves as the link.
    ASSERT_TRUE(QFile::link(tmp.file("moved"), tmp.file("link")));
    // Renaming acts on the link itself: link2 is still a link, and the folder it points to stays
    // where it was.
    EXPECT_TRUE(fw::renameNoReplace(fw::FolderItem(tmp.file("link")), fw::FolderItem(tmp.file("link2"))));
    EXPECT_TRUE(QFileInfo(tmp.file("link2")).isSymLink());
    EXPECT_EQ(tmp.read("moved/a.txt"), "A");
}

TEST(NoReplace, WriteIfFreeTakesOnlyAFreeNameAndLeavesNothingOnFailure)
{
    fw::testing::TempDir tmp;
    const fw::FolderItem file(tmp.file("Roster.txt"));
    EXPECT_TRUE(fw::writeBytesIfFree(file, "one\r\n"));
    EXPECT_EQ(tmp.read("Roster.txt"), "one\r\n");
    const fw::IoStatus again = fw::writeBytesIfFree(file, "two\r\n");
    EXPECT_FALSE(again);
    EXPECT_EQ(again.code(), EEXIST);
    EXPECT_EQ(tmp.read("Roster.txt"), "one\r\n");
    {
        // The planted fault covers x.txt alone, so the write fails although the name is free.
        fw::ScopedIoFault fault(fw::FolderItem(tmp.file("x.txt")), fw::IoFault::Write);
        EXPECT_FALSE(fw::writeBytesIfFree(fw::FolderItem(tmp.file("x.txt")), "x"));
    }
    // Hidden files are included in the listing, so a leftover temporary file with a dotted name
    // would show up here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.txt"});
    EXPECT_TRUE(fw::writeBytesIfFree(fw::FolderItem(tmp.file("a/b/c.txt")), "c", {.permissions = 0600, .createParents = true}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tmp.file("a/b/c.txt")).constData(), &st), 0);
    // The requested mode must come out exactly, with no further bits set.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
