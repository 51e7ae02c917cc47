/*
 * Runs one export from roster to finished file and supplies default steps that subclasses replace
 * where their layout differs. exportedLectures binds the session list, has gotStudentNames fill
 * the name list, then joins headerLine and one studentLine per student into a single text and
 * writes it. A student is matched by taking the ID out of the list element with UserName, finding
 * the participant in a table keyed without regard to case, and asking for that participant's
 * scores. Helpers that use sessions() work only after exportedLectures has set the list.
 */
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/CsvLine.h"
#include "common/roster/StudentRoster.h"
#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <QRegularExpression>

namespace gradebook::cms {

QString missingRosterText(const QString &systemWord, const QString &rosterFile)
{
    QString text = QStringLiteral(
        "Exporting session data for [Canvas] requires a [Canvas] roster file. Please export your gradebook roster "
        "from [Canvas], rename the file [roster_canvas.csv], and then place this file in your Vottle course folder.");
    text.replace(QLatin1String("[Canvas]"), systemWord);
    text.replace(QLatin1String("[roster_canvas.csv]"), rosterFile);
    return text;
}

QString plainNumber(double value) { return fw::str(value); }

QStringList splitLines(const QString &text)
{
    // The "\r\n" alternative has to come first; otherwise a Windows line end would match as two
    // ends and leave an empty line between rows.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

QStringList rosterLines(const fw::FolderItem &file)
{
    const fw::IoResult<QString> text = fw::readText(file);
    return text.ok() ? splitLines(text.value()) : QStringList();
}

QString GradeExporter::unconvertibleUserName(const QString &line) const
{
    context().msgBox(QStringLiteral("Unable to convert username : ") + line);
    return QStringLiteral("Error Unable to get username");
}

fw::FolderItem GradeExporter::RosterFile() const
{
    return context().rootFolder().child(rosterFileName());
}

bool GradeExporter::rosterPresent(QString &message)
{
    // Cleared first, because exportedLectures reads the flag after a failure to tell an absent
    // roster from one that names nobody.
    m_rosterMissing = false;
    const fw::FolderItem file = RosterFile();
    if (file.isNull() || !file.isFile()) {
        m_rosterMissing = true;
        message = missingRosterText(systemWord(), rosterFileName());
        return false;
    }
    return true;
}

QString csvCell(const QString &text)
{
    return text.contains(QLatin1Char(',')) ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QString GradeExporter::nameListLine(const QStringList &fields) const
{
    // user, first, last, e-mail -> last,first,user; a name holding a comma keeps it inside
    // quotes, so the user ID stays the third cell.
    return csvCell(fields.value(2)) + QLatin1Char(',') + csvCell(fields.value(1)) + QLatin1Char(',')
           + csvCell(fields.value(0));
}

bool GradeExporter::readPositionedRoster(QStringList &names, QString &message)
{
    if (!rosterPresent(message))
        return false;
    // A header without the titles reads its first three columns as last name, first name
    // and user ID (the roster library's rule); a line never reads past its end.
    std::optional<FieldPositions> positions;
    int headerCells = 0;
    for (const QString &raw : rosterLines(RosterFile())) {
        const QString line = fw::trim(raw);
        // The first line that yields positions is taken as the header and fixes them for the rest.
        // That line is itself read and appended when it gives three fields; with nothing added
        // before it, it becomes element 0, which headerLine reuses and firstStudent() steps over.
        if (!positions) {
            positions = StudentRoster::fieldPositions(line);
            if (positions)
                headerCells = int(RosterCsv::fields(line).size());
        }
        // The sync program writes names unquoted: "Ortiz, Jr" arrives as two cells, which
        // the header's cell count folds back into the last name.
        const QStringList fields = positions ? StudentRoster::readRosterLine(line, &*positions, headerCells)
                                             : StudentRoster::readRosterLine(line, nullptr);
        if (fields.size() >= 3)
            names.append(nameListLine(fields));
        context().yield();
    }
    if (names.isEmpty()) {
        message = QStringLiteral("No student names found in grade book file");
        return false;
    }
    return true;
}

bool GradeExporter::gotStudentNames(QStringList &names, QString &message)
{
    return readPositionedRoster(names, message);
}

QString GradeExporter::UserName(const QString &line) const
{
    // A name holding a comma stands in quotes (nameListLine): the quotes keep it one cell.
    const QStringList parts = RosterCsv::fields(line);
    return parts.size() < 3 ? QString() : fw::trim(parts.at(2));
}

bool GradeExporter::syncProgramInstalled() const
{
    const fw::FolderItem app = reports().GetCMSApp();
    return !app.isNull() && app.exists();
}

QString GradeExporter::displayName(Lecture &lecture) const
{
    return reports().sessions().displayName(lecture, false);
}

QString GradeExporter::participantFor(const QString &studentID, bool trimmed)
{
    // Built on the first lookup of an export and kept for its remaining students, so the
    // participant list is walked once rather than per student; exportedLectures resets it.
    if (!m_tablesBuilt) {
        // Later entries overwrite earlier ones: the last equal entry wins.
        for (const QString &entry : reports().sessions().participants) {
            // The key is folded for case, but the value keeps the participant's own spelling,
            // which the score lookups are given.
            m_participants.insert(fw::caseKey(entry), entry);
            m_trimmedParticipants.insert(fw::caseKey(fw::trim(entry)), entry);
        }
        m_tablesBuilt = true;
    }
    return trimmed ? m_trimmedParticipants.value(fw::caseKey(fw::trim(studentID)))
                   : m_participants.value(fw::caseKey(studentID));
}

bool GradeExporter::participated(const QString &participant, Lecture &lecture)
{
    return reports().scores().idParticipated(participant, lecture);
}

QString GradeExporter::scoreCell(const QString &participant, Lecture &lecture)
{
    if (!participated(participant, lecture))
        return QString();
    const double score = reports().scores().lectureScore(participant, lecture);
    // A negative score is written as 0, while a participant who missed the session gets an empty
    // cell above, so the two cases stay distinct in the file.
    return score < 0 ? QStringLiteral("0") : plainNumber(score);
}

double GradeExporter::total(const QString &participant)
{
    return SessionTotals(reports().scores(), &sessions(), participant);
}

QString GradeExporter::headerLine(const QStringList &names)
{
    QString line = names.value(0);
    if (severalSessions())
        line += headerTotalCell();
    for (Lecture *lecture : sessions()) {
        line += QLatin1Char(',') + displayName(*lecture);
        // A 10-point session named "Week 3" gives ",Week 3|10" with the sync program and ",Week 3"
        // without it.
        if (syncProgramInstalled())
            line += QLatin1Char('|') + plainNumber(lecture->totalPoints());
        context().yield();
    }
    return line;
}

// The roster element is kept whole as the line's leading cells, so the total and session cells
// must follow in the order headerLine used.
QString GradeExporter::studentLine(const QString &element)
{
    const QString participant = participantFor(UserName(element));
    QString line = element;
    if (severalSessions())
        line += totalSeparator() + plainNumber(total(participant));
    for (Lecture *lecture : sessions()) {
        line += QLatin1Char(',') + scoreCell(participant, *lecture);
        context().yield();
    }
    return line;
}

QString GradeExporter::cmsName() const
{
    const GradebookContext &ctx = context();
    return ctx.roster ? ctx.roster->cmsName()
                      : StudentRoster::cmsNameForSetting(ctx.session.settingText(QStringLiteral("CMS"), QStringLiteral("General")));
}

QString GradeExporter::progressText() const { return QStringLiteral("Exporting for ") + cmsName() + QStringLiteral("..."); }

ExportOutcome GradeExporter::exportedLectures(const std::vector<Lecture *> &lectures)
{
    // Only the address is kept, so the caller's vector must stay alive and unchanged while the
    // export runs, including across the yields.
    m_sessions = &lectures;
    m_tablesBuilt = false;
    m_participants.clear();
    m_trimmedParticipants.clear();
    GradebookContext &ctx = context();

    QStringList names;
    QString message;
    if (!gotStudentNames(names, message))
        return m_rosterMissing ? ExportOutcome::rosterMissing(message) : ExportOutcome::failed(message);

    const fw::FolderItem folder = ctx.rootFolder();
    const fw::FolderItem target = folder.child(gradeFileName());
    if (target.isNull())
        return ExportOutcome::failed(QStringLiteral("Error getting ") + uploadWord() + QStringLiteral(" upload file"));

    const QLatin1String lineEnd("\r\n");
    QString text = headerLine(names) + lineEnd;
    const QString progress = progressText();
    // This is the last index, not a count: an empty list gives -1 and, with firstStudent() at 0 or
    // 1, the loop does not run, leaving the header alone.
    const int n = int(names.size()) - 1;
    for (int i = firstStudent(); i <= n; ++i) {
        ctx.progressValue(progress, i, n);
        text += studentLine(names.at(i)) + lineEnd;
        ctx.yield();
    }
    // Line ends are counted in the text because a header may span two lines: Canvas with 30
    // students gives 32.
    beforeWriting(int(text.count(lineEnd)), n);

    const fw::IoStatus written = fw::writeBytes(target, fw::encodeUtf8(text));
    if (!written.ok()) {
        // The failure is shown to the user here, so the outcome carries no second message, and
        // returning now leaves the twins handled below untouched.
        ctx.showWriteFailure(written, writeFailureName());
        return ExportOutcome::alreadyShown();
    }
    // One file per grade-file name: a twin under another letter case would be read stale.
    for (const fw::FolderItem &item : folder.items()) {
        // Without the target test the loop would delete the file just written, since its own name
        // matches too.
        if (item != target && fw::equals(item.name(), gradeFileName()))
            (void)item.remove(); // takes no room; a twin refused stays as it was before the export
    }
    return ExportOutcome::written(target.name());
}

} // namespace gradebook::cms
