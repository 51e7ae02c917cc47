/*
 * Tests the course chooser, winDebugOptions, against real folders in a test directory: listing,
 * choosing, creating, editing and deleting courses, and leaving the chooser. Courses are folders
 * under "Classes", the remembered choice is in "Classes/Options.csv", and deleted courses go to
 * "DeletedClasses". Dialogs are answered by ScriptedAnswers, whose replies are queued before the
 * button is pushed and whose shown() list then tells which boxes came up, in order. ScopedIoFault
 * makes one kind of file operation fail on one path while it is in scope, which lets the tests
 * check what the teacher is told.
 */
#include "CoursesFixture.h"

#include "common/base/Preferences.h"
#include "framework/io/IoFault.h"
#include "framework/testing/WatchedChild.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/ModalHook.h"
#include "framework/testing/SystemReason.h"
#include "instructor/courses/winCreateFolder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <cerrno>

using fw::ui::ModalRun;
using fw::ui::ScriptedAnswers;

namespace {

using Chooser = CoursesTest;

// The four course buttons in the order Choose, Edit, Delete, Join. Comparing whole sets keeps each
// expectation to one line.
struct ButtonStates {
    bool choose, edit, del, join;
    bool operator==(const ButtonStates &) const = default;
};
// The values are placed by position, so their order must match the members of ButtonStates.
ButtonStates states(const winDebugOptions &w)
{
    return {w.cmdStart->enabled(), w.cmdEdit->enabled(), w.cmdDeleteCourse->enabled(), w.cmdJoinCourse->enabled()};
}

TEST_F(Chooser, LayoutCaptionsAndPlaces)
{
    auto w = fw::ui::Window::create<winDebugOptions>();
    EXPECT_EQ(w->title(), "Welcome to Vottle");
    const int y = fw::ui::MenuBar::barHeight();
    const struct {
        const char *name, *text;
        int left, top, width, height;
    } cases[] = {{"lstClasses", nullptr, 20, 52, 493, 148},
                 {"cmdStart", "&Choose", 341, 261, 80, 24},
                 {"StaticText1", "Choose your course:", 20, 21, 142, 20},
                 {"cmdNew", "&New", 20, 212, 80, 24},
                 {"cmdExit", "E&xit", 433, 261, 80, 24},
                 {"Canvas1", nullptr, 399, 11, 112, 32},
                 {"cmdNetvottle", "Enable Netvottle", 940, 526, 122, 20},
                 {"cmdJoinCourse", "&Join a Host Course...", 39, 546, 132, 24},
                 {"Separator1", nullptr, 0, 241, 533, 8},
                 {"StaticText2", "(*) = Netvottle enabled course", 204, 375, 162, 14},
                 {"PushButton1", "?", -152, -21, 28, 20},
                 {"Canvas2", nullptr, -148, 43, 24, 26},
                 {"cmdDeleteCourse", "&Delete", 204, 212, 80, 24},
                 {"cmdEdit", "&Edit", 112, 212, 80, 24},
                 {"Canvas3", nullptr, 21, 261, 23, 24},
                 {"StaticText3", "(*) = Vottle GO enabled course", 300, 214, 213, 20}};
    // The tops in the table leave out the menu bar, so its height is added here: cmdStart is
    // expected at 261 + y. A row without a text has only its place and size compared.
    for (const auto &c : cases) {
        const fw::ui::Control *control = w->control(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(QList<int>({control->left(), control->top(), control->width(), control->height()}),
                  QList<int>({c.left, c.top + y, c.width, c.height}))
            << c.name;
        if (!c.text)
            continue;
        if (auto *button = dynamic_cast<const fw::ui::PushButton *>(control)) {
            EXPECT_EQ(button->caption(), c.text) << c.name;
        } else if (auto *label = dynamic_cast<const fw::ui::Label *>(control)) {
            EXPECT_EQ(label->text(), c.text) << c.name;
        }
    }
}

// Covers the order of the rows, the "(*)" mark and the selection. The order ignores case, as
// "Algebra" comes before "biology", and a hidden folder or a plain file gives no row.
TEST_F(Chooser, ListsCourseFoldersWithMarksInOrderAndSelectsTheRememberedOne)
{
    course("biology");
    course("chem", true);
    course("Algebra");
    // Differs from the usual settings in three ways, with a small letter in the file name, small
    // letters in the key and no quotes, and the course must still be marked.
    env->dir.write("Classes/chem2/SessionData/config.csv", "enablewebvoting,true\r\n");
    // A folder without any settings is still a course and is listed unmarked.
    env->dir.write("Classes/nosettings/x", "");
    // The remembered name is in capitals while the folder is "chem", so the row at index 2 is
    // found only if case is ignored.
    env->dir.write("Classes/Options.csv", "\"SelectedClass\",\"CHEM\"\r\n\"Other\",5\r\n");
    env->dir.write("Classes/.hidden/x", "");
    env->dir.write("Classes/notes.txt", "");
    auto w = fw::ui::Window::create<winDebugOptions>();
    EXPECT_EQ(rows(*w), (QStringList{"Algebra", "biology", "chem  (*)", "chem2  (*)", "nosettings"}));
    EXPECT_EQ(w->lstClasses->listIndex(), 2);
    EXPECT_EQ(w->selectedFolder.path(), path("Classes/chem"));
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/chem"));
    EXPECT_EQ(states(*w), (ButtonStates{true, true, true, false}));

    w->loadClasses("algebra");
    EXPECT_EQ(w->lstClasses->listIndex(), 0);
    // A name that matches no row falls back to the first one.
    w->loadClasses("missing");
    EXPECT_EQ(w->lstClasses->listIndex(), 0);

    // Choosing writes "Options.csv" with the other entries kept.
    w->lstClasses->setListIndex(2);
    w->cmdStart->push();
    EXPECT_TRUE(w->isClosed());
    // The remembered name now has the folder's own spelling, "chem" in place of "CHEM", and the
    // other entry is unchanged byte for byte.
    EXPECT_EQ(read("Classes/Options.csv"), "\"SelectedClass\",\"chem\"\r\n\"Other\",5\r\n");
    EXPECT_EQ(env->app->strCurrentCourseName, "chem");
    EXPECT_FALSE(env->app->bClassSelectionIsClosing);
}

// With no courses the list holds a single selected row, the placeholder, and all four buttons are
// off. The second half checks a real folder with that name, no selection at all, and selection by
// typing a letter.
TEST_F(Chooser, PlaceholderEnablingTableAndKeys)
{
    auto empty = fw::ui::Window::create<winDebugOptions>();
    EXPECT_EQ(rows(*empty), QStringList{winDebugOptions::placeholderText});
    EXPECT_EQ(empty->lstClasses->listIndex(), 0);
    EXPECT_EQ(states(*empty), (ButtonStates{false, false, false, false}));
    empty->close();

    course("Biology");
    course("Botany");
    course("Chemistry");
    // Differs from the placeholder by the spaces around it and perhaps by case, so the comparison
    // has to overlook both.
    course("  [click the new button to create a new course.]  ");
    auto w = fw::ui::Window::create<winDebugOptions>();
    ASSERT_EQ(w->lstClasses->listCount(), 4);
    // A course folder named like the placeholder counts as the placeholder.
    const fw::FolderItem root = env->app->RootFolder;
    w->lstClasses->setListIndex(0);
    // Selecting the placeholder row must not change the course folder the program works with.
    EXPECT_EQ(env->app->RootFolder, root);
    w->lstClasses->setListIndex(-1);
    EXPECT_EQ(states(*w), (ButtonStates{false, false, false, false}));
    EXPECT_TRUE(w->selectedFolder.isNull());

    // A letter goes to the first course that begins with it, in either case. Typing it again stays
    // on "Biology" and does not step on to "Botany".
    EXPECT_TRUE(w->lstClasses_KeyDown("b"));
    EXPECT_EQ(w->lstClasses->list(w->lstClasses->listIndex()), "Biology");
    EXPECT_TRUE(w->lstClasses_KeyDown("B"));
    EXPECT_EQ(w->lstClasses->list(w->lstClasses->listIndex()), "Biology");
    EXPECT_EQ(states(*w), (ButtonStates{true, true, true, false}));
    // Keys that match no course return false and leave the selection where it was. F1 returns
    // false as well, but opens the chooser's help.
    EXPECT_FALSE(w->lstClasses_KeyDown("z"));
    EXPECT_FALSE(w->lstClasses_KeyDown(" "));
    EXPECT_FALSE(w->lstClasses_KeyDown(App::keyF1()));
    EXPECT_EQ(help, QStringList{"winDebugOptions"});
    EXPECT_EQ(w->lstClasses->list(w->lstClasses->listIndex()), "Biology");
}

TEST_F(Chooser, EditAndWebAnsweringActOnTheRowsFolder)
{
    // A folder whose name looks like a marked row: the row's own folder is edited.
    course("Bio (*)");
    course("Bio");
    QStringList edited;
    // Stands in for the edit dialog: an empty result means cancelled, any other is the course's
    // new name, which the chooser should then select.
    WindowLinks::setEditCourse([&](const fw::FolderItem &classes, const QString &name) {
        edited << name;
        EXPECT_EQ(classes.path(), path("Classes"));
        return name == "Bio (*)" ? QString() : QString("Biology");
    });
    auto w = fw::ui::Window::create<winDebugOptions>();
    // The folder "Bio (*)" has one space before the mark, while a marked row has two. Taking the
    // name from the row's text could therefore confuse it with the course "Bio".
    ASSERT_EQ(rows(*w), (QStringList{"Bio", "Bio (*)"}));
    w->lstClasses->setListIndex(1);
    w->cmdEdit->push();
    EXPECT_EQ(w->lstClasses->listIndex(), 1); // cancelled: nothing reloaded
    w->lstClasses->setListIndex(0);
    QDir().rename(path("Classes/Bio"), path("Classes/Biology")); // what the dialog does
    w->cmdEdit->push();
    EXPECT_EQ(edited, (QStringList{"Bio (*)", "Bio"}));
    EXPECT_EQ(w->lstClasses->list(w->lstClasses->listIndex()), "Biology");

    // Web answering needs the course's settings first.
    QFile::remove(path("Classes/Biology/SessionData/Config.csv"));
    ScriptedAnswers answers;
    answers.then("OK");
    w->cmdNetvottle_Action();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Set Preferences");
    EXPECT_EQ(answers.shown()[0].explanation, "Before enabling Vottle GO please set the preferences for your course");
    EXPECT_EQ(env->app->strCurrentCourseName, "Biology");
}

// Choosing rewrites Options.csv with its other entries kept, which is impossible when those
// entries cannot be read. The file must then stay as it is, "Keep" line included, and the course
// opens all the same.
TEST_F(Chooser, AnUnreadableOptionsFileIsNeverWrittenOver)
{
    course("Bio");
    env->dir.write("Classes/Options.csv", "\"SelectedClass\",\"Bio\"\r\n\"Keep\",\"me\"\r\n");
    // Declared at the level of the whole test, so the reading fails both when the window is made
    // and when the course is chosen.
    fw::ScopedIoFault unreadable(fw::FolderItem(path("Classes/Options.csv")), fw::IoFault::Read, EIO);
    auto w = fw::ui::Window::create<winDebugOptions>();
    {
        // The choice is not remembered, and the teacher is told why.
        ScriptedAnswers answers;
        answers.then("OK");
        w->cmdStart->push();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, CourseOptions::failureMessage);
        EXPECT_TRUE(answers.shown()[0].explanation.endsWith(fw::testing::systemReason(EIO)));
    }
    EXPECT_EQ(read("Classes/Options.csv"), "\"SelectedClass\",\"Bio\"\r\n\"Keep\",\"me\"\r\n");
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/Bio"));
}

// Runs the chooser through the program's own start, where Event_Open returns no value when the
// program may go on. Zoology is the second row, so finding it selected afterwards shows that the
// file was read and not that the first row was taken.
TEST_F(Chooser, StartUpChoiceIsRememberedForTheNextStart)
{
    course("Algebra");
    course("Zoology");
    env->app->services.chooseCourse = chooseCourseAtStartUp;
    {
        ScriptedAnswers answers;
        // This reply is a function that receives the open modal window, so it can change the
        // selection before it presses a button.
        answers.then([](ModalRun &run) {
            auto *w = dynamic_cast<winDebugOptions *>(run.window);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->title(), "Welcome to Vottle");
            w->lstClasses->setListIndex(1);
            run.press("&Choose");
        });
        EXPECT_EQ(env->app->Event_Open(), std::nullopt);
    }
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/Zoology"));
    EXPECT_EQ(env->app->strCurrentCourseName, "Zoology");
    EXPECT_EQ(read("Classes/Options.csv"), "\"SelectedClass\",\"Zoology\"\r\n");
    auto next = fw::ui::Window::create<winDebugOptions>();
    EXPECT_EQ(next->lstClasses->list(next->lstClasses->listIndex()), "Zoology");
}

