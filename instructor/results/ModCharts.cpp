/*
 * Draws a poll's result chart into a canvas and sets up the window around it. DrawChart guards
 * against nested calls and hands over to dispatch, which sizes the window, resets the colours and
 * picks one drawing routine from the poll's type and chart type. Multiple choice routines read the
 * poll's five counts; text and numeric routines first have the bins rebuilt where that is allowed
 * and then draw a copy of them. The colour members, the font size and the context's
 * bUpdatingAggregates flag are shared between these steps, so a routine relies on dispatch having
 * run first.
 */
#include "instructor/results/ModCharts.h"

#include "instructor/results/Aggregation.h"

#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include <cmath>

namespace instructor::results {

using fw::chart::KitColour;

namespace {

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString upperTrimmed(const QString &s)
{
    return s.trimmed().toUpper();
}

int count(const PollData &poll, int answer)
{
    // CountsForCharts is indexed by the answer number, 1 for A to 5 for E. An answer outside the
    // vector, or a short vector, gives 0 instead of reading past its end.
    return answer >= 0 && size_t(answer) < poll.CountsForCharts.size() ? poll.CountsForCharts[size_t(answer)] : 0;
}

const char *const kLetters[] = {"A", "B", "C", "D", "E"};

// Raises the aggregation flag for one run and lowers it on every way out.
class AggregationRun
{
public:
    // The flag is held by reference and must outlive this object. It is not tested here: callers
    // check that it is down first, because the destructor lowers it whatever it was before.
    explicit AggregationRun(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~AggregationRun() { m_flag = false; }
    AggregationRun(const AggregationRun &) = delete;
    AggregationRun &operator=(const AggregationRun &) = delete;

private:
    bool &m_flag;
};


} // namespace

ModCharts::ModCharts(InstructorContext &context, ChartEnvironment environment)
    : m_context(context)
    , m_env(std::move(environment))
{
}

PollData *ModCharts::pollAt(int index) const
{
    // Drawing never makes a session.
    Lecture *session = m_context.currentSession ? m_context.currentSession(false) : nullptr;
    return session ? session->poll(index) : nullptr;
}

void ModCharts::setPalette()
{
    // dispatch runs this before a drawing, because the routines overwrite these members:
    // monochrome copies A's colour over B to E, and marking a correct answer turns the five green
    // or red. Without the reset those colours would stay for the next poll.
    iColorGreen = fw::chart::RGB(0x24, 0xD8, 0x1A, 0);
    iColorRed = fw::chart::RGB(0x89, 0x00, 0x00, 0);
    iColorA = fw::chart::RGB(0x24, 0x98, 0xDA, 0);
    iColorB = fw::chart::RGB(0xC3, 0x38, 0x69, 0);
    iColorC = fw::chart::RGB(0xEE, 0xEC, 0x2B, 0);
    iColorD = fw::chart::RGB(0x83, 0x4D, 0xD3, 0);
    iColorE = fw::chart::RGB(0xE7, 0x8C, 0x16, 0);
}

void ModCharts::DrawChart(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window)
{
    if (m_drawing) {
        // Another drawing runs (this call came from the event loop it let run): draw once after.
        m_redrawPending = true;
        // The nested call's canvas, title and index are dropped; the running call repeats with its
        // own canvas and title.
        return;
    }
    m_drawing = true;
    struct Done
    {
        bool &flag;
        // Lowers the flag also when a pass throws; left up, it would turn later calls into mere
        // pending requests.
        ~Done() { flag = false; }
    } done{m_drawing};
    int passes = 0;
    // At most two passes run. A request during the first makes passes 1 and repeats the loop;
    // after the second, passes reaches 2 and the loop ends even if another request came in. This
    // stops a drawing that keeps asking for itself from running forever.
    do {
        m_redrawPending = false;
        dispatch(canvas, pollIndex, title, window);
        // A drawing asked for meanwhile is made once, on the window's own poll.
        pollIndex = window.iHistogramPollIndex;
    } while (m_redrawPending && ++passes < 2);
    m_redrawPending = false;
}

void ModCharts::dispatch(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window)
{
    window.SizeEverything(QString(), QString());

    // A visible font chooser holding a number sets the chart's font size.
    std::optional<int> chosenSize;
    // Text such as "14.6" gives 14. Blanks around it are ignored, and text that is not a number,
    // or a value not between 0 and 1000, leaves the size to the window height.
    if (window.fontChooserVisible && window.fontChoice) {
        bool ok = false;
        const double n = window.fontChoice->trimmed().toDouble(&ok);
        if (ok && n > 0 && n < 1000)
            chosenSize = int(n);
    }

    // iDemoIndex is reset here when the poll changes, while a redraw of the same poll keeps it.
    // The index stored here is also the one that a repeated pass in DrawChart draws.
    if (pollIndex != window.iHistogramPollIndex) {
        window.iDemoIndex = -1;
        window.iHistogramPollIndex = pollIndex;
    }
    canvas.geometry.setHeight(window.cvChart.geometry.height());

    if (!pollAt(-1))
        return;
    PollData *poll = pollAt(pollIndex);
    if (!poll)
        return;

    // The kind and chart type are settled in order. The poll's own chart type is taken here when
    // its own type is Numeric, a poll without a type takes the context's VoteType, and a numeric
    // kind still without a chart type takes the ResultsNum setting. So an untyped poll with
    // VoteType "Numeric" follows the setting even if it carries a chart type itself.
    QString kind = poll->PollType;
    QString chartType;
    if (same(kind, "Numeric"))
        chartType = poll->PollTypeChartType;
    if (kind.isEmpty())
        kind = m_context.VoteType;
    if (chartType.isEmpty() && same(kind, "Numeric"))
        chartType = m_context.settingText(QStringLiteral("ResultsNum"), QString()).trimmed();

    if (title) {
        const qsizetype bar = title->text.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            title->text = title->text.left(bar);
    }

    setPalette();

    if (m_env.setChartUpdating)
        m_env.setChartUpdating(true);
    const int H = window.windowHeight();
    const int W = window.windowWidth();
    // A window 400 high gets a box of 325 and font size 10; at 448 the box is 338 and the size 12.
    // A chosen size replaces the one stepped by height.
    window.cvChart.geometry.setHeight(H >= 448 ? H - 110 : H - 75);
    fontsize = chosenSize ? *chosenSize : H >= 448 ? 12 : H >= 336 ? 10 : 8;
    if (m_env.setChartUpdating)
        m_env.setChartUpdating(false);

    ChartTitleField &t = window.txtQuestionTitle;
    QRect &c = window.cvChart.geometry;
    if (same(kind, "Alpha") || same(kind, "Numeric")) {
        t.geometry.moveTop(15);
        c.moveTop(t.geometry.height() + 15);
        c.moveLeft(20);
        c.setWidth(W - 40);
        t.geometry.setWidth(W - 40);
        t.geometry.moveLeft(20);
    }

    if (same(kind, "Alpha")) {
        drawBartChartHorizontalFromAggregates(canvas, pollIndex, title, window);
        return;
    }
    if (same(kind, "Numeric")) {
        if (upperTrimmed(chartType) == QStringLiteral("DISTRIBUTED"))
            drawBarChartVerticalFromAggregatesNumericDistributed(canvas, pollIndex, title, window);
        else
            drawBarChartVerticalFromAggregatesNumeric(canvas, pollIndex, title, window);
        return;
    }

    const QString own = poll->PollTypeChartType;
    // A chart type set on the poll beats the window's style and returns before the layout below,
    // so the title and the box keep their positions.
    if (same(own, "BarV")) {
        drawBarChartVertical(canvas, pollIndex, title, window);
        return;
    }
    if (same(own, "BarH")) {
        drawBartChartHorizontal(canvas, pollIndex, title, window);
        return;
    }
    if (same(own, "Pie")) {
        drawPieChart(canvas, pollIndex, title, window);
        return;
    }

    const bool tall = H >= 448;
    t.geometry.moveTop(tall ? 15 : 5);
    t.geometry.setHeight(tall ? 26 : 21);
    c.moveTop(tall ? 36 : 10);
    const int left = tall ? 20 : 5;
    c.moveLeft(left);
    c.setWidth(tall ? W - 40 : W - 10);
    // Read after the box has been moved, so the title lines up with its new left edge and width.
    t.geometry.moveLeft(c.left());
    t.geometry.setWidth(c.width());

    switch (thisChartStyle) {
    case 2:
        drawBartChartHorizontal(canvas, pollIndex, title, window);
        break;
    case 3:
        drawPieChart(canvas, pollIndex, title, window);
        break;
    default:
        drawBarChartVertical(canvas, pollIndex, title, window);
        break;
    }
}

void ModCharts::takeHotSpots(const fw::chart::BaseChart &chart, ChartTarget &window)
{
    // Takes the chart by reference, so callers run this before they move their pointer into
    // m_lastChart; after the move that pointer is null.
    m_mapSpots = chart.hotSpots();
    window.mImageMapHandler = std::make_unique<fw::chart::ImageMapHandler>(chart);
}

void ModCharts::handleChartTitle(const PollData &poll, ChartTitleField &title, ChartTarget &window)
{
    // Names under 38 characters get alignment 2, others 1. A name with a bar is cut there,
    // "Q1|more" to "Q1", and just such a cut name is also copied to the window's own title field.
    title.alignment = poll.Name.size() < 38 ? 2 : 1;
    title.visible = true;
    const qsizetype bar = poll.Name.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        title.text = poll.Name.left(bar);
        window.txtQuestionTitle.text = title.text;
    } else {
        title.text = poll.Name;
    }
}

QString ModCharts::LabelColorMC(int answer, const PollData &poll) const
{
    // An anonymous poll's answer is never marked.
    if (poll.showAnswer && !poll.AnonymousPolling && !m_context.blnPollStart && poll.correctAnswer() == answer)
        return QStringLiteral("<*font,color=") + QString::number(iColorGreen, 16).toUpper() + QStringLiteral("*>");
    return QString();
}

std::optional<ChartQuestion> ModCharts::questionOf(const PollData &poll) const
{
    // Without a question, callers fall back to the letters A to E. The callbacks are tested before
    // they are called because either may be unset.
    if (!m_env.showingQuestionInformation || !m_env.showingQuestionInformation() || poll.intQuestionListIDX < 0 ||
        !m_env.question)
        return std::nullopt;
    return m_env.question(poll.intQuestionListIDX);
}

void ModCharts::drawBarChartVertical(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window)
{
    m_lastRoutine = QStringLiteral("drawBarChartVertical");
    PollData *poll = pollAt(pollIndex);
    if (poll && poll->showDemographics) {
        // For a demographic split the chart is left to the window's doSlice, and this routine sets
        // just the title. The old picture is dropped first.
        window.cvChart.backdrop.reset();
        window.doSlice(poll->showDemographicsNumber);
        if (title)
            handleChartTitle(*poll, *title, window);
        return;
    }
    // Hidden before the poll is tested, so a scroll bar left by a long chart of bins goes away
    // even when there is nothing to draw.
    window.scrollBarVisible = false;
    window.scrollBarEnabled = false;
    window.axisStripVisible = false;
    if (!poll)
        return;
    // A running poll without votes is not drawn, but one that is not running is, with five empty
    // bars. The total is then 0, but it is never divided by, because a percentage is worked out
    // just for answers with votes.
    if (poll->uniqueVoteCount() < 1 && poll->running())
        return;

    const std::optional<ChartQuestion> question = questionOf(*poll);
    QStringList labels;
    for (int n = 1; n <= 5; ++n) {
        QString text;
        if (question)
            text = question->answers[size_t(n - 1)].trimmed();
        labels << LabelColorMC(n, *poll) + (text.isEmpty() ? QLatin1String(kLetters[n - 1]) : text);
    }

    // A question from the list decides by its own displayOptions, and the ResultsMC setting counts
    // just for polls without one.
    const bool mono = question ? question->displayOptions == 1
                               : upperTrimmed(m_context.settingText(QStringLiteral("ResultsMC"), QString())) ==
                                     QStringLiteral("MONOCHROME");
    if (mono)
        iColorB = iColorC = iColorD = iColorE = iColorA;

    // The order matters: the question or the setting can turn showAnswer on, and anonymity then
    // turns it off whatever they said. The value is written to the poll, so it outlasts this
    // drawing.
    if (question && question->showCorrectAnswer)
        poll->showAnswer = true;
    if (upperTrimmed(m_context.settingText(QStringLiteral("ShowQuestionBox"), QString())) == QStringLiteral("TRUE"))
        poll->showAnswer = true;
    if (poll->AnonymousPolling)
        poll->showAnswer = false;

    const int correct = poll->correctAnswer();
    // 0 stands for no correct answer. Otherwise a shown answer turns its own bar green and the
    // other four red, while one that is not shown sets cmdAnswersEnabled, unless the poll is
    // demographic or blnPollStart is set.
    if (correct != 0) {
        if (poll->showAnswer && !m_context.blnPollStart) {
            KitColour *colours[] = {&iColorA, &iColorB, &iColorC, &iColorD, &iColorE};
            for (int n = 1; n <= 5; ++n)
                *colours[n - 1] = n == correct ? iColorGreen : iColorRed;
        } else if (!m_context.blnPollStart && !poll->isDemographic) {
            window.cmdAnswersEnabled = true;
        }
    }
    // Copied after the recolouring above, since the vector holds values and would not follow later
    // changes.
    const std::vector<KitColour> colours{iColorA, iColorB, iColorC, iColorD, iColorE};
    std::vector<double> data;
    double total = 0;
    for (int n = 1; n <= 5; ++n) {
        data.push_back(count(*poll, n));
        total += count(*poll, n);
    }

    const int W = canvas.geometry.width();
    const int H = canvas.geometry.height();
    auto chart = std::make_unique<fw::chart::XYChart>(W, H, fw::chart::kBackgroundColor, fw::chart::kTransparent, 0);
    chart->setPlotArea(40, 30, W - 60, H - 80, 0xFFFFFF, 0xF8F8F8, fw::chart::kTransparent, 0xC0C0C0,
                       fw::chart::kTransparent);
    chart->addLegend(50, H - 30, false, QStringLiteral("arialbi.ttf"), 10)
        .setBackground(fw::chart::kTransparent, -1, 0);
    chart->xAxis().setLabels(labels);
    chart->xAxis().setTickOffset(0.5);
    chart->yAxis().setAutoScale(0.1, 0.1, 1.0);
    chart->yAxis().setMinTickInc(1.0);
    chart->xAxis().setWidth(2);
    chart->xAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), 10, fw::chart::kTextColor, 0).setPos(0, 12);
    fw::chart::BarLayer &layer = chart->addBarLayer(data, colours, 0);
    for (int n = 1; n <= 5; ++n) {
        const int votes = count(*poll, n);
        if (votes > 0) {
            // With 3 votes of 8 the share is 37.5, which std::lround takes away from zero, so the
            // label is "3 (38%)". Each share is rounded by itself: 3 and 5 of 8 read 38% and 63%
            // and add up to 101.
            const QString text = QString::number(votes) + QStringLiteral(" (") +
                                 QString::number(std::lround(votes / total * 100.0)) + QStringLiteral("%)");
            layer.addCustomAggregateLabel(n - 1, text, QString(), fontsize, 0x000000, 0);
        }
    }
    layer.setBarGap(0.2, fw::chart::kTouchBar);

    if (title)
        handleChartTitle(*poll, *title, window);
    window.cvChart.backdrop = chart->makeChartPicture();
    window.chartpicture = window.cvChart.backdrop;
    takeHotSpots(*chart, window);
    canvas.backdrop = chart->makeChartPicture();
    m_lastChart = std::move(chart);
    window.SizeEverything(QStringLiteral("Multiple"), QString());
    window.refreshChart();
    // Events handled here may ask for another drawing. m_drawing is still up, so that request is
    // noted in m_redrawPending and made once this routine has returned.
    window.doEvents();
}

