/*
 * Checks the command bar's look as plain calculation, without a window: geometry and state go in,
 * and positions, pictures and sizes come out. The layout tests start from a bar as built, lay it
 * out, then often change the state and lay out the same geometry again, so values left from the
 * first pass would show up. The rest covers hover pictures, countdown steps, the transparency menu
 * and where the bar opens, mostly as tables with the values on both sides of a limit.
 */
#include "instructor/commandbar/CommandBarLook.h"

#include <gtest/gtest.h>

using namespace commandbar;

namespace commandbar {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in Ctl's own
// namespace. Without it a failed comparison would not show the fields in readable form.
void PrintTo(const Ctl &c, std::ostream *os)
{
    *os << c.left << "," << c.top << " " << c.width << "x" << c.height << (c.visible ? " shown" : " hidden")
        << (c.enabled ? "" : " disabled") << " '" << c.picture.toStdString() << "'";
}
} // namespace commandbar

namespace {

// Shorthand for an enabled control with no picture. Tests that expect a picture or a disabled
// control spell out the whole Ctl.
Ctl c(int l, int t, int w, int h, bool visible = true) { return Ctl{l, t, w, h, visible, true, {}}; }

// The bar as it is built, before any layout.
BarGeometry builtMedium()
{
    BarGeometry b;
    // The current panel and the medium panel start out equal here, while the small bar below gives
    // them different bounds.
    b.panel = b.mediumPanel = c(-2, -4, 383, 48);
    b.close = c(20, 0, 14, 14, false);
    b.minimise = c(20, 18, 14, 14, false);
    b.start = c(56, 5, 32, 32, false);
    b.stop = c(92, 5, 32, 32);
    b.results = c(157, 5, 32, 32);
    b.menu = c(196, 5, 32, 32);
    b.divider = c(296, 5, 2, 32);
    b.arrows = c(242, 13, 13, 24);
    b.clock = c(196, 66, 67, 26);
    b.counter = c(360, 52, 65, 26);
    b.endPiece = c(-29, -4, 15, 55);
    b.message = c(33, 0, 17, 10, false);
    b.windowLeft = 300;
    b.windowTop = 40;
    return b;
}

// The small bar as built has its controls scattered far from the origin, so the positions expected
// after layoutSmall can only come from the layout.
BarGeometry builtSmall()
{
    BarGeometry b;
    b.mediumPanel = c(-2, -4, 383, 48);
    b.panel = c(744, 386, 283, 34);
    b.close = c(757, 393, 12, 12, false);
    b.minimise = c(757, 410, 12, 12, false);
    b.start = c(781, 395, 26, 23);
    b.stop = c(763, 395, 26, 24, false);
    b.results = c(837, 393, 28, 28);
    b.menu = c(858, 395, 26, 28);
    b.divider = c(1014, 395, 2, 24);
    b.arrows = c(938, 395, 13, 24, false);
    b.clock = c(877, 241, 77, 23);
    b.counter = c(951, 276, 64, 23);
    b.endPiece = c(720, 360, 12, 42);
    b.message = c(775, 393, 14, 6, false);
    return b;
}

TEST(CommandBarLook, SizeFollowsTheSettingNormalised)
{
    // A missing setting and an empty one differ: missing means Small with -4, empty means Medium
    // with -15. Case and outer blanks are ignored, and only "normal" gets -3, so "Large" is Medium
    // but takes the -15 of other texts.
    struct Row { std::optional<QString> stored; BarSize size; int spacing; };
    const Row rows[] = {
        {std::nullopt, BarSize::Small, -4},
        {QStringLiteral("  small "), BarSize::Small, -4},
        {QStringLiteral("NoRmAl"), BarSize::Medium, -3},
        {QStringLiteral("Large"), BarSize::Medium, -15},
        {QString(), BarSize::Medium, -15},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(barSize(r.stored), r.size) << r.stored.value_or("<absent>").toStdString();
        EXPECT_EQ(stopMessageSpacing(r.stored), r.spacing) << r.stored.value_or("<absent>").toStdString();
    }
}

TEST(CommandBarLook, MediumLayoutIdleThenPolling)
{
    BarGeometry b = builtMedium();
    LayoutState s;
    s.voteType = QStringLiteral("Multiple");
    layoutMedium(b, s);
    EXPECT_EQ(b.close, (Ctl{23, 8, 14, 14, true, true, "btn_Close"}));
    EXPECT_EQ(b.minimise, (Ctl{23, 26, 14, 14, true, true, "btn_Min"}));
    // The row builds from left to right: start ends at 45 + 82 = 127, results follows 8 further on
    // at 135 and ends at 167, and the menu follows 8 further on at 175.
    EXPECT_EQ(b.start, (Ctl{45, 8, 82, 36, true, true, "btn_Start_MC"}));
    EXPECT_EQ((std::pair{b.results.left, b.results.top}), (std::pair{135, 8}));
    EXPECT_EQ((std::pair{b.menu.left, b.menu.top}), (std::pair{175, 8}));
    EXPECT_EQ(b.menu.picture, "btn_Settings");
    EXPECT_EQ(b.clock, (Ctl{220, 11, 77, 26, true, true, {}}));
    // The clock ends at 220 + 77 = 297, the arrows start 7 after it at 304 and end at 317, and the
    // counter starts 30 after them at 347.
    EXPECT_EQ((std::pair{b.arrows.left, b.counter.left}), (std::pair{304, 347}));
    EXPECT_EQ((std::pair{b.counter.width, b.counter.top}), (std::pair{60, 11}));
    EXPECT_EQ(b.divider.top, 8);
    EXPECT_FALSE(b.divider.visible);
    EXPECT_FALSE(b.stop.visible);
    EXPECT_EQ(b.endPiece.top, -3); // (48 - 55) / 2, the fraction dropped
    // Idle, the window ends just past the menu: 175 + 32 + 10 = 217. The clock, arrows and counter
    // are placed beyond that edge and come into view when polling widens the window.
    EXPECT_EQ((std::pair{b.windowWidth, b.windowHeight}), (std::pair{217, 48}));
    // The layout changes the window's size only. Its position stays where the built bar had it.
    EXPECT_EQ((std::pair{b.windowLeft, b.windowTop}), (std::pair{300, 40}));

    s.polling = true;
    // Runs on the geometry the idle pass left, so this layout must hide the start button and put
    // the stop button in the same rectangle.
    layoutMedium(b, s);
    EXPECT_FALSE(b.start.visible);
    EXPECT_EQ(b.stop, (Ctl{45, 8, 82, 36, true, true, "btn_Stop"}));
    EXPECT_EQ(b.menu.picture, "btn_Settings_off");
    EXPECT_FALSE(b.menu.enabled || b.close.enabled || b.minimise.enabled);
    EXPECT_EQ(b.close.picture, "btn_Close_off");
    EXPECT_EQ(b.minimise.picture, "btn_Min_off");
    // Polling widens the window to take in the counter: 347 + 60 + 5 = 412.
    EXPECT_EQ((std::pair{b.windowWidth, b.windowHeight}), (std::pair{412, 48}));
}

TEST(CommandBarLook, SelfPacedMovesTheClockIntoTheMenusPlace)
{
    BarGeometry b = builtMedium();
    LayoutState s;
    s.selfPaced = true;
    layoutMedium(b, s);
    EXPECT_FALSE(b.menu.visible);
    // The clock takes the menu's left edge of 175 and grows to 91, ending at 266. The gaps of 7
    // and 30 stay as before, giving arrows at 273 and the counter at 316.
    EXPECT_EQ((std::tuple{b.clock.left, b.clock.width, b.arrows.left, b.counter.left}), (std::tuple{175, 91, 273, 316}));
    s.polling = true;
    layoutMedium(b, s);
    // The counter again sets the width: 316 + 60 + 5 = 381, which is 31 less than the bar with its
    // menu.
    EXPECT_EQ(b.windowWidth, 381);
    trimForSelfPaced(b);
    // Trimming takes off the widths of the counter (60) and the arrows (13), leaving 308. It works
    // from the width already there, so it has to follow the layout.
    EXPECT_EQ(b.windowWidth, 381 - 60 - 13);
    EXPECT_FALSE(b.counter.visible);

    // After the test the medium clock is 77 again, the small one stays 87.
    s = {};
    layoutMedium(b, s);
    EXPECT_EQ(b.clock.width, 77);
    BarGeometry small = builtSmall();
    s.selfPaced = true;
    layoutSmall(small, s);
    // In the small bar the clock goes 2 pixels inside the right edge of results: 98 + 28 - 2 =
    // 124.
    EXPECT_EQ(small.clock.left, 98 + 28 - 2);
    s.selfPaced = false;
    layoutSmall(small, s);
    EXPECT_EQ(small.clock.width, 87);
    s.polling = s.selfPaced = true;
    layoutSmall(small, s);
    // The small polling bar is 340 wide in self-paced mode as well as outside it, whereas the
    // medium one narrows from 412 to 381.
    EXPECT_EQ(small.windowWidth, 340);
}

TEST(CommandBarLook, SmallLayoutIdleThenPolling)
{
    BarGeometry b = builtSmall();
    b.message.visible = true; // anonymous polling: the rebuild has just shown "AP"
    LayoutState s;
    s.voteType = QStringLiteral("Numeric");
    layoutSmall(b, s);
    EXPECT_EQ((std::pair{b.panel.left, b.panel.top}), (std::pair{-2, -4}));
    // The built bar keeps its panels far apart. The small layout brings its own panel to the
    // corner and hides the medium one, so only one background shows.
    EXPECT_TRUE(b.panel.visible);
    EXPECT_FALSE(b.mediumPanel.visible);
    EXPECT_EQ(b.close, (Ctl{16, 4, 12, 12, true, true, "btn24_Close"}));
    EXPECT_EQ((std::pair{b.minimise.left, b.minimise.top}), (std::pair{16, 18}));
    EXPECT_EQ(b.start, (Ctl{34, 5, 60, 24, true, true, "btn24_Start_Num"}));
    // Start ends at 34 + 60 = 94, results follows at 98 and ends at 126, where the menu begins
    // with no gap.
    EXPECT_EQ((std::tuple{b.results.left, b.menu.left, b.clock.left, b.arrows.left, b.counter.left}),
              (std::tuple{98, 126, 158, 245, 266}));
    EXPECT_EQ((std::tuple{b.results.top, b.menu.top, b.clock.top, b.counter.top}), (std::tuple{5, 5, 5, 5}));
    EXPECT_EQ(b.menu.picture, "x24_gearButton");
    EXPECT_EQ(b.endPiece.top, -4);
    // The idle layout hides the message even though it was just shown. The polling layout further
    // down leaves a shown message visible.
    EXPECT_FALSE(b.message.visible);
    // The idle window reaches 8 past the menu: 126 + 26 + 8 = 160.
    EXPECT_EQ((std::pair{b.windowWidth, b.windowHeight}), (std::pair{160, 34}));
    EXPECT_EQ(s.voteType, "Numeric");

    s.polling = true;
    b.message.visible = true;
    layoutSmall(b, s);
    EXPECT_TRUE(b.message.visible);
    EXPECT_EQ(b.stop, (Ctl{34, 5, 60, 24, true, true, "btn24_Stop"}));
    EXPECT_EQ(b.menu.picture, "x24_gear_disable");
    EXPECT_EQ((std::pair{b.windowWidth, b.windowHeight}), (std::pair{340, 34}));

    // The same state twice gives the same bar.
    BarGeometry again = b;
    layoutSmall(again, s);
    EXPECT_EQ(again.stop, b.stop);
    EXPECT_EQ(again.counter, b.counter);
    EXPECT_EQ(again.windowWidth, b.windowWidth);
}

TEST(CommandBarLook, StartPictureByTypeAndMultipleChoiceOnly)
{
    // The last column is the vote type after the layout, which writes to its state: "AE" and an
    // empty type become "Multiple", while "alpha" is recognised in lower case and keeps its
    // spelling. With mcOnly the plain picture is used and the type is left alone.
    struct Row { bool mcOnly; const char *type; const char *medium; const char *small; const char *after; };
    const Row rows[] = {
        {true, "Alpha", "btn_Start", "btn24_Start", "Alpha"},
        {false, "alpha", "btn_Start_Alpha", "btn24_Start_Alpha", "alpha"},
        {false, "Numeric", "btn_Start_Num", "btn24_Start_Num", "Numeric"},
        {false, "Multiple", "btn_Start_MC", "btn24_Start_MC", "Multiple"},
        {false, "AE", "btn_Start_MC", "btn24_Start_MC", "Multiple"},
        {false, "", "btn_Start_MC", "btn24_Start_MC", "Multiple"},
    };
    for (const Row &r : rows) {
        for (BarSize size : {BarSize::Medium, BarSize::Small}) {
            BarGeometry b = size == BarSize::Small ? builtSmall() : builtMedium();
            // A new state is made for each size, because the layout may have rewritten the vote
            // type of the one before.
            LayoutState s;
            s.mcOnly = r.mcOnly;
            s.voteType = QString::fromLatin1(r.type);
            layout(size, b, s);
            EXPECT_EQ(b.start.picture, size == BarSize::Small ? r.small : r.medium) << r.type;
            EXPECT_EQ(s.voteType, r.after) << r.type;
        }
    }
}

TEST(CommandBarLook, OldBaseKeepsTheButtonsAndSpacesTheBarApart)
{
    BarGeometry b = builtMedium();
    // A marker picture: finding it again after the layout proves that the picture was left alone,
    // as an unchanged 32 by 32 size proves for the bounds.
    b.start.picture = QStringLiteral("arrow1");
    LayoutState s;
    s.oldBase = true;
    layoutMedium(b, s);
    EXPECT_EQ((std::tuple{b.start.width, b.start.height, b.start.picture}), (std::tuple{32, 32, QStringLiteral("arrow1")}));
    EXPECT_EQ(b.windowWidth, 164);
    EXPECT_EQ(b.counter.width, 65); // only the single-button arrangement sets it
    EXPECT_EQ(b.arrows.left, b.clock.right() + 12);
    s.polling = true;
    layoutMedium(b, s);
    // The built stop button had no picture, so the empty string here shows that polling did not
    // assign one either.
    EXPECT_EQ((std::tuple{b.stop.width, b.stop.height, b.stop.picture}), (std::tuple{32, 32, QString()}));

    BarGeometry small = builtSmall();
    LayoutState ss;
    ss.oldBase = ss.selfPaced = true;
    layoutSmall(small, ss);
    EXPECT_EQ(small.windowWidth, 130);
    EXPECT_FALSE(small.menu.visible);
    // With the menu hidden, the clock follows results at a gap of 4, instead of overlapping it by
    // 2 as in the self-paced bar above.
    EXPECT_EQ(small.clock.left, small.results.right() + 4);
}

TEST(CommandBarLook, CollapseAndHeightChanges)
{
    // The collapsed bar ends 8 past the button: 20 + 14 + 8 = 42.
    EXPECT_EQ(collapsedWidth(20, 14), 42);
    // The arguments are the old top, old height, new height and the display's bottom. Here 760 +
    // 100 would reach 860, so the top becomes 800 - 100 = 700. In the next case 766 + 34 is
    // exactly 800, so the shrunken bar keeps touching the bottom at 780.
    EXPECT_EQ(resizedTop(760, 34, 100, 800), 700); // growing past the bottom moves up
    EXPECT_EQ(resizedTop(766, 34, 20, 800), 780);  // docked at the bottom stays docked
    EXPECT_EQ(resizedTop(100, 34, 20, 800), 100);
    EXPECT_EQ(resizedTop(100, 34, 100, 800), 100);
    EXPECT_EQ(resizedTop(1766, 34, 20, 1800), 1780); // a second display's bottom, below the main one
}

TEST(CommandBarLook, KeepOnDisplayPullsOnlyABarStraddlingTheEdge)
{
    // 1300 + 217 = 1517 crosses the edge at 1440, so the bar moves to 1440 - 217 = 1223. A bar
    // that starts at 1440 lies wholly past the edge and is left there.
    EXPECT_EQ(keepOnDisplay(1300, 217, 1440), 1223);
    EXPECT_EQ(keepOnDisplay(1223, 217, 1440), 1223);
    EXPECT_EQ(keepOnDisplay(1440, 217, 1440), 1440);
    EXPECT_EQ(keepOnDisplay(100, 217, 1440), 100);
}

TEST(CommandBarLook, HoverLightsOncePerEntryAndLeavingClearsTheMarker)
{
    HoverState idle;
    // The marker lastx is -1 while the pointer is outside. The first move changes the picture,
    // later moves only update the marker, and leaving sets it back to -1 so that the next entry
    // lights the button again.
    HoverResult r = hoverMove(HoverButton::Menu, BarSize::Medium, idle, -1, 7);
    EXPECT_EQ(r.picture, QStringLiteral("btn_Settings_on"));
    EXPECT_EQ(r.lastx, 7);
    r = hoverMove(HoverButton::Menu, BarSize::Medium, idle, r.lastx, 9);
    EXPECT_EQ(r.picture, std::nullopt);
    EXPECT_EQ(r.lastx, 9);
    r = hoverExit(HoverButton::Menu, BarSize::Medium, idle, r.lastx);
    EXPECT_EQ(r.picture, QStringLiteral("btn_Settings"));
    EXPECT_EQ(r.lastx, -1);

    // A null picture marks a case where hovering is suppressed. Polling suppresses the menu, close
    // and minimise buttons but not results or stop, and the old base suppresses stop.
    struct Row { HoverButton button; BarSize size; HoverState state; const char *on; const char *off; };
    HoverState polling; polling.polling = true;
    HoverState selfPaced; selfPaced.selfPaced = true;
    HoverState minimised; minimised.minimised = true;
    HoverState oldBase; oldBase.oldBase = true;
    const Row rows[] = {
        {HoverButton::Menu, BarSize::Medium, polling, nullptr, nullptr},
        {HoverButton::Close, BarSize::Small, polling, nullptr, nullptr},
        {HoverButton::Minimise, BarSize::Small, polling, nullptr, nullptr},
        {HoverButton::Results, BarSize::Small, polling, "btn24_Results_on", "btn24_Results"},
        {HoverButton::Results, BarSize::Medium, selfPaced, "btn_Progress_on", "btn_Progress"},
        {HoverButton::Minimise, BarSize::Medium, minimised, "btn_Max_on", "btn_Max"},
        {HoverButton::Minimise, BarSize::Small, minimised, "btn24_Max_on", "btn24_Max"},
        {HoverButton::Stop, BarSize::Medium, polling, "btn_Stop_on", "btn_Stop"},
        {HoverButton::Stop, BarSize::Small, oldBase, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        const HoverResult in = hoverMove(row.button, row.size, row.state, -1, 3);
        // The exit starts from marker 3 and not from the result of the move, so a suppressed exit
        // can be seen to keep the 3 where a normal one resets it to -1.
        const HoverResult out = hoverExit(row.button, row.size, row.state, 3);
        if (!row.on) { // suppressed: nothing changes, the marker included
            EXPECT_EQ((std::tuple{in.picture, in.lastx, out.picture, out.lastx}),
                      (std::tuple{std::optional<QString>{}, -1, std::optional<QString>{}, 3}));
            continue;
        }
        EXPECT_EQ(in.picture, QString::fromLatin1(row.on));
        EXPECT_EQ(out.picture, QString::fromLatin1(row.off));
        EXPECT_EQ(out.lastx, -1);
    }
    // A stop button hidden meanwhile keeps its picture; only the marker is cleared.
    HoverState hidden; hidden.visible = false;
    EXPECT_EQ(hoverExit(HoverButton::Stop, BarSize::Medium, hidden, 5).picture, std::nullopt);
    EXPECT_EQ(hoverExit(HoverButton::Stop, BarSize::Medium, hidden, 5).lastx, -1);
}

TEST(CommandBarLook, StartButtonLightsItsZoneOrItsMenuStrip)
{
    StartHoverState numeric;
    numeric.voteType = QStringLiteral("Numeric");
    // On the medium button 70 falls on the menu strip and 30 and 40 on the main zone. Each side
    // has its own lit picture, so crossing between them changes the picture in the middle of a
    // hover.
    HoverResult r = startHoverMove(BarSize::Medium, numeric, -1, 70, QStringLiteral("btn_Start_Num"));
    EXPECT_EQ(r.picture, QStringLiteral("btn_Start_Num_menu"));
    r = startHoverMove(BarSize::Medium, numeric, r.lastx, 30, QStringLiteral("btn_Start_Num_menu"));
    EXPECT_EQ(r.picture, QStringLiteral("btn_Start_Num_on"));
    r = startHoverMove(BarSize::Medium, numeric, r.lastx, 40, QStringLiteral("btn_Start_Num_on"));
    EXPECT_EQ(r.picture, std::nullopt); // same side of the strip: nothing changes, the marker neither
    // Unlike hoverMove, which follows each move, the marker stays at 30 while the pointer remains
    // on one side.
    EXPECT_EQ(r.lastx, 30);
    r = startHoverExit(BarSize::Medium, numeric, r.lastx);
    EXPECT_EQ((std::pair{r.picture, r.lastx}), (std::pair{std::optional<QString>("btn_Start_Num"), -1}));

    // Entering on the strip while it already shows the strip changes nothing but the marker.
    StartHoverState empty;
    // An empty vote type uses the multiple choice pictures. The last argument is the picture now
    // showing, and since it is already the strip's, no new one is returned although the marker
    // moves to 55.
    r = startHoverMove(BarSize::Small, empty, -1, 55, QStringLiteral("btn24_Start_MC_menu"));
    EXPECT_EQ((std::pair{r.picture, r.lastx}), (std::pair{std::optional<QString>{}, 55}));
    // On the small button 49 is still the main zone, while 55 above was on the strip.
    EXPECT_EQ(startHoverMove(BarSize::Small, empty, -1, 49, {}).picture, QStringLiteral("btn24_Start_MC_on"));

    StartHoverState mcOnly;
    mcOnly.mcOnly = true;
    // With multiple choice only there is no strip, so 75 lights the whole button. Once the marker
    // is set, as in the next call, moving further changes nothing.
    EXPECT_EQ(startHoverMove(BarSize::Medium, mcOnly, -1, 75, {}).picture, QStringLiteral("btn_Start_on"));
    EXPECT_EQ(startHoverMove(BarSize::Medium, mcOnly, 10, 75, {}).picture, std::nullopt);
    EXPECT_EQ(startHoverExit(BarSize::Small, mcOnly, 10).picture, QStringLiteral("btn24_Start"));

    StartHoverState oldBase;
    oldBase.oldBase = true;
    // With the old base neither call touches anything: the marker stays at -1 on entry and at 7 on
    // exit.
    EXPECT_EQ(startHoverMove(BarSize::Medium, oldBase, -1, 5, {}).lastx, -1);
    EXPECT_EQ(startHoverExit(BarSize::Medium, oldBase, 7).lastx, 7);
    StartHoverState hidden;
    hidden.visible = false;
    EXPECT_EQ(startHoverExit(BarSize::Medium, hidden, 7).picture, std::nullopt);
}

TEST(CommandBarLook, CountdownSteps)
{
    // Feeds each result into the next press and collects them all, so one call shows a whole run
    // of presses.
    auto run = [](TimeStep step, int from, int presses) {
        std::vector<int> seen;
        for (int i = 0; i < presses; ++i)
            seen.push_back(from = steppedLength(step, from));
        return seen;
    };
    // The arrow takes off 20 at 45 and halves shorter lengths, dropping the fraction: 25, 12, 6.
    // Half of 6 would be 3, so the floor of 5 holds from there on.
    EXPECT_EQ(run(TimeStep::ArrowDown, 45, 5), (std::vector<int>{25, 12, 6, 5, 5}));
    // Decrease takes off 5 from 40 upwards and halves below that: 40 gives 35, but 35 gives 17 and
    // 39 gives 19. It shares the floor of 5.
    EXPECT_EQ(run(TimeStep::Decrease, 45, 6), (std::vector<int>{40, 35, 17, 8, 5, 5}));
    EXPECT_EQ(steppedLength(TimeStep::ArrowDown, 40), 20);
    EXPECT_EQ(steppedLength(TimeStep::Decrease, 40), 35);
    EXPECT_EQ(steppedLength(TimeStep::Decrease, 39), 19);
    EXPECT_EQ(steppedLength(TimeStep::ArrowDown, 11), 5);
    EXPECT_EQ(steppedLength(TimeStep::ArrowUp, 0), 20);
    // The floor does not lift a negative length: stepping down leaves -7 as it is, while stepping
    // up adds 20 and gives 13.
    EXPECT_EQ(steppedLength(TimeStep::ArrowDown, -7), -7);
    EXPECT_EQ(steppedLength(TimeStep::Increase, -7), 13);
    // Adding 20 here would overflow a 32-bit integer, so the result stops at the largest value
    // instead of wrapping to a negative one.
    EXPECT_EQ(steppedLength(TimeStep::ArrowUp, INT32_MAX - 5), INT32_MAX);

    // A missing setting counts up, but an empty one does not. Otherwise only "up" does, with case
    // and outer blanks ignored.
    EXPECT_TRUE(countsUp(std::nullopt));
    EXPECT_TRUE(countsUp(QStringLiteral(" uP ")));
    EXPECT_FALSE(countsUp(QString()));
    EXPECT_FALSE(countsUp(QStringLiteral("Down")));
    for (TimeStep step : {TimeStep::ArrowUp, TimeStep::ArrowDown, TimeStep::Increase, TimeStep::Decrease}) {
        const bool arrows = step == TimeStep::ArrowUp || step == TimeStep::ArrowDown;
        EXPECT_TRUE(timeStepActs(step, false, false));
        EXPECT_FALSE(timeStepActs(step, true, false));
        // The first flag stops every step when it is set alone. Setting the second as well lets
        // the two arrows act again, but not Increase or Decrease.
        EXPECT_EQ(timeStepActs(step, true, true), arrows);
    }
}

TEST(CommandBarLook, TransparencyMenuMarksTheLimitInForce)
{
    const auto entries = transparencyEntries(QString());
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].text, "<None>");
    // The text gives the transparency and the tag the opacity that remains, so 30% carries 0.7 and
    // the last entry carries 0.1.
    EXPECT_EQ(entries[3].text, "30%");
    EXPECT_EQ(entries[3].tag, "0.7");
    EXPECT_EQ(entries[9].tag, "0.1");
    auto checked = [](const QString &limit) {
        QStringList marked;
        for (const TransparencyEntry &e : transparencyEntries(limit))
            if (e.checked)
                marked << e.text;
        return marked;
    };
    // A limit that matches no tag marks no entry, and an empty limit does not count as "None".
    EXPECT_EQ(checked(QString()), QStringList());
    EXPECT_EQ(checked(QStringLiteral("LOW")), QStringList());
    EXPECT_EQ(checked(QStringLiteral(" none")), QStringList{"<None>"});
    EXPECT_EQ(checked(QStringLiteral("0.7")), QStringList{"30%"});
    EXPECT_DOUBLE_EQ(opacityForTag(QStringLiteral("None")), 1.0);
    EXPECT_DOUBLE_EQ(opacityForTag(QStringLiteral("0.7")), 0.7);
    // 7 is not a usable opacity, so the bar falls back to fully opaque.
    EXPECT_DOUBLE_EQ(opacityForTag(QStringLiteral("7")), 1.0);
}