TEST_F(Chooser, AChoiceThatCannotBeRememberedIsToldOnceAndTheCourseOpens)
{
    course("Algebra");
    course("Zoology");
    env->app->services.chooseCourse = chooseCourseAtStartUp;
    fw::ScopedIoFault full(fw::FolderItem(path("Classes/Options.csv")), fw::IoFault::Write, ENOSPC);
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) {
        auto *w = dynamic_cast<winDebugOptions *>(run.window);
        ASSERT_NE(w, nullptr);
        w->lstClasses->setListIndex(1);
        run.press("&Choose");
    });
    answers.then("OK");
    EXPECT_EQ(env->app->Event_Open(), std::nullopt);
    // The choice and the chooser's close write the same: one box.
    ASSERT_EQ(answers.shown().size(), 2u);
    const ScriptedAnswers::Shown &told = answers.shown()[1];
    EXPECT_EQ(told.title, "Vottle");
    EXPECT_EQ(told.message, "The chosen course could not be remembered.");
    EXPECT_EQ(told.explanation, "Cannot write " + path("Classes/Options.csv") + ": " + fw::testing::systemReason(ENOSPC));
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/Zoology"));
    // The failed write must not leave an empty or partial file behind.
    EXPECT_FALSE(fw::FolderItem(path("Classes/Options.csv")).exists());
}

