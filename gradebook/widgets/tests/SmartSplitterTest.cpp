// The splitter bar: the main window's layout (attaching, limits, drags), the limit rule,
// proportions (NaN and infinite ones included), attach rules, warnings, bar pixels and a
// control closed while attached.
#include "gradebook/widgets/CanvasSmartSplitterDebugger.h"
#include "gradebook/widgets/SmartSplitter.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fw::ui;
using gradebook::SmartSplitter;

namespace {

// The main window's grid: lstFix, the bar, lstGrade and the scroll bar beside it.
struct GridWindow : Window {
    // The edges meet exactly: lstFix ends at 20 + 270 = 290, where the bar starts, and the bar
    // ends at 290 + 7 = 297, where lstGrade starts. Changing one of these numbers changes what
    // gets attached and the limits that the tests expect.
    GridWindow() : Window(FrameKind::Document, 700, 500)
    {
        lstGrade = add<ListBox>("lstGrade", 297, 122, 366, 277);
        lstGrade->setLocks(true, true, true, true);
        lstFix = add<ListBox>("lstFix", 20, 122, 270, 262);
        lstFix->setLocks(true, true, false, true);
        vScroll = add<ScrollBar>("vScroll", 664, 122, 16, 277);
        bar = add<SmartSplitter>("SmartSplitter1", 290, 122, 7, 277);
        bar->setLocks(true, true, false, true);
        // These options must be set before the bar opens, because opening works out the limits
        // that were not given. MaxLimit and both maximum offsets are left for the bar to find.
        bar->MinLimit = 50;
        bar->MinLimitOffset = 50;
        bar->StopAtMinOffset = true;
        bar->StopAtMaxOffset = true;
    }
    ListBox *lstGrade, *lstFix;
    ScrollBar *vScroll;
    SmartSplitter *bar;
};

TEST(SmartSplitter, TheMainWindowsBarAttachesBothListsAndDragsWithinItsLimits)
{
    auto w = Window::create<GridWindow>();
    SmartSplitter &s = *w->bar;
    // isVertical() only returns a stored flag and does not start the initialisation, so this also
    // shows that creating the window has already opened the bar.
    EXPECT_TRUE(s.isVertical());
    EXPECT_EQ(s.attachedControls(), (std::vector<Control *>{w->lstGrade, w->lstFix})); // window order
    const SmartSplitter::Entry *fix = s.entry(w->lstFix), *grade = s.entry(w->lstGrade);
    ASSERT_TRUE(fix && grade);
    // A list behind the bar keeps its left edge and only changes width. The one ahead has to do
    // both, move with the bar and resize, so that its far edge stays in place.
    EXPECT_TRUE(fix->behind && !fix->shouldMove && fix->shouldResize && fix->minSizeVisible == 20);
    EXPECT_TRUE(!grade->behind && grade->shouldMove && grade->shouldResize);
    EXPECT_EQ(s.entry(w->vScroll), nullptr);
    EXPECT_EQ(s.MinLimit, 50);
    EXPECT_EQ(s.MinLimitOffset, 50);
    EXPECT_EQ(s.MaxLimitOffset, 86);
    // No maximum was given, so it comes from the far edge of lstGrade: 297 + 366 = 663.
    EXPECT_EQ(s.MaxLimit, 663);
    // The proportion range starts where the bar would leave lstFix no width: its left edge 20 less
    // the bar's thickness 7 gives 13. The current proportion is then (290 - 13) / (663 - 13) = 277
    // / 650.
    EXPECT_EQ(s.proportionMin(), 13);
    EXPECT_EQ(s.proportionMax(), 663);
    EXPECT_DOUBLE_EQ(s.proportion(), 277.0 / 650.0);

    std::vector<int> moved;
    s.Moved = [&](int d) { moved.push_back(d); };
    // The press at x = 3 sets the grip point. Later drag positions are relative to the bar where
    // it stands now, not to where it stood at the press.
    ASSERT_TRUE(s.mouseDown(3, 100));
    s.mouseDrag(33, 100); // 30 to the right
    EXPECT_EQ(s.left(), 320);
    EXPECT_EQ(w->lstFix->width(), 300);
    EXPECT_EQ(w->lstGrade->left(), 327);
    EXPECT_EQ(w->lstGrade->left() + w->lstGrade->width(), 663); // its right edge stays
    s.mouseDrag(3, 100); // no movement against the grip point
    // The request is 320 + (-500 - 3) = -183, far past the minimum. With StopAtMinOffset set the
    // bar rests at 50 + 50 = 100.
    s.mouseDrag(-500, 100);
    EXPECT_EQ(s.left(), 100); // stops at MinLimit + MinLimitOffset, never snaps
    EXPECT_FALSE(s.atMinLimit());
    s.mouseDrag(900, 100);
    EXPECT_EQ(s.left(), 577); // 663 - 86
    s.mouseUp(0, 0);
    // Moved reports the distance really travelled after the limits were applied: 290 to 320, 320
    // to 100, 100 to 577. The drag that went nowhere raises no event.
    EXPECT_EQ(moved, (std::vector<int>{30, -220, 477}));
    EXPECT_TRUE(w->lstFix->visible() && w->lstGrade->visible());
}

// A bar between two canvases of a wide window, for the limit rule.
struct BarWindow : Window {
    explicit BarWindow(int barLeft = 300) : Window(FrameKind::Document, 1000, 200)
    {
        // Both canvases touch the bar for any barLeft, so it attaches them by itself when the
        // window opens.
        before = add<Canvas>("before", 0, 0, barLeft, 100);
        after = add<Canvas>("after", barLeft + 8, 0, 600, 100);
        bar = add<SmartSplitter>("bar", barLeft, 0, 8, 100);
    }
    Canvas *before, *after;
    SmartSplitter *bar;
};

TEST(SmartSplitter, TheLimitRuleSnapsStrictlyOutsideHalfTheBandAndStopsInsideIt)
{
    // The flag is checked apart from the position, since the bar can stand on MinLimit without
    // having snapped there.
    struct Step {
        int request, position;
        bool atMin;
    };
    // With MinLimit 50 and offset 50 the band runs from 50 to 100 and its middle is 75: 74 snaps
    // to 50, while 75 goes to 100. An offset of 51 puts the middle at 75.5, so 75 snaps and 76
    // goes to 101. With no band, 50 is an ordinary position and only 49 counts as past the limit.
    const struct {
        int offset;
        bool stopAtMin;
        std::vector<Step> steps;
    } cases[] = {
        {50, false, {{74, 50, true}, {60, 50, true}, {75, 100, false}, {120, 120, false}, {74, 50, true}}},
        {50, true, {{74, 100, false}, {75, 100, false}, {10, 100, false}}},
        {51, false, {{75, 50, true}, {76, 101, false}}},
        {0, false, {{50, 50, false}, {49, 50, true}}},
    };
    for (const auto &c : cases) {
        // Each case gets a new window, but its steps share one bar, so their order matters: the
        // last 74 of the first case proves that the bar snaps again after it has been moved out to
        // 120.
        auto w = Window::create<BarWindow>();
        SmartSplitter &s = *w->bar;
        s.setMinLimit(50);
        s.setMinLimitOffset(c.offset);
        s.StopAtMinOffset = c.stopAtMin;
        for (const Step &step : c.steps) {
            s.setPosition(step.request);
            EXPECT_EQ(s.position(), step.position) << "offset " << c.offset << " request " << step.request;
            EXPECT_EQ(s.atMinLimit(), step.atMin) << "offset " << c.offset << " request " << step.request;
        }
    }
    // Crossed limits: the bar ends on MaxLimit.
    auto w = Window::create<BarWindow>();
    w->bar->setMinLimit(400);
    w->bar->setMaxLimit(200);
    // Without a band on this side the expected position is MaxLimit itself.
    w->bar->setMaxLimitOffset(0);
    w->bar->setPosition(300);
    EXPECT_EQ(w->bar->position(), 200);
}

TEST(SmartSplitter, ProportionsLandOnWholePixelsAndNoNumberLeavesTheBarInItsRange)
{
    // Proportion range 0 to 101, limits 0 and 101, no offsets.
    struct Small : Window {
        Small() : Window(FrameKind::Document, 400, 100)
        {
            add<Canvas>("before", 8, 0, 12, 50);
            add<Canvas>("after", 28, 0, 73, 50);
            bar = add<SmartSplitter>("bar", 20, 0, 8, 50);
        }
        SmartSplitter *bar;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int position;
    } cases[] = {{0.5, 50}, {2.0, 101}, {-1.0, 0}, {nan, 20}, {inf, 20}, {-inf, 20}};
    // 0.5 of 101 is 50.5, which becomes 50. The values 2.0 and -1.0 ask for 202 and -101 and end
    // on the limits, and the values that are no finite number leave the bar at its starting 20.
    for (const auto &c : cases) {
        auto w = Window::create<Small>();
        SmartSplitter &s = *w->bar;
        // Zero offsets remove the rest bands, so that both ends of the range, 0 and 101, can be
        // reached.
        s.setMinLimitOffset(0);
        s.setMaxLimitOffset(0);
        // The left edge of "before" less the bar's thickness is 8 - 8 = 0, and the right edge of
        // "after" is 28 + 73 = 101.
        ASSERT_EQ(s.proportionMin(), 0);
        ASSERT_EQ(s.proportionMax(), 101);
        s.setProportion(c.value);
        EXPECT_EQ(s.position(), c.position) << c.value;
        EXPECT_TRUE(std::isfinite(s.proportion())) << c.value;
        EXPECT_GE(s.position(), s.MinLimit);
        EXPECT_LE(s.position(), s.MaxLimit);
    }
    auto w = Window::create<Small>();
    w->bar->setMinLimitOffset(0);
    w->bar->setMaxLimitOffset(0);
    w->bar->setProportion(0.5);
    // The proportion is read back from the whole pixel the bar landed on, so it is 50 / 101 and
    // not the 0.5 that was set.
    EXPECT_DOUBLE_EQ(w->bar->proportion(), 50.0 / 101.0);

    // A range of no width: proportion 0, the bar inside its hard range.
    auto flat = Window::create<Small>();
    SmartSplitter &s = *flat->bar;
    Canvas *a = flat->find<Canvas>("before");
    s.setMinLimit(0); // (setting a limit forgets the control that bounds that side)
    s.setMaxLimit(300);
    a->setBounds(28, 0, -8, 50); // near edge 28 - 8 = 20 = proportion 0, far edge 20 = proportion 1
    s.setMaxAttachedControl(a, false);
    s.setMinAttachedControl(a, false);
    s.StayProportional = true;
    s.behave();
    EXPECT_EQ(s.proportionMin(), s.proportionMax());
    // Dividing by a range of 20 - 20 = 0 would give no usable number, so the answer has to be
    // exactly 0.
    EXPECT_EQ(s.proportion(), 0);
    EXPECT_GE(s.position(), 0);
    EXPECT_LE(s.position(), 300);
}

TEST(SmartSplitter, AttachRulesForNeighboursGroupsAndPages)
{
    struct Layout : Window {
        Layout() : Window(FrameKind::Document, 800, 400)
        {
            near = add<Label>("near", 0, 50, 296, 20);       // right edge 4 px from the bar
            far = add<Label>("far", 0, 80, 295, 20);         // 5 px: not touching
            above = add<Label>("above", 308, 0, 50, 45);     // bottom 5 px above the bar
            group = add<GroupBox>("group", 308, 100, 200, 100);
            inGroup = add<CheckBox>("inGroup", 320, 120, 100, 20);
            inGroup->setContainer(group);
            // The line ends at 300, right against the bar and within its height, so distance is
            // not what keeps it from being attached.
            line = add<Line>("line", 0, 150, 300, 1);
            bar = add<SmartSplitter>("bar", 300, 50, 8, 300);
        }
        Label *near, *far, *above;
        GroupBox *group;
        CheckBox *inGroup;
        Line *line;
        SmartSplitter *bar;
    };
    auto w = Window::create<Layout>();
    SmartSplitter &s = *w->bar;
    EXPECT_NE(s.entry(w->near), nullptr);
    EXPECT_EQ(s.entry(w->far), nullptr);
    EXPECT_EQ(s.entry(w->above), nullptr);
    EXPECT_EQ(s.entry(w->line), nullptr);
    ASSERT_NE(s.entry(w->group), nullptr);
    // The check box starts 12 px from the bar, too far to be attached on its own account.
    ASSERT_NE(s.entry(w->inGroup), nullptr); // brought along by its group, ahead: neither moves nor resizes
    EXPECT_FALSE(s.entry(w->inGroup)->shouldMove || s.entry(w->inGroup)->shouldResize);
    EXPECT_EQ(s.MaxLimitOffset, 100); // a group box
    EXPECT_EQ(s.MinLimitOffset, 40);  // a label

    // Twice attached is once; the warnings speak only when asked to.
    ScriptedAnswers answers;
    s.attach(w->near);
    EXPECT_TRUE(answers.shown().empty());
    s.showWarningsDialogs = true;
    s.attach(w->near);
    s.setAttachedControlShouldMove(w->far, true);
    s.setAttachedControlShouldMove(nullptr, true);
    // The first repeated attach was silent, so only the three calls made after the warnings were
    // turned on are counted. The assertion stops the test before the messages are indexed.
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].message,
              QStringLiteral("The control 'near' is already attached to smartSplitter 'bar'.   This attach request will be ignored."));
    EXPECT_EQ(answers.shown()[1].message,
              QStringLiteral("The control 'far' passed to the SmartSplitter 'bar' method 'setAttachedControlShouldMove' has not "
                             "been attached.\n\nControl must be attached BEFORE calling this method."));
    EXPECT_TRUE(answers.shown()[2].message.contains(QStringLiteral("is NIL.\n\nDon't go calling this method")));
    s.unAttachAllControls();
    // With nothing attached the move must be refused, not just warned about, so the position is
    // compared with the one from before the call.
    const int before = s.position();
    s.setPosition(before + 40);
    EXPECT_EQ(s.position(), before);
    EXPECT_EQ(answers.shown().back().message,
              QStringLiteral("SmartSplitter 'bar' method 'setPosition' WARNING:\n\nAll controls should be attached BEFORE calling "
                             "this method.   Call will be ignored."));
    // No overlay in the window: debug mode says so and stays off.
    s.setDebug(true);
    EXPECT_FALSE(s.debugOn());
    EXPECT_TRUE(answers.shown().back().message.startsWith(QStringLiteral("SmartSplitter 'bar' needs a CanvasSmartSplitterDebugger")));
}

