#include "common/ui/HelpLinks.h"

#include "common/ui/DialogUtils.h"
#include "framework/rt/Launch.h"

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

} // namespace HelpLinks
