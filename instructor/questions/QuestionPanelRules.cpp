/*
 * Works out rows, texts and key decisions from the arguments alone and keeps no state between
 * calls. startRow picks the question to begin with from the number of polls, pollTypeOf maps a
 * question's type, and the two filters judge single keys.
 */
#include "instructor/questions/QuestionPanelRules.h"

#include "framework/core/Text.h"

namespace QuestionPanelRules {

QString entry(const QString &title, int index, int count)
{
    return title + QStringLiteral("  (") + QString::number(index + 1) + QStringLiteral(" of ") + QString::number(count)
           + QLatin1Char(')');
}

// Moves on to the question after those already polled: with 5 rows, 2 polls give row 2. Equal
// counts stay on the last row, 4; with 6 polls, or none, it is row 0.
int startRow(int pollCount, int rows)
{
    if (rows <= 0)
        return -1;
    if (pollCount > 0 && pollCount == rows)
        return rows - 1;
    if (pollCount > 0 && pollCount < rows)
        return pollCount;
    return 0;
}

std::optional<PollType> pollTypeOf(const QString &questionType)
{
    const QString type = fw::trim(fw::upper(questionType));
    if (type == QLatin1String("MULTIPLE"))
        return PollType{QStringLiteral("Multiple"), QStringLiteral("AE")};
    if (type == QLatin1String("ALPHA"))
        return PollType{QStringLiteral("Alpha"), QStringLiteral("Alpha")};
    if (type == QLatin1String("NUMERIC"))
        return PollType{QStringLiteral("Numeric"), QStringLiteral("123")};
    return std::nullopt;
}

QString displayText(const qlQuestion &q)
{
    QString text = q.QuestionTitle + QLatin1Char('\r');
    const QString *labels[] = {&q.AnswerA, &q.AnswerB, &q.AnswerC, &q.AnswerD, &q.AnswerE};
    // A letter belongs to its position, so with an empty AnswerB the text goes from A) to C).
    for (int i = 0; i < 5; ++i)
        if (!labels[i]->isEmpty())
            text += QLatin1Char('\r') + QChar(u'A' + i) + QStringLiteral(")  ") + *labels[i];
    return text;
}

bool chooserRefuses(const QString &key)
{
    if (key.isEmpty())
        return true;
    // Only the first character counts; tab (9) and carriage return (13) are among the codes let
    // through.
    const ushort code = key.at(0).unicode();
    return !(code == 9 || code == 13 || code == 30 || code == 31);
}

bool answerRefuses(const QString &key)
{
    // Upper-casing first lets c pass like C; an empty or longer text is refused.
    const QString upper = fw::upper(key);
    return !(upper.size() == 1 && upper.at(0) >= QLatin1Char('A') && upper.at(0) <= QLatin1Char('E'));
}

} // namespace QuestionPanelRules
