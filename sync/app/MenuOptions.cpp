#include "sync/app/MenuOptions.h"

using fw::ui::MenuItem;

namespace pontivo {

MenuOptions::MenuOptions()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

MenuOptions &MenuOptions::instance()
{
    static MenuOptions bar;
    return bar;
}

void MenuOptions::Untitled0()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    m->append(QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"), MenuItem::Kind::Quit);
    append(std::move(m));
}

void MenuOptions::Untitled1()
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
    append(std::move(m));
}

void MenuOptions::Untitled2()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("mnuTools"), QStringLiteral("Tools"));
    m->append(QStringLiteral("mnuOptions"), QStringLiteral("Options"));
    append(std::move(m));
}

} // namespace pontivo
