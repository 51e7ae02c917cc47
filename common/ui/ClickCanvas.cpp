/*
 * Draws a button by filling a picture with the colour of its state and using the icon as that
 * picture's mask, and turns mouse events into value changes and Action. mouseDown, mouseUp and the
 * hover handlers all go through hit(), then ask for a repaint, and paint reads value, mMouseOver
 * and enabled() afresh. An Action handler may close the button, so the closing flag set by close()
 * is checked before anything is repainted afterwards.
 */
#include "common/ui/ClickCanvas.h"

#include "common/ui/Resources.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

using namespace fw::ui;

ClickCanvas::ClickCanvas(Window *window) : Canvas(window) {}

// A null picture is ignored, so the icon set earlier stays.
void ClickCanvas::setIcon(const Picture &picture)
{
    if (picture.isNull())
        return;
    // The button's own copy, on white so that transparent parts leave the button clear.
    Picture copy(picture.width(), picture.height(), 32);
    copy.graphics().setForeColor(Qt::white);
    copy.graphics().fillRect(0, 0, picture.width(), picture.height());
    copy.graphics().drawPicture(picture, 0, 0);
    mMaskedPic = copy;
    markForRepaint();
}

void ClickCanvas::setIcon(const QString &themePictureName) { setIcon(Resources::ThemePicture(QString(), themePictureName)); }

Picture ClickCanvas::icon() const { return mMaskedPic.isNull() ? Picture() : mMaskedPic.mask(true); }

bool ClickCanvas::containsPoint(int x, int y) const
{
    // The right and bottom edges are outside: left 10 and width 20 cover 10 to 29.
    return left() <= x && x < left() + width() && top() <= y && y < top() + height();
}

// The colour's name is built from the class, so a buttonClass of "Tool" asks for "ToolButton.1";
// the other states differ in the last digit.
QColor ClickCanvas::normalColor() const { return Resources::ThemeColour(QString(), buttonClass + QStringLiteral("Button.1")); }
QColor ClickCanvas::hiliteColor() const { return Resources::ThemeColour(QString(), buttonClass + QStringLiteral("Button.2")); }
QColor ClickCanvas::clickColor() const { return Resources::ThemeColour(QString(), buttonClass + QStringLiteral("Button.3")); }
QColor ClickCanvas::disabledColor() const { return Resources::ThemeColour(QString(), buttonClass + QStringLiteral("Button.4")); }

bool ClickCanvas::hit() const
{
    if (isSimpleRect)
        return true;
    // The pointer's position now, in the window's coordinates.
    const QPoint p = pointerPosition();
    // Taking off the window's origin brings the pointer into the space that left() and top() use.
    // The test is virtual, so a subclass with another shape changes clicks and hover together.
    return containsPoint(p.x() - window()->left(), p.y() - window()->top());
}

void ClickCanvas::markForRepaint()
{
    ++repaints;
    invalidate(false);
}

bool ClickCanvas::mouseDown(int, int)
{
    if (!enabled() || mode < 0 || !hit())
        return false;
    // A push button is on while held and a toggle flips at once. A latch waits for the release,
    // and from mode 3 up value is left alone.
    if (mode == 0)
        value = true;
    else if (mode == 1)
        value = !value;
    isRightClick = contextualClick();
    markForRepaint();
    return true;
}

void ClickCanvas::mouseDrag(int, int) { markForRepaint(); }

void ClickCanvas::mouseUp(int, int)
{
    if (hit()) {
        // A toggle needs nothing here since mouseDown has flipped it. In mode 0 value drops before
        // Action, so the handler sees the button released.
        if (mode == 0)
            value = false;
        else if (mode == 2)
            value = true;
        Action();
    } else {
        if (mode == 0)
            value = false;
        else if (mode == 1)
            value = !value;
        else if (mode == 2)
            value = true;
    }
    if (!closing)
        markForRepaint();
}

// A click made by code. Unlike mouseUp, it keeps value true while Action runs and drops it
// afterwards in mode 0.
void ClickCanvas::push()
{
    value = true;
    markForRepaint();
    Action();
    if (!closing) {
        if (mode == 0)
            value = false;
        markForRepaint();
    }
}

