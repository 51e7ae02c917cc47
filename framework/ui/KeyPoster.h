#pragma once
// Synthetic key presses for the application in front: one key event in the framework's
// virtual key codes (123 left arrow, 124 right arrow, ...), posted to the X server through its
// XTest extension. Nothing is posted under Wayland (without an X display the program runs
// on), without a display or without XTest; the result then says false.
//
// libX11 and libXtst are loaded when first needed, so the program runs without them.
#include <functional>

namespace fw::ui {

bool postKeyboardEvent(int charCode, int virtualKeyCode, bool keyDown);

// The X keysym of a virtual key code; 0 for a code with no key in the table.
unsigned long keysymForVirtualKey(int virtualKeyCode);

// Replaces the poster (tests record the events); an empty function restores XTest.
using KeyPosterFunction = std::function<bool(int charCode, int virtualKeyCode, bool keyDown)>;
void setKeyPoster(KeyPosterFunction poster);

} // namespace fw::ui
