// A whole term against the simulated campus over loopback TLS, Canvas and Desire2Learn, each
// beside the same requests sent alone.
//
//   TermUpload/<system>/<students>/<sessions>   Upload Scores of a term (every student a
//                          score in every session, no score held yet) through PostGrades: the
//                          class list for the id swap, the grade items (Desire2Learn's there
//                          already; Canvas's assignments created by the upload, their
//                          submission rows made by Canvas's job some seconds later, as the
//                          simulator's default delay has it), the scores read and written as
//                          the program does, and read once more after the jobs
//                          (goals for 1,000 x 60: Canvas at most 280 requests and within 1.3x
//                          of the yardstick; Desire2Learn at most one read per student plus one
//                          write per changed score)
//   TermUploadAlone/...    the yardstick: the very requests the upload sent (recorded by the
//                          simulator: method, address, headers, body), sent again in order by
//                          HttpClient alone to a fresh campus, with no sync logic between them
//   RosterImport/<system>/<students>   Import Roster of the course, login IDs visible (goals
//                          for 1,000: Canvas at most 15 requests, Desire2Learn 3 + pages)
//   RosterImportAlone/...  its requests sent alone
//
// Counters: requests (to the course system), reads (GET), writes (the others), registration
// (the registration service's pages, not the course system's), and for the yardstick the
// requests it sent. Run the yardstick right after its upload: it replays that run.
#include "bench/sync/SyncBenchCampus.h"
#include "sync/webservice/ModWebService.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/net/HttpClient.h"
#include "framework/ui/ModalHook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

using namespace pontivo;

namespace {

enum System { Canvas, D2L };

const char *systemName(System s) { return s == Canvas ? "canvas" : "d2l"; }

struct Campus : bench::SyncBenchCampus
{
    Campus(System system, int students, int sessions)
        : SyncBenchCampus(coursesim::Institution::sample(students, sessions))
    {
        sim.institution().canvasNoLoginEvery = 0; // login IDs visible
        QDir(dir.path()).mkpath(QStringLiteral("SessionData"));
        open(60, {}, true);
        if (system == Canvas) {
            sim.institution().gradeItems.clear(); // a first upload: it creates the assignments
            state->CmsID = QStringLiteral("4");
            state->strAdminSSOKey = QStringLiteral("canvas-token-1");
            state->gCourseID = QStringLiteral("1013");
        } else {
            state->CmsID = QStringLiteral("8");
            state->d2l_Userid = QStringLiteral("SimUser0123456789abcde");
            state->d2l_userkey = QStringLiteral("SimUserKey-_0123456789a");
            state->gCourseID = QStringLiteral("1033");
            ws->D2L_Student_RoleID = QString::number(coursesim::CourseSystemSim::d2lStudentRole);
        }
        state->gCmsType = settings->FetchCMSType(state->CmsID);
        state->gURL = settings->FetchURL(state->CmsID);
        state->gUserName = system == Canvas ? QStringLiteral("cteacher@example.edu") : QStringLiteral("d2lteacher");
    }
};

// The term's upload document: student i scores (i + j) % 10 + 1 of the course's 10 * j
// points in session j.
QString termDocument(const QString &course, int students, int sessions)
{
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><coursegradebook courseid=\"%1\">").arg(course);
    for (int i = 1; i <= students; ++i) {
        doc += QStringLiteral("<user id=\"student%1@example.edu\" usertype=\"S\">").arg(i);
        for (int j = 1; j <= sessions; ++j)
            doc += QStringLiteral("<lineitem name=\"Session %1\" pointspossible=\"%2\" type=\"Quiz\" score=\"%3\"/>")
                       .arg(j)
                       .arg(10 * j)
                       .arg((i + j) % 10 + 1);
        doc += QStringLiteral("</user>");
    }
    return doc + QStringLiteral("</coursegradebook>");
}

// What a run sent, kept for its yardstick.
QHash<QString, QList<testserver::RecordedRequest>> &recorded()
{
    static QHash<QString, QList<testserver::RecordedRequest>> runs;
    return runs;
}

void count(benchmark::State &st, const QList<testserver::RecordedRequest> &requests)
{
    int reads = 0, writes = 0, registration = 0;
    for (const auto &r : requests) {
        if (r.path.startsWith("/keys/"))
            ++registration;
        else if (r.method == "GET")
            ++reads;
        else
            ++writes;
    }
    st.counters["requests"] = reads + writes;
    st.counters["reads"] = reads;
    st.counters["writes"] = writes;
    st.counters["registration"] = registration;
}

