#include "gradebook/cms/BlackBoardExport.h"

#include "common/base/CSV.h"
#include "common/roster/BlackBoard.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"

namespace gradebook::cms {

namespace {

QString unquoted(QString text) { return text.remove(QLatin1Char('"')); }
QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

bool BlackBoardExport::gotStudentNames(QStringList &names, QString &message)
{
    if (!rosterPresent(message))
        return false;
    qsizetype headerParts = 0; // Blackboard 8: the parts of the heading line, the first one taken
    for (const QString &line : rosterLines(RosterFile())) {
        if (m_version8) {
            QStringList parts = line.split(QLatin1Char(','));
            // The sync program writes names unquoted: the commas past the heading's parts belong
            // to the last name ("Ortiz, Jr"), which goes back into one quoted cell.
            if (headerParts >= 3)
                parts = foldedNameCells(parts, headerParts, 0);
            // A line without its three parts is skipped: it names no student. An empty last
            // name still names one when the line carries a user name.
            if (parts.size() >= 3 && !(fw::trim(parts.at(0)).isEmpty() && fw::trim(parts.at(2)).isEmpty())) {
                if (names.isEmpty())
                    headerParts = parts.size();
                names.append(csvCell(fw::trim(parts.at(0))) + QLatin1Char(',') + fw::trim(parts.at(1))
                             + QLatin1Char(',') + fw::trim(parts.at(2)));
            }
        } else {
            const QStringList fields = CSV::CSVFields(line);
            const bool composite = line.contains(QLatin1String(") |")) || line.contains(QLatin1String(")|"));
            // "Last,First (user)| user": the first name is the first field from the second on
            // that holds the "(": a comma inside the last name splits it into more fields, which
            // are joined back.
            qsizetype first = 1;
            while (composite && first + 1 < fields.size() && !fields.at(first).contains(QLatin1Char('(')))
                ++first;
            if (composite && !fields.value(first).contains(QLatin1Char('(')))
                first = 1;
            const QString last = fields.mid(0, first).join(QLatin1Char(','));
            const QString element = composite ? last + QStringLiteral(", ") + fields.value(first) : fields.at(0);
            // A blank last name names nobody unless the line carries a user name.
            if (!fw::trim(last).isEmpty() || (composite && !UserName(element).isEmpty()))
                names.append(element);
        }
        context().yield();
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in grade book file");
        return false;
    }
    return true;
}

QString BlackBoardExport::UserName(const QString &line) const { return BlackBoard::UserName(line); }

QString BlackBoardExport::UserName8(const QString &element)
{
    // A last name holding a comma stands in quotes and keeps its comma.
    if (element.startsWith(QLatin1Char('"')))
        return fw::trim(CSV::CSVFields(element).value(2));
    return fw::trim(element.split(QLatin1Char(',')).value(2));
}

QString BlackBoardExport::headerLine(const QStringList &names)
{
    QString line = m_version8 ? QStringLiteral("\"Last Name\",\"First Name\",\"Username\"") : quoted(unquoted(names.value(0)));
    if (severalSessions())
        line += QStringLiteral(",Total");
    for (Lecture *lecture : sessions()) {
        const QString name = unquoted(displayName(*lecture));
        line += QLatin1Char(',') + (m_version8 ? quoted(name) : name);
        if (syncProgramInstalled())
            line += QLatin1Char('|') + plainNumber(lecture->totalPoints());
        context().yield();
    }
    return line;
}

QString BlackBoardExport::studentLine(const QString &element)
{
    if (!m_version8) {
        const QString text = unquoted(element);
        const QString participant = participantFor(UserName(text));
        QString line = quoted(text);
        if (severalSessions())
            line += QLatin1Char(',') + plainNumber(total(participant));
        for (Lecture *lecture : sessions()) {
            line += QLatin1Char(',') + scoreCell(participant, *lecture);
            context().yield();
        }
        return line;
    }
    const QString e = fw::trim(element);
    QString cells;
    QString student;
    if (!e.contains(QLatin1Char('|'))) {
        cells = e;
        student = fw::trim(unquoted(UserName8(e)));
    } else {
        student = fw::trim(unquoted(fw::trim(UserName(e))));
        cells = fw::trim(context().studentLastName(student)) + QLatin1Char(',')
                + fw::trim(context().studentFirstName(student)) + QLatin1Char(',') + student;
    }
    const QString participant = participantFor(student, true);
    QString line = cells;
    if (severalSessions())
        line += QLatin1Char(',') + quoted(plainNumber(total(participant)));
    for (Lecture *lecture : sessions()) {
        line += QLatin1Char(',');
        if (participated(participant, *lecture))
            line += quoted(scoreCell(participant, *lecture));
        context().yield();
    }
    return line;
}

} // namespace gradebook::cms
