// The check box, the popup menu control and the link label: their events fire when code sets
// a value, as in the framework; a popup row's "&&" shows one "&"; a disabled link is dead.
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"

#include <QComboBox>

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
    popup->addRow(QStringLiteral("Physics"));
    EXPECT_EQ(popup->listIndex(), -1);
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
