// The grade upload against the simulated campus over loopback TLS, each figure beside a
// yardstick of the same run.
//
//   ReadGradeFile/<reader>/<n> a grade file of n students (5,000 and 10,000) and 40 sessions,
//                              laid out as the gradebook writes it for that course system, to
//                              its upload document and saved copy (goal: 0.5 s, 4 times the
//                              yardstick, and linear from 5,000 to 10,000 as the yardstick is);
//                              each read on fresh memory, as the program's one upload reads
//   SplitGradeFile/<n>         reading and splitting the same Sakai file alone (the yardstick)
//   SwapUserID/5000            the id swap of a 5,000-student document, class list fetched
//                              from the simulated Moodle (goal: 0.5 s)
//   MoodlePost/5000            the whole Moodle road, 5,000 x 40 scores, to the simulator's
//                              acceptance (goal: 5 s)
//   MoodleBodyAlone/5000       the same body posted by HttpClient alone
//   CanvasPost/<n>             the Canvas road of n students x 10 sessions: assignments listed
//                              (pages of 100), one read and one write per score, every write on
//                              a fresh connection; counter: scores per second (goal: 300)
//   CanvasRequestsAlone/<n>    the same reads and writes sent by HttpClient alone
//   ReaderOnUploadThread       the Sakai reader on a framework thread that yields as the
//                              program's does, while a 10 ms timer runs on the event loop;
//                              counters: the timer's lateness at p99 and at most (goal: p99
//                              under 50 ms)
#include "sync/upload/ModDataUpload.h"
#include "bench/sync/SyncBenchCampus.h"
#include "sync/webservice/ModWebService.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/core/HeapPages.h"
#include "framework/crypto/SecretStore.h"
#include "framework/io/FileData.h"
#include "framework/net/Encoding.h"
#include "framework/net/HttpClient.h"
#include "framework/rt/Thread.h"
#include "framework/ui/ModalHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace pontivo;

