#pragma once
// Window services of the instructor program, over Qt:
//  - levels: a window with a level above 0 stays above other applications' windows
//    (Qt::WindowStaysOnTopHint); among such windows a higher level stays above a lower one
//    (the question window at 52 above the others at 51): whenever one of them is shown or
//    activated they are raised again in order of level;
//  - floating: bit 0x200 of a window's attributes makes it take no focus when shown or
//    clicked (Qt::WindowDoesNotAcceptFocus, Qt::WA_ShowWithoutActivating); bit 0x04000000
//    would let the window hide while the program is not in front, and is always cleared;
//  - transparency: the window's opacity. A window manager without a compositor cannot show
//    it; the window then stays opaque, silently;
//  - SmoothMovement: an animated move and resize that always ends exactly at the target;
//  - PostKeyboardEvent: a key press or release delivered to the focused widget of this
//    program (X11 offers no portable way to type into another program without XTest).
#include <QString>
#include <vector>

namespace fw::ui {
class Window;
}

namespace UIDeclares {

inline constexpr unsigned kNoActivatesAttribute = 0x200;
inline constexpr unsigned kHidesWhenInactiveAttribute = 0x04000000;

// True: set 0x200 and clear 0x04000000; false: only clear 0x04000000. A failure is logged
// ("SetNoActivates err=" and the code) and never shown: it would open a message on every
// window that opens.
void MakeFloat(fw::ui::Window &window, bool floatFlag);
void SetAlpha(fw::ui::Window &window, float alpha);
void SetLevel(fw::ui::Window &window, int level);
// Moves and resizes the window to the target (content coordinates) in animated steps, then
// sets the target exactly and repaints. Returns when done (true), or, as soon as a step finds
// the window destroyed (the steps run the events, which may close and delete it), false: the
// caller touches nothing of the window then.
bool SmoothMovement(fw::ui::Window &window, int top, int left, int width, int height);
// virtualKey: 123 left, 124 right, 125 down, 126 up, 36 Return, 53 Escape, 48 Tab,
// 49 space, 51 Backspace; other keys are taken from the character code.
void PostKeyboardEvent(int charCode, int virtualKey, bool keyDown);

// The attribute bits and level a window has been given here.
unsigned attributes(const fw::ui::Window &window);
int level(const fw::ui::Window &window);
// The open windows with a level above 0, lowest level first (the order in which they are
// raised; the last is in front).
std::vector<fw::ui::Window *> levelOrder();
// Animation length in ms (0: no steps) and, for tests, a status that MakeFloat reports as
// the system's answer (0: success).
void setAnimationDuration(int ms);
void setMakeFloatStatusForTests(int status);

} // namespace UIDeclares

namespace WindowExtensions {
// No effect: the window order does not change.
void BringToFront(fw::ui::Window &window);
void BringToFrontNoFlash(fw::ui::Window &window);
} // namespace WindowExtensions
