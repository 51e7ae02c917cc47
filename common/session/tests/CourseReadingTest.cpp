// A course's sessions read on worker threads leave the same records, scores and program
// state as reading them one by one.
#include "GeneratedSessions.h"
#include "SessionTestSupport.h"

#include "common/session/Lecture.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"

namespace {

// Reads the generated golden gradebook sessions as one course, once serially and once through the
// worker-thread calls, and compares the two. copyGeneratedSessions() fills the course folder
// first, and the IDs it returns drive each reading. The first test snapshots the context after the
// serial pass and gives the pooled pass a fresh context, so that labels, flags and registration
// lookups can be compared between them. The second test swaps in its own per-file reader, to see
// where failures, null results and notices end up. The last one covers an empty list.
class CourseReadingTest : public sessiontest::CourseFixture
{
protected:
    // Every generated gradebook session as one course, under IDs in date order.
    QStringList copyGeneratedSessions()
    {
        // The numbering has to run from 0 without a gap, because the loop ends at the first
        // missing file. Seed 3 reads gb-03.csv and writes L1301151003.csv, the ID for 15 January
        // 2013, 10:03; the last two digits are minutes, so the scheme holds up to seed 59.
        QStringList ids;
        const QString folder = QStringLiteral(TEST_DATA_DIR "/generated");
        for (int seed = 0; generated::goldenExists(folder, QStringLiteral("gb-%1.csv").arg(seed, 2, 10, QLatin1Char('0')));
             ++seed) {
            const QString id = QStringLiteral("L13011%1").arg(51000 + seed);
            writeSessionFile(id + QStringLiteral(".csv"),
                             generated::readGolden(folder, QStringLiteral("gb-%1.csv").arg(seed, 2, 10, QLatin1Char('0'))));
            ids.append(id);
        }
        return ids;
    }

