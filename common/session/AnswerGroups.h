#pragma once
// The answer groups of a typed question: the rows under which the gradebook's response grid
// counts a question's answers and gives them points, and under which its "Response" lines are
// written. Both programs group an answer here, so that a row the gradebook wrote and the votes
// the instructor program counts into it name the same group.
#include <QString>

namespace session {

enum class AnswerKind
{
    Choice,       // multiple choice, and any type that is neither of the others
    Numeric,      // "NU"
    Alphanumeric, // "AN"
};

// The group of an answer at the question's significant characters: a numeric answer trimmed
// when that leaves 1 to 8 characters, else exactly as stored (numbers are not reshaped); an
// alphanumeric answer cut to `figures` characters with its blanks kept; any other answer as
// stored.
QString answerGroup(AnswerKind kind, int figures, const QString &answer);

// The name of a group's row in a "Response" line, under which rows are compared: trimmed and
// upper-cased.
QString rowLabel(const QString &group);

} // namespace session
