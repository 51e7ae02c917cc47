// A demographic survey run through poll control with the program's wiring, on the virtual
// clock: three questions asked one after another, each stop storing who gave which answer in
// "Demographics.xml"; then a later poll split by the first question in the results chart,
// whose chart for the session is the split.
#include "instructor/program/PollServicesWiring.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"
#include "framework/xml/Dom.h"
#include "instructor/app/App.h"
#include "instructor/polling/Voting.h"
#include "instructor/questions/modDemographic.h"
#include "instructor/results/Aggregation.h"
#include "instructor/resultwindows/ResponseGridWindow.h"
#include "instructor/resultwindows/ResultWindowsLink.h"
#include "instructor/resultwindows/ResultsHistogram.h"
#include "instructor/resultwindows/winCharts.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/ui/InstructorUI.h"

#include <gtest/gtest.h>

namespace {

using namespace instructor::results;

const QByteArray kSurvey = R"(<?xml version="1.0" encoding="UTF-8"?>
<QuestionList AutoAdvance="False">
  <Q Title="Year" Descrip="Your year?" A="First" B="Second" SavePoll="True" Selected="True"/>
  <Q Title="Major" Descrip="Your major?" A="Arts" B="Science" SavePoll="True" Selected="True"/>
  <Q Title="Commute" Descrip="How do you come?" A="Walk" B="Bus" C="Car" SavePoll="True" Selected="True"/>
  <Q Title="Spare" Selected="False"/>
</QuestionList>
)";

struct DemographicSurveyTest : ::testing::Test {
    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    std::unique_ptr<App> app;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<PollControl> control;
    modDemographic demographics;
    fw::ScopedVirtualClock clock;

    void SetUp() override
    {
        app = std::make_unique<App>();
        app->setState(&context);
        InstructorUI::install(*app);
        context.RunBaseless = true;
        context.VoteType = QStringLiteral("Multiple");
        app->RootFolder = fw::FolderItem(dir.file(QStringLiteral("Physics-101")));
        context.rootFolder = app->RootFolder;
        dir.write(QStringLiteral("Physics-101/Demographics.xml"), kSurvey);
        voting = std::make_unique<Voting>(context);
        demographics.services.courseFolder = [this] { return app->RootFolder; };
        demographics.services.pollAt = [this](int index) {
            return reinterpret_cast<std::uintptr_t>(voting->CurrentSession(true)->poll(index));
        };
        control = std::make_unique<PollControl>(*voting, composePollServices({*app, nullptr, {}, {}}));
        bindDemographicSurvey(*control, demographics, *voting);
        control->sessionOpened();
    }
    void TearDown() override
    {
        ChartWindows::closeAll();
        control.reset();
        voting.reset();
        app->setState(nullptr);
        app.reset();
    }
    // One poll: started, the remotes' answers, stopped.
    void poll(const std::vector<std::pair<std::int32_t, QString>> &votes)
    {
        clock.advance(3000);
        control->HandleStartPolling_Push();
        ASSERT_EQ(control->mode, 1);
        for (const auto &[remote, vote] : votes)
            voting->ProcessVote(remote, vote, false, 0, 0);
        clock.advance(3000);
        control->HandleStopPolling_Push();
    }
    QString stored(int question, const char *attribute) const
    {
        auto doc = fw::xml::Document::parse(dir.read(QStringLiteral("Physics-101/Demographics.xml")));
        return doc ? doc->root()->elementAt(question)->attribute(QLatin1String(attribute)) : QStringLiteral("?");
    }
};

