/*
 * Drives menu items, menu bars and popup menus by name, by key event and through Qt's own actions,
 * with a small bar and a document window in the place of a program. A choice ends in the window's
 * counter, in the application's handler or in the quit action, and the tests read the result
 * there. That handler, the quit action and the current bar are set by static calls on MenuBar and
 * outlive a single test, so whatever refers to a test's locals has to be reset before those go.
 * Popup menus take their choice from ScriptedAnswers.
 */
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {
// The order of the items matters: AttachedBarMirrorsTheItems and
// AttachedBarShowsItemsChangedSinceItWasBuilt read the Qt actions by position, with FileOpen at 0,
// the separator at 1 and FileQuit at 2.
struct TestBar : MenuBar {
    TestBar()
    {
        auto file = std::make_unique<MenuItem>("FileMenu", "&File");
        file->append("FileOpen", "&Open...", "Cmd+O");
        file->appendSeparator("sep1");
        file->append("FileQuit", "Quit", "Cmd+Q", MenuItem::Kind::Quit);
        append(std::move(file));
        auto edit = std::make_unique<MenuItem>("EditMenu", "&Edit");
        edit->append("EditCopy", "&Copy", "Cmd+C");
        edit->append("EditSelectAll", "Select &All", "Cmd+A");
        append(std::move(edit));
    }
};

struct winDoc : Window, MenuHandlers {
    winDoc()
    {
        field = add<TextField>("field", 10, 40, 200, 22);
        // Registered in lower case while the bar says "FileOpen" and a test chooses "FILEOPEN":
        // names must match whatever their case. Returning true reports the item as handled.
        onMenu("fileopen", [this] {
            ++opened;
            return true;
        });
    }
    // The result of find() is used unchecked, so with disableOpen set the bar must have a FileOpen
    // item.
    void EnableMenuItems(MenuBar &bar) override
    {
        if (disableOpen)
            bar.find("FileOpen")->setEnabled(false);
    }
    TextField *field;
    int opened = 0;
    bool disableOpen = false;
};
} // namespace

TEST(MenuItem, CaptionsShortcutsAndSeparators)
{
    MenuItem cut("EditCut", "Cu&t", "Cmd+X");
    EXPECT_EQ(cut.text(), "Cut");
    // A doubled ampersand stands for a real one and a single one only marks the shortcut letter,
    // so "Fish && &Chips" reads "Fish & Chips".
    EXPECT_EQ(MenuItem("x", "Fish && &Chips").text(), "Fish & Chips");
    EXPECT_TRUE(MenuItem("s", "-").isSeparator());
    struct Case { const char *framework; QKeySequence qt; };
    // Cmd becomes Qt's Ctrl and Option becomes Alt, in whatever order they are written; an empty
    // text gives an empty sequence.
    for (const Case &c : {Case{"Cmd+Z", QKeySequence("Ctrl+Z")}, Case{"Cmd+Shift+S", QKeySequence("Ctrl+Shift+S")},
                         Case{"Option+Cmd+K", QKeySequence("Alt+Ctrl+K")}, Case{"", QKeySequence()},
                         Case{"Cmd+?", QKeySequence(QKeySequence::fromString("Ctrl+?"))}})
        EXPECT_EQ(MenuItem::keySequence(c.framework), c.qt) << c.framework;
    // Two empty sequences would also compare equal above, so this proves that "Cmd+?" was really
    // understood.
    EXPECT_FALSE(MenuItem::keySequence("Cmd+?").isEmpty());
}

TEST(MenuBar, RoutesByNameToTheFrontWindow)
{
    TestBar bar;
    auto w = Window::create<winDoc>();
    w->show();
    EXPECT_TRUE(bar.choose("FILEOPEN"));
    EXPECT_EQ(w->opened, 1);

    // A window's EnableMenuItems runs last and may disable what it handles.
    w->disableOpen = true;
    // choose() brings the enabled state up to date before it acts: disableOpen was set after the
    // last choice, yet the item is refused and the counter stays at 1.
    EXPECT_FALSE(bar.choose("FileOpen"));
    EXPECT_EQ(w->opened, 1);
    EXPECT_FALSE(bar.find("FileOpen")->enabled());

    // Unhandled items go to the application's handler.
    QStringList app;
    MenuBar::setApplicationHandler([&](const QString &n) {
        app << n;
        return true;
    });
    w->disableOpen = false;
    // No item of the bar has this name and winDoc has no handler for it, so the bare name travels
    // on to the application's handler.
    EXPECT_TRUE(bar.dispatch("Whatever"));
    EXPECT_EQ(app, QStringList{"Whatever"});
    // The handler holds a reference to the local list and must be gone before the test returns.
    MenuBar::setApplicationHandler(nullptr);
    w->close();
}

TEST(MenuBar, AutomaticEnablingFollowsHandlersAndTheFocusedField)
{
    TestBar bar;
    auto w = Window::create<winDoc>();
    w->show();
    w->activate();
    bar.enableMenuItems();
    // FileOpen is enabled through winDoc's handler and FileQuit without one, by its kind. EditCopy
    // has neither a handler nor a selection to copy.
    EXPECT_TRUE(bar.find("FileOpen")->enabled());
    EXPECT_TRUE(bar.find("FileQuit")->enabled());
    EXPECT_FALSE(bar.find("EditCopy")->enabled());

    w->field->setText("hello");
    w->field->setFocus();
    QApplication::setActiveWindow(w->widget());
    w->field->lineEdit()->setFocus();
    // Some platforms give a test no keyboard focus; the part that depends on it then does not run.
    if (QApplication::focusWidget() == w->field->lineEdit()) {
        bar.enableMenuItems();
        EXPECT_TRUE(bar.find("EditSelectAll")->enabled());
        // Select All acts on the focused field itself. The selection it leaves is what enables
        // Copy at the next enableMenuItems().
        EXPECT_TRUE(bar.choose("EditSelectAll"));
        EXPECT_EQ(w->field->selText(), "hello");
        bar.enableMenuItems();
        EXPECT_TRUE(bar.find("EditCopy")->enabled());
    }
    w->close();
}

