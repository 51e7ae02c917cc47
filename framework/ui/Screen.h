#pragma once
// Screens, the pointer, the system beep and the application's cursor. Tests can replace the
// screens and the pointer position with fixed values.
#include "framework/ui/Control.h"

#include <QPoint>
#include <optional>
#include <vector>

namespace fw::ui {

struct ScreenInfo {
    int left = 0, top = 0, width = 0, height = 0;
    int availableLeft = 0, availableTop = 0, availableWidth = 0, availableHeight = 0;
};

// Attached screens, the primary (main) screen first.
int screenCount();
ScreenInfo screen(int index);
void setScreensOverride(std::optional<std::vector<ScreenInfo>> screens);

// The pointer's position in global coordinates.
QPoint pointerPosition();
void setPointerOverride(std::optional<QPoint> position);

// The system alert sound; the count of beeps since start serves tests.
void beep();
int beepCount();

// The application's cursor for every window (Arrow restores the controls' own).
void setApplicationCursor(MouseCursor c);

// Lets the event loop run pending events for up to ms milliseconds (fw::doEvents: the time
// is the current clock's, so on a virtual clock it passes without a real wait).
void doEvents(int ms = 0);

} // namespace fw::ui
