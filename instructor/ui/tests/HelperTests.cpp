/*
 * Checks small helpers for pictures, text drawing, colours, theme lookups, dates, memory blocks,
 * vote labels and picture files by calling them directly and comparing results. Several tests run
 * a table of inputs through one loop and print the failing input. File-based tests work in a
 * temporary folder, so the helpers read real files. Two tests also redirect shared state: the
 * theme test points the resources folder at its own directory and clears it at the end, and the
 * relocation test sets the application's root folder.
 */
#include "Fixture.h"

#include "common/base/FolderItemExtensions.h"
#include "common/base/MoreStringStuff.h"
#include "common/ui/UIUtils.h"
#include "framework/testing/TempDir.h"
#include "instructor/ui/DateParsing.h"
#include "instructor/ui/MemoryBlockExtensions.h"
#include "instructor/ui/PicMover.h"
#include "instructor/ui/PictureExtensions.h"

#include <QDir>

using namespace fw::ui;

using HelperTest = InstructorUiTest;

TEST_F(HelperTest, ScaledCopies)
{
    struct Case {
        int srcW, srcH, w, h, outW, outH;
    };
    // A height of zero or less is worked out from the width in the source's proportions: 300x200
    // at width 100 gives 200 * 100 / 300 = 66.67, so 67. The two half cases differ on purpose: 1.5
    // to 2 would also pass with rounding to even, but 2.5 to 3 would not. With width and height
    // both zero the source size is kept.
    const Case cases[] = {
        {2048, 1536, 1024, 768, 1024, 768}, {2048, 1536, 1024, 0, 1024, 768}, {2048, 1536, 0, 0, 2048, 1536},
        {300, 200, 100, 0, 100, 67},        {300, 200, 150, -1, 150, 100},    {4, 3, 2, 0, 2, 2}, // 1.5 rounds up
        {200, 100, 5, 0, 5, 3},                                                                  // 2.5 rounds up
    };
    for (const Case &c : cases) {
        Picture src(c.srcW, c.srcH);
        src.graphics().setForeColor(Qt::red);
        src.graphics().fillRect(0, 0, c.srcW, c.srcH);
        Picture out = PictureExtensions::copy(src, c.w, c.h);
        EXPECT_EQ(out.width(), c.outW) << c.srcW << "x" << c.srcH << " -> " << c.w;
        EXPECT_EQ(out.height(), c.outH) << c.srcW << "x" << c.srcH << " -> " << c.w;
        // The far corner must be red too, which shows that the source was stretched over the whole
        // result and not just copied into part of it.
        EXPECT_EQ(out.pixel(out.width() - 1, out.height() - 1), QColor(Qt::red));
    }
    // An empty source stays empty even when a size is asked for.
    EXPECT_TRUE(PictureExtensions::copy(Picture(), 10, 10).isNull());
}

TEST_F(HelperTest, CentredStringsAndHeights)
{
    Picture p(200, 60);
    Graphics &g = p.graphics();
    g.setTextSize(12);
    const QString text = "Processing...";
    const int w = int(g.stringWidth(text));
    // The expected value uses the measured width because fonts differ between machines, so a fixed
    // number would not hold.
    EXPECT_EQ(GraphicsExtensions::centredLeft(g, text, 100), int(100 - w / 2.0));
    // A width of 31 at 100 starts at 84 (100 - 15.5, fraction dropped).
    EXPECT_EQ(int(100 - 31 / 2.0), 84);
    g.setForeColor(Qt::white);
    g.fillRect(0, 0, 200, 60);
    g.setForeColor(Qt::black);
    GraphicsExtensions::DrawCentredString(g, "WWWW", 100, 40, 0, false);
    int minX = 200, maxX = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 60; ++y)
            if (p.pixel(x, y).lightness() < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // The dark pixels are measured, not the text's advance width. Glyphs carry blank space at
    // their sides and the start is cut to a whole pixel, hence the tolerance of 3.
    EXPECT_NEAR((minX + maxX) / 2.0, 100, 3);

    const int one = int(g.stringHeight("First line", 0));
    EXPECT_EQ(GraphicsExtensions::RealStringHeight(g, "First line", 0), one);
    // A line break splits the text and the heights of the parts are added up, so the expected
    // value measures both lines separately.
    EXPECT_EQ(GraphicsExtensions::RealStringHeight(g, "First line\nSecond", 0),
              int(g.stringHeight("First line", 0) + g.stringHeight("Second", 0)));
}

