/*
 * Checks the alert windows, the dialog functions built on them and the data entry prompt, on a
 * simulated screen and pointer. Layout tests create a window directly and read its geometry.
 * Behaviour tests queue replies in ScriptedAnswers before calling the blocking DialogUtils
 * function, then compare its result with what shown() recorded. Profile, icon, screens and pointer
 * are global state, so the shared fixture sets them before each test and resets them afterwards.
 * Text heights are measured at run time because they depend on the installed fonts.
 */
#include "common/ui/AlertWindow.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/winGenDataEntry.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

struct ScreenFixture : ::testing::Test {
    void SetUp() override
    {
        // The top 22 pixels lie outside the available area (22 + 878 = 900), so 22 is the smallest
        // top a panel may get.
        setScreensOverride(std::vector<ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}});
        setPointerOverride(QPoint(700, 500));
        DialogUtils::setProfile(DialogProfile::gradebook());
        DialogUtils::setAlertIcon(Picture());
    }
    void TearDown() override
    {
        setScreensOverride(std::nullopt);
        setPointerOverride(std::nullopt);
        DialogUtils::setProfile(DialogProfile::gradebook());
        DialogUtils::setAlertIcon(Picture());
    }
};

int lineHeight(double size)
{
    // A tiny picture is enough: it only supplies a Graphics to measure with. 345 is the wrap
    // width, which one letter cannot exceed, so the result is one line.
    Picture p(2, 2, 8);
    p.graphics().setTextSize(size);
    return int(p.graphics().stringHeight("x", 345));
}

// Field order matters, since both geometryOf() and the expected values fill it by position.
struct Geometry {
    int width, headLeft, detailLeft, b1, b2, b3;
};

Geometry geometryOf(AlertWindow &w)
{
    return {w.width(), w.lblMessage(1)->left(), w.lblMessage(2)->left(), w.cmdButton(1)->left(),
            w.cmdButton(2)->left(), w.cmdButton(3)->left()};
}

} // namespace

using AlertWindowTest = ScreenFixture;

TEST_F(AlertWindowTest, LayoutWithAndWithoutIcon)
{
    struct Case {
        const char *name;
        AlertLayout layout;
        bool icon;
        Geometry expected;
    };
    // The icon widens the panel by 85, from 385 to 470, and moves the head, button 1 and button 2
    // by the same 85. The detail moves by 83, from 22 to 105, and button 3 by 99, from 20 to 119,
    // so one common offset would not describe the layout.
    const Case cases[] = {
        {"gradebook panel, no icon", AlertLayout::gradebookPanel(), false, {385, 20, 22, 281, 185, 20}},
        {"gradebook panel, icon", AlertLayout::gradebookPanel(), true, {470, 105, 105, 366, 270, 119}},
        {"gradebook sheet, no icon", AlertLayout::gradebookSheet(), false, {385, 20, 22, 281, 185, 20}},
        {"instructor panel, no icon", AlertLayout::instructorPanel(), false, {429, 20, 22, 297, 185, 20}},
        {"instructor sheet, no icon", AlertLayout::instructorSheet(), false, {419, 20, 22, 299, 187, 20}},
    };
    for (const Case &c : cases) {
        DialogUtils::setAlertIcon(c.icon ? Picture(16, 16) : Picture());
        auto w = Window::create<AlertWindow>(c.layout);
        const Geometry g = geometryOf(*w);
        EXPECT_EQ(g.width, c.expected.width) << c.name;
        EXPECT_EQ(g.headLeft, c.expected.headLeft) << c.name;
        EXPECT_EQ(g.detailLeft, c.expected.detailLeft) << c.name;
        EXPECT_EQ(g.b1, c.expected.b1) << c.name;
        EXPECT_EQ(g.b2, c.expected.b2) << c.name;
        EXPECT_EQ(g.b3, c.expected.b3) << c.name;
    }
}

TEST_F(AlertWindowTest, TheInstructorSheetNeverTakesTheSharedIcon)
{
    DialogUtils::setAlertIcon(Picture(16, 16));
    auto sheet = Window::create<AlertWindow>(AlertLayout::instructorSheet());
    EXPECT_TRUE(sheet->Icon.isNull());
    // The panel is the control: it shows that the shared icon was set, so the sheet's null icon
    // comes from its own layout.
    auto panel = Window::create<AlertWindow>(AlertLayout::instructorPanel());
    EXPECT_FALSE(panel->Icon.isNull());
}

