// The settings window offscreen: its two radio groups, the stop-time arrows and Start Polling.
#include "instructor/selfpaced/frmSelfPacedPolling.h"

#include "common/session/SelfPaced.h"
#include "common/ui/DictionaryEditField.h"
#include "framework/core/Clock.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/RadioButton.h"
#include "instructor/app/App.h"
#include "instructor/session/tests/LectureTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The fixture saves the window's short time formatter before a test and puts it back in the
// destructor. The formatter is reached through a static function and so outlives the window, and a
// replacement left in place would change the times other tests see.
class SelfPacedSettingsWindowTest : public lecturetest::LectureFixture
{
protected:
    SelfPacedSettingsWindowTest()
        : clock(fw::VirtualClock::defaultStartMicroseconds, fw::VirtualClock::defaultStartSeconds + 3630)
    {
        app = std::make_unique<App>();
        // Without a base, the starts below depend only on the window's fields, not on frequency or
        // firmware.
        context.RunBaseless = true;
        saved = frmSelfPacedPolling::shortTimeText();
    }
    ~SelfPacedSettingsWindowTest() override { frmSelfPacedPolling::shortTimeText() = saved; }

    fw::ScopedVirtualClock clock; // 2024-01-15 10:00:30
    std::unique_ptr<App> app;
    std::function<QString(int, int)> saved;
};

TEST_F(SelfPacedSettingsWindowTest, StartPollingRefusesInOrderAndClosesOnAPreparedTest)
{
    // The whole scenario runs once with a 12-hour and once with a 24-hour clock, because the
    // arrows must read back the text that the formatter wrote.
    for (bool twelve : {true, false}) {
        frmSelfPacedPolling::shortTimeText() = [twelve](int h, int m) {
            if (!twelve)
                return QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
            // Hours 0 and 12 both print as 12, so 0 gives "12:00 AM", 12 gives "12:00 PM" and 13
            // gives "1:00 PM".
            return QStringLiteral("%1:%2 %3").arg(h % 12 == 0 ? 12 : h % 12).arg(m, 2, 10, QLatin1Char('0')).arg(h < 12 ? "AM" : "PM");
        };
        // The first pass leaves a prepared test behind. Dropping it makes the checks at the end of
        // the second pass prove that pass's own start.
        context.SelfPacedObject.reset();
        auto w = fw::ui::Window::create<frmSelfPacedPolling>(context, instructor::SelfPacedStartServices{});
        EXPECT_EQ(w->txtSelfStopAt->text(), twelve ? "10:00 AM" : "10:00");
        EXPECT_TRUE(w->radioTime2->value());
        // Loading the answer-key field is a change of its text: "I have an answer key".
        EXPECT_TRUE(w->radioKey[1]->value()) << "each group keeps its own selection";

        // The arrows: a minute each way; up at most three hours ahead.
        w->UpDownArrows1_Down();
        EXPECT_EQ(w->txtSelfStopAt->text(), twelve ? "9:59 AM" : "9:59");
        w->txtSelfStopAt->setText(twelve ? "12:59 PM" : "12:59");
        w->UpDownArrows1_Up();
        EXPECT_EQ(w->txtSelfStopAt->text(), twelve ? "1:00 PM" : "13:00"); // 13:00:30, exactly three hours
        // One more minute would pass the three-hour limit, so the text has to stay as it is.
        w->UpDownArrows1_Up();
        EXPECT_EQ(w->txtSelfStopAt->text(), twelve ? "1:00 PM" : "13:00");
        w->txtSelfStopAt->setText(twelve ? "10:01 AM" : "10:01");

        fw::ui::ScriptedAnswers answers;
        // One answer is queued for each of the two refusals expected below.
        answers.then(QStringLiteral("OK")).then(QStringLiteral("OK"));
        w->radioTime1->setValue(true);
        EXPECT_TRUE(w->radioKey[1]->value());
        // Setting the count switches the key group to "no answer key", while the time group must
        // keep its choice.
        w->txtNumQuestions->setText(QStringLiteral("0"));
        EXPECT_TRUE(w->radioKey[0]->value());
        EXPECT_TRUE(w->radioTime1->value());
        w->PushButton1->push();
        w->txtNumQuestions->setText(QStringLiteral("4"));
        // The count typed just before has moved the key group away, so the answer-key choice is
        // made again to reach the second refusal.
        w->radioKey[1]->setValue(true); // no file chosen
        w->PushButton1->push();
        // This stops the test before the indexing below if fewer than two messages were shown.
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[0].message, "Please enter a numeric value greater than zero in the Number of Questions field.");
        EXPECT_EQ(answers.shown()[1].message, "Please choose an answer key to use.");
        EXPECT_FALSE(w->isClosed());
        EXPECT_TRUE(w->PushButton1->enabled());

        w->txtNumQuestions->setText(QStringLiteral("5")); // typing selects "no answer key" again
        EXPECT_TRUE(w->radioKey[0]->value());
        EXPECT_TRUE(w->radioTime1->value());
        w->PushButton1->push();
        EXPECT_TRUE(w->isClosed());
        ASSERT_TRUE(context.SelfPacedObject);
        EXPECT_EQ(context.SelfPacedObject->NumberofQuestions, 5);
        // 10:01 is counted from the whole minute 10:00, which gives 60. Counting from the clock's
        // 10:00:30 would give 30.
        EXPECT_EQ(context.SelfPacedObject->TimeAsSeconds, 60);
        EXPECT_TRUE(context.SelfPacedObject->blnStartAsSoonAsPossible);
    }
}

} // namespace
