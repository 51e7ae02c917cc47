/*
 * Keeps the program's one command bar, its factory and the open alert sheet in a single static
 * State that the setters fill and the other functions read.
 */
#include "instructor/ui/CommandBarLink.h"

#include "framework/ui/Window.h"

#include <QPointer>

namespace CommandBarLink {

namespace {
struct State {
    // QPointer turns null when its window is destroyed, so commandBar() then calls the factory
    // again instead of returning a dead pointer.
    QPointer<fw::ui::Window> bar;
    QPointer<fw::ui::Window> sheet;
    std::function<fw::ui::Window *()> factory;
};
State &state()
{
    static State s;
    return s;
}
} // namespace

fw::ui::Window *commandBar()
{
    State &s = state();
    if (!s.bar && s.factory)
        s.bar = s.factory();
    return s.bar;
}

fw::ui::Window *existingCommandBar() { return state().bar; }
void setCommandBar(fw::ui::Window *window) { state().bar = window; }
void setCommandBarFactory(std::function<fw::ui::Window *()> factory) { state().factory = std::move(factory); }

bool isCommandBar(const fw::ui::Window *window)
{
    return window != nullptr && window == state().bar.data();
}

fw::ui::Window *alertSheet() { return state().sheet; }
void setAlertSheet(fw::ui::Window *sheet) { state().sheet = sheet; }

} // namespace CommandBarLink
