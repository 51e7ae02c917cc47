// The page set of a report run: every page in order, each written whole and replaced in one
// step.
#include "gradebook/reports/Reports_General.h"

#include "common/session/Lecture.h"

#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace gradebook {

namespace {

// The votes of the sessions that had let them go, read back for a whole run and let go again
// once its pages are made. Workers of their own read them in the order of the pages, so that
// the first pages are made while the later sessions are read; a page waits only for its own
// session.
class VotesForRun
{
public:
    explicit VotesForRun(const std::vector<Lecture *> &lectures)
    {
        for (Lecture *lecture : lectures) {
            if (lecture && lecture->votesReleased()) {
                m_place.emplace(lecture, m_released.size());
                m_released.push_back(lecture);
            }
        }
        m_in.assign(m_released.size(), false);
        const size_t workers =
            std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u), m_released.size());
        for (size_t w = 0; w < workers; ++w)
            m_readers.emplace_back([this] { read(); });
    }
    ~VotesForRun() { letGo(); }
    VotesForRun(const VotesForRun &) = delete;
    VotesForRun &operator=(const VotesForRun &) = delete;

    // Lets the votes go again (once every page is made; the last ones may still be written).
    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        for (std::thread &reader : m_readers)
            reader.join();
        m_readers.clear();
        for (Lecture *lecture : m_released)
            lecture->releaseVotes();
        m_released.clear();
        m_place.clear();
        m_in.clear();
        m_inCount = 0;
    }
    // Waits until the session's votes are in (a failed reading is thrown here).
    void waitFor(const Lecture *lecture)
    {
        const auto place = m_place.find(lecture);
        if (place == m_place.end())
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_in[place->second] || m_failure; });
        if (!m_in[place->second])
            std::rethrow_exception(m_failure);
    }
    // Waits until every session's votes are in.
    void waitForAll()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_inCount == m_released.size() || m_failure; });
        if (m_inCount != m_released.size())
            std::rethrow_exception(m_failure);
    }
    // Whether every session's votes are in; until then nothing else may touch the sessions
    // still being read (the program's events wait).
    bool allIn()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inCount == m_released.size();
    }

private:
    void read()
    {
        for (;;) {
            const size_t i = m_next++;
            if (i >= m_released.size())
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop || m_failure)
                    return;
            }
            try {
                m_released[i]->ensureVotes();
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_failure)
                    m_failure = std::current_exception();
                m_changed.notify_all();
                return;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_in[i] = true;
            ++m_inCount;
            m_changed.notify_all();
        }
    }

    std::vector<Lecture *> m_released;
    std::unordered_map<const Lecture *, size_t> m_place;
    std::vector<bool> m_in; // per session: its votes are in
    size_t m_inCount = 0;
    std::atomic<size_t> m_next{0};
    std::vector<std::thread> m_readers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

// Writes the pages handed over, in that order, on a thread of its own while the next ones are
// made. After a page that cannot be written it writes none of the rest.
class PageWriter
{
public:
    PageWriter() : m_thread([this] { run(); }) {}
    ~PageWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PageWriter(const PageWriter &) = delete;
    PageWriter &operator=(const PageWriter &) = delete;

    // Hands a page over (waiting while several wait to be written); false once a page could
    // not be written.
    bool hand(const fw::FolderItem &file, QString text)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_failed || m_waiting.size() < kWaiting; });
        if (m_failed)
            return false;
        m_waiting.push_back(Page{file, std::move(text)});
        m_changed.notify_all();
        return true;
    }
    // Waits until every page handed over is written, or one could not be; adds the outcome
    // to the result.
    void finish(PageSetResult &result)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_failed || (m_waiting.empty() && !m_busy); });
        result.pagesWritten = m_written;
        if (m_failed) {
            result.ok = false;
            result.failedFile = m_failedFile;
            result.error = m_error;
        }
    }

private:
    static constexpr size_t kWaiting = 4;
    struct Page
    {
        fw::FolderItem file;
        QString text;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_closed || !m_waiting.empty(); });
            if (m_waiting.empty())
                return; // closed
            Page page = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_busy = true;
            m_changed.notify_all();
            lock.unlock();
            const fw::IoStatus status = fw::writeBytes(page.file, fw::encodeUtf8(page.text));
            page.text = QString();
            lock.lock();
            m_busy = false;
            if (status.ok()) {
                ++m_written;
            } else {
                m_failed = true;
                m_failedFile = page.file;
                m_error = status.message();
                m_waiting.clear();
            }
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Page> m_waiting;
    bool m_busy = false;
    bool m_closed = false;
    bool m_failed = false;
    int m_written = 0;
    fw::FolderItem m_failedFile;
    QString m_error;
    std::thread m_thread; // last: it starts once the rest is made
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
    VotesForRun votes(sessions().lectures());
    const QString course = context().courseName();
    int page = 0;
    PageWriter writer;
    qsizetype lastSize = 0;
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
        return writer.hand(file, std::move(text));
    };
    const auto yield = [&] {
        if (votes.allIn())
            context().yield();
    };

    bool ok = true;
    for (int i = 0; ok && i < n; ++i) {
        Lecture *lecture = sessions().session(i);
        if (!lecture)
            continue;
        votes.waitFor(lecture);
        const fw::FolderItem file = reports.child(QStringLiteral("SessionDetail_%1.html").arg(i + 1));
        ok = writePage(file, QStringLiteral("Student Session ") + sessions().displayName(*lecture, false), course,
                       [&](QString &out) { WriteHTMLStudentSessionReport(out, *lecture, i); });
        yield();
    }
    votes.waitForAll();
    for (int i = 0; ok && i < n; ++i) {
        Lecture *lecture = sessions().session(i);
        if (!lecture)
            continue;
        const fw::FolderItem file = reports.child(QStringLiteral("SessionSummary_%1.html").arg(i + 1));
        ok = writePage(file, QStringLiteral("Session ") + sessions().displayName(*lecture, false) + QStringLiteral(" Summary"),
                       course, [&](QString &out) { WriteHTMLSessionSummary(out, *lecture, i); });
        yield();
    }
    ok = ok && writePage(courseFolder.child(QStringLiteral("Term_Summary.html")), QStringLiteral("Term Summary"), QString(),
                         [&](QString &out) { WriteHTMLTermSummaryReport(out); });
    ok = ok && writePage(courseFolder.child(QStringLiteral("Student_Voting_Data.html")), QStringLiteral("Student Voting Data"),
                         QString(), [&](QString &out) { WriteHTMLStudentVotingReport(out); });
    ok = ok && writePage(reports.child(QStringLiteral("StudentTermReport.html")), QStringLiteral("Student Term"), course,
                         [&](QString &out) { WriteHTMLStudentTermReport(out); });
    votes.letGo();
    writer.finish(result);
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
