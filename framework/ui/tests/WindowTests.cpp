/*
 * Checks windows, their controls, message dialogs and the screen functions, mostly through
 * winProbe, which writes its events into a log that the tests compare. A modal call blocks its
 * caller, so whatever is to end it must be arranged beforehand: a ScriptedAnswers object that
 * answers in the user's place, or a zero timer that fires once the modal loop runs. Some settings,
 * such as the screen and pointer overrides and the action for the last closed window, belong to
 * the whole process and are reset by the test that sets them.
 */
#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "framework/rt/Timer.h"
#include "framework/ui/ControlArray.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/RadioButton.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

// A small window that records the order of its events.
class winProbe : public Window {
public:
    winProbe() : Window(FrameKind::MovableModal, 300, 200)
    {
        lblA = add<Label>("lblA", 10, 10, 100, 20);
        txtName = add<TextField>("txtName", 10, 40, 200, 22);
        cmdOK = add<PushButton>("cmdOK", 210, 160, 80, 20);
        cmdOK->setCaption("OK");
        // Return is to press this button and Escape the one marked with setCancel(). The answer
        // field later tells which of the two ran.
        cmdOK->setDefault(true);
        cmdCancel = add<PushButton>("cmdCancel", 120, 160, 80, 20);
        cmdCancel->setCaption("Cancel");
        cmdCancel->setCancel(true);
        // Only these two controls log their opening; the buttons open without leaving an entry.
        lblA->Open = [this] { log << "lblA.Open"; };
        txtName->Open = [this] { log << "txtName.Open"; };
        txtName->TextChange = [this] { log << "txtName.TextChange:" + txtName->text(); };
        cmdOK->Action.connect(this, &winProbe::cmdOK_Action);
        cmdCancel->Action.connect(this, &winProbe::cmdCancel_Action);
    }
    QStringList log;
    Label *lblA;
    TextField *txtName;
    PushButton *cmdOK;
    PushButton *cmdCancel;
    QString answer;
    bool refuseClose = false;

protected:
    void Open() override { log << "Open"; }
    void Close() override { log << "Close"; }
    // True means refuse: close() then returns false and the window stays open.
    bool CancelClose(bool) override { return refuseClose; }
    // Logs each key that reaches the window itself and claims it as handled, which handleKey()
    // passes on as its result.
    bool KeyDown(const QString &key) override
    {
        log << "KeyDown:" + key;
        return true;
    }
    void cmdOK_Action()
    {
        // The answer is a member, so it can still be read after the modal run has ended, as long
        // as the window object is kept.
        answer = "OK";
        close();
    }
    void cmdCancel_Action()
    {
        answer = "Cancel";
        close();
    }
};

} // namespace

TEST(Window, ControlsOpenBeforeTheWindowAndOnlyOnce)
{
    auto w = Window::create<winProbe>();
    w->show();
    // Controls come in the order they were added, then the window. The whole list is compared, so
    // a second Open would show up as an extra entry.
    EXPECT_EQ(w->log, (QStringList{"lblA.Open", "txtName.Open", "Open"}));
    w->close();
}

TEST(Window, EventsFireWhenCodeSetsValues)
{
    auto w = Window::create<winProbe>();
    // Drops whatever creating the window has logged, leaving just the entry that setText() causes.
    w->log.clear();
    w->txtName->setText("abc");
    EXPECT_EQ(w->log, QStringList{"txtName.TextChange:abc"});

    auto *list = w->add<ListBox>("lstItems", 0, 0, 100, 100);
    int changes = 0;
    // Change reports a changed selection, not changed rows. Adding two rows raises nothing,
    // selecting row 1 raises it once, selecting it again does not, and removing the selected row
    // sets the index to -1 and raises it a second time.
    list->Change = [&] { ++changes; };
    list->addRow("a");
    list->addRow("b");
    list->setListIndex(1);
    list->setListIndex(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->listIndex(), 1);
    list->removeRow(1);
    EXPECT_EQ(list->listIndex(), -1);
    EXPECT_EQ(changes, 2);
}