namespace {

constexpr int kStudents = 5000;
constexpr int kSessions = 40;

struct Campus : bench::SyncBenchCampus
{
    explicit Campus(int students) : SyncBenchCampus(coursesim::Institution::sample(students))
    {
        QDir(dir.path()).mkpath(QStringLiteral("SessionData"));
        open(60, {}, true);
    }
    void choose(int key, const QString &user, const QString &secret)
    {
        const QString k = QString::number(key);
        state->CmsID = k;
        state->gCmsType = settings->FetchCMSType(k);
        state->gURL = settings->FetchURL(k);
        state->gUserName = user;
        state->gPassword = secret;
        state->strAdminSSOKey = settings->FetchAdminSSOKey(k);
    }
};

// A grade file of the layout, as the gradebook writes it (CR LF after every line).
QByteArray gradeFile(const QString &layout, int students, int sessions)
{
    QStringList lines;
    QString header;
    QString sessionsHeader;
    for (int s = 1; s <= sessions; ++s)
        sessionsHeader += QStringLiteral(",Session %1|10").arg(s);
    const auto scores = [&](int i) {
        QString out;
        for (int s = 1; s <= sessions; ++s)
            out += u',' + ((i + s) % 7 == 0 ? QString() : QString::number((i * s) % 11 * 0.5));
        return out;
    };
    if (layout == u"sakai") {
        lines << QStringLiteral("Student ID,Student Name,Cumulative") + QString(sessionsHeader).replace(QStringLiteral("|10"), QStringLiteral("|10.00"));
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("student%1@example.edu,\"Last%1, Jr,First%1\",100").arg(i) + scores(i);
    } else if (layout == u"canvas") {
        QString h = QStringLiteral("Student,ID,SIS User ID,SIS Login ID,Section");
        QString points = QStringLiteral("    Points Possible,\"\",\"\",\"\",\"\"");
        for (int s = 1; s <= sessions; ++s) {
            h += QStringLiteral(",Session %1").arg(s);
            points += QStringLiteral(",10");
        }
        lines << h + QStringLiteral(",Current Score,Final Score") << points + QStringLiteral(",(read only),(read only)");
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("\"Last%1,First%1\",%2,%2,student%1@example.edu,My Course").arg(i).arg(2000 + i) + scores(i)
                    + QStringLiteral(",100,\"\"");
    } else if (layout == u"blackboard") {
        lines << QStringLiteral("\"Last Name,  First Name (Username) | Student ID\",Total") + sessionsHeader;
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("\"Last%1, First%1 (student%1@example.edu)| S%1\",100").arg(i) + scores(i);
    } else if (layout == u"angel") {
        lines << QStringLiteral("Name,User ID,Total") + sessionsHeader;
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("\"Last%1,First%1\",student%1@example.edu,100").arg(i) + scores(i);
    } else if (layout == u"webct") {
        lines << QStringLiteral("Last Name, First Name, User ID,Total") + sessionsHeader;
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("Last%1,First%1 ,student%1@example.edu ,100").arg(i) + scores(i);
    } else if (layout == u"d2l") {
        QString h = QStringLiteral("Username,Total Points Grade");
        for (int s = 1; s <= sessions; ++s)
            h += QStringLiteral(",Session %1 Points Grade |10").arg(s);
        lines << h + QStringLiteral(", End-of-Line Indicator");
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("student%1@example.edu,100").arg(i) + QString(scores(i)).replace(u',', QStringLiteral(", "))
                    + QStringLiteral(",#");
    } else { // moodle
        lines << QStringLiteral("First name\tSurname\tID number\tTotal") + QString(sessionsHeader).replace(u',', u'\t');
        for (int i = 1; i <= students; ++i)
            lines << QStringLiteral("First%1\tLast%1, Jr\tstudent%1@example.edu\t100").arg(i) + QString(scores(i)).replace(u',', u'\t');
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

using Reader = QString (ModDataUpload::Upload::*)(const fw::FolderItem &);

void ReadGradeFile(benchmark::State &st, const char *layout, Reader reader, const char *type)
{
    Campus campus(0);
    campus.state->gCourseID = QStringLiteral("1005");
    campus.state->gCmsType = QString::fromLatin1(type);
    const fw::FolderItem file(campus.dir.filePath(QStringLiteral("UploadFile.csv")));
    (void)fw::writeBytes(file, gradeFile(QString::fromLatin1(layout), int(st.range(0)), kSessions));
    ModDataUpload::Upload::Links links;
    links.state = campus.state.get();
    links.settings = campus.settings.get();
    ModDataUpload::Upload upload(links);
    qsizetype size = 0;
    for (auto _ : st) {
        // Each read starts from memory the process has never written, as a program's upload
        // does: the document of the read before is given back whatever its size (the heap
        // would keep a smaller one warm for the next read, a larger one not).
        st.PauseTiming();
        fw::releaseFreeHeap();
        st.ResumeTiming();
        size = (upload.*reader)(file).size();
    }
    st.counters["documentMB"] = double(size) * 2 / 1e6;
}
BENCHMARK_CAPTURE(ReadGradeFile, blackboard, "blackboard", &ModDataUpload::Upload::readBlackboard, "BB70")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGradeFile, angel, "angel", &ModDataUpload::Upload::readAngel, "ANGEL7.2")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGradeFile, webct, "webct", &ModDataUpload::Upload::readWebCT, "WEBCTVISTA")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGradeFile, moodle, "moodle", &ModDataUpload::Upload::readMoodle, "MOODLE")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGradeFile, sakai, "sakai", &ModDataUpload::Upload::readSakai, "SAKAI")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGradeFile, d2l, "d2l", &ModDataUpload::Upload::readD2L, "D2L")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGradeFile, canvas, "canvas", &ModDataUpload::Upload::readCanvas, "CANVAS")->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();

