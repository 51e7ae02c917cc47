// A whole course in the gradebook: S students answering N sessions of 15 questions (1,000 x
// 60 is a large course over a term). Opening it reads every session, builds the participant
// list and asks every grid cell and term figure through the score cache; the report run
// writes every page; the generic export writes every participant's line. Each figure must
// grow linearly in students and in sessions.
//
//   build/bench/gradebook/gradebook_bench --benchmark_filter=Open
#include "bench/gradebook/BenchRoster.h"

#include "gradebook/reports/Reports_General.h"
#include "gradebook/sidewindows/ModGeneral.h"
#include "gradebook/sidewindows/SideServices.h"
#include "gradebook/sidewindows/modLanguage.h"
#include "gradebook/sidewindows/winChooseSession.h"
#include "gradebook/sidewindows/winNewExportOptions.h"
#include "gradebook/sidewindows/winSearch.h"
#include "gradebook/widgets/SmartSplitter.h"

#include "common/ui/CourseList.h"
#include "common/ui/SearchField.h"
#include "framework/io/FileData.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <map>
#include <memory>

namespace {

constexpr int kQuestions = 15;
// Remotes that vote in every session but have no entry in the registration: they are numbered from
// students up to students + 49.
constexpr int kUnregistered = 50;

// Both tables are looked up by the case key of the ID, so whoever fills them must insert under
// fw::caseKey too, or the entry is not found. An unknown remote gives an empty string, an unknown
// student an empty list.
class Registration : public session::RegistrationLookup
{
public:
    QHash<QString, QString> students;
    QHash<QString, QStringList> remotes;
    QString studentForRemote(const QString &remote) const override { return students.value(fw::caseKey(remote)); }
    QStringList remotesForStudent(const QString &student) const override { return remotes.value(fw::caseKey(student)); }
};

using Roster = gradebookbench::Roster;

// Student 0 is S100000 and student 999 is S100999, so the IDs keep one length at the sizes used
// here.
QString studentID(int s) { return QStringLiteral("S%1").arg(100000 + s); }
// The numbers lie 7 apart, so different r give different numbers: r = 3 gives 0x010015.
QString remoteOf(int r) { return DaviderChecksum::normalisedRemoteID(std::int32_t(0x010000 + r * 7)); }

// A generated course folder, kept for the whole run.
struct Course
{
    QTemporaryDir dir;
    Registration registration;
    Roster roster;
    int students = 0;
    int sessions = 0;

    // Each call returns a new context over the same folder. It holds a pointer to this object's
    // registration, so the Course must outlive every context made from it. SessionPoints and
    // ParticipationPoints are the two settings answered.
    session::SessionContext makeContext()
    {
        session::SessionContext c;
        c.rootFolder = fw::FolderItem(dir.path());
        c.registration = &registration;
        c.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QLatin1String("SessionPoints"))
                return QStringLiteral("Sum");
            if (key == QLatin1String("ParticipationPoints"))
                return QStringLiteral("1");
            return std::nullopt;
        };
        return c;
    }
};

