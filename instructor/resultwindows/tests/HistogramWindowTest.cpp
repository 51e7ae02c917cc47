// The hidden results histogram window: placement from the settings, never shown, its size
// stored, and its picture for the charted poll.
#include "instructor/resultwindows/HistogramWindow.h"

#include "instructor/session/tests/LectureTestSupport.h"

#include "framework/ui/Screen.h"

namespace {

using instructor::results::frmHistogram;

class HistogramWindow : public lecturetest::LectureFixture
{
protected:
    HistogramWindow() { fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1280, 800, 0, 25, 1280, 775}}); }
    ~HistogramWindow() override { fw::ui::setScreensOverride(std::nullopt); }
    std::unique_ptr<frmHistogram> open()
    {
        return fw::ui::Window::create<frmHistogram>(
            context, [this](const QString &key, const QString &fallback) { return settings.value(key, fallback); },
            [this](const QString &key, const QString &value) { saved[key] = value; });
    }
    QHash<QString, QString> saved;
};

TEST_F(HistogramWindow, HiddenAndPlacedBySettings)
{
    auto w = open();
    EXPECT_EQ(w->title(), QStringLiteral("Results Chart"));
    EXPECT_FALSE(w->visible());
    EXPECT_EQ(w->width(), 517);
    EXPECT_EQ(w->height(), 431);
    EXPECT_EQ(w->left(), 1280 - 517);
    EXPECT_EQ(w->top(), 25);
    EXPECT_TRUE(saved.isEmpty()); // placing the window stores nothing
    EXPECT_EQ(w->pollIndex(), 0);

    w->UpdateSelf();
    EXPECT_FALSE(w->visible());
}

TEST_F(HistogramWindow, ChartOfTheChartedPoll)
{
    newSession();
    instructor::PollData *p = current->newPoll(QStringLiteral("Q|MC"), QString());
    p->recordVote("A", "1", 1, 1, 0);
    auto w = open();
    w->setPollIndex(0);
    const fw::ui::Picture &first = w->currentChart();
    EXPECT_EQ(first.width(), 400);
    EXPECT_EQ(&w->currentChart(), &first);
    ASSERT_TRUE(w->histogram.chart());
    EXPECT_EQ(w->histogram.chart()->captions().at(0), QStringLiteral("100%\n(1)"));
}

} // namespace