QString ModCharts::answerText(const std::optional<ChartQuestion> &question, int answer) const
{
    const QString text = question ? question->answers[size_t(answer - 1)].trimmed() : QString();
    return text.isEmpty() ? QLatin1String(kLetters[answer - 1]) : text;
}

bool ModCharts::monochromeSetting() const
{
    // Unlike drawBarChartVertical, the lying bars and the pie go by this setting alone, whatever
    // the question's display options say.
    return upperTrimmed(m_context.settingText(QStringLiteral("ResultsMC"), QString())) == QStringLiteral("MONOCHROME");
}

void ModCharts::markCorrect(const PollData &poll, ChartTarget &window)
{
    const int correct = poll.correctAnswer();
    if (correct == 0)
        return;
    // Anonymity is tested here because the callers leave poll.showAnswer as they find it. The
    // colour members are changed in place, so callers take their copies afterwards.
    if (poll.showAnswer && !m_context.blnPollStart && !poll.AnonymousPolling) {
        KitColour *colours[] = {&iColorA, &iColorB, &iColorC, &iColorD, &iColorE};
        for (int n = 1; n <= 5; ++n)
            *colours[n - 1] = n == correct ? iColorGreen : iColorRed;
    } else if (!m_context.blnPollStart && !poll.isDemographic) {
        window.cmdAnswersEnabled = true;
    }
}

