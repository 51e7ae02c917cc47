/*
 * Holds the state and the behaviour of the results chart window: the poll on display, the buttons,
 * the layout of chart and scroll bar, the menus, the clicks that mark correct answers and the
 * demographic slice. The window itself is reached through optional calls in m_env, which are
 * tested before use. Most actions change the poll at iHistogramPollIndex or the slice in
 * iDemoIndex, where -1 means no slice, and then go through draw() or doSlice(). Both leave behind
 * what a later click needs to find the answer under the pointer. checkCommandButtons() brings the
 * buttons back in line with the poll and the session.
 */
#include "instructor/results/ChartWindowModel.h"

#include "instructor/questions/modDemographic.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/core/WholeNumber.h"

#include <algorithm>
#include <cmath>

namespace instructor::results {

namespace {

// Only the text is put into upper case, so the literal must be written in upper case or it can
// never match.
bool is(const QString &text, const char *upperLiteral)
{
    return fw::upper(text) == QLatin1String(upperLiteral);
}

// The three tables are indexed by the Button value, so a new or moved button needs the same
// position in each of them.
const char *const kButtonNames[ChartWindowModel::ButtonCount] = {"cmdFilter",  "cmdCompare", "cmdPrevious",
                                                                 "cmdNext",    "cmdAnswers", "cmdT",
                                                                 "cmdChartSetting"};
const char *const kPictures[ChartWindowModel::ButtonCount] = {"filter", "compare", "back", "next",
                                                              "graph",  "answer",  "sig"};
const char *const kHints[ChartWindowModel::ButtonCount] = {"Filter", "Compare", "", "", "Chart Type",
                                                           "Correct Answer", "Significant Characters"};

// The first backslash of a text taken out.
QString withoutFirstBackslash(const QString &text)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1Char('\\'));
    if (at >= 0)
        out.remove(at, 1);
    return out;
}

// A whole number from a tag or a setting; none when it is no number.
std::optional<int> wholeNumber(const QString &text)
{
    if (!fw::isNumeric(fw::trim(text)))
        return std::nullopt;
    return fw::toIntSaturated<int>(fw::val(fw::trim(text)));
}

} // namespace

ChartWindowModel::ChartWindowModel(InstructorContext &context, ModCharts &charts, modDemographic *demographics,
                                   Environment environment)
    : m_context(context)
    , m_charts(charts)
    , m_demographics(demographics)
    , m_env(std::move(environment))
{
    cvChart.geometry = QRect(20, 36, 560, 286);
    scrollBarVisible = false;
    scrollBarMaximum = 200;
    scrollBarHeight = 286;
    scrollBarEnabled = true;
    axisStripVisible = true;
    fontChoice = QStringLiteral("12");
    for (int b = 0; b < ButtonCount; ++b)
        buttons[std::size_t(b)] = {true, QLatin1String(kPictures[b]) + QStringLiteral("_on")};
    // Marking stays off until checkCommandButtons finds a poll on display that allows it.
    buttons[CorrectAnswer].enabled = false;
}

ChartWindowModel::~ChartWindowModel() = default;

QString ChartWindowModel::buttonName(Button b)
{
    return QLatin1String(kButtonNames[b]);
}

QString ChartWindowModel::hoverHint(Button b) const
{
    if (!buttons[std::size_t(b)].enabled)
        return QString();
    return QLatin1String(kHints[b]);
}

// The environment's reader comes before the context's, so a caller can put its own settings in
// place of the program's.
QString ChartWindowModel::setting(const QString &key, const QString &fallback) const
{
    if (m_env.setting)
        return m_env.setting(key, fallback);
    return m_context.settingText(key, fallback);
}

void ChartWindowModel::saveSetting(const QString &key, const QString &value) const
{
    // There is no way back to the context here: without a writer in the environment the value is
    // dropped.
    if (m_env.saveSetting)
        m_env.saveSetting(key, value);
}

Lecture *ChartWindowModel::session() const
{
    return m_context.currentSession ? m_context.currentSession(true) : nullptr;
}

PollData *ChartWindowModel::shownPoll() const
{
    Lecture *s = session();
    return s ? s->poll(iHistogramPollIndex) : nullptr;
}

// Gives the type and the chart style in upper case, with the gaps filled in. The poll's own style
// counts only for numeric and multiple-choice polls; an empty type is replaced by the context's
// VoteType. A poll without a type while VoteType is "Multiple" gives ("MULTIPLE", "BARV"). The
// poll itself is not changed.
std::pair<QString, QString> ChartWindowModel::effectiveTypes(const PollData &poll) const
{
    QString type = poll.PollType;
    QString chart;
    if (is(type, "NUMERIC") || is(type, "MULTIPLE"))
        chart = poll.PollTypeChartType;
    if (type.isEmpty())
        type = m_context.VoteType;
    if (chart.isEmpty() && fw::equals(type, QStringLiteral("Numeric")))
        chart = fw::trim(setting(QStringLiteral("ResultsNum"), QString()));
    if (is(type, "MULTIPLE") && chart.isEmpty())
        chart = QStringLiteral("BarV");
    return {fw::upper(type), fw::upper(chart)};
}

// Sets the state and the picture together. Places that assign enabled alone leave the picture as
// it was.
void ChartWindowModel::setButton(Button b, bool enabled, bool on)
{
    buttons[std::size_t(b)].enabled = enabled;
    setPicture(b, on);
}

void ChartWindowModel::setPicture(Button b, bool on)
{
    buttons[std::size_t(b)].picture = QLatin1String(kPictures[b]) + (on ? QStringLiteral("_on") : QStringLiteral("_off"));
}

void ChartWindowModel::refreshChart()
{
    ++cvChart.refreshes;
    if (m_env.repaint)
        m_env.repaint();
}

// ---- drawing ---------------------------------------------------------------------------------