// Leaving without choosing ends the program: Event_Open returns 0, and that same code is recorded
// in quits. The highlighted course is remembered even so, and the start window is closed once.
TEST_F(Chooser, ExitAndTheCloseBoxEndTheProgram)
{
    course("Algebra");
    course("Zoology");
    env->app->services.chooseCourse = chooseCourseAtStartUp;
    int startClosed = 0;
    // Only the third function is given here, the one that closes the start window, so the counter
    // shows how often that happens.
    WindowLinks::setStartWindow({{}, {}, [&] { ++startClosed; }, {}});
    {
        ScriptedAnswers answers;
        answers.then([](ModalRun &run) {
            auto *w = dynamic_cast<winDebugOptions *>(run.window);
            w->lstClasses->setListIndex(1);
            run.press("E&xit");
        });
        EXPECT_EQ(env->app->Event_Open(), std::optional<int>(0));
    }
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_TRUE(env->app->bClassSelectionIsClosing);
    EXPECT_EQ(read("Classes/Options.csv"), "\"SelectedClass\",\"Zoology\"\r\n");
    EXPECT_EQ(startClosed, 1);

    // Cleared so that the check below proves that the close box sets it too, not only Exit.
    env->app->bClassSelectionIsClosing = false;
    {
        ScriptedAnswers answers; // closed by its close box
        const CourseChoice c = chooseCourseAtStartUp();
        EXPECT_TRUE(c.blnQuitNow);
        EXPECT_TRUE(env->app->bClassSelectionIsClosing);
    }
    auto w = fw::ui::Window::create<winDebugOptions>();
    // False lets the window close, and closing it this way counts as quitting.
    EXPECT_FALSE(w->CancelClose(true));
    EXPECT_TRUE(w->blnQuitNow);
}