void ModCharts::plainTitle(const PollData &poll, ChartTitleField &title)
{
    title.alignment = poll.Name.size() < 38 ? 2 : 1;
    title.visible = true;
    title.text = poll.Name;
}

void ModCharts::drawBartChartHorizontal(ChartCanvas &canvas, int pollIndex, ChartTitleField *title,
                                        ChartTarget &window)
{
    m_lastRoutine = QStringLiteral("drawBartChartHorizontal");
    PollData *poll = pollAt(pollIndex);
    if (!poll || poll->uniqueVoteCount() < 1)
        return;
    const std::optional<ChartQuestion> question = questionOf(*poll);
    QStringList labels;
    // Labels, colours and counts run from E to A here. They are matched by position, so the three
    // have to keep one order, with E at index 0.
    for (int n = 5; n >= 1; --n)
        labels << LabelColorMC(n, *poll) + answerText(question, n);
    // Comes before markCorrect, whose green and red would otherwise be lost to the copies of A's
    // colour.
    if (monochromeSetting())
        iColorB = iColorC = iColorD = iColorE = iColorA;
    markCorrect(*poll, window);
    const std::vector<KitColour> colours{iColorE, iColorD, iColorC, iColorB, iColorA};
    std::vector<double> data;
    double total = 0;
    for (int n = 5; n >= 1; --n) {
        data.push_back(count(*poll, n));
        total += count(*poll, n);
    }

    const int W = canvas.geometry.width();
    const int H = canvas.geometry.height();
    auto chart = std::make_unique<fw::chart::XYChart>(W, H, fw::chart::kBackgroundColor, fw::chart::kTransparent, 0);
    const KitColour hGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    const KitColour vGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    chart->setPlotArea(50, 30, W - 100, H - 80, 0xFFFFFF, 0xF8F8F8, fw::chart::kTransparent, hGrid, vGrid);
    chart->addLegend(50, H - 30, false, QStringLiteral("arialbi.ttf"), fontsize)
        .setBackground(fw::chart::kTransparent, -1, 0);
    chart->xAxis().setLabels(labels);
    chart->xAxis().setTickOffset(0.5);
    chart->yAxis().setMinTickInc(1.0);
    chart->xAxis().setWidth(2);
    chart->xAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), fontsize, fw::chart::kTextColor, 0).setPos(0, 0);
    fw::chart::BarLayer &layer = chart->addBarLayer(data, colours, 0);
    chart->swapXY(true);
    // Answer n sits at index 5 - n in the reversed lists: A at 4, E at 0.
    for (int n = 1; n <= 5; ++n) {
        const int votes = count(*poll, n);
        if (votes > 0)
            layer.addCustomAggregateLabel(5 - n, QString::number(votes) + QStringLiteral(" (") +
                                                     QString::number(std::lround(votes / total * 100.0)) +
                                                     QStringLiteral("%)"),
                                          QString(), fontsize, 0x000000, 0);
    }
    layer.setBarGap(0.2, fw::chart::kTouchBar);
    if (title)
        plainTitle(*poll, *title);
    canvas.backdrop = chart->makeChartPicture();
    takeHotSpots(*chart, window);
    m_lastChart = std::move(chart);
    window.SizeEverything(QStringLiteral("Multiple"), QString());
    window.refreshChart();
    window.doEvents();
}

