#include "gradebook/app/MenuBar1.h"

using fw::ui::MenuItem;

namespace gradebook {

MenuBar1::MenuBar1()
{
    EditMenu();
    mnuHelp();
}

MenuBar1 &MenuBar1::instance()
{
    static MenuBar1 bar;
    return bar;
}

void MenuBar1::EditMenu()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    m->append(QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"));
    m->appendSeparator(QStringLiteral("UntitledMenu1"));
    m->append(QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"));
    m->append(QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"));
    m->append(QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"));
    m->append(QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    m->appendSeparator(QStringLiteral("UntitledMenu0"));
    m->append(QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Cmd+A"));
    m->append(QStringLiteral("FileQuit"), QStringLiteral("Quit"), QStringLiteral("Cmd+Q"), MenuItem::Kind::Quit);
    append(std::move(m));
}

void MenuBar1::mnuHelp()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("mnuHelp"), QStringLiteral("Help"));
    m->append(QStringLiteral("mnuRef"), QStringLiteral("Scorva Help"));
    m->appendSeparator(QStringLiteral("UntitledSeparator"));
    m->append(QStringLiteral("mnuUserGuide"), QStringLiteral("User Guide"));
    m->append(QStringLiteral("mnuOnlineSuport"), QStringLiteral("Online Support"));
    m->appendSeparator(QStringLiteral("UntitledSeparator1"));
    m->append(QStringLiteral("HelpCheckforVottleUpdates"), QStringLiteral("Check for Vottle Updates"));
    m->appendSeparator(QStringLiteral("UntitledSeparator0"));
    m->append(QStringLiteral("mnuPackageInfo"), QStringLiteral("About Scorva"));
    append(std::move(m));
}

} // namespace gradebook