void SplitGradeFile(benchmark::State &st)
{
    QTemporaryDir dir;
    const fw::FolderItem file(dir.filePath(QStringLiteral("UploadFile.csv")));
    (void)fw::writeBytes(file, gradeFile(QStringLiteral("sakai"), int(st.range(0)), kSessions));
    qsizetype cells = 0;
    for (auto _ : st) {
        const QString text = fw::readText(file).value();
        cells = 0;
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            cells += ModDataUpload::splitCells(line).size();
    }
    st.counters["cells"] = double(cells);
}
BENCHMARK(SplitGradeFile)->Arg(kStudents)->Arg(2 * kStudents)->Unit(benchmark::kMillisecond)->UseRealTime();

QString uploadDocument(int students, int sessions, bool systemIds = false)
{
    std::vector<UploadUser> users;
    for (int i = 1; i <= students; ++i) {
        UploadUser u{systemIds ? QString::number(2000 + i) : QStringLiteral("student%1@example.edu").arg(i), {}};
        for (int s = 1; s <= sessions; ++s)
            u.items.push_back({QStringLiteral("Session %1").arg(s), QStringLiteral("10"), QStringLiteral("Quiz"),
                               QString::number((i + s) % 10 + 1)});
        users.push_back(std::move(u));
    }
    return UploadDocument::build(QStringLiteral("1005"), users);
}

void SwapUserID(benchmark::State &st)
{
    Campus campus(int(st.range(0)));
    campus.choose(2, QStringLiteral("mteacher"), QStringLiteral("m-pass"));
    campus.state->gCourseID = QStringLiteral("1005");
    const QString doc = uploadDocument(int(st.range(0)), 1);
    for (auto _ : st)
        benchmark::DoNotOptimize(campus.ws->SwapUserID(doc));
}
BENCHMARK(SwapUserID)->Arg(kStudents)->Unit(benchmark::kMillisecond)->Iterations(3);

void MoodlePost(benchmark::State &st)
{
    Campus campus(int(st.range(0)));
    campus.choose(2, QStringLiteral("mteacher"), QStringLiteral("m-pass"));
    campus.state->gCourseID = QStringLiteral("1005");
    const QString doc = uploadDocument(int(st.range(0)), kSessions);
    for (auto _ : st) {
        if (!campus.ws->PostGrades(doc) || !campus.state->gTransDescrip.isEmpty())
            st.SkipWithError("posting failed");
    }
}
BENCHMARK(MoodlePost)->Arg(kStudents)->Unit(benchmark::kMillisecond)->Iterations(2);

void MoodleBodyAlone(benchmark::State &st)
{
    Campus campus(int(st.range(0)));
    const QString doc = uploadDocument(int(st.range(0)), kSessions, true);
    fw::net::HttpClient client;
    client.setCaFile(testserver::sharedTestCa().caFile);
    for (auto _ : st) {
        fw::net::HttpRequest request;
        request.method = "POST";
        request.url = campus.sim.systemUrl(QStringLiteral("MOODLE")) + QStringLiteral("blocks/Vottle/rest.php/gradebook/1005");
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        request.hasBody = true;
        request.body = "_login=mteacher&_password=m-pass&_method=POST&_xml=" + QUrl::toPercentEncoding(doc);
        const auto response = client.sendAndWait(request);
        if (response.body.trimmed() != "TRUE")
            st.SkipWithError("not taken");
    }
}
BENCHMARK(MoodleBodyAlone)->Arg(kStudents)->Unit(benchmark::kMillisecond)->Iterations(2);

