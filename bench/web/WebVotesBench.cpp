// Web answers: a 2,000-answer votes document merged into the pending list (every student
// answered before, so each answer replaces one), beside parsing the document alone, and the
// whole fetch of such a document from the simulated service over loopback TLS.
//
//   MergeFetch/2000   mergeVotes of the document (goal: under 20 ms)
//   ParseOnly/2000    reading the same document alone
//   FetchOverTls/2000 WsFetchVotes against webpolling-sim, then the merge
#include "common/web/WebVotingConfig.h"
#include "framework/crypto/SecretStore.h"
#include "instructor/web/WebClient.h"
#include "instructor/web/WebPollFlow.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString votesDocument(int students, const QString &vote)
{
    QString doc = QStringLiteral("<Session ID=\"S1\">");
    for (int i = 0; i < students; ++i)
        doc += QStringLiteral("<Poll IdX=\"1\" StudentID=\"W%1\" Vote=\"%2\" Attempts=\"2\"/>").arg(i).arg(vote);
    return doc + QStringLiteral("</Session>");
}

void MergeFetch(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<instructor::webpolling> pending;
    modGeneralFunctions::mergeVotes(votesDocument(n, QStringLiteral("A")), QStringLiteral("S1"), 1, pending);
    const QString doc = votesDocument(n, QStringLiteral("B"));
    for (auto _ : state)
        benchmark::DoNotOptimize(modGeneralFunctions::mergeVotes(doc, QStringLiteral("S1"), 1, pending));
}
BENCHMARK(MergeFetch)->Arg(2000)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State &state)
{
    const QByteArray doc = votesDocument(int(state.range(0)), QStringLiteral("B")).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(web::WebVotingConfig::parse(doc));
}
BENCHMARK(ParseOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void FetchOverTls(benchmark::State &state)
{
    const auto &ca = testserver::sharedTestCa();
    websim::WebPollingSim sim(ca.ca, websim::Store::sample(int(state.range(0))));
    sim.start();
    QTemporaryDir dir;
    sim.writeSetup(dir.path());
    fw::crypto::MemorySecretStore store;
    modGeneralFunctions::WebClient client(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store),
                                          {}, ca.caFile);
    client.config().SaveInstructorDetails(websim::WebPollingSim::sampleTeacherEmail(), websim::WebPollingSim::sampleTeacherPassword(), true);
    modGeneralFunctions::setClient(&client);
    modGeneralFunctions::WsStartSession(modGeneralFunctions::sessionPayload(QStringLiteral("Bench")));
    modGeneralFunctions::WsStartPolling(QStringLiteral("<Session ID=\"%1\"><Poll IdX=\"1\"/></Session>").arg(modGeneralFunctions::WsSessionID));
    sim.answerAll({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    std::vector<instructor::webpolling> pending;
    for (auto _ : state) {
        const QString text = modGeneralFunctions::WsFetchVotes();
        benchmark::DoNotOptimize(modGeneralFunctions::mergeVotes(text, modGeneralFunctions::WsSessionID, 1, pending));
    }
    state.counters["answers"] = double(pending.size());
    modGeneralFunctions::setClient(nullptr);
}
BENCHMARK(FetchOverTls)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