// The program quits while the chooser waits (Quit, Ctrl+C): from then on every modal run
// returns at once, and the chooser must end as a quit ends it rather than show itself again
// and again. At start-up, and while the New Course dialog it hid for was asking.
TEST_F(Chooser, AQuitWhileItWaitsEndsItsLoop)
{
    course("Algebra");
    env->app->services.chooseCourse = chooseCourseAtStartUp;
    for (const bool duringNewCourse : {false, true}) {
        SCOPED_TRACE(duringNewCourse);
        // Run in a child process under watch, so a chooser that never returns fails this test and
        // does not hang the whole run.
        const fw::testing::ChildResult r = fw::testing::inWatchedChild(
            [&] {
                std::string out = "held";
                QTimer::singleShot(0, [&] {
                    if (!duringNewCourse) {
                        // Queued before Event_Open is called, so the exit comes while the chooser
                        // is already waiting inside it.
                        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                        out = env->app->Event_Open() == std::optional<int>(0) ? "quit" : "opened";
                        return;
                    }
                    winDebugOptions &chooser = winDebugOptions::instance();
                    // The first timer fires inside the chooser's modal run. It queues the exit and
                    // then pushes New, so the exit arrives while the New Course dialog is the one
                    // waiting.
                    QTimer::singleShot(0, [&chooser] {
                        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                        chooser.cmdNew->push();
                    });
                    chooser.runModal();
                    // Leaving the loop is not enough: the chooser must have noted the quit and
                    // must not be on screen again after having hidden for the dialog.
                    out = chooser.blnQuitNow && !chooser.visible() ? "quit" : "stayed";
                });
                QCoreApplication::exec();
                return out;
            },
            20);
        ASSERT_TRUE(r.finished) << "the chooser held the program after its quit";
        EXPECT_EQ(r.output, "quit");
    }
}

