// Listing 1,000 course folders in the course chooser (each with its settings file read for
// the web mark), sorted and shown in one step.
#include "instructor/courses/winDebugOptions.h"

#include "framework/io/Places.h"
#include "framework/ui/Window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_LoadClasses(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv(fw::places::rootVariable, dir.path().toUtf8());
    for (int i = 0; i < state.range(0); ++i) {
        const QString course = dir.filePath(QStringLiteral("Classes/Course %1/SessionData").arg((i * 7919) % 100000));
        QDir().mkpath(course);
        QFile f(course + QStringLiteral("/Config.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(i % 10 == 0 ? "\"EnableWebVoting\",\"TRUE\"\r\n" : "\"CMS\",\"General\"\r\n\"EnableWebVoting\",\"FALSE\"\r\n");
    }
    auto chooser = fw::ui::Window::create<winDebugOptions>();
    for (auto _ : state)
        chooser->loadClasses(QString());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    chooser->close();
}
BENCHMARK(BM_LoadClasses)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
