/*
 * Checks the base frequency notice: its texts, its countdown label, its closing by itself and the
 * answer its modal run returns. Time comes from a virtual clock that the test advances by hand,
 * and scripted answers act as the user inside each modal run, so nothing waits for real time or
 * input.
 */
#include "instructor/commandbar/winBaseFrequency.h"

#include "framework/core/Clock.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(BaseFrequencyNotice, TextsCarryThePair)
{
    auto notice = fw::ui::Window::create<winBaseFrequency>(QStringLiteral("B"), QStringLiteral("D"), 0);
    EXPECT_EQ(notice->title(), QStringLiteral("Base Frequency"));
    EXPECT_EQ(notice->txtTitle->text(), QStringLiteral("Base frequency set to BD"));
    EXPECT_TRUE(notice->txtMain->text().contains(QStringLiteral("\r\r2. Press B, then D.\r\r3. ")));
    EXPECT_TRUE(notice->chkWarn->value());
    notice->close();
}

TEST(BaseFrequencyNotice, CountdownLabel)
{
    // Sixty ticks make a second, rounded to the nearest with halves going up: 29 gives 0 and an
    // empty label, 30 gives 0:01, and 1770 is 29.5, shown as 0:30. Negative ticks also give an
    // empty label.
    struct Row { std::int32_t ticks; const char *text; };
    const Row rows[] = {{0, ""}, {-90, ""}, {29, ""}, {30, "0:01"}, {240, "0:04"}, {600, "0:10"}, {1770, "0:30"}};
    for (const Row &r : rows)
        EXPECT_EQ(winBaseFrequency::countdownText(r.ticks), QString::fromLatin1(r.text)) << r.ticks;
}

// A notice with a countdown shows the seconds left and closes itself at the end; without one
// it stays and its label stays empty.
TEST(BaseFrequencyNotice, CountsDownAndClosesItself)
{
    fw::ScopedVirtualClock clock;
    auto notice = fw::ui::Window::create<winBaseFrequency>(QStringLiteral("A"), QStringLiteral("C"), 5);
    notice->show();
    QStringList seen;
    for (int i = 0; i < 6 && !notice->isClosed(); ++i) {
        // The clock moves first and the events run after it, so the label is read once the second
        // has been handled. A notice of 5 seconds therefore reads 0:04 first.
        clock.advance(1000);
        QCoreApplication::processEvents();
        seen << notice->lblCloseTime->text();
    }
    EXPECT_TRUE(notice->isClosed());
    // Only the first four labels are compared, which leaves open what the label holds at the
    // moment of closing.
    EXPECT_EQ(seen.mid(0, 4), (QStringList{"0:04", "0:03", "0:02", "0:01"}));
    EXPECT_TRUE(notice->warnAgain);

    auto staying = fw::ui::Window::create<winBaseFrequency>(QStringLiteral("A"), QStringLiteral("C"), 0);
    staying->show();
    clock.advance(60000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(staying->isClosed());
    EXPECT_EQ(staying->lblCloseTime->text(), QString());
    staying->close();
}

// Each way to close answers the check box once: the Close button, and the remote's start key.
TEST(BaseFrequencyNotice, ClosingAnswersTheCheckBox)
{
    fw::ui::ScriptedAnswers answers;
    // The answer runs while run() is still blocking, which is the only time displayed() can return
    // this notice.
    answers.then([](fw::ui::ModalRun &run) {
        auto *notice = dynamic_cast<winBaseFrequency *>(run.window);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(winBaseFrequency::displayed(), notice);
        // Clearing the box makes run() return false. The second run leaves it ticked, as it
        // starts, and returns true although closeOpen() ended it.
        notice->chkWarn->setValue(false);
        run.press(QStringLiteral("Close"));
    });
    EXPECT_FALSE(winBaseFrequency::run(QStringLiteral("BD"), 0));
    EXPECT_EQ(winBaseFrequency::displayed(), nullptr);

    answers.then([](fw::ui::ModalRun &) { winBaseFrequency::closeOpen(); });
    EXPECT_TRUE(winBaseFrequency::run(QStringLiteral("BD"), 15));
    winBaseFrequency::closeOpen(); // none on screen: nothing happens
    // Nothing pending means both scripted answers were used, so each run() did show a modal
    // window.
    EXPECT_EQ(answers.pending(), 0);
}

} // namespace
