// The result windows' redraws while votes arrive: the histogram of a poll of 1,000 votes
// (the heartbeat redraws it once a second) and a full page of the response grid.
#include "instructor/resultwindows/ResultsHistogram.h"
#include "instructor/results/Aggregation.h"
#include "instructor/results/ChartWindowModel.h"
#include "instructor/results/DemographicSlice.h"
#include "instructor/results/ResponseGrid.h"
#include "instructor/questions/modDemographic.h"

#include "framework/io/FileData.h"
#include "framework/xml/Dom.h"

#include <QTemporaryDir>

#include "instructor/session/Lecture.h"

#include "bench/session/BenchCourse.h"


#include <benchmark/benchmark.h>

namespace {

struct Course : sessionbench::BenchCourseOf<instructor::InstructorContext>
{
    Course()
        : BenchCourseOf(1000)
        , lecture(context, QStringLiteral("L2403041000"))
    {
        context.currentSession = [this](bool) { return &lecture; };
        instructor::PollData *p = lecture.newPoll(QStringLiteral("Question 1|MC"), QString());
        static const char *letters[] = {"A", "B", "C", "D", "E"};
        for (int r = 0; r < ids.size(); ++r)
            p->recordVote(QString::fromLatin1(letters[(r * 7) % 5]), ids.at(r), 1, 1, 0);
        p->setCorrectAnswer(2);
        p->showAnswer = true;
    }
    instructor::Lecture lecture;
};

void BM_HistogramRedraw(benchmark::State &state)
{
    Course course;
    instructor::results::ResultsHistogram histogram(course.context);
    for (auto _ : state)
        benchmark::DoNotOptimize(histogram.currentChart().width());
}

void BM_GridPage(benchmark::State &state)
{
    instructor::results::ResponseGrid::Services services;
    services.voteType = [] { return QStringLiteral("Multiple"); };
    instructor::results::ResponseGrid grid(services);
    static const char *letters[] = {"A", "B", "C", "D", "E"};
    for (int r = 0; r < 1000; ++r) {
        grid.ids.append(QStringLiteral("#%1").arg(0x10000 + r * 7, 8, 16, QLatin1Char('0')));
        grid.votes.append(QString::fromLatin1(letters[r % 5]));
    }
    for (auto _ : state) {
        grid.page = 19; // entries 950 to 999
        grid.RefreshUI();
        benchmark::DoNotOptimize(grid.list.size());
    }
}

// A split by a demographic question that lists all 1,000 remotes, beside the plain chart of
// the same poll drawn into the same window.
struct SliceCourse : Course
{
    SliceCourse()
    {
        instructor::results::installAggregation(context);
        context.RunBaseless = true;
        clsDemographic q;
        q.qTitle = QStringLiteral("Year");
        q.A = QStringLiteral("First");
        q.B = QStringLiteral("Second");
        q.C = QStringLiteral("Third");
        for (int r = 0; r < ids.size(); ++r)
            q.votes(r % 3).append(ids.at(r));
        q.blnHasVotes = true;
        demographics.Demographic.push_back(q);
        // A typed poll of the same remotes with 200 different answers.
        instructor::PollData *t = lecture.newPoll(QStringLiteral("Question 2|AN"), QString());
        t->PollType = QStringLiteral("Alpha");
        t->significantchars = 12;
        for (int r = 0; r < ids.size(); ++r)
            t->recordVote(QStringLiteral("answer %1").arg(r % 200, 3, 10, QLatin1Char('0')), ids.at(r), 1, 1, 0);
        lecture.pollIndex = 0;
    }
    modDemographic demographics;
    instructor::results::ModCharts charts{context};
};

void BM_SliceMultipleChoice(benchmark::State &state)
{
    SliceCourse course;
    instructor::results::ChartWindowModel window(course.context, course.charts, &course.demographics, {});
    window.iHistogramPollIndex = 0;
    for (auto _ : state) {
        window.doSlice(0);
        benchmark::DoNotOptimize(window.cvChart.backdrop->width());
    }
}

void BM_PlainChartOfTheSamePoll(benchmark::State &state)
{
    SliceCourse course;
    instructor::results::ChartWindowModel window(course.context, course.charts, &course.demographics, {});
    window.iHistogramPollIndex = 0;
    for (auto _ : state) {
        window.drawPoll(0);
        benchmark::DoNotOptimize(window.cvChart.backdrop->width());
    }
}

void BM_SliceTextPass200Bins(benchmark::State &state)
{
    SliceCourse course;
    instructor::PollData &poll = *course.lecture.poll(1);
    course.context.calculateAggregates(poll);
    const auto voters = instructor::results::DemographicSlice::votersOf(course.demographics.Demographic.front());
    for (auto _ : state) {
        instructor::results::DemographicSlice::zeroGroupCounts(poll);
        instructor::results::DemographicSlice::countBins(poll, voters);
        benchmark::DoNotOptimize(poll.PollingAggregatesA.front().DemographicVotes[0]);
    }
    state.counters["bins"] = double(poll.PollingAggregatesA.size());
}

// SaveResults of 1,000 voters into a file of 50 questions, beside loading and saving that file.
struct SurveyFile
{
    SurveyFile()
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><QuestionList AutoAdvance=\"False\">");
        for (int q = 0; q < 50; ++q)
            xml += QStringLiteral("<Q Title=\"Question %1\" Descrip=\"Text\" A=\"a\" B=\"b\" C=\"c\" D=\"d\" E=\"e\" "
                                  "A_Votes=\"\" B_Votes=\"\" C_Votes=\"\" D_Votes=\"\" E_Votes=\"\" SavePoll=\"True\" "
                                  "Selected=\"True\"/>")
                       .arg(q);
        xml += QStringLiteral("</QuestionList>");
        file = fw::FolderItem(dir.filePath(QStringLiteral("Demographics.xml")));
        (void)fw::writeBytes(file, xml.toUtf8());
        demo.services.courseFolder = [this] { return fw::FolderItem(dir.path()); };
        demo.services.pollAt = [](int) { return std::uintptr_t(1); };
        demo.services.answersOf = [this](std::uintptr_t) { return std::optional(answers); };
        static const char *letters[] = {"A", "B", "C", "D", "E"};
        for (int r = 0; r < 1000; ++r)
            answers.votes.emplace_back(QStringLiteral("#%1").arg(0x100000 + r, 8, 16, QLatin1Char('0')),
                                       QString::fromLatin1(letters[r % 5]));
    }
    QTemporaryDir dir;
    fw::FolderItem file;
    modDemographic demo;
    modDemographic::PollAnswers answers;
};

void BM_SaveResults1000VotersIn50Questions(benchmark::State &state)
{
    SurveyFile survey;
    survey.demo.readQuestionList();
    for (auto _ : state) {
        survey.demo.questionAsked(7, 0);
        if (survey.demo.SaveResults(7) != modDemographic::SaveOutcome::Saved)
            state.SkipWithError("not saved");
    }
}

void BM_XmlLoadAndSaveOfTheSurveyFile(benchmark::State &state)
{
    SurveyFile survey;
    survey.demo.readQuestionList();
    survey.demo.questionAsked(7, 0);
    survey.demo.SaveResults(7);
    for (auto _ : state) {
        auto doc = fw::xml::Document::parse(fw::readBytes(survey.file).value());
        (void)fw::writeBytes(survey.file, doc->toBytes());
    }
}

BENCHMARK(BM_HistogramRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceMultipleChoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainChartOfTheSamePoll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceTextPass200Bins)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveResults1000VotersIn50Questions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoadAndSaveOfTheSurveyFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPage)->Unit(benchmark::kMillisecond);

} // namespace
