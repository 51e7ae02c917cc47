/*
 * Shows the list of courses and carries out what can be done with them: choose, create, edit,
 * delete, join. A highlighted row sets selectedFolder, the application's RootFolder and the
 * remembered selection; Choose then raises blnStartAppNow and closes, and Close() reads that flag
 * to tell starting from leaving. The options object, made on first use, keeps the last course
 * between runs. At start-up runModal() shows the window again each time a command has hidden it,
 * until it closes or the program ends. The caption of cmdExit decides whether the window works as
 * a start-up chooser or as a change of course.
 */
#include "instructor/courses/winDebugOptions.h"

#include "common/base/CourseOptions.h"
#include "common/ui/CourseList.h"
#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/HelpLinks.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/io/NoReplace.h"
#include "framework/rt/TerminationSignals.h"
#include "framework/io/Places.h"
#include "framework/rt/Launch.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Picture.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/courses/CourseWindows.h"
#include "instructor/courses/CourseScaffold.h"
#include "instructor/courses/winCreateFolder.h"
#include "common/ui/HelpButton.h"
#include "instructor/ui/WindowLinks.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/web/modGeneralFunctions.h"

#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace fw::ui;

namespace {

const QString helpTopic = QStringLiteral("winDebugOptions");
const QString selectedClassKey = QStringLiteral("SelectedClass");
// Points to the shared window without owning it; the static pointer in instance() owns it. The
// destructor resets this one, so it does not outlive its window.
winDebugOptions *g_shared = nullptr;

// The placeholder is an ordinary row of the list, so code that acts on a row has to tell it from a
// course. Case and outer blanks are ignored.
bool isPlaceholder(const QString &text)
{
    return fw::upper(fw::trim(text)) == fw::upper(fw::trim(winDebugOptions::placeholderText));
}

// An entry that is a real folder, not a link to one.
bool isRealFolder(const fw::FolderItem &item)
{
    // lstat looks at the entry itself, so a link to a folder reports as a link and gives false,
    // where stat would follow it and give true.
    struct stat st {};
    return ::lstat(QFile::encodeName(item.path()).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entryExists(const fw::FolderItem &item)
{
    // The lstat call also finds a link whose target is gone. Such a name is taken, although
    // nothing can be opened through it.
    struct stat st {};
    return item.exists() || ::lstat(QFile::encodeName(item.path()).constData(), &st) == 0;
}

// The new-course box's text for a folder not made: the system's error number and its reason.
QString creationError(int code)
{
    // ENOSPC, which is 28 on Linux and macOS, gives "There was an error 28: No space left on
    // device".
    return QStringLiteral("There was an error ") + QString::number(code) + QStringLiteral(": ")
           + QString::fromLocal8Bit(std::strerror(code));
}

// The maker's web pages: the site is a setting, the paths are fixed.
QString webPage(const QString &path)
{
    QString site = qEnvironmentVariable("VOTTLE_WEB_SITE");
    if (site.isEmpty())
        site = QStringLiteral("https://www.vottle.example");
    // The fixed paths begin with a slash, so the trailing ones of the setting are cut: a site
    // ending in "//" still gives a single slash before "dnn".
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + path;
}

} // namespace

// The menu bar takes up the top of the window, so each control's height is counted from y, the
// bar's height, and the window is that much taller than its 302 units of content.
winDebugOptions::winDebugOptions() : Window(FrameKind::Document, 533, 302 + MenuBar::barHeight())
{
    setTitle(QStringLiteral("Welcome to Vottle"));
    setMinimumSize(490, 302 + MenuBar::barHeight());
    setResizable(false);
    setZoomBox(false);
    const int y = MenuBar::barHeight();

    lstClasses = add<ListBox>(QStringLiteral("lstClasses"), 20, y + 52, 493, 148);
    lstClasses->setLocks(true, true, true, true);
    // Stands in the list until the list's Open handler loads the courses. Start, Edit, Delete and
    // Join begin disabled to match, since this row is no course.
    lstClasses->addRow(placeholderText);
    cmdStart = add<PushButton>(QStringLiteral("cmdStart"), 341, y + 261, 80, 24);
    cmdStart->setCaption(QStringLiteral("&Choose"));
    cmdStart->setDefault(true);
    cmdStart->setEnabled(false);
    cmdStart->setLocks(false, false, true, true);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, y + 21, 142, 20);
    StaticText1->setText(QStringLiteral("Choose your course:"));
    StaticText1->setBold(true);
    cmdNew = add<PushButton>(QStringLiteral("cmdNew"), 20, y + 212, 80, 24);
    cmdNew->setCaption(QStringLiteral("&New"));
    cmdNew->setLocks(true, false, false, true);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 433, y + 261, 80, 24);
    cmdExit->setCaption(QStringLiteral("E&xit"));
    cmdExit->setCancel(true);
    cmdExit->setLocks(false, false, true, true);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 399, y + 11, 112, 32);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("VottleLogo.png")));
    Canvas1->setLocks(false, true, true, false);
    cmdNetvottle = add<PushButton>(QStringLiteral("cmdNetvottle"), 940, y + 526, 122, 20);
    cmdNetvottle->setCaption(QStringLiteral("Enable Netvottle"));
    cmdNetvottle->setVisible(false);
    cmdJoinCourse = add<PushButton>(QStringLiteral("cmdJoinCourse"), 39, y + 546, 132, 24);
    cmdJoinCourse->setCaption(QStringLiteral("&Join a Host Course..."));
    cmdJoinCourse->setEnabled(false);
    cmdJoinCourse->setLocks(true, false, false, true);
    add<Separator>(QStringLiteral("Separator1"), 0, y + 241, 533, 8);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 204, y + 375, 162, 14);
    StaticText2->setText(QStringLiteral("(*) = Netvottle enabled course"));
    PushButton1 = add<PushButton>(QStringLiteral("PushButton1"), -152, y - 21, 28, 20);
    PushButton1->setCaption(QStringLiteral("?"));
    PushButton1->setBold(true);
    // Placed left of the window's edge, at x -148, but still in use: the Help menu's mnuVottleHelp
    // item pushes it, and its action opens the help page.
    Canvas2 = add<HelpButton>(QStringLiteral("Canvas2"), -148, y + 43, 24, 26);
    cmdDeleteCourse = add<PushButton>(QStringLiteral("cmdDeleteCourse"), 204, y + 212, 80, 24);
    cmdDeleteCourse->setCaption(QStringLiteral("&Delete"));
    cmdDeleteCourse->setEnabled(false);
    cmdDeleteCourse->setLocks(true, false, false, true);
    cmdEdit = add<PushButton>(QStringLiteral("cmdEdit"), 112, y + 212, 80, 24);
    cmdEdit->setCaption(QStringLiteral("&Edit"));
    cmdEdit->setEnabled(false);
    cmdEdit->setLocks(true, false, false, true);
    Canvas3 = add<Canvas>(QStringLiteral("Canvas3"), 21, y + 261, 23, 24);
    Canvas3->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas3->setAcceptFocus(true);
    Canvas3->setHelpTag(QStringLiteral("Help"));
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 300, y + 214, 213, 20);
    StaticText3->setText(QStringLiteral("(*) = Vottle GO enabled course"));
    StaticText3->setAlignment(TextAlign::Right);

    // Turns the "&" in these captions into a keyboard shortcut on the letter after it, as in
    // "&New". cmdNetvottle has no such letter and is not in the list.
    for (PushButton *b : {cmdStart, cmdNew, cmdExit, cmdJoinCourse, cmdDeleteCourse, cmdEdit})
        b->setMnemonic(true);

    // Keyboard order: list, New, Edit, Delete, Join, Choose, Exit, help icon.
    QWidget::setTabOrder(lstClasses->widget(), cmdNew->widget());
    QWidget::setTabOrder(cmdNew->widget(), cmdEdit->widget());
    QWidget::setTabOrder(cmdEdit->widget(), cmdDeleteCourse->widget());
    QWidget::setTabOrder(cmdDeleteCourse->widget(), cmdJoinCourse->widget());
    QWidget::setTabOrder(cmdJoinCourse->widget(), cmdStart->widget());
    QWidget::setTabOrder(cmdStart->widget(), cmdExit->widget());
    QWidget::setTabOrder(cmdExit->widget(), Canvas3->widget());

    lstClasses->Change.connect(this, &winDebugOptions::lstClasses_Change);
    lstClasses->DoubleClick.connect(this, &winDebugOptions::lstClasses_DoubleClick);
    lstClasses->CellBackgroundPaint.connect(this, &winDebugOptions::lstClasses_CellBackgroundPaint);
    lstClasses->KeyDown.connect(this, &winDebugOptions::lstClasses_KeyDown);
    // The empty name asks loadClasses for the remembered course in place of a particular one.
    lstClasses->Open = [this] {
        loadClasses(QString());
        if (lstClasses->listIndex() < 0)
            cmdEdit->setEnabled(false);
    };
    cmdStart->Action.connect(this, &winDebugOptions::cmdStart_Action);
    cmdNew->Action.connect(this, &winDebugOptions::cmdNew_Action);
    cmdExit->Action.connect(this, &winDebugOptions::cmdExit_Action);
    cmdNetvottle->Action.connect(this, &winDebugOptions::cmdNetvottle_Action);
    cmdJoinCourse->Action.connect(this, &winDebugOptions::cmdJoinCourse_Action);
    Canvas2->Action.connect(this, &winDebugOptions::Canvas2_Action);
    cmdDeleteCourse->Action.connect(this, &winDebugOptions::cmdDeleteCourse_Action);
    cmdEdit->Action.connect(this, &winDebugOptions::cmdEdit_Action);
    Canvas3->MouseDown = [this](int, int) {
        showHelp();
        return false;
    };
    Canvas3->KeyDown = [this](const QString &key) {
        if (!key.isEmpty() && key.at(0) == QLatin1Char(' '))
            showHelp();
        return false;
    };
    Canvas3->MouseEnter = [this] { Canvas3->setMouseCursor(MouseCursor::Finger); };
    Canvas3->MouseExit = [this] { Canvas3->setMouseCursor(MouseCursor::Arrow); };

    // The Help menu while the chooser is in front.
    onMenu(QStringLiteral("HelpDownloads"), [this] {
        HelpLinks::openWebPage(webPage(QStringLiteral("/dnn/Downloads/Instructor/tabid/176/Default.aspx")), this);
        return true;
    });
    CourseWindows::bindGuideItems(*this);
    onMenu(QStringLiteral("HelpVideoTutorials"), [this] {
        HelpLinks::openWebPage(webPage(QStringLiteral("/dnn/Support/OnlineTrainingTutorials/tabid/245/Default.aspx")),
                               this);
        return true;
    });
    onMenu(QStringLiteral("mnuVottleHelp"), [this] {
        Canvas2->push();
        return true;
    });
    onMenu(QStringLiteral("mnuPackageInfo"), [] {
        MessageDialog d;
        d.message = fw::trim(App::instance().thisPackageInfo);
        d.showModal();
        return true;
    });
    MenuBar1::instance().attach(this);
}