// Sends the requests again, in order, to a fresh campus, by HttpClient alone; the wall time
// in seconds. Signed Desire2Learn requests meet a clock that reads their own stamp.
double sendAlone(const QList<testserver::RecordedRequest> &requests, System system, int students, int sessions, int *failed)
{
    Campus fresh(system, students, sessions);
    qint64 stamp = 0;
    fresh.sim.unixSeconds = [&stamp] { return stamp; };
    fw::net::HttpClient client;
    client.setCaFile(testserver::sharedTestCa().caFile);
    static const QList<QByteArray> dropped{"host", "content-length", "connection", "transfer-encoding", "expect", "accept-encoding"};
    std::vector<fw::net::HttpRequest> prepared;
    std::vector<qint64> stamps;
    for (const auto &r : requests) {
        fw::net::HttpRequest q;
        q.method = r.method;
        q.url = fresh.sim.baseUrl() + QString::fromLatin1(r.target);
        for (const auto &[name, value] : r.headers)
            if (!dropped.contains(name.toLower()))
                q.headers.append({name, value});
        q.hasBody = r.method != "GET" && r.method != "HEAD";
        q.body = r.body;
        q.maxBodyBytes = 64 * 1024 * 1024;
        q.maxRedirects = 0;
        q.totalTimeoutSeconds = 600;
        prepared.push_back(std::move(q));
        stamps.push_back(QUrlQuery(QString::fromLatin1(r.query)).queryItemValue(QStringLiteral("x_t")).toLongLong());
    }
    *failed = 0;
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; i < prepared.size(); ++i) {
        stamp = stamps[i] > 0 ? stamps[i] : QDateTime::currentSecsSinceEpoch();
        if (!client.sendAndWait(prepared[i]).completed())
            ++*failed;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

QString runKey(const char *what, System system, int students, int sessions)
{
    return QStringLiteral("%1/%2/%3/%4").arg(QLatin1String(what), QLatin1String(systemName(system))).arg(students).arg(sessions);
}

// The term's document is the upload's input, made before its time is taken.
bool upload(Campus &campus, const QString &doc, QString *why)
{
    fw::ui::ScriptedAnswers answers;
    for (int i = 0; i < 8; ++i)
        answers.then("OK");
    const bool posted = campus.ws->PostGrades(doc);
    if (!posted || !campus.state->gTransDescrip.isEmpty()) {
        *why = QStringLiteral("the upload failed: ") + campus.state->strCMSError + campus.state->gTransDescrip.left(400);
        return false;
    }
    return true;
}

bool import(Campus &campus, QString *why)
{
    fw::ui::ScriptedAnswers answers;
    for (int i = 0; i < 8; ++i)
        answers.then("Yes").then("OK");
    if (!campus.ws->GetEnrolment(campus.state->gCourseID)) {
        *why = QStringLiteral("the import failed: ") + campus.state->strCMSError;
        return false;
    }
    return true;
}

// One run of the operation on a fresh campus, its requests recorded; false with the reason.
bool runOnce(const char *what, System system, int students, int sessions, double *seconds, QString *why)
{
    Campus campus(system, students, sessions);
    campus.sim.clearRequests();
    const bool uploading = qstrcmp(what, "upload") == 0;
    const QString doc = uploading ? termDocument(campus.state->gCourseID, students, sessions) : QString();
    QElapsedTimer t;
    t.start();
    const bool ok = uploading ? upload(campus, doc, why) : import(campus, why);
    *seconds = double(t.nsecsElapsed()) / 1e9;
    if (ok && qstrcmp(what, "import") == 0 && campus.state->Roster.size() != size_t(students)) {
        *why = QStringLiteral("the roster has %1 students").arg(campus.state->Roster.size());
        return false;
    }
    recorded()[runKey(what, system, students, sessions)] = campus.sim.requests();
    return ok;
}

void Run(benchmark::State &st, const char *what, System system)
{
    const int students = int(st.range(0));
    const int sessions = st.range(1) > 0 ? int(st.range(1)) : 1;
    for (auto _ : st) {
        double seconds = 0;
        QString why;
        if (!runOnce(what, system, students, sessions, &seconds, &why)) {
            st.SkipWithError(qPrintable(why));
            return;
        }
        st.SetIterationTime(seconds);
    }
    count(st, recorded().value(runKey(what, system, students, sessions)));
}

void Alone(benchmark::State &st, const char *what, System system)
{
    const int students = int(st.range(0));
    const int sessions = st.range(1) > 0 ? int(st.range(1)) : 1;
    const QString key = runKey(what, system, students, sessions);
    if (!recorded().contains(key)) {
        double seconds = 0;
        QString why;
        if (!runOnce(what, system, students, sessions, &seconds, &why)) {
            st.SkipWithError(qPrintable(why));
            return;
        }
    }
    const QList<testserver::RecordedRequest> requests = recorded().value(key);
    int failed = 0;
    for (auto _ : st)
        st.SetIterationTime(sendAlone(requests, system, students, sessions, &failed));
    if (failed)
        st.SkipWithError("a request got no answer");
    count(st, requests);
}

void TermUpload(benchmark::State &st, System system) { Run(st, "upload", system); }
void TermUploadAlone(benchmark::State &st, System system) { Alone(st, "upload", system); }
void RosterImport(benchmark::State &st, System system) { Run(st, "import", system); }
void RosterImportAlone(benchmark::State &st, System system) { Alone(st, "import", system); }

// A small term first (quick to try), then the term of the goals.
#define TERM(fn, sys)                                                                                                  \
    BENCHMARK_CAPTURE(fn, sys, sys)->Args({100, 60})->Args({1000, 60})->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)
TERM(TermUpload, Canvas);
TERM(TermUploadAlone, Canvas);
TERM(TermUpload, D2L);
TERM(TermUploadAlone, D2L);
#define ROSTER(fn, sys)                                                                                                \
    BENCHMARK_CAPTURE(fn, sys, sys)->Args({1000, 0})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
ROSTER(RosterImport, Canvas);
ROSTER(RosterImportAlone, Canvas);
ROSTER(RosterImport, D2L);
ROSTER(RosterImportAlone, D2L);

} // namespace
