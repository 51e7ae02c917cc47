/*
 * Lets the user choose a course folder at start-up and reports the choice to
 * chooseCourseWithChooser(). The constructor fills the list, preselects the remembered course and
 * translates the texts into that course's language. Each selection change updates selectedFolder,
 * the Choose button and the remembered name together, so these three stay in step. A timer that
 * runs while the window is open looks for a restart marker and can close the window as if Choose
 * had been pressed. Close() stops the timer and saves the options.
 */
#include "gradebook/sidewindows/winDebugOptions.h"

#include "common/ui/HelpLinks.h"

#include "gradebook/sidewindows/ModGeneral.h"
#include "gradebook/sidewindows/SideServices.h"
#include "gradebook/sidewindows/modLanguage.h"

#include "common/base/LogFileUtils.h"
#include "common/ui/CourseList.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/core/Text.h"
#include "framework/io/Markers.h"
#include "framework/io/Places.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"

using namespace fw::ui;

namespace gradebook {

// The timer is only configured here; Open() starts it. The handlers are connected before
// loadClasses() runs at the end, so a Change raised while the list is being filled already reaches
// lstClasses_Change.
winDebugOptions::winDebugOptions()
    : Window(FrameKind::Document, 490, 302 + MenuBar::barHeight()), Timer1(fw::Timer::Mode::Multiple, 1000)
{
    setTitle(QStringLiteral("Welcome to Scorva"));
    setResizable(false);
    setZoomBox(false);
    const int y = MenuBar::barHeight();
    if (MenuBar::current())
        MenuBar::current()->attach(this);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 21, y + 39, 148, 20);
    StaticText1->setText(QStringLiteral("Choose your course:"));
    StaticText1->setBold(true);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 334, y + 14, 136, 45);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("ScorvaLogo45.png")));
    lstClasses = add<ListBox>(QStringLiteral("lstClasses"), 21, y + 71, 449, 127);
    lstClasses->setScrollBars(false, true);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 181, y + 210, 289, 14);
    StaticText2->setText(QStringLiteral("(*) = Vottle GO enabled course"));
    StaticText2->setAlignment(TextAlign::Right);
    add<Separator>(QStringLiteral("Separator1"), 1, y + 236, 489, 10);
    canHelp = add<Canvas>(QStringLiteral("canHelp"), 21, y + 256, 24, 24);
    canHelp->setBackdrop(Picture::named(QStringLiteral("help2.png")));
    canHelp->setAcceptFocus(false);
    cmdStart = add<PushButton>(QStringLiteral("cmdStart"), 300, y + 258, 79, 20);
    cmdStart->setCaption(QStringLiteral("Choose"));
    cmdStart->setDefault(true);
    // Stays disabled until lstClasses_Change finds a selected row with a folder.
    cmdStart->setEnabled(false);
    CmdExit = add<PushButton>(QStringLiteral("CmdExit"), 391, y + 258, 79, 20);
    CmdExit->setCaption(QStringLiteral("Exit"));
    CmdExit->setCancel(true);

    lstClasses->Change.connect(this, &winDebugOptions::lstClasses_Change);
    lstClasses->DoubleClick.connect(this, &winDebugOptions::lstClasses_DoubleClick);
    lstClasses->KeyDown.connect(this, &winDebugOptions::lstClasses_KeyDown);
    lstClasses->CellBackgroundPaint.connect(this, &winDebugOptions::lstClasses_CellBackgroundPaint);
    cmdStart->Action.connect(this, &winDebugOptions::cmdStart_Action);
    CmdExit->Action.connect(this, &winDebugOptions::CmdExit_Action);
    canHelp->MouseDown = [](int, int) {
        modHelp::showHelp(helpTopic);
        return false;
    };
    canHelp->MouseEnter = [this] { widget()->setCursor(Qt::PointingHandCursor); };
    canHelp->MouseExit = [this] { widget()->setCursor(Qt::ArrowCursor); };
    Timer1.setAction([this] { Timer1_Action(); });

    onMenu(QStringLiteral("mnuRef"), [] {
        modHelp::showHelp(helpTopic);
        return true;
    });
    HelpLinks::handleGuideItems(
        *this, {QStringLiteral("mnuUserGuide"), QStringLiteral("mnuOnlineSuport")},
        [](const QString &keyword) {
            // The callback is tested when the menu item is used, not when the window is built, so
            // it may be set later.
            if (sideServices().launchDoc)
                sideServices().launchDoc(keyword);
        });
    onMenu(QStringLiteral("mnuPackageInfo"), [this] {
        DialogUtils::ShowMessage(fw::trim(sideServices().packageInfo), QStringLiteral("About Scorva"), this, QString());
        return true;
    });

    // The list's opening: fill, then the remembered course's language.
    loadClasses();
    doLanguageSettings();
}