void ChartWindowModel::draw(int pollIndex, bool withTitle)
{
    // A drawing that is not the slice leaves the slice's hot spots behind.
    m_sliceShown = false;
    m_charts.DrawChart(cvChart, pollIndex, withTitle ? &txtQuestionTitle : nullptr, *this);
    // The flag is tested again because DrawChart receives this object: if a slice was drawn during
    // the call, the routine name set by drawSlice must stay. Otherwise the name is kept for
    // answerAtMultipleChoice, which needs it when a poll has no style of its own.
    if (!m_sliceShown)
        m_drawnRoutine = m_charts.lastRoutine();
    if (m_env.repaint)
        m_env.repaint();
}

void ChartWindowModel::drawPoll(int pollIndex)
{
    draw(pollIndex, true);
}

// Repeats whatever is on display, so a resize keeps a slice instead of falling back to the plain
// chart.
void ChartWindowModel::redraw()
{
    if (iDemoIndex < 0)
        draw(iHistogramPollIndex, true);
    else
        doSlice(iDemoIndex);
}

// ---- showing a poll --------------------------------------------------------------------------

void ChartWindowModel::Open()
{
    // This is a reference, so the value set here is the one Resized reads. While it is true, size
    // changes made during opening neither redraw the chart nor overwrite the stored size.
    bool &chartUpdating = flag(m_env.blnChartIsUpdating, m_ownUpdating);
    chartUpdating = true;
    frame.width = fw::toIntSaturated<int>(fw::val(setting(QStringLiteral("GraphWidth"), QStringLiteral("600"))));
    frame.height = fw::toIntSaturated<int>(fw::val(setting(QStringLiteral("GraphHeight"), QStringLiteral("448"))));
    if (m_context.blnSelfPacedRunning) {
        frame.minHeight = 448;
        frame.minWidth = 600;
    } else {
        frame.minHeight = 336;
        frame.minWidth = 450;
    }
    // A stored size below the minimum (or no number) is the minimum, as the window shows it.
    frame.width = std::max(frame.width, frame.minWidth);
    frame.height = std::max(frame.height, frame.minHeight);
    fontChooserVisible = is(setting(QStringLiteral("ShowFont"), QStringLiteral("FALSE")), "TRUE");
    iDemoIndex = -1;
    // An index of -1, as Close leaves it, means the session's current poll; an index set before
    // opening is kept.
    if (iHistogramPollIndex == -1)
        if (Lecture *s = session())
            iHistogramPollIndex = s->pollIndex;
    draw(iHistogramPollIndex, true);
    if (const PollData *p = shownPoll()) {
        const bool typed = is(p->PollType, "ALPHA") || is(p->PollType, "NUMERIC");
        setButton(ChartSetting, typed, typed);
    }
    // Runs after the ChartSetting button is set above, because it can switch that button off
    // again, for example while a poll is running.
    checkCommandButtons();
    flag(m_env.winChartsisOpen, m_ownOpen) = true;
    // Keeps Moved and Deactivate from storing the positions that are set while the window is being
    // placed.
    moving = true;
    placeOnScreens();
    moving = false;
    chartUpdating = false;
}

// Places the frame from the stored position, then pulls it back if it would be out of reach.
// Without a stored position it sits 40 pixels from the right and bottom edges of the first screen:
// a 600 by 448 frame on a 1440 by 878 screen gets left 800 and top 390.
void ChartWindowModel::placeOnScreens()
{
    const std::vector<QRect> screens = m_env.screens ? m_env.screens() : std::vector<QRect>{QRect(0, 0, 1440, 878)};
    const QRect main = screens.empty() ? QRect(0, 0, 1440, 878) : screens.front();
    const int availableWidth = main.width();
    const int availableHeight = main.height();
    frame.left = fw::toIntSaturated<int>(fw::val(
        setting(QStringLiteral("GraphLeft"), QString::number(availableWidth - frame.width - 40))));
    frame.top = fw::toIntSaturated<int>(fw::val(
        setting(QStringLiteral("GraphTop"), QString::number(availableHeight - frame.height - 40))));
    const bool dual = screens.size() > 1;
    // Coordinates are relative to the first screen, so a second one with a negative left edge lies
    // to its left.
    const bool secondaryOnLeft = dual && screens[1].left() < 0;
    bool &checked = flag(m_env.blnCheckedChart, m_ownChecked);
    // These corrections are made once, until the flag is cleared elsewhere. They compare the frame
    // with the command bar: a chart left of the main screen is fetched back only if the bar is not
    // there too, and likewise for a chart beyond the right edge.
    if (!checked) {
        const int barLeft = m_env.commandBarLeft ? m_env.commandBarLeft() : 0;
        if (frame.left < 0 && barLeft > 0)
            frame.left = frame.top = 19;
        if (frame.left > availableWidth && barLeft < availableWidth)
            frame.left = frame.top = 21;
        // A frame that sticks out on the right is moved only when no second screen can continue it
        // there. On a 1440 wide screen a 600 wide frame may start at 840 at most, so a left of 900
        // becomes 11.
        if (frame.left > availableWidth - frame.width && (secondaryOnLeft || !dual))
            frame.left = 11;
        checked = true;
    }
    // With a single screen this is checked on every call, whatever the flag says, since a position
    // stored with two screens may lie outside the one that is left.
    if (screens.size() <= 1) {
        if (frame.left > availableWidth || frame.left < 0)
            frame.left = 20;
        if (frame.top > availableHeight || frame.top < 0)
            frame.top = 20;
    }
}

// Coming back to the chart closes the correct-answer window, but only when blnAnswerOpen says that
// one is open.
void ChartWindowModel::Activate()
{
    if (!blnAnswerOpen)
        return;
    if (m_env.closeCorrectAnswer)
        m_env.closeCorrectAnswer();
    blnAnswerOpen = false;
}

void ChartWindowModel::Deactivate()
{
    if (moving)
        return;
    saveSetting(QStringLiteral("GraphTop"), QString::number(frame.top));
    saveSetting(QStringLiteral("GraphLeft"), QString::number(frame.left));
}

void ChartWindowModel::Moved()
{
    // Positions set by the program, or before the window is visible, must not replace the stored
    // one.
    if (moving || !visible)
        return;
    saveSetting(QStringLiteral("GraphTop"), QString::number(frame.top));
    saveSetting(QStringLiteral("GraphLeft"), QString::number(frame.left));
}

void ChartWindowModel::Resizing()
{
    resizing = true;
}

