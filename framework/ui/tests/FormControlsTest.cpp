// The check box, the popup menu control, the combo box and the link label: their events fire on real changes,
// also when code sets a value, as in the framework; a check box's MouseDown may keep it as it is,
// for the user's press and for code's; a popup row's "&&" shows one "&"; a disabled link is dead.
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace fw::ui;

TEST(FormControlsTest, ValuesSetByCodeRaiseTheirEvents)
{
    Window w;
    auto *box = w.add<CheckBox>(QStringLiteral("box"), 0, 0, 100, 20);
    int actions = 0;
    box->Action = [&] { ++actions; };
    box->setValue(true);
    box->setValue(true);
    box->push();
    EXPECT_EQ(actions, 2);
    EXPECT_FALSE(box->value());

    auto *popup = w.add<PopupMenuControl>(QStringLiteral("popup"), 0, 30, 100, 20);
    int changes = 0;
    popup->Change = [&] { ++changes; };
    popup->addRow(QStringLiteral("Biology && Chemistry"));
    popup->setRowTag(0, QStringLiteral("b1"));
    popup->addRow(QStringLiteral("Physics"), QStringLiteral("p2"));
    EXPECT_EQ(popup->listIndex(), -1);
    EXPECT_EQ(popup->rowTag(1), "p2");
    EXPECT_EQ(popup->text(), "");
    popup->setListIndex(0);
    EXPECT_EQ(popup->text(), "Biology && Chemistry");
    EXPECT_EQ(static_cast<QComboBox *>(popup->widget())->currentText(), "Biology & Chemistry");
    EXPECT_EQ(popup->rowTag(0), "b1");
    static_cast<QComboBox *>(popup->widget())->setCurrentIndex(1); // the user's choice
    EXPECT_EQ(popup->listIndex(), 1);
    popup->setListIndex(7); // out of range: nothing chosen
    EXPECT_EQ(popup->listIndex(), -1);
    popup->deleteAllRows();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(popup->listCount(), 0);
}

TEST(FormControlsTest, CheckBoxMouseDownRunsBeforeTheToggleAndCanKeepTheBox)
{
    Window w;
    auto *box = w.add<CheckBox>(QStringLiteral("Chk"), 0, 120, 20, 20);
    QStringList order;
    bool veto = false;
    box->MouseDown = [&](int, int) {
        order.append(box->value() ? "down:on" : "down:off");
        return veto;
    };
    box->Action = [&] { order.append(box->value() ? "action:on" : "action:off"); };
    const auto press = [&] {
        QWidget *widget = box->checkBox();
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    };
    box->checkBox()->resize(20, 20);
    press();
    EXPECT_EQ(order, (QStringList{"down:off", "action:on"}));
    veto = true;
    press();
    EXPECT_TRUE(box->value());
    EXPECT_EQ(order.size(), 3);
    // Code-set values raise Action only on a real change.
    order.clear();
    box->setValue(true);
    box->setValue(false);
    box->setValue(false);
    EXPECT_EQ(order, (QStringList{"action:off"}));
    // A press made by code goes through MouseDown as the user's does; a disabled box takes none.
    order.clear();
    box->push();
    EXPECT_FALSE(box->value());
    veto = false;
    box->push();
    EXPECT_TRUE(box->value());
    box->setEnabled(false);
    box->push();
    EXPECT_TRUE(box->value());
    EXPECT_EQ(order, (QStringList{"down:off", "down:off", "action:on"}));
}

TEST(FormControlsTest, PopupMenuChangeFiresOnlyWhenTheChosenRowChanges)
{
    Window w;
    auto *popup = w.add<PopupMenuControl>(QStringLiteral("cmbVersion"), 0, 150, 60, 22);
    QList<int> changes;
    popup->Change = [&] { changes.append(popup->listIndex()); };
    popup->addRow("1");
    popup->addRow("2");
    EXPECT_EQ(popup->listIndex(), -1);
    EXPECT_TRUE(changes.isEmpty());
    popup->setListIndex(0);
    popup->setListIndex(0);
    popup->comboBox()->setCurrentIndex(1); // as the user chooses
    popup->setListIndex(7);
    EXPECT_EQ(changes, (QList<int>{0, 1, -1}));
    EXPECT_EQ(popup->text(), "");
    popup->setListIndex(1);
    EXPECT_EQ(popup->text(), "2");
    popup->deleteAllRows();
    EXPECT_EQ(popup->listIndex(), -1);
    EXPECT_EQ(popup->listCount(), 0);
    EXPECT_EQ(changes, (QList<int>{0, 1, -1, 1, -1}));
}

TEST(FormControlsTest, ADisabledLinkIgnoresPresses)
{
    Window w;
    auto *link = w.add<LinkLabel>(QStringLiteral("link"), 0, 0, 100, 20);
    int presses = 0;
    link->MouseDown = [&](int, int) {
        ++presses;
        return false;
    };
    link->click();
    link->setEnabled(false);
    link->click();
    EXPECT_EQ(presses, 1);
}

