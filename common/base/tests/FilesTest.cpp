/*
 * Checks reading text files in several encodings, writing and appending whole files, parsing
 * colours out of text, and remembering the selected course between runs. The file tests work in a
 * temporary folder of their own, so they share no state and can run in any order. The course tests
 * follow one path: a CourseOptions object takes a choice, save() writes it, and a second object
 * built on the same folder reads it back. Disk trouble is simulated by scoped faults that last
 * until their block ends, which makes the order of set, save and scope end part of what is tested.
 */
#include "common/base/FolderItemExtensions.h"
#include "common/base/UnicodeStuff.h"
#include "common/base/CourseOptions.h"
#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"

#include "framework/testing/TempDir.h"
#include "framework/testing/SystemReason.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Takes int values because a literal such as 0xFE does not fit a signed char and would be rejected
// inside braces; the cast then keeps the bit pattern.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

} // namespace

TEST(UnicodeStuff, ReadsEveryForm)
{
    fw::testing::TempDir dir;
    struct Case
    {
        QByteArray file;
        QString text;
    };
    // FE FF announces high byte first, FF FE low byte first, and EF BB BF UTF-8; the mark itself
    // is not part of the text. Files without a mark are read as UTF-8, so C3 A9 becomes one
    // character. A mark with nothing after it, an empty file and a single byte are the short
    // inputs that must not be read past their end.
    const Case cases[] = {
        {bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), QStringLiteral("AB")},
        {bytes({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), QStringLiteral("AB")},
        {bytes({0xFF, 0xFE, 0xE9, 0x00, 0x0D, 0x00, 0x0A, 0x00}), QStringLiteral("\u00E9\r\n")},
        {bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), QStringLiteral("A")}, // odd last byte dropped
        {bytes({0xEF, 0xBB, 0xBF, 0x41}), QStringLiteral("A")},
        {bytes({0xFF, 0xFE}), QString()},
        {QByteArray(), QString()},
        {bytes({0x41}), QStringLiteral("A")},
        {QByteArray("a,b\r\nc\r\n"), QStringLiteral("a,b\r\nc\r\n")},
        {QByteArray("caf\xC3\xA9"), QStringLiteral("caf\u00E9")},
    };
    int i = 0;
    for (const Case &c : cases) {
        // The counter moves on here, so a failure message shows one more than the number in the
        // file name: trouble with f0.txt is reported as 1.
        const QString name = QStringLiteral("f%1.txt").arg(i++);
        dir.write(name, c.file);
        EXPECT_EQ(UnicodeStuff::unicodeStringData(fw::FolderItem(dir.file(name))), c.text) << i;
    }
    // EF BB without BF: the bytes are the text, byte for byte.
    dir.write(QStringLiteral("ef.txt"), bytes({0xEF, 0xBB, 0x41}));
    // EF BB 41 is not valid UTF-8, so no plain literal can state the expected text; encoding the
    // result again shows that the bytes survived.
    EXPECT_EQ(fw::encodeUtf8(UnicodeStuff::unicodeStringData(fw::FolderItem(dir.file(QStringLiteral("ef.txt"))))),
              bytes({0xEF, 0xBB, 0x41}));
    dir.write(QStringLiteral("ef2.txt"), bytes({0xEF, 0xBB}));
    // Two bytes are fewer than the full three-byte mark, so the check for it has to cope with a
    // file that ends early.
    EXPECT_EQ(fw::encodeUtf8(UnicodeStuff::unicodeStringData(fw::FolderItem(dir.file(QStringLiteral("ef2.txt"))))),
              bytes({0xEF, 0xBB}));
    // A missing file and an item without a path both give empty text instead of an error. The
    // comparison does not tell a null string from an empty one.
    EXPECT_EQ(UnicodeStuff::unicodeStringData(fw::FolderItem(dir.file(QStringLiteral("missing")))), QString());
    EXPECT_EQ(UnicodeStuff::unicodeStringData(fw::FolderItem()), QString());
}

TEST(UnicodeStuff, Zeros)
{
    // UTF-16 without a mark read as single bytes: the zeros between the letters go.
    fw::TextInputStream in = fw::TextInputStream::fromBytes(bytes({0x41, 0x00, 0x42, 0x00, 0x0D, 0x00, 0x0A, 0x43}));
    // The line ends at 0D, so what is read is 41 00 42 00, and dropping the zeros leaves AB.
    EXPECT_EQ(UnicodeStuff::readLineWithoutZeros(in), QStringLiteral("AB"));
    EXPECT_EQ(UnicodeStuff::truncateZeros(QStringLiteral("abc")), QStringLiteral("abc"));
    // The length 4 is passed because the embedded zero would otherwise end the text after the
    // first letter.
    EXPECT_EQ(UnicodeStuff::truncateZeros(QString::fromUtf16(u"a\0b\0", 4)), QStringLiteral("ab"));
    // Bytes are swapped in pairs; the fifth has no partner and stays where it is.
    EXPECT_EQ(UnicodeStuff::fixUTF16Endianness(bytes({1, 2, 3, 4, 5})), bytes({2, 1, 4, 3, 5}));
}

