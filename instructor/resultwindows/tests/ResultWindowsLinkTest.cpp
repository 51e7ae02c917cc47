// The result windows joined to poll control and the vote routing: a question start charts its
// poll and empties the grid, the results action opens and closes the chart, votes fill the grid,
// the chart flag's redraw reaches the open chart, and the stop stores the poll's chart picture.
#include "instructor/resultwindows/ResultWindowsLink.h"

#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/results/Aggregation.h"
#include "instructor/resultwindows/ResponseGridWindow.h"
#include "instructor/resultwindows/ResultsHistogram.h"
#include "instructor/resultwindows/winCharts.h"
#include "instructor/session/Lecture.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"
#include "framework/ui/Screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QWidget>

namespace {

using namespace instructor::results;

class ResultWindowsLink : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    ResultWindowsLink()
        : voting(context)
    {
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1280, 800, 0, 25, 1280, 775}});
        QDir().mkpath(dir.path() + QStringLiteral("/SessionData"));
        settings[QStringLiteral("TimerMode")] = QStringLiteral("Up");
        settings[QStringLiteral("ShowGrid")] = QStringLiteral("True");
        // A new course's result settings.
        settings[QStringLiteral("AlphaSig")] = QStringLiteral("15");
        settings[QStringLiteral("NumSig")] = QStringLiteral("7");
        settings[QStringLiteral("ResultsNum")] = QStringLiteral("categorized");
        context.VoteType = QStringLiteral("Multiple");
        installAggregation(context);
        installResultCharts(context, histogram);
        PollControl::Services s;
        s.baseConnected = [] { return true; };
        s.startAcceptingVotes = [] { return true; };
        s.stopAcceptingVotes = [] { return true; };
        s.acceptingVotes = [] { return false; };
        s.lcdWrite = [](const QString &, int) { return true; };
        control = std::make_unique<PollControl>(voting, s);
        bindResultWindows(*control, voting, histogram, chart, grid);
        control->sessionOpened();
    }
    ~ResultWindowsLink() override
    {
        ChartWindows::closeAll();
        fw::ui::setScreensOverride(std::nullopt);
    }

    void start()
    {
        clock.advance(3000);
        control->HandleStartPolling_Push();
    }
    void stop()
    {
        clock.advance(3000);
        control->HandleStopPolling_Push();
    }
    void vote(std::int32_t remote, const QString &answer) { voting.ProcessVote(remote, answer, false, 0, 0); }

    fw::ScopedVirtualClock clock;
    Voting voting;
    ResultsHistogram histogram{context};
    QHash<QString, QString> saved;
    ModCharts charts{context};
    ChartWindows chart{context, charts, nullptr, chartServices()};
    ChartWindows::Services chartServices()
    {
        ChartWindows::Services services;
        services.saveSetting = [this](const QString &key, const QString &value) { saved[key] = value; };
        return services;
    }
    ResponseGridHost grid{context};
    std::unique_ptr<PollControl> control;
};