void ModCharts::drawPieChart(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window)
{
    m_lastRoutine = QStringLiteral("drawPieChart");
    PollData *poll = pollAt(pollIndex);
    if (!poll || poll->uniqueVoteCount() < 1)
        return;
    if (monochromeSetting())
        iColorB = iColorC = iColorD = iColorE = iColorA;
    markCorrect(*poll, window);
    // Taken after the marking. Each slice picks its colour by answer, so with votes 4, 0, 2, 0, 0
    // the two slices have the colours of A and C.
    const KitColour module[] = {iColorA, iColorB, iColorC, iColorD, iColorE};
    const std::optional<ChartQuestion> question = questionOf(*poll);
    std::vector<KitColour> colours;
    std::vector<double> values;
    QStringList labels;
    for (int n = 1; n <= 5; ++n) {
        const int votes = count(*poll, n);
        // An answer without votes gets no slice, and colours, values and labels skip it together
        // so that they stay in step.
        if (votes <= 0)
            continue;
        colours.push_back(module[n - 1]);
        values.push_back(votes);
        const QString text = question ? question->answers[size_t(n - 1)].trimmed() : QString();
        labels << (text.isEmpty() ? QLatin1String(kLetters[n - 1]) + QStringLiteral(" - ") + QString::number(votes)
                                  : text + QStringLiteral(" - ") + QString::number(votes));
    }

    const int W = canvas.geometry.width();
    const int H = canvas.geometry.height();
    auto chart = std::make_unique<fw::chart::PieChart>(W, H, 0xFFFFFF, 0xF8F8F8, 0);
    chart->setLineColor(0x000000);
    // The pie leaves 80 pixels of height free with a title field and 140 without one: at H 480 the
    // radius is 200 or 170.
    chart->setPieSize(W / 2, H / 2, int(std::lround((H - (title ? 80 : 140)) / 2.0)));
    chart->setData(values, labels);
    chart->setColors(fw::chart::kDataColor, colours);
    chart->setLabelStyle(QStringLiteral("arialbd.ttf"), 12, fw::chart::kTextColor);
    chart->setLabelFormat(QStringLiteral("{label} ({percent|0}%)"));
    if (title)
        plainTitle(*poll, *title);
    canvas.backdrop = chart->makeChartPicture();
    takeHotSpots(*chart, window);
    m_lastChart = std::move(chart);
}

