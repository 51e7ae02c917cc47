/*
 * Writes tab-separated grade lines in one of two forms, chosen by the file name given to the
 * constructor. For "moodleupload.xls" the students come from a roster file and are identified by
 * their e-mail address; for other names they come from the roster IDs held by the context. Both
 * paths produce the same three-cell element, so the student lines and the ID lookup need not know
 * which one ran. The roster must be read before the header is built, as it settles the wording of
 * the surname heading.
 */
#include "gradebook/cms/Moodle.h"

#include "common/session/Lecture.h"

#include "framework/core/Text.h"

namespace gradebook::cms {

namespace {
// A name-list element holds first name, surname and ID joined by tabs, the file's own cell
// boundary, which no value read from the roster holds: a comma in a name stays in its cell.
const QLatin1Char kTab('\t');
// A tab inside a value becomes a space, since one extra tab would shift the ID and the scores
// after it by a column.
QString element(const QString &first, const QString &surname, const QString &id)
{
    const auto cell = [](QString text) { return text.replace(kTab, QLatin1Char(' ')); };
    return cell(first) + kTab + cell(surname) + kTab + cell(id);
}
} // namespace

Moodle::Moodle(Reports_General &reports, const QString &fileName) : GradeExporter(reports), m_fileName(fw::trim(fileName)) {}

bool Moodle::moodleFile() const { return fw::lower(m_fileName) == QLatin1String("moodleupload.xls"); }

bool Moodle::gotStudentNames(QStringList &names, QString &message)
{
    if (!moodleFile()) {
        // The Sapling file is written even when the roster names nobody.
        QString ignored;
        // With no students the list stays empty and the export still goes on to the heading line;
        // the message is dropped because no failure is reported.
        gotStudentNames_Sapling(names, ignored);
        return true;
    }
    if (!rosterPresent(message))
        return false;
    const QStringList lines = rosterLines(RosterFile());
    blnFoundLastName = false;
    int first = 0, surname = 0, email = 0;
    if (!lines.isEmpty()) {
        const QStringList cells = QString(lines.first()).remove(QLatin1Char('"')).split(kTab);
        for (int c = 0; c < cells.size(); ++c) {
            const QString heading = fw::upper(fw::trim(cells.at(c)));
            if (heading == QLatin1String("FIRST NAME"))
                first = c;
            else if (heading == QLatin1String("SURNAME"))
                surname = c;
            else if (heading == QLatin1String("EMAIL ADDRESS"))
                email = c;
            else if (heading == QLatin1String("LAST NAME")) {
                // Either heading fills the surname column; the flag makes headerLine repeat the
                // wording the roster used.
                surname = c;
                blnFoundLastName = true;
            }
            context().yield();
        }
    }
    // The highest index decides how long a row must be: positions 0, 1 and 5 need at least six
    // cells, and cells.at() below must not be given fewer.
    const int needed = std::max({first, surname, email});
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (fw::trim(lines.at(i)).isEmpty())
            continue;
        const QStringList cells = QString(lines.at(i)).remove(QLatin1Char('"')).split(kTab);
        // A line that does not reach every column is skipped.
        if (cells.size() > needed)
            names.append(element(cells.at(first), cells.at(surname), cells.at(email)));
        context().yield();
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in grade book file");
        return false;
    }
    return true;
}

bool Moodle::gotStudentNames_Sapling(QStringList &names, QString &message)
{
    GradebookContext &ctx = context();
    for (const QString &key : ctx.rosterStudentIDs()) {
        const QString id = fw::trim(key);
        names.append(element(ctx.studentFirstName(id), ctx.studentLastName(id), id));
        ctx.yield();
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in grade book file");
        return false;
    }
    return true;
}

QString Moodle::UserName(const QString &line) const
{
    const QStringList parts = line.split(kTab);
    // The ID is the last cell written by element(). A line of fewer than three cells gives an
    // empty ID, without the message box of unconvertibleUserName.
    return parts.size() < 3 ? QString() : fw::trim(parts.last());
}

QString Moodle::progressText() const
{
    if (fw::lower(m_fileName) == QLatin1String("uploadfile_sapling.txt"))
        return QStringLiteral("Exporting for Sapling Learning...");
    return GradeExporter::progressText();
}

QString Moodle::headerLine(const QStringList &)
{
    QString line = QStringLiteral("First name\t") + ((!moodleFile() || blnFoundLastName) ? QStringLiteral("Last Name")
                                                                                        : QStringLiteral("Surname"))
                   + QStringLiteral("\tID number");
    if (severalSessions())
        line += QStringLiteral("\tTotal");
    for (Lecture *lecture : sessions()) {
        line += kTab + displayName(*lecture);
        if (syncProgramInstalled())
            line += QLatin1Char('|') + plainNumber(lecture->totalPoints());
        context().yield();
    }
    return line;
}

QString Moodle::studentLine(const QString &element)
{
    const QString participant = participantFor(UserName(element));
    QString line = element;
    // The total stands between the ID and the first session, under the same condition as in
    // headerLine; if the two differed, scores would slide under the wrong headings.
    if (severalSessions())
        line += kTab + plainNumber(total(participant));
    for (Lecture *lecture : sessions()) {
        line += kTab + scoreCell(participant, *lecture);
        context().yield();
    }
    return line;
}

} // namespace gradebook::cms
