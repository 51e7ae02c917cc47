// The session window's model on a generated session of 1,000 remotes and 60 questions (a
// third each multiple-choice, numeric and alphanumeric with many distinct answers; the last
// ten a self-paced test with three answer-key versions). Opening takes the Cancel snapshot,
// scores the header and fills the first question's grid; the next question refills the grid;
// a tick re-scores the page and the header; Cancel restores every question.
//
//   build/bench/gradebook/gradebook_session_window_bench
#include "gradebook/session_window/QuestionScoring.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

using namespace gradebook::sessionwindow;

constexpr int kRemotes = 1000;
constexpr int kQuestions = 60;
constexpr int kPaced = 10;

struct Session
{
    QTemporaryDir dir;
    session::SessionContext context;
    std::unique_ptr<gradebook::Lecture> lecture;

    Session()
    {
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QLatin1String("PerformanceCorrectChoice"))
                return QStringLiteral("2");
            return std::nullopt;
        };
        lecture = std::make_unique<gradebook::Lecture>(context, QStringLiteral("L2403041000"));
        lecture->SelfPacedObject = std::make_unique<session::SelfPaced>();
        lecture->SelfPacedObject->AnswerKeyFiles.resize(1);
        for (int q = 0; q < kQuestions; ++q) {
            const bool paced = q >= kQuestions - kPaced;
            const char *type = paced ? "AN" : (q % 3 == 0 ? "MC" : (q % 3 == 1 ? "NU" : "AN"));
            gradebook::PollData *poll = lecture->newPoll(
                QStringLiteral("Q%1|%2%3").arg(q).arg(QLatin1String(type)).arg(paced ? QStringLiteral("|key*0") : QString()),
                QString());
            for (int r = 0; r < kRemotes; ++r) {
                QString vote;
                if (QLatin1String(type) == QLatin1String("MC"))
                    vote = QString(QChar(u'A' + (r * 7 + q) % 5));
                else if (QLatin1String(type) == QLatin1String("NU"))
                    vote = QString::number((r * 13 + q) % 40) + QStringLiteral(".5");
                else
                    vote = QStringLiteral("answer %1").arg((r * 31 + q) % 300);
                if (paced)
                    vote += QStringLiteral("|%1").arg(r % 3);
                const QString remote = DaviderChecksum::normalisedRemoteID(std::int32_t(0x010000 + r * 7));
                poll->recordVote(vote, remote, 1);
                if (q == 0)
                    lecture->participants.add(remote);
            }
            poll->iTotalVotes = kRemotes;
            doGrouping(*poll);
            for (const auto &entry : poll->responseCounts.entries())
                context.uniqueResponses.add(entry.first);
        }
    }
};

Session &session()
{
    static Session s;
    return s;
}

void BM_OpenWindow(benchmark::State &state)
{
    Session &s = session();
    for (auto _ : state) {
        CancelSnapshot snapshot;
        snapshot.take(*s.lecture);
        benchmark::DoNotOptimize(s.lecture->participantScores());
        QuestionPage page;
        refGrid(*s.lecture, 0, page);
        benchmark::DoNotOptimize(page);
    }
}

void BM_NextQuestion(benchmark::State &state)
{
    Session &s = session();
    QuestionPage page;
    int q = 0;
    for (auto _ : state) {
        q = (q + 1) % (kQuestions - kPaced);
        page.scrollValue = 0;
        refGrid(*s.lecture, q, page);
        benchmark::DoNotOptimize(page);
    }
}

void BM_RescoreAfterTick(benchmark::State &state)
{
    Session &s = session();
    QuestionPage page;
    page.figText = QStringLiteral("16");
    refGrid(*s.lecture, 2, page);
    for (auto _ : state) {
        if (chkMouseDown(*s.lecture, 2, page, 0))
            refGrid(*s.lecture, 2, page);
        benchmark::DoNotOptimize(s.lecture->participantScores());
    }
}

void BM_Cancel(benchmark::State &state)
{
    Session &s = session();
    CancelSnapshot snapshot;
    snapshot.take(*s.lecture);
    for (auto _ : state)
        snapshot.restore(*s.lecture);
}

void BM_VersionGrid(benchmark::State &state)
{
    Session &s = session();
    QuestionPage page;
    page.versionVisible = true;
    page.versions = QStringList{"1", "2", "3"};
    int v = 0;
    for (auto _ : state) {
        page.versionIndex = v = (v + 1) % 3;
        refGrid(*s.lecture, kQuestions - 1, page);
        benchmark::DoNotOptimize(page);
    }
}

} // namespace

BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescoreAfterTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cancel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersionGrid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
