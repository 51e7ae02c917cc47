// The page set of a report run: every page in order, each written whole and replaced in one
// step.
#include "gradebook/reports/Reports_General.h"

#include "common/session/Lecture.h"

#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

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

    const int n = sessions().sessionCount(true);
    const int total = 2 * n + 3;
    const VotesForRun votes(sessions().lectures());
    const QString course = context().courseName();
    int page = 0;
    const auto writePage = [&](const fw::FolderItem &file, const QString &title, const QString &courseName,
                               const std::function<void(QString &)> &body) {
        if (beforePage)
            beforePage(page, total);
        ++page;
        QString text;
        WriteHTMLHeader(text, title, courseName);
        body(text);
        WriteHTMLFooter(text);
        const fw::IoStatus status = fw::writeBytes(file, fw::encodeUtf8(text));
        if (!status.ok()) {
            result.ok = false;
            result.failedFile = file;
            result.error = status.message();
            return false;
        }
        ++result.pagesWritten;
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
    writePage(reports.child(QStringLiteral("StudentTermReport.html")), QStringLiteral("Student Term"), course,
              [&](QString &out) { WriteHTMLStudentTermReport(out); });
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