void ChartWindowModel::Resized()
{
    if (!flag(m_env.blnChartIsUpdating, m_ownUpdating)) {
        // A redraw can change the size and so lead back here. The inner call then skips the
        // redraw, which keeps the two from calling each other without end.
        if (!updating) {
            updating = true;
            redraw();
            updating = false;
        }
        saveSetting(QStringLiteral("GraphWidth"), QString::number(frame.width));
        saveSetting(QStringLiteral("GraphHeight"), QString::number(frame.height));
        checkCommandButtons();
    }
    resizing = false;
}

void ChartWindowModel::Close()
{
    m_context.ShowingGraph = false;
    flag(m_env.winChartsisOpen, m_ownOpen) = false;
    // Makes the next Open start from the session's current poll instead of the one shown last.
    iHistogramPollIndex = -1;
    if (m_env.hasCorrectAnswer && m_env.hasCorrectAnswer() && m_env.closeCorrectAnswer)
        m_env.closeCorrectAnswer();
}

// The window gives up its place in front while the pointer is over it and takes it again in
// MouseExit. Both leave the order alone while the correct-answer window is open, which would
// otherwise be covered or lose the focus.
void ChartWindowModel::MouseEnter()
{
    if (blnAnswerOpen)
        return;
    if (m_env.setBringToFront)
        m_env.setBringToFront(false);
    if (m_env.focus)
        m_env.focus();
}

void ChartWindowModel::MouseExit()
{
    if (!blnAnswerOpen && m_env.setBringToFront)
        m_env.setBringToFront(true);
}

void ChartWindowModel::configurablefontdropdown_Change()
{
    // Always the chart drawing, also while a slice is shown; the slice position stays.
    const int demo = iDemoIndex;
    draw(iHistogramPollIndex, true);
    iDemoIndex = demo;
}

void ChartWindowModel::clearChart()
{
    cvChart.backdrop.reset();
    // Without this a click on the emptied chart would still be looked up in the hot spots of the
    // slice.
    m_sliceShown = false;
    refreshChart();
    txtQuestionTitle.visible = false;
    checkCommandButtons();
}

void ChartWindowModel::SetCurrentID(int pollIndex)
{
    iHistogramPollIndex = pollIndex;
    draw(pollIndex, true);
    buttons[Previous].enabled = true;
}

void ChartWindowModel::ShowWithoutButtons()
{
    visible = true;
    if (m_env.show)
        m_env.show();
}

// ---- layout ----------------------------------------------------------------------------------

void ChartWindowModel::SizeEverything(const QString &kindArgument, const QString &variant)
{
    QString kind = kindArgument.isEmpty() ? m_context.VoteType : kindArgument;
    checkCommandButtons();
    if (!chartpicture)
        return;
    const int h = chartpicture->height();
    if (is(kind, "MULTIPLE") || fw::trim(kind).isEmpty())
        cvChart.geometry.setHeight(h);
    const bool alpha = is(kind, "ALPHA");
    const bool numeric = is(kind, "NUMERIC");
    if (!(alpha || (numeric && !is(variant, "DISTRIBUTED")))) {
        scrollBarVisible = false;
        scrollBarEnabled = false;
        axisStripVisible = false;
        return;
    }
    const PollData *p = shownPoll();
    // Without the poll shown there is nothing more to fit.
    if (!p)
        return;
    // The view is first taken from the window height and then held below the picture height less a
    // margin m for the axis. For a picture 600 high in a frame of 448 without demographics the
    // view is 308, as 600 - 30 = 570 is larger.
    cvChart.geometry.setHeight(frame.height - 140);
    const bool demo = p->showDemographics;
    const int m = demo ? 75 : 30;
    if (cvChart.geometry.height() > h - m)
        cvChart.geometry.setHeight(h - m);
    const bool distributed = is(p->PollTypeChartType, "DISTRIBUTED");
    // Scrolling starts only when more than twice the margin would be hidden. In the example above
    // 308 is less than 600 - 60 = 540, so the bar appears with a maximum of 600 - 308 - 30 = 262.
    const bool needed = cvChart.geometry.height() < h - (demo ? 150 : 60) && !distributed;
    if (needed) {
        scrollBarVisible = true;
        scrollBarEnabled = false;
        scrollBarValue = 0;
        scrollBarEnabled = true;
        scrollBarTop = cvChart.geometry.top();
        scrollBarHeight = cvChart.geometry.height() + axisStripHeight;
        scrollBarMaximum = h - cvChart.geometry.height() - m;
        scrollBarLeft = cvChart.geometry.left() + cvChart.geometry.width();
    } else {
        scrollBarVisible = false;
        scrollBarEnabled = false;
    }
    if (alpha || (numeric && !distributed)) {
        axisStripHeight = demo ? 60 : 30;
        // The strip height has only now been set, so the bar height worked out above with the
        // earlier value is taken again.
        if (scrollBarVisible)
            scrollBarHeight = cvChart.geometry.height() + axisStripHeight;
        axisStripTop = cvChart.geometry.top() + cvChart.geometry.height();
        if (scrollBarVisible) {
            axisStripVisible = true;
        } else {
            // Without a scroll bar nothing could bring hidden rows into view, so the view grows to
            // the whole picture. A picture 320 high in a frame of 448 is first cut to 290 and then
            // set back to 320.
            if (cvChart.geometry.height() < h)
                cvChart.geometry.setHeight(h);
            axisStripVisible = false;
        }
    } else {
        // Reached when the arguments ask for a categorized numeric chart but the poll shown has
        // the distributed style.
        axisStripVisible = false;
    }
}

// ---- buttons -----------------------------------------------------------------------------------