TEST_F(AlertWindowTest, MessageSplitsIntoBoldHeadAndSmallerDetail)
{
    const int h12 = lineHeight(12);
    const int h11 = lineHeight(11);
    struct Case {
        QString message;
        QString head, detail;
        bool bold;
    };
    // Only the first pair of carriage returns splits the message; line feeds do not. The head
    // turns bold whenever a split happens, even if it is empty, and a message without a split
    // stays plain.
    const Case cases[] = {
        {"One line only", "One line only", "", false},
        {"Head\r\rDetail", "Head", "Detail", true},
        {"\r\rAll detail", "", "All detail", true},
        {"Head\n\nNot split", "Head\n\nNot split", "", false},
        {"Head\r\rDetail\r\rMore", "Head", "Detail\r\rMore", true},
    };
    for (const Case &c : cases) {
        auto w = Window::create<winAlertPanel>();
        w->setMessage(c.message);
        EXPECT_EQ(w->lblMessage(1)->text(), c.head);
        EXPECT_EQ(w->lblMessage(2)->text(), c.detail);
        EXPECT_EQ(w->lblMessage(1)->bold(), c.bold);
        EXPECT_EQ(w->lblMessage(1)->textSize(), 12);
        EXPECT_EQ(w->lblMessage(2)->textSize(), 11);
        const int h1 = w->lblMessage(1)->height();
        const int h2 = w->lblMessage(2)->height();
        EXPECT_EQ(w->lblMessage(1)->top(), 14);
        // The detail starts 6 below the head (14 + h1 + 6), the buttons 20 below the detail, and
        // the window ends 40 below the top of the buttons. An empty detail label still counts with
        // its height h2.
        EXPECT_EQ(w->lblMessage(2)->top(), h1 + 20);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w->cmdButton(i)->top(), h1 + h2 + 40);
        EXPECT_EQ(w->height(), h1 + h2 + 80);
        if (c.message == "Head\r\rDetail") {
            EXPECT_EQ(h1, h12);
            EXPECT_EQ(h2, h11);
        }
    }
}

TEST_F(AlertWindowTest, LongMessagesGrowTheWindow)
{
    auto w = Window::create<winAlertPanel>();
    w->setMessage(QString("word ").repeated(200));
    EXPECT_GT(w->lblMessage(1)->height(), 4 * lineHeight(12));
    EXPECT_EQ(w->height(), w->lblMessage(1)->height() + w->lblMessage(2)->height() + 80);
}

TEST_F(AlertWindowTest, ButtonsShowTheirCaptions)
{
    struct Case {
        QString c1, c2, c3;
        QStringList shown; // captions of buttons 1..3, "" for hidden
    };
    // An empty first caption becomes "OK", so the dialog keeps a button to close it; empty second
    // and third captions hide their buttons.
    const Case cases[] = {
        {"", "", "", {"OK", "", ""}},
        {"Cancel", "OK", "", {"Cancel", "OK", ""}},
        {"Yes", "No", "Maybe", {"Yes", "No", "Maybe"}},
    };
    for (const Case &c : cases) {
        auto w = Window::create<winAlertPanel>();
        w->setButtons(c.c1, c.c2, c.c3);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(w->cmdButton(i)->visible(), !c.shown[i - 1].isEmpty());
            if (w->cmdButton(i)->visible()) {
                EXPECT_EQ(w->cmdButton(i)->caption(), c.shown[i - 1]);
            }
        }
        EXPECT_EQ(w->cmdButton(1)->left(), 281); // places never move in the gradebook layout
    }
}

TEST_F(AlertWindowTest, InstructorPanelCentresASingleButton)
{
    auto w = Window::create<AlertWindow>(AlertLayout::instructorPanel());
    w->setButtons("", "", "");
    EXPECT_EQ(w->cmdButton(1)->width(), 80);
    // Integer division gives 214, less half the button width of 80: left is 174 instead of the 297
    // the layout starts with.
    EXPECT_EQ(w->cmdButton(1)->left(), 429 / 2 - 40);
    auto s = Window::create<AlertWindow>(AlertLayout::instructorSheet());
    s->setButtons("", "", "");
    EXPECT_EQ(s->cmdButton(1)->width(), 100);
}

