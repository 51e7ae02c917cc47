#include "syncadmin/app/mnuLogin.h"

#include "framework/ui/Control.h"
#include "framework/ui/Window.h"

using fw::ui::MenuItem;

namespace pontivoadmin {

mnuLogin::mnuLogin()
{
    Untitled0();
    Untitled1();
}

mnuLogin &mnuLogin::instance()
{
    static mnuLogin bar;
    return bar;
}

void mnuLogin::Untitled0()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    m->append(QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"), MenuItem::Kind::Quit);
    append(std::move(m));
}

void mnuLogin::Untitled1()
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

void attachMenuBar(fw::ui::Window &page, int width, int height)
{
    mnuLogin::instance().attach(&page);
    const int bar = fw::ui::MenuBar::barHeight();
    for (fw::ui::Control *c : page.controls())
        c->setTop(c->top() + bar);
    page.setMinimumSize(width, height + bar);
    page.setMaximumSize(width, height + bar);
    page.setHeight(height + bar);
}

} // namespace pontivoadmin
