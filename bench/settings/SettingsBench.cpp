// The settings window offscreen with every bound key stored and a 200-question demographic
// pool: opening it (aim under 100 ms) beside reading "Config.csv" and "Demographics.xml"
// alone, and "Set for Course" (aim under 50 ms) beside the store's save and the pool's write.
#include "common/base/Preferences.h"
#include "framework/io/FileData.h"
#include "instructor/settings/SettingsModel.h"
#include "instructor/settings/frmPrefs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Course
{
    QTemporaryDir dir;
    fw::FolderItem root{dir.path()};
    fw::FolderItem config = root.child("SessionData").child("Config.csv");
    fw::FolderItem pool = DemographicPool::questionListFile(root);

    Course()
    {
        (void)root.child("SessionData").createFolder();
        QByteArray text;
        for (const SettingsModel::FieldBinding &f : SettingsModel::boundFields())
            text += "\"" + f.key.toUtf8() + "\",\"" + f.defaultValue.toUtf8() + "\"\r\n";
        for (const SettingsModel::RadioGroup &g : SettingsModel::radioGroups())
            text += "\"" + g.key.toUtf8() + "\",\"" + g.defaultValue.toUtf8() + "\"\r\n";
        (void)fw::writeBytes(config, text);
        DemographicPool questions;
        for (int i = 0; i < 200; ++i) {
            DemographicQuestion q = questions.newRow();
            q.cells[DemographicColumns::iColTitle] = QStringLiteral("Question %1").arg(i);
            q.cells[DemographicColumns::iColDescrip] = QStringLiteral("Which one?{/n}Choose");
            for (int c = DemographicColumns::iColA; c <= DemographicColumns::iColE; ++c)
                q.cells[std::size_t(c)] = QStringLiteral("Answer %1").arg(c);
            q.cells[DemographicColumns::iColA_Votes] = QStringLiteral("1A2B3C4D,2B3C4D5E,3C4D5E6F");
            (i % 4 ? questions.available : questions.selected).push_back(q);
        }
        (void)questions.save(pool, QStringLiteral("00:30"));
        const fw::FolderItem cfg = config;
        Preferences::configure(Preferences::SettingsProfile::instructor(), [cfg] { return cfg; });
        frmPrefs::Services &s = frmPrefs::services();
        const fw::FolderItem course = root;
        s.courseFolder = [course] { return course; };
        s.programFolder = [course] { return course; };
        s.showOpener = [] {};
    }
};

Course &course()
{
    static Course c;
    return c;
}

void BM_OpenSettingsWindow(benchmark::State &state)
{
    course();
    for (auto _ : state) {
        Preferences::store().PrefsRevert();
        auto w = fw::ui::Window::create<frmPrefs>();
        benchmark::DoNotOptimize(w->lstAvailable->listCount());
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_ReadConfig(benchmark::State &state)
{
    course();
    for (auto _ : state) {
        Preferences::store().PrefsRevert();
        benchmark::DoNotOptimize(Preferences::store().PrefsDictionary().count());
    }
}
BENCHMARK(BM_ReadConfig)->Unit(benchmark::kMillisecond);

void BM_ReadPool(benchmark::State &state)
{
    for (auto _ : state) {
        DemographicPool pool;
        benchmark::DoNotOptimize(pool.read(course().pool).status);
    }
}
BENCHMARK(BM_ReadPool)->Unit(benchmark::kMillisecond);

void BM_SetForCourse(benchmark::State &state)
{
    course();
    for (auto _ : state) {
        state.PauseTiming();
        Preferences::store().PrefsRevert();
        auto w = fw::ui::Window::create<frmPrefs>();
        Preferences::store().PrefsDictionary().setValue("NumSig", QString::number(state.iterations() % 7));
        state.ResumeTiming();
        w->PushButton1->push();
    }
}
BENCHMARK(BM_SetForCourse)->Unit(benchmark::kMillisecond);

void BM_PrefsSave(benchmark::State &state)
{
    course();
    int i = 0;
    for (auto _ : state) {
        Preferences::store().PrefsDictionary().setValue("NumSig", QString::number(++i % 7));
        benchmark::DoNotOptimize(Preferences::store().PrefsSave());
    }
}
BENCHMARK(BM_PrefsSave)->Unit(benchmark::kMillisecond);

void BM_WritePool(benchmark::State &state)
{
    DemographicPool pool;
    (void)pool.read(course().pool);
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.save(course().pool, QStringLiteral("00:30")).ok());
}
BENCHMARK(BM_WritePool)->Unit(benchmark::kMillisecond);

} // namespace