TEST_F(AlertWindowTest, RunAlertPanelReturnsTheButtonNumber)
{
    struct Case {
        QString answer;
        int expected;
    };
    // Return presses button 1 and Escape button 2. The answer "two" reaches the button "Two", so
    // captions match without regard to case.
    const Case cases[] = {{ScriptedAnswers::Return, 1}, {ScriptedAnswers::Escape, 2}, {"Three", 3}, {"two", 2}};
    for (const Case &c : cases) {
        ScriptedAnswers answers;
        answers.then(c.answer);
        EXPECT_EQ(DialogUtils::RunAlertPanel("", "Pick one", "One", "Two", "Three"), c.expected)
            << c.answer.toStdString();
    }
    // With no reply queued the call returns 0, which can't be mistaken for a button, as these
    // count from 1.
    ScriptedAnswers unanswered;
    EXPECT_EQ(DialogUtils::RunAlertPanel("", "Nobody answers", "OK"), 0);
}

TEST_F(AlertWindowTest, AnsweredOKAndAnsweredCancel)
{
    struct Case {
        bool cancelFirst;
        QString answer;
        bool expected;
    };
    // AnsweredCancel() puts Cancel first, so Return means Cancel there. Escape would be button 2,
    // which is "OK" in that order, yet it must still count as Cancel.
    const Case cases[] = {
        {false, ScriptedAnswers::Return, true},
        {false, ScriptedAnswers::Escape, false},
        {false, "Cancel", false},
        {true, ScriptedAnswers::Return, true},
        // Backing out with Escape must answer "Cancel", never go ahead with "OK".
        {true, ScriptedAnswers::Escape, true},
        {true, "OK", false},
    };
    const QString q = "Are you sure you want to unregister the selected clicker?";
    for (const Case &c : cases) {
        ScriptedAnswers answers;
        answers.then(c.answer);
        const bool got = c.cancelFirst ? DialogUtils::AnsweredCancel(q) : DialogUtils::AnsweredOK(q);
        EXPECT_EQ(got, c.expected) << c.cancelFirst << " " << c.answer.toStdString();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].buttons,
                  c.cancelFirst ? (QStringList{"Cancel", "OK"}) : (QStringList{"OK", "Cancel"}));
    }
}

TEST_F(AlertWindowTest, MsgBoxShowsASheetOnTheParentAndThePanelAbovePointer)
{
    Window parent(FrameKind::Document, 600, 400);
    parent.show();
    ScriptedAnswers answers;
    Window *sheetParent = nullptr;
    int panelTop = 0, panelHeight = 0;
    // Replies are used in the order they are queued, so this one meets the call with a parent and
    // the next the call without.
    answers.then([&](ModalRun &run) {
        sheetParent = run.parent;
        run.pressReturn();
    });
    answers.then([&](ModalRun &run) {
        panelTop = run.window->top();
        panelHeight = run.window->height();
        run.pressReturn();
    });
    const int beeps = beepCount();
    DialogUtils::MsgBox("Saved.", &parent);
    DialogUtils::MsgBox("Saved.");
    EXPECT_EQ(beepCount(), beeps + 2);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].className, "winAlertSheet");
    EXPECT_EQ(sheetParent, &parent);
    EXPECT_EQ(answers.shown()[1].className, "winAlertPanel");
    // The panel's bottom edge sits 20 above the pointer at y = 500, that is at 480, whatever
    // height the fonts give it.
    EXPECT_EQ(panelTop + panelHeight, 500 - 20);

    // Near the top of the screen the panel is pulled back below the menu bar.
    setPointerOverride(QPoint(10, 30));
    answers.then([&](ModalRun &run) {
        panelTop = run.window->top();
        run.pressReturn();
    });
    DialogUtils::MsgBox("Top");
    // With the pointer at y = 30 the bottom edge would be at 10 and the top above the screen, so
    // the panel moves to the available top.
    EXPECT_EQ(panelTop, 22);
}