TEST_F(DemographicSurveyTest, ASurveyStoresItsAnswersAndALaterPollIsSplitByThem)
{
    ASSERT_EQ(control->demographicTitles, (QStringList{"Year", "Major", "Commute"}));
    control->cmmFuncAction(QStringLiteral("Auto"));
    ASSERT_EQ(control->mode, 1);
    ASSERT_TRUE(control->demographics.viewerShown);
    for (const auto &[remote, vote] : std::vector<std::pair<std::int32_t, QString>>{
             {0x100001, "A"}, {0x100002, "B"}, {0x100003, "B"}})
        voting->ProcessVote(remote, vote, false, 0, 0);
    clock.advance(3000);
    control->HandleStopPolling_Push();
    const instructor::Lecture *session = voting->CurrentSession(false);
    const QString first = session->poll(0)->Participants.begin()->remoteID;
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(stored(0, "A_Votes").split(u',').size(), 1);
    EXPECT_EQ(stored(0, "B_Votes").split(u',').size(), 2);
    poll({{0x100001, "B"}, {0x100002, "A"}});
    poll({{0x100003, "C"}});
    EXPECT_EQ(stored(1, "A_Votes").split(u',').size(), 1);
    EXPECT_EQ(stored(2, "C_Votes").split(u',').size(), 1);
    EXPECT_EQ(stored(3, "A_Votes"), QString()); // the unselected question is not touched
    // Read back as a new course would.
    modDemographic again;
    again.services.courseFolder = demographics.services.courseFolder;
    again.readQuestionList();
    ASSERT_EQ(again.Demographic.size(), 3u);
    EXPECT_TRUE(again.Demographic[0].blnHasVotes);
    EXPECT_EQ(again.Demographic[0].B_Votes.size(), 2);

    // The next start ends the run and asks an ordinary question.
    poll({{0x100001, "C"}, {0x100002, "D"}, {0x100003, "D"}});
    EXPECT_EQ(control->demographics.questionIndex, -1);
    instructor::Lecture *s = voting->CurrentSession(false);
    const int later = s->pollIndex;
    EXPECT_FALSE(s->poll(later)->isDemographic);

    // The results chart splits it by the first question.
    installAggregation(context);
    ResultsHistogram histogram(context);
    installResultCharts(context, histogram);
    ModCharts charts(context);
    ChartWindows::Services services;
    QStringList answers{QStringLiteral("Demo,0")};
    services.popupMenu = [&answers](const std::vector<ChartMenuItem> &) -> std::optional<QString> {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    };
    ChartWindows windows(context, charts, &demographics, services);
    ResponseGridHost grid(context);
    bindResultWindows(*control, *voting, histogram, windows, grid);
    winCharts &w = windows.accessor();
    w.model.SetCurrentID(later);
    w.model.cmdFilter_Action();
    EXPECT_EQ(w.model.iDemoIndex, 0);
    EXPECT_EQ(w.model.drawnRoutine(), QStringLiteral("slice"));
    EXPECT_TRUE(s->poll(later)->showDemographics);
    // The chart the session keeps for the poll is the split as the window shows it.
    const QImage kept = context.drawChart(later);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.convertToFormat(QImage::Format_ARGB32),
              w.model.cvChart.backdrop->convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(w.model.drawnRoutine(), QStringLiteral("slice"));
}

} // namespace

namespace {

// A filter chosen in the results chart during a run keeps the run's place; a question asked
// on its own is let go.
TEST_F(DemographicSurveyTest, AFilterChoiceEndsOnlyASingleQuestionsTie)
{
    control->cmmFuncAction(QStringLiteral("Auto"));
    EXPECT_EQ(control->demographics.questionIndex, 0);
    releaseSurveyQuestion(*control);
    EXPECT_EQ(control->demographics.questionIndex, 0);
    clock.advance(3000);
    control->HandleStopPolling_Push();
    clock.advance(3000);
    control->HandleStartPolling_Push();
    EXPECT_EQ(control->demographics.questionIndex, 1); // question 1 follows, not question 0 again
    clock.advance(3000);
    control->HandleStopPolling_Push();

    control->demographics.allButNotAuto = false;
    control->demographics.questionIndex = 2;
    releaseSurveyQuestion(*control);
    EXPECT_EQ(control->demographics.questionIndex, -1);
}

} // namespace
