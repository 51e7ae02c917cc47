/*
 * Turns drags, method calls and layout changes into a bar position, then moves, resizes, centres
 * or hides the attached controls to match. Setup happens once in initializeSmartSplitter, which
 * many methods call first so that they also work before open. assignLimits refreshes the range
 * from the outermost attached controls, moveDistance picks the position within it, and
 * adjustAttachedControls applies the distance to entries_. proportionValue is updated on each pass
 * through moveDistance, so behave can put the bar back at the same share of a changed range.
 */
#include "gradebook/widgets/SmartSplitter.h"

#include "gradebook/widgets/CanvasSmartSplitterDebugger.h"

#include "framework/ui/FormControls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Panels.h"
#include "framework/ui/RadioButton.h"
#include "framework/ui/Window.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace fw::ui;

namespace gradebook {

namespace {

// Marks a MinLimit that was zero before opening. assignLimits and moveDistance turn it into 0
// before they calculate with it.
constexpr int notGiven = 9999;

QColor grey(double brightness)
{
    const double v = std::clamp(brightness, 0.0, 1.0);
    return QColor::fromHsvF(0, 0, float(v));
}

// Brightness in percent, by row and then column. A negative entry is a pixel that drawDimple
// leaves undrawn.
const double dimpleEnabled[5][5] = {{-1, 49, 9, 48, -1},
                                    {48, 2, 22, 29, 56},
                                    {11, 37, 64, 75, 65},
                                    {57, 64, 100, 100, 83},
                                    {-1, 75, 96, 84, -1}};
const double dimpleDisabled[5][5] = {{-1, 62, 42, 62, -1},
                                     {61, 38, 48, 51, 65},
                                     {44, 57, 71, 76, 72},
                                     {67, 70, 88, 89, 80},
                                     {-1, 77, 87, 81, -1}};

// The proportion of a position in a range; 0 for a range of no width.
double proportionOf(int position, int low, int high)
{
    // Subtracting in 64 bits keeps limits far apart from overflowing int. Position 300 between 100
    // and 500 gives 200 / 400 = 0.5.
    const long long span = (long long)high - low;
    if (span == 0)
        return 0;
    return double((long long)position - low) / double(span);
}

} // namespace

// Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and stops at the ends of int,
// because converting a double outside that range is undefined. NaN and infinity give the fallback.
int toPixels(double value, int fallback)
{
    if (!std::isfinite(value))
        return fallback;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(t);
}

SmartSplitter::SmartSplitter(Window *window) : Canvas(window)
{
    // Keeps the bar from taking the keyboard focus away from the control in use.
    setAcceptFocus(false);
}

SmartSplitter::~SmartSplitter() = default;

// ---- life cycle --------------------------------------------------------------------------

int SmartSplitter::windowExtent() const { return isVertical_ ? window()->width() : window()->height(); }

// Runs its body once. The second flag is needed because setHandleType, attachNearbyControls and
// attach, all reached from here, call this method again before it has finished.
void SmartSplitter::initializeSmartSplitter()
{
    if (initializedSmartSplitter || initializingSmartSplitter)
        return;
    initializingSmartSplitter = true;
    // The shape decides the direction: a bar taller than wide is vertical and moves left and
    // right. SwapOrientation reverses this for a bar whose shape misleads. It must be settled
    // before the cursor, limits and handle, which all depend on it.
    isVertical_ = width() < height();
    // Zero counts as "not set". A value given before opening is kept, while a missing one is later
    // worked out from the attached controls or the window.
    maxLimitPropSet = MaxLimit != 0;
    minLimitPropSet = MinLimit != 0;
    maxLimitOffsetPropSet = MaxLimitOffset != 0;
    minLimitOffsetPropSet = MinLimitOffset != 0;
    if (SwapOrientation)
        isVertical_ = !isVertical_;
    positionAtOpen = isVertical_ ? left() : top();
    windowSizeAtOpen = windowExtent();
    windowSizeLast = windowSizeAtOpen;
    // This and doNotAttachEmbeddedControls are reset before Open runs, so a handler has to set
    // them in Open; values given earlier are lost.
    showWarningsDialogs = false;
    MaxLimitOffset = std::max(0, MaxLimitOffset);
    MinLimitOffset = std::max(0, MinLimitOffset);
    atMaxLimit_ = atMinLimit_ = false;
    doNotAttachEmbeddedControls = false;
    if (!minLimitPropSet)
        MinLimit = notGiven;
    // The textured window frame of the original desktop does not exist here: never dark.
    backgroundDark_ = false;
    const bool d = backgroundDark_;
    colorLight = grey(d ? 0.58 : 0.75);
    colorLightDisabled = grey(d ? 0.63 : 0.87);
    colorMedium = grey(d ? 0.5 : 0.62);
    colorMediumDisabled = grey(d ? 0.55 : 0.82);
    colorDark = grey(d ? 0.42 : 0.55);
    colorDarkDisabled = grey(d ? 0.5 : 0.7);
    assignCursor();
    if (!maxLimitPropSet)
        MaxLimit = windowExtent() - thickness();
    setHandleType(HandleType);
    const double factor = d ? 1.0 : 1.1;
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x) {
            // Indexes run from 1 to 5 with x first, while the source tables are stored row first.
            // The factor can lift a value above 1, which grey cuts back; negative entries stay
            // negative.
            dimplePixelValue[size_t(x)][size_t(y)] = dimpleEnabled[y - 1][x - 1] / 100 * factor;
            dimplePixelValueDisabled[size_t(x)][size_t(y)] = dimpleDisabled[y - 1][x - 1] / 100 * factor;
        }
    unAttachAllControls();
    // The handler can attach its own controls here. Nearby ones are looked for only if it attached
    // none, so a single attach call in Open switches the automatic choice off.
    Open();
    if (entries_.empty())
        attachNearbyControls();
    // The proportion range comes from the attached controls, so the limits must be assigned before
    // the opening proportion is measured.
    assignLimits();
    proportionValue = proportionOf(position(), proportionMin_, proportionMax_);
    proportionAtOpen = proportionValue;
    initializedSmartSplitter = true;
    initializingSmartSplitter = false;
}