winDebugOptions::~winDebugOptions()
{
    // Windows made elsewhere, such as the one in chooseCourseAtStartUp, are destroyed too; the
    // test keeps them from clearing the pointer to the shared one.
    if (g_shared == this)
        g_shared = nullptr;
}

winDebugOptions &winDebugOptions::instance()
{
    if (!g_shared || g_shared->isClosed()) {
        // The shared chooser lives until the program ends; a closed one is replaced.
        static std::unique_ptr<winDebugOptions> keeper;
        // The new window is built before the assignment destroys the closed one. That destructor
        // sets g_shared to null, so the pointer has to be set after this line and not before.
        keeper = Window::create<winDebugOptions>();
        g_shared = keeper.get();
    }
    return *g_shared;
}

// Unlike instance(), this makes no window: the answer is null when there is none or when the last
// one has closed.
winDebugOptions *winDebugOptions::existingInstance() { return g_shared && !g_shared->isClosed() ? g_shared : nullptr; }

// A hook shared by all choosers and returned by reference, so that it can be assigned from
// outside. It starts empty, and calling an empty std::function throws, hence the test before each
// call.
std::function<void()> &winDebugOptions::resetSessionFolders()
{
    static std::function<void()> reset;
    return reset;
}

// ---- "Options.csv" ---------------------------------------------------------------------

