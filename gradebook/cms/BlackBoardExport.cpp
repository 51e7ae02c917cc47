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
    for (const QString &line : rosterLines(RosterFile())) {
        if (m_version8) {
            const QStringList parts = line.split(QLatin1Char(','));
            // A line without its three parts is skipped: it names no student.
            if (!fw::trim(parts.at(0)).isEmpty() && parts.size() >= 3)
                names.append(fw::trim(parts.at(0)) + QLatin1Char(',') + fw::trim(parts.at(1)) + QLatin1Char(',')
                             + fw::trim(parts.at(2)));
        } else {
            const QStringList fields = CSV::CSVFields(line);
            if (!fields.isEmpty() && !fw::trim(fields.at(0)).isEmpty()) {
                if (line.contains(QLatin1String(") |")) || line.contains(QLatin1String(")|")))
                    names.append(fields.at(0) + QStringLiteral(", ") + fields.value(1));
                else
                    names.append(fields.at(0));
            }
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
