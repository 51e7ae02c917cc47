/*
 * Builds one menu bar, Edit followed by Help, that windows attach to themselves. The items carry
 * no actions here, only the names by which windows handle them.
 */
#include "gradebook/app/MenuBar1.h"

#include "common/ui/StandardMenus.h"

using fw::ui::MenuItem;

namespace gradebook {

MenuBar1::MenuBar1()
{
    EditMenu();
    mnuHelp();
}

MenuBar1 &MenuBar1::instance()
{
    // Built on the first call and kept until the program ends, so all windows get the same bar.
    static MenuBar1 bar;
    return bar;
}

void MenuBar1::EditMenu() { append(StandardMenus::EditMenu()); }

void MenuBar1::mnuHelp()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("mnuHelp"), QStringLiteral("Help"));
    // The first text is the name handlers go by, the second the visible caption; changing a name
    // means changing its handlers too.
    m->append(QStringLiteral("mnuRef"), QStringLiteral("Scorva Help"));
    m->appendSeparator(QStringLiteral("UntitledSeparator"));
    m->append(QStringLiteral("mnuUserGuide"), QStringLiteral("User Guide"));
    m->append(QStringLiteral("mnuOnlineSuport"), QStringLiteral("Online Support"));
    m->appendSeparator(QStringLiteral("UntitledSeparator1"));
    m->append(QStringLiteral("HelpCheckforVottleUpdates"), QStringLiteral("Check for Vottle Updates"));
    m->appendSeparator(QStringLiteral("UntitledSeparator0"));
    m->append(QStringLiteral("mnuPackageInfo"), QStringLiteral("About Scorva"));
    // Ownership passes to the bar, so m must not be used after this.
    append(std::move(m));
}

} // namespace gradebook