fw::FolderItem winDebugOptions::classesFolder(fw::IoStatus *made)
{
    // The folder is returned even when it could not be made. The caller's status is written on
    // failure alone, so it has to start out as a success, as the one in NewCourse does.
    const fw::FolderItem classes = fw::places::classesFolder();
    if (!classes.exists()) {
        // Logged only: without the folder there is no course to lose, and New tells its own reason.
        if (const fw::IoStatus s = classes.createFolder(true); !s) {
            LogFileUtils::LogError(QStringLiteral("The courses folder could not be made: ") + s.message());
            if (made)
                *made = s;
        }
    }
    return classes;
}

fw::FolderItem winDebugOptions::debugOptionsFile() { return classesFolder().child(QStringLiteral("Options.csv")); }

CourseOptions &winDebugOptions::options()
{
    // Built on first use, because building it asks for the courses folder and so may create it on
    // disk. Later calls return the same object, with unsaved changes still in it.
    if (!mOptions) {
        mOptions.emplace(classesFolder());
        // Told over whatever is in front: the chooser may be closing.
        mOptions->tellFailure = [](const QString &message, const QString &reason) {
            DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), nullptr, reason);
        };
    }
    return *mOptions;
}

fw::Dictionary &winDebugOptions::optionDict() { return options().dict(); }