void SmartSplitter::open()
{
    applyTextStyle();
    initializeSmartSplitter();
}

void SmartSplitter::close()
{
    // The references to other controls are dropped before the Close handler runs, so the handler
    // finds nothing attached.
    unAttachAllControls();
    debugCanvas = nullptr;
    Close();
}

// Puts the bar and its controls right without a drag. The forced move of 0 goes to the stored
// proportion when StayProportional is set; otherwise it just brings the bar back within its
// limits.
void SmartSplitter::behave()
{
    initializeSmartSplitter();
    assignLimits();
    moveDistance(0, true);
    refreshDebugCanvas(false);
}

// A concealed bar draws no handle, shows the plain arrow and refuses mouse presses, but methods
// such as setPosition still move it.
void SmartSplitter::setConceal(bool conceal)
{
    initializeSmartSplitter();
    conceal_ = conceal;
    assignCursor();
    invalidate();
}

// ---- limits --------------------------------------------------------------------------------

void SmartSplitter::assignLimits()
{
    if (MinLimit == notGiven)
        MinLimit = 0;
    pruneClosed();
    // The bar may travel until it covers the thickness just before the outermost control. With a
    // near edge of 10 and a bar 8 thick, the minimum is 2. A MinLimit set before opening stays,
    // though the proportion is still measured from the control.
    if (minAttached_) {
        proportionMin_ = nearEdge(minAttached_) - thickness();
        if (!minLimitPropSet)
            MinLimit = proportionMin_;
    }
    if (maxAttached_) {
        proportionMax_ = farEdge(maxAttached_);
        if (!maxLimitPropSet)
            MaxLimit = proportionMax_;
    } else {
        // Without a control at the far end, the maximum follows the window: 790 in a window that
        // grew from 800 to 900 becomes 890.
        proportionMax_ = windowExtent() + MaxLimit - windowSizeLast;
        if (!maxLimitPropSet)
            MaxLimit = proportionMax_;
    }
    // Stored last, as the line for a missing far control needs the previous size. Without this
    // update the same growth would be added again on the next call.
    windowSizeLast = windowExtent();
}

int SmartSplitter::position()
{
    initializeSmartSplitter();
    return isVertical_ ? left() : top();
}

double SmartSplitter::proportion()
{
    initializeSmartSplitter();
    return proportionValue;
}

