#pragma once

#include <QString>
#include <QStringList>

// Line and field splitting for the roster and registration files.
namespace RosterCsv {

// Fields of one line: a double quote switches quoting on and off and is dropped,
// a comma outside quotes ends a field, nothing is trimmed. Always at least one field.
QStringList fields(const QString& line);

// The text cut into lines at CR LF, CR or LF; line ends are dropped. An empty text
// gives no lines; a text that ends with a line end gives an empty last line.
QStringList lines(const QString& text);

// The field at a 0-based column; "" for a column that is negative or past the end.
inline QString cell(const QStringList& fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

} // namespace RosterCsv