void winDebugOptions::SaveLastSelectedClass()
{
    // Asks for the place directly and not through this class's classesFolder(), which would create
    // the folder. A missing folder therefore stays missing when the window merely closes.
    if (!fw::places::classesFolder().isFolder())
        return;
    // The save logs and tells its own failure (tellFailure).
    (void)options().save();
}

// ---- the list ----------------------------------------------------------------------------

QString winDebugOptions::courseNameOf(const QString &rowText)
{
    // The marker is removed wherever it stands and the rest is trimmed: "Physics 101 (*)" gives
    // "Physics 101". The result is the name to show or send; the folder on disk comes from
    // selectedRowFolder().
    QString t = rowText;
    t.remove(QStringLiteral("(*)"));
    return fw::trim(t);
}

fw::FolderItem winDebugOptions::selectedRowFolder() const { return CourseList::rowFolder(*lstClasses, lstClasses->listIndex()); }

void winDebugOptions::CheckDisableButtons()
{
    // Counts rows of any kind, the placeholder included. loadClasses therefore calls this before
    // it adds the placeholder, and switches the buttons off itself afterwards.
    const bool rows = lstClasses->listCount() > 0;
    cmdEdit->setEnabled(rows);
    cmdDeleteCourse->setEnabled(rows);
}

void winDebugOptions::loadClasses(const QString &courseName)
{
    lstClasses->deleteAllRows();
    const std::vector<CourseList::Row> rows = CourseList::courseRows(classesFolder(), {modGeneralFunctions::CheckConfigFile});
    CourseList::fill(*lstClasses, rows);
    // The row is chosen in three steps: the course asked for, else the remembered one when the
    // name is blank, else the first row. A name that is given but not found goes straight to the
    // first row.
    int selected = CourseList::rowNamed(rows, fw::trim(courseName).isEmpty() ? options().selectedClass() : courseName);
    if (selected < 0 && !rows.empty())
        selected = 0;
    if (selected >= 0)
        lstClasses->setListIndex(selected);
    CheckDisableButtons();
    if (lstClasses->listCount() == 0) {
        lstClasses->addRow(placeholderText);
        cmdEdit->setEnabled(false);
        cmdDeleteCourse->setEnabled(false);
        cmdJoinCourse->setEnabled(false);
        cmdStart->setEnabled(false);
    }
    // An index of -1, as when the placeholder has just been added, becomes 0, so that a row is
    // highlighted in the end.
    if (lstClasses->listIndex() <= 0)
        lstClasses->setListIndex(0);
}

void winDebugOptions::lstClasses_Change()
{
    const int i = lstClasses->listIndex();
    // Leaves early without touching the buttons, because loadClasses has set them for the empty
    // list.
    if (i >= 0 && isPlaceholder(lstClasses->list(i)))
        return;
    cmdStart->setEnabled(false);
    cmdEdit->setEnabled(false);
    cmdDeleteCourse->setEnabled(false);
    // Everything is switched off and forgotten first, and set again below once the row leads to a
    // folder. A row without one can then leave neither a usable button nor the previous course's
    // folder behind.
    selectedFolder = fw::FolderItem();
    if (i < 0)
        return;
    const fw::FolderItem folder = selectedRowFolder();
    if (folder.isNull())
        return;
    cmdStart->setEnabled(true);
    cmdEdit->setEnabled(true);
    cmdDeleteCourse->setEnabled(true);
    selectedFolder = folder;
    // Takes effect as soon as a row is highlighted, before Choose is pushed. The remembered
    // selection is changed here as well, but saving it is left to SaveLastSelectedClass.
    App::instance().RootFolder = folder;
    options().setSelectedClass(folder.name());
}

void winDebugOptions::lstClasses_DoubleClick()
{
    const int i = lstClasses->listIndex();
    if (i < 0)
        return;
    // With no courses yet, a double click on the placeholder starts a new one.
    if (isPlaceholder(lstClasses->list(i)))
        cmdNew->push();
    else
        cmdStart->push();
}

bool winDebugOptions::lstClasses_CellBackgroundPaint(Graphics &g, int row, int column)
{
    return modGraphics::listCellBackgroundPaint(*lstClasses, g, row, column);
}

bool winDebugOptions::lstClasses_KeyDown(const QString &key)
{
    if (key == App::keyF1()) {
        showHelp();
        return false;
    }
    return CourseList::typeAhead(*lstClasses, key);
}