// Returns the course of this size, generating it on the first request and reusing it afterwards.
// The map owns each course through a unique_ptr, so a returned reference stays valid when further
// sizes are added. Callers ask for their course before their timed loop, which keeps the
// generation out of the figures.
Course &course(int students, int sessions)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Course>> made;
    std::unique_ptr<Course> &slot = made[{students, sessions}];
    if (slot)
        return *slot;
    slot = std::make_unique<Course>();
    Course &c = *slot;
    c.students = students;
    c.sessions = sessions;
    for (int s = 0; s < students; ++s) {
        // Registration is filled in both directions, remote to student and student to remote, and
        // for the students alone; the extra remotes stay unknown.
        c.registration.students.insert(fw::caseKey(remoteOf(s)), studentID(s));
        c.registration.remotes[fw::caseKey(studentID(s))].append(remoteOf(s));
        c.roster.ids.append(studentID(s));
    }
    session::SessionContext context = c.makeContext();
    static const char *letters[] = {"A", "B", "C", "D", "E"};
    for (int n = 0; n < sessions; ++n) {
        // One session a day from 8 January 2024, so the IDs differ: session 0 is L2401081000 and
        // session 1 is L2401091000.
        const QString id = QStringLiteral("L") + QDate(2024, 1, 8).addDays(n).toString(QStringLiteral("yyMMdd"))
                           + QStringLiteral("1000");
        gradebook::Lecture lecture(context, id);
        // Names repeat every 20 sessions: sessions 0, 20 and 40 are each called Lecture 0, so a
        // name alone does not identify a session.
        lecture.setLectureName(QStringLiteral("Lecture %1").arg(n % 20));
        lecture.participationPoints = 1;
        for (int q = 0; q < kQuestions; ++q) {
            gradebook::PollData *p = lecture.newPoll(QStringLiteral("Question %1|MC|8").arg(q + 1), QStringLiteral("B"));
            // B, the correct answer, earns 2 points and C earns 1; A, D and E get no entry of
            // their own.
            p->responsePoints.set(QStringLiteral("B"), 2.0);
            p->responsePoints.set(QStringLiteral("C"), 1.0);
            // recordVote below is not told which poll it is for, so the lecture's index is moved
            // to the new question before its votes go in.
            lecture.pollIndex = q;
            for (int r = 0; r < students + kUnregistered; ++r) {
                // Leaves out one remote in every ten, a different one from question to question.
                // In session 0, question 0 misses remotes 0, 10, 20 and so on, while question 1
                // misses 3, 13, 23.
                if ((r * 31 + q * 7 + n * 3) % 10 == 0)
                    continue;
                // The letter moves on by one with each remote, question and session: remote 0
                // gives B to question 1 of session 0, since (0 + 1 + 0) % 5 is 1.
                const QString answer = QString::fromLatin1(letters[(r + q + n) % 5]);
                lecture.recordVote(answer, remoteOf(r), 1.5);
                // The poll's count is fed beside the recorded vote, and skipped remotes reach
                // neither, so the two stay in step.
                p->recordCount(answer);
            }
        }
        // A session that cannot be saved ends the program, so no figure is taken from a course
        // with sessions lacking.
        if (!lecture.Save())
            std::abort();
    }
    return c;
}

struct OpenCourse
{
    // The roster is attached in the constructor's body, after sessions and reports exist but
    // before anything is loaded. It belongs to the Course, which must therefore outlive this
    // object.
    explicit OpenCourse(Course &c) : sessionContext(c.makeContext()), context(sessionContext), sessions(context), reports(sessions)
    {
        context.roster = &c.roster;
    }
    // Every session read, the participant list, and every grid cell and term figure.
    void open()
    {
        // Loading has to come first: the participant list and the session count used below are
        // read from its result.
        sessions.loadSessions();
        gradebook::ScoreCache &cache = sessions.scores();
        const int n = sessions.sessionCount(true);
        for (const QString &id : sessions.participants) {
            // Two term figures and one score per session are asked for each participant, so 1,000
            // participants and 60 sessions make 62,000 requests to the cache.
            benchmark::DoNotOptimize(cache.termTotal(id));
            benchmark::DoNotOptimize(cache.termAverage(id));
            for (int s = 0; s < n; ++s)
                benchmark::DoNotOptimize(cache.lectureScore(id, *sessions.session(s)));
        }
        for (int s = 0; s < n; ++s)
            benchmark::DoNotOptimize(sessions.displayName(*sessions.session(s), false));
    }
    // The open, with the report's name and ID columns chosen.
    void openForReports()
    {
        open();
        // The columns are switched on after the loading and before writePageSet is called by the
        // report benchmarks.
        reports.blnLastName = reports.blnFirstName = reports.blnStudentID = true;
    }
    // The order of these four members matters: each is constructed from the one before it, and C++
    // initialises members in the order they are declared, whatever the constructor's list says.
    session::SessionContext sessionContext;
    gradebook::GradebookContext context;
    gradebook::Sessions sessions;
    gradebook::Reports_General reports;
};