void ChartWindowModel::checkCommandButtons()
{
    Lecture *s = session();
    if (!s)
        return;
    const int count = s->pollCount();
    const bool polling = m_context.blnPollStart;
    if (iHistogramPollIndex == -1)
        iHistogramPollIndex = count - 1;
    if (polling) {
        // While a poll runs, repeated calls for the same question end here once Compare is off,
        // because the buttons have already been switched off for it.
        if (QuestionLastRefreshed == iHistogramPollIndex && !buttons[Compare].enabled)
            return;
        QuestionLastRefreshed = iHistogramPollIndex;
    }
    buttoning = true;
    if (count <= 1) {
        buttons[Previous].enabled = false;
        buttons[Next].enabled = false;
    }
    // The poll on display decides, never merely the session's newest one: an earlier
    // distributed histogram keeps Filter off while later polls exist.
    const PollData *p = s->poll(iHistogramPollIndex);
    if (p && s->pollIndex >= 0 && s->poll(s->pollIndex)) {
        if (p->isDemographic)
            buttons[CorrectAnswer].enabled = false;
        if (is(p->PollTypeChartType, "DISTRIBUTED"))
            setButton(Filter, false, false);
    }
    // During polling, or without polls, all buttons go off and the display follows the session's
    // current poll. Moving to another poll also ends a slice, whose index belonged to the one
    // shown before.
    if (polling || count < 1) {
        for (int b = 0; b < ButtonCount; ++b)
            setButton(Button(b), false, false);
        if (iHistogramPollIndex != s->pollIndex) {
            iDemoIndex = -1;
            iHistogramPollIndex = s->pollIndex;
        }
    } else if (p) {
        // Anonymous and demographic polls have no correct answer to mark.
        buttons[CorrectAnswer].enabled = !(p->AnonymousPolling || p->isDemographic);
        buttons[Compare].enabled = true;
        buttons[Answers].enabled = true;
        if (is(p->PollType, "ALPHA") || is(p->PollType, "NUMERIC"))
            setButton(ChartSetting, true, true);
        else if (is(p->PollType, "MULTIPLE"))
            setButton(ChartSetting, false, false);
        setPicture(CorrectAnswer, true);
        setPicture(Compare, true);
        setPicture(Answers, true);
        if (is(p->PollType, "ALPHA") || m_context.IsOldBase())
            setButton(Answers, false, false);
        if (!is(p->PollTypeChartType, "DISTRIBUTED"))
            setButton(Filter, true, true);
        setButton(Next, true, true);
        setButton(Previous, true, true);
    }
    if (count <= 1) {
        buttons[Previous].enabled = false;
        buttons[Next].enabled = false;
    }
    // The position decides last, over the general switching on above. With three polls and index
    // 2, Previous is on and Next is off, since 2 < 2 is false; while polling both stay off.
    buttons[Previous].enabled = iHistogramPollIndex >= 1 && !polling;
    buttons[Next].enabled = iHistogramPollIndex < count - 1 && !polling;
    if (count >= 1 && p) {
        // A key of 0 or more marks a self-paced poll, whose results placeholderText reports as not
        // available, so there is nothing to filter, compare or mark.
        if (p->key >= 0)
            for (Button b : {CorrectAnswer, Compare, Answers, Filter, ChartSetting})
                setButton(b, false, false);
        if (p->isDemographic)
            for (Button b : {CorrectAnswer, Answers, Filter, ChartSetting})
                setButton(b, false, false);
    }
    buttoning = false;
}

// ---- canvas ----------------------------------------------------------------------------------

QString ChartWindowModel::placeholderText() const
{
    const QString none = QStringLiteral("No data available.");
    if (iHistogramPollIndex < 0)
        return none;
    Lecture *s = session();
    if (!s || s->pollCount() == 0)
        return none;
    const PollData *p = s->poll(iHistogramPollIndex);
    if (!p)
        return none;
    // The wait text is only for polls with a negative key. A self-paced poll gets its own message
    // even when calculation is held back.
    if (p->bDontCalculate && p->key < 0)
        return QStringLiteral("Processing...");
    if (p->key >= 0)
        return QStringLiteral("Self-Paced Polling results are not available.");
    return none;
}

// The strip shows the bottom of the same picture by moving the picture up. With a height of 600
// and no demographics the result is -570, so row 570, where the last 30 pixels begin, lies at the
// top of the strip.
int ChartWindowModel::axisStripPictureTop() const
{
    if (!chartpicture)
        return 0;
    const PollData *p = shownPoll();
    const int d = p && p->showDemographics ? 75 : 30;
    return d - chartpicture->height();
}

// ---- marking correct answers -------------------------------------------------------------------

int ChartWindowModel::hotSpot(double x, double y) const
{
    if (hotSpotAt)
        return hotSpotAt(x, y);
    const fw::chart::ImageMapHandler *map = m_sliceShown && m_sliceMap ? m_sliceMap.get() : mImageMapHandler.get();
    return map ? map->getHotSpot(x, y) : 0;
}

// Turns a click into an answer from 1 to 5, or 0 when it hits none. How a hot spot number maps to
// an answer depends on what was drawn, so the slice is handled first and then the style of the
// poll.
int ChartWindowModel::answerAtMultipleChoice(const PollData &poll, int x, int y) const
{
    const auto valid = [](int a) { return a >= 1 && a <= 5; };
    if (m_sliceShown) {
        // The slice's stacks, numbered from the last category to the first.
        const int h = hotSpot(x, y);
        if (h < 1 || h > 5)
            return 0;
        // Hot spot 1 is the last category and reads entry 4; hot spot 5 reads entry 0.
        return m_sliceAnswers[std::size_t(5 - h)];
    }
    QString style = fw::upper(poll.PollTypeChartType);
    if (style.isEmpty()) {
        // No style of its own: as it was drawn.
        if (m_drawnRoutine == QLatin1String("drawBartChartHorizontal"))
            style = QStringLiteral("BARH");
        else if (m_drawnRoutine == QLatin1String("drawPieChart"))
            style = QStringLiteral("PIE");
        else
            style = QStringLiteral("BARV");
    }
    if (style == QLatin1String("PIE")) {
        // Sector k is the k-th answer that has votes.
        const int h = hotSpot(x, y);
        int seen = 0;
        for (int a = 1; a <= 5; ++a) {
            // Answers without votes have no sector and are passed over. With 4 votes for answer 1,
            // none for 2 and 2 for 3, a click on sector 2 gives answer 3. Entry 0 of the counts is
            // not used.
            const int votes = std::size_t(a) < poll.CountsForCharts.size() ? poll.CountsForCharts[std::size_t(a)] : 0;
            if (votes > 0 && ++seen == h)
                return a;
        }
        return 0;
    }
    if (style == QLatin1String("BARH")) {
        int a = hotSpot(x, y);
        // A click beside a bar still counts for its row: the row is searched from the left in
        // steps of 2 pixels until a bar is met.
        for (int px = 0; !valid(a) && px <= 498; px += 2)
            a = hotSpot(px, y);
        return valid(a) ? a : 0;
    }
    // Vertical bars are numbered in reverse, so hot spot 1 is answer 5 and hot spot 5 is answer 1.
    // A miss gives 6, which is not valid and starts the search down the column.
    int a = 6 - hotSpot(x, y);
    if (style == QLatin1String("BARV"))
        for (int py = 0; !valid(a) && py <= 498; py += 2)
            a = 6 - hotSpot(x, py);
    return valid(a) ? a : 0;
}