TEST_F(HelperTest, ColourFilesAndHalfBright)
{
    // Each channel is halved and the fraction dropped: 0xC5 is 197, half is 98.5, giving 98 or
    // 0x62.
    EXPECT_EQ(ColourExtensions::halfBright(QColor(0x6C, 0xC5, 0x4F)), QColor(0x36, 0x62, 0x27));
    EXPECT_EQ(ColourExtensions::halfBright(QColor(0xFF, 0xFF, 0xFF)), QColor(0x7F, 0x7F, 0x7F));
    fw::testing::TempDir dir;
    struct Case {
        const char *text;
        int index;
        QColor expected;
    };
    // The index counts lines from 1, so 2 picks C33869. An index of 0 or one past the last line
    // falls back to the first line. LF, CRLF and CR all end a line. A missing third decimal part
    // counts as 0. Hex digits are taken in pairs after trimming, so "fff" reads as ff, f and
    // nothing: 255, 15, 0.
    const Case cases[] = {
        {"FF8000", 0, QColor(0xFF, 0x80, 0x00)},     {"FF8000", 3, QColor(0xFF, 0x80, 0x00)},
        {"255,128,0", 0, QColor(0xFF, 0x80, 0x00)},  {"255,128", 0, QColor(255, 128, 0)},
        {"2498DA\nC33869\nEEEC2B", 2, QColor(0xC3, 0x38, 0x69)},
        {"2498DA\r\nC33869\r\nEEEC2B", 0, QColor(0x24, 0x98, 0xDA)},
        {"2498DA\rC33869\rEEEC2B", 5, QColor(0x24, 0x98, 0xDA)},
        {"", 0, QColor(0, 0, 0)},
        {"  fff  ", 0, QColor(255, 15, 0)},
    };
    for (const Case &c : cases) {
        // Every case overwrites the same path, so a colour remembered by file name would make the
        // next case fail.
        const QString path = dir.write("c.txt", c.text);
        EXPECT_EQ(FolderItemExtensions::openAsColor(fw::FolderItem(path), c.index), c.expected)
            << c.text << " #" << c.index;
    }
    // A file that does not exist gives black, the same as an empty one.
    EXPECT_EQ(FolderItemExtensions::openAsColor(fw::FolderItem(dir.file("none")), 1), QColor(0, 0, 0));
}

