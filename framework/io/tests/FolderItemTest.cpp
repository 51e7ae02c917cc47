/*
 * Exercises fw::FolderItem against real files: name lookup, path cleaning, listing, folder
 * creation, deletion, copies and moves. Tests that touch the disk build their tree in a fresh
 * TempDir, take an item for its root and reach the rest through child(), which matches names
 * without regard to case and yields an item even where nothing exists. Results are then checked
 * both through the item and by reading the files back, so a call that reports success without
 * doing the work is noticed.
 */
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Keeps the order of the items, so comparing the result checks the sorting as well as the names.
QStringList names(const QList<fw::FolderItem> &items)
{
    QStringList out;
    for (const auto &i : items)
        out << i.name();
    return out;
}

TEST(FolderItem, ChildIsFoundWithoutRegardToCase)
{
    fw::testing::TempDir tmp;
    tmp.write("SessionData/x.txt", "x");
    tmp.write("Roster.csv", "");
    // These two names differ only in case, so the test needs a file system that tells them apart;
    // elsewhere the second write would land in the first file.
    tmp.write("both/a", "lower");
    tmp.write("both/A", "upper");
    const fw::FolderItem root(tmp.path());

    struct Case { QString folder; QString asked; QString found; bool exists; };
    const Case cases[] = {
        {"", "SessionData", "SessionData", true},
        {"", "sessiondata", "SessionData", true},
        {"", "SESSIONDATA", "SessionData", true},
        {"", "roster.CSV", "Roster.csv", true},
        {"", "Missing.txt", "Missing.txt", false},   // keeps the asked spelling
        {"both", "a", "a", true},                      // exact name wins
        {"both", "A", "A", true},
    };
    for (const Case &c : cases) {
        // An empty folder column stands for the root itself, because root.child("") would give a
        // null item.
        const fw::FolderItem folder = c.folder.isEmpty() ? root : root.child(c.folder);
        const fw::FolderItem item = folder.child(c.asked);
        EXPECT_EQ(item.name(), c.found) << c.asked.toStdString();
        EXPECT_EQ(item.exists(), c.exists) << c.asked.toStdString();
        EXPECT_EQ(item.parent(), folder);
    }
    // Case is ignored at every step of a chain: this resolves to SessionData and then to x.txt.
    EXPECT_TRUE(root.child("sessiondata").child("X.TXT").isFile());
    // A child of a missing folder is simply missing.
    EXPECT_FALSE(root.child("nope").child("deeper").exists());
}

TEST(FolderItem, ChildNamesCannotLeaveTheFolder)
{
    const fw::FolderItem root("/tmp");
    // The last name holds a NUL character, at which a C path function would stop reading and see
    // just "a".
    for (const QString &bad : {QString(""), QString("."), QString(".."), QString("a/b"), QString("../etc"),
                              QString("a") + QChar(0)}) {
        // A refused name gives a null item, unlike a missing but valid name, which keeps its path
        // and merely does not exist.
        EXPECT_TRUE(root.child(bad).isNull()) << bad.toStdString();
        EXPECT_FALSE(root.child(bad).exists());
    }
    EXPECT_TRUE(fw::FolderItem().child("a").isNull());
}

TEST(FolderItem, PathsAreAbsoluteAndCleaned)
{
    // The ".." is resolved and the trailing slash dropped from the path: b/.. cancels out, leaving
    // /a/c.
    EXPECT_EQ(fw::FolderItem("/a/b/../c/").path(), "/a/c");
    EXPECT_EQ(fw::FolderItem("rel").path(), QDir::current().absoluteFilePath("rel"));
    EXPECT_EQ(fw::FolderItem("/a/c").parent().path(), "/a");
    EXPECT_EQ(fw::FolderItem("/a").parent().path(), "/");
    // The root has no parent, so a loop that walks upwards must stop on a null item.
    EXPECT_TRUE(fw::FolderItem("/").parent().isNull());
    EXPECT_EQ(fw::FolderItem("/").child("etc").path(), "/etc");
    EXPECT_EQ(fw::FolderItem("/a/c").name(), "c");
    EXPECT_TRUE(fw::FolderItem("").isNull());
}

TEST(FolderItem, ItemsComeInAStableCaseBlindOrder)
{
    fw::testing::TempDir tmp;
    for (const char *n : {"b", "A", "a", "C", "10", "2", ".hidden"})
        tmp.write(n, "");
    const fw::FolderItem root(tmp.path());
    // Hidden files are listed too. Names compare as text, so "10" comes before "2", and "A" and
    // "a", equal but for case, stay next to each other ahead of "b".
    EXPECT_EQ(names(root.items()), QStringList({".hidden", "10", "2", "A", "a", "b", "C"}));
    EXPECT_EQ(root.count(), 7);
    // Listing a plain file gives an empty list, and a missing folder counts as 0, so neither
    // result proves that an empty folder is there.
    EXPECT_TRUE(root.child("b").items().isEmpty());
    EXPECT_EQ(root.child("missing").count(), 0);
}

