#pragma once
// "Looking for the Base...": shown from the lost-base alert's "Retry" until the base takes
// commands again (or the alert comes back), over every window. Its dots grow while the base
// listens for another base on its frequency (the set-up's progress label points at them).
#include "framework/ui/Window.h"

namespace fw::ui {
class Label;
}

class winLookingForBase : public fw::ui::Window {
    Q_OBJECT
public:
    winLookingForBase();

    fw::ui::Label *lblText = nullptr;
    fw::ui::Label *lblDots = nullptr;
};
