#include "instructor/app/CourseChooser.h"

#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MessageDialog.h"
#include "instructor/app/MenuBar1.h"

#include <algorithm>

using namespace fw::ui;

namespace {

// `helpHandled` is what the help item reports back (a window whose help item stands for its
// help button reports it as not handled).
void bindHelpItems(MenuHandlers &h, const QString &helpTopic, bool aboutItem, bool helpHandled = true)
{
    h.onMenu(QStringLiteral("mnuVottleHelp"), [helpTopic, helpHandled] {
        if (App::instance().services.showHelp)
            App::instance().services.showHelp(helpTopic);
        return helpHandled;
    });
    h.onMenu(QStringLiteral("HelpQuickStartGuide"), [] {
        App::instance().LaunchDoc(QStringLiteral("Quick"));
        return true;
    });
    h.onMenu(QStringLiteral("HelpUserGuide"), [] {
        App::instance().LaunchDoc(QStringLiteral("User"));
        return true;
    });
    h.onMenu(QStringLiteral("HelpOnlineSupport"), [] {
        App::instance().LaunchDoc(QStringLiteral("Support"));
        return true;
    });
    if (aboutItem)
        h.onMenu(QStringLiteral("mnuPackageInfo"), [] {
            MessageDialog d;
            d.title = QStringLiteral("About Vottle");
            d.message = fw::trim(App::instance().thisPackageInfo);
            d.showModal();
            return true;
        });
}

} // namespace

winCourseList::winCourseList(const fw::FolderItem &classes) : Window(FrameKind::MovableModal, 420, 330)
{
    setTitle(QStringLiteral("Choose a Course"));
    setResizable(false);
    const int top = MenuBar::barHeight() + 12;
    lblTitle = add<Label>(QStringLiteral("lblTitle"), 20, top, 380, 20);
    lblTitle->setText(QStringLiteral("Courses in \"Classes\":"));
    lstCourses = add<ListBox>(QStringLiteral("lstCourses"), 20, top + 26, 380, 200);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 220, top + 240, 80, 24);
    cmdExit->setCaption(QStringLiteral("Exit"));
    cmdExit->setCancel(true);
    cmdStart = add<PushButton>(QStringLiteral("cmdStart"), 320, top + 240, 80, 24);
    cmdStart->setCaption(QStringLiteral("Start"));
    cmdStart->setDefault(true);

    folders_ = courseFolders(classes);
    for (const fw::FolderItem &f : folders_)
        lstCourses->addRow(f.name());
    if (!folders_.isEmpty())
        lstCourses->setListIndex(0);
    cmdStart->setEnabled(!folders_.isEmpty());

    cmdStart->Action.connect(this, &winCourseList::cmdStart_Action);
    cmdExit->Action.connect(this, &winCourseList::cmdExit_Action);
    lstCourses->Change.connect(this, &winCourseList::lstCourses_Change);
    // This window's help item pushes its help button; it reports the item as not handled.
    bindHelpItems(*this, QStringLiteral("winDebugOptions"), true, false);
    MenuBar1::instance().attach(this);
}


QList<fw::FolderItem> winCourseList::courseFolders(const fw::FolderItem &classes)
{
    QList<fw::FolderItem> out;
    for (const fw::FolderItem &f : classes.items())
        if (f.isFolder() && !f.name().startsWith(QLatin1Char('.')))
            out << f;
    std::sort(out.begin(), out.end(),
              [](const fw::FolderItem &a, const fw::FolderItem &b) { return fw::compare(a.name(), b.name()) < 0; });
    return out;
}

void winCourseList::lstCourses_Change() { cmdStart->setEnabled(lstCourses->listIndex() >= 0); }

void winCourseList::cmdStart_Action()
{
    const int i = lstCourses->listIndex();
    if (i < 0 || i >= folders_.size())
        return;
    started_ = true;
    choice.blnQuitNow = false;
    choice.selectedFolder = folders_.at(i);
    choice.courseName = fw::trim(folders_.at(i).name());
    close();
}

void winCourseList::cmdExit_Action()
{
    choice = CourseChoice{};
    close();
}

void winCourseList::Close()
{
    if (!started_) {
        choice.blnQuitNow = true;
        App::instance().bClassSelectionIsClosing = true;
    }
}

CourseChoice chooseCourseFromList()
{
    auto w = Window::create<winCourseList>(App::instance().classesFolder());
    w->showModal();
    if (!w->isClosed())
        w->close();
    return w->choice;
}

winCourseOpen::winCourseOpen(const QString &courseName, const QStringList &plugins)
    : Window(FrameKind::Document, 520, 190)
{
    setTitle(QStringLiteral("Vottle - ") + courseName);
    const int top = MenuBar::barHeight() + 16;
    lblCourse = add<Label>(QStringLiteral("lblCourse"), 20, top, 480, 24);
    lblCourse->setText(QStringLiteral("Course: ") + courseName);
    lblCourse->setTextSize(16);
    lblCourse->setBold(true);
    lblPlugins = add<Label>(QStringLiteral("lblPlugins"), 20, top + 36, 480, 40);
    lblPlugins->setMultiline(true);
    lblPlugins->setText(plugins.isEmpty() ? QStringLiteral("No plug-ins loaded.")
                                          : QStringLiteral("Plug-ins loaded: ") + plugins.join(QStringLiteral(", ")));
    lblBase = add<Label>(QStringLiteral("lblBase"), 20, top + 80, 480, 44);
    lblBase->setMultiline(true); // room for the warning about another base
    bindHelpItems(*this, QStringLiteral("winCreateFolder"), false);
    MenuBar1::instance().attach(this);
}

void winCourseOpen::setBaseStatus(const QString &text)
{
    lblBase->setText(text);
}