// ---- window events -------------------------------------------------------------------------

void winDebugOptions::Open()
{
    // Stays false until a course is chosen, so closing the window in some other way counts as
    // leaving the program.
    blnStartAppNow = false;
    const fw::FolderItem resources = fw::places::resourcesFolder();
    if (!resources.exists())
        (void)resources.createFolder(true); // a failure shows when a file in it is written
    CourseWindows::placeCourseDialog(*this);
    // Joining needs both the service's XML file and the remote setting; without either the button
    // is hidden, and the trial switch below has no effect on it.
    cmdJoinCourse->setVisible(!modGeneralFunctions::GetXmlFile().isNull() && modGeneralFunctions::CheckEnableRemote());
    // Joining stays as the chooser lays it out; VOTTLE_SATELLITE_JOIN=1 makes it usable for trials.
    if (qEnvironmentVariable("VOTTLE_SATELLITE_JOIN") == QLatin1String("1") && cmdJoinCourse->visible())
        cmdJoinCourse->setEnabled(true);
    lstClasses->setFocus();
}

void winDebugOptions::Activate()
{
    Preferences::PrefsClose();
    if (resetSessionFolders())
        resetSessionFolders()();
    if (bFireNew) {
        // Cleared before the push: NewCourse activates this window again when its dialog is done,
        // and a flag still set would open the dialog a second time.
        bFireNew = false;
        cmdNew->setCaption(QStringLiteral("pushed"));
        cmdNew->push();
    }
}

bool winDebugOptions::CancelClose(bool appQuitting)
{
    // Closing is not refused here; the call merely records why it happens. When the whole program
    // quits, blnStartAppNow is withdrawn, so that Close() takes the leaving path even after a
    // course was chosen.
    blnQuitNow = appQuitting;
    if (appQuitting)
        blnStartAppNow = false;
    return false;
}

void winDebugOptions::Close()
{
    // Runs on both paths, so the last highlighted course is remembered whether the user starts it
    // or leaves.
    SaveLastSelectedClass();
    if (!blnStartAppNow) {
        if (const WindowLinks::StartWindow &start = WindowLinks::startWindow(); start.close)
            start.close();
        blnQuitNow = true;
        App::instance().bClassSelectionIsClosing = true;
    }
}

bool winDebugOptions::KeyDown(const QString &key)
{
    if (key == App::keyF1())
        showHelp();
    return false;
}

void winDebugOptions::Resized() { Canvas1->invalidate(true); }

void winDebugOptions::showHelp() { CourseWindows::openHelp(helpTopic); }

// ---- commands ---------------------------------------------------------------------------

void winDebugOptions::storeStartWindowPosition()
{
    App &app = App::instance();
    // Puts a start window of 681 by 457 on the same centre as this one. With a width of 533 and a
    // left edge at 200, half the difference is 74 and the new left edge is 126. The conversion to
    // int drops fractions.
    app.WinWelcomeTop = int(top() - (457.0 - height()) / 2.0);
    app.WinWelcomeLeft = int(left() - (681.0 - width()) / 2.0);
}

void winDebugOptions::handleChoose_Push()
{
    const fw::FolderItem folder = selectedRowFolder();
    if (folder.isNull())
        return; // no course row: nothing to open
    // Has to be set before close(), because Close() reads it and would otherwise treat the choice
    // as leaving the program.
    blnStartAppNow = true;
    modGraphics::WhereAmIDisplayed(*this);
    SaveLastSelectedClass();
    App &app = App::instance();
    // The shown name loses its "(*)" here, while RootFolder takes the row's real folder.
    app.strCurrentCourseName = courseNameOf(lstClasses->list(lstClasses->listIndex()));
    selectedFolder = folder;
    app.RootFolder = folder;
    options().setSelectedClass(folder.name());
    storeStartWindowPosition();
    // The caption serves as the mode: "C&ancel" means a course is being changed, "E&xit" means
    // start-up. Putting other words on the button therefore changes what Choose and Exit do. When
    // changing, this window hides, the start window runs, and this one closes after showModal
    // returns.
    if (fw::upper(fw::trim(cmdExit->caption())) == QLatin1String("C&ANCEL")) {
        hide();
        const WindowLinks::StartWindow &start = WindowLinks::startWindow();
        if (start.FireOnOpen)
            start.FireOnOpen();
        if (start.showModal)
            start.showModal();
        close();
    } else {
        close();
    }
}

