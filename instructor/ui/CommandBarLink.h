#pragma once
// How the dialogs and placement code of this program reach the floating command bar without
// depending on its window class: the command bar registers itself (or a factory that makes
// it on first use), and the alert sheet that is open on it is kept here as its
// winAlertShhhheet.
#include <functional>

namespace fw::ui {
class Window;
}

namespace CommandBarLink {

// The program's command bar; made by the factory on first use when one is registered,
// nullptr otherwise.
fw::ui::Window *commandBar();
// The command bar if it exists now (never creates it).
fw::ui::Window *existingCommandBar();
void setCommandBar(fw::ui::Window *window);
void setCommandBarFactory(std::function<fw::ui::Window *()> factory);
bool isCommandBar(const fw::ui::Window *window);

// frmCommand.winAlertShhhheet: the demographics sheet open on the command bar, or nullptr.
fw::ui::Window *alertSheet();
void setAlertSheet(fw::ui::Window *sheet);

} // namespace CommandBarLink