// Called after the timed loop, so the score count is what this one opened course has gathered up
// to then, over however many passes used it.
void setCounters(benchmark::State &state, OpenCourse &open)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the peak of the whole
    // process and does not fall again, so it also covers course generation and the benchmarks that
    // ran earlier.
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["score_calls"] = double(open.sessions.scores().scoreComputations);
    state.counters["participants"] = double(open.sessions.participantCount());
}

void BM_OpenCourse(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    // Keeps the newest course for the counters after the loop. The one before it is destroyed by
    // the assignment while the timer is paused, so tearing down is not counted as opening. During
    // the second pass two opened courses exist at once, which shows in peak_MB.
    std::unique_ptr<OpenCourse> last;
    for (auto _ : state) {
        auto open = std::make_unique<OpenCourse>(c);
        open->open();
        state.PauseTiming();
        last = std::move(open);
        state.ResumeTiming();
    }
    setCounters(state, *last);
}

// Reading alone: every session file and the participant list (the reader's share of the open).
void BM_LoadSessions(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        OpenCourse open(c);
        open.sessions.loadSessions();
        benchmark::DoNotOptimize(open.sessions.participantCount());
        state.PauseTiming();
        // The lectures are dropped with the timer stopped, so that releasing them does not count
        // as reading.
        open.sessions.mLectures.clear();
        state.ResumeTiming();
    }
}

void BM_ReportRun(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    OpenCourse open(c);
    // Opened once, outside the loop. Every pass then writes into the same folder, so from the
    // second pass on the pages replace existing files.
    open.openForReports();
    QTemporaryDir out;
    for (auto _ : state) {
        const gradebook::PageSetResult result = open.reports.writePageSet(fw::FolderItem(out.path()));
        if (!result.ok)
            state.SkipWithError("a page could not be written");
    }
    setCounters(state, open);
}

// Yardstick of the report run: the same pages' bytes written whole to the same files, each
// replaced in one step as the run writes them.
void BM_ReportPagesWrite(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    OpenCourse open(c);
    open.openForReports();
    QTemporaryDir out;
    // One untimed report run produces the pages whose bytes are then measured. If it fails there
    // is nothing to write, so the benchmark is marked as failed and left before its loop.
    if (!open.reports.writePageSet(fw::FolderItem(out.path())).ok) {
        state.SkipWithError("a page could not be written");
        return;
    }
    std::vector<std::pair<fw::FolderItem, QByteArray>> pages;
    // Pages are collected from the output folder itself and from its Reports folder; entryList
    // does not descend by itself. Each page is held in memory with its own path, so the timed loop
    // overwrites the very same files without reading or building anything.
    for (const QString &folder : {out.path(), out.filePath(QStringLiteral("Reports"))}) {
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files)) {
            const fw::FolderItem file(QDir(folder).filePath(name));
            pages.emplace_back(file, fw::readBytes(file).valueOr(QByteArray()));
        }
    }
    // What BM_ReportRun takes beyond this figure for the same size is the cost of building the
    // pages rather than of writing them.
    for (auto _ : state) {
        for (const auto &[file, bytes] : pages) {
            if (!fw::writeBytes(file, bytes).ok())
                state.SkipWithError("a page could not be written");
        }
    }
    state.counters["pages"] = double(pages.size());
}

void BM_GenericExport(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    OpenCourse open(c);
    open.open();
    QTemporaryDir out;
    gradebook::ExportChoices all;
    all.lastName = all.firstName = all.remoteID = true;
    all.aggPerformance = all.aggParticipation = true;
    all.performance = all.participation = true;
    // Both dialogs are replaced by functions that answer at once, so the export runs without a
    // window: every choice above is on, and the file is export.csv in the temporary folder.
    open.context.ui.exportOptions = [all] { return std::optional<gradebook::ExportChoices>(all); };
    open.context.ui.saveFileDialog = [&out](const QString &, const QString &, const QString &, const QString &,
                                            const QString &) {
        return std::optional<fw::FolderItem>(fw::FolderItem(out.filePath(QStringLiteral("export.csv"))));
    };
    // The list is fetched once before the timing; each pass exports the same sessions to the same
    // file.
    const std::vector<gradebook::Lecture *> lectures = open.sessions.lectures();
    for (auto _ : state) {
        if (!open.reports.WroteGenericExport(lectures, QString()))
            state.SkipWithError("the export failed");
    }
    setCounters(state, open);
}

