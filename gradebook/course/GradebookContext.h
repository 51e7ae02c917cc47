#pragma once
// What the course's sessions, scores, reports and exports take from the program around them:
// the course folder, the roster, the application's flags and remembered places, the dialogs
// and the progress window, gathered in one object that the program shell fills at start-up.
// Every hook may be left unset: an unset progress or redraw hook does nothing, an unset
// dialog answers as if cancelled.
#include "common/session/SessionContext.h"

#include "framework/core/Date.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gradebook {

// The course roster as the gradebook reads it.
class CourseRoster
{
public:
    virtual ~CourseRoster() = default;
    // Every roster student ID.
    virtual QStringList studentIDs() = 0;
    // The name as the roster holds it (first name first), "" for an ID not on the roster.
    virtual QString studentName(const QString &id) = 0;
    virtual QString studentFirstName(const QString &id) = 0;
    virtual QString studentLastName(const QString &id) = 0;
    // The course-system kind of the "CMS" setting (0 the general type) and its display name.
    virtual int type() = 0;
    virtual QString cmsName() = 0;
};

// The texts the reports take from the system: short date, long time, the default number
// text and the program's short version. Tests install fixed ones so pages are stable.
struct ReportFormatter
{
    std::function<QString(const fw::Date &)> shortDate;
    std::function<QString(const fw::Date &)> longTime;
    std::function<QString(double)> number;
    QString version;

    // The framework's own forms.
    static ReportFormatter framework(const QString &version);
};

// One row of the duplicate-remote warning: a student, the remotes it answered with (without
// "#", comma-separated) and the session's display name.
struct DuplicateRemoteRow
{
    QString student;
    QString remotes;
    QString sessionName;
    bool operator==(const DuplicateRemoteRow &) const = default;
};

// The teacher's column choices of the generic export.
struct ExportChoices
{
    bool lastName = false;
    bool firstName = false;
    bool studentID = true;
    bool remoteID = false;
    bool aggPerformance = false;
    bool aggParticipation = false;
    bool aggTotal = true;
    bool performance = false;
    bool participation = false;
    bool total = true;
};

struct GradebookUi
{
    // Progress window: task and percent text; task, value and maximum; shown, hidden, closed.
    std::function<void(const QString &task, const QString &percent)> progressText;
    std::function<void(const QString &task, double value, double maximum)> progressValue;
    std::function<void()> progressShow;
    std::function<void()> progressHide;
    std::function<void()> progressClose;
    // Shows the progress window's cancel control (a cancellable loop).
    std::function<void()> progressCancellable;

    // A message with one OK button: message, title, explanation.
    std::function<void(const QString &message, const QString &title, const QString &explanation)> showMessage;
    // A plain message box.
    std::function<void(const QString &text)> msgBox;
    // A two-button question: 1 when the action button was pressed, else 0.
    std::function<int(const QString &message, const QString &title, const QString &explanation,
                      const QString &cancelCaption, const QString &actionCaption)>
        askQuestion;
    // The duplicate-remote warning with its rows, shown modally.
    std::function<void(const std::vector<DuplicateRemoteRow> &rows)> showDuplicateRemotes;
    // A report file that cannot be written.
    std::function<void(const fw::FolderItem &file)> showFileInUse;
    // Redraws the main window.
    std::function<void()> redrawMain;
    // Lets the event loop run (long loops call it after each item).
    std::function<void()> yield;

    // The generic export's options window: the choices, or none when cancelled (Cancel, Back).
    std::function<std::optional<ExportChoices>()> exportOptions;
    // The save dialog: extension, file type name, suggested name, title, prompt; the chosen
    // file or none.
    std::function<std::optional<fw::FolderItem>(const QString &extension, const QString &typeName,
                                                 const QString &suggested, const QString &title,
                                                 const QString &prompt)>
        saveFileDialog;
    // Launches an application bundle and brings it to the front.
    std::function<bool(const fw::FolderItem &bundle)> launchBundle;
    // Arms the main window's auto-close timer.
    std::function<void()> armAutoClose;
    // The roster hand-off to the sync program (its marker files, then the auto-close timer);
    // unset: the markers in the temporary folder, as below.
    std::function<void()> createRosterSocketFile;
};

struct GradebookContext
{
    explicit GradebookContext(session::SessionContext &sessionContext) : session(sessionContext) {}

    // The session model's context; its root folder is the course folder.
    session::SessionContext &session;
    // The course roster; none reads as an empty roster.
    CourseRoster *roster = nullptr;

    // The application's abort flag (set by a progress window's cancel control).
    bool abortProcess = false;
    // The file last chosen in a save dialog.
    std::optional<fw::FolderItem> lastSavedFolder;
    // Shown when a file cannot be written; "[filename]" stands for the file's name.
    QString writeException = QStringLiteral("The file [filename] could not be written.");
    // The folder that holds the gradebook application, and the system's temporary folder
    // of the hand-off marker files.
    fw::FolderItem appFolder;
    fw::FolderItem tempFolder;
    // The gradebook's own version.
    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;

    ReportFormatter format = ReportFormatter::framework(QString());
    GradebookUi ui;

    fw::FolderItem rootFolder() const { return session.rootFolder; }
    // The course setting "CourseName", "MyCourse" when missing.
    QString courseName() const;

    // ---- hooks, each a no-op (or "cancelled") when unset ------------------------------------
    void yield() const;
    void progressText(const QString &task, const QString &percent) const;
    void progressValue(const QString &task, double value, double maximum) const;
    void progressShow() const;
    void progressHide() const;
    void progressClose() const;
    void showMessage(const QString &message, const QString &title, const QString &explanation) const;
    void msgBox(const QString &text) const;
    // A file that could not be written: the system's reason, under the gradebook's name, with
    // writeException for the file named `fileName` as the advice below it.
    void showWriteFailure(const fw::IoStatus &status, const QString &fileName) const;

    // Roster queries that read an absent roster as empty.
    QStringList rosterStudentIDs() const;
    QString studentName(const QString &id) const;
    QString studentFirstName(const QString &id) const;
    QString studentLastName(const QString &id) const;
    // Registration lookups of the session context ("" / none without a table).
    QString studentForRemote(const QString &remote) const;
    QStringList remotesForStudent(const QString &student) const;
    // The student's first registered remote, or "".
    QString remoteForStudent(const QString &student) const;
};

} // namespace gradebook
