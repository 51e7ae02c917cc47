#pragma once
// A self-drawn button: a picture (its icon) used as a stencil filled with the theme colour
// of the button's state (normal, mouse over, pressed, disabled), optionally inside a rounded
// border, with an optional green dot at its left. It acts as a push button (mode 0), a
// toggle (1), a latch (2), a click without state (3 and above) or a mere display (negative),
// and raises Action when clicked.
#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"

class ClickCanvas : public fw::ui::Canvas {
    Q_OBJECT
public:
    explicit ClickCanvas(fw::ui::Window *window);

    bool mMouseOver = false;
    bool mMouseDown = false;
    QString buttonClass;
    bool scale = false;
    bool value = false;
    int mode = 0;
    bool hasBorder = false;
    bool closing = false;
    bool hasBackColor = false;
    QColor backColor = Qt::black;
    bool isRightClick = false;
    int IconAlign = 1;
    int IconDX = 0;
    int IconDY = 0;
    bool drawDot = false;
    bool isSimpleRect = false;

    void setIcon(const fw::ui::Picture &picture);
    void setIcon(const QString &themePictureName);
    // The icon's mask layer; no picture when no icon was set.
    fw::ui::Picture icon() const;
    bool hasIcon() const { return !mMaskedPic.isNull(); }

    virtual bool containsPoint(int x, int y) const;
    virtual QColor normalColor() const;
    virtual QColor hiliteColor() const;
    virtual QColor clickColor() const;
    virtual QColor disabledColor() const;
    void push();

    // Events for the owner (Paint, MouseEnter, MouseExit, MouseMove and Open are the
    // canvas's own).
    fw::ui::Event<void()> Action;
    // True vetoes the mouse-over state (x, y in the button's coordinates).
    fw::ui::Event<bool(int x, int y)> FalseMouseOver;

    void open() override;
    void close() override;
    void paint(fw::ui::Graphics &g) override;
    bool mouseDown(int x, int y) override;
    void mouseDrag(int x, int y) override;
    void mouseUp(int x, int y) override;
    void mouseEnter() override;
    void mouseExit() override;
    void mouseMove(int x, int y) override;

    // Repaints asked for since the control was made (for tests).
    int repaints = 0;

private:
    bool hit() const;
    void markForRepaint();
    void updateMouseOver(bool entering);
    fw::ui::Picture mMaskedPic;
};
