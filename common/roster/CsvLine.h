#pragma once

#include "common/base/CSV.h"

#include "framework/core/Text.h"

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

// The cells of a line that has more cells than its header: blank cells past the header's
// count are dropped, and any further surplus comes from commas inside the name at `column`
// (the sync program writes names unquoted, so a last name "Ortiz, Jr" arrives as two
// cells), whose pieces are joined back into that one cell.
inline QStringList foldedNameCells(QStringList cells, qsizetype headerCells, qsizetype column)
{
    while (cells.size() > headerCells && fw::trim(cells.last()).isEmpty())
        cells.removeLast();
    const qsizetype surplus = cells.size() - headerCells;
    if (surplus <= 0 || column < 0 || column >= headerCells)
        return cells;
    const QString name = cells.mid(column, surplus + 1).join(QLatin1Char(','));
    cells.remove(column, surplus + 1);
    cells.insert(column, name);
    return cells;
}

} // namespace RosterCsv
