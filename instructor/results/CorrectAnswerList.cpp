/*
 * Turns a poll's possible answers into a list of rows to tick and writes the ticked rows back into
 * the poll. showAnswers fills the rows and marks them from the poll, rowClick and clear change the
 * marks, and apply stores them. The rows are the shared state, and apply finds letters and bins
 * again by row text, so both directions have to strip and trim texts alike.
 */
#include "instructor/results/CorrectAnswerList.h"

#include "framework/core/Text.h"

namespace instructor::results {

namespace {

// Removes one backslash at most: "\a\b" becomes "a\b". Row texts and the bin comparison in apply
// both go through this, so a bin is still found by the text listed for it.
QString withoutFirstBackslash(QString text)
{
    const qsizetype at = text.indexOf(QLatin1Char('\\'));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

void addAnswerRow(std::vector<AnswerRow> &rows, const QString &text)
{
    rows.push_back(AnswerRow{text, true, false});
}

} // namespace

const QString CorrectAnswerList::kInstruction =
    QStringLiteral("Select all the student responses that are correct.\rSelect \"Other\" if no student response is correct.");
const QString CorrectAnswerList::kChoiceInstruction = QStringLiteral("Select the student response that is correct.");

bool singleMarkRule(const PollData &poll, bool isOldBase)
{
    return fw::equals(fw::upper(poll.PollType), QStringLiteral("MULTIPLE")) || isOldBase;
}

void CorrectAnswerList::showAnswers(PollData *poll, bool isOldBase, const AggregationEnvironment &env)
{
    // Row 0 is a spacer, and answers and spacers then alternate, which puts the answers on odd
    // indices (A on 1, E on 9), the rows that rowBackground shades.
    rows.assign(1, AnswerRow{});
    if (!poll)
        return;
    const bool choices = fw::equals(fw::upper(poll->PollType), QStringLiteral("MULTIPLE")) || poll->PollType.isEmpty()
                         || isOldBase;
    if (choices) {
        instruction = kChoiceInstruction;
        static const char *const letters[] = {"A", "B", "C", "D", "E"};
        for (const char *letter : letters) {
            addAnswerRow(rows, QString::fromLatin1(letter));
            rows.push_back(AnswerRow{});
        }
        const int correct = poll->correctAnswer();
        // correctAnswer counts from 1, and a value outside 1 to 5 would index past letters, so
        // such a poll is listed without marks.
        if (correct < 1 || correct > 5)
            return;
        const QString letter = QString::fromLatin1(letters[correct - 1]);
        for (AnswerRow &row : rows) {
            if (row.hasCheckBox && fw::equals(fw::trim(row.text), letter))
                row.marked = true;
        }
        return;
    }

    InstructorContext &ctx = poll->context();
    if (fw::equals(fw::upper(poll->PollTypeChartType), QStringLiteral("DISTRIBUTED")) && !ctx.bUpdatingAggregates) {
        // The flag is raised for the length of the rebuild, so code that tests it does not start a
        // second one.
        ctx.bUpdatingAggregates = true;
        CalculateAggregatesNumeric(*poll, env);
        ctx.bUpdatingAggregates = false;
    }
    if (poll->PollingAggregatesA.empty())
        return;
    for (const PollingAggregates &bin : poll->PollingAggregatesA) {
        addAnswerRow(rows, withoutFirstBackslash(bin.VoteValue));
        rows.push_back(AnswerRow{});
    }
    addAnswerRow(rows, QStringLiteral("Other"));
    for (AnswerRow &row : rows) {
        if (!row.hasCheckBox)
            continue;
        for (const QString &accepted : std::as_const(poll->CorrectAnswersV2)) {
            if (fw::equals(fw::trim(row.text), fw::trim(accepted)))
                row.marked = true;
        }
    }
}

void CorrectAnswerList::rowClick(int row, const PollData *poll, bool isOldBase)
{
    // The negative test comes first, because the cast to size_t would turn -1 into a huge index.
    if (row < 0 || row >= int(rows.size()) || !rows[size_t(row)].hasCheckBox)
        return;
    rows[size_t(row)].marked = !rows[size_t(row)].marked;
    // Without a poll the base station alone decides.
    if (!(poll ? singleMarkRule(*poll, isOldBase) : isOldBase))
        return;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (int(k) != row)
            rows[k].marked = false;
    }
}

void CorrectAnswerList::clear()
{
    for (AnswerRow &row : rows)
        row.marked = false;
}

std::optional<QColor> CorrectAnswerList::rowBackground(int row)
{
    if (row % 2 == 1)
        return QColor(239, 243, 245);
    return std::nullopt;
}

void CorrectAnswerList::apply(PollData *poll, bool isOldBase) const
{
    if (!poll)
        return;
    if (singleMarkRule(*poll, isOldBase)) {
        // Reset first, so that applying with no row marked leaves the poll without a correct
        // choice.
        poll->setCorrectAnswer(0);
        static const char *const letters[] = {"A", "B", "C", "D", "E"};
        for (const AnswerRow &row : rows) {
            if (!row.marked)
                continue;
            const QString text = fw::upper(fw::trim(row.text));
            for (int k = 0; k < 5; ++k) {
                if (fw::equals(text, QString::fromLatin1(letters[k]))) {
                    poll->setCorrectAnswer(k + 1);
                    break;
                }
            }
            poll->showAnswer = true;
        }
        return;
    }
    poll->CorrectAnswersV2.clear();
    // The two lists run parallel: each accepted answer gets one points entry.
    poll->CorrectAnswersV2Points.clear();
    for (const AnswerRow &row : rows) {
        if (!row.marked)
            continue;
        const QString text = fw::trim(row.text);
        poll->CorrectAnswersV2.append(text);
        poll->CorrectAnswersV2Points.push_back(-1);
        for (PollingAggregates &bin : poll->PollingAggregatesA) {
            if (fw::equals(text, withoutFirstBackslash(fw::trim(bin.VoteValue)))) {
                bin.boolCorrect = true;
                break;
            }
        }
    }
}

} // namespace instructor::results
