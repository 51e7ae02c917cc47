// Reading a course's session files on a pool of worker threads (the gradebook opening a
// course): each file is read into its own objects with a private context, then the records
// join the program's context on the calling thread.
#include "common/session/Lecture.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace gradebook {

namespace {

// The settings a session read asks for, read on the calling thread before the workers start.
const char *const kSettingsOfReading[] = {"ParticipationRequirement", "ParticipationPoints", "PerformanceAnyChoice",
                                          "PerformanceCorrectChoice", "SessionPoints", "PerformanceMaxPoints"};

// The course's settings as they were when the reading began; a key not taken beforehand is
// asked of the course's reader under the lock.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(const session::SessionContext &context)
        : m_context(&context)
    {
        for (const char *key : kSettingsOfReading) {
            const QString name = QString::fromLatin1(key);
            m_values.insert(name, context.setting(name));
        }
    }
    std::optional<QString> value(const QString &key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_values.constFind(key);
        if (it != m_values.constEnd())
            return *it;
        const std::optional<QString> read = m_context->setting(key);
        m_values.insert(key, read);
        return read;
    }

private:
    const session::SessionContext *m_context;
    std::mutex m_mutex;
    QHash<QString, std::optional<QString>> m_values;
};

// The course's registration lookup, asked by one thread at a time. The registrations do not
// change while a course is read, so each remote and student is asked of the course once and
// its answer kept for the other files.
class LockedRegistration : public session::RegistrationLookup
{
public:
    explicit LockedRegistration(const session::RegistrationLookup *lookup) : m_lookup(lookup) {}
    QString studentForRemote(const QString &remote) const override
    {
        return answer(m_students, remote, [this](const QString &key) {
            return m_lookup ? m_lookup->studentForRemote(key) : QString();
        });
    }
    QStringList remotesForStudent(const QString &student) const override
    {
        return answer(m_remotes, student, [this](const QString &key) {
            return m_lookup ? m_lookup->remotesForStudent(key) : QStringList();
        });
    }

private:
    template <class Value, class Ask>
    Value answer(QHash<QString, Value> &known, const QString &key, const Ask &ask) const
    {
        // The workers ask alike in step (the files list the same remotes), so the lock is
        // held briefly and handed on by spinning rather than by sleeping.
        SpinGuard guard(m_busy);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
        Value value = ask(key);
        known.insert(key, value);
        return value;
    }

    class SpinGuard
    {
    public:
        explicit SpinGuard(std::atomic<bool> &busy) : m_busy(busy)
        {
            for (int spins = 0;; ++spins) {
                if (!m_busy.load(std::memory_order_relaxed) && !m_busy.exchange(true, std::memory_order_acquire))
                    return;
                if (spins >= 4096)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                else if (spins >= 64)
                    std::this_thread::yield();
            }
        }
        ~SpinGuard() { m_busy.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> &m_busy;
    };

    const session::RegistrationLookup *m_lookup;
    mutable std::atomic<bool> m_busy{false};
    mutable QHash<QString, QString> m_students;
    mutable QHash<QString, QStringList> m_remotes;
};

// One worker's own copies of the answers it has had from the course's lookup, so that the
// remotes of its next files are looked up without the lock (and without touching the
// texts the other workers hold). Each remote and student the worker has met is numbered once
// by its exact text (a compact table, as a large class asks on every line of every file).
class WorkerRegistration : public session::RegistrationLookup
{
public:
    explicit WorkerRegistration(const LockedRegistration &course) : m_course(&course) {}
    QString studentForRemote(const QString &remote) const override
    {
        std::optional<QString> &known = slotOf(m_students, m_remoteIds.intern(remote));
        if (!known)
            known = own(m_course->studentForRemote(remote));
        return *known;
    }
    QStringList remotesForStudent(const QString &student) const override
    {
        std::optional<QStringList> &known = slotOf(m_remotes, m_studentIds.intern(student));
        if (!known) {
            QStringList remotes = m_course->remotesForStudent(student);
            for (QString &remote : remotes)
                remote = own(remote);
            known = std::move(remotes);
        }
        return *known;
    }

private:
    // (Kept once for the program's life, without a count: the answers are copied into every
    // session's records and scores.)
    static QString own(const QString &text)
    {
        if (text.isNull())
            return text;
        const QString kept = Lecture::lastingText(text);
        return kept.constData() != text.constData() ? kept : QString(text.constData(), text.size());
    }
    template <class Value>
    static std::optional<Value> &slotOf(std::vector<std::optional<Value>> &answers, int id)
    {
        if (size_t(id) >= answers.size())
            answers.resize(size_t(id) + 1);
        return answers[size_t(id)];
    }

    const LockedRegistration *m_course;
    // Each text met numbered once (exactly as written; 0: the empty text), and the answer
    // had for each number.
    mutable session::TextPool m_remoteIds;
    mutable std::vector<std::optional<QString>> m_students;
    mutable session::TextPool m_studentIds;
    mutable std::vector<std::optional<QStringList>> m_remotes;
};

// What one file's reading left in its private context: the record, its failure, and what it
// asked the program to show, log or sound, in order.
struct Reading
{
    session::SessionContext context;
    std::unique_ptr<Lecture> lecture;
    std::exception_ptr failure;
    std::vector<std::function<void(session::SessionContext &)>> notices;
};

} // namespace

