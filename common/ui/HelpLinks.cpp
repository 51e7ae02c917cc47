/*
 * Passes web pages and guide files to the desktop and ties Help menu items to a document opener.
 * Both open functions return true at once on success; otherwise they show a message on the given
 * parent and then return false. handleGuideItems only registers handlers, so nothing opens until
 * an item is chosen.
 */
#include "common/ui/HelpLinks.h"

#include "common/ui/DialogUtils.h"
#include "framework/rt/Launch.h"
#include "framework/ui/MenuBar.h"

namespace HelpLinks {

bool openWebPage(const QString &address, fw::ui::Window *parent)
{
    if (fw::openUrl(address))
        return true;
    DialogUtils::MsgBox(QStringLiteral("The web page could not be opened: no web browser could be started on this "
                                       "computer (a web browser and \"xdg-open\" are needed).\n\nThe address is ")
                            + address,
                        parent);
    return false;
}

bool openGuide(const fw::FolderItem &guide, fw::ui::Window *parent)
{
    if (fw::launchDocument(guide))
        return true;
    DialogUtils::MsgBox(QStringLiteral("\"") + guide.name()
                            + QStringLiteral("\" could not be opened: no program that shows it could be started on "
                                             "this computer (a document viewer and \"xdg-open\" are needed).\n\nThe "
                                             "guide is ")
                            + guide.path(),
                        parent);
    return false;
}

void handleGuideItems(fw::ui::MenuHandlers &window, const QStringList &items,
                      const std::function<void(const QString &keyword)> &openDocument)
{
    static const QList<std::pair<QString, QString>> kKeywords{{QStringLiteral("mnuUserGuide"), QStringLiteral("User")},
                                                             {QStringLiteral("mnuQuickStartGuide"), QStringLiteral("Quick")},
                                                             {QStringLiteral("mnuOnlineSuport"), QStringLiteral("Support")}};
    for (const auto &[item, keyword] : kKeywords) {
        // Only items the caller lists get a handler; a listed name that is not in the table is
        // ignored.
        if (!items.contains(item))
            continue;
        // The handler can run after this function has returned, so it keeps its own copies of the
        // opener and the keyword. The keyword is copied by name because C++ before C++20 cannot
        // capture a structured binding directly.
        window.onMenu(item, [openDocument, keyword = keyword] {
            openDocument(keyword);
            return true;
        });
    }
}

} // namespace HelpLinks