TEST(FolderItemExtensions, WholeFiles)
{
    fw::testing::TempDir dir;
    const fw::FolderItem file(dir.file(QStringLiteral("a/b/c/data.txt")));
    // Nothing has made a/b/c before this call, so writing has to create the missing parent folders
    // too.
    ASSERT_TRUE(FolderItemExtensions::setStringData(file, QStringLiteral("a longer text\r\n")).ok());
    EXPECT_EQ(FolderItemExtensions::stringData(file), QByteArray("a longer text\r\n"));
    // The second text is shorter on purpose: without truncation the file would hold "shortger
    // text" and the old line end.
    ASSERT_TRUE(FolderItemExtensions::setStringData(file, QByteArray("short")).ok());
    EXPECT_EQ(FolderItemExtensions::stringData(file), QByteArray("short"));

    const fw::FolderItem log(dir.file(QStringLiteral("x/y/log.txt")));
    ASSERT_TRUE(FolderItemExtensions::appendText(log, QStringLiteral("A")).ok());
    ASSERT_TRUE(FolderItemExtensions::appendText(log, QStringLiteral("B")).ok());
    EXPECT_EQ(FolderItemExtensions::stringData(log), QByteArray("AB"));

    EXPECT_TRUE(FolderItemExtensions::stringData(fw::FolderItem(dir.file(QStringLiteral("none")))).isEmpty());
    EXPECT_TRUE(FolderItemExtensions::stringData(fw::FolderItem()).isEmpty());

    const fw::FolderItem deep(dir.file(QStringLiteral("p/q/r.txt")));
    ASSERT_TRUE(FolderItemExtensions::createParent(deep).ok());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("p/q"))).isDir());
    // The root has no parent to create, and this must come back as a failure.
    EXPECT_FALSE(FolderItemExtensions::createParent(fw::FolderItem(QStringLiteral("/"))).ok());

    auto stream = FolderItemExtensions::createTextFile(fw::FolderItem(dir.file(QStringLiteral("n/t.txt"))), true);
    ASSERT_TRUE(stream.ok());
}

