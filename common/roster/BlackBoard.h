#pragma once

#include <QString>

// Cells of a Blackboard roster ("gb_export.csv").
namespace BlackBoard {

// The user name in parentheses: the text between the first "(" and the first ")",
// trimmed, when the ")" follows the "(" with at least one character between them;
// otherwise "".
QString UserName(const QString& cell);

// From "last, first (user)": the first name, a blank and the last name, both
// trimmed; a cell without a comma gives its part before "(", trimmed.
QString FullName(const QString& cell);

} // namespace BlackBoard
