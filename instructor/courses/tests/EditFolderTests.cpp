// The "Edit Course" dialog: splitting a folder name, the key filter and its cleanup, the
// rename with its refusals, the checked folder rename and the undo on the service; and the
// please-wait window's dots.
#include "instructor/courses/tests/CoursesFixture.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/io/IoFault.h"
#include "framework/ui/ModalHook.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/courses/frmPleaseWait.h"
#include "instructor/courses/winEditFolder.h"

using namespace fw::ui;

namespace {

// Stands in for the web service: it records each rename as "from>to" and replies from a prepared
// list, so a test can make a chosen call fail.
struct RenameService : modGeneralFunctions::WebService {
    fw::FolderItem file;
    QStringList calls;
    QList<bool> answers; // taken in order; true when empty
    fw::FolderItem settingsFile() override { return file; }
    bool renameCourse(const QString &from, const QString &to, fw::ui::Window *) override
    {
        calls << from + QLatin1Char('>') + to;
        // Asks existing() and not instance(), because instance() would create the very window
        // being looked for.
        waitShown << (frmPleaseWait::existing() != nullptr);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    // One entry for each rename call: whether the please-wait window was up at that moment.
    QList<bool> waitShown;
};

struct EditFolderTest : CoursesTest {
    // Loads the dialog for a name under Classes without showing it; tests that check visible()
    // afterwards call show() themselves. The folder need not exist, which the test with a missing
    // course relies on.
    std::unique_ptr<winEditFolder> dialog(const QString &name)
    {
        auto d = Window::create<winEditFolder>();
        d->Load(fw::FolderItem(path("Classes")), name);
        return d;
    }
    // Sets the fields, presses Save; the messages shown.
    std::vector<ScriptedAnswers::Shown> save(winEditFolder &d, const QString &name, const QString &number,
                                              const QString &section)
    {
        d.txtCourseName->setText(name);
        d.txtCourseNumber->setText(number);
        d.txtSectionNumber->setText(section);
        // The answers must be in place before the button is pressed, since messages come up during
        // push(). The tests expect one message at most; the spare answers let an unexpected
        // further one be recorded too.
        ScriptedAnswers answers;
        for (int i = 0; i < 3; ++i)
            answers.then("OK");
        d.cmdCreate->push();
        return answers.shown();
    }
};

TEST_F(EditFolderTest, LoadSplitsAtTheFirstTwoDashesWithoutTrimming)
{
    // Only the first two dashes separate, so "Physics-101-2-B" leaves "2-B" as the section, and
    // the doubled dash in "Physics--2" gives an empty number. Blanks around a dash stay in the
    // fields.
    const struct {
        const char *folder, *name, *number, *section;
    } cases[] = {{"Physics", "Physics", "", ""},
                 {"Physics-101", "Physics", "101", ""},
                 {"Physics--2", "Physics", "", "2"},
                 {"Physics-101-2-B", "Physics", "101", "2-B"},
                 {"Bio 1 - 101 - A", "Bio 1 ", " 101 ", " A"}};
    for (const auto &c : cases) {
        auto d = dialog(QString::fromUtf8(c.folder));
        EXPECT_EQ(d->txtCourseName->text(), QString::fromUtf8(c.name)) << c.folder;
        EXPECT_EQ(d->txtCourseNumber->text(), QString::fromUtf8(c.number)) << c.folder;
        EXPECT_EQ(d->txtSectionNumber->text(), QString::fromUtf8(c.section)) << c.folder;
        // The unsplit name is kept beside the fields.
        EXPECT_EQ(d->originalName, QString::fromUtf8(c.folder));
    }
}

TEST_F(EditFolderTest, KeyFilterCleanupAndSpecialCharacters)
{
    // Typing is stricter than handleSpecialChars below: dash, dot and percent are swallowed as
    // keys but left alone in a text that already holds them.
    for (QChar c : QStringLiteral("-></\\|,=+)(*&^%$#@!~`{}[]:;'.?\""))
        EXPECT_TRUE(winEditFolder::HandleKeyPress(QString(c))) << QString(c).toStdString();
    for (const char *key : {"a", "7", " ", "_", "\x08"})
        EXPECT_FALSE(winEditFolder::HandleKeyPress(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(winEditFolder::HandleKeyPress(App::keyF1()));
    // This dialog shares the help topic of the New Course dialog.
    EXPECT_EQ(help, QStringList{"winCreateFolder"});

    // A section loaded as "2-B" therefore becomes "2B" once cleaned; a dash left inside a field
    // would be taken for a separator at the next load.
    EXPECT_EQ(winEditFolder::cleanedFieldText("2-B"), "2B");
    EXPECT_EQ(winEditFolder::cleanedFieldText("Chem.101"), "Chem101");

    const struct {
        const char *in, *out;
        bool changed;
    } special[] = {{"a,b", "ab", true}, {"a-b", "a-b", false}, {"50%", "50%", false},
                   {"Unit 4.2", "Unit 4.2", false}, {"Math+Stats (2)", "MathStats 2", true}};
    // The text is edited in place, and the result tells whether a character was removed.
    for (const auto &c : special) {
        QString text = QString::fromUtf8(c.in);
        EXPECT_EQ(winEditFolder::handleSpecialChars(text), c.changed) << c.in;
        EXPECT_EQ(text, QString::fromUtf8(c.out));
    }
    // This routine has a different set: it drops the percent sign and the outer blanks but keeps
    // the comma, the reverse of handleSpecialChars on "50%" and "a,b".
    EXPECT_EQ(modGeneralFunctions::ReplaceSpecialCharacters(" a!@#$%^&*()+={}[]|\\<>?/:;'\"`~b,.- "), "ab,.-");
}

TEST_F(EditFolderTest, SaveRenamesTheFolderOrRefuses)
{
    course("Bio-101");
    course("Chem");
    // A plain file in Classes occupies its name just as a course folder does.
    env->dir.write("Classes/Options.csv", "x");
    const struct {
        const char *name, *number, *section;
        QString message;  // "" when the dialog closes
        // The name the dialog reports after a rename; it stays empty when nothing was renamed.
        QString cName;
    } cases[] = {
        {"   ", "", "", "Course name cannot be blank.", ""},
        {"Bio", "101", "", "Course name already exists.  Please specify a unique course name.", ""}, // unchanged
        {"chem", "", "", "Course name already exists.  Please specify a unique course name.", ""},
        {"Options.csv", "", "", "Course name already exists.  Please specify a unique course name.", ""},
        {"%%", "", "", "", ""},                     // nothing left: closes, nothing renamed
        {" Bio ", "", " 2 ", "", "Bio--2"},
    };
    // Each row opens Bio-101, so the row that really renames it has to come last. "chem" collides
    // with "Chem" because case is ignored. "   " is refused as blank, while "%%" is not blank when
    // entered and only becomes empty through cleaning, which closes the dialog silently.
    for (const auto &c : cases) {
        auto d = dialog("Bio-101");
        d->show();
        const auto shown = save(*d, QString::fromUtf8(c.name), QString::fromUtf8(c.number), QString::fromUtf8(c.section));
        SCOPED_TRACE(c.name);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.empty());
            EXPECT_FALSE(d->visible());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].message, c.message);
            EXPECT_EQ(shown[0].title, "Vottle");
            // After a refusal the dialog stays open so the entry can be corrected.
            EXPECT_TRUE(d->visible());
        }
        EXPECT_EQ(d->cName, c.cName);
    }
    // SessionData under the new name shows that the folder moved with its contents.
    EXPECT_TRUE(exists("Classes/Bio--2/SessionData"));
    EXPECT_FALSE(exists("Classes/Bio-101"));