TEST_F(HelperTest, ThemeLookupsWithTheInstructorProfile)
{
    fw::testing::TempDir dir;
    Resources::setResourcesFolder(dir.path());
    dir.write("Themes/default/Colors/Grid.txt", "000000\n111111\n");
    dir.write("Themes/default/Colors/Panel.clr", "2498DA\nC33869\nEEEC2B");
    dir.write("Themes/default/Plists/Table.plist",
              "<plist version=\"1.0\"><dict><key>Size</key><integer>3</integer></dict></plist>");
    // Grid.txt says 000000 for its first line, so this colour can't have come from the file.
    EXPECT_EQ(Resources::ThemeColour("", "Grid.1"), QColor(0x24, 0x98, 0xDA)); // the table wins
    EXPECT_EQ(Resources::ThemeColour("", "WindowBackdrop"), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Resources::ThemeColour("", "DarkButton.2"), QColor(0x36, 0x62, 0x27));
    EXPECT_EQ(Resources::ThemeColour("", "ControlBorder"), QColor(0xDA, 0xDA, 0xDA));
    EXPECT_EQ(Resources::ThemeColour("", "Button.1"), QColor(0x5A, 0x5A, 0x58));
    // Panel has no entry in the table, so the name leads to Panel.clr and the suffix 2 picks its
    // second line.
    EXPECT_EQ(Resources::ThemeColour("", "Panel.2"), QColor(0xC3, 0x38, 0x69));
    EXPECT_EQ(Resources::ThemeColour("", "TabButton.4"), QColor(0, 0, 0)); // not in the table, no file
    dir.write("Themes/default/Colors/TabButton.txt", "1\n2\n3\nFFFFFF\n");
    // The file's fourth line is now FFFFFF, so a fresh read would give white. Black shows that the
    // earlier failed lookup was remembered, which is why the file must be written after that
    // lookup.
    EXPECT_EQ(Resources::ThemeColour("", "TabButton.4"), QColor(0, 0, 0)); // cached
    auto table = Resources::ThemeResource("", "Dictionary", "Table").toDictionary();
    ASSERT_TRUE(table);
    // The plist spells the key "Size", so finding it as "size" shows that the lookup ignores case.
    EXPECT_EQ(table->value("size").toInt32(), 3);
    // Asking for the type "Object" must give a dictionary equal to the one from "Dictionary".
    EXPECT_EQ(Resources::ThemeResource("", "Object", "Table").toDictionary(), table);
    Resources::setResourcesFolder({});
}

TEST_F(HelperTest, DateParsing)
{
    struct Case {
        const char *text;
        bool found;
        int y, mo, d, h, mi, s;
    };
    // A date alone gets midnight, and a time alone gets 1904-01-01. The date needs two-digit
    // months and days, so "2008-3-4 9:05" keeps just its time, while a one-digit hour is accepted.
    // A time placed before the date fails as a whole, but a stray word between date and time is
    // passed over.
    const Case cases[] = {
        {"2008-03-14 10:20:30", true, 2008, 3, 14, 10, 20, 30},
        {"2008-03-14,10:20:30", true, 2008, 3, 14, 10, 20, 30},
        {"2008-03-14\t10:20:30", true, 2008, 3, 14, 10, 20, 30},
        {" 2008-03-14 \r\n   10:20:30 ", true, 2008, 3, 14, 10, 20, 30},
        {"2008-03-14", true, 2008, 3, 14, 0, 0, 0},
        {"10:20", true, 1904, 1, 1, 10, 20, 0},
        {"2008-3-4 9:05", true, 1904, 1, 1, 9, 5, 0},
        {"10:20:30 2008-03-14", false, 1904, 1, 1, 0, 0, 0},
        {"2008-03-14T10:20:30Z", false, 1904, 1, 1, 0, 0, 0},
        {"2008-03-14 noon 10:20:30", true, 2008, 3, 14, 10, 20, 30},
        {"", false, 1904, 1, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The starting value is a date that no case expects, so a failed parse must be seen to
        // overwrite it with 1904-01-01 and not leave it alone.
        std::optional<fw::Date> date = fw::Date(2020, 5, 5, 5, 5, 5);
        EXPECT_EQ(DateUtils::ParseStdDateTime(QString::fromUtf8(c.text), date), c.found) << c.text;
        ASSERT_TRUE(date);
        EXPECT_EQ(QList<int>({date->year(), date->month(), date->day(), date->hour(), date->minute(), date->second()}),
                  QList<int>({c.y, c.mo, c.d, c.h, c.mi, c.s}))
            << c.text;
        EXPECT_EQ(DateUtils::DateForString(QString::fromUtf8(c.text)).has_value(), c.found);
    }
    // An empty optional is filled in even when parsing fails. Zero total seconds corresponds to
    // 1904-01-01 00:00:00, so callers must look at the returned bool to tell failure from a real
    // date.
    std::optional<fw::Date> none;
    EXPECT_FALSE(DateUtils::ParseStdDateTime("nothing", none));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->totalSeconds(), 0);
}