// The sizes form two series that meet at 1,000 students and 60 sessions: students double from 500
// to 2,000 at 60 sessions, and sessions double from 30 to 120 at 1,000 students. With linear
// growth the time about doubles at each step of either series. The two passes are fixed here
// instead of being chosen by the library.
void courseSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"students", "sessions"});
    b->Args({500, 60})->Args({1000, 60})->Args({2000, 60})->Args({1000, 30})->Args({1000, 120});
    b->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_OpenCourse)->Apply(courseSizes);
BENCHMARK(BM_LoadSessions)->Apply(courseSizes);
BENCHMARK(BM_ReportRun)->Apply(courseSizes);
BENCHMARK(BM_ReportPagesWrite)->Apply(courseSizes);
BENCHMARK(BM_GenericExport)->Apply(courseSizes);

// ---- the side windows ----------------------------------------------------------------------

// The side windows' services over an open course.
struct SideCourse
{
    explicit SideCourse(OpenCourse &open)
    {
        // The services are one object shared by the whole program, so they are reset before being
        // filled and nothing set by an earlier benchmark remains.
        gradebook::SideServices &side = gradebook::sideServices();
        side = gradebook::SideServices();
        side.sessions = &open.sessions;
        side.cmsType = [] { return 0; };
        side.rootFolder = [&open] { return open.sessionContext.rootFolder; };
    }
    // The services point into the open course, so they are emptied before it goes. For that a
    // SideCourse has to be declared after its OpenCourse, because locals are destroyed in reverse
    // order.
    ~SideCourse() { gradebook::sideServices() = gradebook::SideServices(); }
};

// The export road as the teacher takes it: the chooser filled, every session ticked, Next, the
// options dialog, the save dialog, the file written. Compare with BM_GenericExport's figure of
// the same size in the same run.
void BM_ExportRoad(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    OpenCourse open(c);
    open.open();
    SideCourse side(open);
    QTemporaryDir out;
    // Unlike in BM_GenericExport, these hooks run the real dialogs, which the scripted answers in
    // the loop then operate.
    open.context.ui.exportOptions = [] { return gradebook::runExportOptions(); };
    open.context.ui.saveFileDialog = [&](const QString &extension, const QString &typeName, const QString &suggested,
                                         const QString &title, const QString &prompt) {
        return gradebook::ModGeneral::ShowFileSaveAsDialog(extension, typeName, suggested, title, prompt,
                                                           open.context.lastSavedFolder, fw::FolderItem(out.path()));
    };
    bool written = false;
    // Set after the SideCourse is built, since its constructor resets the services and would wipe
    // this handler. It receives the chooser's rows, keeps those that are ticked and have a
    // session, and leaves the outcome in written for the loop to check.
    gradebook::sideServices().handleExport = [&](const std::vector<gradebook::ChooserRow> &rows, bool) {
        std::vector<gradebook::Lecture *> chosen;
        for (const gradebook::ChooserRow &r : rows)
            if (r.ticked && r.session)
                chosen.push_back(r.session);
        written = open.reports.WroteGenericExport(chosen, QString());
    };
    for (auto _ : state) {
        // The answers are queued before any button is pushed and in the order the dialogs open:
        // first the options, where everything is selected and Export pressed, then the save dialog
        // with its file name.
        fw::ui::ScriptedAnswers answers;
        answers.then([](fw::ui::ModalRun &run) {
            auto *o = dynamic_cast<gradebook::winNewExportOptions *>(run.window);
            o->cmdSelectAll->push();
            run.press(QStringLiteral("Export"));
        });
        answers.then(QStringLiteral("Save"), QStringLiteral("export.csv"));
        gradebook::winChooseSession &chooser = gradebook::winChooseSession::accessor();
        chooser.cmdSelectAll->push();
        // This push has to carry the whole road, both dialogs and the writing included, before it
        // returns, because written is tested right after it.
        chooser.cmdExport->push();
        if (!written)
            state.SkipWithError("the export failed");
    }
    setCounters(state, open);
}
BENCHMARK(BM_ExportRoad)->ArgNames({"students", "sessions"})->Args({1000, 60})->Unit(benchmark::kMillisecond)->Iterations(2);

