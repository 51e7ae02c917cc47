/*
 * Gives a window a common look and behaviour: it fades, is dragged by its face, shrinks to a
 * narrow strip, and draws its boxes and the frames round groups of controls. Mouse events arrive
 * through eventFilter and set the target opacity, which all these windows share; each window keeps
 * its own alpha, and NeedsUpdate moves it one step towards the target. The windows also share one
 * FadeTimer, so a window must leave its update list before it goes. Drawing the minimise box and
 * testing for hits both use boxOrigin, which keeps them in step.
 */
#include "instructor/ui/FadeWindow.h"

#include "common/ui/Resources.h"
#include "framework/ui/Control.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "instructor/ui/UIDeclares.h"

#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <limits>

using fw::ui::Graphics;

namespace {

const QColor kFace(237, 237, 237);

struct ClassState {
    float desiredAlpha = 1.0f;
    std::unique_ptr<FadeTimer> timer;
    std::function<bool()> pollRunning;
};
ClassState &cls()
{
    static ClassState s;
    return s;
}

} // namespace

FadeWindow::FadeWindow(fw::ui::FrameKind frame, int width, int height, bool visible)
    : Window(frame, width, height), layoutVisible_(visible)
{
    setHasBackColor(false);
    // Without tracking, Qt reports moves only while a button is held, and the boxes would not
    // react to a hovering pointer.
    widget()->setMouseTracking(true);
    widget()->installEventFilter(this);
}

FadeWindow::~FadeWindow()
{
    // Looks at the timer directly, as uiTimer() would create one just to remove a window from it.
    if (cls().timer)
        cls().timer->removeFromUpdateList(this);
}

double FadeWindow::desiredAlpha() { return cls().desiredAlpha; }

void FadeWindow::setDesirredAlpha(float value)
{
    cls().desiredAlpha = value;
    // The test is against this window's own opacity, so a window still on its way is put up for
    // updates even when the target stays the same.
    if (value != alpha)
        requestUIUpdates();
}

bool FadeWindow::NeedsUpdate()
{
    bool changed = false;
    float d = cls().desiredAlpha - alpha;
    if (d != 0.0f) {
        // Fades in faster than out: from 0 to 1 takes about 13 steps (twelve of 0.08 and a last of
        // 0.04), from 1 down to 0.2 about 16 of 0.05. A gap smaller than the limit is closed in
        // one step.
        d = std::clamp(d, -0.05f, 0.08f);
        alpha = alpha + d;
        UIDeclares::SetAlpha(*this, alpha);
        changed = true;
    }
    const bool wanted = UIUpdate();
    return wanted || changed;
}

FadeTimer &FadeWindow::uiTimer()
{
    if (!cls().timer)
        cls().timer = std::make_unique<FadeTimer>();
    return *cls().timer;
}

void FadeWindow::resetClassState()
{
    cls().desiredAlpha = 1.0f;
    cls().timer.reset();
}

void FadeWindow::setPollRunning(std::function<bool()> running) { cls().pollRunning = std::move(running); }

void FadeWindow::Open()
{
    // Opacity goes to 0 before show(), or the window could flash up at full strength before fading
    // in.
    if (fadeUp) {
        alpha = 0.0f;
        UIDeclares::SetAlpha(*this, alpha);
    }
    if (layoutVisible_)
        show();
    onOpen();
    if (!visible())
        return;
    setDesirredAlpha(1.0f);
    requestUIUpdates();
    if (floater) {
        // The left edge is noted in case the two calls below shift the window, and is put back
        // only when it has moved.
        const int notedLeft = left();
        UIDeclares::SetLevel(*this, 51);
        UIDeclares::MakeFloat(*this, true);
        if (left() != notedLeft)
            setLeft(notedLeft);
    }
}

void FadeWindow::Close()
{
    uiTimer().removeFromUpdateList(this);
    onClose();
}

void FadeWindow::Paint(Graphics &g)
{
    g.setForeColor(kFace);
    g.fillRect(0, 0, g.width(), g.height());
    onPaint(g);
    g.setForeColor(kFace);
    // Drawn after onPaint() so that the face colour covers content on the outer edge; the boxes
    // and borders follow so that they stay on top.
    g.drawRect(0, 0, width(), height());
    sideBar = false;
    drawCloseBox(g);
    drawMinimiseBox(g);
    drawBorders(g);
}

void FadeWindow::Resized()
{
    // Control positions may have changed with the size, so the groups are thrown away and
    // collected again at the next borders() call.
    mBorders.reset();
    onResized();
}