TEST(CommandBarLook, PlacementOnOneScreen)
{
    const ScreenArea screen{0, 0, 1440, 900, 0, 22, 1440, 878};
    struct Row { std::optional<QString> left, top; int wantLeft, wantTop; std::optional<int> saveLeft, saveTop; };
    // The last two columns are the corrections to write back to the settings, and empty means
    // write nothing. The furthest left that fits is 1440 - 180 = 1260, so 1261 becomes 0 and is
    // saved. The lowest top is 900 - 34 = 866, so 867 opens at 20 but is not saved, whereas -5
    // opens at 20 and is.
    const Row rows[] = {
        {std::nullopt, std::nullopt, 0, 20, std::nullopt, std::nullopt},
        {QStringLiteral("5"), QStringLiteral("-5"), 5, 20, std::nullopt, 20},
        {QStringLiteral("5"), QStringLiteral("900"), 5, 20, std::nullopt, std::nullopt},
        {QStringLiteral("5"), QStringLiteral("866"), 5, 866, std::nullopt, std::nullopt},
        // A top whose bar would hang below the screen opens at 20 too.
        {QStringLiteral("5"), QStringLiteral("867"), 5, 20, std::nullopt, std::nullopt},
        {QStringLiteral("1261"), QStringLiteral("30"), 0, 30, 0, std::nullopt},
        {QStringLiteral("1260"), QStringLiteral("30"), 1260, 30, std::nullopt, std::nullopt},
        {QStringLiteral("-3"), QStringLiteral("30"), 0, 30, 0, std::nullopt},
        {QStringLiteral("junk"), QStringLiteral("junk"), 0, 20, std::nullopt, std::nullopt},
    };
    for (const Row &r : rows) {
        PlacementInput in;
        in.screens = {screen};
        in.savedLeft = r.left;
        in.savedTop = r.top;
        in.barWidth = 180;
        in.barHeight = 34;
        const Placement p = placeBar(in);
        const std::string label = r.left.value_or("-").toStdString() + "," + r.top.value_or("-").toStdString();
        EXPECT_EQ(p.left, r.wantLeft) << label;
        EXPECT_EQ(p.top, r.wantTop) << label;
        EXPECT_EQ(p.saveLeft, r.saveLeft) << label;
        EXPECT_EQ(p.saveTop, r.saveTop) << label;
        // Debug is left off in this input, so no lines may be produced. The two-screen test turns
        // it on and expects three.
        EXPECT_TRUE(p.debugLines.isEmpty());
    }
}