TEST(Window, EdgeLocksFollowTheWindowSize)
{
    Window w(FrameKind::Document, 300, 200);
    auto *fixed = w.add<Label>("a", 10, 10, 50, 20);
    auto *right = w.add<Label>("b", 200, 10, 50, 20);
    // The locks are given as left, top, right, bottom. An edge that is locked keeps its distance
    // to the window's edge; locking both opposite edges stretches the control.
    right->setLocks(false, true, true, false);
    auto *stretch = w.add<Label>("c", 10, 50, 280, 100);
    stretch->setLocks(true, true, true, true);
    auto *bottom = w.add<Label>("d", 10, 170, 50, 20);
    bottom->setLocks(true, false, false, true);

    // The window grows by 100 across and 60 down. So "b" moves from left 200 to 300, "c" grows
    // from 280 by 100 to 380 by 160, and "d" moves from top 170 to 230.
    w.setWidth(400);
    w.setHeight(260);
    EXPECT_EQ(fixed->left(), 10);
    EXPECT_EQ(fixed->width(), 50);
    EXPECT_EQ(right->left(), 300);
    EXPECT_EQ(right->width(), 50);
    EXPECT_EQ(stretch->width(), 380);
    EXPECT_EQ(stretch->height(), 160);
    EXPECT_EQ(bottom->top(), 230);
    EXPECT_EQ(bottom->height(), 20);
}

TEST(Window, ControlArrayPassesTheIndexAndWiresLaterElements)
{
    Window w;
    ControlArray<PushButton> cmd("cmd");
    cmd.add(w.add<PushButton>("cmd", 0, 0, 10, 10), 1);
    cmd.add(w.add<PushButton>("cmd", 0, 0, 10, 10), 2);
    std::vector<int> clicked;
    struct Owner {
        std::vector<int> *out;
        void cmd_Action(int index) { out->push_back(index); }
    } owner{&clicked};
    // Wired while only elements 1 and 2 exist. Element 5 is added afterwards and must still call
    // the handler with its own index.
    cmd.wire(&PushButton::Action, &owner, &Owner::cmd_Action);
    cmd.add(w.add<PushButton>("cmd", 0, 0, 10, 10), 5);
    cmd(2)->push();
    cmd(5)->push();
    cmd(1)->push();
    EXPECT_EQ(clicked, (std::vector<int>{2, 5, 1}));
    // The highest index in use, not the number of elements, which is 3.
    EXPECT_EQ(cmd.ubound(), 5);
    // Elements share one name, so the window needs the index to tell them apart; the name is found
    // whatever its case.
    EXPECT_EQ(w.control("CMD", 2), cmd(2));
}

TEST(Window, ModalRunEndsWhenTheWindowClosesAndPropertiesStayReadable)
{
    ScriptedAnswers answers;
    // The second argument is typed into the window's text field before Return presses the default
    // button.
    answers.then(ScriptedAnswers::Return, "typed name");
    auto w = Window::create<winProbe>();
    w->setTitle("Probe");
    w->showModal();
    EXPECT_FALSE(w->visible());
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(w->answer, "OK");
    // Closing ends the run but does not destroy the window: the unique_ptr still owns it, so
    // callers can read its controls after showModal().
    EXPECT_EQ(w->txtName->text(), "typed name");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Probe");
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(answers.shown()[0].className, "winProbe");
}

TEST(Window, ReturnAndEscapePressTheDefaultAndCancelButtons)
{
    struct Case {
        QString key;
        QString answer;
    };
    for (const Case &c : {Case{ScriptedAnswers::Return, "OK"}, Case{ScriptedAnswers::Escape, "Cancel"}}) {
        ScriptedAnswers answers;
        answers.then(c.key);
        auto w = Window::create<winProbe>();
        // The focus sits in a text field on purpose: Return and Escape must reach the buttons from
        // there too.
        w->txtName->setFocus();
        w->showModal();
        EXPECT_EQ(w->answer, c.answer) << c.key.toStdString();
        EXPECT_EQ(answers.unanswered(), 0);
    }
}