TEST_F(HelperTest, MemoryBlockTexts)
{
    fw::MemoryBlock mb(3);
    mb.setByte(0, 1);
    mb.setByte(1, 16);
    mb.setByte(2, 255);
    // Decimal bytes are padded to three digits and hex bytes to two, so columns line up whatever
    // the values.
    EXPECT_EQ(MemoryBlockExtensions::toString(mb), "001 016 255");
    EXPECT_EQ(MemoryBlockExtensions::toString(mb, true, -1), "01 10 FF");
    EXPECT_EQ(MemoryBlockExtensions::byteArray(mb), (std::vector<std::uint8_t>{1, 16, 255}));
    // Clearing sets the bytes to zero in place, and the block keeps its length.
    MemoryBlockExtensions::bzero(mb);
    EXPECT_EQ(mb.size(), 3);
    EXPECT_EQ(MemoryBlockExtensions::toString(mb), "000 000 000");
    fw::MemoryBlock empty;
    EXPECT_EQ(MemoryBlockExtensions::toString(empty), "");
    EXPECT_TRUE(MemoryBlockExtensions::byteArray(empty).empty());
}

TEST_F(HelperTest, VoteLabelsAndPictureRelocation)
{
    const auto style = MoreStringStuff::VoteLabelStyle::instructor();
    // Labels exist for 1 to 6, and the sixth is "L", not "F". Numbers outside that range give an
    // empty string.
    EXPECT_EQ(MoreStringStuff::VoteLabel(1, style), "A");
    EXPECT_EQ(MoreStringStuff::VoteLabel(6, style), "L");
    for (int n : {0, 7, -1})
        EXPECT_EQ(MoreStringStuff::VoteLabel(n, style), "");
    // The reverse lookup ignores case but wants exactly one letter: extra letters, a leading space
    // or empty text give 0, which is not a valid vote number.
    EXPECT_EQ(MoreStringStuff::VoteNumber("c", style), 3);
    EXPECT_EQ(MoreStringStuff::VoteNumber("AP", style), 0);
    EXPECT_EQ(MoreStringStuff::VoteNumber(" A", style), 0);
    EXPECT_EQ(MoreStringStuff::VoteNumber("", style), 0);
    EXPECT_TRUE(MoreStringStuff::isHex("0f3A"));
    EXPECT_FALSE(MoreStringStuff::isHex("0G3A"));
    EXPECT_FALSE(MoreStringStuff::isHex("0 3A"));

    fw::testing::TempDir dir;
    app->RootFolder = fw::FolderItem(dir.path());
    PicMover::RelocateJPGs(); // no SessionData: nothing happens
    EXPECT_FALSE(QDir(dir.file("Images")).exists());
    // The upper-case extension must be recognised too. M1.jpg has the right extension but must
    // stay behind, so the extension alone does not decide what moves.
    for (const char *f : {"L1309251040_C1.jpg", "L1309251040_Q2.JPG", "Config.csv", "M1.jpg"})
        dir.write(QStringLiteral("SessionData/") + f, "x");
    PicMover::RelocateJPGs();
    EXPECT_EQ(QDir(dir.file("Images")).entryList(QDir::Files),
              (QStringList{"L1309251040_C1.jpg", "L1309251040_Q2.JPG"}));
    EXPECT_EQ(QDir(dir.file("SessionData")).entryList(QDir::Files), (QStringList{"Config.csv", "M1.jpg"}));
    // A second run finds nothing left to move and must leave the pictures already in Images
    // untouched.
    PicMover::RelocateJPGs();
    EXPECT_EQ(QDir(dir.file("Images")).entryList(QDir::Files).size(), 2);
}
