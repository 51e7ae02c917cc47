// The student login status window: its seven headings over an empty list, the list growing
// with the window, one instance at a time, and the command bar kept back while it is shown.
#include "instructor/app/tests/ShellTestSupport.h"

#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "instructor/webwindows/winLoginStatus.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

TEST(LoginStatusWindow, OpensEmptyUnderSevenHeadingsAndGrowsWithTheWindow)
{
    ShellEnv env;
    winLoginStatus *w = winLoginStatus::instance();
    ASSERT_TRUE(w);
    EXPECT_EQ(winLoginStatus::instance(), w); // the open one, not a second
    ListBox *list = w->lstLoginStatus;
    ASSERT_EQ(list->columnCount(), 7);
    const QStringList headings{QStringLiteral("SrNo"), QStringLiteral("First Name"), QStringLiteral("Middle Name"),
                               QStringLiteral("Last Name"), QStringLiteral("Status"), QStringLiteral("Login Date \\ Time"),
                               QStringLiteral("Logout Date \\ Time")};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(list->heading(c), headings[c]);
    EXPECT_EQ(list->listCount(), 0);
    EXPECT_EQ(list->columnWidths(), QStringLiteral("20%,40%,40%,40%,40%,40%,40%"));
    EXPECT_EQ(list->columnWidthActual(1), 2 * list->columnWidthActual(0));
    EXPECT_EQ(list->gridLinesVertical(), ListBox::GridLines::ThinDotted);
    EXPECT_TRUE(w->tmrLoginStatus.isRunning());

    // Wider and taller: the list grows by as much; Close keeps its distance to the corner.
    const int closeRight = w->width() - w->cmdClose->left(), closeBottom = w->height() - w->cmdClose->top();
    w->setBounds(w->left(), w->top(), 704, 358);
    EXPECT_EQ(list->width(), 664);
    EXPECT_EQ(list->height(), 289);
    EXPECT_EQ(w->width() - w->cmdClose->left(), closeRight);
    EXPECT_EQ(w->height() - w->cmdClose->top(), closeBottom);

    list->addRow(QStringLiteral("1"));
    w->cmdClose->push();
    EXPECT_TRUE(w->isClosed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(winLoginStatus::existing(), nullptr);

    // Asked for again: a fresh window with the same empty table.
    winLoginStatus *again = winLoginStatus::instance();
    ASSERT_TRUE(again && !again->isClosed());
    EXPECT_EQ(again->lstLoginStatus->listCount(), 0);
    EXPECT_EQ(again->lstLoginStatus->columnCount(), 7);
    again->close();
}

TEST(LoginStatusWindow, TheBarStaysBackWhileItIsShown)
{
    ShellEnv env;
    ScriptedAnswers answers;
    bool bringToFront = true;
    answers.then([&](ModalRun &run) {
        EXPECT_FALSE(bringToFront);
        ASSERT_TRUE(qobject_cast<winLoginStatus *>(run.window));
        run.press(QStringLiteral("Close"));
    });
    winLoginStatus::showFromBar(bringToFront);
    EXPECT_TRUE(bringToFront);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("Student Login Status"));
    EXPECT_EQ(answers.unanswered(), 0);
}

} // namespace
