// The Desire2Learn client: signing beside the digest it is made of, and Import Roster against
// the simulated campus over loopback TLS beside the same requests sent by HttpClient alone.
//
//   SignAddress          one signed API address (two HMAC-SHA-256 signatures, the query)
//                        (goal: 100,000 a second)
//   HmacSha256Alone      one HMAC-SHA-256 of a signature base
//   D2LImport/5000       Import Roster of a Desire2Learn course of 5,000 students: the
//                        server's versions, the class list (each entry names the user's role),
//                        registration pages of 50, the roster written and "RemoteID.csv" merged
//                        (goal: 30 s)
//   D2LRequestsAlone/5000 the versions and the class list, signed beforehand, sent by
//                        HttpClient alone
#include "sync/d2l/D2LValence.h"
#include "bench/sync/SyncBenchCampus.h"
#include "sync/webservice/ModWebService.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/crypto/Digest.h"
#include "framework/crypto/SecretStore.h"
#include "framework/net/HttpClient.h"
#include "framework/ui/ModalHook.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pontivo;

namespace {

const QString kUserId = QStringLiteral("SimUser0123456789abcde");
const QString kUserKey = QStringLiteral("SimUserKey-_0123456789a");

void SignAddress(benchmark::State &st)
{
    D2LValence::SDK sdk;
    sdk.setServer(QStringLiteral("https://lms.school.edu/"));
    sdk.appID = QStringLiteral("SimAppId0123456789abcd");
    sdk.appKey = QStringLiteral("SimAppKey-_0123456789ab");
    sdk.unixSeconds = [] { return qint64(1700000000); };
    int i = 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(sdk.CreateAuthenticatedURL(
            QStringLiteral("GET"), QStringLiteral("/d2l/api/lp/1.0/enrollments/orgUnits/1033/users/") + QString::number(3000 + (i++ % 5000)),
            {}, kUserId, kUserKey));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(SignAddress);

void HmacSha256Alone(benchmark::State &st)
{
    const QByteArray key = QByteArrayLiteral("SimAppKey-_0123456789ab");
    const QByteArray base = QByteArrayLiteral("GET&/d2l/api/lp/1.0/enrollments/orgunits/1033/users/3001&1700000000");
    for (auto _ : st)
        benchmark::DoNotOptimize(fw::crypto::hmacSha256(key, base));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(HmacSha256Alone);

struct Campus : bench::SyncBenchCampus
{
    explicit Campus(int students) : SyncBenchCampus(coursesim::Institution::sample(students))
    {
        open();
        state->CmsID = QStringLiteral("8");
        state->gCmsType = QStringLiteral("D2L");
        state->gURL = settings->FetchURL(state->CmsID);
        state->gCourseID = QStringLiteral("1033");
        state->d2l_Userid = kUserId;
        state->d2l_userkey = kUserKey;
        ws->D2L_Student_RoleID = QString::number(coursesim::CourseSystemSim::d2lStudentRole);
    }
};

void D2LImport(benchmark::State &st)
{
    Campus campus(int(st.range(0)));
    fw::ui::ScriptedAnswers answers;
    for (auto _ : st) {
        answers.then("Yes").then("OK").then("OK");
        if (!campus.ws->GetEnrolment(QStringLiteral("1033")))
            st.SkipWithError("import failed");
    }
    st.counters["students"] = double(campus.state->Roster.size());
}
BENCHMARK(D2LImport)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void D2LRequestsAlone(benchmark::State &st)
{
    const int n = int(st.range(0));
    Campus campus(n);
    D2LValence::SDK sdk;
    sdk.setServer(campus.state->gURL);
    sdk.appID = campus.sim.institution().d2lAppId;
    sdk.appKey = campus.sim.institution().d2lAppKey;
    // What the import asks: the server's versions, then the class list (whose entries name
    // each user's role) under the version chosen.
    const QString le = D2LValence::SDK::chooseVersion(QStringLiteral("le"), campus.sim.institution().d2lVersions.value(QStringLiteral("le")));
    const QStringList urls{
        sdk.CreateAuthenticatedURL(QStringLiteral("GET"), QStringLiteral("/d2l/api/versions/"), {}, kUserId, kUserKey),
        sdk.CreateAuthenticatedURL(QStringLiteral("GET"), QStringLiteral("/d2l/api/le/") + le + QStringLiteral("/1033/classlist/"), {},
                                   kUserId, kUserKey)};
    fw::net::HttpClient client;
    client.setCaFile(testserver::sharedTestCa().caFile);
    int failed = 0;
    for (auto _ : st) {
        for (const QString &url : urls) {
            fw::net::HttpRequest r;
            r.url = url;
            failed += client.sendAndWait(r).succeeded() ? 0 : 1;
        }
    }
    if (failed)
        st.SkipWithError("a request failed");
    st.counters["requests"] = double(urls.size());
}
BENCHMARK(D2LRequestsAlone)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
