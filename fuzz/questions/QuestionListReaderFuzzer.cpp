// The question-list readers on any bytes: the list file, the answer key, the course's
// simple list and the question list editor's reader (a shown question stored and shown again
// is the same question, unless one of its texts holds a comma, which the store refuses). None may fail, and a list holds complete questions only: every question's
// type is one of the three, each correct answer has its points, and count matches.
#include "framework/io/TextCodec.h"
#include "instructor/questions/QuestionListEditorModel.h"
#include "instructor/questions/Questions.h"
#include "instructor/questions/qlQuestionList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const qlQuestionList &list)
{
    for (const qlQuestion &q : list.Questions) {
        if (q.QuestionType != QLatin1String("MULTIPLE") && q.QuestionType != QLatin1String("ALPHA")
            && q.QuestionType != QLatin1String("NUMERIC"))
            std::abort();
        if (q.CorrectAnswersV2.size() != q.CorrectAnswersV2Points.size())
            std::abort();
        for (double points : q.CorrectAnswersV2Points)
            if (points != -1 && points < 0)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The readers take the file's bytes as text, as Load and LoadAnswerKey read them.
    const QString text = fw::decodeUtf8(bytes);

    qlQuestionList list;
    list.Add();
    list.LoadText(text);
    check(list);
    if (list.count != int(list.Questions.size()))
        std::abort();

    qlQuestionList key;
    key.LoadAnswerKeyText(text);
    check(key);
    if (key.count < int(key.Questions.size()))
        std::abort();
    for (const qlQuestion &q : key.Questions)
        if (q.QuestionType != QLatin1String("ALPHA") || q.CorrectAnswersV2.size() != 1)
            std::abort();

    QuestionListEditorModel editor;
    if (editor.loadText(text) != qlQuestionList::isQuestionListHeader(text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0)))
        std::abort();
    for (const QuestionListEditorModel::Row &row : editor.rows) {
        const std::optional<EditorQuestion> shown = QuestionListEditorModel::showData(row.tag);
        if (!shown)
            continue;
        bool comma = shown->title.contains(QLatin1Char(','));
        for (const QString &t : shown->labels)
            comma = comma || t.contains(QLatin1Char(','));
        for (const QString &t : shown->points)
            comma = comma || t.contains(QLatin1Char(','));
        for (const auto &[answer, points] : shown->correctAnswers)
            comma = comma || answer.contains(QLatin1Char(',')) || points.contains(QLatin1Char(','));
        if (comma)
            continue;
        if (QuestionListEditorModel::showData(QuestionListEditorModel::SaveData(*shown, 1)) != shown)
            std::abort();
    }

    QFile file(dir.filePath(QStringLiteral("QuestionList.csv")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    Questions::reset();
    Questions::setCourseFolder(fw::FolderItem(dir.path()));
    const int rows = Questions::questionCount();
    if (rows > 0 && (!Questions::question(rows - 1) || Questions::question(rows)))
        std::abort();
    return 0;
}
