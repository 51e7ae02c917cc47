#include "framework/ui/Window.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(KeyText, HelpKeyHasItsOwnCodeApartFromLetters)
{
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent egrave(QEvent::KeyPress, Qt::Key_Egrave, Qt::ShiftModifier, QString(QChar(200)));
    EXPECT_EQ(fw::ui::keyText(&f1), QString(QChar(0xF704)));
    EXPECT_EQ(fw::ui::keyText(&egrave), QString(QChar(200)));
}