TEST(CommandBarLook, PlacementOnTwoScreens)
{
    const ScreenArea main{0, 0, 1440, 900, 0, 22, 1440, 878};
    // The second screen continues the first on its right, from 1440 to 2464, and is shorter, with
    // a height of 768.
    const ScreenArea right{1440, 0, 1024, 768, 1440, 0, 1024, 768};
    struct Row { bool onLeft; const char *left; const char *top; int wantLeft, wantTop; };
    // With the second screen on the right the last left that fits is 2464 - 180 = 2284, and 2285
    // goes to 10. With it on the left the limit is 1260 and -1 is kept as a valid place. A top of
    // 768 opens at 20 even at left 100, where 768 + 34 = 802 is within the main screen's 900.
    const Row rows[] = {
        {false, "2285", "30", 10, 30},
        {false, "2284", "30", 2284, 30},
        {false, "-1", "30", 14, 30},
        {true, "1261", "30", 11, 30},
        {true, "-1", "30", -1, 30},
        {false, "100", "768", 100, 20},
        {false, "100", "-1", 100, 20},
    };
    for (const Row &r : rows) {
        PlacementInput in;
        in.screens = {main, right};
        in.savedLeft = QString::fromLatin1(r.left);
        in.savedTop = QString::fromLatin1(r.top);
        in.barWidth = 180;
        in.barHeight = 34;
        in.secondaryOnLeft = r.onLeft;
        in.debug = true;
        const Placement p = placeBar(in);
        EXPECT_EQ((std::pair{p.left, p.top}), (std::pair{r.wantLeft, r.wantTop})) << r.left << "," << r.top;
        // With two screens a corrected position is used for this opening only, and nothing is
        // written back to the settings.
        EXPECT_FALSE(p.saveLeft || p.saveTop);
        EXPECT_EQ(p.debugLines.size(), 3);
        EXPECT_EQ(p.debugLines.last(), QString(122, QLatin1Char('-')));
    }
    // Case aside, the setting has to be the word "true", with outer blanks ignored. Another
    // affirmative word such as "yes" does not count.
    EXPECT_TRUE(debugOn(QStringLiteral(" true ")));
    EXPECT_FALSE(debugOn(QStringLiteral("yes")));
}

} // namespace
