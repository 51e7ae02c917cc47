// The results chart window without widgets: button states over polls of every kind, the
// layout pass, placement on injected screens, the three menus, marking correct answers with a
// scripted hot-spot source, navigation, and the demographic slice with its refusals.
#include "instructor/results/ChartWindowModel.h"

#include "instructor/questions/modDemographic.h"
#include "instructor/results/Aggregation.h"
#include "instructor/session/tests/LectureTestSupport.h"

using instructor::PollData;
using namespace instructor::results;
using M = ChartWindowModel;

namespace {

// Works a ChartWindowModel through scripted callbacks. A test fills prefs, screens and answers,
// adds polls to the current session, points iHistogramPollIndex at the one to show and calls the
// model. What the model asks for comes back in saved, shownMenus, refusals, correctOpened and
// released, while its own state is read directly from its members.
class ChartWindowModelTest : public lecturetest::LectureFixture
{
protected:
    // RunBaseless starts out true so that the chart types are offered. Tests of an older base turn
    // it off and set BASEVERSION to 20 themselves, after this has run.
    ChartWindowModelTest()
    {
        installAggregation(context);
        context.VoteType = QStringLiteral("Multiple");
        context.RunBaseless = true;
        newSession();
    }

    // Builds the model on first use and again after m_model.reset(), which is how a test gets a
    // fresh window within one body. Anything set on the model itself, such as hotSpotAt or the
    // pointers in environment(), goes with the reset and must be set again.
    M &model()
    {
        if (!m_model) {
            M::Environment env;
            // The callbacks capture the fixture and read its members at call time, so prefs,
            // screens and barLeft may still change after the model is built. Reads come from prefs
            // and writes go to saved, so a stored value does not come back as a setting, and an
            // empty saved proves that nothing was written.
            env.setting = [this](const QString &key, const QString &fallback) {
                return prefs.contains(key) ? prefs.value(key) : fallback;
            };
            env.saveSetting = [this](const QString &key, const QString &value) { saved[key] = value; };
            env.screens = [this] { return screens; };
            env.commandBarLeft = [this] { return barLeft; };
            // Takes the next scripted choice from the front of answers. An empty list acts as a
            // menu dismissed without a choice, so a test that expects a choice must queue one tag
            // for each menu it opens.
            env.popupMenu = [this](const std::vector<ChartMenuItem> &items) -> std::optional<QString> {
                shownMenus.push_back(items);
                if (answers.empty())
                    return std::nullopt;
                const QString a = answers.front();
                answers.erase(answers.begin());
                return a;
            };
            env.refuse = [this](const QString &why) { refusals << why; };
            env.openCorrectAnswer = [this](int index) { correctOpened.push_back(index); };
            env.releaseSurveyQuestion = [this] { ++released; };
            m_model = std::make_unique<M>(context, charts, &demographics, env);
        }
        return *m_model;
    }

    // Adds a poll to the session and makes it the current one. The window's own
    // iHistogramPollIndex is left alone, so a test that wants to see the new poll must set that
    // too.
    PollData &poll(const QString &type, const QStringList &votes = {}, const QString &chartType = {})
    {
        PollData *p = current->newPoll(QStringLiteral("Question %1|x").arg(current->pollCount() + 1), QString());
        // The types are set before the votes go in, so each vote is recorded by a poll that
        // already has its kind.
        p->PollType = type;
        p->PollTypeChartType = chartType;
        p->StartDate = fw::Date(2011, 3, 15, 10, 31, 0);
        // A vote is written remote first: "r1=A" records answer A for remote r1. The answer is
        // everything after the first equals sign, so it may hold further ones, blanks or
        // backslashes.
        for (const QString &v : votes)
            p->recordVote(v.section(u'=', 1), v.section(u'=', 0, 0), 1, -1, 0);
        p->StopDate = fw::Date(2011, 3, 15, 10, 32, 0);
        current->pollIndex = current->pollCount() - 1;
        return *p;
    }
    // A demographic question with its voters: "A:r1,r2|C:r3".
    void question(const QString &title, const QString &voters)
    {
        clsDemographic q;
        q.qTitle = title;
        q.A = QStringLiteral("Yes");
        q.B = QStringLiteral("No");
        // Empty parts are skipped, so an empty voters string adds a question with no votes and
        // leaves blnHasVotes as it was constructed.
        for (const QString &part : voters.split(u'|', Qt::SkipEmptyParts)) {
            // The letter gives the list to fill and mid(2) drops the letter and its colon: "C:r3"
            // puts r3 in votes(2).
            const int k = part.at(0).unicode() - 'A';
            q.votes(k) = part.mid(2).split(u',');
            q.blnHasVotes = true;
        }
        demographics.Demographic.push_back(q);
    }
    // Gives one token per button, a sign for enabled and then the picture name, in the order of
    // the buttons array. It reads m_model directly and does not build it, so model() must have
    // been called since the last reset.
    QString pictures() const
    {
        QStringList out;
        for (const auto &b : m_model->buttons)
            out << (b.enabled ? QStringLiteral("+") : QStringLiteral("-")) + b.picture;
        return out.join(u' ');
    }

