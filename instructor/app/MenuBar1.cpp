/*
 * Builds the two default menus in the constructor, which fixes their order as Edit then Help;
 * items carry only a name, a caption and at most a shortcut.
 */
#include "instructor/app/MenuBar1.h"

#include "common/ui/StandardMenus.h"

using fw::ui::MenuItem;

MenuBar1::MenuBar1()
{
    EditMenu();
    mnuHelp();
}

MenuBar1 &MenuBar1::instance()
{
    // C++ constructs a local static once, even when several threads make the first call.
    static MenuBar1 bar;
    return bar;
}

void MenuBar1::EditMenu() { append(StandardMenus::EditMenu()); }

void MenuBar1::mnuHelp()
{
    // Separators get distinct names too, as items are identified by name.
    auto m = std::make_unique<MenuItem>(QStringLiteral("mnuHelp"), QStringLiteral("Help"));
    m->append(QStringLiteral("mnuVottleHelp"), QStringLiteral("Vottle Help"), QStringLiteral("Cmd+?"));
    m->appendSeparator(QStringLiteral("UntitledSeparator"));
    m->append(QStringLiteral("HelpQuickStartGuide"), QStringLiteral("Quick Start Guide"));
    m->append(QStringLiteral("HelpUserGuide"), QStringLiteral("User Guide"));
    m->append(QStringLiteral("HelpOnlineSupport"), QStringLiteral("Online Support"));
    m->appendSeparator(QStringLiteral("UntitledSeparator0"));
    m->append(QStringLiteral("mnuPackageInfo"), QStringLiteral("About Vottle"));
    append(std::move(m));
}