winDebugOptions::~winDebugOptions() = default;

// Returns the folder item whether or not it could be created, so callers must cope with a folder
// that does not exist. The existence test runs on every call, which means a folder deleted in the
// meantime is made again.
fw::FolderItem winDebugOptions::classesFolder()
{
    const fw::FolderItem classes = fw::places::classesFolder();
    if (!classes.exists()) {
        // Logged only: without the folder there is no course to lose, and no course to choose.
        if (const fw::IoStatus s = classes.createFolder(true); !s)
            LogFileUtils::LogError(QStringLiteral("The courses folder could not be made: ") + s.message());
    }
    return classes;
}

// The options are built on first use and kept for the life of the window, so the preselection,
// later changes and the final save all work on the same object. The failure handler is set before
// the object is handed out, so it is in place by the time Close() saves.
CourseOptions &winDebugOptions::options()
{
    if (!mOptions) {
        mOptions.emplace(classesFolder());
        // Told over whatever is in front: the chooser may be closing.
        mOptions->tellFailure = [](const QString &message, const QString &reason) {
            DialogUtils::ShowMessage(message, QStringLiteral("Scorva"), nullptr, reason);
        };
    }
    return *mOptions;
}

fw::Dictionary &winDebugOptions::optionDict() { return options().dict(); }

// Can be called again to refresh, as it empties the list first. The position found in rows is used
// directly as a list index, so the list must hold the rows in the same order as the vector.
void winDebugOptions::loadClasses()
{
    lstClasses->deleteAllRows();
    const std::vector<CourseList::Row> rows = CourseList::courseRows(classesFolder(), {ModGeneral::CheckConfigFile});
    CourseList::fill(*lstClasses, rows);
    const int selected = CourseList::rowNamed(rows, options().selectedClass());
    // A negative result means the remembered course is not among the rows; the list is then left
    // without a preselection.
    if (selected >= 0)
        lstClasses->setListIndex(selected);
}

void winDebugOptions::doLanguageSettings()
{
    const int row = lstClasses->listIndex();
    if (row < 0)
        return;
    const fw::FolderItem settings =
        CourseList::rowFolder(*lstClasses, row).child(QStringLiteral("SessionData")).child(QStringLiteral("Config.Csv"));
    if (!settings.exists())
        return;
    const QString language = fw::trim(modLanguage::lang_checkForDefaultCourse(settings));
    if (language.isEmpty())
        return;
    // A control grows only when the new text has more characters than the current one. Replacing
    // the six letters of "Choose" by an eight-letter word calls calc_ControlWidth with 6 and 8; a
    // five-letter word leaves the width alone.
    const auto widened = [](Control &c, const QString &current, const QString &next) {
        if (next.size() > current.size())
            c.setWidth(modLanguage::calc_ControlWidth(c.width(), int(current.size()), int(next.size())));
    };
    // The file is read once for the five texts.
    const modLanguage::LanguageFile file = modLanguage::LanguageFile::forLanguage(language, {QStringLiteral("Global"), QString()});
    QString t = file.translatedText(QStringLiteral("winGlobal"), QStringLiteral("cmdChoose"), cmdStart->caption(),
                                    QStringLiteral("Global"));
    // The width is adjusted before the caption is replaced, because the comparison needs the old
    // text. Done afterwards, it would compare the new text with itself and never widen.
    widened(*cmdStart, cmdStart->caption(), t);
    cmdStart->setCaption(t);
    t = file.translatedText(QStringLiteral("winDebugOptions"), QStringLiteral("StaticText1"), StaticText1->text());
    widened(*StaticText1, StaticText1->text(), t);
    StaticText1->setText(t);
    CmdExit->setCaption(
        file.translatedText(QStringLiteral("winGlobal"), QStringLiteral("cmdExit"), CmdExit->caption(), QStringLiteral("Global")));
    setTitle(file.windowText(QStringLiteral("winDebugOptions"), QStringLiteral("Welcome to Scorva"), QStringLiteral("Text")));
    StaticText2->setText(file.translatedText(QStringLiteral("winDebugOptions"), QStringLiteral("StaticText2"), StaticText2->text()));
}

