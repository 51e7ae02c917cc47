/*
 * Checks how theme colours, pictures, texts, numbers and tables are found: first in the profile's
 * built-in colours, then in files under the theme's folder, then as an empty value, with the
 * outcome cached. Profile, folder, current theme, cache and log observer are process-wide, so the
 * fixture sets them before each test and writes theme files into its own temporary folder. A test
 * that changes the profile halfway must also reset the cache to see the effect. Log lines are
 * collected so that tests can tell a built-in hit from a miss.
 */
#include "common/base/LogFileUtils.h"
#include "common/ui/Resources.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

struct ThemeTest : ::testing::Test {
    fw::testing::TempDir dir;
    QStringList logged;
    // Lives as long as the fixture, so a modal window shown at any point in a test is recorded
    // here and makes TearDown fail.
    fw::ui::ScriptedAnswers answers; // any modal run would be recorded here

    void SetUp() override
    {
        Resources::setProfile(ThemeProfile::gradebook());
        Resources::setResourcesFolder(dir.path());
        Resources::setCurrentTheme("Default");
        Resources::resetThemeCache();
        LogFileUtils::setObserver([this](const QString &kind, const QString &text, bool) {
            logged << kind + "|" + text;
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it must be removed before the fixture is
        // destroyed.
        LogFileUtils::setObserver(nullptr);
        Resources::setResourcesFolder(QString());
        Resources::resetThemeCache();
        EXPECT_TRUE(answers.shown().empty()) << "a theme lookup showed a modal window";
    }
    void picture(const QString &path, QColor c)
    {
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(c);
        // QImage::save does not create folders, so an empty file is written first to make the
        // path, and the picture then replaces it.
        dir.write(path, {});
        img.save(dir.file(path), "PNG");
    }
};

} // namespace

TEST_F(ThemeTest, BuiltInColoursNeedNoFileAndNoLog)
{
    // A file with another colour for Grid is present, so getting the table's value for Grid.1
    // shows that the built-in colour wins.
    dir.write("Themes/default/Colors/Grid.txt", "1,2,3");
    struct Case {
        QString name;
        QColor expected;
    };
    const Case cases[] = {
        {"Button.1", QColor(90, 90, 88)},
        {"LabelText", QColor(0, 64, 128)},
        {"LightButton.2", QColor(181, 226, 167)},
        {"LightButton.3", QColor(181, 212, 167)},
        {"LightButton.4", QColor(204, 204, 204)},
        {"Grid.1", QColor(179, 215, 255)},
        {"windowbackdrop", QColor(255, 255, 255)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Resources::ThemeColour("", c.name), c.expected) << c.name.toStdString();
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(ThemeTest, ColourFilesReadHexPairsByTheProgramsRule)
{
    // Pairs are cut from the first character on, the # included: #F, F8, 00. The gradebook profile
    // skips a character that is not a hex digit, so #F is 15 and z1 is 1; the instructor profile
    // turns such a pair into 0. F8 is 248 in both.
    dir.write("Themes/default/Colors/Marked.txt", "#FF8000\r\nz1y2x3\r\n");
    EXPECT_EQ(Resources::ThemeColour("", "Marked.1"), QColor(15, 248, 0));
    EXPECT_EQ(Resources::ThemeColour("", "Marked.2"), QColor(1, 2, 3));
    Resources::setProfile(ThemeProfile::instructor());
    // Without this the colours cached under the first profile would be returned again.
    Resources::resetThemeCache();
    EXPECT_EQ(Resources::ThemeColour("", "Marked.1"), QColor(0, 248, 0));
    EXPECT_EQ(Resources::ThemeColour("", "Marked.2"), QColor(0, 0, 0));
}

TEST_F(ThemeTest, MissReadsTheFileOnceReportsToTheLogAndShowsNothing)
{
    dir.write("Themes/default/Colors/LogoButton.txt", "1,1,1\r\n2,2,2\r\n3,3,3\r\n40,50,60\r\n");
    // The index counts lines from 1, so .4 picks 40,50,60. The miss in the built-in table logs two
    // entries, first the full name and then the file that was looked up.
    EXPECT_EQ(Resources::ThemeColour("", "LogoButton.4"), QColor(40, 50, 60));
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].startsWith("Resources|"));
    EXPECT_TRUE(logged[0].contains("Color:LogoButton.4"));
    EXPECT_EQ(logged[1], "Resources|Color:LogoButton.txt");
    // Cached: a changed file is not seen again, and nothing more is logged.
    dir.write("Themes/default/Colors/LogoButton.txt", "9,9,9");
    EXPECT_EQ(Resources::ThemeColour("", "LogoButton.4"), QColor(40, 50, 60));
    EXPECT_EQ(logged.size(), 2);
}

TEST_F(ThemeTest, MissingFilesGiveTheKindsEmptyValue)
{
    EXPECT_EQ(Resources::ThemeColour("", "Nothing"), QColor(0, 0, 0));
    EXPECT_TRUE(Resources::ThemePicture("", "Nothing").isNull());
    EXPECT_EQ(Resources::ThemeResource("", "String", "Nothing").toText(), "");
    EXPECT_EQ(Resources::ThemeResource("", "Number", "Nothing").toNumber(), 0);
    EXPECT_TRUE(Resources::ThemeResource("", "CSV", "Nothing").isNone());
    // Adding the file later changes nothing: the default was cached.
    dir.write("Themes/default/Colors/Nothing.txt", "10,20,30");
    EXPECT_EQ(Resources::ThemeColour("", "Nothing"), QColor(0, 0, 0));
}

TEST_F(ThemeTest, NamesSplitIntoFileAndIndex)
{
    dir.write("Themes/default/Colors/Shade.col", "1,1,1\n7,8,9\n");
    // The first number after the name picks the line, here the second, and the further .5 is
    // ignored. The .col extension and bare line feeds are accepted as well.
    EXPECT_EQ(Resources::ThemeColour("", "Shade.2.5"), QColor(7, 8, 9));
    dir.write("Themes/default/Strings/Greeting.txt", "Hello");
    dir.write("Themes/default/Numbers/Size.txt", "12.5pt");
    EXPECT_EQ(Resources::ThemeResource("", "String", "Greeting").toText(), "Hello");
    // The number is read from the front of the text, and the trailing pt is dropped.
    EXPECT_EQ(Resources::ThemeResource("", "Number", "Size").toNumber(), 12.5);
}

TEST_F(ThemeTest, ObjectDictionaryAndCSVShareOneEntry)
{
    dir.write("Themes/default/CSVs/X.csv", "\"a\",1\r\n\"b\",\"two\"\r\n");
    auto d = Resources::ThemeResource("", "Object", "X").toDictionary();
    ASSERT_TRUE(d);
    // Each CSV row becomes a key and its value, and the key is found regardless of case.
    EXPECT_EQ(d->value("A").toInt32(), 1);
    EXPECT_EQ(d->value("b").toText(), "two");
    // Compares the dictionary handles, not their contents: all three kinds must return the very
    // same object.
    EXPECT_EQ(Resources::ThemeResource("", "Dictionary", "X").toDictionary(), d);
    EXPECT_EQ(Resources::ThemeResource("", "CSV", "X").toDictionary(), d);
}

TEST_F(ThemeTest, ThemeFallsBackToDefaultPerResourceAndFirstThemeWins)
{
    picture("Themes/Blue/Pictures/Cancel.png", Qt::blue);
    picture("Themes/Red/Pictures/Cancel.png", Qt::red);
    picture("Themes/default/Pictures/Ok.png", Qt::green);
    const fw::ui::Picture blue = Resources::ThemePicture("Blue", "Cancel");
    ASSERT_FALSE(blue.isNull());
    EXPECT_EQ(blue.pixel(1, 1), QColor(Qt::blue));
    // The cache entry does not depend on the theme, so the Blue picture loaded first is also the
    // answer for Red, although Red has a file of its own.
    EXPECT_TRUE(Resources::ThemePicture("Red", "Cancel") == blue);
    // Blue has no Ok picture, so this one comes from the default theme; the fallback is decided
    // for each resource, not for the theme as a whole.
    EXPECT_EQ(Resources::ThemePicture("Blue", "Ok").pixel(1, 1), QColor(Qt::green));
}

TEST_F(ThemeTest, FileSearchSkipsHiddenItemsAndAddsTheKindsS)
{
    // Apart from its leading dot this hidden file matches the name too, so a red pixel would show
    // that it was picked. The blue file also proves that case is ignored.
    picture("Themes/default/Pictures/.Cancel.gif", Qt::red);
    picture("Themes/default/Pictures/cancel.png", Qt::blue);
    EXPECT_EQ(Resources::ThemePicture("", "Cancel").pixel(1, 1), QColor(Qt::blue));
    EXPECT_EQ(Resources::ThemeResourceFolder("default", "Colors").name(), "Colors");
    // The singular kind gains an s, while the plural above is not given a second one.
    EXPECT_EQ(Resources::ThemeResourceFolder("default", "Color").name(), "Colors");
    // Searching a folder that does not exist gives a null item.
    EXPECT_TRUE(Resources::FileForName("Cancel", fw::FolderItem(dir.file("nowhere"))).isNull());
}

TEST_F(ThemeTest, InstructorProfileHasItsOwnTable)
{
    Resources::setProfile(ThemeProfile::instructor());
    EXPECT_EQ(Resources::ThemeColour("", "Grid.1"), QColor(0x24, 0x98, 0xDA));
    EXPECT_EQ(Resources::ThemeColour("", "DarkButton.2"), QColor(54, 98, 39));
    EXPECT_EQ(Resources::ThemeColour("", "LabelText"), QColor(0x3A, 0x91, 0xA6));
    EXPECT_EQ(Resources::ThemeColour("", "CenterButton.2"), QColor(255, 255, 255));
    // Fixes the size of both tables, so an entry added or dropped by accident shows up here.
    EXPECT_EQ(ThemeProfile::instructor().builtInColours.size(), 52u);
    EXPECT_EQ(ThemeProfile::gradebook().builtInColours.size(), 49u);
    Resources::setProfile(ThemeProfile::gradebook());
}