void Lecture::adoptContext(session::SessionContext &context)
{
    rebindContext(context);
    for (const auto &p : polls)
        p->rebindContext(context);
}

void Lecture::ensureVotes(const std::vector<Lecture *> &lectures, int threads)
{
    std::vector<Lecture *> released;
    for (Lecture *lecture : lectures) {
        if (lecture && lecture->votesReleased())
            released.push_back(lecture);
    }
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    threads = std::min(threads, int(released.size()));
    if (threads <= 1) {
        for (Lecture *lecture : released)
            lecture->ensureVotes();
        return;
    }
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t i = next++; i < released.size(); i = next++) {
            try {
                released[i]->ensureVotes();
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<std::unique_ptr<Lecture>> Lecture::readSessions(session::SessionContext &context, const QStringList &ids,
                                                            const std::function<void(int, int)> &progress,
                                                            int threads)
{
    std::vector<ReadResult> results = readSessionFiles(context, ids, progress, {}, threads);
    std::vector<std::unique_ptr<Lecture>> lectures;
    lectures.reserve(results.size());
    for (ReadResult &result : results) {
        if (result.failure)
            std::rethrow_exception(result.failure);
        lectures.push_back(std::move(result.lecture));
    }
    return lectures;
}

std::vector<Lecture::ReadResult> Lecture::readSessionFiles(session::SessionContext &context, const QStringList &ids,
                                                           const std::function<void(int, int)> &progress,
                                                           const Maker &make, int threads)
{
    const int total = int(ids.size());
    std::vector<ReadResult> results;
    if (total == 0)
        return results;
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    threads = std::min(threads, total);

    // The folders are found (and made) here, once, and each reading starts from them.
    (void)lectureLogsFolder(context);
    SettingsSnapshot settings(context);
    LockedRegistration registration(context.registration);
    std::vector<Reading> readings(static_cast<size_t>(total));
    for (Reading &reading : readings) {
        // Each reading holds the course folder itself: the open course is not asked from
        // another thread.
        reading.context.rootFolder = context.courseFolder();
        reading.context.folders = context.courseFolders();
        reading.context.keepsBackupCopy = context.keepsBackupCopy;
        reading.context.settings = [&settings](const QString &key) { return settings.value(key); };
        reading.context.beep = [&reading]() {
            reading.notices.emplace_back([](session::SessionContext &c) {
                if (c.beep)
                    c.beep();
            });
        };
        reading.context.showMessage = [&reading](const QString &text) {
            reading.notices.emplace_back([text](session::SessionContext &c) { c.message(text); });
        };
        // Passed on to the program's log only: a reading writes nothing, so nothing it logs is lost.
        reading.context.logError = [&reading](const QString &line) {
            reading.notices.emplace_back([line](session::SessionContext &c) { c.error(line); });
        };
    }

    std::vector<std::unique_ptr<WorkerRegistration>> registrations;
    for (int t = 0; t < threads; ++t)
        registrations.push_back(std::make_unique<WorkerRegistration>(registration));

    std::atomic<int> next{0};
    int done = 0;
    std::mutex mutex;
    std::condition_variable finished;
    auto work = [&](int worker) {
        for (int i = next++; i < total; i = next++) {
            Reading &reading = readings[size_t(i)];
            reading.context.registration = registrations[size_t(worker)].get();
            try {
                reading.lecture = make ? make(reading.context, ids.at(i))
                                       : std::make_unique<Lecture>(reading.context, ids.at(i));
            } catch (...) {
                reading.lecture.reset();
                reading.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            finished.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, t);
    // A failure of the progress callback stops the handing out of files and passes on once
    // the workers are done.
    std::exception_ptr progressFailure;
    int shown = -1;
    for (;;) {
        int now;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done != shown; });
            now = done;
        }
        if (now != shown && progress && !progressFailure) {
            try {
                progress(now, total);
            } catch (...) {
                progressFailure = std::current_exception();
                next = total;
            }
        }
        shown = now;
        if (now == total || (progressFailure && next >= total))
            break;
    }
    for (std::thread &thread : pool)
        thread.join();
    if (progressFailure)
        std::rethrow_exception(progressFailure);

    // Joined in the order of the IDs, as one-by-one reading would have left the context.
    results.reserve(size_t(total));
    for (Reading &reading : readings) {
        for (const QString &label : reading.context.uniqueResponses.list())
            context.uniqueResponses.add(label);
        if (!reading.context.runAlternateRemoteIdProcess)
            context.runAlternateRemoteIdProcess = false;
        for (const auto &notice : reading.notices)
            notice(context);
        if (reading.lecture)
            reading.lecture->adoptContext(context);
        results.push_back(ReadResult{std::move(reading.lecture), reading.failure});
    }
    return results;
}

} // namespace gradebook
