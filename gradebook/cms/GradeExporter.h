#pragma once
// The grade file of a course system: the exporter contract every member follows (read the
// member's roster file into a name list, then write one grade-file line per student with the
// total and one score cell per exported session) and the shared number and cell forms.
//
// A member differs from the frame only where its layout does: its roster reading, its line
// forms, its file and system names. Every grade file is built whole in memory and replaces
// the old file in one step (UTF-8 without a byte-order mark, CR LF after every line); a file
// whose name differs only in case is written over, so the course folder keeps one file per
// grade-file name.
#include "gradebook/reports/Reports_General.h"

#include "framework/io/FolderItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace gradebook::cms {

// The missing-roster text with the member's system word and roster file name put in.
QString missingRosterText(const QString &systemWord, const QString &rosterFile);
// A number as the grade files write it (the framework's plain form).
QString plainNumber(double value);
// A grade-file cell: the text in double quotes when it holds a comma, else unchanged.
QString csvCell(const QString &text);
// A roster file's lines (UTF-8, or UTF-16 by its byte-order mark; any line end).
QStringList rosterLines(const fw::FolderItem &file);
// A text's lines, split at any line end.
QStringList splitLines(const QString &text);

class GradeExporter
{
public:
    explicit GradeExporter(Reports_General &reports) : m_reports(&reports) {}
    virtual ~GradeExporter() = default;

    // ---- the contract ---------------------------------------------------------------------
    // Writes the grade file of the sessions.
    ExportOutcome exportedLectures(const std::vector<Lecture *> &sessions);
    // Reads the roster file into the name list; false (with the message) when it gives none.
    virtual bool gotStudentNames(QStringList &names, QString &message);
    // The member's roster file in the course folder (found without regard to case).
    fw::FolderItem RosterFile() const;
    // The student ID of a name-list line.
    virtual QString UserName(const QString &line) const;

    // True when the last gotStudentNames failed for want of the roster file.
    bool rosterMissing() const { return m_rosterMissing; }

protected:
    // ---- member values ------------------------------------------------------------------------
    virtual QString systemWord() const = 0;     // the missing-roster text's system word
    virtual QString rosterFileName() const = 0;
    virtual QString gradeFileName() const = 0;
    virtual QString uploadWord() const = 0;     // "Error getting <word> upload file"
    // The file the write-failure dialog names.
    virtual QString writeFailureName() const { return QStringLiteral("uploadfile.csv"); }
    // The progress text of the export.
    virtual QString progressText() const;
    // Called once the file's text is built, before it is written: lineCount lines, the last
    // name-list element's index lastIndex.
    virtual void beforeWriting(int lineCount, int lastIndex) { (void)lineCount, (void)lastIndex; }
    // The course-system name the progress texts carry.
    QString cmsName() const;
    // The first name-list element that is a student (the frame's element 0 is the header).
    virtual int firstStudent() const { return 1; }
    virtual QString headerTotalCell() const { return QStringLiteral(",Total"); }
    virtual QString totalSeparator() const { return QStringLiteral(","); }
    // The header line (without its line end).
    virtual QString headerLine(const QStringList &names);
    // The line of one name-list element (without its line end).
    virtual QString studentLine(const QString &element);
    // The name-list line of one roster line split by readRosterLine (frame: WebCT's form).
    virtual QString nameListLine(const QStringList &fields) const;

    // ---- helpers for members ----------------------------------------------------------------
    Reports_General &reports() const { return *m_reports; }
    GradebookContext &context() const { return m_reports->context(); }
    const std::vector<Lecture *> &sessions() const { return *m_sessions; }
    bool severalSessions() const { return m_sessions->size() >= 2; }
    bool syncProgramInstalled() const;
    QString displayName(Lecture &lecture) const;
    // The participant whose ID equals the student ID without regard to case (the last such
    // entry of the participant list); "" when none. trimmed: both sides compared trimmed.
    QString participantFor(const QString &studentID, bool trimmed = false);
    // The score cell of the participant in the session ("" when it did not take part).
    QString scoreCell(const QString &participant, Lecture &lecture);
    bool participated(const QString &participant, Lecture &lecture);
    double total(const QString &participant);
    // Shows that a name-list line gives no student ID; the ID that matches no participant.
    QString unconvertibleUserName(const QString &line) const;
    // Sets the missing-roster message when the roster file is absent.
    bool rosterPresent(QString &message);
    // The frame's reading: positions from the first line of three or more fields, one
    // name-list line per line that gives three fields.
    bool readPositionedRoster(QStringList &names, QString &message);

    bool m_rosterMissing = false;

private:
    Reports_General *m_reports;
    const std::vector<Lecture *> *m_sessions = nullptr;
    QHash<QString, QString> m_participants;
    QHash<QString, QString> m_trimmedParticipants;
    bool m_tablesBuilt = false;
};

// Fills the dispatch's table with the writer of every course system.
void registerGradeWriters(Reports_General &reports);

} // namespace gradebook::cms
