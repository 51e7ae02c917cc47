// The in-session question panel's rules, without widgets: its chooser's rows, the row it
// starts on, how a question's type reaches the command bar, the class display text and its
// two key filters.
#pragma once

#include "instructor/questions/qlQuestionList.h"

#include <QString>

#include <optional>

namespace QuestionPanelRules {

// Row i of n: the title, two blanks, "(i + 1 of n)".
QString entry(const QString &title, int index, int count);
// The row a load starts on with c polls in the session and k rows (-1 for no rows).
int startRow(int pollCount, int rows);

// The command bar's poll type for a question type; none for a type outside the three.
struct PollType
{
    QString voteType;     // App.VoteType: "Multiple", "Alpha", "Numeric"
    QString focusedButton; // "AE", "Alpha", "123"
};
std::optional<PollType> pollTypeOf(const QString &questionType);

// The class display text: the title, a CR, then "\rX)  label" for each non-empty label.
QString displayText(const qlQuestion &q);

// Key filters; true refuses the key.
bool chooserRefuses(const QString &key);
bool answerRefuses(const QString &key);

} // namespace QuestionPanelRules