TEST(MenuBar, QuitItemRunsTheQuitAction)
{
    TestBar bar;
    int quits = 0;
    MenuBar::setQuitAction([&] { ++quits; });
    // No window exists here, so the quit action must be reached without one.
    EXPECT_TRUE(bar.choose("FileQuit"));
    EXPECT_EQ(quits, 1);
    MenuBar::setQuitAction(nullptr);
}

// The program's menu bar works from windows that show none (the polling bar, palettes):
// Cmd+Q quits and Cmd+O reaches the front window, once; text keys stay with the field; a
// window that shows the bar gets its shortcuts from the bar itself, not twice.
TEST(MenuBar, ItsShortcutsWorkInWindowsWithoutABar)
{
    TestBar bar;
    MenuBar *before = MenuBar::current();
    MenuBar::setCurrent(&bar);
    int quits = 0;
    MenuBar::setQuitAction([&] { ++quits; });
    auto w = Window::create<winDoc>();
    w->show();
    QApplication::setActiveWindow(w->widget());
    w->field->lineEdit()->setFocus();
    QWidget *target = QApplication::focusWidget();
    if (!target)
        GTEST_SKIP() << "no focus on this platform";
    // sendEvent() delivers before it returns, so the counters can be read right after a press. The
    // focus widget is looked up anew for each press.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        return e.isAccepted();
    };
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w->opened, 1);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    press(Qt::Key_Q, Qt::NoModifier); // a plain letter is the field's
    EXPECT_EQ(quits, 1);
    w->field->setText("hello");
    press(Qt::Key_A, Qt::ControlModifier); // select all: the field's own key
    EXPECT_EQ(w->field->selText(), "hello");

    bar.attach(w.get());
    w->field->lineEdit()->setFocus();
    press(Qt::Key_O, Qt::ControlModifier);
    // The count was 1 before this press. One more at most is right; 3 would mean that both the
    // attached bar and the program-wide shortcut had acted.
    EXPECT_LE(w->opened, 2);
    MenuBar::setQuitAction(nullptr);
    MenuBar::setCurrent(before);
    w->close();
}

TEST(MenuBar, AttachedBarMirrorsTheItems)
{
    TestBar bar;
    auto w = Window::create<winDoc>();
    QMenuBar *q = bar.attach(w.get());
    ASSERT_EQ(q->actions().size(), 2);
    EXPECT_EQ(q->actions()[0]->text(), "&File");
    QMenu *file = q->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_EQ(file->actions()[0]->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(file->actions()[1]->isSeparator());
    w->show();
    file->actions()[0]->trigger();
    EXPECT_EQ(w->opened, 1);
    EXPECT_EQ(q->height(), MenuBar::barHeight());
    w->close();
}

TEST(MenuBar, AttachedBarShowsItemsChangedSinceItWasBuilt)
{
    TestBar bar;
    auto w = Window::create<winDoc>();
    QMenu *file = bar.attach(w.get())->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    bar.find("FileOpen")->setCaption("&Open Again...");
    bar.find("FileOpen")->setChecked(true);
    // Qt emits this signal just before a menu appears. Emitting it by hand brings the actions up
    // to date without opening a popup.
    emit file->aboutToShow();
    EXPECT_EQ(file->actions()[0]->text(), "&Open Again...");
    EXPECT_TRUE(file->actions()[0]->isChecked());
    w->close();
}

TEST(MenuBar, GoingBeforeItsWindowsTakesItsBarsAlong)
{
    // The window is declared outside the block so that the bar dies first. The QPointers turn null
    // only if the Qt bars were really deleted with it, while their window lives on.
    auto w = Window::create<winDoc>();
    std::vector<QPointer<QMenuBar>> bars;
    {
        TestBar bar;
        for (int i = 0; i < 3; ++i)
            bars.emplace_back(bar.attach(w.get()));
    }
    for (const QPointer<QMenuBar> &q : bars)
        EXPECT_TRUE(q.isNull());
    w->close();
}

TEST(PopupMenu, AnswersTheChosenItemWithItsTag)
{
    PopupMenu menu;
    menu.append("a", "&Alpha")->tag = 1;
    menu.appendSeparator();
    menu.append("b", "Beta")->tag = "two";
    menu.append("c", "Gamma")->setEnabled(false);
    {
        ScriptedAnswers answers;
        answers.then([](ModalRun &run) {
            EXPECT_EQ(run.kind, ModalRun::Kind::PopupMenu);
            // Only items that can be chosen are offered: the separator and the disabled Gamma are
            // missing, and the captions have lost their ampersands.
            EXPECT_EQ(run.buttons, (QStringList{"Alpha", "Beta"}));
            run.chosenButton = "beta";
        });
        MenuItem *chosen = menu.popUp();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->tag.toText(), "two");
    }
    {
        ScriptedAnswers answers; // dismissed
        EXPECT_EQ(menu.popUp(), nullptr);
    }
    {
        ScriptedAnswers answers;
        // Naming a disabled item counts as no choice, so the caller gets null just as for a
        // dismissed menu.
        answers.then([](ModalRun &run) { run.chosenButton = "Gamma"; }); // disabled
        EXPECT_EQ(menu.popUp(), nullptr);
    }
}
