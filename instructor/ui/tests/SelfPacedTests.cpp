/*
 * Drives the self-paced polling sheets with scripted button presses and checks their return
 * values, layout and side effects. The fixture gives each test a settings file in a temporary
 * folder and replaces the progress window with functions that count how often it is shown or
 * closed. A scripted answer runs while the sheet is open, so controls are read and changed there,
 * and the results are checked once the call has returned.
 */
#include "Fixture.h"

#include "common/base/Preferences.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "instructor/ui/SelfPacedSheets.h"
#include "framework/ui/FormControls.h"

using namespace fw::ui;

namespace {

struct SelfPacedTest : InstructorUiTest {
    fw::testing::TempDir dir;
    int shownProgress = 0, closedProgress = 0;

    // The base set-up runs first. The settings file is written before Preferences is pointed at
    // it, so the warning starts out switched on.
    void SetUp() override
    {
        InstructorUiTest::SetUp();
        dir.write("SessionData/Config.csv", "\"SelfPacedStatsAlertShow\",\"TRUE\"\r\n");
        const QString root = dir.path();
        // The path is captured by value because Preferences keeps the function and calls it after
        // SetUp has returned.
        Preferences::configure(Preferences::SettingsProfile::instructor(),
                               [root] { return fw::FolderItem(root).child("SessionData").child("Config.csv"); });
        setSelfPacedProgressWindow({[this] { ++shownProgress; }, [this] { ++closedProgress; }, [](int) {}});
    }
    void TearDown() override
    {
        // The progress functions hold a pointer to this fixture, so they are removed before it is
        // destroyed. Preferences is likewise turned away from the temporary file, and the base
        // tear-down comes last.
        setSelfPacedProgressWindow({});
        Preferences::configure(Preferences::SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
        InstructorUiTest::TearDown();
    }
    // Opens the stop sheet, lets the given answer act on it and returns the sheet's result: 0 to
    // end the session, 1 to go on. The answer has finished by the time this returns, so callers
    // may capture local variables by reference.
    int stop(const std::function<void(ModalRun &)> &answer)
    {
        ScriptedAnswers answers;
        answers.then(answer);
        return DialogUtils::RunAlertSheetSelfPacedWarningStop("Confirm End Session", "Once ended?", "OK", nullptr,
                                                              false);
    }
    // The check box belongs to the open sheet, so the pointer should be used just inside the
    // answer that asked for it.
    static fw::ui::CheckBox *box(ModalRun &run) { return run.window->find<fw::ui::CheckBox>("CheckBox1"); }
};

} // namespace

TEST_F(SelfPacedTest, StopAnswersYesOnlyWhenYesIsPressed)
{
    EXPECT_EQ(stop([](ModalRun &run) { run.press("Yes"); }), 0);
    EXPECT_EQ(stop([](ModalRun &run) { run.press("No"); }), 1);
    // Return and Escape both count as No, so ending the session takes a deliberate press of Yes.
    EXPECT_EQ(stop([](ModalRun &run) { run.pressReturn(); }), 1);
    EXPECT_EQ(stop([](ModalRun &run) { run.pressEscape(); }), 1);
    // Closed without any button (the window went away): the session goes on.
    EXPECT_EQ(stop([](ModalRun &) {}), 1);
    EXPECT_EQ(stop([](ModalRun &run) { run.window->close(); }), 1);
}

TEST_F(SelfPacedTest, StopLayoutAndProgressWindow)
{
    QStringList buttons;
    QString message;
    // Starts as true so that the later false must have been read from the sheet.
    bool ticked = true;
    EXPECT_EQ(stop([&](ModalRun &run) {
                  buttons = run.buttons;
                  message = run.window->find<Label>("lblMessage")->text();
                  ticked = box(run)->value();
                  // Ticking the box does nothing by itself: the progress window is shown once Yes
                  // is pressed.
                  box(run)->setValue(true);
                  run.press("Yes");
              }),
              0);
    EXPECT_EQ(buttons, (QStringList{"Yes", "No"})); // the caption argument is ignored
    EXPECT_EQ(message, "Once ended?");
    EXPECT_FALSE(ticked);
    EXPECT_EQ(shownProgress, 1);

    // Opened while the progress window shows: ticked; Yes keeps it, unticking closes it.
    app->ShowingStatistics = true;
    // The box is left as found, so this Yes must not close a progress window that is meant to
    // stay.
    EXPECT_EQ(stop([&](ModalRun &run) {
                  ticked = box(run)->value();
                  run.press("Yes");
              }),
              0);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(closedProgress, 0);
    stop([&](ModalRun &run) {
        box(run)->setValue(false);
        run.press("Yes");
    });
    EXPECT_EQ(closedProgress, 1);
    // Unticking and then pressing No must change nothing, so the close count stays at 1 from the
    // sheet before.
    stop([&](ModalRun &run) {
        box(run)->setValue(false);
        run.press("No");
    });
    EXPECT_EQ(closedProgress, 1);
    EXPECT_EQ(shownProgress, 1);
}

TEST_F(SelfPacedTest, WarningCheckBoxSwitchesItOff)
{
    ScriptedAnswers answers;
    QString message, caption;
    int width = 0, height = 0;
    // The first answer leaves the check box alone and the second ticks it, so the two calls below
    // show the setting before and after the change.
    answers.then([&](ModalRun &run) {
        message = run.window->find<Label>("lblMessage")->text();
        caption = run.buttons.join(",");
        width = run.window->width();
        height = run.window->height();
        run.press("OK");
    });
    answers.then([&](ModalRun &run) {
        box(run)->setValue(true);
        run.pressReturn();
    });
    // The message is cut at the blank line, so "Hidden part" is not displayed, and the empty
    // caption falls back to "OK".
    EXPECT_EQ(DialogUtils::RunAlertSheetSelfPacedWarning("Self-Paced Polling Warning",
                                                         "You are about to display student data.\n\nHidden part", "",
                                                         nullptr, false),
              1);
    EXPECT_EQ(message, "You are about to display student data.");
    EXPECT_EQ(caption, "OK");
    EXPECT_EQ(width, 516);
    EXPECT_EQ(height, 105);
    // Pressing OK without ticking the box leaves the warning switched on.
    EXPECT_EQ(Preferences::PrefsString("SelfPacedStatsAlertShow"), "TRUE");
    EXPECT_EQ(DialogUtils::RunAlertSheetSelfPacedWarning("t", "m", "OK", nullptr, false), 1);
    EXPECT_EQ(Preferences::PrefsString("SelfPacedStatsAlertShow"), "FALSE");
    // The file is read as well, since the stored value alone would not show that the change was
    // written out.
    EXPECT_TRUE(dir.read("SessionData/Config.csv").contains("\"SelfPacedStatsAlertShow\",\"FALSE\""));
}

// The program's own warning wraps onto three lines in a wide desktop font: the label grows
// to show every line and the check box and button move down with the window's bottom.
TEST_F(SelfPacedTest, ALongWarningKeepsEveryLineAboveTheCheckBox)
{
    ScriptedAnswers answers;
    int labelBottom = 0, labelHeight = 0, boxTop = 0, buttonTop = 0, height = 0, needed = 0;
    // Measurements are taken inside the answer because the sheet and its controls are there to be
    // read while it is open.
    answers.then([&](ModalRun &run) {
        auto *label = run.window->find<Label>("lblMessage");
        const QFontMetrics metrics(label->widget()->font());
        // The wrapped height is worked out with the label's own font and width, in a rectangle
        // tall enough not to limit it, so the check does not depend on which font is installed.
        needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text()).height();
        labelBottom = label->top() + label->height();
        labelHeight = label->height();
        boxTop = box(run)->top();
        buttonTop = run.window->find<PushButton>("cmdButton")->top();
        height = run.window->height();
        run.press("OK");
    });
    const QString text = QStringLiteral("You are about to display student data.  Make sure that your screen is not "
                                        "viewable by students before continuing. ")
                             .repeated(3);
    DialogUtils::RunAlertSheetSelfPacedWarning("t", text, "OK", nullptr, false);
    EXPECT_GE(labelHeight, needed);
    // In the two-line layout the label ends at 14 + 39 = 53 and the box starts at 51, so an
    // overlap of 2 pixels is allowed but no more.
    EXPECT_GE(boxTop - labelBottom, 51 - (14 + 39)); // the two-line layout's own overlap
    // Box, button and bottom edge must move by the same amount, keeping the distances 72 - 51 = 21
    // and 105 - 72 = 33.
    EXPECT_EQ(buttonTop - boxTop, 72 - 51);
    EXPECT_EQ(height - buttonTop, 105 - 72);
}

