#pragma once
// The course's HTML reports, the generic session data export and the grade export dispatch:
// the report flags, the page frame, the page bodies, the page-set writer, the export of
// chosen columns and the table of course-system grade writers.
//
// Every text that comes from sessions, the roster or the settings is escaped for HTML in
// the pages (names, IDs, labels, votes, answers, titles, the course name); every literal is
// written as the page layout gives it.
#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/Sessions.h"

#include "framework/io/FolderItem.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace gradebook {

class Lecture;

// What a course-system grade writer made of an export.
struct ExportOutcome
{
    enum class Kind {
        Written,       // text: the name of the file written ("" for the default name)
        RosterMissing, // text: the missing-roster message naming the system and the file
        Failed,        // text: the failure, shown as it is
        AlreadyShown,  // the writer has shown its own message
    };
    Kind kind = Kind::Failed;
    QString text;

    static ExportOutcome written(const QString &file) { return {Kind::Written, file}; }
    static ExportOutcome rosterMissing(const QString &message) { return {Kind::RosterMissing, message}; }
    static ExportOutcome failed(const QString &message) { return {Kind::Failed, message}; }
    static ExportOutcome alreadyShown() { return {Kind::AlreadyShown, QString()}; }
};

class Reports_General;
// A course-system grade writer: the sessions to export and a file name (the Moodle writer
// takes "MoodleUpload.xls" or "uploadfile_sapling.txt"; the others are given "").
using CmsWriter = std::function<ExportOutcome(Reports_General &reports, const std::vector<Lecture *> &sessions,
                                              const QString &fileName)>;

// Where the page set stopped.
struct PageSetResult
{
    bool ok = true;
    fw::FolderItem failedFile; // the page that could not be written
    QString error;
    int pagesWritten = 0;
};

class Reports_General
{
public:
    explicit Reports_General(Sessions &sessions);

    Sessions &sessions() const { return *m_sessions; }
    GradebookContext &context() const { return m_sessions->context(); }
    ScoreCache &scores() const { return m_sessions->scores(); }

    // ---- flags -------------------------------------------------------------------------
    bool blnLastName = false;
    bool blnFirstName = false;
    bool blnStudentID = false;
    bool blnRemoteID = false;
    bool blnIncludeUnRegisteredDaviders = true;
    bool blnDoSaplingExport = false;

    // ---- frame and helpers -------------------------------------------------------------
    void WriteHTMLHeader(QString &out, const QString &title, const QString &courseName) const;
    static void WriteHTMLFooter(QString &out);
    QString reportDisplayName(Lecture &lecture);
    void resetReportDisplayNames() { m_displayNames.clear(); }
    static QString Get_QuestionType(const QString &code);
    // The label of a participant by the four label flags; none when the participant is left
    // out (the remote ID is the only part and the student has none).
    std::optional<QString> participantLabel(const QString &id);

    // ---- page bodies ----------------------------------------------------------------------
    void WriteHTMLSessionSummary(QString &out, Lecture &lecture, int index);
    void WriteHTMLQDetailReport(QString &out, Lecture &lecture, int question);
    void WriteHTMLStudentSessionReport(QString &out, Lecture &lecture, int index);
    void WriteHTMLStudentTermReport(QString &out);
    void WriteHTMLStudentVotingReport(QString &out);
    void WriteHTMLTermSummaryReport(QString &out);

    // ---- the page set ----------------------------------------------------------------------
    // Writes every page of a report run into the course folder ("Reports" is created when
    // missing), in order, each file whole and replaced in one step; stops at the first page
    // that cannot be written, which keeps its old content. beforePage(i, total) is called
    // before page i (from 0).
    PageSetResult writePageSet(const fw::FolderItem &courseFolder,
                               const std::function<void(int page, int total)> &beforePage = {});
    // The report run after the settings dialog: the page set of the course folder under the
    // progress window ("Writing Reports..."); a page that cannot be written is shown with the
    // file-in-use message. True when every page was written (the main window is redrawn).
    bool writeReports();

    // ---- exports ---------------------------------------------------------------------------
    // The chosen columns of every participant into a comma-separated file the teacher names.
    bool WroteGenericExport(const std::vector<Lecture *> &sessions, const QString &fileName);
    // The grade export of the course's system; on success fileName holds the file written.
    bool WroteCMSExport(const std::vector<Lecture *> &sessions, QString &fileName);
    QString GetPontivoAppName() const;
    fw::FolderItem GetCMSApp() const;
    // The system name of a course-system kind in the export messages ("" for the general type).
    static QString systemName(int kind);
    // Fills the table of grade writers.
    void registerWriter(int kind, CmsWriter writer) { m_writers[kind] = std::move(writer); }
    bool hasWriter(int kind) const { return m_writers.count(kind) > 0; }
    // Makes the marker files of a roster download in the temporary folder and arms the
    // auto-close timer.
    void createRosterSocketFile() const;

private:
    void writeCoursePage(QString &out, bool termSummary);
    // participantLabel escaped for the page, of the participant at that place in the list;
    // kept for the rest of a page set, made each time outside one.
    const std::optional<QString> &escapedParticipantLabel(int index, const QString &id);
    void keepLabels(bool keep)
    {
        m_keepLabels = keep;
        m_keptLabels.clear();
    }

    // The escaped labels of a page set's participants (by place in the list, with the ID).
    struct KeptLabel
    {
        QString id;
        std::optional<QString> label;
        bool known = false;
    };
    std::vector<KeptLabel> m_keptLabels;
    bool m_keepLabels = false;
    std::optional<QString> m_label;

    Sessions *m_sessions;
    QHash<const Lecture *, QString> m_displayNames;
    std::map<int, CmsWriter> m_writers;
};

// Text for an HTML page: & < > " ' as character references.
QString htmlEscape(const QString &text);
// A cell of a comma-separated line: quoted (quotes doubled) when it holds , " CR or LF.
QString csvCell(const QString &text);

} // namespace gradebook