void winDebugOptions::cmdStart_Action()
{
    modGraphics::WhereAmIDisplayed(*this);
    handleChoose_Push();
}

void winDebugOptions::cmdNew_Action() { NewCourse(); }

void winDebugOptions::cmdExit_Action()
{
    const bool changeMode = fw::upper(fw::trim(cmdExit->caption())) == QLatin1String("C&ANCEL");
    if (!changeMode) {
        SaveLastSelectedClass();
        // Both flags are set before close(), so that Close() and whoever reads the result see a
        // plain exit.
        blnQuitNow = true;
        blnStartAppNow = false;
        close();
        if (App::instance().services.quit)
            App::instance().services.quit(0);
        return;
    }
    // No earlier course is known, so there is nothing to go back to and the highlighted row is
    // opened as if chosen.
    if (ChangeClassOriginal.isEmpty()) {
        handleChoose_Push();
        return;
    }
    // Back to the course that was open, whatever row is highlighted now.
    optionDict().setValue(selectedClassKey, ChangeClassOriginal);
    // Highlights the earlier course again. If its folder is gone while others remain, loadClasses
    // falls back to the first row, and that course is opened by the call below.
    loadClasses(ChangeClassOriginal);
    if (selectedRowFolder().isNull())
        return; // every course is gone: there is nothing to return to, the chooser stays
    handleChoose_Push();
}

void winDebugOptions::cmdNetvottle_Action()
{
    const int i = lstClasses->listIndex();
    App::instance().strCurrentCourseName = courseNameOf(lstClasses->list(i));
    const fw::FolderItem course = selectedRowFolder();
    // Each step passes a null folder on, so a missing course ends in a null config and the message
    // below, with no call to child() on a null item.
    const fw::FolderItem sessionData = course.isNull() ? fw::FolderItem() : course.child(QStringLiteral("SessionData"));
    const fw::FolderItem config = sessionData.isNull() ? fw::FolderItem() : sessionData.child(QStringLiteral("config.csv"));
    if (config.isNull() || !sessionData.isFolder() || !config.exists()) {
        MessageDialog d;
        d.title = QStringLiteral("Set Preferences");
        d.message = QStringLiteral("Set Preferences");
        d.explanation = QStringLiteral("Before enabling Vottle GO please set the preferences for your course");
        d.showModalWithin(this);
        return;
    }
    hide();
    WindowLinks::webAnswering(config, modGeneralFunctions::CheckConfigFile(config));
    show();
    // Reloaded because web answering may have been switched on or off, which the rows show with
    // "(*)".
    loadClasses(QString());
}

void winDebugOptions::cmdJoinCourse_Action()
{
    WindowLinks::joinHostCourse();
    // Goes on to open the highlighted course when joining left both a code and the satellite flag
    // set; otherwise the chooser simply stays.
    if (!modGeneralFunctions::gSatInstCode.isEmpty() && modGeneralFunctions::blnPlayAsSat)
        cmdStart->push();
}

void winDebugOptions::Canvas2_Action() { showHelp(); }

void winDebugOptions::cmdEdit_Action()
{
    const fw::FolderItem course = selectedRowFolder();
    if (course.isNull())
        return;
    const QString newName = fw::trim(WindowLinks::editCourse(classesFolder(), course.name()));
    lstClasses->setFocus();
    // An empty name means there is nothing new to show, so the list keeps its rows and its
    // highlight.
    if (!newName.isEmpty())
        loadClasses(newName);
}