// ---- boxes --------------------------------------------------------------------------------

QPoint FadeWindow::boxOrigin(int place, int width, int height) const
{
    // The box sits in the last 15 pixels of the width: at width 200 x is int(189.5) = 189, and at
    // the minimised width of 15 it is 4, so the 6 pixel box still fits in the strip. Place 2 is at
    // the bottom, any other at the top.
    const int x = int(width - 15 + 4.5);
    const int y = place == 2 ? height - 12 : 6;
    return {x, y};
}

bool FadeWindow::containsPoint(int left, int top, int width, int height, int x, int y) const
{
    // -10000 stands for the pointer's present place, turned from screen to window coordinates;
    // drawMinimiseBox passes it because a paint brings no mouse position.
    if (x == -10000 || y == -10000) {
        const QPoint p = fw::ui::pointerPosition();
        if (x == -10000)
            x = p.x() - this->left();
        if (y == -10000)
            y = p.y() - this->top();
    }
    return left <= x && x < left + width && top <= y && y < top + height;
}

bool FadeWindow::triggersBox(int place, int x, int y) const
{
    if (place < 1)
        return false;
    const QPoint o = boxOrigin(place, width(), height());
    return containsPoint(o.x(), o.y(), 6, 6, x, y);
}

bool FadeWindow::triggersCloseBox(int x, int y) const { return triggersBox(closeBoxType, x, y); }

void FadeWindow::drawMinimiseBox(Graphics &g)
{
    if (minBoxType < 1)
        return;
    const QColor backdrop = Resources::ThemeColour(QString(), QStringLiteral("WindowBackDrop"));
    const QColor border = Resources::ThemeColour(QString(), QStringLiteral("WindowBorder"));
    const QColor fill = sideBar ? backdrop : border;
    const QColor mark = sideBar ? border : backdrop;
    const QPoint o = boxOrigin(minBoxType, g.width(), g.height());
    g.setForeColor(fill);
    g.fillRect(o.x(), o.y(), 6, 6);
    g.setForeColor(mark);
    if (triggersBox(minBoxType, -10000, -10000)) {
        g.fillOval(o.x() + 1, o.y() + 1, 4, 4);
    } else {
        g.drawLine(o.x(), o.y() + 2, o.x() + 5, o.y() + 2);
        g.drawLine(o.x(), o.y() + 3, o.x() + 5, o.y() + 3);
    }
}

// ---- mouse --------------------------------------------------------------------------------

bool FadeWindow::mouseDown(int x, int y)
{
    if (triggersCloseBox(x, y)) {
        close();
        return true;
    }
    if (triggersBox(minBoxType, x, y)) {
        // While a poll runs the minimise box does nothing; false leaves the press unhandled and
        // starts no drag.
        if (cls().pollRunning && cls().pollRunning())
            return false;
        toggleMinimise();
        return true;
    }
    if (x < 0 || y < 0 || x > width() || y > height())
        return false;
    mouseStartX = x;
    mouseStartY = y;
    return true;
}

void FadeWindow::mouseDrag(int x, int y)
{
    // The coordinates are relative to the window, which moves with the pointer, so the start point
    // is not updated: pressed at x 40 and now at 47, the window shifts by 7 and the pointer is
    // over 40 again.
    const int dx = x - mouseStartX;
    const int dy = y - mouseStartY;
    setBounds(left() + dx, top() + dy, width(), height());
    // Dragging the face is the teacher moving the window: the window hears of it as of any move.
    if (dx != 0 || dy != 0)
        Moved();
}

void FadeWindow::mouseEnter() { setDesirredAlpha(1.0f); }

void FadeWindow::mouseExit()
{
    if (fadeOut)
        setDesirredAlpha(0.2f);
}

void FadeWindow::mouseMove(int x, int y)
{
    // The boxes are drawn in the next paint pass (Qt paints only there).
    if (minBoxType > 0 || closeBoxType > 0)
        refresh(false);
    onMouseMove(x, y);
}

bool FadeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            const QPoint p = e->position().toPoint();
            dragging_ = mouseDown(p.x(), p.y());
            return dragging_;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            const QPoint p = e->position().toPoint();
            if (dragging_ && (e->buttons() & Qt::LeftButton))
                mouseDrag(p.x(), p.y());
            else
                mouseMove(p.x(), p.y());
            return false;
        }
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        case QEvent::Enter: mouseEnter(); break;
        case QEvent::Leave: mouseExit(); break;
        default: break;
        }
    }
    return Window::eventFilter(watched, event);
}

