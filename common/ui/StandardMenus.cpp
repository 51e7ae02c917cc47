/*
 * Builds the menu trees item by item, in display order, and hands ownership of each tree to the
 * caller. Each command pairs an internal name with a caption, where & marks the access key.
 */
#include "common/ui/StandardMenus.h"

using fw::ui::MenuItem;

namespace StandardMenus {

std::unique_ptr<MenuItem> EditMenu(bool withQuit)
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
    // Name, shortcut and kind match the Quit item of FileMenu(), so a bar that holds both menus
    // should pass false here to have Quit once.
    if (withQuit)
        m->append(QStringLiteral("FileQuit"), QStringLiteral("Quit"), QStringLiteral("Cmd+Q"), MenuItem::Kind::Quit);
    return m;
}

std::unique_ptr<MenuItem> FileMenu()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    m->append(QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"), MenuItem::Kind::Quit);
    return m;
}

} // namespace StandardMenus
