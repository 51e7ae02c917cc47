/*
 * Checks the DialogUtils message functions under the instructor's profile: the buttons shown, the
 * default button, the number returned for each answer, the layout of the alert and whether it
 * opens as a panel or a sheet. A test queues captions, keys or callbacks first and then calls the
 * function, which runs modally and uses one entry per dialog. A callback can look at the live
 * window through ModalRun before it answers. Plain facts such as captions and class names are also
 * recorded and compared after the run.
 */
#include "Fixture.h"

#include "common/ui/AlertWindow.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/ui/InstructorDialogs.h"

using namespace fw::ui;

using DialogTest = InstructorUiTest;

namespace {
// The alert window of the current run, answered with a caption or key afterwards.
AlertWindow *alertOf(ModalRun &run) { return dynamic_cast<AlertWindow *>(run.window); }
} // namespace

// Texts are trimmed before use. A cancel caption of blanks therefore counts as none and leaves a
// lone OK, while " Cancel " adds a second button whose caption has no blanks.
TEST_F(DialogTest, ShowMessageCancelCaptionDecidesTheButtons)
{
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK")).then(QStringLiteral("Cancel"));
    DialogUtils::ShowMessage("  Saved.  ", " Vottle ", nullptr, " more ", "   ");
    DialogUtils::ShowMessage("Saved.", "Vottle", nullptr, "", " Cancel ");
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].buttons, QStringList{"OK"});
    EXPECT_EQ(answers.shown()[0].title, "Vottle");
    EXPECT_EQ(answers.shown()[0].message, "Saved.");
    EXPECT_EQ(answers.shown()[0].explanation, "more");
    EXPECT_EQ(answers.shown()[1].buttons, (QStringList{"OK", "Cancel"}));
    // Nothing left in the queue means that both calls really ran a dialog.
    EXPECT_EQ(answers.pending(), 0);
}

// Fixes the result numbers: 1 for the action button, 0 for cancel, for Escape and for a dialog
// closed without a button, 2 for the alternate button.
TEST_F(DialogTest, ShowMessageResultNumbersAndDefaults)
{
    struct Case {
        // An empty alternate means no third button. The answer is a caption to press, one of the
        // key constants, or empty to press nothing.
        QString alternate, defaultCaption, answer;
        int expected;
        QString defaultButton; // which button Return presses
    };
    // The " yES " row shows that the default caption is matched without regard to case or outer
    // blanks; an empty one makes the action button the default. Return follows the default, so
    // with "Settings" it gives 2, whereas Escape gives 0 even when "Yes" is the default.
    const Case cases[] = {
        {"", "", "Yes", 1, "Yes"},
        {"", "", "No", 0, "Yes"},
        {"", " yES ", ScriptedAnswers::Return, 1, "Yes"},
        {"", "No", ScriptedAnswers::Return, 0, "No"},
        {"Settings", "Settings", ScriptedAnswers::Return, 2, "Settings"},
        {"Settings", "", "Settings", 2, "Yes"},
        {"Settings", "", ScriptedAnswers::Escape, 0, "Yes"},
        {"", "", "", 0, "Yes"}, // closed without a button
    };
    for (const Case &c : cases) {
        ScriptedAnswers answers;
        QString isDefault;
        answers.then([&](ModalRun &run) {
            // The default flag is read while the dialog is up and its caption copied out, to be
            // compared once the call has returned.
            for (auto *b : {&run.dialog->actionButton, &run.dialog->cancelButton, &run.dialog->alternateButton})
                if (b->isDefault)
                    isDefault = b->caption;
            if (c.answer == ScriptedAnswers::Return)
                run.pressReturn();
            else if (c.answer == ScriptedAnswers::Escape)
                run.pressEscape();
            else if (!c.answer.isEmpty())
                run.press(c.answer);
        });
        // The captions are passed with blanks around them, yet the table presses and expects plain
        // "No" and "Yes", so trimming is tested in each row.
        const int result = DialogUtils::ShowMessageResult("Save?", "Vottle", nullptr, "", " No ", " Yes ", 3,
                                                          c.alternate, c.defaultCaption);
        EXPECT_EQ(result, c.expected) << c.alternate.toStdString() << "/" << c.answer.toStdString();
        EXPECT_EQ(isDefault, c.defaultButton) << c.defaultCaption.toStdString();
        const int visible = c.alternate.isEmpty() ? 2 : 3;
        EXPECT_EQ(answers.shown().front().buttons.size(), visible);
    }
}

