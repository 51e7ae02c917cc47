// Import Roster against the simulated campus over loopback TLS, and saving, each beside the
// part it is made of.
//
//   CanvasImport/5000         Import Roster of a Canvas course of 5,000 students (pages of 100,
//                             one registration lookup per page, every user with its login ID)
//                             to the written roster and merged "RemoteID.csv" (goal: 10 s)
//   CanvasEnrolmentPages/5000 the same enrolment pages fetched by modHttp alone
//   SaveRoster/5000           saving a class list of 5,000 students, roster file included
//                             (goal: 1 s), after a first save of the same login (merging)
//   ParseClassList/5000       parsing that document alone
#include "bench/sync/SyncBenchCampus.h"
#include "sync/webservice/ModWebService.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/crypto/SecretStore.h"
#include "framework/net/Encoding.h"
#include "framework/ui/ModalHook.h"
#include "framework/xml/Dom.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pontivo;

namespace {

struct Campus : bench::SyncBenchCampus
{
    explicit Campus(int students) : SyncBenchCampus(coursesim::Institution::sample(students))
    {
        sim.institution().canvasNoLoginEvery = 0; // every user carries its login ID
        open();
        state->CmsID = QStringLiteral("4");
        state->gCmsType = QStringLiteral("Canvas");
        state->gURL = sim.systemUrl(QStringLiteral("CANVAS"));
        state->strAdminSSOKey = QStringLiteral("canvas-token-1");
        sim.fault(QStringLiteral("canvas-enrollments"), coursesim::Fault{.pageSize = 100});
    }
};

void CanvasImport(benchmark::State &st)
{
    Campus campus(int(st.range(0)));
    fw::ui::ScriptedAnswers answers;
    for (auto _ : st) {
        answers.then("Yes").then("OK").then("OK");
        if (!campus.ws->GetEnrolment(QStringLiteral("1013")))
            st.SkipWithError("import failed");
    }
    st.counters["students"] = double(campus.state->Roster.size());
}
BENCHMARK(CanvasImport)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

void CanvasEnrolmentPages(benchmark::State &st)
{
    Campus campus(int(st.range(0)));
    HttpSettings settings;
    settings.caFile = testserver::sharedTestCa().caFile;
    modHttp http(settings);
    fw::Dictionary headers;
    headers.setValue("Authorization", "Bearer canvas-token-1");
    for (auto _ : st)
        benchmark::DoNotOptimize(http.getHttpRequest_Canvas(headers, campus.sim.systemUrl("CANVAS") + "api/v1/courses/1013/enrollments"));
    st.counters["pages"] = double(http.pagedData.size());
}
BENCHMARK(CanvasEnrolmentPages)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

QString bigClassList(int n)
{
    QString doc = QStringLiteral("<courseenrollment courseid=\"1\">\r");
    for (int i = 0; i < n; ++i)
        doc += QStringLiteral("<user id=\"%1\" uniqueid=\"Student%1@example.edu\" lastname=\"Last &amp; %1\" firstname=\"F%1\" "
                              "usertype=\"S\" clickerid=\"%2\" whenadded=\"\"/>\r")
                   .arg(i)
                   .arg(0x100000 + i, 6, 16);
    return doc + QStringLiteral("</courseenrollment>");
}

void SaveRoster(benchmark::State &st)
{
    Campus campus(0);
    const QString doc = bigClassList(int(st.range(0)));
    fw::ui::ScriptedAnswers answers;
    answers.then("Yes").then("OK").then("OK");
    campus.ws->SaveRoster(doc); // the first save of the login: later ones merge
    for (auto _ : st) {
        answers.then("Yes").then("OK").then("OK");
        campus.ws->SaveRoster(doc);
    }
    st.counters["students"] = double(campus.state->Roster.size());
}
BENCHMARK(SaveRoster)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ParseClassList(benchmark::State &st)
{
    const QByteArray doc = bigClassList(int(st.range(0))).toUtf8();
    for (auto _ : st)
        benchmark::DoNotOptimize(fw::xml::Document::parse(doc));
}
BENCHMARK(ParseClassList)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
