/*
 * Works out how the command bar looks and behaves as plain calculations on values passed in,
 * without touching a widget. For the layout, prepare sets what both states share, then polling or
 * notPolling places the rest, with later steps reading what earlier ones wrote into the same
 * BarGeometry. Small and medium bars share this code, and the small one takes its place from the
 * medium panel. The hover functions keep no state: the caller passes lastx in and takes the new
 * one from the result, where -1 means the pointer is outside.
 */
#include "instructor/commandbar/CommandBarLook.h"

#include <cmath>

namespace commandbar {

namespace {

// A setting that was never stored counts as SMALL. One stored as empty text stays empty and
// matches no size name, so barSize turns it into Medium.
QString normalised(const std::optional<QString> &stored)
{
    return stored ? stored->trimmed().toUpper() : QStringLiteral("SMALL");
}

// The fallback serves both a missing value and text that is not a whole number, such as "12.5".
int intOr(const std::optional<QString> &stored, int fallback)
{
    if (!stored)
        return fallback;
    bool ok = false;
    const int value = stored->trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The stage both sizes share before the state decides: preparation and vertical positions.
void prepare(BarSize size, BarGeometry &bar, const LayoutState &state)
{
    const bool small = size == BarSize::Small;
    Ctl &p = bar.panel;
    if (state.selfPaced)
        bar.menu.visible = false;
    if (!small)
        bar.clock.width = state.selfPaced ? 91 : 77;
    else if (state.selfPaced)
        bar.clock.width = 87;
    // The small bar has no place of its own; it sits where layout last recorded the medium panel.
    if (small) {
        p.left = bar.mediumPanel.left;
        p.top = bar.mediumPanel.top;
    }
    // Must come before the lines below, which derive their tops from it. With the panel at 100,
    // the medium bar's start button stands at 112 and its clock at 115.
    bar.start.top = p.top + (small ? 9 : 12);
    bar.endPiece.visible = true;
    bar.counter.visible = true;
    if (!small) {
        bar.menu.top = bar.start.top;
        bar.clock.top = bar.start.top + 3;
        bar.results.top = bar.start.top;
        bar.close.top = p.top + 12;
        bar.minimise.top = p.top + 30;
        bar.divider.top = bar.start.top;
    } else {
        bar.close.top = p.top + 8;
        bar.minimise.top = bar.close.top + bar.close.height + 2;
        bar.clock.top = bar.start.top;
        p.visible = true;
        bar.mediumPanel.visible = false;
    }
}

QString pic(BarSize size, const char *medium, const char *small)
{
    return QString::fromLatin1(size == BarSize::Small ? small : medium);
}

void polling(BarSize size, BarGeometry &bar, const LayoutState &state)
{
    const bool small = size == BarSize::Small;
    // The single-button look needs a base that is not an old one. Without it, the stop button's
    // picture and size stay as they came in.
    const bool single = state.singleButton && !state.oldBase;
    bar.start.visible = false;
    bar.counter.visible = true;
    // Stop takes over the place of Start. This branch never sets start.left, so it relies on the
    // value already in the geometry.
    bar.stop.left = bar.start.left;
    if (single) {
        bar.stop.picture = pic(size, "btn_Stop", "btn24_Stop");
        bar.stop.width = small ? 60 : 82;
        bar.stop.height = small ? 24 : 36;
    }
    bar.stop.top = bar.start.top;
    bar.stop.visible = true;
    bar.menu.picture = pic(size, "btn_Settings_off", "x24_gear_disable");
    bar.menu.enabled = false;
    bar.close.enabled = false;
    bar.minimise.enabled = false;
    bar.close.picture = pic(size, "btn_Close_off", "btn24_Close_off");
    bar.minimise.picture = pic(size, "btn_Min_off", "btn24_Min_off");
    // The medium width ends 5 past the counter, whose left and width are also taken as they came
    // in; the small bar has a fixed width.
    bar.windowWidth = small ? 340 : bar.counter.right() + 5;
    bar.windowHeight = bar.panel.height;
}

// Can write to the state: a vote type other than Alpha or Numeric is replaced with "Multiple", so
// that the type matches the picture shown. With mcOnly the function returns first and leaves the
// type alone.
QString startPicture(BarSize size, LayoutState &state)
{
    if (state.mcOnly)
        return pic(size, "btn_Start", "btn24_Start");
    const QString type = state.voteType.trimmed();
    if (type.compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0)
        return pic(size, "btn_Start_Alpha", "btn24_Start_Alpha");
    if (type.compare(QLatin1String("Numeric"), Qt::CaseInsensitive) == 0)
        return pic(size, "btn_Start_Num", "btn24_Start_Num");
    state.voteType = QStringLiteral("Multiple");
    return pic(size, "btn_Start_MC", "btn24_Start_MC");
}

void notPolling(BarSize size, BarGeometry &bar, LayoutState &state)
{
    const bool small = size == BarSize::Small;
    const bool single = state.singleButton && !state.oldBase;
    Ctl &p = bar.panel;
    bar.close.picture = pic(size, "btn_Close", "btn24_Close");
    bar.minimise.picture = pic(size, "btn_Min", "btn24_Min");
    if (!small) {
        p.visible = true;
        bar.stop.visible = false;
    } else {
        bar.mediumPanel.visible = false;
        p.left = bar.mediumPanel.left;
        p.top = bar.mediumPanel.top;
    }
    bar.divider.visible = false;
    if (single) {
        bar.start.picture = startPicture(size, state);
        bar.start.width = small ? 60 : 82;
        bar.start.height = small ? 24 : 36;
    }
    bar.start.visible = true;
    bar.results.top = bar.start.top;
    bar.menu.top = bar.start.top;
    // The end piece is centred; an odd difference drops the fraction towards zero.
    bar.endPiece.visible = true;
    bar.endPiece.top = static_cast<int>((p.height - bar.endPiece.height) / 2.0);
    bar.endPiece.left = 0;
    bar.minimise.visible = true;
    bar.close.visible = true;
    bar.minimise.left = bar.close.left = p.left + (small ? 18 : 25);

    // Left to right, from the widths the controls have now.
    bar.start.left = small ? bar.minimise.width + 22 : bar.minimise.right() + 8;
    // Each control is placed from the right edge of the one before it, so these lines must keep
    // their order, and the start button's width must be set before them.
    bar.results.left = bar.start.right() + (small ? 4 : 8);
    if (!state.selfPaced) {
        bar.menu.left = bar.results.right() + (small ? (single ? 0 : 4) : 8);
        bar.clock.left = bar.menu.right() + (small ? (single ? 6 : 8) : 13);
    } else {
        // The menu button is hidden in self-paced mode, so the clock follows the results button
        // directly.
        bar.clock.left = bar.results.right() + (small ? (single ? -2 : 4) : 8);
    }
    bar.arrows.left = bar.clock.right() + (small ? (single ? 10 : 8) : (single ? 7 : 12));
    if (!small && single)
        bar.counter.width = 60;
    bar.counter.left = bar.arrows.right() + (small ? (single ? 8 : 19) : (single ? 30 : 12));

    bar.stop.visible = false;
    if (small)
        bar.message.visible = false;
    bar.menu.picture = pic(size, "btn_Settings", "x24_gearButton");
    bar.panelPage = 0;
    bar.menu.enabled = true;
    bar.close.enabled = true;
    bar.minimise.enabled = true;
    if (!small)
        bar.cmdButtonsEnabled = true;
    bar.windowWidth = single ? (small ? 160 : 217) : (small ? 130 : 164);
    bar.windowHeight = p.height;
    if (!single && state.selfPaced)
        bar.menu.visible = false;
}

} // namespace

// Works on a temporary state, so the "Multiple" that startPicture may write reaches no caller.
QString startTypePicture(BarSize size, const QString &voteType)
{
    LayoutState state;
    state.voteType = voteType;
    return startPicture(size, state);
}

BarSize barSize(const std::optional<QString> &stored)
{
    return normalised(stored) == QLatin1String("SMALL") ? BarSize::Small : BarSize::Medium;
}

// Finer than barSize: NORMAL and other non-small texts are all Medium there, but here NORMAL gives
// -3 and the others -15.
int stopMessageSpacing(const std::optional<QString> &stored)
{
    const QString size = normalised(stored);
    if (size == QLatin1String("SMALL"))
        return -4;
    return size == QLatin1String("NORMAL") ? -3 : -15;
}

void layout(BarSize size, BarGeometry &bar, LayoutState &state)
{
    // Has to run first, because both branches build on the start button's top that it sets.
    prepare(size, bar, state);
    if (state.polling)
        polling(size, bar, state);
    else
        notPolling(size, bar, state);
    bar.counter.top = bar.clock.top;
    bar.panel.visible = true;
    // Records the panel for a later small layout to start from. A small layout leaves the recorded
    // position as it is.
    if (size == BarSize::Medium)
        bar.mediumPanel = bar.panel;
}

void layoutMedium(BarGeometry &bar, LayoutState &state)
{
    layout(BarSize::Medium, bar, state);
}

void layoutSmall(BarGeometry &bar, LayoutState &state)
{
    layout(BarSize::Small, bar, state);
}

// Call it after a layout and only once for each, since every call subtracts the counter's and the
// arrows' widths again.
void trimForSelfPaced(BarGeometry &bar)
{
    bar.windowWidth -= bar.counter.width;
    bar.counter.visible = false;
    bar.windowWidth -= bar.arrows.width;
}

// Pulls the bar back only when it straddles or touches the right edge: left 1900 and width 340 on
// a display of 1920 give 1580. A bar that starts at or beyond the edge stays where it is, as it
// may stand on another display.
int keepOnDisplay(int left, int width, int displayWidth)
{
    if (displayWidth <= left + width && left < displayWidth)
        return displayWidth - width;
    return left;
}

int collapsedWidth(int minimiseLeft, int minimiseWidth)
{
    return minimiseLeft + minimiseWidth + 8;
}

// A growing bar moves up only as far as it must: top 1000, new height 60 and bottom 1040 give 980.
// A shrinking bar that reached the bottom stays attached to it: top 980 going from height 60 to 40
// gives 1000. Otherwise the top is kept.
int resizedTop(int top, int height, int newHeight, int displayBottom)
{
    if (height < newHeight)
        return displayBottom - newHeight < top ? displayBottom - newHeight : top;
    return displayBottom - height <= top ? displayBottom - newHeight : top;
}

QString resultsPicture(BarSize size, bool selfPaced)
{
    if (size == BarSize::Small)
        return selfPaced ? QStringLiteral("btn24_Progress") : QStringLiteral("btn24_Results");
    return selfPaced ? QStringLiteral("btn_Progress") : QStringLiteral("btn_Results");
}

namespace {
// Results reacts in every state and Stop is held back only by an old base. The other buttons are
// disabled while polling, so they must not light up then.
bool hoverSuppressed(HoverButton button, const HoverState &state)
{
    switch (button) {
    case HoverButton::Results: return false;
    case HoverButton::Stop: return state.oldBase;
    default: return state.polling;
    }
}

// Also the stem of the highlighted picture, to which hoverMove adds "_on".
QString restingPicture(HoverButton button, BarSize size, const HoverState &state)
{
    const QString prefix = size == BarSize::Small ? QStringLiteral("btn24_") : QStringLiteral("btn_");
    switch (button) {
    case HoverButton::Menu: return prefix + QStringLiteral("Settings");
    case HoverButton::Results: return prefix + (state.selfPaced ? QStringLiteral("Progress") : QStringLiteral("Results"));
    case HoverButton::Stop: return prefix + QStringLiteral("Stop");
    case HoverButton::Close: return prefix + QStringLiteral("Close");
    case HoverButton::Minimise: return prefix + (state.minimised ? QStringLiteral("Max") : QStringLiteral("Min"));
    }
    return {};
}
} // namespace

HoverResult hoverMove(HoverButton button, BarSize size, const HoverState &state, int lastx, int x)
{
    if (hoverSuppressed(button, state))
        return {std::nullopt, lastx};
    HoverResult r;
    // A negative lastx means the pointer has just come in. Later moves carry no picture and only
    // update lastx, so the picture is not set again on each one.
    if (lastx < 0)
        r.picture = restingPicture(button, size, state) + QStringLiteral("_on");
    r.lastx = x;
    return r;
}

HoverResult hoverExit(HoverButton button, BarSize size, const HoverState &state, int lastx)
{
    if (hoverSuppressed(button, state))
        return {std::nullopt, lastx};
    // A hidden Stop button gets no picture, but lastx is still reset so that the next entry counts
    // as a new one.
    if (button == HoverButton::Stop && !state.visible)
        return {std::nullopt, -1};
    return {restingPicture(button, size, state), -1};
}

namespace {
// Chooses as startPicture does, but leaves the state alone: an unknown vote type gives the "_MC"
// picture without being rewritten.
QString startBase(BarSize size, const StartHoverState &state)
{
    const QString prefix = size == BarSize::Small ? QStringLiteral("btn24_Start") : QStringLiteral("btn_Start");
    if (state.mcOnly)
        return prefix;
    const QString type = state.voteType.trimmed();
    if (type.compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0)
        return prefix + QStringLiteral("_Alpha");
    if (type.compare(QLatin1String("Numeric"), Qt::CaseInsensitive) == 0)
        return prefix + QStringLiteral("_Num");
    return prefix + QStringLiteral("_MC");
}
} // namespace

HoverResult startHoverMove(BarSize size, const StartHoverState &state, int lastx, int x, const QString &current)
{
    if (state.oldBase)
        return {std::nullopt, lastx};
    const QString base = startBase(size, state);
    if (state.mcOnly) {
        // Here only a lastx above zero counts as inside, unlike in hoverMove, so after a move at x
        // = 0 the next one sets the picture again.
        if (lastx > 0)
            return {std::nullopt, lastx};
        return {base + QStringLiteral("_on"), x};
    }
    // Splits the start button in two: left of this x it lights up, and from it onwards the menu
    // strip is shown.
    const int b = size == BarSize::Small ? 50 : 66;
    // Nothing changes while the pointer stays on one side. On the medium bar a move from 60 to 65
    // is ignored, and one from 65 to 66 brings up the strip.
    if (lastx > 0 && (x < b) == (lastx < b))
        return {std::nullopt, lastx};
    HoverResult r;
    r.lastx = x;
    if (x >= b) {
        const QString strip = base + QStringLiteral("_menu");
        // The strip may already be showing; then only lastx moves on and no picture is returned.
        if (current.compare(strip, Qt::CaseInsensitive) != 0)
            r.picture = strip;
    } else {
        r.picture = base + QStringLiteral("_on");
    }
    return r;
}

HoverResult startHoverExit(BarSize size, const StartHoverState &state, int lastx)
{
    if (state.oldBase)
        return {std::nullopt, lastx};
    if (!state.visible)
        return {std::nullopt, -1};
    return {startBase(size, state), -1};
}

// A missing mode counts up, but a stored empty text does not equal "UP" and so counts down.
bool countsUp(const std::optional<QString> &timerMode)
{
    return (timerMode ? timerMode->trimmed().toUpper() : QStringLiteral("UP")) == QLatin1String("UP");
}

bool timeStepActs(TimeStep step, bool countUp, bool selfPaced)
{
    // Counting down accepts every step. Counting up accepts only the two arrows, and those only in
    // self-paced mode.
    if (!countUp)
        return true;
    const bool arrows = step == TimeStep::ArrowUp || step == TimeStep::ArrowDown;
    return arrows && selfPaced;
}

int steppedLength(TimeStep step, int length, int increment)
{
    if (step == TimeStep::ArrowUp || step == TimeStep::Increase) {
        // No bound is needed in practice; the sum only saturates instead of wrapping.
        const long long sum = static_cast<long long>(length) + increment;
        return sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
    }
    // Stepping down gets finer as the length shrinks: 40 becomes 20 by arrow or 35 otherwise, 30
    // becomes 15, 11 becomes 5 by whole-number division, and 8 becomes 5. Lengths of 5 or less
    // stay, so stepping down never reaches zero from above.
    if (length >= 40)
        return length - (step == TimeStep::ArrowDown ? 20 : 5);
    if (length >= 11)
        return length / 2;
    if (length >= 6)
        return 5;
    return length;
}

std::vector<TransparencyEntry> transparencyEntries(const QString &limit)
{
    std::vector<TransparencyEntry> entries{{QStringLiteral("<None>"), QStringLiteral("None")}};
    // The label shows transparency while the tag holds the matching opacity: "10%" carries "0.9"
    // and "90%" carries "0.1".
    for (int percent = 10; percent <= 90; percent += 10)
        entries.push_back({QString::number(percent) + QLatin1Char('%'),
                           QStringLiteral("0.%1").arg(10 - percent / 10)});
    // Tags are matched as text, not as numbers, so a limit of "0.90" checks no entry although
    // "0.9" exists.
    const QString key = limit.trimmed().toUpper();
    for (TransparencyEntry &entry : entries)
        entry.checked = entry.tag.trimmed().toUpper() == key;
    return entries;
}

// Anything that is not a number from 0.1 to 1.0 gives full opacity, so a bad setting such as "0"
// cannot make the bar invisible.
double opacityForTag(const QString &tag)
{
    const QString key = tag.trimmed();
    if (key.toUpper() == QLatin1String("NONE"))
        return 1.0;
    bool ok = false;
    const double value = key.toDouble(&ok);
    return ok && value >= 0.1 && value <= 1.0 ? value : 1.0;
}

bool debugOn(const std::optional<QString> &stored)
{
    return stored && stored->trimmed().toUpper() == QLatin1String("TRUE");
}

Placement placeBar(const PlacementInput &in)
{
    Placement out;
    // Lines are only collected in the result, and only when debugging is on.
    auto debug = [&](const QString &line) {
        if (in.debug)
            out.debugLines << line;
    };
    const ScreenArea main = in.screens.empty() ? ScreenArea{} : in.screens.front();
    out.left = intOr(in.savedLeft, 0);
    debug(QStringLiteral("me.left = commandbarleft = %1").arg(out.left));
    if (in.screens.size() <= 1) {
        debug(QStringLiteral("ScreenCount = %1   app.blnDisplayedOnSecondScreen = %2")
                  .arg(in.screens.size())
                  .arg(in.displayedOnSecondScreen ? QStringLiteral("True") : QStringLiteral("False")));
        int top = intOr(in.savedTop, 20);
        if (top < 0) {
            top = 20;
            out.saveTop = 20;
        }
        // The whole bar must stand above the screen's bottom, not only its top edge.
        out.top = main.top + main.height < top + in.barHeight ? 20 : top;
        // A left edge outside the screen is corrected and also reported in saveLeft. The bottom
        // check just above moves the bar without filling saveTop.
        if (out.left > main.availableWidth - in.barWidth || out.left < 0) {
            out.left = 0;
            out.saveLeft = 0;
        }
    } else {
        const ScreenArea &second = in.screens[1];
        const int t = intOr(in.savedTop, 20);
        out.top = second.availableTop <= t && t < second.height ? t : second.availableTop + 20;
        debug(QStringLiteral("me.left = %1         >          screen(1).AvailableLeft =  %2 + screen(0).AvailableLeft =  %3 - me.left = %4")
                  .arg(out.left)
                  .arg(second.availableWidth)
                  .arg(main.availableWidth)
                  .arg(out.left));
        // With the second screen on the right, the bar may stand anywhere across both: two widths
        // of 1920 and a bar of 340 allow a left of up to 3500. With it on the left, the next check
        // allows only the main screen's width, here 1580. Neither saveLeft nor saveTop is filled
        // in this branch.
        if (out.left > second.availableWidth + main.availableWidth - in.barWidth && !in.secondaryOnLeft)
            out.left = 10;
        if (out.left > main.availableWidth - in.barWidth && in.secondaryOnLeft)
            out.left = 11;
        // Negative positions are valid when the second screen is on the left, so they are reset
        // only when it is not.
        if (out.left < 0 && !in.secondaryOnLeft)
            out.left = 14;
    }
    debug(QString(122, QLatin1Char('-')));
    return out;
}

} // namespace commandbar
