#pragma once
// "Looking for the Base...": shown from the lost-base alert's "Retry" until the base takes
// commands again (or the alert comes back), over every window. Dots follow its first line
// while the base listens for another base on its frequency (the set-up's progress label is
// that line meanwhile).
#include "framework/ui/Window.h"

namespace fw::ui {
class Label;
}

class winLookingForBase : public fw::ui::Window {
    Q_OBJECT
public:
    winLookingForBase();

    fw::ui::Label *lblText = nullptr;
    fw::ui::Label *lblNote = nullptr;
};