bool ModCharts::refreshBins(PollData &poll, const std::function<void(PollData &)> &aggregate, ChartCanvas &canvas,
                            ChartTarget &window)
{
    // bDontCalculate holds back a rebuild just while blnPollStart is set; otherwise it is cleared
    // here, so that the bins can be brought up to date.
    if (!m_context.blnPollStart)
        poll.bDontCalculate = false;
    // A demographic chart keeps the bins as they stand, and a rebuild already under way is not
    // entered again.
    if (!poll.showDemographics && !poll.bDontCalculate && !m_context.bUpdatingAggregates && aggregate) {
        AggregationRun run(m_context.bUpdatingAggregates);
        aggregate(poll);
    }
    // Tested after the rebuild, because aggregate works on the poll itself and may have set the
    // flag. On false both pictures are gone and the caller stops; true means that the bins can be
    // drawn, not that they were just rebuilt.
    if (poll.bDontCalculate) {
        canvas.backdrop.reset();
        window.chartpicture.reset();
        return false;
    }
    return true;
}

void ModCharts::addDemographicSeries(fw::chart::XYChart &, fw::chart::BarLayer &layer, const PollData &poll,
                                     const std::vector<PollingAggregates> &bins, int)
{
    const int n = int(bins.size());
    // A question that is not in the list names no part.
    const std::optional<std::array<QString, 5>> names =
        m_env.demographicAnswers ? m_env.demographicAnswers(poll.showDemographicsNumber) : std::nullopt;
    // The same five colours as answerColours in DemographicSlice and A to E in setPalette; a
    // change in one place has to be made in the others for the charts to match.
    const KitColour seriesColours[] = {fw::chart::RGB(0x24, 0x98, 0xDA), fw::chart::RGB(0xC3, 0x38, 0x69),
                                       fw::chart::RGB(0xEE, 0xEC, 0x2B), fw::chart::RGB(0x83, 0x4D, 0xD3),
                                       fw::chart::RGB(0xE7, 0x8C, 0x16)};
    for (int d = 0; d < 5 && n > 0; ++d) {
        std::vector<double> series;
        // Bins are read from the last to the first, the order of lyingBars, so that index 0 is the
        // last bin in labels and stacks alike.
        for (int k = 0; k < n; ++k) {
            // Short vote lists count 0.
            const auto &votes = bins[size_t(n - 1 - k)].DemographicVotes;
            series.push_back(size_t(d) < votes.size() ? votes[size_t(d)] : 0);
        }
        layer.addDataSet(series, seriesColours[d], names ? (*names)[size_t(d)].trimmed() : QString())
            .setDataLabelStyle(QStringLiteral("arialbd.ttf"), 10, 0x000000, 0);
    }
}

QString ModCharts::numberMarkup(const QString &answer)
{
    // Cut before any tag is added, so that the limit cannot split a tag.
    QString s = answer.left(kMaxLabel);
    // A zero-width space breaks up tag openings typed in the answer. This has to come before the
    // routine's own tags go in, which it would otherwise break too.
    s.replace(QStringLiteral("<*"), QStringLiteral("<\u200B*"));
    // Just the first "^" and the first "_" become tags: "5^2" reads as 5 with a raised 2, while a
    // second "^" stays as typed.
    const qsizetype up = s.indexOf(QLatin1Char('^'));
    if (up >= 0)
        s.replace(up, 1, QStringLiteral("<*super*>"));
    const qsizetype down = s.indexOf(QLatin1Char('_'));
    if (down >= 0)
        s.replace(down, 1, QStringLiteral("<*sub*>"));
    return QLatin1Char(' ') + s;
}

std::vector<PollingAggregates> ModCharts::binsToDraw(const PollData &poll, int &longest)
{
    // This is a copy of the first kMaxBins bins, so the drawing keeps its values whatever happens
    // to the poll's own vector.
    std::vector<PollingAggregates> bins(
        poll.PollingAggregatesA.begin(),
        poll.PollingAggregatesA.begin() + std::min<size_t>(poll.PollingAggregatesA.size(), kMaxBins));
    // Counted in characters and capped like the labels, so a long answer widens the margin no
    // further than its drawn text needs. It stays 0 without bins.
    longest = 0;
    for (const PollingAggregates &b : bins)
        longest = std::max(longest, int(std::min<qsizetype>(b.VoteValue.size(), kMaxLabel)));
    return bins;
}

ModCharts::BarSeries ModCharts::lyingBars(const PollData &poll, const std::vector<PollingAggregates> &bins,
                                          const std::function<QString(const QString &)> &label) const
{
    BarSeries series;
    const bool markCorrect = !m_context.blnPollStart && !poll.AnonymousPolling;
    // Walks backwards, so bin i of n lands at n - 1 - i; the callers use the same sum to place
    // their number labels.
    for (auto b = bins.rbegin(); b != bins.rend(); ++b) {
        series.values.push_back(b->Count);
        if (b->boolCorrect && markCorrect) {
            series.colours.push_back(iColorGreen);
            series.labels << QStringLiteral("<*font,color=") + QString::number(iColorGreen, 16).toUpper() +
                                 QStringLiteral("*> ") + label(b->VoteValue);
        } else {
            series.colours.push_back(iColorA);
            series.labels << label(b->VoteValue);
        }
    }
    return series;
}

