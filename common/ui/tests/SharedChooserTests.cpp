// The pieces the programs' course choosers and windows share: the course list, "Options.csv",
// the help lookup with its program profiles, and striped list rows.
#include "common/base/CourseOptions.h"
#include "common/ui/CourseList.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/io/FileData.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fw::ui;

namespace {

// The web rule given to courseRows, which marks a course when it answers true. It asks only
// whether the settings item exists, so the contents of Biology's config.csv play no part.
bool webWhenMarked(const fw::FolderItem &settings) { return settings.exists(); }

// Seven entries go into Classes and three come back. The dot folder, the name with quotes, the
// name with a line break and the plain file are left out.
TEST(CourseList, ListsPlainFoldersSortedWithTheWebMarkAndTheFolderInTheTag)
{
    fw::testing::TempDir dir;
    dir.write("Classes/zoology/x", "");
    dir.write("Classes/Biology/SessionData/config.csv", "\"EnableWebVoting\",\"TRUE\"\r\n");
    dir.write("Classes/algebra/x", "");
    dir.write("Classes/.cache/x", "");
    dir.write("Classes/say \"hi\"/x", "");
    dir.write("Classes/two\nlines/x", "");
    dir.write("Classes/a file.txt", "");
    const fw::FolderItem classes(dir.file("Classes"));
    const auto rows = CourseList::courseRows(classes, {webWhenMarked});
    ASSERT_EQ(rows.size(), 3u);
    // The order ignores letter case; by character codes "Biology" would come before "algebra".
    EXPECT_EQ(rows[0].text, QStringLiteral("algebra"));
    EXPECT_EQ(rows[1].text, QStringLiteral("Biology  (*)"));
    EXPECT_EQ(rows[1].folder.name(), QStringLiteral("Biology"));
    EXPECT_EQ(rows[2].text, QStringLiteral("zoology"));
    // rowNamed compares with the folder's name, ignoring case, and not with the shown text, so the
    // marked text finds nothing and gives -1.
    EXPECT_EQ(CourseList::rowNamed(rows, QStringLiteral("BIOLOGY")), 1);
    EXPECT_EQ(CourseList::rowNamed(rows, QStringLiteral("Biology  (*)")), -1);
    EXPECT_EQ(CourseList::courseRows(classes, {}).at(1).text, QStringLiteral("Biology"));

    Window w(FrameKind::Document, 200, 200);
    auto *list = w.add<ListBox>("lstClasses", 0, 0, 200, 100);
    CourseList::fill(*list, rows);
    EXPECT_EQ(CourseList::rowFolder(*list, 2).name(), QStringLiteral("zoology"));
    EXPECT_TRUE(CourseList::rowFolder(*list, 7).isNull());
    EXPECT_TRUE(CourseList::typeAhead(*list, QStringLiteral("z")));
    EXPECT_EQ(list->listIndex(), 2);
    // A letter that starts no row and a blank are both refused, and the selection stays where "z"
    // put it.
    EXPECT_FALSE(CourseList::typeAhead(*list, QStringLiteral("q")));
    EXPECT_FALSE(CourseList::typeAhead(*list, QStringLiteral(" ")));
    EXPECT_EQ(list->listIndex(), 2);
}

TEST(CourseOptions, WritesCrLfLinesAndNeverWritesOverAFileItCouldNotRead)
{
    fw::testing::TempDir dir;
    dir.write("Classes/Other.txt", "");
    const fw::FolderItem classes(dir.file("Classes"));
    {
        CourseOptions o(classes);
        o.dict().setValue(QStringLiteral("Kept"), QStringLiteral("yes"));
        o.setSelectedClass(QStringLiteral("Algebra"));
        ASSERT_TRUE(o.save());
    }
    // SelectedClass comes first although "Kept" was set before it, and the last line ends in CR LF
    // as well.
    EXPECT_EQ(fw::readBytes(classes.child("Options.csv")).value(), QByteArray("\"SelectedClass\",\"Algebra\"\r\n\"Kept\",\"yes\"\r\n"));
    EXPECT_EQ(CourseOptions(classes).selectedClass(), QStringLiteral("Algebra"));

    // Unreadable: nothing written, the bytes stay.
    const QString path = classes.child("Options.csv").path();
    ::chmod(QFile::encodeName(path).constData(), 0);
    if (!QFile(path).open(QIODevice::ReadOnly)) { // not as root
        CourseOptions o(classes);
        // An unreadable file gives an empty choice, so unreadable() tells it from a file without
        // one. save() must refuse here, or the one new value would replace lines that were never
        // read.
        EXPECT_TRUE(o.selectedClass().isEmpty());
        EXPECT_TRUE(o.unreadable());
        o.setSelectedClass(QStringLiteral("Biology"));
        EXPECT_FALSE(o.save());
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(CourseOptions(classes).selectedClass(), QStringLiteral("Algebra"));

    // No courses folder: nothing written, the program goes on.
    CourseOptions missing(fw::FolderItem(dir.file("Nowhere")));
    missing.setSelectedClass(QStringLiteral("x"));
    EXPECT_FALSE(missing.save());
}

// Builds a help index with its files in a temporary folder and points modHelp at it. The folder
// and the profile set there outlast a test, and the profiles hold a lambda with the fixture's
// address, so TearDown must replace both before the fixture goes.
struct HelpFixture : ::testing::Test {
    fw::testing::TempDir dir;
    void SetUp() override
    {
        dir.write("Resources/Help_Master.xml",
                  "<Help><Topic Name='Page' HelpFile='page.html'/><Topic Name=' Old ' HelpFile='old.HTM'/>"
                  "<Topic Name='Prog' HelpFile='run.sh'/><Topic Name='Up' HelpFile='../secret.html'/>"
                  "<Topic Name='Sub' HelpFile='sub/p.html'/><Topic Name='page' HelpFile='second.html'/></Help>");
        // The script, the sub-folder page and the page above the help folder really exist, so a
        // refusal comes from the rule and not from a missing file. Only second.html is named
        // without being written.
        for (const char *f : {"Vottle help/page.html", "Vottle help/old.htm", "Vottle help/run.sh",
                              "Vottle help/sub/p.html", "Vottle help/Index.html", "secret.html"})
            dir.write(f, "x");
        modHelp::setResourcesFolder(fw::FolderItem(dir.file("Resources")));
    }
    void TearDown() override
    {
        modHelp::setResourcesFolder({});
        modHelp::setProfile(modHelp::HelpProfile::instructor({}));
    }
    fw::FolderItem helpFolder() const { return fw::FolderItem(dir.file("Vottle help")); }
};

TEST_F(HelpFixture, TheGradebookOpensOnlyPlainHtmlPagesOfItsFolderAndNeverSpeaks)
{
    modHelp::setProfile(modHelp::HelpProfile::gradebook([this] { return helpFolder(); }));
    // " PAGE " shows that outer blanks and case are ignored and that the first of two equal topics
    // wins: page.html, not second.html. An unknown topic falls back to Index.html, whereas a topic
    // whose file is refused opens nothing.
    const struct {
        const char *topic;
        const char *page; // "" when nothing opens
    } cases[] = {{" PAGE ", "page.html"}, {"old", "old.htm"}, {"Missing", "Index.html"},
                 {"Prog", ""},           {"Up", ""},         {"Sub", ""}};
    for (const auto &c : cases) {
        const fw::FolderItem page = modHelp::helpPage(QString::fromLatin1(c.topic));
        EXPECT_EQ(page.isNull() ? QString() : page.name(), QString::fromLatin1(c.page)) << c.topic;
    }
    ScriptedAnswers answers;
    modHelp::showHelp(QStringLiteral("Prog"));
    EXPECT_TRUE(answers.shown().empty());

    // The instructor's profile still opens a page in a sub-folder of its help folder.
    modHelp::setProfile(modHelp::HelpProfile::instructor([this] { return helpFolder(); }));
    EXPECT_EQ(modHelp::helpPage(QStringLiteral("Sub")).name(), QStringLiteral("p.html"));
}

TEST(HelpIndex, ABrokenIndexOrOneWithADtdIsNone)
{
    // An empty string means no usable index: the first text lacks its closing Help tag, the second
    // is complete but carries a document type.
    EXPECT_EQ(modHelp::helpMappingIn("<Help><T Name='a' HelpFile='a.html'/>", "a"), QString());
    EXPECT_EQ(modHelp::helpMappingIn("<!DOCTYPE Help [<!ENTITY e 'x'>]><Help><T Name='a' HelpFile='a.html'/></Help>", "a"),
              QString());
    // Here the topic is found but its file name is blank, which gives the default page instead.
    EXPECT_EQ(modHelp::helpMappingIn("<Help><T Name='a' HelpFile=' '/></Help>", "a"), QStringLiteral("Index.html"));
}

TEST(StripedRows, SelectedRowsShowWhatTheCallerAsks)
{
    Window w(FrameKind::Document, 200, 200);
    auto *list = w.add<ListBox>("lst", 0, 0, 200, 100);
    for (const char *t : {"a", "b", "c"})
        list->addRow(QString::fromLatin1(t));
    list->setListIndex(1);
    using modGraphics::SelectedRow;
    // Paints one cell background onto a white 4 by 4 picture and samples one pixel. White can mean
    // painted white or not touched, so the checks read handled as well.
    auto paint = [&](int row, SelectedRow look, bool *handled) {
        Picture p(4, 4, 32);
        p.graphics().setForeColor(Qt::white);
        p.graphics().fillRect(0, 0, 4, 4);
        Graphics &g = p.graphics();
        *handled = modGraphics::listCellBackgroundPaint(*list, g, row, 0, look);
        return p.image().pixelColor(1, 1);
    };
    bool handled = false;
    EXPECT_EQ(paint(0, SelectedRow::Plain, &handled), QColor(Qt::white));
    EXPECT_FALSE(handled);
    EXPECT_EQ(paint(1, SelectedRow::Painted, &handled), QColor(183, 219, 255));
    EXPECT_TRUE(handled);
    // Both looks leave white, but Plain answers true and so claims the cell, while ListHighlight
    // answers false and leaves it to the list.
    EXPECT_EQ(paint(1, SelectedRow::Plain, &handled), QColor(Qt::white));
    EXPECT_TRUE(handled);
    EXPECT_EQ(paint(1, SelectedRow::ListHighlight, &handled), QColor(Qt::white));
    EXPECT_FALSE(handled);
    list->setListIndex(-1);
    // With the selection gone row 1 shows its stripe, which Plain held back while the row was
    // selected.
    EXPECT_EQ(paint(1, SelectedRow::Plain, &handled), QColor(239, 243, 245));
    EXPECT_TRUE(handled);
}

} // namespace