TEST(SmartSplitter, AControlClosedWhileAttachedIsDroppedAndHiddenShrunkenOnesComeBack)
{
    auto w = Window::create<BarWindow>();
    SmartSplitter &s = *w->bar;
    // The very low minimum lets the bar go left of the window's edge, which is what pushes the
    // width of "before" below zero.
    s.setMinLimit(-1000);
    s.setMinLimitOffset(0);
    s.StopAtMinOffset = true;
    ASSERT_EQ(s.attachedControls().size(), 2u);
    s.setPosition(-20); // "before" shrinks past nothing
    // The width is kept as 300 - 320 = -20 and not cut off at 0. That is why moving the bar back
    // by 320 restores exactly 300; a clamped width would come back as 320.
    EXPECT_EQ(w->before->width(), -20);
    EXPECT_FALSE(w->before->visible());
    s.setPosition(300);
    EXPECT_EQ(w->before->width(), 300);
    EXPECT_TRUE(w->before->visible());

    w->removeControl(w->after);
    EXPECT_EQ(s.attachedControls().size(), 1u);
    s.setPosition(250); // no dangling entry is touched
    EXPECT_EQ(w->before->width(), 250);
}

TEST(SmartSplitter, TheBarDrawsTwoDarkGroovesGreyerWhenInactive)
{
    auto w = Window::create<GridWindow>();
    SmartSplitter &s = *w->bar;
    const QImage inactive = s.render().image(); // an offscreen window is not the active one
    const QColor enabledDark = QColor::fromHsvF(0, 0, 0.55f), disabledDark = QColor::fromHsvF(0, 0, 0.7f);
    // The grooves sit at x = 2 and x = 4, centred on y = 138, the middle of the 277 px bar. They
    // reach 5 px each way, from 133 to 143, so x = 3 and y = 144 must show another colour.
    EXPECT_EQ(inactive.pixelColor(2, 138).rgb(), disabledDark.rgb());
    EXPECT_EQ(inactive.pixelColor(4, 133).rgb(), disabledDark.rgb());
    EXPECT_EQ(inactive.pixelColor(4, 143).rgb(), disabledDark.rgb());
    EXPECT_NE(inactive.pixelColor(3, 138).rgb(), disabledDark.rgb());
    EXPECT_NE(inactive.pixelColor(2, 144).rgb(), disabledDark.rgb());
    w->show();
    w->widget()->activateWindow();
    QApplication::processEvents();
    // Some platforms do not activate a window on request, so the colour of the active state is
    // checked only when activation really happened.
    if (w->widget()->isActiveWindow()) {
        EXPECT_EQ(s.render().image().pixelColor(2, 138).rgb(), enabledDark.rgb());
    }
    s.setConceal(true);
    EXPECT_NE(s.render().image().pixelColor(2, 138).rgb(), disabledDark.rgb());
    // A concealed bar also turns down the press, so it cannot be dragged while it is not drawn.
    EXPECT_FALSE(s.mouseDown(3, 3));
}

TEST(SmartSplitter, TheOverlayMarksTheLimitsOfABarInDebugMode)
{
    struct WithOverlay : GridWindow {
        WithOverlay() { overlay = add<gradebook::CanvasSmartSplitterDebugger>("overlay", 0, 0, 10, 10); }
        gradebook::CanvasSmartSplitterDebugger *overlay;
    };
    auto w = Window::create<WithOverlay>();
    w->bar->setDebug(true);
    EXPECT_TRUE(w->bar->debugOn());
    // The overlay was added at 10 by 10; turning debug mode on stretches it to the window's width
    // of 700.
    EXPECT_EQ(w->overlay->width(), 700);
    ASSERT_FALSE(w->overlay->buffer().isNull());
    // The sampled column is MinLimit 50 plus offset 50, at a height inside the bar's own span. The
    // null check before it is needed because the pixel is read straight from the buffer.
    EXPECT_EQ(w->overlay->buffer().pixelColor(100, 200).rgb(), QColor(0, 0, 150).rgb()); // minLimit + offset line
    EXPECT_EQ(w->overlay->drawnBox().left(), 50);
    w->bar->setDebug(false);
    EXPECT_FALSE(w->overlay->debug);
}

} // namespace