// The export chooser filled with a course's sessions.
void BM_ChooserListing(benchmark::State &state)
{
    // Just 20 students, so the 500 sessions stay small to generate and load. The sessions are
    // loaded without asking for scores, and that happens outside the timing.
    Course &c = course(20, int(state.range(0)));
    OpenCourse open(c);
    open.sessions.loadSessions();
    SideCourse side(open);
    for (auto _ : state) {
        gradebook::winChooseSession &chooser = gradebook::winChooseSession::accessor();
        benchmark::DoNotOptimize(chooser.lstSessions->listCount());
        chooser.close();
    }
}
BENCHMARK(BM_ChooserListing)->ArgName("sessions")->Arg(500)->Unit(benchmark::kMillisecond);

// The student search: filled, searched, exported.
void BM_Search(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), 60);
    OpenCourse open(c);
    open.open();
    SideCourse side(open);
    // The window's provider captures this list by reference, so it is declared before the window
    // and is destroyed after it.
    const QStringList ids = open.sessions.participants;
    auto w = fw::ui::Window::create<gradebook::winSearch>([&ids] { return ids; });
    // The second argument picks the step that is timed: 0 fills the list, 1 searches it and 2
    // writes the export.
    const int step = int(state.range(1));
    for (auto _ : state) {
        if (step == 0) {
            w->FillData();
        } else if (step == 1) {
            // The list is filled again with the timer paused, so each pass searches the full list
            // and not what the previous search left. S1002 begins 100 of the 1,000 IDs, S100200 to
            // S100299.
            state.PauseTiming();
            w->FillData();
            w->txtSearch->setAlignment(fw::ui::TextAlign::Left);
            w->txtSearch->setText(QStringLiteral("S1002"));
            state.ResumeTiming();
            w->cmdSearch->push();
        } else {
            if (!w->writeExport().ok())
                state.SkipWithError("the export failed");
        }
    }
    // Read once after the last pass, so for the search step it shows the rows that the search left
    // in the list.
    state.counters["rows"] = double(w->lstSearch->listCount());
}
BENCHMARK(BM_Search)->ArgNames({"students", "fill0_search1_export2"})->Args({1000, 0})->Args({1000, 1})->Args({1000, 2})->Unit(benchmark::kMillisecond);

// The course list of the chooser over many course folders (the shared code).
void BM_CourseFolders(benchmark::State &state)
{
    QTemporaryDir classes;
    // Every third folder, starting with the first, has web voting switched on: 334 of 1,000. The
    // others hold just a CMS line.
    for (int i = 0; i < state.range(0); ++i) {
        QDir().mkpath(classes.filePath(QStringLiteral("Course-%1/SessionData").arg(i)));
        (void)fw::writeBytes(fw::FolderItem(classes.filePath(QStringLiteral("Course-%1/SessionData/config.csv").arg(i))),
                             i % 3 ? QByteArray("\"CMS\",\"General\"\r\n") : QByteArray("\"EnableWebVoting\",\"TRUE\"\r\n"));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CourseList::courseRows(fw::FolderItem(classes.path()), {gradebook::ModGeneral::CheckConfigFile}));
}
BENCHMARK(BM_CourseFolders)->ArgName("folders")->Arg(1000)->Unit(benchmark::kMillisecond);

