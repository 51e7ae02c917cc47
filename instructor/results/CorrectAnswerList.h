#pragma once
// The rows of the correct-answer window and what they do to a poll, without the window:
// listing a poll's possible answers (the letters A to E, or the poll's bins and "Other")
// with their current marks, ticking rows under the single-mark rule, clearing, the row
// shading, and applying the marked rows to the poll.
//
// A row carries only its text and its mark: applying reads the marks back by their text.
#include "instructor/results/Aggregation.h"
#include "instructor/session/PollData.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace instructor::results {

struct AnswerRow
{
    QString text;
    bool hasCheckBox = false; // answer rows; spacer rows have none
    bool marked = false;
};

// One mark at a time, and the choice path of applying: the poll's type upper-cased is
// "MULTIPLE" (not trimmed), or the base station is an old one.
bool singleMarkRule(const PollData &poll, bool isOldBase);

class CorrectAnswerList
{
public:
    static const QString kInstruction;       // the window's own two-line instruction
    static const QString kChoiceInstruction; // the choice listing's

    QString instruction = kInstruction;
    std::vector<AnswerRow> rows{AnswerRow{}};

    // Lists the poll (none: a single spacer row). A numeric poll charted "Distributed" has
    // its bins rebuilt as one per value first, unless another rebuild is under way.
    void showAnswers(PollData *poll, bool isOldBase, const AggregationEnvironment &env);
    // Inverts an answer row's mark; under the single-mark rule every other mark is cleared.
    // A negative row, a row past the end or a spacer row changes nothing.
    void rowClick(int row, const PollData *poll, bool isOldBase);
    // Clears every mark.
    void clear();
    // The shading of the answer rows (odd rows); nullopt: the list's own background.
    static std::optional<QColor> rowBackground(int row);
    // Writes the marked rows into the poll: its correct choice (choice path) or its
    // accepted answers, with the first matching bin flagged correct. Nothing without a poll.
    void apply(PollData *poll, bool isOldBase) const;
};

} // namespace instructor::results
