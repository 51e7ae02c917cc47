#include "instructor/courses/CourseWindows.h"

#include "instructor/app/App.h"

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
        const QString document = QString::fromLatin1(g.document);
        window.onMenu(QString::fromLatin1(g.item), [document] {
            App::instance().LaunchDoc(document);
            return true;
        });
    }
}

} // namespace CourseWindows
