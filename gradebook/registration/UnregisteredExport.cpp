/*
 * Builds the two export texts in memory and returns them as UTF-8 bytes; writing them to a file is
 * left to the caller. Cells are quoted one by one before they are joined, and the joined line is
 * trimmed last.
 */
#include "gradebook/registration/UnregisteredExport.h"

#include "framework/core/Text.h"

namespace gradebook::UnregisteredExport {

namespace {

const QString kEol = QStringLiteral("\r\n");

// One special character is enough to quote the whole cell: Doe "Al", Jr becomes "Doe ""Al"", Jr".
// With another separator the text passes unchanged.
QString cell(const QString &text, QChar separator)
{
    if (separator != QLatin1Char(','))
        return text;
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar c : text) {
        if (special.contains(c)) {
            QString quoted = text;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            return QStringLiteral("\"") + quoted + QStringLiteral("\"");
        }
    }
    return text;
}

// Blanks off both ends; tabs stay, so a tab line with empty names keeps its columns.
QString trimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

} // namespace

QByteArray studentList(GradebookContext &context, const QStringList &studentIDs, QChar separator)
{
    const QString s(separator);
    QString out = QStringLiteral("Student ID") + s + QStringLiteral("Last Name") + s + QStringLiteral("First Name") + kEol;
    for (const QString &id : studentIDs) {
        const QString line = cell(id, separator) + s + cell(context.studentLastName(id), separator) + s
                             + cell(context.studentFirstName(id), separator);
        // Trimming works on the joined line, so blanks inside a quoted cell are kept, and an ID
        // without names still gives "1042,,".
        out += trimBlanks(line) + kEol;
    }
    return out.toUtf8();
}

QByteArray remoteList(const QStringList &remoteIDs)
{
    QString out = QStringLiteral("Unregistered Vottle remotes:") + kEol;
    // remove() changes its string in place, hence the copy. "#1A#2B" gives "#1A2B"; an empty ID
    // gives a line with "#" alone.
    for (const QString &id : remoteIDs)
        out += QStringLiteral("#") + fw::trim(QString(id).remove(QLatin1Char('#'))) + kEol;
    return out.toUtf8();
}

} // namespace gradebook::UnregisteredExport
