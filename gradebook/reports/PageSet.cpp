// The page set of a report run: every page in order, each written whole and replaced in one
// step.
#include "gradebook/reports/Reports_General.h"

#include "common/session/Lecture.h"

#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <future>
#include <vector>

namespace gradebook {

namespace {

// The votes of the sessions that had let them go, read back together for a whole run and let
// go again once it is over.
class VotesForRun
{
public:
    explicit VotesForRun(const std::vector<Lecture *> &lectures)
    {
        for (Lecture *lecture : lectures) {
            if (lecture && lecture->votesReleased())
                m_released.push_back(lecture);
        }
        Lecture::ensureVotes(m_released);
    }
    ~VotesForRun()
    {
        for (Lecture *lecture : m_released)
            lecture->releaseVotes();
    }
    VotesForRun(const VotesForRun &) = delete;
    VotesForRun &operator=(const VotesForRun &) = delete;

private:
    std::vector<Lecture *> m_released;
};

} // namespace

PageSetResult Reports_General::writePageSet(const fw::FolderItem &courseFolder,
                                            const std::function<void(int page, int total)> &beforePage)
{
    PageSetResult result;
    const fw::FolderItem reports = courseFolder.child(QStringLiteral("Reports"));
    if (!reports.exists()) {
        const fw::IoStatus made = reports.createFolder();
        if (!made.ok()) {
            result.ok = false;
            result.failedFile = reports;
            result.error = made.message();
            return result;
        }
    }
    resetReportDisplayNames();
    // The participants' labels are made once for the run's pages.
    struct KeepLabels
    {
        Reports_General &reports;
        explicit KeepLabels(Reports_General &r) : reports(r) { reports.keepLabels(true); }
        ~KeepLabels() { reports.keepLabels(false); }
    } keepLabels(*this);

    const int n = sessions().sessionCount(true);
    const int total = 2 * n + 3;
    const VotesForRun votes(sessions().lectures());
    const QString course = context().courseName();
    int page = 0;
    // A page goes to disk on a thread of its own while the next one is made. The next page is
    // handed over only once the one before it is written, so the run still stops at the first
    // page that cannot be written and writes none after it.
    std::future<fw::IoStatus> writing;
    fw::FolderItem writingFile;
    qsizetype lastSize = 0;
    const auto written = [&] {
        if (!writing.valid())
            return result.ok;
        const fw::IoStatus status = writing.get();
        if (!status.ok()) {
            result.ok = false;
            result.failedFile = writingFile;
            result.error = status.message();
            return false;
        }
        ++result.pagesWritten;
        return true;
    };
    const auto writePage = [&](const fw::FolderItem &file, const QString &title, const QString &courseName,
                               const std::function<void(QString &)> &body) {
        if (beforePage)
            beforePage(page, total);
        ++page;
        QString text;
        text.reserve(lastSize + lastSize / 8);
        WriteHTMLHeader(text, title, courseName);
        body(text);
        WriteHTMLFooter(text);
        lastSize = text.size();
        if (!written())
            return false;
        writingFile = file;
        writing = std::async(std::launch::async,
                             [file, text = std::move(text)] { return fw::writeBytes(file, fw::encodeUtf8(text)); });
        return true;
    };

    for (int i = 0; i < n; ++i) {
        Lecture *lecture = sessions().session(i);
        if (!lecture)
            continue;
        const fw::FolderItem file = reports.child(QStringLiteral("SessionDetail_%1.html").arg(i + 1));
        if (!writePage(file, QStringLiteral("Student Session ") + sessions().displayName(*lecture, false), course,
                       [&](QString &out) { WriteHTMLStudentSessionReport(out, *lecture, i); }))
            return result;
        context().yield();
    }
    for (int i = 0; i < n; ++i) {
        Lecture *lecture = sessions().session(i);
        if (!lecture)
            continue;
        const fw::FolderItem file = reports.child(QStringLiteral("SessionSummary_%1.html").arg(i + 1));
        if (!writePage(file, QStringLiteral("Session ") + sessions().displayName(*lecture, false) + QStringLiteral(" Summary"),
                       course, [&](QString &out) { WriteHTMLSessionSummary(out, *lecture, i); }))
            return result;
        context().yield();
    }
    if (!writePage(courseFolder.child(QStringLiteral("Term_Summary.html")), QStringLiteral("Term Summary"), QString(),
                   [&](QString &out) { WriteHTMLTermSummaryReport(out); }))
        return result;
    if (!writePage(courseFolder.child(QStringLiteral("Student_Voting_Data.html")), QStringLiteral("Student Voting Data"),
                   QString(), [&](QString &out) { WriteHTMLStudentVotingReport(out); }))
        return result;
    if (writePage(reports.child(QStringLiteral("StudentTermReport.html")), QStringLiteral("Student Term"), course,
                  [&](QString &out) { WriteHTMLStudentTermReport(out); }))
        written();
    return result;
}

bool Reports_General::writeReports()
{
    GradebookContext &ctx = context();
    ctx.progressShow();
    const PageSetResult result = writePageSet(ctx.rootFolder(), [&ctx](int page, int total) {
        ctx.progressValue(QStringLiteral("Writing Reports..."), page, total);
    });
    if (!result.ok) {
        // The message names the file while the run's progress is still up; then it ends.
        if (ctx.ui.showFileInUse)
            ctx.ui.showFileInUse(result.failedFile);
        ctx.progressClose();
        return false;
    }
    if (ctx.ui.redrawMain)
        ctx.ui.redrawMain();
    ctx.progressClose();
    return true;
}

} // namespace gradebook
