/*
 * Reads a comma-separated roster and supplies the parts of an upload file that differ from the
 * shared exporter: the student list, the ID within an entry, and the header. The roster read turns
 * each accepted line into an ID followed by a quoted name, and UserName takes the ID back out of
 * that same form, so the two must change together. In the header the cumulative column comes
 * before the sessions.
 */
#include "gradebook/cms/Sakai.h"

#include "common/base/CSV.h"
#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace gradebook::cms {

bool Sakai::gotStudentNames(QStringList &names, QString &message)
{
    if (!rosterPresent(message))
        return false;
    const QStringList lines = rosterLines(RosterFile());
    int idColumn = -1;
    int nameColumn = -1;
    if (!lines.isEmpty()) {
        const QStringList headings = QString(lines.first()).remove(QLatin1Char('"')).split(QLatin1Char(','));
        for (int c = 0; c < headings.size(); ++c) {
            const QString heading = fw::upper(fw::trim(headings.at(c)));
            if (heading == QLatin1String("STUDENT ID"))
                idColumn = c;
            else if (heading == QLatin1String("STUDENT NAME"))
                nameColumn = c;
            context().yield();
        }
    }
    // Without both headings no line names a student.
    if (idColumn >= 0 && nameColumn >= 0) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (fw::trim(line).isEmpty())
                continue;
            // Quotes go before the split, so "Doe,Jane" fills two cells: the heading's index gives
            // the last name and the next cell the first name.
            const QStringList parts = QString(line).remove(QLatin1Char('"')).split(QLatin1Char(','));
            // A line too short for the name's two parts is skipped.
            if (parts.size() >= 2 && idColumn < parts.size() && nameColumn + 1 < parts.size())
                names.append(parts.at(idColumn) + QStringLiteral(",\"") + parts.at(nameColumn) + QLatin1Char(',')
                             + parts.at(nameColumn + 1) + QLatin1Char('"'));
            context().yield();
        }
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in grade book file");
        return false;
    }
    return true;
}

QString Sakai::UserName(const QString &element) const
{
    const QStringList fields = CSV::CSVFields(element);
    // The entry jdoe,"Doe,Jane" has two fields because its quotes keep the name whole;
    // jdoe,Doe,Jane has three and is refused.
    if (fields.size() == 2)
        return fw::trim(fields.at(0));
    return unconvertibleUserName(element);
}

QString Sakai::headerLine(const QStringList &)
{
    QString line = QStringLiteral("Student ID,Student Name");
    const bool sync = syncProgramInstalled();
    if (severalSessions()) {
        double sum = 0;
        for (Lecture *lecture : sessions()) {
            sum += lecture->totalPoints();
            context().yield();
        }
        // Sessions worth 2 and 3 give ",Cumulative [5]"; with the sync program the heading carries
        // no sum.
        line += sync ? QStringLiteral(",Cumulative")
                     : QStringLiteral(",Cumulative [") + plainNumber(fw::round(sum)) + QLatin1Char(']');
    }
    for (Lecture *lecture : sessions()) {
        const double points = lecture->totalPoints();
        // With the sync program a session of 2 points reads "Quiz|2.00", otherwise "Quiz [2]".
        if (sync)
            line += QLatin1Char(',') + displayName(*lecture) + QLatin1Char('|') + fw::format(points, QStringLiteral("0.00"));
        else
            line += QLatin1Char(',') + displayName(*lecture) + QStringLiteral(" [") + plainNumber(fw::round(points))
                    + QLatin1Char(']');
        context().yield();
    }
    return line;
}

} // namespace gradebook::cms