TEST_F(SelfPacedTest, WarningSitsAboveALowCommandBar)
{
    auto bar = Window::create<Window>(FrameKind::GlobalFloating, 600, 80);
    CommandBarLink::setCommandBar(bar.get());
    // Moves the command bar, opens the warning and returns its top and height, both read while it
    // is open.
    auto place = [&](int barTop) {
        bar->setBounds(200, barTop, 600, 80);
        ScriptedAnswers answers;
        int top = 0, h = 0;
        answers.then([&](ModalRun &run) {
            top = run.window->top();
            h = run.window->height();
            run.press("OK");
        });
        DialogUtils::RunAlertSheetSelfPacedWarning("t", "m", "OK", nullptr, false);
        return std::make_pair(top, h);
    };
    // One screen: centred, wherever the command bar is.
    auto [centredTop, h] = place(800);
    // Half the full screen height less half the sheet's, with the fraction dropped. The height is
    // kept for the next check.
    EXPECT_EQ(centredTop, int(900 / 2.0 - h / 2.0));
    screens({{0, 0, 1440, 900, 0, 22, 1440, 878}, {1440, 0, 1024, 768, 1440, 0, 1024, 768}});
    EXPECT_EQ(place(800).first, 800 - h); // bottom edge on the command bar's top edge
    // With the bar near the top of the screen the sheet is not placed above it but goes back to
    // the centred position.
    EXPECT_EQ(place(100).first, centredTop);
}
