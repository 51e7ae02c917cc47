#pragma once
// The round help button: drawn from fixed pictures of the program's resources
// ("PurpleHelpButton.png", "...Pushed.png", "...Disabled.png", with their masks), hit only
// where its mask is dark (red, green and blue each below 100). Action fires when the mouse
// is released over the pressed button, and on push() while the button is enabled.
#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"

class HelpButton : public fw::ui::Canvas {
    Q_OBJECT
public:
    explicit HelpButton(fw::ui::Window *window);

    // The window is active (the normal faces) or not (the disabled face).
    void Activate();
    void Deactivate();
    void push();
    bool isActivated() const { return activated; }
    bool isDown() const { return ButtonDown; }

    fw::ui::Event<void()> Action;
    // The user's own mouse handling; MouseDown returning true takes the whole click.
    fw::ui::Event<bool(int x, int y)> UserMouseDown;
    fw::ui::Event<void(int x, int y)> UserMouseDrag;
    fw::ui::Event<void(int x, int y)> UserMouseUp;

    void open() override;
    void paint(fw::ui::Graphics &g) override;
    bool mouseDown(int x, int y) override;
    void mouseDrag(int x, int y) override;
    void mouseUp(int x, int y) override;

    // The faces (for tests and for a program that ships other artwork).
    fw::ui::Picture normalFace, pushedFace, disabledFace;

protected:
    bool activated = false;
    bool ButtonDown = false;
    fw::ui::Picture clickMask;
    bool mouse_down_override = false;

private:
    bool onButton(int x, int y) const;
};