void winDebugOptions::NewCourse()
{
    auto dialog = Window::create<winCreateFolder>();
    bFireNew = false;
    hide();
    dialog->showModal();
    show();
    // Copied out while the dialog still exists; it is destroyed two lines further on.
    const QString name = fw::trim(dialog->cName);
    dialog->close();
    dialog.reset();
    activate();
    if (!name.isEmpty()) {
        // A courses folder not made is told with its own reason, not the course folder's
        // "No such file or directory".
        fw::IoStatus made;
        const fw::FolderItem classes = classesFolder(&made);
        if (!made) {
            DialogUtils::MsgBox(creationError(made.code()), this);
            return;
        }
        // The name is checked again as a folder name before it is joined to the courses folder,
        // whatever the dialog has done with it. When there is a problem, no path is built from it.
        const QString problem = CourseNames::folderNameProblem(name);
        const fw::FolderItem folder = problem.isEmpty() ? classes.child(name) : fw::FolderItem();
        if (!problem.isEmpty()) {
            DialogUtils::MsgBox(QStringLiteral("There was an error ") + problem, this);
            return;
        }
        if (entryExists(folder)) {
            DialogUtils::MsgBox(QStringLiteral("Course named ") + name
                                    + QStringLiteral(" already exists.  Please specify a unique course name."),
                                this);
            return;
        }
        // Made here, never taken over: the folder is the teacher's alone.
        int code = fw::injectedFault(folder.path(), fw::IoFault::MakeFolder).code();
        // An injected fault takes the place of the system call, so nothing is made then. mkdir
        // itself refuses a name that has appeared since the check above, and 0700 opens the folder
        // to its owner alone. errno is read at once, before another call can change it.
        if (code == 0 && ::mkdir(QFile::encodeName(folder.path()).constData(), 0700) != 0)
            code = errno;
        if (code != 0) {
            LogFileUtils::LogError(QStringLiteral("The course folder %1 could not be made: %2")
                                       .arg(folder.path(), QString::fromLocal8Bit(std::strerror(code))));
            DialogUtils::MsgBox(creationError(code), this);
            return;
        }
        if (!folder.isFolder()) {
            DialogUtils::MsgBox(name + QStringLiteral(" was not created"), this);
            return;
        }
        // A failure here is told but does not undo the folder: the course exists with the files
        // made so far, and it is listed and highlighted below like a complete one.
        if (const auto failure = CourseScaffold::CreateDefaultSettings(folder, name, fw::places::resourcesFolder(),
                                                                       CourseScaffold::programFileName())) {
            LogFileUtils::LogError(QStringLiteral("A new course was not completed: ") + failure->reason);
            DialogUtils::MsgBox(QStringLiteral("The course ") + name
                                    + QStringLiteral(" was created, but not all of its files could be made.\n\n")
                                    + failure->reason,
                                this);
        }
        loadClasses(name);
    }
    // After a creation the new course is the highlighted row, so pushing Choose opens it. The
    // error returns above skip this and leave the chooser as it is.
    if (bCloseOnNew)
        cmdStart->push();
}

// ---- deletion --------------------------------------------------------------------------

