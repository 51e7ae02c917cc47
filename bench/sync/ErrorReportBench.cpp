// The upload error report and the set-up wizard's wait, each beside the part it is made of.
//
//   FillReport/5000         FillData's reading of a report of 5,000 rows with a class list of
//                           5,000 fetched from the simulated campus over loopback TLS, into the
//                           list (goal: 1 s)
//   ParseReportOnly/5000    parsing that report alone
//   Export/5000 (0,1,2)     each export's bytes written to a file (goal: 0.2 s)
//   History/1000            the history's rows of 1,000 saved reports (goal: 0.5 s)
//   ListFolderOnly/1000     listing that folder alone
//   TimerDuringWizardCheck  a 10 ms timer's lateness (p99, ms; goal: under 50 ms late) while the
//                           wizard's check waits on a slow server
#include "sync/errorreport/ErrorRows.h"
#include "syncadmin/app/ModWebService.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/testserver/TestCa.h"

#include "framework/io/FileData.h"
#include "framework/net/HttpClient.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"
#include "framework/xml/Dom.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace pontivo;

namespace {

QString reportOf(int rows)
{
    QString text = QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <errors courseid='4711'> <Scoreupdateerrors>");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("<user id='%1' usertype='S'><lineitem name='Session %2' pointspossible='10' type='Quiz' score='%3' /></user>")
                    .arg(2000 + i)
                    .arg(i % 40)
                    .arg(i % 11);
    return text + QStringLiteral("</Scoreupdateerrors> </errors>");
}

QByteArray classListOf(int students)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><courseenrollment courseid=\"4711\">";
    for (int i = 0; i < students; ++i)
        text += "<user id=\"" + QByteArray::number(2000 + i) + "\" uniqueid=\"S" + QByteArray::number(i)
            + "\" firstname=\"First\" lastname=\"Last\" usertype=\"S\"/>";
    return text + "</courseenrollment>";
}

void FillReport(benchmark::State &st)
{
    const int n = int(st.range(0));
    coursesim::CourseSystemSim sim(testserver::sharedTestCa().ca);
    const QByteArray roster = classListOf(n);
    sim.addRoute(QStringLiteral("bench-roster"), "/bench/roster", [roster](const testserver::RecordedRequest &) {
        return testserver::Reply::text(200, roster);
    });
    if (!sim.start()) {
        st.SkipWithError("simulator");
        return;
    }
    const QString report = reportOf(n);
    fw::ui::Window window;
    auto *list = window.add<fw::ui::ListBox>(QStringLiteral("LstErr"), 0, 0, 700, 250);
    list->setColumnCount(6);
    for (auto _ : st) {
        ErrorReport::Context c;
        c.courseName = QStringLiteral("Physics 101");
        c.courseId = QStringLiteral("4711");
        c.fetchEnrolment = [&] {
            fw::net::HttpClient client;
            client.setCaFile(testserver::sharedTestCa().caFile);
            fw::net::HttpRequest r;
            r.url = sim.baseUrl() + QStringLiteral("/bench/roster");
            return QString::fromUtf8(client.sendAndWait(r).body);
        };
        const ErrorReport::Reading reading = ErrorReport::rowsOf(report, c);
        list->deleteAllRows();
        list->setRows(reading.rows);
        benchmark::DoNotOptimize(list->listCount());
    }
}
BENCHMARK(FillReport)->Arg(5000)->Unit(benchmark::kMillisecond);

void ParseReportOnly(benchmark::State &st)
{
    const QByteArray report = reportOf(int(st.range(0))).toUtf8();
    for (auto _ : st)
        benchmark::DoNotOptimize(fw::xml::Document::parse(report));
}
BENCHMARK(ParseReportOnly)->Arg(5000)->Unit(benchmark::kMillisecond);

void Export(benchmark::State &st)
{
    const auto reading = ErrorReport::rowsOf(reportOf(5000), {.courseName = QStringLiteral("Physics, 101"),
                                                              .courseId = QStringLiteral("1"),
                                                              .enrolment = QString::fromUtf8(classListOf(5000)),
                                                              .fetchEnrolment = {}});
    const auto kind = static_cast<ErrorReport::ExportKind>(st.range(0));
    QTemporaryDir dir;
    const fw::FolderItem file(dir.filePath(ErrorReport::exportFileName(QStringLiteral("Bench"), kind)));
    for (auto _ : st) {
        const fw::IoStatus s = fw::writeBytes(file, ErrorReport::exportBytes(reading.rows, kind));
        if (!s.ok())
            st.SkipWithError("write");
    }
}
BENCHMARK(Export)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

struct Reports
{
    explicit Reports(int n)
    {
        QDir(dir.path()).mkpath(QStringLiteral("Uploaded/Transmission Reports/Campus"));
        for (int i = 0; i < n; ++i) {
            QFile f(dir.filePath(QStringLiteral("Uploaded/Transmission Reports/%1Error_UploadFile_%2.Xml")
                                     .arg(i % 2 ? QStringLiteral("Campus/") : QString())
                                     .arg(i)));
            (void)f.open(QIODevice::WriteOnly);
            f.write("<errors/>");
        }
    }
    QTemporaryDir dir;
};

void History(benchmark::State &st)
{
    Reports r(int(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(ErrorReport::historyOf(fw::FolderItem(r.dir.path()), QStringLiteral("Current")));
}
BENCHMARK(History)->Arg(1000)->Unit(benchmark::kMillisecond);

void ListFolderOnly(benchmark::State &st)
{
    Reports r(int(st.range(0)));
    for (auto _ : st) {
        const QDir top(r.dir.filePath(QStringLiteral("Uploaded/Transmission Reports")));
        benchmark::DoNotOptimize(top.entryInfoList(QDir::Files).size() + QDir(top.filePath(QStringLiteral("Campus"))).entryInfoList(QDir::Files).size());
    }
}
BENCHMARK(ListFolderOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

void TimerDuringWizardCheck(benchmark::State &st)
{
    for (auto _ : st) {
        coursesim::CourseSystemSim sim(testserver::sharedTestCa().ca);
        coursesim::Fault slow;
        slow.delayMs = 1500;
        sim.fault(QStringLiteral("canvas-courses"), slow);
        if (!sim.start()) {
            st.SkipWithError("simulator");
            return;
        }
        QTemporaryDir dir;
        pontivo::ModXML options{fw::FolderItem(dir.path())};
        pontivoadmin::ModGeneralDeclarations S;
        S.canvas_AuthenticationToken = QStringLiteral("canvas-token-1");
        pontivoadmin::WebLinks links;
        links.caFile = testserver::sharedTestCa().caFile;
        pontivoadmin::ModWebService check(options, S, links);
        std::vector<double> late;
        QElapsedTimer clock;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        qint64 due = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            late.push_back(double(clock.elapsed() - due));
            due = clock.elapsed() + 10;
        });
        clock.start();
        due = 10;
        timer.start(10);
        benchmark::DoNotOptimize(check.VerifyLoginCredentials(QStringLiteral("Canvas"), sim.baseUrl() + QStringLiteral("/canvas/"), {}, {}));
        timer.stop();
        std::sort(late.begin(), late.end());
        st.counters["p99_late_ms"] = late.empty() ? 0 : late[std::min(late.size() - 1, size_t(late.size() * 0.99))];
        st.counters["ticks"] = double(late.size());
    }
}
BENCHMARK(TimerDuringWizardCheck)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
