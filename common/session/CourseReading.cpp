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
#include <thread>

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

// The course's registration lookup, asked by one thread at a time.
class LockedRegistration : public session::RegistrationLookup
{
public:
    explicit LockedRegistration(const session::RegistrationLookup *lookup) : m_lookup(lookup) {}
    QString studentForRemote(const QString &remote) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lookup ? m_lookup->studentForRemote(remote) : QString();
    }
    QStringList remotesForStudent(const QString &student) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lookup ? m_lookup->remotesForStudent(student) : QStringList();
    }

private:
    const session::RegistrationLookup *m_lookup;
    mutable std::mutex m_mutex;
};

// What one file's reading left in its private context.
struct Reading
{
    session::SessionContext context;
    std::unique_ptr<Lecture> lecture;
    int beeps = 0;
};

} // namespace

void Lecture::adoptContext(session::SessionContext &context)
{
    rebindContext(context);
    for (const auto &p : polls)
        p->rebindContext(context);
}

std::vector<std::unique_ptr<Lecture>> Lecture::readSessions(session::SessionContext &context, const QStringList &ids,
                                                            const std::function<void(int, int)> &progress,
                                                            int threads)
{
    const int total = int(ids.size());
    std::vector<std::unique_ptr<Lecture>> lectures;
    if (total == 0)
        return lectures;
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    threads = std::min(threads, total);

    // The folders are found (and made) here, once, and each reading starts from them.
    (void)lectureLogsFolder(context);
    SettingsSnapshot settings(context);
    LockedRegistration registration(context.registration);
    std::vector<Reading> readings(static_cast<size_t>(total));
    for (Reading &reading : readings) {
        reading.context.rootFolder = context.rootFolder;
        reading.context.folders = context.folders;
        reading.context.keepsBackupCopy = context.keepsBackupCopy;
        reading.context.settings = [&settings](const QString &key) { return settings.value(key); };
        reading.context.registration = &registration;
        reading.context.beep = [&reading]() { ++reading.beeps; };
    }

    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    auto work = [&]() {
        for (int i = next++; i < total; i = next++) {
            Reading &reading = readings[size_t(i)];
            reading.lecture = std::make_unique<Lecture>(reading.context, ids.at(i));
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            finished.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    int shown = -1;
    for (;;) {
        int now;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done != shown; });
            now = done;
        }
        if (now != shown && progress)
            progress(now, total);
        shown = now;
        if (now == total)
            break;
    }
    for (std::thread &thread : pool)
        thread.join();

    // Joined in the order of the IDs, as one-by-one reading would have left the context.
    lectures.reserve(size_t(total));
    for (Reading &reading : readings) {
        for (const QString &label : reading.context.uniqueResponses.list())
            context.uniqueResponses.add(label);
        if (!reading.context.runAlternateRemoteIdProcess)
            context.runAlternateRemoteIdProcess = false;
        for (int b = 0; b < reading.beeps && context.beep; ++b)
            context.beep();
        reading.lecture->adoptContext(context);
        lectures.push_back(std::move(reading.lecture));
    }
    return lectures;
}

} // namespace gradebook
