#include "gradebook/cms/Canvas.h"

#include "common/roster/CourseRosterFiles.h"

#include "common/base/CSV.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"


namespace gradebook::cms {

QString Canvas::readCanvasRoster(const fw::FolderItem &file) { return modCanvas::readCanvasRoster(file); }

bool Canvas::gotStudentNames(QStringList &names, QString &message)
{
    if (!rosterPresent(message))
        return false;
    const QString text = readCanvasRoster(RosterFile());
    if (text.isEmpty()) {
        message = QStringLiteral("No student names found in Canvas grade book file");
        return false;
    }
    const QStringList lines = splitLines(text);
    strHeader.clear();
    iStudentIdn = -1; // never an earlier roster's position
    int section = -1;
    const QStringList headings = lines.value(0).split(QLatin1Char(','));
    for (int c = 0; c < headings.size(); ++c) {
        const QString u = fw::upper(fw::trim(headings.at(c)));
        if (u == QLatin1String("SECTION")) {
            strHeader += fw::trim(headings.at(c));
            section = c;
            break;
        }
        if (u == QLatin1String("SIS LOGIN ID"))
            iStudentIdn = c + 1;
        strHeader += fw::trim(headings.at(c)) + QLatin1Char(',');
        context().yield();
    }
    // Without "Section" the students' cells would not line up with the header's columns.
    if (section < 0) {
        message = QStringLiteral("The Canvas roster file \"roster_canvas.csv\" has no \"Section\" column. Please "
                                 "download the roster again, or export it from Canvas with its \"Section\" column.");
        return false;
    }
    for (qsizetype i = 2; i < lines.size(); ++i) {
        context().yield();
        const QStringList cells = CSV::CSVFields(lines.at(i));
        // A line too short for the cells up to "Section" is skipped.
        if (cells.size() < 2 || cells.size() <= std::max(section, 2))
            continue;
        QString element = cells.at(0).contains(QLatin1Char('@'))
                              ? cells.at(0) + QLatin1Char(',') + cells.at(1) + QLatin1Char(',')
                              : QLatin1Char('"') + cells.at(0) + QStringLiteral("\",") + cells.at(1) + QLatin1Char(',')
                                    + cells.at(2);
        for (int c = 3; c <= section; ++c)
            element += QLatin1Char(',') + cells.at(c);
        names.append(fw::trim(element));
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in Canvas grade book file");
        return false;
    }
    return true;
}

QString Canvas::UserName(const QString &line) const
{
    const QStringList parts = line.split(QLatin1Char(','));
    int at = iStudentIdn < 0 ? 2 : iStudentIdn;
    // The position counts the comma inside a quoted "family, given" name; a name written
    // without quotes (an e-mail address) has none, so its login ID stands one place earlier.
    if (iStudentIdn > 0 && !line.startsWith(QLatin1Char('"')))
        --at;
    // The position counts one comma inside the quoted name; a name holding more or none
    // ("Ortiz, Jr,Carl") moves the ID by the difference.
    if (line.startsWith(QLatin1Char('"'))) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
        if (close > 0)
            at += int(line.mid(1, close - 1).count(QLatin1Char(','))) - 1;
    }
    if (at >= 0 && at < parts.size())
        return fw::trim(parts.at(at)).remove(QLatin1Char('"'));
    return unconvertibleUserName(line);
}

QString Canvas::headerLine(const QStringList &)
{
    const bool header = !fw::trim(strHeader).isEmpty();
    QString line = header ? strHeader : QStringLiteral("Student,ID,Section");
    QString points;
    for (Lecture *lecture : sessions()) {
        line += QLatin1Char(',') + displayName(*lecture);
        points += plainNumber(lecture->totalPoints()) + QLatin1Char(',');
        context().yield();
    }
    line += QStringLiteral(",Current Score,Final Score");
    const int emptyCells = header ? int(strHeader.split(QLatin1Char(',')).size()) - 1 : 2;
    QString possible = QStringLiteral("     Points Possible,");
    for (int i = 0; i < emptyCells; ++i)
        possible += QStringLiteral("\"\",");
    possible += points + QStringLiteral("(read only),(read only)");
    // The points-possible line is the second line of the file.
    return line + QStringLiteral("\r\n") + possible;
}

void Canvas::beforeWriting(int lineCount, int lastIndex)
{
    // The file is built whole first; the second pass over its lines shows its own progress.
    const QString text = QStringLiteral("Writing File ") + cmsName() + QStringLiteral("...");
    for (int line = 1; line <= lineCount; ++line) {
        context().progressValue(text, line, lastIndex);
        context().yield();
    }
}

QString Canvas::studentLine(const QString &element)
{
    const QString participant = participantFor(UserName(element));
    QString line = element;
    for (Lecture *lecture : sessions()) {
        line += QLatin1Char(',') + (participated(participant, *lecture) ? scoreCell(participant, *lecture) : QStringLiteral("\"\""));
        context().yield();
    }
    if (severalSessions())
        line += QLatin1Char(',') + plainNumber(total(participant)) + QStringLiteral(",\"\"");
    return line;
}

} // namespace gradebook::cms