// In change mode the chooser was opened from a running course, and its Exit button reads "Cancel".
// Both choosing and cancelling must then go back through the start window, FireOnOpen before
// showModal, and neither may quit the program.
TEST_F(Chooser, ChangeModeChoosesAndCancelsThroughTheStartWindow)
{
    course("Algebra");
    course("Biology", true);
    course("Zoology");
    QStringList startCalls;
    // FireOnOpen notes the course name at the moment of the call, which proves that the new course
    // was set before the start window was told.
    WindowLinks::setStartWindow({[&] { startCalls << "FireOnOpen:" + env->app->strCurrentCourseName; },
                                 [&] { startCalls << "showModal"; }, [&] { startCalls << "close"; }, {}});
    auto w = fw::ui::Window::create<winDebugOptions>();
    w->setBounds(200, 150, 533, 302);
    w->cmdExit->setCaption("C&ancel");
    w->ChangeClassOriginal = "Algebra";
    w->loadClasses("Biology");
    w->cmdStart->push();
    EXPECT_EQ(startCalls, (QStringList{"FireOnOpen:Biology", "showModal"}));
    EXPECT_TRUE(w->isClosed());
    // The start window's left edge follows from the chooser's: 200 gives 126.
    EXPECT_EQ(env->app->WinWelcomeLeft, 200 - 74);
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/Biology"));

    // Cancel returns to the course that was open, whatever is highlighted.
    startCalls.clear();
    auto again = fw::ui::Window::create<winDebugOptions>();
    // Spaces around the caption and small letters must not stop the button from counting as
    // Cancel.
    again->cmdExit->setCaption(" c&ancel ");
    again->ChangeClassOriginal = "Zoology";
    again->loadClasses("Zoology");
    // Moves the highlight to Algebra, so that returning to Zoology can come only from
    // ChangeClassOriginal.
    again->lstClasses->setListIndex(0);
    again->cmdExit->push();
    EXPECT_EQ(startCalls, (QStringList{"FireOnOpen:Zoology", "showModal"}));
    EXPECT_EQ(env->app->RootFolder.path(), path("Classes/Zoology"));
    EXPECT_TRUE(quits.empty());

    // The open course was deleted meanwhile: the first course opens.
    startCalls.clear();
    auto gone = fw::ui::Window::create<winDebugOptions>();
    gone->cmdExit->setCaption("C&ancel");
    gone->ChangeClassOriginal = "Physics";
    gone->cmdExit->push();
    EXPECT_EQ(startCalls, (QStringList{"FireOnOpen:Algebra", "showModal"}));

    // No course left at all: the chooser stays open.
    for (const char *c : {"Algebra", "Biology", "Zoology"})
        QDir(path(QString("Classes/") + c)).removeRecursively();
    startCalls.clear();
    auto none = fw::ui::Window::create<winDebugOptions>();
    none->show();
    none->cmdExit->setCaption("C&ancel");
    none->ChangeClassOriginal = "Zoology";
    // With neither the former course nor any other to go back to, Cancel does nothing: no start
    // window, no closing and no quit.
    none->cmdExit->push();
    EXPECT_TRUE(startCalls.isEmpty());
    EXPECT_FALSE(none->isClosed());
    EXPECT_TRUE(quits.empty());
}

