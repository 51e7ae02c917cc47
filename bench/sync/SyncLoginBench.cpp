// Login and course list against the simulated campus over loopback TLS, and the course list
// filling, each beside the part it is made of.
//
//   CanvasLogin/2000        Log In to the filled popup: a Canvas teacher with 2,000 courses
//                           (20 pages of 100), the Security Key check included (goal: 2 s)
//   CanvasPagesOnly/2000    the same pages fetched by modHttp alone
//   FillCourses/10000       FillCourses of 10,000 courses (goal: 200 ms)
//   ParseCourseList/10000   parsing that document alone
//   TimerDuringSilentLogin  a 10 ms timer's lateness (p99, ms; goal: under 20 ms late) while a
//                           login thread waits on a silent server
#include "bench/sync/SyncBenchCampus.h"
#include "sync/webservice/ModWebService.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/crypto/SecretStore.h"
#include "framework/net/Encoding.h"
#include "framework/rt/Thread.h"
#include "framework/xml/Dom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace pontivo;

namespace {

struct Login : LoginWindow
{
    QString userNameText() const override { return QStringLiteral("angteacher"); }
    QString passwordText() const override { return QStringLiteral("a-pass"); }
    bool autoLoginChecked() const override { return false; }
    void showMessage(const QString &) override {}
    void closeWindow() override {}
};

struct Campus : bench::SyncBenchCampus
{
    Login login;

    explicit Campus(int extraCanvasCourses, int timeout = 30)
    {
        windows.login = &login;
        for (int i = 0; i < extraCanvasCourses; ++i) {
            coursesim::Course c;
            c.system = QStringLiteral("CANVAS");
            c.id = QString::number(50000 + i);
            c.name = QStringLiteral("Course %1 & more").arg(i);
            c.code = QStringLiteral("C%1").arg(i);
            c.teachers = {QStringLiteral("cteacher@example.edu")};
            sim.institution().courses.append(c);
        }
        StoreProfile profile;
        profile.keyServiceClient = QString::fromLatin1(fw::net::base64Encode("simclnt1"));
        open(timeout, profile);
    }

    void chooseCanvas()
    {
        state->CmsID = QStringLiteral("4");
        state->gCmsType = QStringLiteral("Canvas");
        state->gURL = sim.systemUrl(QStringLiteral("CANVAS"));
        state->gUserName = QStringLiteral("cteacher@example.edu");
        state->ssoKey = state->gPassword = QStringLiteral("CKEY-1");
        state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    }
};

void CanvasLogin(benchmark::State &st)
{
    Campus campus(int(st.range(0)) - 4);
    campus.sim.fault(QStringLiteral("canvas-courses"), coursesim::Fault{.pageSize = 100});
    campus.chooseCanvas();
    for (auto _ : st) {
        if (!campus.ws->Authenticate() || !campus.ws->GetCourses(QStringLiteral("CKEY-1")))
            st.SkipWithError("login failed");
    }
    st.counters["rows"] = campus.windows.courses.rows;
}
BENCHMARK(CanvasLogin)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void CanvasPagesOnly(benchmark::State &st)
{
    Campus campus(int(st.range(0)) - 4);
    campus.sim.fault(QStringLiteral("canvas-courses"), coursesim::Fault{.pageSize = 100});
    HttpSettings settings;
    settings.caFile = testserver::sharedTestCa().caFile;
    modHttp http(settings);
    fw::Dictionary headers;
    headers.setValue("Authorization", "Bearer canvas-token-1");
    for (auto _ : st)
        benchmark::DoNotOptimize(
            http.getHttpRequest_Canvas(headers, campus.sim.systemUrl("CANVAS") + "api/v1/courses?enrollment_type=teacher"));
    st.counters["pages"] = double(http.pagedData.size());
}
BENCHMARK(CanvasPagesOnly)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

QString bigCourseList(int n)
{
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><coursemembership username=\"u\">\r");
    for (int i = 0; i < n; ++i)
        doc += QStringLiteral("<course name=\"Course %1 &amp; Lab\" id=\"%2\" usertype=\"I\" published=\"True\"/>\r")
                   .arg((i * 7919) % n)
                   .arg(i);
    return doc + QStringLiteral("</coursemembership>");
}

void FillCourses(benchmark::State &st)
{
    Campus campus(0);
    campus.state->CmsID = QStringLiteral("1");
    const QString doc = bigCourseList(int(st.range(0)));
    for (auto _ : st)
        campus.ws->FillCourses(doc);
    st.counters["rows"] = campus.windows.courses.rows;
}
BENCHMARK(FillCourses)->Arg(10000)->Unit(benchmark::kMillisecond);

void ParseCourseList(benchmark::State &st)
{
    const QByteArray doc = bigCourseList(int(st.range(0))).toUtf8();
    for (auto _ : st)
        benchmark::DoNotOptimize(fw::xml::Document::parse(doc));
}
BENCHMARK(ParseCourseList)->Arg(10000)->Unit(benchmark::kMillisecond);

void TimerDuringSilentLogin(benchmark::State &st)
{
    for (auto _ : st) {
        Campus campus(0, 1);
        coursesim::Fault silent;
        silent.silence = true;
        campus.sim.fault(QStringLiteral("middleware"), silent);
        campus.state->CmsID = QStringLiteral("5");
        campus.state->gCmsType = QStringLiteral("ANGEL7.2");
        bool done = false;
        fw::Thread thread([&] {
            campus.ws->Authenticate();
            done = true;
        });
        thread.run();
        std::vector<double> late;
        QElapsedTimer clock;
        clock.start();
        qint64 due = clock.elapsed() + 10;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            late.push_back(double(std::max<qint64>(0, now - due)));
            due = now + 10;
        });
        timer.start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        timer.stop();
        std::sort(late.begin(), late.end());
        const double p99 = late.empty() ? 0 : late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))];
        st.counters["p99_late_ms"] = p99;
        st.counters["ticks"] = double(late.size());
    }
}
BENCHMARK(TimerDuringSilentLogin)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
