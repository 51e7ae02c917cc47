/*
 * Checks the rules that turn typed course fields into a folder name, then the two dialogs that use
 * them. Single keys are filtered first, whole texts are cleaned next, and the cleaned parts are
 * joined with dashes and judged as a folder name. The dialog tests create the windows without
 * showing them and read their controls or call their menu handler directly. Help requests land in
 * the fixture's list instead of opening anything.
 */
#include "CoursesFixture.h"

#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/courses/winCreateFolder.h"
#include "instructor/courses/winEditFolder.h"

namespace {

using CourseNamesTest = CoursesTest;

TEST_F(CourseNamesTest, KeyFilterSwallowsWhatNeverBelongsInAName)
{
    // True means the key is swallowed and never reaches the field.
    for (const char *k : {"-", ".", "%", "/", "\\", "\"", ",", "*", "?", ":", "'", "<", "|", "`", "~"})
        EXPECT_TRUE(CourseNames::HandleKeyPress(k)) << k;
    // Control characters such as backspace (0x08) have to pass, or the field could not be edited.
    for (const char *k : {"a", "Z", "5", " ", "_", "\x08", "\x1c"})
        EXPECT_FALSE(CourseNames::HandleKeyPress(k)) << k;
    // F1 counts as handled and asks for help. The single entry in the list also shows that no key
    // tried above asked for it.
    EXPECT_TRUE(CourseNames::HandleKeyPress(App::keyF1()));
    EXPECT_EQ(help, QStringList{"winCreateFolder"});
    // Tab, line feed and 0x7f are refused here, although the key filter lets control keys through:
    // this check judges text, not keystrokes.
    for (QChar c : QString("-./\"\t\n") + QChar(0x7f))
        EXPECT_TRUE(CourseNames::refusedCharacter(c)) << int(c.unicode());
    for (QChar c : QString("aZ5 _é"))
        EXPECT_FALSE(CourseNames::refusedCharacter(c)) << int(c.unicode());
}

TEST_F(CourseNamesTest, SpecialCharactersCleaningAndComposition)
{
    // One input with two expectations: special and removed belong to handleSpecialChars, full to
    // the stricter cleanField.
    struct Clean { QString in; QString special; bool removed; QString full; };
    const Clean cases[] = {
        {"Bio/Chem", "BioChem", true, "BioChem"},
        {"a`~!@#$^&*()+={}[]|\\:;\"'<>?/,b", "ab", true, "ab"},
        {"Phys-101.5%", "Phys-101.5%", false, "Phys-101.5%"},   // the dash, dot and percent stay
        {"..", "..", false, ""},                                 // no dot names
        {" .hidden", " .hidden", false, "hidden"},
        {QString("A") + QChar(9) + "B" + QChar(0x1b), QString("A") + QChar(9) + "B" + QChar(0x1b), false, "AB"},
        {QString(60, 'x'), QString(60, 'x'), false, QString(50, 'x')},
    };
    for (const Clean &c : cases) {
        QString s = c.in;
        EXPECT_EQ(CourseNames::handleSpecialChars(s), c.removed) << qPrintable(c.in);
        EXPECT_EQ(s, c.special);
        QString full = c.in;
        const bool changed = CourseNames::cleanField(full, CourseNames::nameLimit);
        // The result is compared with the trimmed input, so the loss of outer blanks alone does
        // not count as a change.
        EXPECT_EQ(changed, full != fw::trim(c.in) || c.removed) << qPrintable(c.in);
        EXPECT_EQ(full, c.full) << qPrintable(c.in);
    }
    struct Compose { const char *n, *c, *s, *out; };
    // Parts are trimmed, and an empty number keeps its dash when a section follows: "Biology--A"
    // still has the section in third place.
    for (const Compose &c : {Compose{" Biology ", "", "", "Biology"}, Compose{"Biology", "101", "A", "Biology-101-A"},
                             Compose{"Biology", "101", "", "Biology-101"}, Compose{"Biology", " ", "A", "Biology--A"}})
        EXPECT_EQ(CourseNames::composeFolderName(c.n, c.c, c.s), c.out);
    // 50 + 1 + 25 + 1 + 25 = 102, so joining cuts nothing off.
    EXPECT_EQ(CourseNames::composeFolderName(QString(50, 'n'), QString(25, 'c'), QString(25, 's')).size(), 102);

    EXPECT_TRUE(CourseNames::folderNameProblem("Biology-101").isEmpty());
    // An empty result means the name is usable. The 130 accented letters take 260 bytes in UTF-8,
    // more than the 255 many file systems allow for one name.
    for (const QString &bad : {QString(), QString("."), QString(".."), QString("a/b"), QString(".x"),
                               QString("a") + QChar(1), QString(130, QChar(0x00e9))})
        EXPECT_FALSE(CourseNames::folderNameProblem(bad).isEmpty()) << qPrintable(bad);
}

TEST_F(CourseNamesTest, NewCourseDialogLayout)
{
    auto d = fw::ui::Window::create<winCreateFolder>();
    // The tops in the table are measured from below the menu bar, so its height is added to each
    // before comparing.
    const int y = fw::ui::MenuBar::barHeight();
    const struct {
        fw::ui::Control *control;
        int left, top, width, height;
    } cases[] = {{d->StaticText4, 18, 16, 202, 20},      {d->StaticText5, 18, 48, 371, 35},
                 {d->StaticText1, 20, 96, 95, 20},       {d->txtCourseName, 134, 95, 268, 22},
                 {d->StaticText2, 20, 130, 109, 20},     {d->txtCourseNumber, 134, 129, 268, 22},
                 {d->StaticText3, 20, 164, 109, 20},     {d->txtSectionNumber, 134, 163, 268, 22},
                 {d->Canvas1, 18, 196, 23, 24},          {d->cmdCreate, 230, 196, 80, 24},
                 {d->cmdCancel, 322, 196, 80, 24}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.control->left(), c.left) << c.left << "," << c.top;
        EXPECT_EQ(c.control->top(), c.top + y) << c.left << "," << c.top;
        EXPECT_EQ(c.control->width(), c.width) << c.left << "," << c.top;
        EXPECT_EQ(c.control->height(), c.height) << c.left << "," << c.top;
    }
    EXPECT_EQ(d->StaticText4->text(), "Add your course information.");
    EXPECT_EQ(d->cmdCreate->caption(), "Create");
}

TEST_F(CourseNamesTest, BothCourseDialogsDisablePasteWhileInFront)
{
    MenuBar1 &bar = MenuBar1::instance();
    fw::ui::MenuItem *paste = bar.find("EditPaste");
    ASSERT_NE(paste, nullptr);
    auto created = fw::ui::Window::create<winCreateFolder>();
    auto edited = fw::ui::Window::create<winEditFolder>();
    for (fw::ui::MenuHandlers *dialog : {static_cast<fw::ui::MenuHandlers *>(created.get()),
                                         static_cast<fw::ui::MenuHandlers *>(edited.get())}) {
        // Both dialogs act on the same menu item. Without enabling it again, the second check
        // would pass on what the first dialog did.
        paste->setEnabled(true);
        dialog->EnableMenuItems(bar);
        EXPECT_FALSE(paste->enabled());
    }
}

} // namespace