TEST(FormControlsTest, ALinkTakesItsHoverColourWhileThePointerIsOverIt)
{
    Window w;
    auto *link = w.add<LinkLabel>(QStringLiteral("link"), 0, 0, 100, 20);
    auto *other = w.add<LinkLabel>(QStringLiteral("other"), 0, 30, 100, 20);
    const QColor navy(0, 0, 128), blue(0, 0, 255);
    link->setHoverColors(navy, blue);
    other->setHoverColors(navy, blue);
    QColor seenInEnter;
    link->MouseEnter = [&] { seenInEnter = link->textColor(); };
    EXPECT_EQ(link->textColor(), navy);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link->widget(), &enter);
    EXPECT_EQ(link->textColor(), blue);
    EXPECT_EQ(seenInEnter, blue);
    EXPECT_EQ(other->textColor(), navy);
    link->exit();
    EXPECT_EQ(link->textColor(), navy);
}

TEST(ProgressBarTest, KeepsItsLogicalMaximumAndValueAndShowsThemInRange)
{
    auto w = fw::ui::Window::create<fw::ui::Window>();
    auto *bar = w->add<fw::ui::ProgressBar>(QStringLiteral("bar"), 0, 0, 100, 20);
    const struct {
        int maximum, value, shownMaximum, shownValue;
    } cases[] = {{-1, 1, 1, 0}, {0, 0, 1, 0}, {2, 3, 2, 2}, {10, 4, 10, 4}, {5, -2, 5, 0}};
    for (const auto &c : cases) {
        bar->setMaximum(c.maximum);
        bar->setValue(c.value);
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(bar->value(), c.value);
        EXPECT_EQ(bar->shownMaximum(), c.shownMaximum) << c.maximum;
        EXPECT_EQ(bar->shownValue(), c.shownValue) << c.maximum << ' ' << c.value;
    }
}

namespace {
void pressKey(QWidget *target, int qtKey, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}
} // namespace

// An editable box: choosing a row (by code, by the arrow keys) fires Change and shows the row's
// text; typing changes the text alone; TextChange follows every change of the text.
TEST(FormControlsTest, ComboBoxTextAndRowsMoveTogetherOnlyWhenARowIsChosen)
{
    Window w;
    auto *box = w.add<ComboBox>(QStringLiteral("cmbCommandBarSize"), 0, 0, 120, 20);
    box->setAutoComplete(false);
    QStringList seen;
    box->Change = [&] { seen << QStringLiteral("change %1").arg(box->listIndex()); };
    box->TextChange = [&] { seen << QStringLiteral("text %1").arg(box->text()); };
    box->addRow(QStringLiteral("Small"));
    box->addRow(QStringLiteral("Normal"));
    box->setListIndex(0);
    EXPECT_EQ(box->text(), "Small");
    box->type(QString(QChar(31))); // down arrow
    EXPECT_EQ(box->listIndex(), 1);
    EXPECT_EQ(box->text(), "Normal");
    box->type(QString(QChar(31))); // past the last row: stays
    seen.clear();
    box->type(QStringLiteral("\bX"));
    EXPECT_EQ(box->text(), "NormaX");
    EXPECT_EQ(box->listIndex(), 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("text Norma"), QStringLiteral("text NormaX")}));
    EXPECT_EQ(box->listCount(), 2); // typed text is never a row
    pressKey(box->comboBox(), Qt::Key_Up);
    EXPECT_EQ(box->listIndex(), 0);
    EXPECT_EQ(box->text(), "Small");
}

// A list-only box swallows every key but Tab, Return and the arrows, typed or pressed.
TEST(FormControlsTest, ComboBoxKeyDownSwallowsKeysOnEveryRoad)
{
    Window w;
    auto *box = w.add<ComboBox>(QStringLiteral("cmbPercent"), 0, 0, 120, 20);
    box->setAutoComplete(false);
    for (const char *row : {"0:10", "0:20", "0:30"})
        box->addRow(QString::fromLatin1(row));
    QStringList keys;
    box->KeyDown = [&](const QString &key) {
        keys << QString::number(key.at(0).unicode());
        const ushort c = key.at(0).unicode();
        return !(c == 9 || c == 13 || c == 30 || c == 31);
    };
    box->setListIndex(1);
    int changes = 0;
    box->Change = [&] { ++changes; };
    box->type(QStringLiteral("5:\b\x7f"));
    box->type(QString(QChar(28)));
    pressKey(box->comboBox(), Qt::Key_A, QStringLiteral("a"));
    pressKey(box->lineEdit(), Qt::Key_Backspace);
    pressKey(box->lineEdit(), Qt::Key_Left);
    EXPECT_EQ(box->text(), "0:20");
    EXPECT_EQ(changes, 0);
    pressKey(box->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(box->listIndex(), 2);
    EXPECT_EQ(box->text(), "0:30");
    EXPECT_EQ(changes, 1);
    // each key seen once, whichever widget it reached
    EXPECT_EQ(keys, (QStringList{"53", "58", "8", "127", "28", "97", "8", "28", "31"}));
}
