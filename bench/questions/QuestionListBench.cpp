// Loading a question list of 1,000 questions from its file (a third each of multiple-choice,
// alphanumeric with three answers and numeric with two), as the question panel and the
// points check load it; the aim is under 20 ms. The same list opened in the question list
// editor (offscreen): the aim is under 300 ms.
#include "instructor/questions/qlQuestionList.h"
#include "instructor/questionwindows/winQuestionlistEditor_NewAlphaNumeric.h"

#include <QApplication>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The remainder of the row number picks the kind: 1 is alphanumeric, 2 numeric and 0
// multiple-choice. For 1,000 questions that gives 334, 333 and 333 rows, after the one header
// line.
QByteArray listOf(int questions)
{
    QByteArray text = "\"QLCSV\"\n";
    for (int i = 1; i <= questions; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 3) {
        case 0:
            text += "\"" + n + "\",\"Question " + n + "\",\"\",\"MULTIPLE\",\"Paris\",\"Rome\",\"Berlin\",\"Madrid\","
                    "\"Lisbon\",\"1\",\"\",\"\",\"\",\"\",\"False\",\"A\",\"0\",\"1\",\"True\",\"3\"\n";
            break;
        // Answers are written as pairs of fields, and "|||" closes them because their number
        // varies: three pairs here, two in the numeric row. The multiple-choice row has no such
        // marker.
        case 1:
            text += "\"" + n + "\",\"Question " + n + "\",\"\",\"ALPHA\",\"photosynthesis\",\"2\",\"chlorophyll\",\"1\","
                    "\"light\",\"\",\"|||\",\"False\",\"\",\"2\",\"0\",\"False\",\"-1\"\n";
            break;
        default:
            text += "\"" + n + "\",\"Question " + n + "\",\"\",\"NUMERIC\",\"9.81\",\"2\",\"9.8\",\"1\",\"|||\","
                    "\"True\",\"\",\"1\",\"1\",\"True\",\"7\"\n";
        }
    }
    return text;
}

void BM_LoadQuestionList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuestionList.csv"));
    QFile file(path);
    // QFile::write returns -1 on failure. If open fails, the write is not attempted.
    if (!file.open(QIODevice::WriteOnly) || file.write(listOf(int(state.range(0)))) < 0) {
        state.SkipWithError("cannot write the list");
        return;
    }
    // Closing flushes QFile's buffer; otherwise Load could find the end of the list missing.
    file.close();
    for (auto _ : state) {
        // A new object each time, so every load starts from an empty list and reads the whole
        // file.
        qlQuestionList list;
        list.Load(fw::FolderItem(path));
        benchmark::DoNotOptimize(list.Questions.data());
        if (list.count != state.range(0))
            state.SkipWithError("questions lost");
    }
}
BENCHMARK(BM_LoadQuestionList)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenInEditor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuestionList.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(listOf(int(state.range(0)))) < 0) {
        state.SkipWithError("cannot write the list");
        return;
    }
    file.close();
    for (auto _ : state) {
        winQuestionlistEditor_NewAlphaNumeric::Services services;
        // Supplies the path through the editor's file-choice callback. The path is captured by
        // value, so the callback does not depend on this function's local variable.
        services.chosenFile = [path] { return path; };
        // The row count is checked straight after creation with no event loop running in between,
        // so the list has to be loaded by the time create returns.
        auto editor = fw::ui::Window::create<winQuestionlistEditor_NewAlphaNumeric>(services);
        if (editor->lstQuestion->listCount() != state.range(0))
            state.SkipWithError("questions lost");
        // The last question shown in the form.
        editor->lstQuestion_CellClick(int(state.range(0)) - 1);
        // Closing and destroying the window stay out of the time, which covers opening the list
        // and showing its last question.
        state.PauseTiming();
        editor->close();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInEditor)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which chooses its platform plug-in while it is constructed. A
    // value already set in the environment is kept, so the editor can also be run on a real
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The editor's window needs a QApplication, which is why main is written out here. It takes
    // Qt's own arguments out of argv before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