void winDebugOptions::lstClasses_Change()
{
    // Button and folder are reset first, so either early return below leaves the window with no
    // course chosen rather than with the previous one.
    cmdStart->setEnabled(false);
    selectedFolder = fw::FolderItem();
    const int row = lstClasses->listIndex();
    if (row < 0)
        return;
    const fw::FolderItem folder = CourseList::rowFolder(*lstClasses, row);
    if (folder.isNull())
        return;
    cmdStart->setEnabled(true);
    selectedFolder = folder;
    // Changes the options in memory only; Close() writes them.
    options().setSelectedClass(folder.name());
}

void winDebugOptions::lstClasses_DoubleClick()
{
    // Pushes the button instead of closing directly, so a double click and the button share
    // cmdStart_Action.
    if (lstClasses->listIndex() >= 0)
        cmdStart->push();
}

bool winDebugOptions::lstClasses_KeyDown(const QString &key)
{
    if (isHelpKey(key)) {
        modHelp::showHelp(helpTopic);
        return false;
    }
    // Keys other than the help key go to the list's type-ahead, whose result is passed back to the
    // list.
    return CourseList::typeAhead(*lstClasses, key);
}

bool winDebugOptions::lstClasses_CellBackgroundPaint(Graphics &g, int row, int column)
{
    return modGraphics::listCellBackgroundPaint(*lstClasses, g, row, column, modGraphics::SelectedRow::Plain);
}

void winDebugOptions::cmdStart_Action()
{
    // The flag starts as true, so only this handler and the restart marker let the program go on;
    // closing the window in another way ends it. It is set before close() so that it is right by
    // the time the opener reads it.
    blnQuitApp = false;
    close();
}

void winDebugOptions::CmdExit_Action()
{
    blnQuitApp = true;
    close();
}

void winDebugOptions::Timer1_Action()
{
    // The marker is removed before the selection is tested. It is thus used up even when no course
    // is selected, and a course selected later is not opened by an old marker.
    if (!fw::markers::exists(QStringLiteral("restart.socket")))
        return;
    (void)fw::markers::remove(QStringLiteral("restart.socket")); // the user's own folder; removing takes no room
    // With no course selected there is nothing to reopen: the teacher chooses.
    if (selectedFolder.isNull())
        return;
    blnQuitApp = false;
    close();
}

void winDebugOptions::Open()
{
    modGraphics::MoveToCenter(*this);
    // The marker is polled only between Open() and Close().
    Timer1.setEnabled(true);
    lstClasses->setFocus();
}

void winDebugOptions::Close()
{
    Timer1.setEnabled(false);
    (void)options().save(); // a failure is told through tellFailure
}

bool winDebugOptions::KeyDown(const QString &key)
{
    if (isHelpKey(key))
        modHelp::showHelp(helpTopic);
    return false;
}

std::optional<fw::FolderItem> chooseCourseWithChooser()
{
    auto chooser = Window::create<winDebugOptions>();
    // Returns once the modal run is over. The results are members of the window, so they are read
    // while chooser still holds it, and the window is closed first if it is still open.
    chooser->showModal();
    if (!chooser->isClosed())
        chooser->close();
    if (chooser->blnQuitApp)
        return std::nullopt;
    return chooser->selectedFolder;
}

} // namespace gradebook
