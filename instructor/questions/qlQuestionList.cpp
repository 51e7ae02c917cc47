#include "instructor/questions/qlQuestionList.h"

#include "common/base/CSV.h"
#include "common/base/FolderItemExtensions.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace {

bool headerIs(const QString &firstLine, QLatin1String word)
{
    QString line = firstLine;
    line.remove(QLatin1Char('"'));
    return fw::trim(fw::upper(line)) == word;
}

// The lines after the header, or none when the text's first line fails the header rule.
std::optional<QStringList> bodyLines(const QString &text, QLatin1String header)
{
    QStringList lines = StringStuff::lines(text);
    if (lines.isEmpty() || !headerIs(lines.first(), header))
        return std::nullopt;
    lines.removeFirst();
    return lines;
}

int wholeNumber(const QString &cell)
{
    return fw::toInt32(fw::val(cell));
}

// A points cell: a number above 0 gives its whole part, anything else -1.
double pointsOf(const QString &cell)
{
    const QString trimmed = fw::trim(cell);
    if (fw::isNumeric(trimmed) && fw::val(trimmed) > 0)
        return double(fw::toInt32(fw::val(trimmed)));
    return -1;
}

bool isTrue(const QString &cell)
{
    return fw::lower(cell) == QLatin1String("true");
}

// One row of a question-list file as a question; false for a row too short for its layout.
bool readRow(const QStringList &cells, qlQuestion &q)
{
    const qsizetype n = cells.size();
    if (n < 4)
        return false;
    q.QuestionNumber = wholeNumber(cells.at(0));
    q.QuestionTitle = cells.at(1);
    q.QuestionText = cells.at(2);
    const QString type = fw::trim(fw::upper(cells.at(3)));
    qsizetype k = 0;
    if (type == QLatin1String("NUMERIC") || type == QLatin1String("ALPHA")) {
        q.QuestionType = type;
        qsizetype i = 4;
        while (i + 1 < n && fw::trim(cells.at(i)) != QLatin1String("|||")) {
            q.CorrectAnswersV2 << fw::trim(cells.at(i));
            q.CorrectAnswersV2Points << pointsOf(cells.at(i + 1));
            i += 2;
        }
        k = 2 * q.CorrectAnswersV2.size() - 8;
    } else {
        q.QuestionType = QStringLiteral("MULTIPLE");
        const qsizetype first = type == QLatin1String("MULTIPLE") ? 4 : 3;
        k = first - 3;
        if (n < k + 19)
            return false;
        QString *labels[] = {&q.AnswerA, &q.AnswerB, &q.AnswerC, &q.AnswerD, &q.AnswerE};
        QString *points[] = {&q.PointsA, &q.PointsB, &q.PointsC, &q.PointsD, &q.PointsE};
        for (int c = 0; c < 5; ++c) {
            *labels[c] = cells.at(first + c);
            *points[c] = cells.at(first + 5 + c);
        }
    }
    // The answer pairs end at "|||" or when no cell follows: without the marker the closing
    // cells would be looked for before it, so such a row is short.
    if (n < k + 19)
        return false;
    q.Anonymous = isTrue(cells.at(k + 13));
    q.Answer = cells.at(k + 14);
    q.DisplayOptions = wholeNumber(cells.at(k + 15));
    q.PollingTimer = wholeNumber(cells.at(k + 16));
    q.ShowCorrectAnswer = isTrue(cells.at(k + 17));
    q.Timer = wholeNumber(cells.at(k + 18));
    return true;
}

} // namespace

void qlQuestionList::Add()
{
    Questions.emplace_back();
    ++count;
}

bool qlQuestionList::isQuestionListHeader(const QString &firstLine)
{
    return headerIs(firstLine, QLatin1String("QLCSV"));
}

void qlQuestionList::Load(const fw::FolderItem &file)
{
    if (file.isNull())
        return;
    LoadText(FolderItemExtensions::stringText(file));
}

void qlQuestionList::LoadText(const QString &text)
{
    const std::optional<QStringList> lines = bodyLines(text, QLatin1String("QLCSV"));
    if (!lines)
        return;
    Questions.clear();
    int rows = 0;
    for (const QString &line : *lines) {
        const QString trimmed = fw::trim(line);
        if (trimmed.isEmpty())
            continue;
        qlQuestion q;
        if (!readRow(CSV::CSVFields(trimmed, CSV::CsvDialect::instructor()), q))
            continue;
        ++rows;
        Questions.push_back(std::move(q));
    }
    count = rows;
}

void qlQuestionList::LoadAnswerKey(const fw::FolderItem &file)
{
    if (file.isNull())
        return;
    LoadAnswerKeyText(FolderItemExtensions::stringText(file));
}

void qlQuestionList::LoadAnswerKeyText(const QString &text)
{
    const std::optional<QStringList> lines = bodyLines(text, QLatin1String("AKCSV"));
    if (!lines)
        return;
    Questions.clear();
    int rows = 0;
    for (const QString &line : *lines) {
        const QString trimmed = fw::trim(line);
        if (trimmed.isEmpty())
            continue;
        ++rows;
        const QStringList fields = CSV::CSVFields(trimmed, CSV::CsvDialect::instructor());
        // A missing field reads as empty: no answer makes no question, no points give -1.
        const QString answer = fields.value(1);
        if (fw::trim(answer).isEmpty())
            continue;
        qlQuestion q;
        q.QuestionNumber = wholeNumber(fields.at(0));
        q.CorrectAnswersV2 << fw::trim(answer);
        q.CorrectAnswersV2Points << pointsOf(fields.value(2));
        q.QuestionType = QStringLiteral("ALPHA");
        q.Answer = answer;
        Questions.push_back(std::move(q));
    }
    count = rows;
}

void qlQuestionList::Save(const fw::FolderItem &) const {}
