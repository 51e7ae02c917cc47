/*
 * Builds the window of an open course: labels for the course, its plug-ins and the base station, a
 * start button, and the help menu items. The constructor lays out the controls, binds the menu
 * handlers and attaches the shared menu bar. Clicks are then passed on to the owner's onStartClass
 * or to the application object.
 */
#include "instructor/app/CourseChooser.h"

#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MessageDialog.h"
#include "instructor/app/MenuBar1.h"


using namespace fw::ui;

namespace {

// `helpHandled` is what the help item reports back (a window whose help item stands for its
// help button reports it as not handled).
void bindHelpItems(MenuHandlers &h, const QString &helpTopic, bool aboutItem, bool helpHandled = true)
{
    // The topic and the flag are captured by value because the handler runs after this function
    // has returned.
    h.onMenu(QStringLiteral("mnuVottleHelp"), [helpTopic, helpHandled] {
        // The service is looked up at each use, so it may be filled in after the window is built;
        // while it is empty, the item opens nothing but still returns helpHandled.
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

winCourseOpen::winCourseOpen(const QString &courseName, const QStringList &plugins)
    : Window(FrameKind::Document, 520, 230)
{
    setTitle(QStringLiteral("Vottle - ") + courseName);
    // Every row is placed relative to this offset, which keeps the controls below the menu bar.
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
    btnStartClass = add<PushButton>(QStringLiteral("btnStartClass"), 400, top + 130, 100, 28);
    btnStartClass->setCaption(QStringLiteral("Start class"));
    btnStartClass->setDefault(true);
    btnStartClass->Action = [this] {
        // Tested at click time, so the owner can set the callback after construction; until then a
        // click does nothing.
        if (onStartClass)
            onStartClass();
    };
    // With false for the About item, no handler for "mnuPackageInfo" is bound here.
    bindHelpItems(*this, QStringLiteral("winCourseOpen"), false);
    MenuBar1::instance().attach(this);
}

void winCourseOpen::setBaseStatus(const QString &text)
{
    // Replaces the previous status; the label has no text set until the first call.
    lblBase->setText(text);
}
