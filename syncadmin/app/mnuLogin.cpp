/*
 * Builds one menu bar, File before Edit, on the first call of instance() and attaches that same
 * object to whichever window is passed in.
 */
#include "syncadmin/app/mnuLogin.h"

#include "common/ui/StandardMenus.h"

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
    append(StandardMenus::FileMenu());
}

void mnuLogin::Untitled1()
{
    append(StandardMenus::EditMenu(false));
}

void attachMenuBar(fw::ui::Window &page, int width, int height)
{
    mnuLogin::instance().attach(&page);
    const int bar = fw::ui::MenuBar::barHeight();
    // Tops move relative to where they stand, so a second call for the same page would push its
    // content down twice.
    for (fw::ui::Control *c : page.controls())
        c->setTop(c->top() + bar);
    page.setMinimumSize(width, height + bar);
    page.setMaximumSize(width, height + bar);
    page.setHeight(height + bar);
}

} // namespace pontivoadmin