TEST(Window, HiddenOrDisabledDefaultButtonLeavesTheKeyToTheWindow)
{
    auto w = Window::create<winProbe>();
    w->cmdOK->setEnabled(false);
    w->log.clear();
    // Character 13 is Return. With its default button disabled, the window gets the key in its own
    // KeyDown, and no answer is set.
    EXPECT_TRUE(w->handleKey(QString(QChar(13))));
    EXPECT_EQ(w->answer, "");
    EXPECT_EQ(w->log, QStringList{"KeyDown:\r"});
}

TEST(Window, UnansweredModalRunClosesWithoutAButton)
{
    ScriptedAnswers answers;
    auto w = Window::create<winProbe>();
    // With no answer scripted the run does not hang: the window is closed without pressing a
    // button and the run is counted as unanswered.
    w->showModal();
    EXPECT_EQ(answers.unanswered(), 1);
    EXPECT_EQ(w->answer, "");
    EXPECT_FALSE(w->visible());
}

TEST(Window, CancelCloseKeepsTheWindowOpen)
{
    auto w = Window::create<winProbe>();
    w->show();
    w->refuseClose = true;
    // A refused close leaves the window shown and usable, and the same call succeeds once
    // refuseClose is cleared.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->visible());
    w->refuseClose = false;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->visible());
    EXPECT_TRUE(w->log.contains("Close"));
}

TEST(Window, SheetRunsModalWithinItsParent)
{
    Window parent(FrameKind::Document, 500, 400);
    parent.show();
    Window *seenParent = nullptr;
    ScriptedAnswers answers;
    answers.then([&](ModalRun &run) {
        seenParent = run.parent;
        // Checked inside the run, while the sheet is up. Window modality blocks only the parent's
        // windows, not the whole application.
        EXPECT_EQ(run.window->widget()->windowModality(), Qt::WindowModal);
        run.press("cancel");
    });
    auto w = Window::create<winProbe>();
    w->setFrame(FrameKind::Sheet);
    w->showModalWithin(&parent);
    EXPECT_EQ(seenParent, &parent);
    EXPECT_EQ(w->answer, "Cancel");
}