TEST_F(ResultWindowsLink, APollFillsGridAndChartAndStoresItsChart)
{
    start();
    ASSERT_TRUE(grid.isOpen());
    EXPECT_EQ(histogram.pollIndex, 0);
    EXPECT_FALSE(chart.isOpen());

    control->btnDisplayHistogramClick();
    ASSERT_TRUE(chart.isOpen());
    winCharts &w = chart.accessor();
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(w.title(), QStringLiteral("Results Chart"));
    EXPECT_EQ(w.model.iHistogramPollIndex, 0);

    vote(0x100001, QStringLiteral("A"));
    vote(0x100002, QStringLiteral("A"));
    vote(0x100003, QStringLiteral("C"));
    EXPECT_EQ(grid.window().grid.voteCount(), 3);
    // The chart flag is raised by the votes and taken down by the heartbeat's redraw.
    EXPECT_TRUE(context.RefreshChartFlag);
    control->heartbeat().HandleTimerTickForChartUpdate();
    EXPECT_FALSE(context.RefreshChartFlag);
    EXPECT_EQ(w.model.iHistogramPollIndex, 0);
    const fw::ui::Picture shown = w.cvChart->backdrop();
    EXPECT_EQ(shown.width(), w.cvChart->width());
    // A multiple-choice poll is drawn by the chart drawing: A's bar carries 2 (67%).
    EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawBarChartVertical"));
    const auto *bars = dynamic_cast<const fw::chart::XYChart *>(charts.lastChart());
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->layers().front()->aggregateLabels.at(0).text, QStringLiteral("2 (67%)"));

    // With RESULT_SNAPSHOT_DIR set, the chart as the window shows it is saved there.
    const QByteArray folder = qgetenv("RESULT_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        const QDir out(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(w.widget()->grab().save(out.filePath(QStringLiteral("results-chart.png"))));
    }

    stop();
    instructor::Lecture *session = voting.CurrentSession(false);
    ASSERT_TRUE(session->hasPollPic(QStringLiteral("C"), 0));
    // The chart kept with the poll is the one the window shows.
    const QImage stored = session->chart(0);
    EXPECT_EQ(stored.size(), QSize(w.cvChart->width(), w.cvChart->height()));

    // The next question charts its own poll and empties the grid.
    start();
    EXPECT_EQ(w.model.iHistogramPollIndex, 1);
    EXPECT_EQ(grid.window().grid.voteCount(), 0);

    control->btnDisplayHistogramClick();
    EXPECT_FALSE(chart.isOpen());
    control->heartbeat().HandleTimerTickForChartUpdate(); // a closed chart is not made again
    EXPECT_FALSE(chart.isOpen());
}

// Every type of poll, started and stopped as the teacher does, stores a chart of its votes as
// its "_C" picture and shows them in the results chart; none says "No data available.".
TEST_F(ResultWindowsLink, EveryTypeOfPollChartsItsVotes)
{
    const struct
    {
        const char *type;
        QStringList votes;
        QStringList tags; // the first bars
        const char *caption; // of the first bar: a bin's share is whole per cent, fraction dropped
    } cases[] = {
        {"Multiple", {"A", "A", "C"}, {"A", "B", "C"}, "67%\n(2)"},
        {"Alpha", {"dog", "DOG", "cat"}, {"dog", "cat"}, "66%\n(2)"},
        {"Numeric", {"42", "42.0", "7"}, {"42", "7"}, "66%\n(2)"},
    };
    // Blue-ish pixels: bars, none in the message.
    const auto bars = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > 150 && c.red() < 100;
            }
        return n;
    };
    control->btnDisplayHistogramClick();
    int question = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        context.VoteType = QString::fromUtf8(c.type);
        start();
        if (!chart.isOpen())
            control->btnDisplayHistogramClick();
        ASSERT_TRUE(chart.isOpen());
        for (int k = 0; k < c.votes.size(); ++k)
            vote(0x100001 + k, c.votes.at(k));
        // The open chart, as the heartbeat redraws it while the poll runs.
        control->heartbeat().HandleTimerTickForChartUpdate();
        const QImage shown = chart.accessor().cvChart->backdrop().image();
        if (QString::fromUtf8(c.type) == QStringLiteral("Numeric")) {
            const auto *xy = dynamic_cast<const fw::chart::XYChart *>(charts.lastChart());
            ASSERT_TRUE(xy);
            EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawBarChartVerticalFromAggregatesNumeric"));
            EXPECT_EQ(xy->xAxis().labels(), (QStringList{QStringLiteral(" 7"), QStringLiteral(" 42")}));
            EXPECT_EQ(xy->layers().front()->aggregateLabels.at(1).text, QStringLiteral("2 (66%)"));
        } else if (QString::fromUtf8(c.type) == QStringLiteral("Alpha")) {
            // One bar per answer group, the most voted at the top (passed to the chart last).
            const auto *xy = dynamic_cast<const fw::chart::XYChart *>(charts.lastChart());
            ASSERT_TRUE(xy);
            EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawBartChartHorizontalFromAggregates"));
            EXPECT_EQ(xy->xAxis().labels(), (QStringList{QStringLiteral("cat"), QStringLiteral("dog")}));
            EXPECT_EQ(xy->layers().front()->aggregateLabels.at(1).text, QStringLiteral("2 (66%)"));
        } else if (QString::fromUtf8(c.type) == QStringLiteral("Multiple")) {
            // Drawn by the chart drawing: bars A to E, A's labelled with its count and share.
            const auto *xy = dynamic_cast<const fw::chart::XYChart *>(charts.lastChart());
            ASSERT_TRUE(xy);
            EXPECT_EQ(xy->xAxis().labels().mid(0, c.tags.size()), c.tags);
            EXPECT_EQ(xy->layers().front()->aggregateLabels.at(0).text, QStringLiteral("2 (67%)"));
        }
        EXPECT_GT(bars(shown), 1000);

        stop();
        instructor::Lecture *session = voting.CurrentSession(false);
        ASSERT_TRUE(session->hasPollPic(QStringLiteral("C"), question));
        const QImage stored = session->chart(question);
        EXPECT_EQ(stored.size(), shown.size());
        EXPECT_GT(bars(stored), 1000);
        ++question;
    }
}