void ModCharts::drawBarChartVerticalFromAggregatesNumeric(ChartCanvas &canvas, int pollIndex, ChartTitleField *title,
                                                          ChartTarget &window)
{
    m_lastRoutine = QStringLiteral("drawBarChartVerticalFromAggregatesNumeric");
    PollData *poll = pollAt(pollIndex);
    if (!poll)
        return;
    if (poll->uniqueVoteCount() < 1) {
        canvas.backdrop.reset();
        window.chartpicture.reset();
        return;
    }
    if (!refreshBins(*poll, m_context.calculateAggregatesNumeric, canvas, window))
        return;

    int longest = 0;
    const std::vector<PollingAggregates> bins = binsToDraw(*poll, longest);
    const int n = int(bins.size());
    // The three names bind to the members of BarSeries in their declared order, so reordering that
    // struct would swap them here.
    const auto [labels, values, colours] = lyingBars(*poll, bins, numberMarkup);

    const int W = canvas.geometry.width();
    const int H = canvas.geometry.height();
    const double F = fontsize;
    // The height is 40 pixels a bin plus 80, and at least 286: 5 bins give 286 and 20 give 880.
    // With a canvas 400 high, 20 bins then set the scroll maximum to 880 - 400 - 30 = 450.
    auto chart = std::make_unique<fw::chart::XYChart>(W, std::max(n * 40 + 80, 286), fw::chart::kBackgroundColor,
                                                      fw::chart::kTransparent, 0);
    window.scrollBarMaximum = n * 40 + 80 - H - 30;
    window.scrollBarVisible = !(n * 60 + 50 < window.scrollBarHeight);
    const int P = n * 40 + 20 < 286 ? 226 : n * 40 + 20;
    const int margin = longest > 4 ? 10 * (longest - 4) : 0;
    const int legendRoom = poll->showDemographics ? 45 : 0;
    const KitColour hGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    const KitColour vGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    // Left edge and width change by opposite amounts, so the right edge stays at W - 10. With font
    // size 12, a longest label of 10 characters and W 600, the plot starts at 130 and is 460 wide,
    // ending at 590.
    chart->setPlotArea(int(10 * F - 50 + margin), 30, int(W + 40 - 10 * F - margin), P - legendRoom, 0xFFFFFF,
                       0xF8F8F8, fw::chart::kTransparent, hGrid, vGrid);
    chart->addLegend(50, H - 30, false, QStringLiteral("arialbi.ttf"), F).setBackground(fw::chart::kTransparent, -1, 0);
    chart->xAxis().setLabels(labels);
    chart->xAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), F, fw::chart::kTextColor, 0);
    chart->xAxis().setTickOffset(0.5);
    chart->xAxis().setMinTickInc(1.0);
    chart->yAxis().setMinTickInc(1.0);
    chart->swapXY(true);
    fw::chart::BarLayer *layer = nullptr;
    // Without a demographic split each bin is one coloured bar. With it the layer starts empty and
    // addDemographicSeries fills it, so values and colours go unused.
    if (!poll->showDemographics) {
        layer = &chart->addBarLayer(values, colours, 0);
    } else {
        layer = &chart->addBarLayer(1, 0);
        chart->addLegend(10, P, false, QString(), 10).setBackground(fw::chart::kTransparent, -1, 0);
        addDemographicSeries(*chart, *layer, *poll, bins, P);
    }
    layer->setAggregateLabelStyle(QString(), 12, 0x000000, 0);
    layer->setBarGap(0.2, fw::chart::kTouchBar);
    fw::chart::TextBox &valueLabels = chart->yAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), F, fw::chart::kTextColor, 0);
    valueLabels.setPos(0, 0);
    valueLabels.setWidth(200);
    for (int b = 0; b < n; ++b) {
        const PollingAggregates &bin = bins[size_t(b)];
        // Bin b is drawn at n - 1 - b. In a split chart the colours stand for the groups, so a
        // correct bin's number is set in bold instead.
        layer->addCustomAggregateLabel(n - 1 - b,
                                       QString::number(bin.Count) + QStringLiteral(" (") +
                                           QString::number(bin.Percentage) + QStringLiteral("%)"),
                                       bin.boolCorrect && poll->showDemographics ? QStringLiteral("arialbd.ttf") : QString(),
                                       F, 0x000000, 0);
    }
    layer->setBarGap(0.2);
    layer->setBarWidth(30, -1);
    if (title) {
        title->visible = true;
        title->text = poll->Name;
    }
    window.chartpicture = chart->makeChartPicture();
    takeHotSpots(*chart, window);
    canvas.backdrop = window.chartpicture;
    m_lastChart = std::move(chart);
    window.SizeEverything(QStringLiteral("Numeric"), QString());
    window.refreshChart();
    window.doEvents();
}