void ClickCanvas::updateMouseOver(bool entering)
{
    const QPoint p = pointerPosition();
    bool over = enabled() && hit();
    // The owner is asked just when the pointer is over an enabled button and a handler is
    // connected; the point is first made relative to the button.
    if (over && FalseMouseOver.isHandled()) {
        const int x = p.x() - window()->left() - left();
        const int y = p.y() - window()->top() - top();
        if (FalseMouseOver(x, y))
            over = false;
    }
    // Compared before the new state is stored, so that moving within the button does not repaint
    // it each time. The state is stored before the events, and their handlers see the new one.
    const bool changed = over != mMouseOver;
    mMouseOver = over;
    if (entering)
        MouseEnter();
    else
        MouseMove(0, 0);
    if (changed)
        markForRepaint();
}

void ClickCanvas::mouseEnter() { updateMouseOver(true); }
void ClickCanvas::mouseMove(int, int) { updateMouseOver(false); }

void ClickCanvas::mouseExit()
{
    const bool was = mMouseOver;
    mMouseOver = false;
    MouseExit();
    if (was)
        markForRepaint();
}

void ClickCanvas::open()
{
    applyTextStyle();
    // A picture set as backdrop becomes the icon and is then cleared, so that it serves as a
    // stencil and not as a background too.
    if (!backdrop().isNull()) {
        setIcon(backdrop());
        setBackdrop(Picture());
    }
    setEraseBackground(false);
    Open();
}

void ClickCanvas::close()
{
    // Set before the base class closes, so code returning from Action finds it.
    closing = true;
    Canvas::close();
}

void ClickCanvas::paint(Graphics &g)
{
    const int W = g.width();
    const int H = g.height();
    if (hasBorder) {
        if (hasBackColor) {
            g.setForeColor(backColor);
            g.fillRoundRect(0, 0, W, H, 8, 8);
        }
        g.setForeColor(Resources::ThemeColour(QString(), QStringLiteral("ControlBorder")));
        g.drawRoundRect(0, 0, W, H, 8, 8);
    }
    // Without an icon painting ends here: neither the dot nor the owner's Paint event follows.
    if (mMaskedPic.isNull())
        return;

    // At least one pixel each way, so a control of zero size still gets a picture.
    Picture pic(std::max(1, W), std::max(1, H), 32);
    // Pressed goes before mouse over, and the disabled colour below replaces either.
    QColor c = value ? clickColor() : (mMouseOver ? hiliteColor() : normalColor());
    if (!enabled())
        c = disabledColor();
    pic.graphics().setForeColor(c);
    pic.graphics().fillRect(0, 0, W, H);

    const int iw = mMaskedPic.width();
    const int ih = mMaskedPic.height();
    // What is drawn into the mask decides which parts of the colour fill show: white hides it,
    // dark lets it through.
    Picture mask = pic.mask(true);
    if (scale) {
        mask.graphics().drawPicture(mMaskedPic, 0, 0, W, H, 0, 0, iw, ih);
    } else {
        // The icon may not cover the whole area, so the rest is made white first.
        mask.graphics().setForeColor(Qt::white);
        mask.graphics().fillRect(0, 0, W, H);
        const int top = (H - ih) / 2;
        int x;
        // With the dot, 24 is added: an IconDX of 4 puts the icon at 28, clear of the dot, which
        // spans 7 to 19.
        if (IconAlign == 2)
            x = IconDX + (drawDot ? 24 : 0);
        else if (IconAlign == 3)
            x = W - iw - IconDX - (drawDot ? 24 : 0);
        else
            x = (W - iw) / 2;
        mask.graphics().drawPicture(mMaskedPic, x, top, iw, ih, 0, 0, iw, ih);
    }
    g.drawPicture(pic, 0, 0, W, H, 0, 0, W, H);

    if (drawDot) {
        g.setForeColor(QColor(110, 197, 80));
        g.fillOval(7, (H - 12) / 2, 12, 12);
    }
    // Raised last, so the owner draws on top of the icon and dot.
    Paint(g);
}