// Marks or unmarks the answer under the pointer as correct and draws the chart again. The result
// is true only when a click on a multiple-choice or untyped poll found no answer; every other way
// out returns false. Distributed charts cannot be marked, as their ranges are not single answers.
bool ChartWindowModel::cvChart_MouseDown(int x, int y)
{
    const bool anyMap = hotSpotAt || mImageMapHandler || (m_sliceShown && m_sliceMap);
    Lecture *s = session();
    if (!anyMap || iHistogramPollIndex < 0 || !s || iHistogramPollIndex >= s->pollCount())
        return false;
    PollData *p = s->poll(iHistogramPollIndex);
    if (!p || is(p->PollTypeChartType, "DISTRIBUTED"))
        return false;
    p->showAnswer = true;
    // A slice is built anew so that it stays on display; otherwise the chart is drawn without
    // passing the title, since a mark does not change it.
    const auto redrawMarks = [this] {
        if (iDemoIndex >= 0)
            doSlice(iDemoIndex);
        else
            draw(iHistogramPollIndex, false);
    };
    if (is(fw::trim(p->PollType), "MULTIPLE") || fw::trim(p->PollType).isEmpty()) {
        const int a = answerAtMultipleChoice(*p, x, y);
        if (a < 1 || a > 5)
            return true;
        // A multiple-choice poll has at most one correct answer here: a click on the marked one
        // removes the mark, and a click on another replaces it.
        const bool same = a == p->correctAnswer();
        p->setCorrectAnswer(0);
        if (!same)
            p->setCorrectAnswer(a);
        redrawMarks();
        return false;
    }
    // The click is relative to the visible part, while the hot spots belong to the whole picture.
    // At a scroll value of 120 a click at y = 50 is looked up at 170.
    const int offset = scrollBarValue > 0 ? scrollBarValue : 0;
    const int h = hotSpot(x, y + offset);
    // Only a hot spot of a bin that is there marks anything.
    if (h <= 0 || h > int(p->PollingAggregatesA.size()))
        return false;
    PollingAggregates &bin = p->PollingAggregatesA[std::size_t(h - 1)];
    // The same trimmed lower-case form is used to add and to find an entry. If the two differed, a
    // second click would leave the answer in the list.
    const QString key = withoutFirstBackslash(fw::lower(fw::trim(bin.VoteValue)));
    if (!bin.boolCorrect) {
        p->CorrectAnswersV2.append(key);
        // The points list runs parallel to the answers, so each new answer needs an entry there as
        // well, and removal takes out the same position from both.
        p->CorrectAnswersV2Points.push_back(-1);
        bin.boolCorrect = true;
    } else {
        for (qsizetype i = 0; i < p->CorrectAnswersV2.size(); ++i)
            if (fw::lower(fw::trim(p->CorrectAnswersV2[i])) == key) {
                p->CorrectAnswersV2.removeAt(i);
                if (std::size_t(i) < p->CorrectAnswersV2Points.size())
                    p->CorrectAnswersV2Points.erase(p->CorrectAnswersV2Points.begin() + i);
                break;
            }
        bin.boolCorrect = false;
    }
    redrawMarks();
    // SizeEverything sets the scroll value back to 0 when it shows the bar, so the earlier offset
    // is restored after the redraw and the clicked bin stays in view.
    if (offset > 0)
        scrollBarValue = offset;
    return false;
}

// ---- correct answer ----------------------------------------------------------------------------

void ChartWindowModel::cmdT_Action()
{
    // At most one correct-answer window exists: if it is there already, it is shown again and
    // nothing new is opened.
    if (m_env.hasCorrectAnswer && m_env.hasCorrectAnswer()) {
        if (m_env.showCorrectAnswerAgain)
            m_env.showCorrectAnswerAgain();
        return;
    }
    Lecture *s = session();
    const PollData *p = s ? s->poll(iHistogramPollIndex) : nullptr;
    if (!p)
        return;
    const QString type = fw::trim(p->PollType);
    // Typed answers are chosen from the bins, so without bins there is nothing to open.
    // Multiple-choice and untyped polls do not need them, and an old base is let through as well.
    if (p->PollingAggregatesA.empty() && !is(type, "MULTIPLE") && !type.isEmpty() && !m_context.IsOldBase())
        return;
    if (m_env.setBringToFront)
        m_env.setBringToFront(false);
    if (m_env.openCorrectAnswer)
        m_env.openCorrectAnswer(iHistogramPollIndex);
}

void ChartWindowModel::handleShowAnswer_Push()
{
    PollData *p = shownPoll();
    if (!p)
        return;
    p->showAnswer = !p->showAnswer;
    draw(iHistogramPollIndex, true);
}

// ---- chart type --------------------------------------------------------------------------------

