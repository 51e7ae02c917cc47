#pragma once
// The program-wide values that session records read and write, gathered in one object that
// the program owns and hands to every session it makes (no globals).
//
// Each program fills it at start-up: the course folder, the course settings reader, the
// registration lookups of the roster library, and its profile (whether it keeps a backup
// copy of the session file). The values that the records change while the program runs
// (the list of answer labels met so far, the alias-pass flag, the participation points of
// the latest score) live here too, so that tests can start from a clean slate.
#include "framework/core/Text.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace session {

// Reads one course setting ("Config.csv"). A missing key, or any failure while reading it,
// gives nullopt, and the caller uses its default. The value comes as the text that the
// settings store holds; the session model converts it at the point of use.
using SettingsReader = std::function<std::optional<QString>(const QString &key)>;

// The course's registration of remotes to students ("RemoteID.csv"), filled by the roster
// library. Both lookups compare without regard to case.
class RegistrationLookup
{
public:
    virtual ~RegistrationLookup() = default;
    // The student registered to the remote, or "" when none.
    virtual QString studentForRemote(const QString &remote) const = 0;
    // Every remote registered to the student, in the table's order.
    virtual QStringList remotesForStudent(const QString &student) const = 0;
};

// Every answer label met so far in the running program, each once (case-blind), in the order
// first met. The session file writer writes one Response line per entry.
class AnswerLabels
{
public:
    // Adds the label, trimmed, unless it is already there or is the anonymous marker "%AP%".
    void add(const QString &label);
    bool contains(const QString &label) const;
    // The label's place in the list (trimmed, case-blind), or -1.
    int position(const QString &label) const;
    const QStringList &list() const { return m_labels; }
    int count() const { return int(m_labels.size()); }
    void clear();

private:
    QStringList m_labels;
    QHash<fw::CaseBlindText, int> m_index; // label -> position
};

// The two course folders of the session files, found on first use and kept while the course
// stays open, and the session files left out of the course's session list meanwhile.
struct CourseFolders
{
    QString course;                             // the course folder they belong to ("" until known)
    std::optional<fw::FolderItem> sessionData; // "SessionData"
    std::optional<fw::FolderItem> images;       // "Images"
    QStringList blackList;                      // file names with ".csv"
};

// A file of a session's save that was not written, and why.
struct UnwrittenFile
{
    fw::FolderItem file;
    fw::IoStatus status;
    // The reason as the teacher reads it: the system's, with the file's path before it when
    // the reason names another (the folder that could not be made).
    QString reason() const;
};

// What a save has to tell the teacher: a message, or a file of the session that was not
// written, which is shown as a warning with the system's reason under its words.
struct SaveMessage
{
    SaveMessage() = default;
    SaveMessage(QString text) : message(std::move(text)) {}
    // "Error saving lecture data", and under it "Couldn't open <path> for writing" and the
    // reason the write failed.
    static SaveMessage unwritten(const fw::FolderItem &file, const fw::IoStatus &status);
    // The same for the files of one save: one file as above; several under "Couldn't open
    // these files for writing:", each with its reason on a line of its own.
    static SaveMessage unwritten(const std::vector<UnwrittenFile> &files);

    QString message;
    QString explanation; // a warning's
    bool warning = false;
    bool isEmpty() const { return message.isEmpty(); }
};

struct SessionContext
{
    // The course folder, for a program that opens one course for its run.
    fw::FolderItem rootFolder;
    // The open course's folder, asked at every use, for a program whose course changes while
    // it runs (the instructor program's course chooser). Unset: rootFolder.
    std::function<fw::FolderItem()> openCourse;
    // The course folder that the session files belong to now.
    fw::FolderItem courseFolder() const;

    // Course settings; unset reads every setting as absent (its default).
    SettingsReader settings;

    // Registration of remotes to students; none means no remote is registered.
    const RegistrationLookup *registration = nullptr;

    // Profile: true in the instructor program, which keeps a backup copy (".raw") of the
    // session file after every save.
    bool keepsBackupCopy = false;

    // Shows a message to the user in a modal alert (no parent window). Unset: dropped.
    std::function<void(const QString &message)> showMessage;
    // Shows a warning (a file not written): its message and, under it, the explanation.
    // Unset: the two go to showMessage as two paragraphs.
    std::function<void(const QString &message, const QString &explanation)> showWarning;
    // Asks whether a session file that could not be read whole may be replaced by what was
    // read of it (the file's name, why it was not read whole). Unset: it is not replaced.
    std::function<bool(const QString &fileName, const QString &damage)> replaceDamagedFile;
    // Hands one line to the error log. Unset: dropped. The log may be written nowhere (file
    // logging is off in the programs): a failure that loses something is told as well
    // (showMessage, showWarning, tell), never only here.
    std::function<void(const QString &line)> logError;
    // Plays the system alert sound (a blank vote). Unset: silent.
    std::function<void()> beep;

    // --- values the records change while the program runs ---------------------------------

    // Answer labels met so far.
    AnswerLabels uniqueResponses;
    // Switches on the registration table's alias pass; the session reader clears it when a
    // session holds a remote of the ranges that the pass would confuse.
    bool runAlternateRemoteIdProcess = true;
    // The participation points that the latest session score included.
    double currentPartPoints = 0;
    // Found folders and the black list; read them through courseFolders().
    CourseFolders folders;
    // The found folders and the black list of the course folder now open: those of another
    // course are dropped first, so that a course change never files into the course left.
    CourseFolders &courseFolders();

    // --- settings helpers ------------------------------------------------------------------

    std::optional<QString> setting(const QString &key) const;
    // The setting read as a number (the number its text begins with), or the default.
    double settingNumber(const QString &key, double defaultValue) const;
    // The setting read as a whole number (truncated), or the default.
    int settingInt(const QString &key, int defaultValue) const;
    QString settingText(const QString &key, const QString &defaultValue) const;
    // The course's points for any answer ("PerformanceAnyChoice") and for a correct one
    // ("PerformanceCorrectChoice"), 0 when unset.
    double anyChoicePoints() const { return settingNumber(QStringLiteral("PerformanceAnyChoice"), 0); }
    double correctChoicePoints() const { return settingNumber(QStringLiteral("PerformanceCorrectChoice"), 0); }

    void message(const QString &text) const;
    void tell(const SaveMessage &told) const;
    void error(const QString &line) const;
};

} // namespace session