// ---- minimising ---------------------------------------------------------------------------

void FadeWindow::toggleMinimise()
{
    int newWidth = 0;
    if (!minState_) {
        MinState state;
        state.width = width();
        newWidth = 15;
        if (minWidth() > newWidth)
            setMinimumSize(newWidth, minHeight());
        for (fw::ui::Control *c : controls()) {
            if (c->name().compare(QLatin1String("PagePanel2"), Qt::CaseInsensitive) != 0)
                continue;
            // Visibility is noted for each control, so one that was already hidden stays hidden
            // when the window expands.
            state.hidden.emplace_back(c, c->visible());
            c->setVisible(false);
        }
        minState_ = std::move(state);
    } else {
        newWidth = minState_->width;
        for (auto &[c, wasVisible] : minState_->hidden)
            c->setVisible(wasVisible);
        minState_.reset();
    }
    if (UIDeclares::SmoothMovement(*this, top(), left(), newWidth, height()))
        refresh(true);
}

// ---- border groups ------------------------------------------------------------------------

const std::vector<FadeWindow::BorderGroup> &FadeWindow::borders()
{
    if (!mBorders) {
        // Filled before defineBorders() runs, because addBorder() calls borders() itself and would
        // otherwise start the definition again without end.
        mBorders.emplace();
        defineBorders();
    }
    return *mBorders;
}

void FadeWindow::addBorder(fw::ui::Control *control, std::optional<int> group)
{
    // Without a group id the control gets a new group, one below the lowest so far: after 0 comes
    // -1.
    const int g = group.value_or(mMinGroupID - 1);
    if (g < mMinGroupID)
        mMinGroupID = g;
    borders();
    auto it = std::find_if(mBorders->begin(), mBorders->end(), [g](const BorderGroup &b) { return b.group == g; });
    if (it == mBorders->end()) {
        mBorders->push_back(BorderGroup{g, {}, {}, {}, {}, {}});
        it = std::prev(mBorders->end());
    }
    BorderGroup &b = *it;
    if (std::find(b.controls.begin(), b.controls.end(), control) == b.controls.end())
        b.controls.push_back(control);
    int l = b.left.value_or(10000), t = b.top.value_or(10000);
    int w = b.width.value_or(-10000), h = b.height.value_or(-10000);
    if (control->left() < l)
        l = control->left();
    if (control->top() < t)
        t = control->top();
    if (control->left() + control->width() - l > w)
        w = control->left() + control->width() - l;
    if (control->top() + control->height() - t > h)
        h = control->top() + control->height() - t;
    b.left = l;
    b.top = t;
    b.width = w;
    b.height = h;
}

void FadeWindow::drawBorders(Graphics &g)
{
    const QColor colour = Resources::ThemeColour(QString(), QStringLiteral("ControlBorder"));
    for (const BorderGroup &b : borders()) {
        const int l = b.left.value_or(10000), t = b.top.value_or(10000);
        const int w = b.width.value_or(-10000), h = b.height.value_or(-10000);
        g.setForeColor(colour);
        g.drawRoundRect(l - borderBorder, t - borderBorder, w + 2 * borderBorder, h + 2 * borderBorder, 8, 8);
    }
}

void FadeWindow::clampToScreenBounds(fw::ui::Window &window)
{
    const int count = fw::ui::screenCount();
    if (count < 1)
        return;
    // The bounds enclose all screens: 0 to 1920 and 1920 to 3200 give 0 to 3200, so a window 300
    // wide at 3000 moves to 2900.
    const fw::ui::ScreenInfo s0 = fw::ui::screen(0);
    int left = s0.availableLeft, top = s0.availableTop;
    int right = s0.availableLeft + s0.availableWidth, bottom = s0.availableTop + s0.availableHeight;
    for (int i = 1; i < count; ++i) {
        const fw::ui::ScreenInfo s = fw::ui::screen(i);
        left = std::min(left, s.availableLeft);
        top = std::min(top, s.availableTop);
        right = std::max(right, s.availableLeft + s.availableWidth);
        bottom = std::max(bottom, s.availableTop + s.availableHeight);
    }
    if (window.left() < left)
        window.setLeft(left);
    if (window.top() < top)
        window.setTop(top);
    // Right and bottom are set last and win: a window larger than the area keeps those edges in
    // view while its left and top stick out.
    if (window.left() + window.width() > right)
        window.setLeft(right - window.width());
    if (window.top() + window.height() > bottom)
        window.setTop(bottom - window.height());
}