TEST_F(DialogTest, ShowMessageResultIconAndSingleButton)
{
    ScriptedAnswers answers;
    MessageDialog::Icon icons[3];
    int i = 0;
    // Queues the callbacks only; they run in the second loop, one per dialog. By then this loop's
    // variable is gone, which is why code is captured by value, while i is shared and places each
    // icon in the order of the runs.
    for (int code : {0, -2, 1})
        answers.then([&, code](ModalRun &run) {
            (void)code;
            icons[i++] = run.dialog->icon;
            run.press("Yes");
        });
    for (int code : {0, -2, 1})
        DialogUtils::ShowMessageResult("m", "t", nullptr, "", "No", "Yes", code, "", "");
    // Of the codes tried, 0 and -2 both give the note icon and 1 gives the caution icon.
    EXPECT_EQ(icons[0], MessageDialog::Icon::Note);
    EXPECT_EQ(icons[1], MessageDialog::Icon::Note);
    EXPECT_EQ(icons[2], MessageDialog::Icon::Caution);

    ScriptedAnswers single;
    single.then("Retry").then("Help").then(ScriptedAnswers::Escape);
    // The main button gives 1; the second button and Escape both give 0, so the caller cannot tell
    // those two apart. An empty last caption leaves the main button alone.
    EXPECT_EQ(DialogUtils::ShowMessageResultSingleButton("m", "t", nullptr, "", "Retry", 0, "Help"), 1);
    EXPECT_EQ(DialogUtils::ShowMessageResultSingleButton("m", "t", nullptr, "", "Retry", 0, "Help"), 0);
    EXPECT_EQ(DialogUtils::ShowMessageResultSingleButton("m", "t", nullptr, "", "Retry", 0, ""), 0);
    EXPECT_EQ(single.shown()[0].buttons, (QStringList{"Retry", "Help"}));
    EXPECT_EQ(single.shown()[2].buttons, QStringList{"Retry"});
}

TEST_F(DialogTest, MsgBoxAndAnsweredCancelPanelOrSheetAndKeys)
{
    auto parent = Window::create<Window>();
    parent->show();
    ScriptedAnswers answers;
    // Seven answers for the seven calls below, matched by position: a call added in between needs
    // its answer at the same place here.
    answers.then("OK")
        .then("OK")
        .then("Cancel")
        .then("OK")
        .then(ScriptedAnswers::Escape)
        .then(ScriptedAnswers::Return)
        .then(ScriptedAnswers::Escape);
    DialogUtils::MsgBox("Done.", nullptr);
    // The parent decides the form: without one the alert is a panel, with one it is a sheet on
    // that window.
    DialogUtils::MsgBox("Done.", parent.get());
    EXPECT_TRUE(DialogUtils::AnsweredCancel("Delete?", nullptr));
    EXPECT_FALSE(DialogUtils::AnsweredCancel("Delete?", parent.get()));
    // Escape backs out: it answers Cancel, never OK.
    EXPECT_TRUE(DialogUtils::AnsweredCancel("Delete?", nullptr));
    // Answered by Return, and the result is still Cancel: agreeing takes a press of OK itself.
    EXPECT_TRUE(DialogUtils::AnsweredCancel("Delete?", parent.get()));
    EXPECT_TRUE(DialogUtils::AnsweredCancel("Delete?"));
    const auto &s = answers.shown();
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0].className, "winAlertPanel");
    EXPECT_EQ(s[1].className, "winAlertSheet");
    EXPECT_EQ(s[2].buttons, (QStringList{"Cancel", "OK"}));
    EXPECT_EQ(s[3].className, "winAlertSheet");
    EXPECT_EQ(fw::ui::beepCount(), 0); // the instructor's alerts never beep
}

