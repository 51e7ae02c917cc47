#include "gradebook/cms/Angel.h"

#include "framework/core/Text.h"

namespace gradebook::cms {

namespace {

// The commas inside the double-quoted name that opens a roster line; 0 without one.
qsizetype quotedNameCommas(const QString &line)
{
    const QString text = fw::trim(line);
    if (!text.startsWith(QLatin1Char('"')))
        return 0;
    const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
    return close < 0 ? 0 : text.mid(1, close - 1).count(QLatin1Char(','));
}

} // namespace

bool Angel::gotStudentNames(QStringList &names, QString &message)
{
    if (!rosterPresent(message))
        return false;
    const QStringList lines = rosterLines(RosterFile());
    blnFoundId = false;
    blnFoundLoginName = false;
    names.append(QStringLiteral("Name,User ID"));
    if (!lines.isEmpty()) {
        for (const QString &cell : lines.first().split(QLatin1Char(','))) {
            const QString heading = fw::upper(fw::trim(cell));
            if (heading == QLatin1String("USER ID"))
                blnFoundId = true;
            else if (heading == QLatin1String("LOGIN NAME"))
                blnFoundLoginName = true;
            else if (heading == QLatin1String("OVERALL"))
                break;
            context().yield();
        }
    }
    const int needed = (blnFoundId && blnFoundLoginName) ? 4 : 3;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList cells = fw::trim(QString(lines.at(i)).remove(QLatin1Char('"'))).split(QLatin1Char(','));
        // The quoted name cell may hold more than its one comma ("Ortiz, Jr,Carl"): the extra
        // pieces stay in the name, so the identity cells keep their places.
        const qsizetype extra = quotedNameCommas(lines.at(i)) - 1;
        if (extra > 0 && cells.size() > extra + 1) {
            cells[1] = cells.mid(1, extra + 1).join(QLatin1Char(','));
            cells.remove(2, extra);
        }
        // A line without the cells its layout needs names no student and is skipped.
        if (cells.size() < 2 || (!blnFoundId && !blnFoundLoginName) || cells.size() < needed)
            continue;
        QString element = QLatin1Char('"') + cells.at(0) + QLatin1Char(',') + cells.at(1) + QStringLiteral("\",") + cells.at(2);
        if (needed == 4)
            element += QLatin1Char(',') + cells.at(3);
        names.append(element);
        context().yield();
    }
    // A heading without an identity column names no student; a heading alone gives a file
    // of its header line.
    if (!blnFoundId && !blnFoundLoginName) {
        message = QStringLiteral("No student names found in Angel grade book file");
        return false;
    }
    return true;
}

QString Angel::UserName(const QString &line) const
{
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() >= 3)
        return fw::trim(fields.last());
    return unconvertibleUserName(line);
}

QString Angel::headerLine(const QStringList &)
{
    QString identity;
    if (blnFoundId && blnFoundLoginName)
        identity = QStringLiteral("Name,User ID,Login Name");
    else if (blnFoundId)
        identity = QStringLiteral("Name,User ID");
    else if (blnFoundLoginName)
        identity = QStringLiteral("Name,Login Name");
    return GradeExporter::headerLine({identity});
}

} // namespace gradebook::cms