std::vector<ChartMenuItem> ChartWindowModel::chartTypeMenu() const
{
    const PollData *p = shownPoll();
    const QString own = p ? fw::upper(p->PollType) : QString();
    const auto [type, chart] = p ? effectiveTypes(*p) : std::pair<QString, QString>();
    const bool multiple = type == QLatin1String("MULTIPLE");
    const bool numeric = type == QLatin1String("NUMERIC");
    return {
        {QStringLiteral("Bar Chart-Vertical"), QStringLiteral("BarV"), own == QLatin1String("MULTIPLE"),
         multiple && chart == QLatin1String("BARV")},
        {QStringLiteral("Bar Chart-Horizontal"), QStringLiteral("BarH"), own == QLatin1String("MULTIPLE"),
         multiple && chart == QLatin1String("BARH")},
        {QStringLiteral("Pie Chart"), QStringLiteral("Pie"), own == QLatin1String("MULTIPLE"),
         multiple && chart == QLatin1String("PIE")},
        {QStringLiteral("-"), QString(), true, false},
        {QStringLiteral("Bar Chart"), QStringLiteral("CatHistogram"), own == QLatin1String("NUMERIC"),
         numeric && chart != QLatin1String("DISTRIBUTED")},
        {QStringLiteral("Histogram"), QStringLiteral("DistHistogram"), own == QLatin1String("NUMERIC"),
         numeric && chart == QLatin1String("DISTRIBUTED")},
    };
}

void ChartWindowModel::cmdAnswers_Action()
{
    Lecture *s = session();
    // Done before the menu is built, so that a poll taken over here can already decide its
    // entries.
    if (s && s->pollCount() == 0 && m_env.adoptStoppedPoll)
        m_env.adoptStoppedPoll();
    const std::vector<ChartMenuItem> menu = chartTypeMenu();
    if (m_env.setBringToFront)
        m_env.setBringToFront(false);
    const std::optional<QString> chosen = m_env.popupMenu ? m_env.popupMenu(menu) : std::nullopt;
    if (!chosen)
        return;
    cmmFuncAction(*chosen);
    // The session is fetched again because the action above may have changed it.
    s = session();
    if (PollData *current = s ? s->poll(s->pollIndex) : nullptr; current && s->pollIndex >= 0 && current->isDemographic)
        s->RemoveDemographicQuestions();
}

void ChartWindowModel::cmmFuncAction(const QString &tagArgument)
{
    const QString tag = fw::trim(tagArgument);
    // The tag of the menu is not always the style stored in the poll: "CatHistogram" becomes
    // "Categorized" and "DistHistogram" becomes "Distributed". An unknown tag changes nothing and
    // only draws the chart again.
    static const std::array<std::pair<const char *, const char *>, 5> kTags = {{{"BarV", "BarV"},
                                                                                 {"BarH", "BarH"},
                                                                                 {"Pie", "Pie"},
                                                                                 {"CatHistogram", "Categorized"},
                                                                                 {"DistHistogram", "Distributed"}}};
    for (const auto &[name, value] : kTags)
        if (fw::equals(tag, QLatin1String(name))) {
            iDemoIndex = -1;
            if (PollData *p = shownPoll()) {
                p->showDemographics = false;
                p->PollTypeChartType = QLatin1String(value);
            }
            break;
        }
    draw(iHistogramPollIndex, true);
}

// ---- significant characters ------------------------------------------------------------------

std::vector<ChartMenuItem> ChartWindowModel::chartSettingMenu() const
{
    const PollData *p = shownPoll();
    if (!p)
        return {};
    const auto [type, chart] = effectiveTypes(*p);
    int n = 0;
    int current = 0;
    // The settings hold the choice less a fixed amount, so a stored NumBins of 2 means 5 ranges
    // and an AlphaSig of 6 means 7 characters. The sum is formed as a double, so a huge stored
    // number is limited instead of overflowing.
    const auto fromSetting = [this](const char *key, int add, int fallback) {
        const std::optional<int> v = wholeNumber(setting(QLatin1String(key), QString()));
        return v ? fw::toIntSaturated<int>(double(*v) + add) : fallback;
    };
    if (type == QLatin1String("NUMERIC") && chart == QLatin1String("DISTRIBUTED")) {
        n = 10;
        current = p->bins > 0 ? p->bins : fromSetting("NumBins", 3, 5);
    } else if (type == QLatin1String("ALPHA")) {
        n = 16;
        current = p->significantchars > 0 ? p->significantchars : fromSetting("AlphaSig", 1, 7);
    } else if (type == QLatin1String("NUMERIC")) {
        n = 8;
        current = p->significantchars > 0 ? p->significantchars : fromSetting("NumSig", 1, 7);
    }
    std::vector<ChartMenuItem> menu;
    for (int i = 1; i <= n; ++i)
        menu.push_back({QString::number(i), QString::number(i), true, i == current});
    return menu;
}

void ChartWindowModel::cmdChartSetting_Action()
{
    const std::vector<ChartMenuItem> menu = chartSettingMenu();
    if (m_env.setBringToFront)
        m_env.setBringToFront(false);
    const std::optional<QString> chosen = m_env.popupMenu ? m_env.popupMenu(menu) : std::nullopt;
    if (chosen)
        cmmFuncActionChartSetting(*chosen);
}

void ChartWindowModel::cmmFuncActionChartSetting(const QString &tag)
{
    PollData *p = shownPoll();
    if (!p)
        return;
    const auto [type, chart] = effectiveTypes(*p);
    const int v = fw::toIntSaturated<int>(fw::val(tag));
    if (type == QLatin1String("NUMERIC") && chart == QLatin1String("DISTRIBUTED")) {
        p->bins = v;
    } else if (type == QLatin1String("NUMERIC") || type == QLatin1String("ALPHA")) {
        // Both fields take the same value, so that the number of characters and the number of
        // digits cannot drift apart.
        p->significantchars = v;
        p->SignificantDigits = v;
    }
    // Without a slice one drawing is enough. With a slice the bins must follow the new setting
    // before the votes are split over them.
    if (iDemoIndex < 0) {
        draw(iHistogramPollIndex, true);
        return;
    }
    if (!m_context.bUpdatingAggregates) {
        const auto &rebuild =
            type == QLatin1String("NUMERIC") ? m_context.calculateAggregatesNumeric : m_context.calculateAggregates;
        if ((type == QLatin1String("NUMERIC") || type == QLatin1String("ALPHA")) && rebuild) {
            m_context.bUpdatingAggregates = true;
            rebuild(*p);
            m_context.bUpdatingAggregates = false;
        }
    }
    doSlice(iDemoIndex);
}