// One drag step of the splitter: between the grade lists (the main window), and with 100
// attached controls.
void BM_SplitterDrag(benchmark::State &state)
{
    // The bar fills the gap between the lists exactly: lstFix ends at 20 + 270 = 290, where the
    // bar starts, and the bar ends at 290 + 7 = 297, where lstGrade starts. The extra canvases
    // start at 297 or further right, so they lie on the bar's right side.
    struct W : fw::ui::Window {
        explicit W(int extra) : Window(fw::ui::FrameKind::Document, 2000, 500)
        {
            add<fw::ui::ListBox>("lstGrade", 297, 122, 366, 277)->setLocks(true, true, true, true);
            add<fw::ui::ListBox>("lstFix", 20, 122, 270, 262);
            bar = add<gradebook::SmartSplitter>("bar", 290, 122, 7, 277);
            bar->MinLimit = 50;
            bar->MinLimitOffset = 50;
            bar->StopAtMinOffset = bar->StopAtMaxOffset = true;
            for (int i = 0; i < extra; ++i)
                others.push_back(add<fw::ui::Canvas>(QStringLiteral("c%1").arg(i), 297 + i, 10, 50, 50));
        }
        gradebook::SmartSplitter *bar;
        std::vector<fw::ui::Canvas *> others;
    };
    auto w = fw::ui::Window::create<W>(int(state.range(0)));
    for (fw::ui::Canvas *c : w->others)
        w->bar->attach(c);
    // The button goes down once, before the loop, and each pass is one move of the same drag.
    w->bar->mouseDown(3, 10);
    int dx = 1;
    for (auto _ : state) {
        w->bar->mouseDrag(3 + dx, 10);
        // The pointer alternates between 4 and 2 around its starting point 3, so every pass is a
        // real move and the bar does not wander towards its limits over many passes.
        dx = -dx;
    }
    state.counters["attached"] = double(w->bar->attachedControls().size());
}
BENCHMARK(BM_SplitterDrag)->ArgName("extra")->Arg(0)->Arg(98)->Unit(benchmark::kMicrosecond);

// The chooser's five translations from a language file of about 1 MB.
void BM_ChooserTranslations(benchmark::State &state)
{
    QTemporaryDir resources;
    QByteArray xml = "<?xml version='1.0' encoding='UTF-8'?><L>";
    // Filler entries are added until the text reaches 1,000,000 bytes. The entries wanted come
    // after them, so a reader going from front to back has to pass the whole filler first.
    for (int i = 0; xml.size() < 1000000; ++i)
        xml += QStringLiteral("<A Name='Other%1'><W Name='w'><C Name='c' Text='some text of a window'/></W></A>").arg(i).toUtf8();
    xml += "<A Name='Global'><W Name='winGlobal'><C Name='cmdChoose' Text='Elegir'/><C Name='cmdExit' Text='Salir'/></W></A>"
           "<A Name='Scorva'><W Name='winDebugOptions' Text='Bienvenido'><C Name='StaticText1' Text='Elija'/>"
           "<C Name='StaticText2' Text='(*)'/></W></A></L>";
    (void)fw::writeBytes(fw::FolderItem(resources.filePath(QStringLiteral("Spanish.xml"))), xml);
    // The resources folder is a setting outside this function. It is set before the loop and
    // cleared after it, because the temporary folder disappears when the function ends.
    gradebook::modLanguage::setResourcesFolder(fw::FolderItem(resources.path()));
    using namespace gradebook::modLanguage;
    for (auto _ : state) {
        // As the chooser applies them: one reading of the file for the five texts.
        const LanguageFile file = LanguageFile::forLanguage("SPANISH", {"Global", ""});
        benchmark::DoNotOptimize(file.translatedText("winGlobal", "cmdChoose", "Choose", "Global"));
        benchmark::DoNotOptimize(file.translatedText("winDebugOptions", "StaticText1", "x"));
        benchmark::DoNotOptimize(file.translatedText("winGlobal", "cmdExit", "Exit", "Global"));
        benchmark::DoNotOptimize(file.windowText("winDebugOptions", "Welcome", "Text"));
        benchmark::DoNotOptimize(file.translatedText("winDebugOptions", "StaticText2", "x"));
    }
    gradebook::modLanguage::setResourcesFolder({});
}
BENCHMARK(BM_ChooserTranslations)->Unit(benchmark::kMillisecond);

} // namespace