TEST(FolderItemExtensions, Colours)
{
    // Two rules for a hex pair: skip what is no hex digit (the default), or stop at it.
    using FolderItemExtensions::HexPairRule;
    constexpr HexPairRule skip = HexPairRule::SkipNonHex, stop = HexPairRule::StopAtNonHex;
    struct Case
    {
        const char *text;
        // Line to use, counted from one: 2 picks 40,50,60 out of the three-line text. Zero, or a
        // number beyond the last line such as 5, falls back to the first line.
        int index;
        HexPairRule rule;
        QColor colour;
    };
    // Text with commas is read as decimal numbers, cut to whole numbers and held within 0 to 255:
    // 300,-4,2.9 gives 255, 0, 2. Other text is cut into pairs of characters before the rule
    // applies, so a leading # shifts everything. #FF8000 splits into #F, F8, 00: skipping gives
    // 15, 248, 0, while stopping finds no digit before the # and gives 0, 248, 0. A missing pair
    // counts as 0, and a lone digit as its own value, so ff8 gives 255, 8, 0.
    const Case cases[] = {
        {"ff8000", 0, skip, QColor(255, 128, 0)},
        {"255,128,0", 0, skip, QColor(255, 128, 0)},
        {"  FF8000\r\n", 0, skip, QColor(255, 128, 0)},
        {"#FF8000", 0, skip, QColor(15, 248, 0)},
        {"10,20,30\n40,50,60\r\n70,80,90", 2, skip, QColor(40, 50, 60)},
        {"10,20,30\n40,50,60\r\n70,80,90", 5, skip, QColor(10, 20, 30)},
        {"ff0000\n00ff00", 2, skip, QColor(0, 255, 0)},
        {"128px,,7", 0, skip, QColor(128, 0, 7)},
        {"300,-4,2.9", 0, skip, QColor(255, 0, 2)},
        {"ff8", 0, skip, QColor(255, 8, 0)},
        {"", 0, skip, QColor(0, 0, 0)},
        {"z1y2x3", 0, skip, QColor(1, 2, 3)},
        {"#FF8000", 0, stop, QColor(0, 248, 0)},
        {"z1y2x3", 0, stop, QColor(0, 0, 0)},
        {"1z2y3x", 0, stop, QColor(1, 2, 3)},
        {"ff8000", 0, stop, QColor(255, 128, 0)},
        {"ff8", 0, stop, QColor(255, 8, 0)},
        {"255,128,0", 0, stop, QColor(255, 128, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FolderItemExtensions::colorFromText(QString::fromLatin1(c.text), c.index, c.rule), c.colour)
            << c.text << (c.rule == stop ? " (stop)" : " (skip)");
    }

    fw::testing::TempDir dir;
    dir.write(QStringLiteral("Button.txt"), "0000ff");
    // Written as Button.txt but asked for as button.txt: where the file system tells case apart,
    // this passes only if the lookup ignores it.
    EXPECT_EQ(FolderItemExtensions::openAsColor(fw::FolderItem(dir.file(QStringLiteral("button.txt"))).parent().child(QStringLiteral("button.txt")), 0),
              QColor(0, 0, 255));
    EXPECT_EQ(FolderItemExtensions::openAsColor(fw::FolderItem(dir.file(QStringLiteral("missing.txt"))), 0),
              QColor(0, 0, 0));
}

TEST(CourseOptions, ARememberedCourseReadsBackAsItWasRead)
{
    // Raw bytes that a quote kept apart in the file stand side by side in the name read.
    const QByteArray files[] = {"SelectedClass,\xdd\"\x97\r\n", "\"SelectedClass\",\"\xe2\"\x82\"\xac\"\r\n",
                                "\"SelectedClass\",\"Biology\"\r\n", "SelectedClass,\xff\"\xfe\r\n"};
    // With the quotes gone, DD 97 and E2 82 AC each form a valid UTF-8 character, while FF and FE
    // can never occur in UTF-8. Saving must keep such names distinct from the characters they
    // resemble.
    for (const QByteArray &file : files) {
        fw::testing::TempDir dir;
        const fw::FolderItem classes(dir.path());
        ASSERT_TRUE(fw::writeBytes(classes.child(CourseOptions::fileName), file));
        CourseOptions options(classes);
        // The added letter makes the name differ from the one in the file, so save() has something
        // to write.
        const QString name = options.selectedClass() + QStringLiteral("x");
        options.setSelectedClass(name);
        ASSERT_TRUE(options.save());
        // A new object has to read the file, so this compares what was stored and not what the
        // first object still remembers.
        EXPECT_EQ(CourseOptions(classes).selectedClass(), name) << file.toHex().constData();
    }
}

TEST(CourseOptions, AFailedWriteIsToldWithItsReasonOnceForWhatItHadToWrite)
{
    fw::testing::TempDir dir;
    const fw::FolderItem classes(dir.path());
    CourseOptions options(classes);
    QStringList told;
    options.tellFailure = [&](const QString &message, const QString &reason) { told << message + '|' + reason; };
    const QString failed = CourseOptions::failureMessage + "|Cannot write " + options.file().path() + ": " + fw::testing::systemReason(ENOSPC);
    {
        fw::ScopedIoFault full(options.file(), fw::IoFault::Write, ENOSPC);
        options.setSelectedClass("Biology");
        EXPECT_FALSE(options.save());
        EXPECT_FALSE(options.save()); // nothing new to write: not told again
        EXPECT_EQ(told, QStringList{failed});
        options.setSelectedClass("Chemistry");
        EXPECT_FALSE(options.save());
        EXPECT_EQ(told, QStringList({failed, failed}));
    }
    // The fault ended with the block, and Chemistry, still waiting from the failed saves, is
    // written now.
    EXPECT_TRUE(options.save());
    fw::ScopedIoFault full(options.file(), fw::IoFault::Write, ENOSPC);
    // The file says what there is to write already: nothing is written, nothing told.
    EXPECT_TRUE(options.save());
    EXPECT_EQ(told.size(), 2);
    // The file holds Chemistry by now, so Biology is a change again, and its failure is told
    // although the same message was told before.
    options.setSelectedClass("Biology");
    EXPECT_FALSE(options.save()); // a failure after a write that worked is told again
    EXPECT_EQ(told.size(), 3);
}

TEST(CourseOptions, AFileThatCannotBeReadIsNotWrittenOverAndTheChoiceNotRememberedIsTold)
{
    fw::testing::TempDir dir;
    const fw::FolderItem classes(dir.path());
    ASSERT_TRUE(fw::writeBytes(classes.child(CourseOptions::fileName), "\"SelectedClass\",\"Biology\"\r\n"));
    CourseOptions options(classes);
    QStringList told;
    options.tellFailure = [&](const QString &message, const QString &reason) { told << message + '|' + reason; };
    {
        fw::ScopedIoFault unreadable(options.file(), fw::IoFault::Read, EIO);
        // The object was built before the fault, yet the read error shows up later, so the file is
        // read here, on first use, and not in the constructor.
        options.setSelectedClass("Chemistry");
    }
    // The fault is over, but the save still refuses: writing now would replace contents that were
    // never read.
    EXPECT_FALSE(options.save());
    EXPECT_FALSE(options.save()); // nothing new: not told again
    EXPECT_EQ(told, QStringList{CourseOptions::failureMessage + "|Cannot read " + options.file().path() + ": "
                                + fw::testing::systemReason(EIO)});
    EXPECT_EQ(CourseOptions(classes).selectedClass(), "Biology");
}
