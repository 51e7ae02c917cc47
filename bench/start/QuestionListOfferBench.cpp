// The question-list offer's folder scan: a course folder holding 20 grade exports of 20 MB
// each (CSV files that are no question list) and no list. Each candidate is read only to the
// start of its second line.
#include "framework/io/FolderItem.h"
#include "instructor/ui/modGraphics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_QuestionListScan(benchmark::State &state)
{
    QTemporaryDir dir;
    QByteArray row = "1234567,Doe,Jane,88.5,91,77,A\r\n";
    QByteArray big = "Student ID,Last,First,Quiz 1,Quiz 2,Quiz 3,Grade\r\n";
    while (big.size() < 20 * 1024 * 1024)
        big += row;
    for (int i = 0; i < 20; ++i) {
        QFile f(dir.filePath(QStringLiteral("grades%1.csv").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(big);
    }
    const fw::FolderItem folder(dir.path());
    for (auto _ : state) {
        int found = 0;
        for (const fw::FolderItem &entry : folder.items())
            if (entry.name().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && modGraphics::isQuestionListFile(entry))
                ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_QuestionListScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