TEST(TextField, KeyDownFiltersTypedCharactersAndSelectionWorks)
{
    Window w;
    auto *t = w.add<TextField>("txtNumber", 0, 0, 100, 22);
    // Returning true swallows the key. Digits and backspace (character 8) give false and pass, so
    // "a1b2c3" leaves "123" and a backspace then makes it "12".
    t->KeyDown = [](const QString &key) { return !(key >= "0" && key <= "9") && key != QString(QChar(8)); };
    t->type("a1b2c3");
    EXPECT_EQ(t->text(), "123");
    t->type(QString(QChar(8)));
    EXPECT_EQ(t->text(), "12");
    t->setText("hello");
    // Positions count from 0: start 1 and length 3 in "hello" select "ell".
    t->setSelStart(1);
    t->setSelLength(3);
    EXPECT_EQ(t->selText(), "ell");
    EXPECT_EQ(t->selStart(), 1);
    // Only the display is masked; text() still returns what was entered.
    t->setPassword(true);
    EXPECT_EQ(t->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(t->text(), "hello");
}

TEST(Label, OutsideTextIsPlainNeverMarkup)
{
    Window w;
    auto *l = w.add<Label>("lbl", 0, 0, 100, 20);
    l->setText("<b>bold?</b>");
    EXPECT_EQ(l->label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(l->label()->text(), "<b>bold?</b>");
}

// A help tag is the control's tool tip, read exactly as written, over every window, also
// one that never becomes active (Qt shows tips only over the active window unless told).
TEST(HelpTags, AreShownAsPlainTextToolTipsOverEveryWindow)
{
    Window w(FrameKind::Floating, 200, 100);
    auto *button = w.add<PushButton>("cmd", 0, 0, 100, 20);
    auto *canvas = w.add<Canvas>("cvs", 0, 30, 20, 20);
    // Covers a bare ampersand, angle brackets in a comparison, real-looking markup, an entity that
    // must not be decoded, ordinary words and a null string that leaves no tip.
    for (const QString &tag : {QStringLiteral("Unregistered Students & Remotes"), QStringLiteral("a < b and c > d"),
                               QStringLiteral("<b>not bold</b>"), QStringLiteral("x &amp; y"),
                               QStringLiteral("Start polling"), QString()}) {
        for (Control *c : std::initializer_list<Control *>{button, canvas}) {
            c->setHelpTag(tag);
            EXPECT_EQ(c->helpTag(), tag);
            // What Qt's tip shows: markup when it looks like markup, else the text itself.
            const QString tip = c->widget()->toolTip();
            QTextDocument shown;
            if (Qt::mightBeRichText(tip))
                shown.setHtml(tip);
            else
                shown.setPlainText(tip);
            EXPECT_EQ(shown.toPlainText(), tag) << tip.toStdString();
        }
    }
    // Set on every kind of window, here a floating one and below one made with the defaults.
    EXPECT_TRUE(w.widget()->testAttribute(Qt::WA_AlwaysShowToolTips));
    Window plain;
    EXPECT_TRUE(plain.widget()->testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST(Captions, AmpersandsAreShownAsTheyStand)
{
    Window w;
    auto *button = w.add<PushButton>("cmd", 0, 0, 100, 20);
    auto *radio = w.add<RadioButton>("opt", 0, 30, 100, 20);
    button->setCaption("Q&A");
    radio->setCaption("Q&A");
    // Qt would take a single "&" for a shortcut mark and hide it.
    EXPECT_EQ(static_cast<QAbstractButton *>(button->widget())->text(), "Q&&A");
    EXPECT_EQ(static_cast<QAbstractButton *>(radio->widget())->text(), "Q&&A");
    // The doubling is for Qt alone; the control's own caption comes back as it was set.
    EXPECT_EQ(radio->caption(), "Q&A");
}

TEST(RadioButton, NamedGroupsClearOnlyTheirOwnButtons)
{
    Window w;
    auto *a1 = w.add<RadioButton>("a1", 0, 0, 100, 20);
    auto *a2 = w.add<RadioButton>("a2", 0, 20, 100, 20);
    auto *b1 = w.add<RadioButton>("b1", 0, 40, 100, 20);
    auto *b2 = w.add<RadioButton>("b2", 0, 60, 100, 20);
    // All four buttons share one parent, and Qt by itself would treat such radio buttons as one
    // exclusive set. The names split them, so choosing a2 clears a1 and leaves b2 alone.
    a1->setGroupName("a");
    a2->setGroupName("a");
    b1->setGroupName("b");
    b2->setGroupName("b");
    a1->setValue(true);
    b2->setValue(true);
    EXPECT_TRUE(a1->value());
    a2->setValue(true);
    EXPECT_FALSE(a1->value());
    EXPECT_TRUE(b2->value());
    b2->setValue(false); // a named group can be left without a selection
    EXPECT_FALSE(b1->value());
    EXPECT_FALSE(b2->value());
    EXPECT_TRUE(a2->value());
}

TEST(MessageDialog, ScriptedAnswersMapToItsButtons)
{
    struct Case {
        QString answer;
        bool cancelShown;
        QString expected; // caption, or "" for none
    };
    // Return takes the action button and Escape the cancel button, but with the cancel button
    // hidden Escape yields no button at all. Any other answer is matched to a caption whatever its
    // case.
    const Case cases[] = {
        {ScriptedAnswers::Return, true, "Save"},
        {ScriptedAnswers::Escape, true, "Cancel"},
        {ScriptedAnswers::Escape, false, ""},
        {"don't save", true, "Don't Save"},
    };
    for (const Case &c : cases) {
        ScriptedAnswers answers;
        answers.then(c.answer);
        MessageDialog d;
        d.title = "Vottle";
        d.message = "Save changes?";
        d.actionButton.caption = "Save";
        d.cancelButton.visible = c.cancelShown;
        d.alternateButton.visible = true;
        MessageDialogButton *b = d.showModal();
        // showModal() returns null when no button was chosen, which the table writes as an empty
        // caption.
        EXPECT_EQ(b ? b->caption : QString(), c.expected) << c.answer.toStdString();
        EXPECT_EQ(answers.shown()[0].message, "Save changes?");
    }
}

TEST(Screen, OverridesServeTests)
{
    // Each screen lists its full area first, then the part free for windows. The first loses 22 at
    // the top, so 878 of its 900 remain; the second starts at 1440, right beside it.
    setScreensOverride(std::vector<ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}, {1440, 0, 800, 600, 1440, 0, 800, 600}});
    setPointerOverride(QPoint(12, 34));
    EXPECT_EQ(screenCount(), 2);
    EXPECT_EQ(screen(0).availableTop, 22);
    EXPECT_EQ(screen(1).left, 1440);
    EXPECT_EQ(pointerPosition(), QPoint(12, 34));
    // An empty optional ends the override, and the real screens and pointer are asked again.
    setScreensOverride(std::nullopt);
    setPointerOverride(std::nullopt);
    EXPECT_GE(screenCount(), 1);
    // The count runs on through the whole process, so only its growth can be tested.
    const int before = beepCount();
    beep();
    EXPECT_EQ(beepCount(), before + 1);
}

TEST(Window, DestroyedDuringItsModalRunEndsTheRun)
{
    // A plain pointer, because the timer below deletes the window; an owning pointer would delete
    // it a second time.
    auto *w = new winProbe;
    QPointer<winProbe> watch(w);
    // Cannot fire before events are handled, so the deletion happens inside the loop that
    // showModal() runs.
    QTimer::singleShot(0, [w] { delete w; });
    w->showModal(); // must return, touching nothing of the window that is gone
    EXPECT_TRUE(watch.isNull());
}

// A modal run tells whether it ended as a run ends (its window hid or closed) or returned
// without that, as every run does once the program quits (Qt's loops then return at once).
TEST(Window, AModalRunTellsWhetherItsWindowEndedIt)
{
    enum class End { Hide, Close, QuitDuringTheRun, QuitBeforeTheRun };
    struct Case {
        End end;
        bool endedByHiding;
    };
    for (const Case c : {Case{End::Hide, true}, Case{End::Close, true}, Case{End::QuitDuringTheRun, false},
                         Case{End::QuitBeforeTheRun, false}}) {
        SCOPED_TRACE(int(c.end));
        auto w = Window::create<winProbe>();
        bool returned = false;
        // Inside the program's own loop, whose end resets Qt's quit state for the next case.
        QTimer::singleShot(0, [&] {
            // Qt is already quitting when showModal() starts, so its loop returns at once and the
            // window has not ended the run.
            if (c.end == End::QuitBeforeTheRun)
                QCoreApplication::exit(0);
            winProbe *window = w.get();
            const End end = c.end;
            // Queued before the modal call and handled within its loop. The window is the timer's
            // context object, so Qt drops the call if the window is deleted first.
            QTimer::singleShot(0, window, [window, end] {
                if (end == End::Hide)
                    window->hide();
                else if (end == End::Close)
                    window->close();
                else
                    QCoreApplication::exit(0);
            });
            w->showModal();
            returned = true;
            // Ends the outer exec() when hiding or closing has ended only the modal run; in the
            // quit cases it changes nothing.
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        ASSERT_TRUE(returned);
        EXPECT_EQ(w->modalRunEndedByHiding(), c.endedByHiding);
        // A run after an unanswered one starts afresh.
        ScriptedAnswers answers;
        // The result of the earlier run must not stick: the same window, shown again and answered
        // properly, has to report true in all four cases.
        answers.then("OK");
        w->showModal();
        EXPECT_TRUE(w->modalRunEndedByHiding());
    }
}

// A window brought forward by code comes to the front even from behind others or minimized;
// a hidden one is not shown by it.
TEST(Window, ActivateRestoresAMinimizedWindowInFront)
{
    Window behind(FrameKind::Document, 200, 100), front(FrameKind::Document, 200, 100), hidden(FrameKind::Document, 200, 100);
    behind.show();
    front.show();
    // The window shown last is in front, so activate() below has to both restore the minimized one
    // and move it past this one.
    ASSERT_EQ(Window::frontmost(), &front);
    behind.widget()->showMinimized();
    ASSERT_TRUE(behind.widget()->isMinimized());
    behind.activate();
    EXPECT_FALSE(behind.widget()->isMinimized());
    EXPECT_TRUE(behind.visible());
    EXPECT_EQ(Window::frontmost(), &behind);
    hidden.activate();
    EXPECT_FALSE(hidden.visible());
}

TEST(Screen, DoEventsTakesItsTimeFromTheClock)
{
    fw::ScopedVirtualClock clock;
    int fired = 0;
    fw::Timer timer(fw::Timer::Mode::Single, 100, [&] { ++fired; });
    const double before = fw::microseconds();
    // Virtual time moves forward by exactly the 250 milliseconds asked for, which makes 250000
    // microseconds. The timer is due at 100 and fires once; a repeating one would have fired again
    // at 200.
    doEvents(250);
    EXPECT_EQ(fw::microseconds() - before, 250000.0);
    EXPECT_EQ(fired, 1);
}

TEST(Window, UserResizeRaisesResizedAndMovesLockedControls)
{
    struct winSized : Window {
        int resized = 0;
        void Resized() override { ++resized; }
    } w;
    auto *right = w.add<Label>("lbl", 200, 10, 50, 20);
    right->setLocks(false, true, true, false);
    w.show();
    w.widget()->resize(400, 300); // as the user or the window manager would
    // Lets pending events arrive before the checks. Resized must then have been raised exactly
    // once, so showing the window may not raise it as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.width(), 400);
    EXPECT_EQ(right->left(), 300);
    EXPECT_EQ(w.resized, 1);
    w.close();
}

TEST(Window, TitleBarCloseTakesTheCloseRoadAndTheLastOneRunsTheQuitAction)
{
    int quits = 0;
    Window::setLastWindowClosedAction([&] { ++quits; });
    auto main = Window::create<winProbe>();
    auto other = Window::create<winProbe>();
    main->show();
    other->show();
    // Sends the same event that Qt delivers when the user clicks the title bar's close box, so the
    // close does not start from a call to close().
    auto titleBarClose = [](Window &w) {
        QCloseEvent e;
        QCoreApplication::sendEvent(w.widget(), &e);
    };

    main->setCloseBox(false); // no close box: the window system cannot close it
    titleBarClose(*main);
    EXPECT_TRUE(main->visible());
    EXPECT_FALSE(main->log.contains("Close"));
    main->setCloseBox(true);

    main->refuseClose = true; // CancelClose refuses: the window stays
    titleBarClose(*main);
    EXPECT_TRUE(main->visible());
    EXPECT_FALSE(main->log.contains("Close"));
    main->refuseClose = false;

    titleBarClose(*other); // another window is still shown: no quit
    EXPECT_TRUE(other->isClosed());
    EXPECT_TRUE(other->log.contains("Close"));
    EXPECT_EQ(quits, 0);

    // Nothing refuses now and no other window is shown, so this close goes through and runs the
    // quit action exactly once.
    titleBarClose(*main);
    EXPECT_TRUE(main->isClosed());
    EXPECT_FALSE(main->visible());
    EXPECT_TRUE(main->log.contains("Close"));
    EXPECT_EQ(quits, 1);
    Window::setLastWindowClosedAction(nullptr);
}

TEST(MessageDialog, TheBoxIsWideEnoughForItsTitle)
{
    MessageDialog d;
    d.title = "About Vottle, the classroom polling program";
    d.message = "Vottle 3.1";
    int width = 0;
    // Queued before showModal() blocks. If no box is found the width stays 0 and the comparison
    // below fails.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            width = box->width();
            box->accept();
        }
    });
    d.showModal();
    EXPECT_GE(width, MessageDialog::widthForTitle(d.title, QApplication::font()));
    // Guards the check above: a widthForTitle() that returned next to nothing would let a box of
    // ordinary width pass.
    EXPECT_GT(MessageDialog::widthForTitle(d.title, QApplication::font()), 300);
}

TEST(MessageDialog, TheProgramCanCloseAShownBoxWhichThenReturnsNoButton)
{
    // Shown for real: closed by the program from the event loop it runs.
    MessageDialog d;
    d.message = "Open this address by hand";
    d.explanation = "https://lms.example.edu/d2l/auth/api/token?x_a=1";
    bool wasShown = false, selectable = false;
    // Only records what it sees; the flags are checked after the box has gone.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        wasShown = box != nullptr;
        // Its texts can be selected and copied.
        const auto *info = box ? box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")) : nullptr;
        selectable = info && (info->textInteractionFlags() & Qt::TextSelectableByMouse)
            && (box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        d.close();
    });
    EXPECT_EQ(d.showModal(), nullptr);
    EXPECT_TRUE(wasShown);
    EXPECT_TRUE(selectable);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    d.close(); // not shown: nothing

    // Answered by a test's hook: the close counts as the run's answer.
    ScriptedAnswers answers;
    answers.then([&](ModalRun &run) {
        // Closing from within the hook marks the run as answered, though no button was pressed, so
        // it is not counted as unanswered below.
        d.close();
        EXPECT_TRUE(run.answered());
    });
    EXPECT_EQ(d.showModal(), nullptr);
    EXPECT_EQ(answers.unanswered(), 0);
}