// Answers the New Course dialog: fills the fields as a paste would, then presses Create.
std::function<void(ModalRun &)> newCourse(QString name, QString number = {}, QString section = {})
{
    // The names are captured by value, because the reply runs after this function has returned.
    return [=](ModalRun &run) {
        auto *d = dynamic_cast<winCreateFolder *>(run.window);
        ASSERT_NE(d, nullptr);
        d->txtCourseName->lineEdit()->insert(name);
        d->txtCourseNumber->lineEdit()->insert(number);
        d->txtSectionNumber->lineEdit()->insert(section);
        run.press("Create");
    };
}

// Answers the New Course dialog with a folder name it hands back unchecked.
std::function<void(ModalRun &)> handBack(QString name)
{
    // Sets the result and hides the dialog without pressing Create. This goes past the dialog's
    // own checks, so the chooser's checks on the returned name are the ones tested.
    return [=](ModalRun &run) {
        auto *d = dynamic_cast<winCreateFolder *>(run.window);
        ASSERT_NE(d, nullptr);
        d->cName = name;
        d->hide();
    };
}

// Follows a new course from the dialog to its folder: " Biology ", "101" and "A" are trimmed and
// joined to "Biology-101-A". The later blocks try names that have to be cleaned or turned down,
// using the same chooser throughout.
TEST_F(Chooser, NewCourseIsMadeScaffoldedAndSelected)
{
    course("Zoology");
    env->dir.write("Classes/Options.csv", "\"SelectedClass\",\"Zoology\"\r\n");
    auto w = fw::ui::Window::create<winDebugOptions>();
    {
        ScriptedAnswers answers;
        answers.then(newCourse(" Biology ", "101", "A"));
        w->cmdNew->push();
    }
    EXPECT_EQ(rows(*w), (QStringList{"Biology-101-A", "Zoology"}));
    EXPECT_EQ(w->lstClasses->listIndex(), 0);
    EXPECT_TRUE(exists("Classes/Biology-101-A/SessionData/Config.csv"));
    // The course folder must give no read permission to the group or to others.
    EXPECT_EQ(QFileInfo(path("Classes/Biology-101-A")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(read("Classes/Options.csv"), "\"SelectedClass\",\"Zoology\"\r\n"); // written when chosen

    // A pasted ".." or leading dot never reaches the file system as such.
    {
        ScriptedAnswers answers;
        // Cleaning takes both dots away and leaves nothing, so the dialog reports a blank name and
        // stays open; that is why a Cancel is queued as the third reply.
        answers.then(newCourse("..")).then("OK").then("Cancel");
        w->cmdNew->push();
        ASSERT_GE(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[1].message, "Course name cannot be blank.");
    }
    {
        ScriptedAnswers answers;
        answers.then([](ModalRun &run) {
            auto *d = dynamic_cast<winCreateFolder *>(run.window);
            // Loses the leading dot, the slash and the control character at once and becomes
            // "hiddenx". The teacher is told of the removal, and the course is then made under the
            // cleaned name.
            d->txtCourseName->setText(QString(".hidden/") + QChar(7) + "x");
            run.press("Create");
        });
        answers.then("OK");
        w->cmdNew->push();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_TRUE(answers.shown()[1].message.startsWith("Some Vottle fields cannot contain special characters"));
    }
    EXPECT_TRUE(exists("Classes/hiddenx"));
    // Hidden entries are included, so a ".hidden" folder made by mistake would show up here.
    EXPECT_EQ(QDir(path("Classes")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Biology-101-A", "hiddenx", "Options.csv", "Zoology"}));

    // A taken name and a folder that cannot be made are told; the list stays.
    {
        ScriptedAnswers answers;
        // Differs from the existing "Zoology" only by case and is still taken. The dialog itself
        // refuses it here, whereas in the next block the chooser does, with a message that names
        // the course.
        answers.then(newCourse("zoology")).then("OK").then("Cancel");
        w->cmdNew->push();
        EXPECT_EQ(answers.shown()[1].message, "Course name already exists.  Please specify a unique course name.");
    }
    {
        ScriptedAnswers answers;
        answers.then(handBack("Zoology"));
        answers.then("OK");
        w->cmdNew->push();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[1].message, "Course named Zoology already exists.  Please specify a unique course name.");
    }
    EXPECT_EQ(rows(*w).size(), 3);
}

TEST_F(Chooser, AFolderThatCannotBeMadeIsToldWithTheErrorNumberAndTheSystemsReason)
{
    course("Zoology");
    auto w = fw::ui::Window::create<winDebugOptions>();
    // Tries to create "Botany" and returns the text of the message that follows, or an empty
    // string when the number of boxes is not two, so the comparison fails without reading past the
    // list.
    auto tryNew = [&] {
        ScriptedAnswers answers;
        answers.then(handBack("Botany"));
        answers.then("OK");
        w->cmdNew->push();
        EXPECT_EQ(answers.shown().size(), 2u);
        return answers.shown().size() == 2u ? answers.shown()[1].message.toStdString() : std::string();
    };
    auto told = [](int code) {
        return ("There was an error " + QString::number(code) + ": " + fw::testing::systemReason(code)).toStdString();
    };
    // A full disk (no room or no inode left for the folder).
    {
        fw::ScopedIoFault full(fw::FolderItem(path("Classes/Botany")), fw::IoFault::MakeFolder, ENOSPC);
        EXPECT_EQ(tryNew(), told(ENOSPC));
    }
    EXPECT_FALSE(exists("Classes/Botany"));
    // "Classes" a link to nowhere, so that it cannot be made: its own reason is told, not the
    // course folder's "No such file or directory".
    ASSERT_TRUE(QDir().rename(path("Classes"), path("Classes.kept")));
    // The name "Classes" is taken by the link although nothing lies behind it, so making the
    // folder fails with EEXIST.
    ASSERT_TRUE(QFile::link(path("nowhere"), path("Classes")));
    EXPECT_EQ(tryNew(), told(EEXIST));
    ASSERT_TRUE(QFile::remove(path("Classes")));
    // "Classes" turned into a plain file: making a course folder in it fails with ENOTDIR.
    env->dir.write("Classes", "not a folder");
    EXPECT_EQ(tryNew(), told(ENOTDIR));
    // The row is still there after three failures, although its folder now lies in "Classes.kept":
    // a failed creation does not reload the list.
    EXPECT_EQ(rows(*w), QStringList{"Zoology"});
}

TEST_F(Chooser, DeletingMovesTheCourseIntoDeletedClassesAndNothingElse)
{
    course("Bio", true);
    course("Chem");
    auto w = fw::ui::Window::create<winDebugOptions>();
    // Selects a course, answers the question and returns the title of the first box, or an empty
    // string when none appeared.
    auto deleteSelected = [&](const QString &name, const QString &answer) {
        w->loadClasses(name);
        ScriptedAnswers answers;
        answers.then(answer);
        w->cmdDeleteCourse->push();
        return answers.shown().empty() ? QString() : answers.shown()[0].title;
    };
    EXPECT_EQ(deleteSelected("Bio", "No"), "Delete Course");
    EXPECT_EQ(read("Classes/Bio/SessionData/Config.csv"), "\"EnableWebVoting\",\"TRUE\"\r\n");

    deleteSelected("Bio", "Yes");
    EXPECT_FALSE(exists("Classes/Bio"));
    EXPECT_TRUE(exists("DeletedClasses/Bio/SessionData"));
    // Web answering must be off in the moved copy, although the course had it on.
    EXPECT_FALSE(modGeneralFunctions::CheckConfigFile(fw::FolderItem(path("DeletedClasses/Bio/SessionData/Config.csv"))));
    EXPECT_EQ(rows(*w), QStringList{"Chem"});

    // Repeated names go into numbered holders; a gap is reused.
    for (int i = 0; i < 3; ++i) {
        course("Bio");
        deleteSelected("Bio", "Yes");
    }
    EXPECT_TRUE(exists("DeletedClasses/Bio_1/Bio"));
    EXPECT_TRUE(exists("DeletedClasses/Bio_3/Bio"));
    QDir(path("DeletedClasses/Bio_2")).removeRecursively();
    course("Bio");
    deleteSelected("Bio", "Yes");
    EXPECT_TRUE(exists("DeletedClasses/Bio_2/Bio"));
    // A holder taken by a file is passed over, never replaced.
    env->dir.write("DeletedClasses/Bio_4", "not a holder");
    course("Bio");
    deleteSelected("Bio", "Yes");
    EXPECT_EQ(read("DeletedClasses/Bio_4"), "not a holder");
    EXPECT_TRUE(exists("DeletedClasses/Bio_5/Bio"));
}

// A linked course is only a name in "Classes", so deleting it must move the link and leave the
// folder behind it untouched. The second half makes the move itself fail and checks the state in
// which the course is left.
TEST_F(Chooser, DeletingALinkedCourseMovesTheLinkAndAFailedMoveLeavesTheCourseSwitchedOff)
{
    env->dir.write("elsewhere/Shared/SessionData/Config.csv", "\"EnableWebVoting\",\"TRUE\"\r\n");
    QDir().mkpath(path("Classes"));
    ASSERT_TRUE(QFile::link(path("elsewhere/Shared"), path("Classes/Shared")));
    course("Chem", true);
    auto w = fw::ui::Window::create<winDebugOptions>();
    w->loadClasses("Shared");
    {
        // The settings behind the link are left as they are, and the teacher is told.
        ScriptedAnswers answers;
        answers.then("Yes").then("OK");
        w->cmdDeleteCourse->push();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_TRUE(answers.shown()[1].message.startsWith("Vottle GO was not switched off for the course Shared: "))
            << answers.shown()[1].message.toStdString();
    }
    EXPECT_TRUE(QFileInfo(path("DeletedClasses/Shared")).isSymLink());
    EXPECT_EQ(read("elsewhere/Shared/SessionData/Config.csv"), "\"EnableWebVoting\",\"TRUE\"\r\n");

    w->loadClasses("Chem");
    {
        // The fault is on the target folder, so the settings inside "Classes/Chem" can still be
        // written before the move fails.
        fw::ScopedIoFault fault(fw::FolderItem(path("DeletedClasses")), fw::IoFault::Write);
        ScriptedAnswers answers;
        answers.then("Yes").then("OK");
        w->cmdDeleteCourse->push();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_TRUE(answers.shown()[1].message.contains("could not be moved"));
    }
    // Web answering was switched off before the move: the course that stays is listed unmarked.
    EXPECT_EQ(read("Classes/Chem/SessionData/Config.csv"),
              "\"EnableWebVoting\",\"FALSE\"\r\n\"EnableRemoteVoting\",\"FALSE\"\r\n");
    EXPECT_EQ(rows(*w), QStringList{"Chem"});
}

TEST_F(Chooser, WebAnsweringNotSwitchedOffOnAFullDiskIsToldOnceAndTheCourseStillGoes)
{
    course("Bio", true);
    auto w = fw::ui::Window::create<winDebugOptions>();
    w->loadClasses("Bio");
    {
        fw::ScopedIoFault full(fw::FolderItem(path("Classes/Bio/SessionData/Config.csv")), fw::IoFault::Write, ENOSPC);
        ScriptedAnswers answers;
        // One reply more than needed is queued; the count below then shows that only the question
        // and a single message came up.
        answers.then("Yes").then("OK").then("OK");
        w->cmdDeleteCourse->push();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[1].message, "The course settings could not be saved.");
        EXPECT_TRUE(answers.shown()[1].explanation.startsWith("The setting EnableWebVoting was not saved: "));
        EXPECT_TRUE(answers.shown()[1].explanation.endsWith(fw::testing::systemReason(ENOSPC)));
    }
    // The course was moved with its old settings, web answering still on, as the write that should
    // have changed them failed.
    EXPECT_EQ(read("DeletedClasses/Bio/SessionData/Config.csv"), "\"EnableWebVoting\",\"TRUE\"\r\n");
    EXPECT_FALSE(exists("Classes/Bio"));
}

} // namespace