    QHash<QString, QString> prefs;
    QHash<QString, QString> saved;
    // A single screen unless a test replaces the list; the placement test swaps it for each of its
    // cases.
    std::vector<QRect> screens{QRect(0, 0, 1440, 878)};
    int barLeft = 300;
    std::vector<std::vector<ChartMenuItem>> shownMenus;
    // Tags still to be chosen, used up from the front by the popup callback.
    QStringList answers;
    QStringList refusals;
    std::vector<int> correctOpened;
    int released = 0;
    modDemographic demographics;
    ModCharts charts{context};
    // Declared last and therefore destroyed first, before the charts and demographics that were
    // handed to it.
    std::unique_ptr<M> m_model;
};

// Order: Filter, Compare, Previous, Next, Answers, CorrectAnswer, ChartSetting.
TEST_F(ChartWindowModelTest, ButtonStatesFollowThePollShownAndThePollState)
{
    struct Case
    {
        const char *name;
        std::function<void(PollData &)> make;
        const char *type;
        const char *expected;
    };
    // For rows where the poll type alone decides the outcome and nothing else on the poll has to
    // change.
    const auto none = [](PollData &) {};
    // Back is on and Next is off in each row because the poll under test is the second of two. The
    // other five buttons carry the difference: a numeric poll turns the last one on, and making it
    // distributed turns only Filter off.
    const Case cases[] = {
        {"multiple", none, "Multiple",
         "+filter_on +compare_on +back_on -next_on +graph_on +answer_on -sig_off"},
        {"numeric", none, "Numeric", "+filter_on +compare_on +back_on -next_on +graph_on +answer_on +sig_on"},
        {"distributed", [](PollData &p) { p.PollTypeChartType = QStringLiteral("Distributed"); }, "Numeric",
         "-filter_off +compare_on +back_on -next_on +graph_on +answer_on +sig_on"},
        {"alpha", none, "Alpha", "+filter_on +compare_on +back_on -next_on -graph_off +answer_on +sig_on"},
        {"anonymous", [](PollData &p) { p.AnonymousPolling = true; }, "Multiple",
         "+filter_on +compare_on +back_on -next_on +graph_on -answer_on -sig_off"},
        {"demographic", [](PollData &p) { p.isDemographic = true; }, "Multiple",
         "-filter_off +compare_on +back_on -next_on -graph_off -answer_off -sig_off"},
        {"self-paced", [](PollData &p) { p.key = 0; }, "Numeric",
         "-filter_off -compare_off +back_on -next_on -graph_off -answer_off -sig_off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Session and model are both renewed, so each row has exactly two polls and the index
        // expected below is 1.
        newSession();
        m_model.reset();
        // A plain poll goes in first so that the one under test has a predecessor and the Previous
        // button can be on.
        poll(QStringLiteral("Multiple"));
        c.make(poll(QString::fromLatin1(c.type)));
        model().iHistogramPollIndex = -1; // the last poll
        model().checkCommandButtons();
        EXPECT_EQ(model().iHistogramPollIndex, 1);
        EXPECT_EQ(pictures(), QString::fromLatin1(c.expected));
    }

    // An older base: no chart type for any kind.
    newSession();
    // The model is dropped along with the session, so no index or button state from the table
    // above carries over.
    m_model.reset();
    poll(QStringLiteral("Numeric"));
    context.RunBaseless = false;
    // The base version is looked at with RunBaseless off. Answers goes dark while ChartSetting
    // stays on, so the two do not share one condition.
    context.BASEVERSION = 20;
    model().checkCommandButtons();
    EXPECT_FALSE(model().buttons[M::Answers].enabled);
    EXPECT_TRUE(model().buttons[M::ChartSetting].enabled);
    context.RunBaseless = true;
    poll(QStringLiteral("Multiple"));

    // A running poll: every button off, the window follows the polled question, unsliced.
    model().iHistogramPollIndex = 0;
    // Both values are stale on purpose: poll 0 is not the one being polled, and slice 2 has to be
    // dropped. The check must move them to 1 and -1.
    model().iDemoIndex = 2;
    context.blnPollStart = true;
    model().checkCommandButtons();
    EXPECT_EQ(pictures(), QStringLiteral("-filter_off -compare_off -back_off -next_off -graph_off -answer_off -sig_off"));
    EXPECT_EQ(model().iHistogramPollIndex, 1);
    EXPECT_EQ(model().iDemoIndex, -1);
    // A disabled button gives an empty hint. The same rule explains the empty ChartSetting hint
    // below, after the poll has stopped.
    EXPECT_EQ(model().hoverHint(M::Filter), QString());
    context.blnPollStart = false;
    model().checkCommandButtons();
    EXPECT_EQ(model().hoverHint(M::Compare), QStringLiteral("Compare"));
    EXPECT_EQ(model().hoverHint(M::ChartSetting), QString()); // a multiple-choice poll
}

// The poll on display decides Filter, not the session's newest: an earlier distributed
// histogram keeps it off while a later poll exists, and a later distributed one leaves an
// earlier chart's Filter on.
TEST_F(ChartWindowModelTest, FilterFollowsThePollOnDisplay)
{
    poll(QStringLiteral("Numeric"), {"r1=5"}, QStringLiteral("Distributed"));
    poll(QStringLiteral("Multiple"));
    model().iHistogramPollIndex = 0;
    model().checkCommandButtons();
    EXPECT_FALSE(model().buttons[M::Filter].enabled);
    EXPECT_TRUE(pictures().startsWith("-filter_off")) << pictures().toStdString();

    // The same two kinds in the opposite order, so that a rule looking at the last poll would fail
    // in one half or the other.
    newSession();
    m_model.reset();
    poll(QStringLiteral("Multiple"));
    poll(QStringLiteral("Numeric"), {"r1=5"}, QStringLiteral("Distributed"));
    model().iHistogramPollIndex = 0;
    model().checkCommandButtons();
    EXPECT_TRUE(model().buttons[M::Filter].enabled);
    EXPECT_TRUE(pictures().startsWith("+filter_on")) << pictures().toStdString();
}

// The canvas starts at left 20, top 41 and is 560 wide. Where a bar is needed it stands at 20 +
// 560 = 580, and the axis strip lies under the canvas at 41 + 308 = 349.
TEST_F(ChartWindowModelTest, LayoutPassFitsCanvasScrollBarAndAxisStrip)
{
    struct Case
    {
        // The height of the chart picture in pixels, the value that decides between a growing
        // canvas and a scroll bar.
        int picture;
        bool demographics;
        int canvas;
        bool bar;
        int maximum, strip, stripTop, barHeight;
    };
    // A picture up to 368 high is shown whole; at 369 the canvas drops to 308 and the bar appears.
    // The bar is as high as canvas and strip together, 308 + 30 = 338, and scrolls over the rest:
    // 500 - 338 = 162, or 369 - 338 = 31. With demographics the strip doubles to 60 and the bar
    // grows to 368, but the maximum is 217, which is 15 less than 600 - 368.
    const Case cases[] = {
        {500, false, 308, true, 162, 30, 349, 338},
        {330, false, 330, false, 0, 30, 0, 0},
        {368, false, 368, false, 0, 30, 0, 0},
        {369, false, 308, true, 31, 30, 349, 338},
        {600, true, 308, true, 217, 60, 349, 368},
    };
    PollData &p = poll(QStringLiteral("Alpha"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        p.showDemographics = c.demographics;
        // Strip height and canvas geometry are put back for each case because the pass writes its
        // results into the same members: a sliced poll leaves the strip at 60, and a scrolled one
        // leaves the canvas at 308.
        model().axisStripHeight = 30;
        model().cvChart.geometry = QRect(20, 41, 560, 286);
        model().chartpicture = QImage(560, c.picture, QImage::Format_RGB32);
        model().SizeEverything(QStringLiteral("Alpha"), QString());
        EXPECT_EQ(model().cvChart.geometry.height(), c.canvas);
        EXPECT_EQ(model().scrollBarVisible, c.bar);
        EXPECT_EQ(model().axisStripVisible, c.bar);
        if (c.bar) {
            EXPECT_EQ(model().scrollBarMaximum, c.maximum);
            EXPECT_EQ(model().scrollBarLeft, 580);
            EXPECT_EQ(model().scrollBarTop, 41);
            EXPECT_EQ(model().scrollBarHeight, c.barHeight);
            EXPECT_EQ(model().axisStripHeight, c.strip);
            EXPECT_EQ(model().axisStripTop, c.stripTop);
            EXPECT_EQ(model().scrollBarValue, 0);
        }
    }
    // A multiple-choice chart: the canvas as high as the picture, no bar, no strip.
    model().SizeEverything(QStringLiteral("Multiple"), QString());
    // The picture is still the 600 high one of the last case, which an Alpha chart would have
    // scrolled.
    EXPECT_EQ(model().cvChart.geometry.height(), 600);
    EXPECT_FALSE(model().scrollBarVisible);
    // Equal ranges: the canvas stays.
    model().cvChart.geometry.setHeight(200);
    // A height of 200 matches neither the picture nor a scrolled canvas, so finding it unchanged
    // shows that the pass did not touch it.
    model().SizeEverything(QStringLiteral("Numeric"), QStringLiteral("Distributed"));
    EXPECT_EQ(model().cvChart.geometry.height(), 200);
    // No picture: buttons only.
    model().chartpicture.reset();
    model().SizeEverything(QStringLiteral("Alpha"), QString());
    EXPECT_EQ(model().cvChart.geometry.height(), 200);
}

TEST_F(ChartWindowModelTest, OpeningPlacesTheWindowOnTheScreens)
{
    // Stands for the flag that outlives a single window: the first opening of a run checks the
    // stored position and sets it, later openings find it set. It is declared outside the loop
    // because the model of each round holds its address.
    bool checked = false;
    struct Case
    {
        const char *name;
        std::vector<QRect> screens;
        QString left;
        bool checkedBefore;
        int barLeft;
        QPoint expected;
    };
    // The fallback positions differ from each other (11, 19, 20 and 21), so the expected point
    // also tells which rule moved the window. A stored left of 2000 on the right screen becomes 21
    // at the first opening, but is kept once the flag is set.
    const Case cases[] = {
        {"defaults", {QRect(0, 0, 1440, 878)}, QString(), false, 300, {800, 390}},
        {"detached left screen", {QRect(0, 0, 1440, 878)}, QStringLiteral("-500"), false, 300, {19, 19}},
        {"same, later in the run", {QRect(0, 0, 1440, 878)}, QStringLiteral("-500"), true, 300, {20, 390}},
        {"second screen on the left", {QRect(0, 0, 1440, 878), QRect(-1024, 0, 1024, 768)}, QStringLiteral("1000"),
         false, 300, {11, 390}},
        {"second screen on the right", {QRect(0, 0, 1440, 878), QRect(1440, 0, 1024, 768)}, QStringLiteral("1000"),
         false, 300, {1000, 390}},
        {"on the right screen", {QRect(0, 0, 1440, 878), QRect(1440, 0, 1024, 768)}, QStringLiteral("2000"), false,
         300, {21, 21}},
        {"on the right screen, later", {QRect(0, 0, 1440, 878), QRect(1440, 0, 1024, 768)}, QStringLiteral("2000"),
         true, 300, {2000, 390}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screens = c.screens;
        barLeft = c.barLeft;
        prefs.clear();
        if (!c.left.isEmpty())
            prefs[QStringLiteral("GraphLeft")] = c.left;
        checked = c.checkedBefore;
        // Each case needs a newly built model, since Open places a window that has not been placed
        // before.
        m_model.reset();
        // The pointer has to be set between building the model and Open, which reads and sets the
        // flag through it.
        model().environment().blnCheckedChart = &checked;
        model().Open();
        EXPECT_EQ(QPoint(model().frame.left, model().frame.top), c.expected);
        EXPECT_EQ(model().frame.width, 600);
        EXPECT_EQ(model().frame.minWidth, 450);
        EXPECT_TRUE(checked);
        EXPECT_FALSE(model().fontChooserVisible);
    }
    // Placing stores nothing; a resize during the opening neither.
    EXPECT_TRUE(saved.isEmpty());
    // The earlier cases left this setting out and had no font chooser. Together with a self-paced
    // session the window opens with a larger minimum of 600 by 448.
    prefs[QStringLiteral("ShowFont")] = QStringLiteral("true");
    context.blnSelfPacedRunning = true;
    m_model.reset();
    model().Open();
    EXPECT_TRUE(model().fontChooserVisible);
    EXPECT_EQ(model().frame.minWidth, 600);
    EXPECT_EQ(model().frame.minHeight, 448);
    // A stored size that is no size is the minimum.
    prefs[QStringLiteral("GraphWidth")] = QStringLiteral("wide");
    // ShowFont is still true here, so the return from a minimum of 600 to one of 450 follows from
    // the self-paced flag.
    context.blnSelfPacedRunning = false;
    m_model.reset();
    model().Open();
    EXPECT_EQ(model().frame.width, 450);
}

TEST_F(ChartWindowModelTest, ResizeRedrawsOnceAtItsEndAndStoresTheSize)
{
    poll(QStringLiteral("Multiple"), {"r1=A"});
    model().Open();
    model().visible = true;
    // The frame is changed by hand as a drag would do it; Resizing and Resized then only report
    // the step and its end.
    model().frame.width = 700;
    model().Resizing();
    EXPECT_TRUE(model().resizing);
    EXPECT_TRUE(saved.isEmpty());
    model().Resized();
    EXPECT_FALSE(model().resizing);
    EXPECT_EQ(saved.value(QStringLiteral("GraphWidth")), QStringLiteral("700"));
    // The canvas is 40 narrower than the frame, 700 - 40 = 660.
    EXPECT_EQ(model().cvChart.geometry.width(), 660);
    // While the chart is being sized nothing is stored.
    bool updating = true;
    model().environment().blnChartIsUpdating = &updating;
    // Emptied because the first resize has stored its width, which would hide whether the second
    // one wrote anything.
    saved.clear();
    model().Resizing();
    model().Resized();
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(model().resizing);
    // Moving while hidden stores nothing; deactivating does.
    model().visible = false;
    model().Moved();
    EXPECT_TRUE(saved.isEmpty());
    // The window is still hidden and the updating flag still set, so neither of them keeps
    // Deactivate from storing the position.
    model().Deactivate();
    EXPECT_TRUE(saved.contains(QStringLiteral("GraphLeft")));
}

TEST_F(ChartWindowModelTest, ChartTypeMenuChecksEnablesAndWrites)
{
    struct Case
    {
        const char *type;
        const char *chartType;
        const char *resultsNum;
        const char *expected; // per entry except the separator: + enabled, * checked
    };
    // Five entries, the first three for multiple choice and the last two for numeric polls. A poll
    // without a chart type gets its tick from a default, for numeric polls the ResultsNum setting:
    // "distributed" ticks the fifth entry, an empty value the fourth. An untyped poll shows that a
    // tick does not imply an enabled entry.
    const Case cases[] = {
        {"Multiple", "", "", "+* + + - -"},
        {"Multiple", "Pie", "", "+ + +* - -"},
        {"Numeric", "", "distributed", "- - - + +*"},
        {"Numeric", "", "", "- - - +* +"},
        {"Numeric", "categorized", "", "- - - +* +"},
        {"Alpha", "", "", "- - - - -"},
        {"", "", "", "-* - - - -"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.type) + u'/' + QLatin1String(c.chartType)).toStdString());
        // Written for each case, even when empty, so that the distributed setting of one row does
        // not reach the next.
        prefs[QStringLiteral("ResultsNum")] = QLatin1String(c.resultsNum);
        poll(QLatin1String(c.type), {}, QLatin1String(c.chartType));
        model().iHistogramPollIndex = current->pollIndex;
        QStringList got;
        for (const ChartMenuItem &item : model().chartTypeMenu())
            if (item.text != QLatin1String("-"))
                got << (item.enabled ? QStringLiteral("+") : QStringLiteral("-")) + (item.checked ? QStringLiteral("*") : QString());
        EXPECT_EQ(got.join(u' '), QLatin1String(c.expected));
    }

    // A choice drops the slice and writes the type; blanks around a tag do not matter; an
    // unknown tag writes nothing.
    PollData &p = poll(QStringLiteral("Multiple"), {"r1=A"});
    model().iHistogramPollIndex = current->pollIndex;
    // A slice is pretended without drawing one, to show that choosing a chart type clears both the
    // window's index and the poll's own flag.
    model().iDemoIndex = 0;
    p.showDemographics = true;
    model().cmmFuncAction(QStringLiteral(" Pie "));
    EXPECT_EQ(p.PollTypeChartType, QStringLiteral("Pie"));
    EXPECT_FALSE(p.showDemographics);
    EXPECT_EQ(model().iDemoIndex, -1);
    EXPECT_EQ(model().drawnRoutine(), QStringLiteral("drawPieChart"));
    // A slice index that must survive: an unknown tag returns before anything is reset.
    model().iDemoIndex = 3;
    model().cmmFuncAction(QStringLiteral("Sideways"));
    EXPECT_EQ(p.PollTypeChartType, QStringLiteral("Pie"));
    EXPECT_EQ(model().iDemoIndex, 3);

    // Chosen while the session's current poll is a demographic question: those polls go.
    const int before = current->pollCount();
    // The poll becomes demographic only now, so it is the single one to go. It leaves the session
    // during the action below, and p must not be used after that.
    p.isDemographic = true;
    answers = {QStringLiteral("BarV")};
    model().cmdAnswers_Action();
    EXPECT_EQ(current->pollCount(), before - 1);
    // Dismissed: nothing changes.
    model().cmdAnswers_Action();
    // The one scripted answer has been used up, so the second call saw a dismissed menu.
    EXPECT_EQ(current->pollCount(), before - 1);
}

TEST_F(ChartWindowModelTest, SignificantCharactersMenuAndChoice)
{
    struct Case
    {
        const char *type, *chartType;
        int bins, sig;
        const char *settingKey, *settingValue;
        int entries, ticked; // 0: none ticked
    };
    // With 0 in bins and significantchars the setting decides; a stored NumBins of 2 and the text
    // "many" both end at 5. The poll's own 12 wins over a NumSig of 3, and since none of the eight
    // entries carries 12, nothing is ticked. A multiple-choice poll has an empty menu.
    const Case cases[] = {
        {"Numeric", "Distributed", 0, 0, "NumBins", "2", 10, 5},
        {"Numeric", "Distributed", 0, 0, "NumBins", "many", 10, 5},
        {"Alpha", "", 0, 0, "AlphaSig", "6", 16, 7},
        {"Numeric", "", 0, 12, "NumSig", "3", 8, 0},
        {"Numeric", "", 0, 0, "Unrelated", "", 8, 7},
        {"Multiple", "", 0, 0, "Unrelated", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.type) + u'/' + QLatin1String(c.settingValue)).toStdString());
        prefs.clear();
        prefs[QLatin1String(c.settingKey)] = QLatin1String(c.settingValue);
        PollData &p = poll(QLatin1String(c.type), {}, QLatin1String(c.chartType));
        p.bins = c.bins;
        p.significantchars = c.sig;
        model().iHistogramPollIndex = current->pollIndex;
        const std::vector<ChartMenuItem> menu = model().chartSettingMenu();
        EXPECT_EQ(int(menu.size()), c.entries);
        // Stays 0 when no entry is checked, which is what the table means by none ticked.
        int ticked = 0;
        for (const ChartMenuItem &item : menu)
            if (item.checked)
                ticked = item.tag.toInt();
        EXPECT_EQ(ticked, c.ticked);
    }
    PollData &alpha = poll(QStringLiteral("Alpha"), {"r1=dog"});
    model().iHistogramPollIndex = current->pollIndex;
    // The same menu tag goes to different members. An alpha poll takes it as significant
    // characters and leaves bins at 0; the distributed one below takes it as bins and leaves
    // significantchars at 0.
    model().cmmFuncActionChartSetting(QStringLiteral("3"));
    EXPECT_EQ(alpha.significantchars, 3);
    EXPECT_EQ(alpha.SignificantDigits, 3);
    EXPECT_EQ(alpha.bins, 0);
    PollData &dist = poll(QStringLiteral("Numeric"), {"r1=4"}, QStringLiteral("Distributed"));
    model().iHistogramPollIndex = current->pollIndex;
    model().cmmFuncActionChartSetting(QStringLiteral("3"));
    EXPECT_EQ(dist.bins, 3);
    EXPECT_EQ(dist.significantchars, 0);
}