std::optional<QString> winDebugOptions::moveToDeleted(const fw::FolderItem &course, fw::FolderItem &moved)
{
    const fw::FolderItem deleted = fw::places::deletedClassesFolder();
    if (!deleted.exists()) {
        if (const fw::IoStatus s = deleted.createFolder(true); !s)
            return s.message();
    }
    const QString name = course.name();
    // The plain name is used while it is free. The first deleted "Bio" becomes "Bio" in the
    // deleted folder, the next "Bio_1/Bio", then "Bio_2/Bio", so the course folder keeps its own
    // name inside the holder.
    if (!entryExists(deleted.child(name))) {
        moved = deleted.child(name);
        const fw::IoStatus s = fw::renameNoReplace(course, moved);
        if (s)
            return std::nullopt;
        // The name can be taken between the check and the rename. These two codes mean just that,
        // and the course goes on to a numbered holder; any other error ends the move with its
        // reason.
        if (s.code() != EEXIST && s.code() != ENOTEMPTY)
            return s.message();
    }
    // A course of that name was deleted before: into the next free numbered holder.
    for (int n = 1;; ++n) {
        const fw::FolderItem holder = deleted.child(name + QLatin1Char('_') + QString::number(n));
        if (entryExists(holder))
            continue;
        // Making the holder is what claims the number. If another process made it first, mkdir
        // reports EEXIST and the next number is tried, so two deletions cannot share a holder.
        if (::mkdir(QFile::encodeName(holder.path()).constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return fw::IoStatus::fromErrno(errno, QStringLiteral("Cannot create the folder"), holder.path()).message();
        }
        moved = holder.child(name);
        const fw::IoStatus s = fw::renameNoReplace(course, moved);
        if (!s) {
            // The empty holder made above; the course stays where it was, and the failure is told.
            (void)holder.remove();
            return s.message();
        }
        return std::nullopt;
    }
}

void winDebugOptions::switchWebAnsweringOff(const fw::FolderItem &course)
{
    const fw::FolderItem sessionData = course.child(QStringLiteral("SessionData"));
    const fw::FolderItem config = sessionData.child(QStringLiteral("Config.csv"));
    struct stat st {};
    // True for a link alone. A settings file that does not exist gives false and does not stop the
    // switching off.
    const bool configIsLink = ::lstat(QFile::encodeName(config.path()).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    // All three levels are checked, because a link at the course, at "SessionData" or at the file
    // itself would carry the write to a place outside this course.
    if (!isRealFolder(course) || !isRealFolder(sessionData) || configIsLink) {
        // Never written through a link: the settings stay as they are, and the teacher is told.
        const QString told = QStringLiteral("Vottle GO was not switched off for the course ") + course.name()
                             + QStringLiteral(": its settings are not in a folder of its own, so they were left as "
                                              "they are.");
        LogFileUtils::LogError(told + QLatin1Char(' ') + config.path());
        DialogUtils::MsgBox(told, this);
        return;
    }
    // A write that fails is told by the settings store, with the system's reason; the second
    // key would fail alike and tell it again, so it is not tried.
    for (const QString &key : {QStringLiteral("EnableWebVoting"), QStringLiteral("EnableRemoteVoting")})
        if (!Preferences::PrefsSaveSingleValueGivenFile(key, QStringLiteral("FALSE"), config))
            return;
}

void winDebugOptions::cmdDeleteCourse_Action()
{
    const int i = lstClasses->listIndex();
    const fw::FolderItem course = selectedRowFolder();
    if (course.isNull())
        return;
    // The text is read before the dialog and the reload, since its "(*)" decides below whether the
    // service has to be told.
    const QString rowText = lstClasses->list(i);
    MessageDialog confirm;
    confirm.icon = MessageDialog::Icon::Caution;
    confirm.title = QStringLiteral("Delete Course");
    confirm.message = QStringLiteral("Are you sure you want to delete this course?\r\rYou will lose all of the student "
                                     "data for this course\rif you delete it.");
    confirm.actionButton.caption = QStringLiteral("Yes");
    confirm.actionButton.isDefault = false;
    confirm.cancelButton.visible = true;
    confirm.cancelButton.caption = QStringLiteral("No");
    // The default button is "No", so pressing Return without reading keeps the course.
    confirm.cancelButton.isDefault = true;
    const MessageDialogButton *answer = confirm.showModalWithin(this);
    // Only "Yes" deletes: "No", Escape and a dialog closed without a button keep the course.
    if (answer != &confirm.actionButton)
        return;

    // The service is asked for marked courses alone, and only when its XML file is there. The
    // result is not used: the local course is moved away whether or not the service answered.
    if (!modGeneralFunctions::GetXmlFile().isNull() && rowText.contains(QStringLiteral("(*)")))
        (void)modGeneralFunctions::DeleteCourseOnServer(courseNameOf(rowText), this); // tells its errors itself

    // Web answering is switched off before the course moves, so that a course whose move
    // fails is no longer web-enabled either (its copy on the service may be gone already).
    // The course's own entry then moves in one step (a link moves as the link).
    switchWebAnsweringOff(course);
    fw::FolderItem moved;
    if (const std::optional<QString> failure = moveToDeleted(course, moved))
        DialogUtils::MsgBox(QStringLiteral("The course ") + course.name()
                                + QStringLiteral(" could not be moved to \"DeletedClasses\".\n\n") + *failure,
                            this);
    if (resetSessionFolders())
        resetSessionFolders()();
    // Runs after a failed move as well, so the list shows what is really on disk: a course that
    // could not be moved is still there, by now without its web mark if the settings could be
    // written.
    loadClasses(QString());
}

// ---- start-up -----------------------------------------------------------------------------

void winDebugOptions::runModal()
{
    // A run ends when the chooser hides (New and the web answering window hide it while they
    // ask their questions) or closes. A run that ended otherwise was not answered: the program
    // is quitting (Quit, Ctrl+C, `kill`), and from then on every modal run returns at once, so
    // showing it again would turn here without end. The chooser then ends as a quit ends it.
    while (!isClosed() && !fw::terminationRequested()) {
        showModal();
        // Hiding leads back to showModal, and closing ends the loop through its condition. Only a
        // run that ended in neither way is handled here, and it is turned into a plain exit.
        if (!isClosed() && !modalRunEndedByHiding()) {
            blnQuitNow = true;
            blnStartAppNow = false;
            hide();
            return;
        }
    }
}

CourseChoice chooseCourseAtStartUp()
{
    // A window of its own, separate from the one instance() hands out. The pointer keeps the
    // object alive after it has closed, so the answers can still be read from it below.
    auto chooser = Window::create<winDebugOptions>();
    chooser->runModal();
    CourseChoice choice;
    // Quitting is the answer unless a course was really chosen: a window that ended without
    // blnStartAppNow counts as a quit even if blnQuitNow was not set.
    choice.blnQuitNow = chooser->blnQuitNow || !chooser->startingApp();
    choice.selectedFolder = chooser->selectedFolder;
    choice.courseName = App::instance().strCurrentCourseName;
    return choice;
}