namespace {

// A window nobody keeps whose own call (its Open, or a key handed to it by the application)
// waits with the events running, meanwhile closed by an event of its own: what it sees of
// itself after the wait.
class winClosedInItsWait : public Window {
public:
    enum class From { Open, Key };
    // The list belongs to the test and is held by reference, so what the window noted can be read
    // after the window is gone.
    winClosedInItsWait(From from, QStringList &seen) : Window(FrameKind::Document, 200, 100), from_(from), seen_(seen) {}

protected:
    void Open() override
    {
        if (from_ == From::Open)
            waitWhileClosed();
    }
    bool KeyDown(const QString &) override
    {
        waitWhileClosed();
        return true;
    }

private:
    void waitWhileClosed()
    {
        // Both locals are taken before the wait: afterwards the window may be gone, and then
        // neither its members nor isClosed() may be used, while the list can still be reached
        // through the local reference.
        const QPointer<winClosedInItsWait> self(this);
        QStringList &seen = seen_;
        // Queued, so the close happens inside the waits below, while Open or KeyDown is still on
        // the stack.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        fw::doEvents(0); // the close and then its deferred delete are handed out here
        fw::doEvents(0);
        if (!self) {
            seen << "deleted under its call"; // nothing of it may be touched now
            return;
        }
        seen << (isClosed() ? "closed, still there" : "open");
    }