    // Holds the wall clock at one moment for the whole test, so a value taken from the clock can't
    // differ between the two readings.
    fw::ScopedVirtualClock clock{fw::VirtualClock::defaultStartMicroseconds,
                                 fw::Date(2013, 1, 15, 10, 30, 0).totalSeconds()};
};

TEST_F(CourseReadingTest, WorkersLeaveWhatOneByOneReadingLeaves)
{
    // A session takes its participation points from the settings when it is constructed, so these
    // must be set before the first one is read.
    settings.insert(QStringLiteral("PerformanceAnyChoice"), QStringLiteral("1"));
    settings.insert(QStringLiteral("ParticipationPoints"), QStringLiteral("2"));
    registration.add(QStringLiteral("#01929201"), QStringLiteral("S1"));
    const QStringList ids = copyGeneratedSessions();
    ASSERT_GE(ids.size(), 10);
    // Every third remote of the course registered besides, each to a student of its own: the
    // workers keep the course's answers per remote and student.
    {
        // The probe reads in a context of its own, so the labels it gathers don't end up in the
        // context whose state is compared below.
        session::SessionContext probe;
        probe.rootFolder = context.rootFolder;
        int n = 0;
        for (const QString &id : ids) {
            const gradebook::Lecture read(probe, id);
            for (const QString &remote : read.participants.list()) {
                // The count goes up for each participant of each file, registered or not, because
                // the increment stands first in the condition. The third participant met becomes
                // R3 and the sixth R6; if the sixth already has a student, R6 is skipped.
                if (++n % 3 == 0 && registration.studentForRemote(remote).isEmpty())
                    registration.add(remote, QStringLiteral("R%1").arg(n));
            }
        }
        ASSERT_GE(n, 30);
    }

    std::vector<std::unique_ptr<gradebook::Lecture>> oneByOne;
    for (const QString &id : ids)
        oneByOne.push_back(std::make_unique<gradebook::Lecture>(context, id));
    // Copied as soon as the serial pass ends, before the scoring further down works on the same
    // context.
    const QStringList labels = context.uniqueResponses.list();
    const bool aliasPass = context.runAlternateRemoteIdProcess;

    // The course's registrations are asked once for each remote or student, whatever the
    // number of files naming it.
    struct Counting : session::RegistrationLookup
    {
        const session::RegistrationLookup *inner = nullptr;
        // Mutable because the lookup methods that count are const.
        mutable QHash<QString, int> asked;
        QString studentForRemote(const QString &remote) const override
        {
            // The prefix keeps a remote and a student with the same text apart. A key not seen
            // before starts at 0, so a first question leaves 1.
            ++asked[QStringLiteral("remote ") + remote];
            return inner->studentForRemote(remote);
        }
        QStringList remotesForStudent(const QString &student) const override
        {
            ++asked[QStringLiteral("student ") + student];
            return inner->remotesForStudent(student);
        }
    } counting;
    counting.inner = context.registration;
    // Starts with no labels, so whatever uniqueResponses holds afterwards came from the pooled
    // reading alone.
    session::SessionContext other;
    other.rootFolder = context.rootFolder;
    other.settings = context.settings;
    other.registration = &counting;
    std::vector<int> seen;
    auto pooled = gradebook::Lecture::readSessions(
        other, ids, [&](int done, int total) {
            EXPECT_EQ(total, ids.size());
            seen.push_back(done);
        },
        4);

    ASSERT_EQ(pooled.size(), oneByOne.size());
    // Without a single lookup the loop below would pass with nothing checked.
    EXPECT_FALSE(counting.asked.isEmpty());
    for (auto it = counting.asked.constBegin(); it != counting.asked.constEnd(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // The pooled sessions refer to this context, so from here their scoring asks the same
    // registrations as the serial ones, without the counter.
    other.registration = context.registration;
    EXPECT_EQ(other.uniqueResponses.list(), labels);
    EXPECT_EQ(other.runAlternateRemoteIdProcess, aliasPass);
    ASSERT_FALSE(seen.empty());
    // Progress may repeat a number but not go back, and it has to end on the full count.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), ids.size());
    for (size_t i = 0; i < pooled.size(); ++i) {
        // Each session must belong to the caller's context, not to one that served only during the
        // reading.
        EXPECT_EQ(&pooled[i]->context(), &other);
        EXPECT_EQ(pooled[i]->sumScore(), oneByOne[i]->sumScore()) << ids.at(int(i)).toStdString();
        EXPECT_EQ(pooled[i]->score(QStringLiteral("S1"), -1), oneByOne[i]->score(QStringLiteral("S1"), -1));
        EXPECT_EQ(pooled[i]->multipleDaviderInfo, oneByOne[i]->multipleDaviderInfo);
        // Flattens the scores to lines such as "#00000101=S1:2.5+2", so one list comparison covers
        // order, student and points. QString::number keeps six significant digits here.
        const auto scores = [](gradebook::Lecture &lecture) {
            QStringList out;
            for (const gradebook::Lecture::ParticipantScore &entry : lecture.participantScores())
                out.append(entry.remote + QLatin1Char('=') + entry.student + QLatin1Char(':')
                           + QString::number(entry.score) + QLatin1Char('+') + QString::number(entry.partPoints));
            return out;
        };
        EXPECT_EQ(scores(*pooled[i]), scores(*oneByOne[i])) << ids.at(int(i)).toStdString();
        EXPECT_EQ(pooled[i]->sessionText(), oneByOne[i]->sessionText()) << ids.at(int(i)).toStdString();
    }
}

TEST_F(CourseReadingTest, FailuresStayWithTheirFileAndNoticesArriveInOrder)
{
    const QStringList ids = copyGeneratedSessions();
    ASSERT_GE(ids.size(), 6);
    QStringList shown;
    QStringList logged;
    context.showMessage = [&](const QString &text) { shown.append(text); };
    context.logError = [&](const QString &line) { logged.append(line); };
    auto results = gradebook::Lecture::readSessionFiles(
        context, ids, {},
        [&](session::SessionContext &c, const QString &id) -> std::unique_ptr<gradebook::Lecture> {
            // Both notices go out before the throw and the null return, so they are expected from
            // those two files as well.
            c.message(id);
            c.error(QStringLiteral("log ") + id);
            if (id == ids.at(2))
                throw std::runtime_error("broken");
            if (id == ids.at(4))
                return nullptr;
            return std::make_unique<gradebook::Lecture>(c, id);
        },
        3);
    ASSERT_EQ(results.size(), size_t(ids.size()));
    EXPECT_EQ(shown, ids);
    ASSERT_EQ(logged.size(), ids.size());
    // Only the number of log lines and the last of them are compared; the full order is checked on
    // the messages above.
    EXPECT_EQ(logged.back(), QStringLiteral("log ") + ids.back());
    for (int i = 0; i < ids.size(); ++i) {
        // Index 2 has a failure and no session, index 4 has neither, and the others have a session
        // and no failure.
        EXPECT_EQ(bool(results[size_t(i)].failure), i == 2) << i;
        EXPECT_EQ(bool(results[size_t(i)].lecture), i != 2 && i != 4) << i;
        if (results[size_t(i)].lecture) {
            EXPECT_EQ(&results[size_t(i)].lecture->context(), &context);
        }
    }
    // The plain form passes the failure on.
    EXPECT_THROW(gradebook::Lecture::readSessions(context, ids, [](int, int) { throw std::runtime_error("stop"); }, 2),
                 std::runtime_error);
}

TEST_F(CourseReadingTest, NoSessionsNoWork)
{
    // Stays 0 only if an empty course doesn't report even a closing "0 of 0".
    int calls = 0;
    EXPECT_TRUE(gradebook::Lecture::readSessions(context, {}, [&](int, int) { ++calls; }).empty());
    EXPECT_EQ(calls, 0);
}

} // namespace