TEST_F(DialogTest, InstructorAlertLayouts)
{
    ScriptedAnswers answers;
    // Measurements copied out while the alert is open. b1 to b3 are the left edges of the three
    // buttons and b1w the width of the first; head and detail are the left edges of the two
    // labels, and top is the upper edge of the first button.
    struct Seen {
        int width = 0, height = 0, b1 = 0, b2 = 0, b3 = 0, b1w = 0, head = 0, detail = 0, top = 0;
        bool bold = false;
        QStringList buttons;
    };
    std::vector<Seen> seen;
    auto look = [&](ModalRun &run) {
        AlertWindow *w = alertOf(run);
        // The values are assigned by position, so this order must match the fields of Seen. Most
        // are plain int, and two of them swapped would still compile and test the wrong thing.
        Seen s{w->width(), w->height(), w->cmdButton(1)->left(), w->cmdButton(2)->left(), w->cmdButton(3)->left(),
               w->cmdButton(1)->width(), w->lblMessage(1)->left(), w->lblMessage(2)->left(),
               w->cmdButton(1)->top(), w->lblMessage(1)->bold(), run.buttons};
        seen.push_back(s);
        run.pressReturn();
    };
    answers.then(look).then(look).then(look);
    auto parent = Window::create<Window>();
    parent->show();
    // A message with a blank line in it gets a bold first label; the one-part message of the next
    // call does not.
    EXPECT_EQ(DialogUtils::RunAlertPanel("", "Heading\n\nBody text", "A", "B", "C"), 1);
    // With all captions empty the alert still gets one button, "OK", so it can be closed.
    EXPECT_EQ(DialogUtils::RunAlertPanel("", "Only a heading", "", "", ""), 1);
    EXPECT_EQ(DialogUtils::RunAlertSheet("", "One", "", "", "", parent.get()), 1);
    ASSERT_EQ(seen.size(), 3u);
    // No alert icon: the icon column goes (85 pixels).
    EXPECT_EQ(seen[0].width, 429);
    EXPECT_EQ(seen[0].b1, 297);
    EXPECT_EQ(seen[0].b2, 185);
    EXPECT_EQ(seen[0].b3, 20);
    EXPECT_EQ(seen[0].head, 20);
    EXPECT_EQ(seen[0].detail, 22);
    EXPECT_TRUE(seen[0].bold);
    EXPECT_EQ(seen[0].buttons, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(seen[0].height, seen[0].top + 20 + 20);
    // A single "OK" on the panel: 80 wide and centred.
    EXPECT_FALSE(seen[1].bold);
    EXPECT_EQ(seen[1].buttons, QStringList{"OK"});
    EXPECT_EQ(seen[1].b1w, 80);
    // In whole numbers 429 / 2 is 214, and 214 less half the button's 80 gives a left edge of 174.
    EXPECT_EQ(seen[1].b1, 429 / 2 - 40);
    // The sheet keeps its single button 100 wide; it opens without an icon too.
    EXPECT_EQ(seen[2].width, 419);
    EXPECT_EQ(seen[2].b1w, 100);
}

TEST_F(DialogTest, PanelWithAlertIconKeepsItsColumn)
{
    // Has to be set before the alert is built. The setting is shared, and the fixture's SetUp
    // empties it again for the next test.
    DialogUtils::setAlertIcon(Picture(48, 48));
    ScriptedAnswers answers;
    int width = 0, b1 = 0;
    answers.then([&](ModalRun &run) {
        width = run.window->width();
        b1 = alertOf(run)->cmdButton(1)->left();
        run.press("Two");
    });
    EXPECT_EQ(DialogUtils::RunAlertPanel("", "x", "One", "Two"), 2);
    // Both numbers are 85 more than in the layout without an icon, 429 + 85 = 514 and 297 + 85 =
    // 382, so the first button keeps its distance from the right edge.
    EXPECT_EQ(width, 514);
    EXPECT_EQ(b1, 382);
}

TEST_F(DialogTest, HideOriginatingWindowCentresAndHides)
{
    auto origin = Window::create<Window>(FrameKind::Document, 600, 400);
    origin->setBounds(100, 100, 600, 400);
    origin->show();
    ScriptedAnswers answers;
    bool hideFlag = false, originVisible = true;
    int left = 0, top = 0, w = 0, h = 0;
    answers.then([&](ModalRun &run) {
        // Read during the run, because the flag is true just while the alert is open; the checks
        // after the call find it false again.
        hideFlag = DialogUtils::HideOriginatingWindow();
        originVisible = origin->visible();
        left = run.window->left();
        top = run.window->top();
        w = run.window->width();
        h = run.window->height();
        run.press("OK");
    });
    EXPECT_EQ(DialogUtils::MsgBoxHideOriginatingWindow("Check the settings.", origin.get()), 1);
    EXPECT_TRUE(hideFlag);
    EXPECT_FALSE(originVisible);
    // The alert is centred on the window it hides: the origin's left edge plus half of the width
    // left over. The top is found the same way from the height.
    EXPECT_EQ(left, 100 + (600 - w) / 2);
    EXPECT_EQ(top, 100 + (400 - h) / 2);
    EXPECT_FALSE(DialogUtils::HideOriginatingWindow());
    EXPECT_EQ(DialogUtils::inWindow(), nullptr);
    // Closing the alert does not bring the window back; whoever hid it has to show it again.
    EXPECT_FALSE(origin->visible());
}

TEST_F(DialogTest, SheetsOverTheCommandBar)
{
    auto bar = Window::create<Window>(FrameKind::GlobalFloating, 300, 60);
    bar->show();
    auto other = Window::create<Window>();
    other->show();
    // From here on the link knows which window is the command bar, and sheets over it are treated
    // differently from sheets over other windows.
    CommandBarLink::setCommandBar(bar.get());

    ScriptedAnswers answers;
    // The second pointer starts with a value that no real window has and is never dereferenced.
    // Were it null from the start, the later check for null would pass even if the callback had
    // not run.
    Window *fromOverBar = nullptr, *fromOverOther = reinterpret_cast<Window *>(1);
    Window *openSheet = nullptr;
    answers.then([&](ModalRun &run) {
        fromOverBar = dynamic_cast<winAlertSheet *>(run.window)->from;
        run.press("OK");
    });
    answers.then([&](ModalRun &run) {
        // Over an ordinary window from stays null; it names the window below just when that is the
        // command bar.
        fromOverOther = dynamic_cast<winAlertSheet *>(run.window)->from;
        run.press("OK");
    });
    answers.then([&](ModalRun &run) {
        // The sheet must be fetched while it is open, as the link forgets it on closing.
        openSheet = CommandBarLink::alertSheet();
        EXPECT_EQ(openSheet, run.window);
        EXPECT_EQ(dynamic_cast<winAlertSheet *>(run.window)->from, bar.get());
        EXPECT_EQ(run.parent, nullptr); // modal on its own
        run.pressReturn();
    });
    DialogUtils::RunAlertSheet("", "m", "OK", bar.get());
    DialogUtils::RunAlertSheet("", "m", "OK", other.get());
    // No parent is passed here, yet the sheet takes the command bar as its from window while
    // running without a parent.
    EXPECT_EQ(DialogUtils::RunAlertSheetDemographics("", "Next question", "OK", nullptr, true), 1);
    EXPECT_EQ(fromOverBar, bar.get());
    EXPECT_EQ(fromOverOther, nullptr);
    EXPECT_NE(openSheet, nullptr);
    EXPECT_EQ(CommandBarLink::alertSheet(), nullptr); // cleared when the sheet closed
}