    // A comma or slash in the name: the message, the cleaned field, and the rename.
    auto d = dialog("Bio--2");
    d->show();
    const auto shown = save(*d, "Bio/Lab,", "101", "");
    // This message is a notice, not a refusal: the same press goes on to rename with the cleaned
    // name, "BioLab" and "101" giving "BioLab-101".
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, CourseNames::specialCharactersMessage);
    EXPECT_EQ(d->txtCourseName->text(), "BioLab");
    EXPECT_EQ(d->cName, "BioLab-101");
    EXPECT_TRUE(exists("Classes/BioLab-101"));

    // Cancel: nothing changes.
    auto c = dialog("BioLab-101");
    c->txtCourseName->setText("Other");
    c->cmdCancel->push();
    EXPECT_TRUE(c->cancel);
    EXPECT_EQ(c->cName, "");
    EXPECT_TRUE(exists("Classes/BioLab-101"));
}

TEST_F(EditFolderTest, ARenamedCourseKeepsItsCourseNameEqualToTheListedName)
{
    // The second row is there to show that a rename rewrites only the CourseName value.
    env->course("Bio-101", "\"CourseName\",\"Bio-101\"\r\n\"CMS\",\"General\"\r\n");
    env->course("Chem", "\"CourseName\",\"Chem\"\r\n");
    // Bio-101 is the open course, and its settings are loaded.
    env->app->RootFolder = fw::FolderItem(path("Classes/Bio-101"));
    env->app->strCurrentCourseName = "Bio-101";
    // Reading the value before the rename means that a remembered old value would show up in the
    // same check afterwards.
    EXPECT_EQ(Preferences::PrefsValue("CourseName", QString()).toText(), "Bio-101");

    for (const char *from : {"Bio-101", "Chem"}) {
        SCOPED_TRACE(from);
        auto d = dialog(QString::fromLatin1(from));
        d->show();
        // Takes the part before the first dash, so "Bio-101" becomes "BioLab" with number 7, and
        // "Chem" becomes "ChemLab" with number 7.
        EXPECT_TRUE(save(*d, QString::fromLatin1(from).section('-', 0, 0) + "Lab", "7", "").empty());
    }
    EXPECT_EQ(read("Classes/BioLab-7/SessionData/Config.csv"), "\"CourseName\",\"BioLab-7\"\r\n\"CMS\",\"General\"\r\n");
    EXPECT_EQ(read("Classes/ChemLab-7/SessionData/Config.csv"), "\"CourseName\",\"ChemLab-7\"\r\n");
    // The open course goes on under its new name; the other rename leaves it alone.
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/BioLab-7"));
    EXPECT_EQ(env->app->strCurrentCourseName, "BioLab-7");
    EXPECT_EQ(Preferences::PrefsValue("CourseName", QString()).toText(), "BioLab-7");

    // A course without a settings file gets none from a rename.
    QDir(path("Classes")).mkdir("Bare");
    auto d = dialog("Bare");
    d->show();
    EXPECT_TRUE(save(*d, "Bare2", "", "").empty());
    EXPECT_TRUE(exists("Classes/Bare2"));
    EXPECT_FALSE(exists("Classes/Bare2/SessionData/Config.csv"));
}

