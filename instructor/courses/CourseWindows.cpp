/*
 * Gives the course windows their common help, guide menu items and placement, all drawing on the
 * App instance.
 */
#include "instructor/courses/CourseWindows.h"

#include "framework/ui/Window.h"
#include "instructor/app/App.h"
#include "instructor/ui/modGraphics.h"

namespace CourseWindows {

void openHelp(const QString &topic)
{
    if (App::instance().services.showHelp)
        App::instance().services.showHelp(topic);
}

void bindGuideItems(fw::ui::MenuHandlers &window)
{
    const struct {
        const char *item;
        const char *document;
    } guides[] = {{"HelpOnlineSupport", "Support"}, {"HelpQuickStartGuide", "Quick"}, {"HelpUserGuide", "User"}};
    for (const auto &g : guides) {
        // Each handler keeps its own copy of the name, because it runs long after the loop has
        // ended.
        const QString document = QString::fromLatin1(g.document);
        window.onMenu(QString::fromLatin1(g.item), [document] {
            App::instance().LaunchDoc(document);
            return true;
        });
    }
}

void placeCourseDialog(fw::ui::Window &window)
{
    const App &app = App::instance();
    // Both coordinates must differ from -3000 for the corner to be used: a left of 120 with a top
    // of -3000 still centres the dialog.
    if (app.WinDebugOptionsLeft != -3000 && app.WinDebugOptionsTop != -3000) {
        window.setTop(app.WinDebugOptionsTop);
        window.setLeft(app.WinDebugOptionsLeft);
    } else {
        modGraphics::MoveToCenterScreenZero(window);
    }
}

} // namespace CourseWindows