TEST_F(ChartWindowModelTest, NumberRemoveEWritesExponentsOut)
{
    // The part before the e is scaled by the part after it: 1.5 with 3 gives 1500, 2 with -2 gives
    // 0.02. An exponent that is no number counts as none, so "5ex" stays 5, and a front part that
    // is no number gives 0, as for "e5" and "yes". Zero stays 0 even with an exponent that is too
    // large.
    const std::pair<const char *, const char *> cases[] = {
        {"1.5e3", "1500"}, {"2E-2", "0.02"}, {"42", "42"}, {"5ex", "5"}, {"e5", "0"}, {"yes", "0"},
        // An exponent past 32 bits is clamped: too large is no number, too small is 0.
        {"1e99999999999", ""}, {"1e-99999999999", "0"}, {"0e99999999999", "0"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(M::NumberRemoveE(QLatin1String(in)), QLatin1String(out)) << in;
}

TEST_F(ChartWindowModelTest, ClickMarksTheAnswerUnderThePointer)
{
    PollData &p = poll(QStringLiteral("Multiple"), {"r1=A", "r2=C"});
    p.showAnswer = false;
    // No hot-spot source has been set yet, which is how the model sees a window without a chart.
    model().iHistogramPollIndex = 0;
    // Before any chart: nothing.
    EXPECT_FALSE(model().cvChart_MouseDown(10, 10));
    EXPECT_FALSE(p.showAnswer);

    // Vertical bars: hot spot h is answer 6 - h; a click above a short bar searches its column.
    model().hotSpotAt = [](double x, double y) { return x == 300 && y >= 100 ? 3 : 0; };
    EXPECT_FALSE(model().cvChart_MouseDown(300, 20));
    EXPECT_EQ(p.correctAnswer(), 3);
    EXPECT_FALSE(model().cvChart_MouseDown(300, 150)); // the same bar again: no correct answer
    EXPECT_EQ(p.correctAnswer(), 0);
    // Hitting no bar switches the display of the answers instead of marking one, and here the call
    // returns true; the clicks that marked a bar returned false.
    EXPECT_TRUE(model().cvChart_MouseDown(5, 150)); // beside every bar
    EXPECT_TRUE(p.showAnswer);

    // Horizontal bars: hot spot h is answer h, searched along the row.
    p.PollTypeChartType = QStringLiteral("BarH");
    model().hotSpotAt = [](double x, double y) { return y == 40 && x >= 200 ? 2 : 0; };
    model().cvChart_MouseDown(450, 40);
    // The numbers tell the two layouts apart: hot spot 2 is answer 2 here, but would be 6 - 2 = 4
    // with vertical bars.
    EXPECT_EQ(p.correctAnswer(), 2);

    // Pie: B has no votes, so the second sector is C.
    p.PollTypeChartType = QStringLiteral("Pie");
    // Sectors are counted over answers with votes: A is the first and C the second, so hot spot 2
    // means answer 3.
    model().hotSpotAt = [](double, double) { return 2; };
    model().cvChart_MouseDown(10, 10);
    EXPECT_EQ(p.correctAnswer(), 3);

    // Equal ranges take no marks, not even the display.
    PollData &dist = poll(QStringLiteral("Numeric"), {"r1=4"}, QStringLiteral("Distributed"));
    dist.showAnswer = false;
    model().iHistogramPollIndex = 1;
    EXPECT_FALSE(model().cvChart_MouseDown(10, 10));
    EXPECT_FALSE(dist.showAnswer);
}

TEST_F(ChartWindowModelTest, ClickOnABinTogglesItsValueAtTheScrolledPosition)
{
    settings[QStringLiteral("AlphaSig")] = QStringLiteral("15");
    PollData &p = poll(QStringLiteral("Alpha"), {"r1=Paris ", "r2=a\\b\\c"});
    model().iHistogramPollIndex = 0;
    // Drawing fills the bins that the clicks are matched against, so it has to come before the
    // first click.
    model().drawPoll(0);
    ASSERT_EQ(p.PollingAggregatesA.size(), 2u);
    // The bins' order may change with each redraw: the hot spot follows the answer.
    const auto spotOf = [&p](QChar first) {
        for (int i = 0; i < int(p.PollingAggregatesA.size()); ++i)
            if (p.PollingAggregatesA[std::size_t(i)].VoteValue.startsWith(first))
                return i + 1;
        return 0;
    };
    std::vector<QPointF> probes;
    model().hotSpotAt = [&](double x, double y) {
        probes.emplace_back(x, y);
        return y > 100 ? spotOf(u'P') : spotOf(u'a');
    };
    // The click is given in canvas coordinates and the scroll position is added: 10 + 120 = 130,
    // which lies over 100 and so on the Paris bin. Without the shift the other bin would be
    // marked.
    model().scrollBarValue = 120;
    model().cvChart_MouseDown(10, 10);
    EXPECT_EQ(probes.back(), QPointF(10, 130));
    // The value is stored trimmed and in lower case, not as the participant typed it.
    EXPECT_EQ(p.CorrectAnswersV2, QStringList{QStringLiteral("paris")});
    // The points list runs parallel to the answers, and a mark made by a click gets -1 as its
    // entry.
    EXPECT_EQ(p.CorrectAnswersV2Points, std::vector<double>{-1});
    EXPECT_EQ(model().scrollBarValue, 120);
    // A second entry for the same value with 2 points. The next click must remove the first answer
    // together with its -1, so the 2 that is left shows that both lists lost the same position.
    p.CorrectAnswersV2 << QStringLiteral("paris");
    p.CorrectAnswersV2Points.push_back(2);
    model().cvChart_MouseDown(10, 10); // only the first goes
    EXPECT_EQ(p.CorrectAnswersV2, QStringList{QStringLiteral("paris")});
    EXPECT_EQ(p.CorrectAnswersV2Points, std::vector<double>{2});
    model().scrollBarValue = 0;
    model().cvChart_MouseDown(10, 10);
    // The answer a\b\c is stored as ab\c: its first backslash is dropped and the second one kept.
    EXPECT_TRUE(p.CorrectAnswersV2.contains(QStringLiteral("ab\\c")));
    // A hot spot past the last bin marks nothing.
    const QStringList before = p.CorrectAnswersV2;
    // Only two bins exist, so 9 would index past the end if it were not checked.
    model().hotSpotAt = [](double, double) { return 9; };
    EXPECT_FALSE(model().cvChart_MouseDown(10, 10));
    EXPECT_EQ(p.CorrectAnswersV2, before);
}

TEST_F(ChartWindowModelTest, NavigationStepsThroughEveryPollAndHoldsAtTheEnds)
{
    EXPECT_NO_FATAL_FAILURE(model().cmdNext_Action()); // no polls: nothing
    EXPECT_EQ(model().iHistogramPollIndex, -1);
    poll(QStringLiteral("Multiple"), {"r1=A"});
    poll(QStringLiteral("Alpha"), {"r1=x"});
    poll(QStringLiteral("Multiple"), {"r1=B"}).isDemographic = true;
    model().iHistogramPollIndex = -1;
    // From -1, Previous lands on the first poll, not on the one before the last.
    model().cmdPrevious_Action();
    EXPECT_EQ(model().iHistogramPollIndex, 0);
    EXPECT_FALSE(model().buttons[M::Previous].enabled);
    model().cmdNext_Action();
    EXPECT_EQ(model().iHistogramPollIndex, 1);
    EXPECT_TRUE(model().buttons[M::ChartSetting].enabled);
    model().cmdNext_Action();
    // The second step has nowhere to go and holds at 2. That poll is a demographic question, so
    // navigation does not skip those.
    model().cmdNext_Action();
    EXPECT_EQ(model().iHistogramPollIndex, 2);
    EXPECT_FALSE(model().buttons[M::Next].enabled);
    // Polls taken out while a later one was shown.
    model().iHistogramPollIndex = 7;
    model().cmdPrevious_Action();
    EXPECT_EQ(model().iHistogramPollIndex, 2);
    model().iHistogramPollIndex = 7;
    model().cmdNext_Action();
    EXPECT_EQ(model().iHistogramPollIndex, 2);
}

TEST_F(ChartWindowModelTest, FilterSlicesByAQuestionWithAnswersAndRefusalsLeaveNoTrace)
{
    // Three questions, of which the middle one has no votes, so menu positions and question
    // numbers drift apart.
    question(QStringLiteral("Year"), QStringLiteral("A:r1,r2|B:r3"));
    question(QStringLiteral("Unasked"), QString());
    question(QStringLiteral("Major"), QStringLiteral("C:r1"));
    PollData &p = poll(QStringLiteral("Multiple"), {"r1=A", "r2=B", "r3=B"});
    model().iHistogramPollIndex = 0;
    model().drawPoll(0);

    std::vector<ChartMenuItem> menu = model().filterMenu();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].tag, QStringLiteral("None"));
    EXPECT_TRUE(menu[0].checked);
    // The tag carries the index in the question list: Major is the third menu entry and also
    // question 2, since None takes the place of the question left out.
    EXPECT_EQ(menu[2].tag, QStringLiteral("Demo,2"));

    answers = {QStringLiteral("Demo,0")};
    model().cmdFilter_Action();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(model().iDemoIndex, 0);
    EXPECT_TRUE(p.showDemographics);
    EXPECT_EQ(p.showDemographicsNumber, 0);
    EXPECT_EQ(p.PollTypeChartType, QStringLiteral("BarV"));
    EXPECT_EQ(charts.thisChartStyle, 4);
    EXPECT_EQ(model().drawnRoutine(), QStringLiteral("slice"));
    ASSERT_TRUE(model().cvChart.backdrop);

    // A click on the slice marks the answer of the stack under it (its own hot spots).
    int stack = 0;
    // Captures stack by reference, so the hot spot can be changed without setting a new source.
    model().hotSpotAt = [&](double, double) { return stack; };
    stack = 4; // second category from the left: B
    model().cvChart_MouseDown(10, 10);
    EXPECT_EQ(p.correctAnswer(), 2);
    EXPECT_EQ(model().iDemoIndex, 0); // redrawn as the slice

    // A redraw of the poll (any window, any road) slices again.
    model().iDemoIndex = -1;
    model().drawPoll(0);
    EXPECT_EQ(model().iDemoIndex, 0);

    // The list read again with fewer questions: the plain chart, not a crash.
    model().iDemoIndex = 5;
    model().doSlice(-1);
    EXPECT_EQ(model().iDemoIndex, -1);
    EXPECT_FALSE(p.showDemographics);

    // An anonymous poll: refused; the window and the poll stay as they were.
    PollData &anon = poll(QStringLiteral("Multiple"), {"r1=A"});
    anon.AnonymousPolling = true;
    anon.PollTypeChartType = QStringLiteral("Pie");
    model().iHistogramPollIndex = 1;
    // Major is a question that can be sliced by, so the refusal comes from the poll being
    // anonymous and not from the choice.
    answers = {QStringLiteral("Demo,2")};
    model().cmdFilter_Action();
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Cannot apply filter to anonymous polled question")});
    EXPECT_EQ(model().iDemoIndex, -1);
    EXPECT_EQ(anon.PollTypeChartType, QStringLiteral("Pie"));
    EXPECT_FALSE(anon.showDemographics);
}