TEST_F(EditFolderTest, AFailedFolderRenameKeepsTheDialogOpenAndUndoesTheServiceRename)
{
    // The flag writes EnableWebVoting into the course settings, which is what brings the service
    // into the rename.
    course("Bio", true);
    course("Chem");
    RenameService web;
    env->dir.write("Resources/Web_Voting_Config.Xml", "<x/>");
    web.file = fw::FolderItem(path("Resources/Web_Voting_Config.Xml"));
    // The service is registered by address, so it has to outlive each save below; TearDown
    // unregisters it.
    modGeneralFunctions::setService(&web);

    // The folder cannot be renamed: the service rename is undone, the course stays.
    {
        // The fault lasts until the end of this block, so later blocks can work on the same folder
        // again.
        fw::ScopedIoFault fault(fw::FolderItem(path("Classes/Bio")), fw::IoFault::Write);
        auto d = dialog("Bio");
        d->show();
        const auto shown = save(*d, "Biology", "", "");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, "The course folder could not be renamed.");
        EXPECT_FALSE(shown[0].explanation.contains("could not be renamed back"));
        EXPECT_TRUE(d->visible());
        EXPECT_EQ(d->cName, "");
        // The service is renamed before the folder. When the folder then fails, a second call with
        // the names swapped takes the first one back.
        EXPECT_EQ(web.calls, (QStringList{"Bio>Biology", "Biology>Bio"}));
        // The wait window is up during the service call and gone again once the save has ended.
        EXPECT_EQ(web.waitShown.first(), true);
        EXPECT_EQ(frmPleaseWait::existing(), nullptr);
        EXPECT_TRUE(exists("Classes/Bio"));
    }
    // The undo fails too: the teacher is told.
    {
        web.calls.clear();
        // The first answer accepts the rename, the second refuses the undo.
        web.answers = {true, false};
        fw::ScopedIoFault fault(fw::FolderItem(path("Classes/Bio")), fw::IoFault::Write);
        auto d = dialog("Bio");
        const auto shown = save(*d, "Biology", "", "");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].explanation.contains("could not be renamed back to \"Bio\""));
    }
    // The service refuses: nothing is renamed anywhere.
    {
        web.calls.clear();
        web.answers = {false};
        auto d = dialog("Bio");
        const auto shown = save(*d, "Biology", "", "");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, "Error connecting to server.  No data changed.");
        // A single call: after a refusal there is nothing to undo, and the folder is not touched.
        EXPECT_EQ(web.calls, QStringList{"Bio>Biology"});
        EXPECT_TRUE(exists("Classes/Bio"));
    }
    // A course whose own settings do not enable web answering never calls the service; a
    // folder that is gone is not reported as renamed.
    {
        web.calls.clear();
        auto d = dialog("Chem");
        EXPECT_TRUE(save(*d, "Chemistry", "", "").empty());
        EXPECT_TRUE(web.calls.isEmpty());
        EXPECT_TRUE(exists("Classes/Chemistry"));
        // A missing folder still loads, since only the name is split; the failure appears when
        // saving.
        auto gone = dialog("Physics");
        const auto shown = save(*gone, "Physics2", "", "");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, "The course folder could not be renamed.");
        EXPECT_EQ(gone->cName, "");
        EXPECT_FALSE(exists("Classes/Physics2"));
    }
    // The web course renamed on both sides.
    web.calls.clear();
    // With no answers left the service agrees to each call.
    web.answers.clear();
    // Comes last because it renames Bio, which the blocks above need under its old name.
    auto d = dialog("Bio");
    EXPECT_TRUE(save(*d, "Biology", "", "").empty());
    EXPECT_EQ(web.calls, QStringList{"Bio>Biology"});
    EXPECT_EQ(d->cName, "Biology");
    EXPECT_TRUE(exists("Classes/Biology"));
}