void ModCharts::drawBarChartVerticalFromAggregatesNumericDistributed(ChartCanvas &canvas, int pollIndex,
                                                                     ChartTitleField *title, ChartTarget &window)
{
    m_lastRoutine = QStringLiteral("drawBarChartVerticalFromAggregatesNumericDistributed");
    canvas.backdrop.reset();
    PollData *poll = pollAt(pollIndex);
    if (!poll || poll->uniqueVoteCount() <= 0)
        return;
    if (!m_context.blnPollStart)
        poll->bDontCalculate = false;
    // Filled by the rebuild alone; when that is skipped it stays empty and the last edge has no
    // text.
    QString lastBoundary;
    if (!poll->bDontCalculate && !m_context.bUpdatingAggregates) {
        AggregationRun run(m_context.bUpdatingAggregates);
        lastBoundary = m_env.aggregateDistributed
                           ? m_env.aggregateDistributed(*poll)
                           : CalculateAggregatesNumericDistributed(*poll, AggregationEnvironment::of(m_context));
    }
    if (poll->bDontCalculate) {
        canvas.backdrop.reset();
        window.chartpicture.reset();
        return;
    }
    // What follows needs a bin: the pitch divides by their number, and the first and last bins are
    // read without a test.
    if (poll->PollingAggregatesA.empty())
        return;
    window.axisStripVisible = false;

    int longest = 0;
    const std::vector<PollingAggregates> bins = binsToDraw(*poll, longest);
    const int n = int(bins.size());
    // The texts under the axis stand at 45 degrees, so each character past four takes 11 pixels
    // from the plot height: a longest text of 7 gives 33.
    const int allowance = longest > 4 ? (longest - 4) * 11 : 0;
    std::vector<double> values;
    std::vector<KitColour> colours;
    for (const PollingAggregates &b : bins) {
        values.push_back(b.Count);
        colours.push_back(b.boolCorrect && !poll->AnonymousPolling ? iColorGreen : iColorA);
    }

    canvas.geometry.setHeight(window.windowHeight() - 100);
    const int W = canvas.geometry.width();
    const int H = canvas.geometry.height();
    // The plot is W - 60 wide, so this is the width of one bin, 120 for W 660 and 5 bins. The edge
    // texts are placed by it.
    const int pitch = int(double(W - 60) / n);
    auto chart = std::make_unique<fw::chart::XYChart>(W, H, fw::chart::kBackgroundColor, fw::chart::kTransparent, 0);
    const KitColour hGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    const KitColour vGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    chart->setPlotArea(50, 30, W - 60, H - 80 - allowance, 0xFFFFFF, 0xF8F8F8, fw::chart::kTransparent, hGrid, vGrid);
    // With no tick offset here and no bar gap below, the bars touch and the ticks mark the edges
    // of the bins.
    chart->xAxis().setTickOffset(0.0);
    chart->xAxis().setMinTickInc(1.0);
    chart->yAxis().setMinTickInc(1.0);
    chart->xAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), 10.0, fw::chart::kTextColor, 0.0).setPos(0, 0);
    fw::chart::BarLayer &layer = chart->addBarLayer(values, colours, 0);
    for (int i = 0; i < n; ++i)
        layer.addCustomAggregateLabel(i,
                                      QString::number(bins[size_t(i)].Count) + QStringLiteral(" (") +
                                          QString::number(bins[size_t(i)].Percentage) + QStringLiteral("%)"),
                                      QString(), fontsize - 1, 0x000000, 0.0);
    layer.setBarGap(0.0);

    const QString fontName = QStringLiteral("arialbd.ttf");
    if (upperTrimmed(m_context.settingText(QStringLiteral("ShowStandardDeviation"), QStringLiteral("FALSE"))) ==
        QStringLiteral("TRUE")) {
        chart->addText(60, 5,
                       QStringLiteral("Mean = ") +
                           (poll->meanSTR.isEmpty() ? QString::number(poll->mean, 'g', 15) : poll->meanSTR),
                       fontName, fontsize, fw::chart::kTextColor, 7, 0.0, false);
        chart->addText(60, 25,
                       QStringLiteral("Standard deviation = ") + QString::number(poll->standarddeviation, 'g', 15),
                       fontName, fontsize, fw::chart::kTextColor, 7, 0.0, false);
    }
    chart->addText(W - 200, 5, QString::number(poll->numvotesnotdisplayed) + QStringLiteral(" votes not displayed"),
                   fontName, fontsize, fw::chart::kTextColor, 7, 0.0, false);

    const bool shortLayout = bins[0].VoteValue.size() <= 6;
    const double base = shortLayout ? 38 : 46;
    const int y = int(H - (shortLayout ? 46 : 40) - 1.2 * allowance);
    const qsizetype lastLength = bins[size_t(n - 1)].VoteValue.size();
    for (int i = 0; i < n; ++i) {
        const QString &text = bins[size_t(i)].VoteValue;
        // With pitch 120, no allowance and the short layout, bin 2 starts at 278. If its text is
        // "10" and the last bin's is "1000", it moves 19 to the right, to 297. The division is
        // reached just for a text shorter than the last one, so lastLength is above 0 there.
        int x = int(i * pitch + base - 1.1 * allowance);
        if (shortLayout && text.size() < lastLength)
            x = int(x + double(lastLength - text.size()) / double(lastLength) * 38);
        else if (!shortLayout && i == 0)
            x = int(x + text.size());
        chart->addText(x, y, text.left(kMaxLabel), fontName, fontsize, 0x000002, 7, 45.0, false);
    }
    // The closing edge of the last bin: n bins have n + 1 edges, and this one sits at index n.
    chart->addText(int(n * pitch + base - 1.1 * allowance), y, lastBoundary, fontName, fontsize, 0x000002, 7, 45.0,
                   false);

    if (title) {
        title->visible = true;
        title->text = poll->Name;
    }
    canvas.backdrop = chart->makeChartPicture();
    m_lastChart = std::move(chart);
    window.SizeEverything(QStringLiteral("Numeric"), QStringLiteral("Distributed"));
    window.refreshChart();
    window.doEvents();
}

QString ModCharts::answerMarkup(const QString &answer)
{
    // Markup typed in an answer is kept as text: a zero-width space parts its opening.
    QString s = answer.left(kMaxLabel);
    // Done ahead of the steps below, since it would break the tags they add.
    s.replace(QStringLiteral("<*"), QStringLiteral("<\u200B*"));
    // Terms: a "+" anywhere but in the last place splits; one in the last place belongs to the
    // last term, so that "a+" is one block.
    if (s.contains(QLatin1Char('+'))) {
        // Each term becomes a block so that raised text ends with its term: in "a^2+b" the b
        // returns to the line.
        QStringList terms;
        QString term;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'+' && i < s.size() - 1) {
                terms << term;
                term.clear();
            } else {
                term += s[i];
            }
        }
        terms << term;
        for (QString &t : terms)
            t = QStringLiteral("<*block*>") + t + QStringLiteral("<*/*>");
        s = terms.join(QLatin1Char('+'));
    }
    // Every "^" is replaced here, unlike in numberMarkup, and after the split, so that the tag
    // lies inside its term's block.
    s.replace(QLatin1Char('^'), QStringLiteral("<*super*>"));
    // Each pass removes one "_" and adds none, so the loop ends. The digits right after it are
    // lowered in a block of their own: in "H_2O" the 2 drops and the O stays on the line.
    for (qsizetype at = s.indexOf(QLatin1Char('_')); at >= 0; at = s.indexOf(QLatin1Char('_'))) {
        qsizetype end = at + 1;
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0 to 9.
        while (end < s.size() && s[end].isDigit() && s[end].unicode() < 128)
            ++end;
        const QString digits = s.mid(at + 1, end - at - 1);
        s = s.left(at) + QStringLiteral("<*block*><*sub*>") + digits + QStringLiteral("<*/*>") + s.mid(end);
    }
    return s;
}