// Writes a number in exponent form as a plain one: "1.5e3" is split into 1.5 and 3 and gives 1500.
// A text without "e" comes back unchanged, and an exponent that is no number counts as 0.
QString ChartWindowModel::NumberRemoveE(const QString &value)
{
    const int p = fw::inStr(value, QStringLiteral("e"));
    if (p == 0)
        return value;
    const QString exponentText = fw::mid(value, p + 1);
    double exponent = 0;
    if (fw::isNumeric(exponentText))
        exponent = fw::toIntSaturated<std::int32_t>(fw::val(exponentText));
    const double mantissa = fw::val(fw::left(value, p - 1));
    // Zero is answered before the power is taken: for "0e999" the power is infinite, and zero
    // times infinity is no number, which would end as an empty text.
    if (mantissa == 0)
        return fw::str(0.0);
    const double result = mantissa * std::pow(10.0, exponent);
    if (!std::isfinite(result))
        return QString();
    return fw::str(result);
}

// ---- filter and compare ----------------------------------------------------------------------

std::vector<ChartMenuItem> ChartWindowModel::filterMenu() const
{
    const PollData *p = shownPoll();
    const bool pollSliced = p && p->showDemographics;
    std::vector<ChartMenuItem> menu;
    menu.push_back({QStringLiteral("<None>"), QStringLiteral("None"), true, iDemoIndex == -1 && !pollSliced});
    if (m_demographics)
        for (int i = 0; i < int(m_demographics->Demographic.size()); ++i) {
            const clsDemographic &q = m_demographics->Demographic[std::size_t(i)];
            if (!q.blnHasVotes)
                continue;
            menu.push_back({q.qTitle, QStringLiteral("Demo,") + QString::number(i), true,
                            i == iDemoIndex || (pollSliced && p->showDemographicsNumber == i)});
        }
    return menu;
}

void ChartWindowModel::cmdFilter_Action()
{
    const std::vector<ChartMenuItem> menu = filterMenu();
    if (m_env.setBringToFront)
        m_env.setBringToFront(false);
    const std::optional<QString> chosen = m_env.popupMenu ? m_env.popupMenu(menu) : std::nullopt;
    if (!chosen)
        return;
    if (m_env.releaseSurveyQuestion)
        m_env.releaseSurveyQuestion();
    // Any choice that is not a demographic question ends the slice and goes back to the plain
    // chart.
    if (!fw::startsWith(*chosen, QStringLiteral("Demo"))) {
        iDemoIndex = -1;
        if (PollData *p = shownPoll())
            p->showDemographics = false;
        draw(iHistogramPollIndex, true);
        return;
    }
    const QStringList parts = chosen->split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    const int chosenIndex = fw::toIntSaturated<int>(fw::val(parts[1]));
    if (chosenIndex == iDemoIndex)
        return;
    PollData *p = shownPoll();
    const int previousIndex = iDemoIndex;
    const QString previousType = p ? p->PollTypeChartType : QString();
    iDemoIndex = chosenIndex;
    // The style is changed before slicing, so a poll that was distributed is split by its bins and
    // not by its ranges. The old style is kept above in case the slice is refused.
    if (p)
        p->PollTypeChartType = QStringLiteral("BarV");
    // doSlice only ever sets this flag, so it must be cleared first, or an earlier refusal would
    // undo this choice.
    m_sliceRefused = false;
    doSlice(iDemoIndex);
    if (m_sliceRefused) {
        // A refused slice leaves the window and the poll as they were.
        iDemoIndex = previousIndex;
        if (PollData *again = shownPoll())
            again->PollTypeChartType = previousType;
    }
}

void ChartWindowModel::cmdCompare_Action()
{
    if (m_env.compare)
        m_env.compare(iHistogramPollIndex, frame.left + 50, frame.top + 50);
}

// ---- navigation --------------------------------------------------------------------------------

void ChartWindowModel::cmdPrevious_Action()
{
    Lecture *s = session();
    if (!s || s->pollCount() == 0)
        return;
    iDemoIndex = -1;
    if (iHistogramPollIndex > 0) {
        // A position past the end steps back onto the last poll.
        iHistogramPollIndex = std::min(iHistogramPollIndex - 1, s->pollCount() - 1);
        draw(iHistogramPollIndex, true);
        buttons[Previous].enabled = true;
    } else {
        buttons[Previous].enabled = false;
        iHistogramPollIndex = 0;
        draw(iHistogramPollIndex, true);
    }
    if (const PollData *p = s->poll(iHistogramPollIndex)) {
        const bool typed = is(p->PollType, "ALPHA") || is(p->PollType, "NUMERIC");
        setButton(ChartSetting, typed, typed);
    }
    checkCommandButtons();
}

void ChartWindowModel::cmdNext_Action()
{
    Lecture *s = session();
    if (!s || s->pollCount() == 0)
        return;
    iDemoIndex = -1;
    if (iHistogramPollIndex < s->pollCount() - 1) {
        // A position below zero moves to the first poll, not to another negative index.
        iHistogramPollIndex = std::max(iHistogramPollIndex + 1, 0);
        draw(iHistogramPollIndex, true);
        buttons[Next].enabled = true;
    } else {
        buttons[Next].enabled = false;
        iHistogramPollIndex = s->pollCount() - 1;
        draw(iHistogramPollIndex, true);
    }
    checkCommandButtons();
}

// ---- the demographic slice -------------------------------------------------------------------

bool ChartWindowModel::sliceQuestion(int demographic) const
{
    return m_demographics && m_demographics->question(demographic);
}

// Used when the demographic question is not there, or is gone after its results were read again.
// The slice is dropped from the window and from the poll, so that the next redraw does not ask for
// it once more.
void ChartWindowModel::drawPlainAfterBadIndex(PollData &poll)
{
    iDemoIndex = -1;
    poll.showDemographics = false;
    draw(iHistogramPollIndex, true);
}