TEST_F(EditFolderTest, PleaseWaitDotsOnTheVirtualClock)
{
    // The virtual clock must exist before instance() creates the window, so that the dots follow
    // advance() and not real time.
    fw::ScopedVirtualClock clock;
    frmPleaseWait &w = frmPleaseWait::instance();
    EXPECT_EQ(&frmPleaseWait::instance(), &w); // one window
    EXPECT_EQ(w.StaticText1->text(), "....");
    // Each tick of 500 ms adds a dot to the initial four: 4 + 5 = 9 and 4 + 17 = 21. After 21 the
    // row starts again at one, so tick 18 shows 1, tick 38 shows 21 and tick 39 shows 1 again.
    const struct {
        int tick, dots;
    } cases[] = {{5, 9}, {17, 21}, {18, 1}, {38, 21}, {39, 1}};
    int at = 0;
    for (const auto &c : cases) {
        // Ticks in the table count from the start, so only the difference is advanced: from 5 to
        // 17 is 12 ticks, or 6000 ms.
        clock.advance(500.0 * (c.tick - at));
        at = c.tick;
        EXPECT_EQ(w.StaticText1->text(), QString(c.dots, QLatin1Char('.'))) << c.tick;
    }
    frmPleaseWait::closeWindow();
    EXPECT_EQ(frmPleaseWait::existing(), nullptr);
    // A closed window is not reused: the next instance() starts over with four dots.
    EXPECT_EQ(frmPleaseWait::instance().StaticText1->text(), "....");
    // Closes the window that the check above has just created, so none is left for the next test.
    frmPleaseWait::closeWindow();
}

} // namespace
