/*
 * Draws a round button from masked pictures and turns mouse clicks into Action. open prepares the
 * faces and the click mask that painting and hit testing then rely on. A press goes first to the
 * user's own handler; if that takes it, the drag and release go to the user's handlers too,
 * otherwise ButtonDown follows the pointer and decides at release whether Action fires.
 */
#include "common/ui/HelpButton.h"

#include "framework/ui/Graphics.h"

using fw::ui::Picture;

namespace {
// A copy of the face with the mask applied (the shared resource picture stays untouched).
Picture masked(const Picture &face, const Picture &mask)
{
    if (face.isNull())
        return {};
    Picture out(face.width(), face.height(), 32);
    out.graphics().drawPicture(face, 0, 0);
    if (!mask.isNull())
        out.mask(true).graphics().drawPicture(mask, 0, 0);
    return out;
}
} // namespace

HelpButton::HelpButton(fw::ui::Window *window) : Canvas(window) {}

void HelpButton::open()
{
    const Picture mask = Picture::named(QStringLiteral("PurpleHelpButtonMask.png"));
    const Picture disabledMask = Picture::named(QStringLiteral("PurpleHelpButtonDisabledMask.png"));
    normalFace = masked(Picture::named(QStringLiteral("PurpleHelpButton.png")), mask);
    pushedFace = masked(Picture::named(QStringLiteral("PurpleHelpButtonPushed.png")), mask);
    disabledFace = masked(Picture::named(QStringLiteral("PurpleHelpButtonDisabled.png")), disabledMask);
    activated = true;
    if (!mask.isNull()) {
        // Without a mask picture clickMask stays null and onButton refuses every point, so only
        // push can then fire Action.
        clickMask = Picture(mask.width(), mask.height(), 32);
        clickMask.graphics().drawPicture(mask, 0, 0);
    }
    Canvas::open();
}

bool HelpButton::onButton(int x, int y) const
{
    // The bounds are checked before the pixel is read. A pixel of (99, 99, 99) counts as the
    // button, one of (100, 0, 0) does not.
    if (clickMask.isNull() || x < 0 || y < 0 || x >= clickMask.width() || y >= clickMask.height())
        return false;
    const QColor c = clickMask.pixel(x, y);
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

bool HelpButton::mouseDown(int x, int y)
{
    // Cleared at each press, so a click taken by the user's handler does not divert the next one.
    mouse_down_override = false;
    if (UserMouseDown.isHandled() && UserMouseDown(x, y)) {
        mouse_down_override = true;
        return true;
    }
    if (onButton(x, y)) {
        ButtonDown = true;
        invalidate(false);
        return true;
    }
    return false;
}

void HelpButton::mouseDrag(int x, int y)
{
    if (mouse_down_override) {
        UserMouseDrag(x, y);
        return;
    }
    // Leaving the shape releases the button and coming back presses it again; a repaint is asked
    // for only when that state flips.
    const bool over = x >= 0 && x < width() && y >= 0 && y < height() && onButton(x, y);
    if (over != ButtonDown) {
        ButtonDown = over;
        invalidate(false);
    }
}

void HelpButton::mouseUp(int x, int y)
{
    if (mouse_down_override) {
        UserMouseUp(x, y);
        return;
    }
    // ButtonDown is still true while Action runs; a release off the shape finds it false and does
    // nothing but repaint.
    if (ButtonDown)
        Action();
    ButtonDown = false;
    invalidate(false);
}

void HelpButton::paint(fw::ui::Graphics &g)
{
    const Picture &face = (activated && enabled()) ? (ButtonDown ? pushedFace : normalFace) : disabledFace;
    if (!face.isNull())
        g.drawPicture(face, 0, 0);
}

void HelpButton::Activate()
{
    activated = true;
    const bool wasVisible = visible();
    setVisible(false);
    setVisible(wasVisible);
    invalidate(false);
}

void HelpButton::Deactivate()
{
    activated = false;
    invalidate(false);
}

void HelpButton::push()
{
    if (!enabled())
        return;
    ButtonDown = true;
    invalidate(false);
    Action();
    ButtonDown = false;
    invalidate(false);
}
