// Roll call with a class of 500: building a page, a press, and the per-second step.
#include "instructor/registration/RollCall.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

// An in-memory class for the roll call model. The services capture this, so the object has to
// outlive the model and must not be moved.
struct Class500
{
    QStringList ids;
    QHash<QString, QString> names;
    QHash<QString, QString> term; // remote -> student
    QHash<QString, QString> byStudent;
    // Time stands still unless a benchmark adds to it; 60 ticks make one second.
    std::int32_t ticks = 1000;

    Class500()
    {
        for (int i = 0; i < 500; ++i) {
            // Padded to four digits, so student 7 is S0007.
            const QString id = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
            ids << id;
            names.insert(id, QStringLiteral("Family%1 Given%1").arg(i));
        }
    }
    registration::RollCallModel::Services services()
    {
        registration::RollCallModel::Services s;
        s.studentCount = [this] { return int(ids.size()); };
        s.studentID = [this](int i) { return ids.at(i); };
        s.familyName = [this](const QString &id) { return names.value(id).section(QLatin1Char(' '), 0, 0); };
        s.givenName = [this](const QString &id) { return names.value(id).section(QLatin1Char(' '), 1); };
        // One less than the number still unbound: 499 at the start, and -1 once all 500 have a
        // remote.
        s.remainingStudentsToRegister = [this] { return int(ids.size() - byStudent.size()) - 1; };
        s.remoteForStudent = [this](const QString &id) { return byStudent.value(id); };
        s.studentForRemote = [this](const QString &r) { return term.value(r); };
        // Both maps change together, so a lookup from either side finds the new pair.
        s.updateRemote = [this](const QString &r, const QString &id) {
            term.insert(r, id);
            byStudent.insert(id, r);
        };
        // take removes the remote and returns its student, whose reverse entry goes with it. An
        // unknown remote yields an empty id, which matches nobody.
        s.freeRemote = [this](const QString &r) { byStudent.remove(term.take(r)); };
        s.setting = [](const QString &, const QString &d) { return d; };
        s.studentNamePreference = [](const QString &id) { return id; };
        s.ticks = [this] { return ticks; };
        return s;
    }
};

void PageFill(benchmark::State &state)
{
    Class500 c;
    registration::RollCallModel m(c.services());
    for (auto _ : state)
        m.FillList();
}
BENCHMARK(PageFill);

// A first-letter press from an unregistered remote, the page rebuilt between presses.
void FirstLetterPress(benchmark::State &state)
{
    Class500 c;
    registration::RollCallModel m(c.services());
    m.startCountdown();
    m.FillList();
    // Counts up so that each press comes from a new remote: #00000001, then #00000002, in
    // hexadecimal.
    int remote = 1;
    for (auto _ : state) {
        c.ticks += 60;
        m.processVote(1, QStringLiteral("#%1").arg(remote++, 8, 16, QLatin1Char('0')));
        // Rebuilding the page is kept out of the time, leaving the press alone.
        state.PauseTiming();
        m.FillList();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstLetterPress);

// The result is an average over plain countdown steps and those that turn the page when the time
// runs out.
void EachSecondStep(benchmark::State &state)
{
    Class500 c;
    registration::RollCallModel m(c.services());
    m.startCountdown();
    m.FillList();
    for (auto _ : state) {
        // Moved on before the call, so that the model finds a full second elapsed at every step.
        c.ticks += 60;
        m.tmrBlink_Action();
    }
}
BENCHMARK(EachSecondStep);

} // namespace

BENCHMARK_MAIN();