    From from_;
    QStringList &seen_;
};

} // namespace

// A window that deletes itself once closed and is closed inside a wait of one of its own calls
// stays until that call has returned, however the deletion is handed out in the wait; then it
// goes, and a closed one shows no more meanwhile. Its close inside its Open, and inside an
// event the application hands it.
TEST(Window, ClosedInsideAWaitOfItsOwnCallItIsDeletedOnlyOnceTheCallReturns)
{
    for (const auto from : {winClosedInItsWait::From::Open, winClosedInItsWait::From::Key}) {
        SCOPED_TRACE(from == winClosedInItsWait::From::Open ? "Open" : "a key");
        QStringList seen;
        // Nobody owns this window, so a QPointer is the only handle that can tell whether it still
        // exists. In the Open case the whole wait is already over when this call returns.
        const QPointer<winClosedInItsWait> alive(Window::createReleased<winClosedInItsWait>(from, seen));
        if (from == winClosedInItsWait::From::Key) {
            ASSERT_FALSE(alive.isNull());
            alive->show();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            // Returns only after KeyDown has finished its wait, so the list is complete here as
            // well.
            QCoreApplication::sendEvent(alive->widget(), &key);
        }
        EXPECT_EQ(seen, QStringList{"closed, still there"});
        ASSERT_FALSE(alive.isNull()) << "deleted before its call's caller got back";
        EXPECT_TRUE(alive->isClosed());
        // The window is closed and merely waiting for its deletion; showing it again must have no
        // effect.
        alive->show();
        EXPECT_FALSE(alive->visible());
        // Deferred deletions normally wait for an event loop to take them up. Asking for them by
        // type hands them out here, now that no call of the window is running, and the window must
        // go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fw::doEvents(0);
        EXPECT_TRUE(alive.isNull());
    }
}
