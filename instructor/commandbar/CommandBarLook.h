#pragma once
// The command bar's look as plain data: which size is current, how each size's toolbar is laid
// out for the poll state, the trimming for self-paced tests, keeping the bar on its display,
// the countdown arrows' steps, the transparency menu's entries and the bar's placement when it
// opens. No widget is touched here; frmCommand copies its controls into a BarGeometry, runs a
// rule and copies the result back, so every rule can be checked without a window.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace commandbar {

enum class BarSize { Small, Medium };

// "CommandBarSize" as stored (no value: the key is absent): trimmed and upper-cased, "SMALL"
// is the small bar, every other value (the empty one included) the medium one.
BarSize barSize(const std::optional<QString> &stored);
// The polling-stopped label's offset from the clock's left edge: -4 small, -3 "NORMAL",
// -15 for any other value.
int stopMessageSpacing(const std::optional<QString> &stored);

// One control's frame and state, in window coordinates. An empty picture means "unchanged".
struct Ctl {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool enabled = true;
    QString picture;
    int right() const { return left + width; }
    bool operator==(const Ctl &) const = default;
};

// The controls of one size that a layout touches, plus what it reads of the others.
struct BarGeometry {
    Ctl start, stop, results, menu, close, minimise, clock, arrows, counter, divider, endPiece;
    Ctl message;        // the "AP" label (the small layout hides it when not polling)
    Ctl panel;          // the size's toolbar page panel P
    Ctl mediumPanel;    // PagePanel2, the reference both layouts read
    int panelPage = 0;  // the page P shows
    bool cmdButtonsEnabled = true; // the window's hidden close and minimise push buttons (medium)
    int windowLeft = 0, windowTop = 0, windowWidth = 0, windowHeight = 0;
};

struct LayoutState {
    bool polling = false;      // blnPollStart
    bool selfPaced = false;    // blnSelfPacedRunning
    bool mcOnly = false;       // blnMCOnly
    bool oldBase = false;      // App.IsOldBase
    bool singleButton = true;  // blnSingleButtonToolbar
    QString voteType;          // App.VoteType; a layout may set it to "Multiple"
};

// The toolbar layout of one size for the state. The window keeps its top and left; its width
// and height are set (the height is always P's height).
void layoutMedium(BarGeometry &bar, LayoutState &state);
void layoutSmall(BarGeometry &bar, LayoutState &state);
void layout(BarSize size, BarGeometry &bar, LayoutState &state);

// The self-paced trimming: narrower by the counter's width (the counter hidden), then by the
// arrows' width.
void trimForSelfPaced(BarGeometry &bar);

// Pulls the bar left so that its right edge meets the display's width, when the right edge
// lies past that width while the left edge lies inside it.
int keepOnDisplay(int left, int width, int displayWidth);

// The collapsed bar ends 8 pixels after its minimise button.
int collapsedWidth(int minimiseLeft, int minimiseWidth);
// The bar's top after a height change: a taller bar that would reach below the display's
// bottom moves up; a bar docked at the bottom stays docked. displayBottom: the bottom edge of
// the display the bar stands on, in global coordinates.
int resizedTop(int top, int height, int newHeight, int displayBottom);

// The results buttons' resting skins.
QString resultsPicture(BarSize size, bool selfPaced);
// A start button's resting skin for the selected type ("Multiple" when it is none of the three).
QString startTypePicture(BarSize size, const QString &voteType);

// ---- hover pictures ----------------------------------------------------------------------

enum class HoverButton { Menu, Results, Stop, Close, Minimise };
struct HoverState {
    bool polling = false;    // the menu, close and minimise buttons do not light while polling
    bool oldBase = false;    // nor do the stop buttons with an old base
    bool selfPaced = false;  // the results buttons show progress
    bool minimised = false;  // the minimise buttons show the expand picture
    bool visible = true;     // a hidden stop button keeps its picture on leaving
};
struct HoverResult {
    std::optional<QString> picture; // the picture to set, none: unchanged
    int lastx = -1;                 // the bar's hover marker afterwards
};
// A movement over a hover button lights it when the marker is clear; the marker takes x.
HoverResult hoverMove(HoverButton button, BarSize size, const HoverState &state, int lastx, int x);
// Leaving puts the resting picture back and clears the marker.
HoverResult hoverExit(HoverButton button, BarSize size, const HoverState &state, int lastx);

// The start buttons: a start zone left of B (66 medium, 50 small) and the type menu's strip from
// B on. A picture changes when the pointer enters (lastx not above 0) or crosses B; the strip's
// picture is not set again when the button already shows it (current: its picture's name).
struct StartHoverState {
    bool oldBase = false;
    bool mcOnly = false;
    QString voteType;
    bool visible = true;
};
HoverResult startHoverMove(BarSize size, const StartHoverState &state, int lastx, int x, const QString &current);
HoverResult startHoverExit(BarSize size, const StartHoverState &state, int lastx);

// ---- countdown arrows --------------------------------------------------------------------

enum class TimeStep { ArrowUp, ArrowDown, Increase, Decrease };
// "TimerMode" read as count-up ("UP" after trimming, any case); none stored counts up.
bool countsUp(const std::optional<QString> &timerMode);
// Whether a press of that kind acts: the arrows in count-up mode only during a self-paced
// test, the increase and decrease buttons never in count-up mode.
bool timeStepActs(TimeStep step, bool countUp, bool selfPaced);
// The countdown's new length in seconds after one press (increment: the up step).
int steppedLength(TimeStep step, int length, int increment = 20);

// ---- transparency menu -------------------------------------------------------------------

struct TransparencyEntry {
    QString text;
    QString tag;
    bool checked = false;
};
// The ten entries, the one whose tag matches the limit in force (trimmed, any case) checked.
std::vector<TransparencyEntry> transparencyEntries(const QString &limit);
// The opacity a chosen tag applies: "None" is opaque, else the tag as a number (0.1 to 1.0).
double opacityForTag(const QString &tag);

// ---- placement ---------------------------------------------------------------------------

struct ScreenArea {
    int left = 0, top = 0, width = 0, height = 0;
    int availableLeft = 0, availableTop = 0, availableWidth = 0, availableHeight = 0;
};

struct PlacementInput {
    std::vector<ScreenArea> screens;   // screen 0 the main one
    std::optional<QString> savedLeft;  // "CommandBarLeft"
    std::optional<QString> savedTop;   // "CommandBarTop"
    int barWidth = 0;
    int barHeight = 0;
    bool secondaryOnLeft = false;
    bool debug = false;                // "showdebug" is TRUE
    bool displayedOnSecondScreen = false;
};

struct Placement {
    int left = 0;
    int top = 0;
    std::optional<int> saveLeft;   // values to store, when the placement corrected them
    std::optional<int> saveTop;
    QStringList debugLines;
};

// Where the bar opens. On one screen a top whose bar would not fit above the screen's bottom
// opens at 20 (the saved value kept).
Placement placeBar(const PlacementInput &in);
// "showdebug" read as on: "TRUE" after trimming, any case.
bool debugOn(const std::optional<QString> &stored);

} // namespace commandbar
