#pragma once

#include "common/base/CSV.h"

#include <QString>
#include <QStringList>

// Line and field access for the roster and registration files.
namespace RosterCsv {

// Fields of one line by the shared CSV rule (quotes switch quoting and are
// dropped, nothing trimmed, at least one field).
inline QStringList fields(const QString& line, const CSV::CsvDialect& dialect = CSV::CsvDialect::gradebook())
{
    return CSV::CSVFields(line, dialect);
}

// The text cut into lines at CR LF, CR or LF.
inline QStringList lines(const QString& text)
{
    return StringStuff::lines(text);
}

// The field at a 0-based column; "" for a column that is negative or past the end.
inline QString cell(const QStringList& fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

} // namespace RosterCsv