void ModCharts::drawBartChartHorizontalFromAggregates(ChartCanvas &canvas, int pollIndex, ChartTitleField *title,
                                                      ChartTarget &window)
{
    m_lastRoutine = QStringLiteral("drawBartChartHorizontalFromAggregates");
    PollData *poll = pollAt(pollIndex);
    if (!poll || poll->uniqueVoteCount() < 1)
        return;
    if (!refreshBins(*poll, m_context.calculateAggregates, canvas, window))
        return;

    int longest = 0;
    const std::vector<PollingAggregates> bins = binsToDraw(*poll, longest);
    const int n = int(bins.size());
    const auto [labels, values, colours] = lyingBars(*poll, bins, [](const QString &answer) {
        // A negative answer keeps clear of the axis.
        return answer.startsWith(QLatin1Char('-')) ? QLatin1Char(' ') + answerMarkup(answer) : answerMarkup(answer);
    });

    const int winH = window.windowHeight();
    const int winW = window.windowWidth();
    // Windows lower than 448 shrink the chart in proportion: at 336 the scale is 0.75 and a height
    // of 286 becomes 214.
    const double scale = winH < 448 ? winH / 448.0 : 1.0;
    const double fs = fontsize;
    const int chartHeight = winH >= 448 ? std::max(n * 40 + 80, 286) : int(std::max(n * 40 + 80, 286) * scale);
    window.scrollBarMaximum = n * 40 + 80 - canvas.geometry.height() - 30;
    window.scrollBarVisible = !(n * 60 + 50 < window.scrollBarHeight);
    int basis = n * 40 + 20;
    if (basis < 286)
        basis = 226;
    // Each character past four takes 10 pixels, and narrow windows add more: a longest label of 10
    // gives 60, and in a window 500 wide 60 + 20 + 10 = 90.
    int allowance = longest <= 4 ? 0 : (longest - 4) * 10;
    if (longest > 4 && winW < 600)
        allowance += 20;
    if (longest > 4 && winW < 525)
        allowance += 10;
    const int demographic = poll->showDemographics ? 45 : 0;
    const int W = canvas.geometry.width();

    auto chart = std::make_unique<fw::chart::XYChart>(W, chartHeight, fw::chart::kBackgroundColor,
                                                      fw::chart::kTransparent, 0);
    const KitColour hGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    const KitColour vGrid = chart->dashLineColor(0xCCCCCC, 0x0202);
    // At scale 1 the right edge stays at W - 10, as in the numeric chart. The scale applies to the
    // left edge, the top and the height, not to the width.
    chart->setPlotArea(int((10 * fs - 50 + allowance) * scale), int(30 * scale), int(W - allowance - 10 * fs + 40),
                       int((basis - demographic) * scale), 0xFFFFFF, 0xF8F8F8, fw::chart::kTransparent, hGrid, vGrid);
    chart->addLegend(50, canvas.geometry.height() - 30, false, QStringLiteral("arialbi.ttf"), fs)
        .setBackground(fw::chart::kTransparent, -1, 0);
    chart->xAxis().setLabels(labels);
    chart->xAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), fs, fw::chart::kTextColor, 0);
    chart->xAxis().setTickOffset(0.5);
    chart->xAxis().setMinTickInc(1);
    chart->yAxis().setMinTickInc(1);
    chart->swapXY(true);
    fw::chart::BarLayer *layer = nullptr;
    if (!poll->showDemographics) {
        layer = &chart->addBarLayer(values, colours, 0);
    } else {
        layer = &chart->addBarLayer(1, 0);
        // At full scale a split chart's plot ends at basis - 15, which leaves room for this legend
        // at basis.
        chart->addLegend(10, basis, false, QString(), 10).setBackground(fw::chart::kTransparent, -1, 0);
        addDemographicSeries(*chart, *layer, *poll, bins, -1);
    }
    layer->setAggregateLabelStyle(QString(), 12, 0x000000, 0);
    layer->setBarGap(0.2, fw::chart::kTouchBar);
    fw::chart::TextBox &valueLabels = chart->yAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), fs, fw::chart::kTextColor, 0);
    valueLabels.setPos(0, 0);
    valueLabels.setWidth(200);
    for (int i = 0; i < n; ++i) {
        const PollingAggregates &b = bins[size_t(i)];
        const bool bold = b.boolCorrect && poll->showDemographics;
        // The bars were added last bin first, so bin i is labelled at n - 1 - i: of 4 bins, bin 0
        // is at index 3.
        layer->addCustomAggregateLabel(n - 1 - i,
                                       QString::number(b.Count) + QStringLiteral(" (") +
                                           QString::number(b.Percentage) + QStringLiteral("%)"),
                                       bold ? QStringLiteral("arialbd.ttf") : QString(), fs, 0x000000, 0);
    }
    layer->setBarGap(0.2 * scale);
    layer->setBarWidth(int(30 * scale), -1);

    if (title) {
        title->visible = true;
        title->text = poll->Name;
    }
    window.chartpicture = chart->makeChartPicture();
    takeHotSpots(*chart, window);
    canvas.backdrop = window.chartpicture;
    m_lastChart = std::move(chart);
    window.SizeEverything(QStringLiteral("Alpha"), QString());
    window.refreshChart();
    window.doEvents();
}

} // namespace instructor::results