// Draws the poll split by a demographic question; -1 stands for the one in iDemoIndex. Numeric and
// alphanumeric polls have their bins rebuilt and are split bin by bin, the others become a stacked
// chart. An anonymous poll is refused, because its votes must not be tied to voters.
void ChartWindowModel::doSlice(int demographic)
{
    if (m_slicing) {
        // Rebuilding or drawing can lead back here. Such a call is only noted and done at the end;
        // if several come in, the last one counts.
        m_sliceAgain = demographic;
        return;
    }
    m_slicing = true;
    PollData *p = shownPoll();
    if (p && (is(p->PollType, "NUMERIC") || is(p->PollType, "ALPHA"))) {
        // When a run is already under way, a second one is not started and the split uses the bins
        // as they are.
        if (!m_context.bUpdatingAggregates) {
            const auto &rebuild =
                is(p->PollType, "NUMERIC") ? m_context.calculateAggregatesNumeric : m_context.calculateAggregates;
            if (rebuild) {
                m_context.bUpdatingAggregates = true;
                rebuild(*p);
                m_context.bUpdatingAggregates = false;
            }
        }
        doSliceAlphanumericNumeric(demographic);
    } else {
        checkCommandButtons();
        const int index = demographic == -1 ? iDemoIndex : demographic;
        if (index != -1 && p) {
            if (p->AnonymousPolling) {
                m_sliceRefused = true;
                if (m_env.refuse)
                    m_env.refuse(QStringLiteral("Cannot apply filter to anonymous polled question"));
            } else if (!sliceQuestion(index)) {
                drawPlainAfterBadIndex(*p);
            } else {
                drawSlice(*p, index);
            }
        }
    }
    // Must be cleared before the noted call is made, or that call would only note itself again and
    // nothing would be drawn. The exchange empties the note, so it is done once.
    m_slicing = false;
    if (std::optional<int> again = std::exchange(m_sliceAgain, std::nullopt))
        doSlice(*again);
}

void ChartWindowModel::drawSlice(PollData &poll, int demographic)
{
    poll.showDemographics = true;
    poll.showDemographicsNumber = demographic;
    std::array<QString, 5> labels;
    std::optional<std::array<QString, 5>> texts;
    const bool panel = m_env.showingQuestionInformation && m_env.showingQuestionInformation();
    if (panel && poll.intQuestionListIDX >= 0 && m_env.questionAnswers)
        texts = m_env.questionAnswers(poll.intQuestionListIDX);
    static const char *const letters[5] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < 5; ++k) {
        // An answer without a text keeps its letter, as do all five when the question panel is not
        // showing or the poll is not from the question list.
        const QString text = texts ? fw::trim((*texts)[std::size_t(k)]) : QString();
        labels[std::size_t(k)] = text.isEmpty() ? QLatin1String(letters[k]) : text;
    }
    if (m_demographics->question(demographic)->qIndex >= 0)
        m_demographics->getResultsFromPoll();
    // The rebuild may read the list again: the question is looked up afresh.
    const clsDemographic *question = m_demographics->question(demographic);
    if (!question) {
        drawPlainAfterBadIndex(poll);
        return;
    }
    // The slice is drawn only in style 4 or 5; any other value is set to 4, and it stays so for
    // later charts.
    if (m_charts.thisChartStyle != 4 && m_charts.thisChartStyle != 5)
        m_charts.thisChartStyle = 4;
    const DemographicSlice::Table table =
        DemographicSlice::countMultipleChoice(poll, DemographicSlice::votersOf(*question), m_charts.thisChartStyle, labels);
    std::array<QString, 5> answers;
    for (int k = 0; k < 5; ++k)
        answers[std::size_t(k)] = question->answer(k);
    // The size is kept at 1 or more, so an area with no extent does not ask for a chart of zero or
    // negative size.
    const int width = std::max(1, cvChart.geometry.width());
    const int height = std::max(1, cvChart.geometry.height());
    std::unique_ptr<fw::chart::XYChart> chart =
        DemographicSlice::stackedChart(width, height, m_charts.thisChartStyle, table, answers);
    cvChart.backdrop.reset();
    refreshChart();
    cvChart.backdrop = chart->makeChartPicture();
    // Map, answer table and flag belong together: answerAtMultipleChoice takes a number from this
    // map and looks it up in m_sliceAnswers, so replacing one without the others would mark the
    // wrong answer.
    m_sliceMap = std::make_unique<fw::chart::ImageMapHandler>(*chart);
    m_sliceAnswers = table.answers;
    m_sliceShown = true;
    m_drawnRoutine = QStringLiteral("slice");
    iDemoIndex = demographic;
}

// Unlike drawSlice, this only puts group counts into the poll and leaves the picture to the
// ordinary draw. m_sliceShown therefore stays false, and clicks use the chart's own hot spots.
void ChartWindowModel::doSliceAlphanumericNumeric(int demographic)
{
    checkCommandButtons();
    const int index = demographic == -1 ? iDemoIndex : demographic;
    if (index == -1)
        return;
    PollData *p = shownPoll();
    if (!p)
        return;
    if (p->AnonymousPolling) {
        m_sliceRefused = true;
        if (m_env.refuse)
            m_env.refuse(QStringLiteral("Cannot apply filter to anonymous polled question"));
        return;
    }
    if (!sliceQuestion(index)) {
        drawPlainAfterBadIndex(*p);
        return;
    }
    // Only a question with an index of 0 or more has its results read again; the question is then
    // looked up anew, as the old pointer may no longer hold.
    if (m_demographics->question(index)->qIndex >= 0)
        m_demographics->getResultsFromPoll();
    const clsDemographic *question = m_demographics->question(index);
    if (!question) {
        drawPlainAfterBadIndex(*p);
        return;
    }
    // Counts of an earlier split never add to this one.
    DemographicSlice::zeroGroupCounts(*p);
    const DemographicSlice::VoterLists voters = DemographicSlice::votersOf(*question);
    if (is(p->PollTypeChartType, "DISTRIBUTED"))
        DemographicSlice::countRanges(*p, voters);
    else
        DemographicSlice::countBins(*p, voters);
    // Set before drawing, because the layout in SizeEverything reads showDemographics to choose
    // the wider margins and the taller axis strip.
    p->showDemographics = true;
    p->showDemographicsNumber = index;
    draw(iHistogramPollIndex, true);
    refreshChart();
}

} // namespace instructor::results