TEST_F(ChartWindowModelTest, TypedPollSliceCountsGroupsIntoFreshBins)
{
    question(QStringLiteral("Year"), QStringLiteral("A:r1,r2|B:r3"));
    PollData &p = poll(QStringLiteral("Alpha"), {"r1=dog", "r2=cat", "r3=dog"});
    model().iHistogramPollIndex = 0;
    // The first slice leaves counts in the bins, which gives the rounds below something to add to
    // by mistake.
    model().doSlice(0);
    ASSERT_TRUE(p.showDemographics);
    // The drawing keeps the split bins (no rebuild while sliced); each slice starts from 0.
    for (int round = 0; round < 2; ++round) {
        // Round 1 blocks the rebuild, so the bins of round 0 are used again and have to be zeroed
        // by the slice itself.
        context.bUpdatingAggregates = round == 1; // a skipped rebuild keeps the old bins
        model().doSlice(0);
        // Summed over the bins because their order is not fixed. Group A is r1 and r2 with dog and
        // cat, giving 2; group B is r3 with dog, giving 1. Counts carried over from an earlier
        // slice would make these larger.
        int a = 0, b = 0;
        for (const instructor::PollingAggregates &bin : p.PollingAggregatesA) {
            a += bin.DemographicVotes[0];
            b += bin.DemographicVotes[1];
        }
        EXPECT_EQ(a, 2) << round;
        EXPECT_EQ(b, 1) << round;
    }
    context.bUpdatingAggregates = false;
}

TEST_F(ChartWindowModelTest, CorrectAnswerButtonOpensOnlyWhereThereIsSomethingToMark)
{
    poll(QStringLiteral("Multiple"));
    PollData &alpha = poll(QStringLiteral("Alpha"));
    model().iHistogramPollIndex = 0;
    model().cmdT_Action();
    model().iHistogramPollIndex = 1;
    // Emptied so that the alpha poll has no bin to mark; whether the button still opens then
    // depends on the base alone.
    alpha.PollingAggregatesA.clear();
    context.RunBaseless = true;
    model().cmdT_Action(); // nothing to mark
    context.RunBaseless = false;
    context.BASEVERSION = 20; // an older base lists A to E
    model().cmdT_Action();
    // Three presses but two openings: the multiple-choice poll needs no votes, and index 1 appears
    // once, from the press with the older base.
    EXPECT_EQ(correctOpened, (std::vector<int>{0, 1}));
}

} // namespace