TEST(FolderItem, CreateFolderWithAndWithoutParents)
{
    fw::testing::TempDir tmp;
    // Chaining child() creates nothing; it only builds the path that createFolder() is then asked
    // for.
    const fw::FolderItem deep = fw::FolderItem(tmp.path()).child("a").child("b").child("c");
    // Fails because a and a/b are missing; passing true creates them along the way.
    EXPECT_FALSE(deep.createFolder());
    EXPECT_FALSE(deep.exists());
    EXPECT_TRUE(deep.createFolder(true));
    EXPECT_TRUE(deep.isFolder());
    EXPECT_TRUE(deep.createFolder()); // already there
    tmp.write("file", "x");
    // An existing folder counts as success, but a file under that name is an error, since no
    // folder can be made there.
    const fw::IoStatus s = fw::FolderItem(tmp.file("file")).createFolder();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.code(), EEXIST);
    EXPECT_FALSE(s.message().isEmpty());
}

TEST(FolderItem, LengthDateAndDelete)
{
    fw::testing::TempDir tmp;
    tmp.write("f.txt", "12345");
    tmp.write("dir/inner/x", "x");
    const fw::FolderItem root(tmp.path());
    const fw::FolderItem f = root.child("F.TXT");
    EXPECT_EQ(f.length(), 5);
    // Folders and missing items both report 0, so a length of 0 does not mean an empty file.
    EXPECT_EQ(root.child("dir").length(), 0);
    EXPECT_EQ(root.child("none").length(), 0);
    // The minute of tolerance, in either direction, keeps a slow run or coarse file times from
    // failing the test.
    EXPECT_LE(qAbs(f.modificationDate().secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(root.child("none").modificationDate().isValid());
    EXPECT_LE(qAbs(root.child("dir").creationDate().secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(root.child("none").creationDate().isValid());

    EXPECT_FALSE(root.child("dir").remove()); // not empty
    EXPECT_TRUE(root.child("dir").removeRecursively());
    EXPECT_FALSE(root.child("dir").exists());
    EXPECT_TRUE(f.remove());
    EXPECT_FALSE(f.exists());
    // Deleting something already gone is reported as a failure.
    EXPECT_FALSE(f.remove());
}

TEST(FolderItem, CopyAndMove)
{
    fw::testing::TempDir tmp;
    tmp.write("src.txt", "source");
    tmp.write("old.txt", "old");
    tmp.write("dest/keep", "");
    tmp.write("tree/a/b.txt", "b");
    const fw::FolderItem root(tmp.path());
    const fw::FolderItem src = root.child("src.txt");

    // Into a folder, under the same name.
    EXPECT_TRUE(src.copyTo(root.child("dest")));
    EXPECT_EQ(tmp.read("dest/src.txt"), "source");
    // An existing file is replaced only when asked.
    EXPECT_FALSE(src.copyTo(root.child("old.txt")));
    EXPECT_EQ(tmp.read("old.txt"), "old");
    EXPECT_TRUE(src.copyTo(root.child("old.txt"), fw::FolderItem::Existing::Replace));
    EXPECT_EQ(tmp.read("old.txt"), "source");
    // A folder with its contents.
    EXPECT_TRUE(root.child("tree").copyTo(root.child("tree2")));
    EXPECT_EQ(tmp.read("tree2/a/b.txt"), "b");
    // A copy into its own subtree is refused; it would otherwise have to copy its own output.
    EXPECT_FALSE(root.child("tree").copyTo(root.child("tree").child("a"))); // into itself
    EXPECT_FALSE(root.child("missing").copyTo(root.child("x")));

    EXPECT_FALSE(src.moveTo(root.child("old.txt")));
    EXPECT_TRUE(src.moveTo(root.child("moved.txt")));
    // The item still names the old path after the move, so it now refers to nothing.
    EXPECT_FALSE(src.exists());
    EXPECT_EQ(tmp.read("moved.txt"), "source");
    // With a folder as destination the file goes inside it; Replace does not mean replacing the
    // folder.
    EXPECT_TRUE(root.child("moved.txt").moveTo(root.child("dest"), fw::FolderItem::Existing::Replace));
    EXPECT_EQ(tmp.read("dest/moved.txt"), "source");
    EXPECT_TRUE(root.child("tree2").moveTo(root.child("dest")));
    EXPECT_EQ(tmp.read("dest/tree2/a/b.txt"), "b");
}

// A copy from bytes in hand is the copy copyTo(..., Replace) makes: the source's mode, the
// destination replaced; a folder destination or the file itself take copyTo's way.
TEST(FolderItem, ReplaceCopyFromBytesInHand)
{
    fw::testing::TempDir tmp;
    tmp.write("data.csv", "new");
    tmp.write("data.raw", "old");
    tmp.write("dest/keep", "");
    const fw::FolderItem root(tmp.path());
    const fw::FolderItem data = root.child("data.csv");
    // A mode other than the 0600 of newly created files, so the check below can tell a copied mode
    // from a default one.
    ASSERT_EQ(::chmod(data.path().toLocal8Bit().constData(), 0640), 0);

    EXPECT_TRUE(data.replaceCopy(root.child("data.raw"), "new"));
    EXPECT_EQ(tmp.read("data.raw"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(root.child("data.raw").path().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    EXPECT_TRUE(data.replaceCopy(root.child("dest"), "new"));
    EXPECT_EQ(tmp.read("dest/data.csv"), "new");
    // Refused, as copying a file onto itself is.
    EXPECT_FALSE(data.replaceCopy(data, "new"));
    // Having the bytes is not enough: the source must exist, and a failed call leaves no
    // destination behind.
    EXPECT_FALSE(root.child("missing").replaceCopy(root.child("x"), "x"));
    EXPECT_FALSE(root.child("x").exists());
}

} // namespace