// Works out the permitted distance from the current position in 64 bits, moves the bar and passes
// the distance on. Forced means a layout pass: it may aim for the stored proportion, keeps a
// closed side closed and goes on even when the distance is 0.
void SmartSplitter::moveDistance(int distance, bool forced)
{
    initializeSmartSplitter();
    const int c = isVertical_ ? left() : top();
    long long d = distance;
    if (MinLimit == notGiven)
        MinLimit = 0;
    // With a proportion range of 100 to 500 and a stored proportion of 0.25, the target is 200,
    // whatever distance was passed.
    if (forced && StayProportional) {
        const double target = proportionMin_ + double((long long)proportionMax_ - proportionMin_) * proportionValue;
        d = (long long)toPixels(target - c, 0);
    }
    // Lower side.
    long long r = c + d;
    // Within half the offset the bar snaps shut; in the other half it is held at the offset. With
    // MinLimit 0 and an offset of 100, position 40 becomes 0, 70 becomes 100 and 130 stays.
    // StopAtMinOffset turns snapping off. A side already closed stays closed in a forced move, so
    // a layout pass does not reopen it.
    if (!StopAtMinOffset && (double(r) < MinLimit + MinLimitOffset / 2.0 || (atMinLimit_ && forced))) {
        atMinLimit_ = true;
        d = (long long)MinLimit - c;
    } else {
        atMinLimit_ = false;
        if (r < (long long)MinLimit + MinLimitOffset)
            d = (long long)MinLimit + MinLimitOffset - c;
    }
    // Upper side.
    r = c + d;
    // The mirror image, applied to the result of the lower side. With MaxLimit 500 and an offset
    // of 100, position 460 becomes 500 and 430 becomes 400.
    if (!StopAtMaxOffset && (double(r) > MaxLimit - MaxLimitOffset / 2.0 || (atMaxLimit_ && forced))) {
        atMaxLimit_ = true;
        d = (long long)MaxLimit - c;
    } else {
        atMaxLimit_ = false;
        if (r > (long long)MaxLimit - MaxLimitOffset)
            d = (long long)MaxLimit - MaxLimitOffset - c;
    }
    // The hard range.
    if (c + d < MinLimit)
        d = (long long)MinLimit - c;
    // An offset larger than the range can push the bar past the other limit, which these two
    // checks undo. With limits 0 and 50, StopAtMaxOffset set and an offset of 100, the upper side
    // asks for -50 and the result is 0. The maximum is tested last, so it wins if the limits
    // cross.
    if (c + d > MaxLimit)
        d = (long long)MaxLimit - c;
    // Stored even when the bar does not move, since the limits may have changed. The clamp covers
    // a bar that lies outside the proportion range.
    proportionValue = std::clamp(proportionOf(int(c + d), proportionMin_, proportionMax_), 0.0, 1.0);

    const int moved = int(std::clamp<long long>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (d == 0 && !forced)
        return;
    const int target = int(std::clamp<long long>(c + d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (isVertical_)
        setLeft(target);
    else
        setTop(target);
    if (mouseDownTriggered_ && debug_ && debugCanvas)
        debugCanvas->clearP();
    // With DisableLiveDrag a drag moves just the bar, and mouseUp applies the whole distance to
    // the controls at the end. A forced move cannot wait for that, so it adjusts them now, without
    // raising Moved.
    if (!DisableLiveDrag) {
        adjustAttachedControls(moved, forced);
        Moved(moved);
    } else if (forced) {
        adjustAttachedControls(moved, true);
    }
}

void SmartSplitter::setPosition(int target)
{
    initializeSmartSplitter();
    if (warningIfNonAttached(QStringLiteral("setPosition")))
        return;
    // The limits may shorten the move, so the controls must follow the distance really covered,
    // not the one asked for. With DisableLiveDrag, moveDistance leaves them alone in an unforced
    // move and they are adjusted here.
    const int before = position();
    moveDistance(toPixels(double(target) - (isVertical_ ? left() : top()), 0), false);
    if (DisableLiveDrag)
        adjustAttachedControls(position() - before, true);
    refreshDebugCanvas(true);
}

// Takes a share of the range from 0 to 1. The value is stored first and behave then moves the bar
// to it; moveDistance writes back the proportion really reached, so 50 ends at 1 when the warnings
// are off.
void SmartSplitter::setProportion(const QVariant &value)
{
    initializeSmartSplitter();
    if (warningIfNonAttached(QStringLiteral("setProportion")))
        return;
    const auto type = value.metaType().id();
    const bool real = type == QMetaType::Double || type == QMetaType::Float;
    // A whole number such as 50 looks like a percentage and is refused with a message; 0 and 1
    // mean the same either way and pass. This check runs only while warnings are switched on.
    if (showWarningsDialogs && !real) {
        const int asInt = value.toInt();
        if (asInt != 0 && asInt != 1) {
            warn(QStringLiteral("The value type passed to the SmartSplitter '") + name()
                 + QStringLiteral("' method 'setProportion' is not a single or double.\n\nProportion must be referenced as a "
                                  "single or double - double is preferred as that is how it is referenced internally."));
            return;
        }
    }
    const double v = value.toDouble();
    // A value that is no number leaves the proportion as it was; the bar stays in its range.
    if (std::isfinite(v))
        proportionValue = v;
    // A closed side would stay closed in the forced move made by behave, and the new proportion
    // would have no effect.
    atMinLimit_ = atMaxLimit_ = false;
    const bool stay = StayProportional;
    // moveDistance uses the proportion only with this flag on, so it is switched on for one call
    // and then restored.
    StayProportional = true;
    behave();
    StayProportional = stay;
    refreshDebugCanvas(true);
}

void SmartSplitter::resetPosition()
{
    initializeSmartSplitter();
    if (StayProportional) {
        setProportion(proportionAtOpen);
        return;
    }
    // A bar locked to the right or bottom edge returns to its opening distance from that edge.
    // Opened at 600 in a window of 800 that is now 1000 wide, it goes to 800.
    if (isVertical_)
        setPosition(lockRight() ? window()->width() + positionAtOpen - windowSizeAtOpen : positionAtOpen);
    else
        setPosition(lockBottom() ? window()->height() + positionAtOpen - windowSizeAtOpen : positionAtOpen);
}

// Letting go of the outermost control keeps assignLimits from replacing the new limit with that
// control's edge. The bar itself stays put until the next move.
void SmartSplitter::setMinLimit(int limit)
{
    initializeSmartSplitter();
    MinLimit = limit;
    minAttached_ = nullptr;
    refreshDebugCanvas(true);
}

// The outermost control is released as in setMinLimit. Unless a maximum was set before opening,
// this limit then shifts with the window's size.
void SmartSplitter::setMaxLimit(int limit)
{
    initializeSmartSplitter();
    MaxLimit = limit;
    maxAttached_ = nullptr;
    refreshDebugCanvas(true);
}

// Negative offsets become 0. If the offset was zero before opening, a later attach can still raise
// it to the size suggested for the new control.
void SmartSplitter::setMinLimitOffset(int offset)
{
    initializeSmartSplitter();
    MinLimitOffset = std::max(0, offset);
    refreshDebugCanvas(true);
}

void SmartSplitter::setMaxLimitOffset(int offset)
{
    initializeSmartSplitter();
    MaxLimitOffset = std::max(0, offset);
    refreshDebugCanvas(true);
}

void SmartSplitter::setMinLimitOffset(Control *control)
{
    initializeSmartSplitter();
    assignLimits();
    if (!control)
        return;
    // Places the stop at the control's far edge: with MinLimit 2 and an edge at 150 the offset is
    // 148. The limits are refreshed first because the offset is measured from them.
    MinLimitOffset = farEdge(control) - MinLimit;
    refreshDebugCanvas(true);
}

void SmartSplitter::setMaxLimitOffset(Control *control)
{
    initializeSmartSplitter();
    assignLimits();
    if (!control)
        return;
    // The thickness is added because the position is the bar's near side, while its far side
    // should meet the control. With MaxLimit 492, thickness 8 and a control starting at 400, the
    // offset is 100 and the bar stops at 392.
    MaxLimitOffset = MaxLimit + thickness() - nearEdge(control);
    refreshDebugCanvas(true);
}

// ---- dragging -----------------------------------------------------------------------------

void SmartSplitter::assignCursor()
{
    if (conceal_ || !enabled())
        setMouseCursor(MouseCursor::Arrow);
    else
        setMouseCursor(isVertical_ ? MouseCursor::SplitHorizontal : MouseCursor::SplitVertical);
}

bool SmartSplitter::mouseDown(int x, int y)
{
    // Returning false refuses the press, before any drag state is stored.
    if (conceal_)
        return false;
    initializeSmartSplitter();
    // The controls or the window may have changed since the last move, so the drag starts from
    // fresh limits.
    assignLimits();
    mouseDownTriggered_ = true;
    mouseDownX = x;
    mouseDownY = y;
    positionAtMouseDown = position();
    refreshDebugCanvas(true);
    (void)MouseDown(x, y);
    return true;
}

void SmartSplitter::mouseDrag(int x, int y)
{
    // The press point stays the same for the whole drag, while moveDistance counts from where the
    // bar is now.
    moveDistance(isVertical_ ? x - mouseDownX : y - mouseDownY, false);
    if (debugCanvas)
        debugCanvas->markSplitter(*this, MinLimit, MaxLimit, isVertical_);
    MouseDrag(x, y);
}

void SmartSplitter::mouseUp(int x, int y)
{
    // The controls have stood still during this kind of drag, so they get the whole distance at
    // once.
    if (DisableLiveDrag) {
        const int d = position() - positionAtMouseDown;
        adjustAttachedControls(d, false);
        Moved(d);
    }
    // Cleared before the refresh, because drawHandle paints the drag outline while this flag is
    // set.
    mouseDownTriggered_ = false;
    if (DisableLiveDrag)
        window()->refresh(true);
    refreshDebugCanvas(true);
    MouseUp(x, y);
}

void SmartSplitter::mouseEnter()
{
    assignCursor();
    MouseEnter();
}

// Applies a move already made by the bar, so left or top is read as the new position. Size and
// place are settled for one control at a time, then whether it still has room to be seen.
void SmartSplitter::adjustAttachedControls(int distance, bool forced)
{
    pruneClosed();
    const int barPos = isVertical_ ? left() : top();
    const int barSize = thickness();
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Working on a copy, by index, means that a change to entries_ while a control is being
        // moved leaves no dangling reference.
        const Entry e = entries_[i];
        Control *c = e.control;
        if (!c)
            continue;
        int p = nearEdge(c);
        int s = isVertical_ ? c->width() : c->height();
        if (e.behind) {
            if (e.shouldCenter) {
                // Centres between the lower limit plus the bar's thickness and the bar. With
                // MinLimit 0, thickness 8, the bar at 200 and a size of 50, the control starts at
                // 104 - 25 = 79.
                p = toPixels((double(MinLimit) + barSize + barPos) / 2 - s / 2.0, p);
            } else {
                if (e.shouldMove)
                    p += distance;
                if (e.shouldResize)
                    s += distance;
            }
        } else {
            if (e.shouldCenter) {
                p = toPixels((double(barPos) + barSize + MaxLimit) / 2 - s / 2.0, p);
            } else {
                if (e.shouldMove)
                    p += distance;
                // Moving and shrinking by the same distance keeps the far edge in place: a control
                // at 208, 292 wide, becomes 218 and 282 after a move of 10, and still ends at 500.
                if (e.shouldResize)
                    s -= distance;
            }
        }
        // Hidden before the size is applied, so a control without any extent is not on show.
        if (s < 1 && c->visible())
            c->setVisible(false);
        if (s != (isVertical_ ? c->width() : c->height()))
            isVertical_ ? c->setWidth(s) : c->setHeight(s);
        if (p != nearEdge(c))
            isVertical_ ? c->setLeft(p) : c->setTop(p);
        bool show = s >= e.minSizeVisible && s >= 1;
        // A control that neither moves nor resizes gets covered by the bar instead, so it is
        // hidden once they overlap by more than a small allowance. With a vertical bar at 100, a
        // control behind it may end at 101 but not at 102.
        if (!e.shouldMove && !e.shouldResize) {
            if (isVertical_)
                show = show && (e.behind ? !(c->left() + c->width() > left() + 1) : !(c->left() < left() + width() - 1));
            else
                show = show && (e.behind ? !(c->top() + c->height() > top() + 2) : !(c->top() < top() + height() - 2));
        }
        // Anything sticking out of its container is hidden too, except nested splitters, which
        // must stay reachable.
        if (!dynamic_cast<SmartSplitter *>(c)) {
            if (Control *parent = c->container()) {
                if (c->left() < parent->left() || parent->left() + parent->width() < c->left() + c->width()
                    || c->top() < parent->top() || parent->top() + parent->height() < c->top() + c->height())
                    show = false;
            }
        }
        // Hiding applies to any attached control, but showing again needs normallyVisible, so a
        // control the program has hidden on purpose is not brought back.
        if (show) {
            if (!c->visible() && e.normallyVisible)
                c->setVisible(true);
        } else if (c->visible()) {
            c->setVisible(false);
        }
        if (debugCanvas)
            debugCanvas->markControl(*c);
    }
    // Splitters in the same direction adjust their own controls after an unforced move. Their
    // behave call is forced and returns here, so two splitters attached to each other do not call
    // back and forth without end.
    if (forced)
        return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (auto *other = dynamic_cast<SmartSplitter *>(entries_[i].control.data());
            other && other->isVertical() == isVertical_)
            other->behave();
}

// ---- attaching ------------------------------------------------------------------------------

void SmartSplitter::pruneClosed()
{
    std::erase_if(entries_, [](const Entry &e) { return e.control.isNull(); });
}

// The pointer refers into entries_ and is valid only until an entry is added or removed.
SmartSplitter::Entry *SmartSplitter::find(Control *c)
{
    pruneClosed();
    if (!c)
        return nullptr;
    for (Entry &e : entries_)
        if (e.control == c)
            return &e;
    return nullptr;
}

const SmartSplitter::Entry *SmartSplitter::entry(Control *control) const
{
    for (const Entry &e : entries_)
        if (e.control && e.control == control)
            return &e;
    return nullptr;
}

std::vector<Control *> SmartSplitter::attachedControls()
{
    pruneClosed();
    std::vector<Control *> out;
    for (const Entry &e : entries_)
        out.push_back(e.control);
    return out;
}

bool SmartSplitter::controlCommonlyHasEmbeddedControls(Control *c) const
{
    return dynamic_cast<TabPanel *>(c) || dynamic_cast<PagePanel *>(c) || dynamic_cast<GroupBox *>(c)
        || dynamic_cast<Canvas *>(c) || dynamic_cast<Rectangle *>(c) || dynamic_cast<TextField *>(c)
        || dynamic_cast<ListBox *>(c);
}

// Below this size in the direction of travel adjustAttachedControls hides the control. Several
// kinds have a value of their own only beside a vertical bar, which changes their width rather
// than their height.
int SmartSplitter::suggestMinSizeControlShouldBeVisible(Control *c) const
{
    if (dynamic_cast<ListBox *>(c))
        return 20;
    if (isVertical_ && (dynamic_cast<CheckBox *>(c) || dynamic_cast<RadioButton *>(c)))
        return 18;
    if (isVertical_ && dynamic_cast<TextField *>(c))
        return 20;
    if (isVertical_ && dynamic_cast<PopupMenuControl *>(c))
        return 18;
    if (dynamic_cast<GroupBox *>(c) || dynamic_cast<PagePanel *>(c) || dynamic_cast<TabPanel *>(c))
        return 28;
    return 2;
}

// Gives the room a control should keep before the bar snaps shut. attach keeps the largest
// suggestion on each side, so the most demanding control decides.
int SmartSplitter::suggestOffsetSizeForControl(Control *c) const
{
    if (dynamic_cast<TabPanel *>(c))
        return 140;
    if (dynamic_cast<GroupBox *>(c) || dynamic_cast<PagePanel *>(c))
        return 100;
    if (isVertical_ && dynamic_cast<ListBox *>(c))
        return 86;
    if (isVertical_ && dynamic_cast<TextField *>(c))
        return 60; // the framework's text field has no vertical scroll bar
    if (isVertical_ && (dynamic_cast<CheckBox *>(c) || dynamic_cast<RadioButton *>(c)))
        return 60;
    if (isVertical_ && (dynamic_cast<PopupMenuControl *>(c) || (dynamic_cast<Label *>(c) && !dynamic_cast<LinkLabel *>(c))))
        return 40;
    if (isVertical_ && dynamic_cast<LinkLabel *>(c))
        return 40;
    return 30;
}

bool SmartSplitter::suggestWhetherControlShouldResize(Control *c) const
{
    // This has to come first: a splitter is also a Canvas and would be resized by the test further
    // down. One lying in the same direction keeps its thickness; one lying across is stretched
    // like other canvases.
    if (auto *s = dynamic_cast<SmartSplitter *>(c); s && (s->width() < s->height()) == isVertical_)
        return false;
    if (isVertical_ ? (c->lockLeft() && c->lockRight()) : (c->lockTop() && c->lockBottom()))
        return true;
    if (dynamic_cast<Separator *>(c) || dynamic_cast<Rectangle *>(c))
        return true;
    if (dynamic_cast<Canvas *>(c) || dynamic_cast<ListBox *>(c))
        return true;
    if (isVertical_ && dynamic_cast<TextField *>(c))
        return true;
    if (!isVertical_) {
        if (auto *l = dynamic_cast<Label *>(c); l && l->multiline())
            return true;
    }
    if (isVertical_ && dynamic_cast<PopupMenuControl *>(c))
        return true;
    if (dynamic_cast<GroupBox *>(c) || dynamic_cast<PagePanel *>(c) || dynamic_cast<TabPanel *>(c))
        return true;
    return false;
}

// Records how a control is to follow the bar, judged by its place, kind and visibility at this
// moment. Null, the bar itself, lines and controls already attached are ignored.
void SmartSplitter::attach(Control *control)
{
    initializeSmartSplitter();
    if (!control || control == this || dynamic_cast<Line *>(control))
        return;
    // Closed entries must go first: their null pointer would equal the null container of a control
    // that stands directly in the window, and that control would count as embedded.
    pruneClosed();
    bool embedded = false;
    for (const Entry &e : entries_) {
        if (e.control == control->container())
            embedded = true;
        if (e.control == control) {
            if (showWarningsDialogs)
                warn(QStringLiteral("The control '") + control->name() + QStringLiteral("' is already attached to smartSplitter '")
                     + name() + QStringLiteral("'.   This attach request will be ignored."));
            return;
        }
    }
    Entry e;
    e.control = control;
    e.normallyVisible = control->visible();
    e.shouldCenter = false;
    e.minSizeVisible = suggestMinSizeControlShouldBeVisible(control);
    e.size = isVertical_ ? control->width() : control->height();
    // Decided once, by the near edges: a control starting before the bar lies behind it. The
    // choice is not revised when the control moves later.
    e.behind = isVertical_ ? control->left() < left() : control->top() < top();
    if (e.behind) {
        e.shouldMove = false;
        if (!embedded) {
            e.shouldResize = suggestWhetherControlShouldResize(control);
        } else {
            Control *box = control->container();
            // A control inside an attached box grows along with it only if it reaches to within 5
            // pixels of the box's far edge; one that ends earlier keeps its size.
            e.shouldResize = std::abs(farEdge(box) - farEdge(control)) < 5 && suggestWhetherControlShouldResize(control);
        }
        setMinAttachedControl(control, true);
    } else {
        // Inside an attached container in front of the bar, a control is neither moved nor resized
        // through its own entry. The entry still decides when it is hidden.
        e.shouldMove = !embedded;
        e.shouldResize = !embedded && suggestWhetherControlShouldResize(control);
        setMaxAttachedControl(control, true);
    }
    entries_.push_back(e);
    const int offset = suggestOffsetSizeForControl(control);
    if (e.behind && !minLimitOffsetPropSet)
        MinLimitOffset = std::max(MinLimitOffset, offset);
    if (!e.behind && !maxLimitOffsetPropSet)
        MaxLimitOffset = std::max(MaxLimitOffset, offset);
    // Runs after the container has been added, because each inner attach recognises an embedded
    // control by finding its container in entries_.
    if (!doNotAttachEmbeddedControls && controlCommonlyHasEmbeddedControls(control)) {
        const std::vector<Control *> all = window()->controls();
        for (Control *inner : all)
            if (inner->container() == control)
                attach(inner);
    }
}

void SmartSplitter::attachNearbyControls()
{
    initializeSmartSplitter();
    // T and H are the bar's start and length along itself, L and W its start and thickness across,
    // so one set of tests serves both directions.
    const int T = isVertical_ ? top() : left();
    const int H = isVertical_ ? height() : width();
    const int L = isVertical_ ? left() : top();
    const int W = isVertical_ ? width() : height();
    for (size_t i = 0; i < window()->controls().size(); ++i) {
        Control *c = window()->controls()[i];
        if (c->container() != container())
            continue;
        // Pages of a tab or page panel share one container, so controls on other pages have to be
        // left out by their page number.
        if (container() && c->containerPanel() != containerPanel()
            && (dynamic_cast<TabPanel *>(container()) || dynamic_cast<PagePanel *>(container())))
            continue;
        const int t = isVertical_ ? c->top() : c->left();
        const int h = isVertical_ ? c->height() : c->width();
        // True if the control starts or ends within the bar's length, or spans it whole, with
        // about 5 pixels of tolerance.
        const bool alongside = (T - 5 < t && t < T + H + 5) || (T - 5 < t + h && t + h < T + H + 5)
            || (t - 5 < T && T + H < t + h + 5);
        if (!alongside)
            continue;
        const int cl = isVertical_ ? c->left() : c->top();
        const int cw = isVertical_ ? c->width() : c->height();
        // One edge must touch the bar with less than 5 pixels between them. For a bar at 200 a
        // control ending at 197 qualifies and one ending at 195 does not. A thin bar can match
        // itself here, which attach ignores.
        if (std::abs(L - (cl + cw)) < 5 || std::abs((L + W) - cl) < 5)
            attach(c);
    }
}

void SmartSplitter::setAttachedControlMinSizeVisible(Control *control, int size)
{
    if (Entry *e = find(control))
        e->minSizeVisible = size;
    else
        warningForControlNotAttached(control, QStringLiteral("setAttachedControlMinSizeVisible"));
}

void SmartSplitter::setAttachedControlNormallyVisible(Control *control, bool visible)
{
    if (Entry *e = find(control))
        e->normallyVisible = visible;
    else
        warningForControlNotAttached(control, QStringLiteral("setAttachedControlNormallyVisible"));
}

void SmartSplitter::setAttachedControlShouldCenter(Control *control, bool center)
{
    Entry *e = find(control);
    if (!e) {
        warningForControlNotAttached(control, QStringLiteral("setAttachedControlShouldCenter"));
        return;
    }
    // Centring and resizing exclude each other, so switching one on switches the other off. The
    // change shows at once through an adjustment by a distance of 0.
    e->shouldCenter = center;
    if (center)
        e->shouldResize = false;
    assignLimits();
    adjustAttachedControls(0, false);
}

void SmartSplitter::setAttachedControlShouldMove(Control *control, bool move)
{
    if (Entry *e = find(control))
        e->shouldMove = move;
    else
        warningForControlNotAttached(control, QStringLiteral("setAttachedControlShouldMove"));
}

void SmartSplitter::setAttachedControlShouldResize(Control *control, bool resize)
{
    Entry *e = find(control);
    if (!e) {
        warningForControlNotAttached(control, QStringLiteral("setAttachedControlShouldResize"));
        return;
    }
    // Unlike centring, this takes effect the next time the controls are adjusted.
    e->shouldResize = resize;
    if (resize)
        e->shouldCenter = false;
}

// With onlyIfFurther the control takes over only if it starts before the present one, so attach
// can offer every control and the outermost remains. Without it the control is set as given, and
// null releases the end.
void SmartSplitter::setMinAttachedControl(Control *control, bool onlyIfFurther)
{
    initializeSmartSplitter();
    if (!onlyIfFurther) {
        minAttached_ = control;
    } else if (control) {
        if (!minAttached_)
            minAttached_ = control;
        else if (nearEdge(control) < nearEdge(minAttached_))
            minAttached_ = control;
    }
    refreshDebugCanvas(true);
}

void SmartSplitter::setMaxAttachedControl(Control *control, bool onlyIfFurther)
{
    initializeSmartSplitter();
    if (!onlyIfFurther) {
        maxAttached_ = control;
    } else if (control) {
        // Here the far edges are compared, as the control that reaches furthest sets the maximum.
        if (!maxAttached_)
            maxAttached_ = control;
        else if (farEdge(maxAttached_) < farEdge(control))
            maxAttached_ = control;
    }
    refreshDebugCanvas(true);
}

void SmartSplitter::unAttach(Control *control, bool quiet)
{
    pruneClosed();
    for (size_t i = 0; control && i < entries_.size(); ++i) {
        if (entries_[i].control != control)
            continue;
        entries_.erase(entries_.begin() + long(i));
        // Inner controls were usually attached together with their container and leave with it.
        // They are removed quietly, since some may not be attached. The recursion changes
        // entries_, so the loop must not go on afterwards.
        if (controlCommonlyHasEmbeddedControls(control)) {
            const std::vector<Control *> all = window()->controls();
            for (Control *inner : all)
                if (inner->container() == control)
                    unAttach(inner, true);
        }
        return;
    }
    if (!quiet)
        warningForControlNotAttached(control, QStringLiteral("unAttach"));
}

void SmartSplitter::unAttachAllControls()
{
    // The list and both end controls are cleared together, so no limit is taken from a control
    // that is no longer attached.
    entries_.clear();
    minAttached_ = nullptr;
    maxAttached_ = nullptr;
}

// ---- warnings ---------------------------------------------------------------------------------

void SmartSplitter::warn(const QString &text)
{
    MessageDialog d;
    d.message = text;
    (void)d.showModal();
}

void SmartSplitter::warningForControlNotAttached(Control *c, const QString &method)
{
    if (!showWarningsDialogs)
        return;
    if (!c)
        warn(QStringLiteral("The control passed to the SmartSplitter '") + name() + QStringLiteral("' method '") + method
             + QStringLiteral("' is NIL.\n\nDon't go calling this method with nonexistent controls!"));
    else
        warn(QStringLiteral("The control '") + c->name() + QStringLiteral("' passed to the SmartSplitter '") + name()
             + QStringLiteral("' method '") + method
             + QStringLiteral("' has not been attached.\n\nControl must be attached BEFORE calling this method."));
}

// Returns true when nothing is attached, with or without a message, and the callers then leave the
// bar where it is.
bool SmartSplitter::warningIfNonAttached(const QString &method)
{
    pruneClosed();
    if (!entries_.empty())
        return false;
    if (showWarningsDialogs)
        warn(QStringLiteral("SmartSplitter '") + name() + QStringLiteral("' method '") + method
             + QStringLiteral("' WARNING:\n\nAll controls should be attached BEFORE calling this method.   Call will be ignored."));
    return true;
}

// ---- drawing ----------------------------------------------------------------------------------

bool SmartSplitter::looksActive() const
{
    return !initializedSmartSplitter || (enabled() && window()->widget()->isActiveWindow());
}

// Type 0 picks the handle from the bar's size: 14 by 200 gets two large bars, 11 by 200 three
// small ones and 8 by 200 two small ones. Types 1 to 4 fix the look, and any other number draws no
// handle because the count is 0.
void SmartSplitter::setHandleType(int type)
{
    initializeSmartSplitter();
    switch (type) {
    case 0: {
        handleDimple = backgroundDark_;
        handleLarge = false;
        const int W = isVertical_ ? width() : height();
        const int H = isVertical_ ? height() : width();
        if (handleDimple) {
            handleCount = 3;
            if (W > 5 && H > 20) {
                handleLarge = true;
                handleCount = 1;
            }
        } else {
            handleCount = 3;
            if (W > 12 && H > 120) {
                handleLarge = true;
                handleCount = 2;
            } else if (W < 10) {
                handleCount = 2;
            }
        }
        break;
    }
    case 1: handleDimple = false; handleLarge = false; handleCount = 3; break;
    case 2: handleDimple = false; handleLarge = true; handleCount = 2; break;
    case 3: handleDimple = true; handleLarge = false; handleCount = 3; break;
    case 4: handleDimple = true; handleLarge = true; handleCount = 1; break;
    default: handleCount = 0; break;
    }
    invalidate(true);
}

void SmartSplitter::paint(Graphics &g)
{
    drawHandle(g);
    Paint(g);
}

void SmartSplitter::drawHandle(Graphics &g)
{
    if (conceal_)
        return;
    const int cx = width() / 2;
    const int cy = height() / 2;
    const int d = top() < 0 ? top() : 0;
    // While the controls wait for the end of the drag, an outline shows where the bar is.
    if (DisableLiveDrag && mouseDownTriggered_) {
        g.clearRect(1, d + 1, width() - 2, height() - d - 2);
        g.setForeColor(colorMedium);
        g.drawRect(0, d, width(), height() - d);
    }
    // Half the distance between two marks. Three small bars give offsets -2, 0 and 2 from the
    // middle, three small dimples -6, 0 and 6, and a single large dimple just 0.
    const double s = handleDimple ? (handleLarge ? 5 : 3) : (handleLarge ? 1.5 : 1);
    const int n = handleCount;
    for (int l = int(s - n * s); l <= n * s; l = int(l + 2 * s)) {
        // Dimples are lined up along the bar, whereas bars lie side by side across its thickness.
        if (handleDimple)
            isVertical_ ? drawDimple(g, cx, cy - l) : drawDimple(g, cx - l, cy);
        else
            isVertical_ ? drawBar(g, cx + l, cy) : drawBar(g, cx, cy + l);
    }
}

void SmartSplitter::drawBar(Graphics &g, int x, int y)
{
    const bool normal = looksActive();
    const QColor light = normal ? colorLight : colorLightDisabled;
    const QColor medium = normal ? colorMedium : colorMediumDisabled;
    const QColor dark = normal ? colorDark : colorDarkDisabled;
    // Half the length of a bar, which therefore covers 19 or 11 pixels including its middle.
    const int v = handleLarge ? 9 : 5;
    if (isVertical_) {
        if (handleLarge) {
            g.setForeColor(light);
            g.drawLine(x, y - v, x, y + v);
            g.setForeColor(medium);
            g.drawLine(x - 1, y - v, x - 1, y + v);
            g.drawLine(x - 1, y - v, x, y - v);
            g.drawLine(x - 1, y + v, x, y + v);
        } else {
            g.setForeColor(dark);
            g.drawLine(x, y - v, x, y + v);
        }
    } else {
        if (handleLarge) {
            g.setForeColor(light);
            g.drawLine(x - v, y, x + v, y);
            g.setForeColor(medium);
            g.drawLine(x - v, y - 1, x + v, y - 1);
            g.drawLine(x - v, y - 1, x - v, y);
            g.drawLine(x + v, y - 1, x + v, y);
        } else {
            g.setForeColor(dark);
            g.drawLine(x - v, y, x + v, y);
        }
    }
}

void SmartSplitter::drawDimple(Graphics &g, int x, int y)
{
    if (handleLarge) {
        const auto &table = looksActive() ? dimplePixelValue : dimplePixelValueDisabled;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 5; ++j) {
                const double b = table[size_t(j)][size_t(i)];
                if (b < 0)
                    continue;
                g.setForeColor(grey(b));
                // A line of one point sets a single pixel. Index 3 falls on the centre, so the
                // pattern reaches 2 pixels to each side.
                g.drawLine(x - 3 + j, y - 3 + i, x - 3 + j, y - 3 + i);
            }
        return;
    }
    const bool inactive = (enabled() && !window()->widget()->isActiveWindow()) || !initializedSmartSplitter;
    // In an inactive window each shade is lifted by 0.2, which makes the dimple paler.
    const double o = inactive ? 0.2 : 0;
    g.setForeColor(grey((backgroundDark_ ? 0.68 : 0.8) + o));
    g.fillRect(x - 1, y - 1, 3, 3);
    g.setForeColor(grey(0.44 + o));
    g.drawLine(x - 1, y, x, y - 1);
    g.setForeColor(grey(0.6 + o));
    g.drawLine(x, y + 1, x + 1, y);
    g.setForeColor(grey(0.3 + o));
    g.drawLine(x, y, x, y);
}

// ---- debug overlay ------------------------------------------------------------------------------

void SmartSplitter::setDebug(bool on)
{
    initializeSmartSplitter();
    debug_ = on;
    if (!on) {
        if (debugCanvas) {
            // The refresh must come before the pointer is dropped, as refreshDebugCanvas does
            // nothing without a canvas. With debug off, the overlay's paint no longer copies its
            // marks.
            debugCanvas->debug = false;
            refreshDebugCanvas(true);
        }
        debugCanvas = nullptr;
    } else {
        debugCanvas = nullptr;
        for (Control *c : window()->controls())
            if (auto *overlay = dynamic_cast<CanvasSmartSplitterDebugger *>(c)) {
                debugCanvas = overlay;
                break;
            }
        if (debugCanvas) {
            debugCanvas->debug = true;
        } else {
            // Shown even when showWarningsDialogs is off, as debug mode cannot start without the
            // overlay.
            warn(QStringLiteral("SmartSplitter '") + name()
                 + QStringLiteral("' needs a CanvasSmartSplitterDebugger to be present in the window for debug mode to work."));
            debug_ = false;
        }
    }
    refreshDebugCanvas(true);
}

void SmartSplitter::refreshDebugCanvas(bool clear)
{
    if (!debugCanvas)
        return;
    // Clearing first removes marks of earlier positions; behave passes false and so keeps the
    // marks its move has just made on the controls.
    if (clear)
        debugCanvas->clearP();
    debugCanvas->markSplitter(*this, MinLimit, MaxLimit, isVertical_);
    // Marking changes only the overlay's image, so it is hidden and shown again to bring the new
    // marks to the screen.
    debugCanvas->setVisible(false);
    debugCanvas->setVisible(true);
}

} // namespace gradebook
