/*
 * Turns a comma-separated roster into a grade file with one row per student and one score column
 * per session. The roster read reduces each usable row to an "id,first,last" element and notes on
 * the object which identifier heading was found and whether IDs carried a "#". The header and
 * student lines are built from those two notes, so the roster has to be read before either is
 * asked for.
 */
#include "gradebook/cms/D2L.h"

#include "common/roster/CourseRosterFiles.h"
#include "common/roster/StudentRoster.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"


namespace gradebook::cms {

// The leading :: picks the D2L at global scope; without it the name would mean this class and the
// function would call itself.
QString D2L::ReadD2LRoster(const fw::FolderItem &file) { return ::D2L::ReadD2LRoster(file); }

bool D2L::gotStudentNames(QStringList &names, QString &message)
{
    if (!rosterPresent(message))
        return false;
    const QStringList lines = splitLines(ReadD2LRoster(RosterFile()));
    int id = -1, first = -1, last = -1;
    bool userNameFound = false;
    const QStringList headings = QString(lines.value(0)).remove(QLatin1Char('"')).remove(QLatin1Char('#')).split(QLatin1Char(','));
    for (int c = 0; c < headings.size(); ++c) {
        const QString h = fw::upper(fw::trim(headings.at(c)));
        if (h.contains(QLatin1String("USERNAME"))) {
            id = c;
            userNameFound = true;
        } else if (h.contains(QLatin1String("FIRST NAME"))) {
            first = c;
        } else if (h.contains(QLatin1String("LAST NAME"))) {
            last = c;
        }
        context().yield();
    }
    strUserNameHeader.clear();
    // "ORGDEFINEDID" is a fallback, looked for only when no heading contains "USERNAME". An empty
    // strUserNameHeader makes headerLine write "Username".
    if (!userNameFound) {
        for (int c = 0; c < headings.size(); ++c) {
            if (fw::upper(fw::trim(headings.at(c))).contains(QLatin1String("ORGDEFINEDID"))) {
                id = c;
                strUserNameHeader = QStringLiteral("OrgDefinedID");
            }
            context().yield();
        }
    }
    blnUsePoundInExport = false;
    // Without an identifier column no line names a student.
    for (qsizetype i = 1; id >= 0 && i < lines.size(); ++i) {
        context().yield();
        if (fw::trim(lines.at(i)).isEmpty())
            continue;
        const QStringList cells = QString(lines.at(i)).remove(QLatin1Char('"')).split(QLatin1Char(','));
        // A line that does not reach the identifier column is skipped; a missing name cell
        // reads as empty.
        if (cells.size() < 2 || id >= cells.size())
            continue;
        // A single marked identifier sets the flag for the whole export. The "#" itself is dropped
        // below so that the bare ID can match a participant, and studentLine puts it back.
        if (StudentRoster::startsWith(cells.at(id), QStringLiteral("#")))
            blnUsePoundInExport = true;
        // An index of -1, left by a heading not found, makes value() return an empty string:
        // "#jdoe,Ann" without a last-name column becomes "jdoe,Ann,".
        const auto cell = [&cells](int c) { return QString(cells.value(c)).remove(QLatin1Char('#')); };
        names.append(cell(id) + QLatin1Char(',') + cell(first) + QLatin1Char(',') + cell(last));
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in grade book file");
        return false;
    }
    return true;
}

QString D2L::UserName(const QString &line) const
{
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() >= 2)
        return fw::trim(parts.at(0));
    return unconvertibleUserName(line);
}

QString D2L::headerLine(const QStringList &)
{
    const QString header = fw::trim(strUserNameHeader);
    QString line = header.isEmpty() ? QStringLiteral("Username") : header;
    if (severalSessions())
        line += QStringLiteral(",Total Points Grade");
    for (Lecture *lecture : sessions()) {
        QString name = displayName(*lecture);
        name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        line += QLatin1Char(',') + fw::trim(name) + QStringLiteral(" Points Grade ");
        // With the sync program, a 10-point session "Quiz 1" becomes ",Quiz 1 Points Grade |10".
        if (syncProgramInstalled())
            line += QLatin1Char('|') + plainNumber(lecture->totalPoints());
        context().yield();
    }
    return line + QStringLiteral(", End-of-Line Indicator");
}

// Cells follow headerLine's order: ID, the total when two or more sessions are exported, one cell
// per session, then the "#" for the end-of-line column.
QString D2L::studentLine(const QString &element)
{
    const QString id = UserName(element);
    const QString participant = participantFor(id);
    QString line = (blnUsePoundInExport ? QStringLiteral("#") : QString()) + id;
    if (severalSessions())
        line += QLatin1Char(',') + plainNumber(total(participant));
    for (Lecture *lecture : sessions()) {
        line += QStringLiteral(", ") + scoreCell(participant, *lecture);
        context().yield();
    }
    return line + QStringLiteral(",#");
}

} // namespace gradebook::cms