TEST_F(ResultWindowsLink, EndingTheClassClosesChartAndGridAndTheNextClassStartsWithoutThem)
{
    start();
    control->btnDisplayHistogramClick();
    ASSERT_TRUE(chart.isOpen());
    ASSERT_TRUE(grid.isOpen());
    // The start window comes back; the program does not end on the way there.
    auto startWindow = fw::ui::Window::create<fw::ui::Window>();
    control->view.showStartWindow = [&] { startWindow->show(); };
    int quits = 0;
    fw::ui::Window::setLastWindowClosedAction([&] { ++quits; });
    EXPECT_TRUE(control->handleClose_Push());
    fw::ui::Window::setLastWindowClosedAction(nullptr);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(startWindow->visible());
    EXPECT_FALSE(chart.isOpen());
    EXPECT_FALSE(grid.isOpen());
    EXPECT_FALSE(context.ShowingGraph);
    // The first press of the results button in the next class shows the chart.
    control = std::make_unique<PollControl>(voting, control->services);
    bindResultWindows(*control, voting, histogram, chart, grid);
    control->sessionOpened();
    start();
    control->btnDisplayHistogramClick();
    EXPECT_TRUE(chart.isOpen());
}

TEST_F(ResultWindowsLink, TheChartKeepsItsPlaceAndSizeInTheSettings)
{
    settings[QStringLiteral("GraphLeft")] = QStringLiteral("5000"); // off the only screen
    winCharts &w = chart.accessor();
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.width(), 600);
    EXPECT_EQ(w.height(), 448);
    // The first opening of the run brings a place beyond the main screen back to 21, 21.
    EXPECT_EQ(w.left(), 21);
    EXPECT_EQ(w.top(), 21);
    w.show();
    w.model.visible = true;
    // As the teacher sizes it: each step marks the resize, the redraw and the stored size come
    // once the frame has been still for 150 ms.
    w.widget()->setGeometry(100, 120, 500, 400);
    const QDeadlineTimer deadline(5000);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        clock.advance(50);
    } while ((saved.value("GraphWidth") != "500" || saved.value("GraphTop") != "120") && !deadline.hasExpired());
    EXPECT_EQ(saved.value("GraphWidth"), "500");
    EXPECT_EQ(saved.value("GraphHeight"), "400");
    EXPECT_EQ(saved.value("GraphLeft"), "100");
    EXPECT_EQ(saved.value("GraphTop"), "120");
    EXPECT_FALSE(w.model.resizing);
    // No poll to chart: the canvas says so.
    EXPECT_EQ(w.model.placeholderText(), QStringLiteral("No data available."));
    w.close();
    EXPECT_FALSE(chart.isOpen());
}

} // namespace