void CanvasPost(benchmark::State &st)
{
    const int students = int(st.range(0));
    Campus campus(students);
    campus.choose(4, QStringLiteral("cteacher@example.edu"), QStringLiteral("CKEY-1"));
    campus.state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    campus.state->gCourseID = QStringLiteral("1013");
    const int sessions = 10;
    QString doc = uploadDocument(students, sessions);
    doc.replace(QStringLiteral("courseid=\"1005\""), QStringLiteral("courseid=\"1013\""));
    doc.replace(QStringLiteral("Session "), QStringLiteral("Poll ")); // new assignments, created in the first round
    int round = 0;
    for (auto _ : st) {
        // Every round raises each score by 10 (points possible too), so every score is written.
        ++round;
        QString d = doc;
        d.replace(QStringLiteral("pointspossible=\"10\""), QStringLiteral("pointspossible=\"%1\"").arg(10 * round + 10));
        for (int s = 11; s >= 1; --s)
            d.replace(QStringLiteral("score=\"%1\"").arg(s), QStringLiteral("score=\"%1\"").arg(s + 10 * round));
        if (!campus.ws->PostGrades(d) || !campus.state->gTransDescrip.isEmpty()) {
            st.SkipWithError(qPrintable(QStringLiteral("posting failed: ") + campus.state->strCMSError + campus.state->gTransDescrip.left(300)));
            break;
        }
    }
    st.counters["scores"] = benchmark::Counter(double(students * sessions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(CanvasPost)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void CanvasRequestsAlone(benchmark::State &st)
{
    const int students = int(st.range(0));
    Campus campus(students);
    const QString base = campus.sim.systemUrl(QStringLiteral("CANVAS")) + QStringLiteral("api/v1/courses/1013/assignments/501/submissions/");
    int round = 0;
    for (auto _ : st) {
        ++round;
        for (int i = 1; i <= students * 10; ++i) {
            const QString url = base + QString::number(2000 + (i - 1) % students + 1);
            {
                fw::net::HttpClient client;
                client.setCaFile(testserver::sharedTestCa().caFile);
                fw::net::HttpRequest get;
                get.method = "GET";
                get.url = url;
                get.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer canvas-token-1")));
                benchmark::DoNotOptimize(client.sendAndWait(get));
            }
            fw::net::HttpClient fresh;
            fresh.setCaFile(testserver::sharedTestCa().caFile);
            fw::net::HttpRequest put;
            put.method = "PUT";
            put.url = url;
            put.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer canvas-token-1")));
            put.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
            put.hasBody = true;
            put.body = "comment%5Btext_comment%5D=Vottle+polling+scores&submission%5Bposted_grade%5D=" + QByteArray::number(round * 10 + i % 10);
            benchmark::DoNotOptimize(fresh.sendAndWait(put));
        }
    }
    st.counters["scores"] = benchmark::Counter(double(students * 10), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(CanvasRequestsAlone)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void ReaderOnUploadThread(benchmark::State &st)
{
    Campus campus(0);
    campus.state->links().yield = [] { fw::yield(); };
    campus.state->gCourseID = QStringLiteral("1009");
    campus.state->gCmsType = QStringLiteral("SAKAI");
    const fw::FolderItem file(campus.dir.filePath(QStringLiteral("UploadFile.csv")));
    (void)fw::writeBytes(file, gradeFile(QStringLiteral("sakai"), kStudents, kSessions));
    ModDataUpload::Upload::Links links;
    links.state = campus.state.get();
    links.settings = campus.settings.get();
    ModDataUpload::Upload upload(links);
    std::vector<double> late;
    for (auto _ : st) {
        bool done = false;
        fw::Thread thread([&] {
            benchmark::DoNotOptimize(upload.readSakai(file));
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        double due = 10;
        const auto now = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const double t = now();
            late.push_back(t - due);
            due = t + 10;
        });
        timer.start(10);
        thread.run();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        timer.stop();
    }
    std::sort(late.begin(), late.end());
    if (!late.empty()) {
        st.counters["lateP99ms"] = late[size_t(double(late.size() - 1) * 0.99)];
        st.counters["lateMaxMs"] = late.back();
        st.counters["ticks"] = double(late.size());
    }
}
BENCHMARK(ReaderOnUploadThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