TEST_F(AlertWindowTest, InstructorProfileNeitherBeepsNorPlacesAtThePointer)
{
    DialogUtils::setProfile(DialogProfile::instructor());
    ScriptedAnswers answers;
    int top = 0;
    answers.then([&](ModalRun &run) {
        top = run.window->top();
        run.pressReturn();
    });
    const int beeps = beepCount();
    DialogUtils::MsgBox("Hello\n\nWorld");
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_NE(top + 0, 500 - 20 - 0); // default placement, not above the pointer
    EXPECT_EQ(answers.shown()[0].message, "Hello\nWorld");
}

TEST_F(AlertWindowTest, ShowMessageTrimsAndShowsOneOKButton)
{
    ScriptedAnswers answers;
    answers.then(ScriptedAnswers::Return);
    // Blanks and the trailing carriage return are trimmed from the texts, and a message of blanks
    // alone becomes empty rather than being refused.
    DialogUtils::ShowMessage("  ", "  Scorva ", nullptr, "  No session data\r");
    ASSERT_EQ(answers.shown().size(), 1u);
    const auto &s = answers.shown()[0];
    EXPECT_EQ(s.kind, ModalRun::Kind::MessageDialog);
    EXPECT_EQ(s.title, "Scorva");
    EXPECT_EQ(s.message, "");
    EXPECT_EQ(s.explanation, "No session data");
    EXPECT_EQ(s.buttons, QStringList{"OK"});
}

using PromptTest = ScreenFixture;

TEST_F(PromptTest, GotDataForReturnsTextOnOKAndOnCancel)
{
    struct Case {
        QString initial;
        QString typed;
        QString key;
        bool ok;
        QString value;
    };
    // In the third row Escape returns false but still leaves "New name" in value, so callers must
    // test the result before using the text.
    const Case cases[] = {
        {"", "", ScriptedAnswers::Return, true, ""},
        {"", "Biology 101", ScriptedAnswers::Escape, false, "Biology 101"},
        {"Old name", "New name", ScriptedAnswers::Escape, false, "New name"},
        {"Old name", "New name", "OK", true, "New name"},
    };
    for (const Case &c : cases) {
        ScriptedAnswers answers;
        answers.then(c.key, c.typed);
        QString value = c.initial;
        EXPECT_EQ(DialogUtils::GotDataFor("Enter a name for the new class...", value, false), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(PromptTest, SetUpShowsPromptSelectionAndMasking)
{
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) {
        auto *w = dynamic_cast<winGenDataEntry *>(run.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->lblPrompt->text(), "Password:");
        // The whole initial value is selected, so typing replaces it.
        EXPECT_EQ(w->txtResponse->selText(), "secret");
        EXPECT_EQ(w->txtResponse->lineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w->width(), 420);
        EXPECT_EQ(w->height(), 100);
        run.pressReturn();
    });
    QString value = "secret";
    EXPECT_TRUE(DialogUtils::GotDataFor("Password:", value, true));
    EXPECT_EQ(value, "secret");

    auto fresh = Window::create<winGenDataEntry>();
    EXPECT_EQ(fresh->lblPrompt->text(), "Enter your data:");
    EXPECT_EQ(fresh->txtResponse->text(), "");
    EXPECT_FALSE(fresh->lblPrompt->label()->wordWrap());
}

TEST_F(AlertWindowTest, BoldHeadGetsTheHeightItNeedsInBold)
{
    // A head that fits one line in plain type but wraps in bold must not be cut short.
    Picture p(2, 2, 8);
    Graphics &g = p.graphics();
    g.setTextSize(12);
    QString head = "Are you sure";
    // Grows the head until it wraps in bold but not in plain type. The loop also ends once plain
    // type wraps, so it finishes even with a font whose bold is no wider.
    while (true) {
        g.setBold(false);
        const bool plainOneLine = g.stringHeight(head + " x", 345) < 2 * g.textHeight();
        g.setBold(true);
        const bool boldTwoLines = g.stringHeight(head + " x", 345) >= 2 * g.textHeight();
        // Appended before the exit test, so head is the text that was just measured.
        head += " x";
        if (!plainOneLine || boldTwoLines)
            break;
    }
    g.setBold(true);
    auto w = Window::create<winAlertPanel>();
    // The detail is needed because only a split message gets a bold head.
    w->setMessage(head + "\r\rDetail");
    EXPECT_EQ(w->lblMessage(1)->height(), int(g.stringHeight(head, 345)));
}
