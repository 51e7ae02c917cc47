// The sync program's run state and the roster end of a download.
//
// One ModGeneralDeclarations object holds what one run of the program shares: the chosen
// course-system entry, the credentials, the chosen course, the roster being written, the
// last error and the flags that steer the windows. Beside it: the request paths, the
// message boxes, the roster-file writers of every course system, the writing of the roster
// file (WriteToFile) and the merge of the downloaded registrations into "RemoteID.csv".
#pragma once

#include <optional>

#include "sync/roster/CourseWindow.h"
#include "sync/roster/RosterRecords.h"

#include "framework/io/FolderItem.h"
#include "framework/io/Places.h"
#include "framework/xml/Dom.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace pontivo {

class ModXML;

class ModGeneralDeclarations
{
public:
    // ---- request paths ----
    static inline const QString bbRestAuth_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/getUser.jsp");
    static inline const QString bbRestVerify_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/getVerifyUser.jsp");
    static inline const QString bbRestCourseList_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/getCourses.jsp");
    static inline const QString bbRestRoster_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/getRoster.jsp");
    static inline const QString bbRestGrades_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/putGrades.jsp");
    static inline const QString canvas_getCourseList_EndPoint = QStringLiteral("api/v1/courses");
    // Canvas reads the enrolment type from the query only (as a header it is ignored).
    static inline const QString canvas_teacherCourses_Query = QStringLiteral("?enrollment_type=teacher");
    static inline const QString canvas_getEnrollment_EndPoint = QStringLiteral("api/v1/courses/:/enrollments");
    static inline const QString canvas_getAssignmentList = QStringLiteral("/api/v1/courses/:/assignments");
    static inline const QString canvas_CreateAssignment = QStringLiteral("api/v1/courses/:/assignments");
    static inline const QString canvas_ModifyAssignment = QStringLiteral("/api/v1/courses/:course_id/assignments/:id");
    static inline const QString canvas_getSingleSubmission =
        QStringLiteral("api/v1/courses/:course_id/assignments/:assignment_id/submissions/:id");
    static inline const QString canvas_getAccount_endpoint = QStringLiteral("api/v1/accounts/:");
    static inline const QString canvas_listUserLogins_Endpoint = QStringLiteral("api/v1/accounts/:/logins");

    // Fills a path's placeholders in order; each value is trimmed and percent-encoded as one
    // path segment, so an id can never add a "/", "?" or ".." to the path.
    static QString fillPath(QString path, const std::vector<std::pair<QString, QString>> &placeholders);

    // ---- run state ----
    QString CmsID;
    QString gCmsType;
    QString gCmsDescription;
    QString gURL;
    QString gUserName;
    QString gPassword;
    QString ssoKey;
    QString strAdminSSOKey;
    QString d2l_Userid;
    QString d2l_userkey;
    QString strUseThisLoginKeyInstead;
    QString gCourseID;
    QString strCMSError;
    QString gUploadEnrolment;
    QString strScoreFileName;
    QString gTransDescrip;
    std::vector<clsRoster> Roster;
    // The users the last roster download left out because the course system gave no usable
    // identifier for them, each named as it listed them; the download's result names them.
    QStringList rosterNotImported;

    bool blnFirstRun = false;
    bool blnShowDownloadRoster = false;
    bool blnShowUploadGrades = false;
    bool blnLoggedOut = false;
    bool blnLoginProcess = false;

    QColor gDisableColor = Qt::black;
    QColor gEnableColor = Qt::black;

    // ---- what the run is tied to ----
    struct Links
    {
        // Holds "Classes": the folder all four programs share (CLASSROOM_ROOT overrides it).
        fw::FolderItem baseFolder = fw::places::dataFolder();
        ModXML *settings = nullptr;           // the settings store
        CourseWindow *courseWindow = nullptr; // may be null: no progress, messages without parent
        QString applicationName = QStringLiteral("Pontivo");
        QString gradebookName = QStringLiteral("Scorva");
        QString gradebookMutex = QStringLiteral("Muteckssv");
        QString restartMarker = QStringLiteral("restart.socket");
        std::function<void()> yield;          // lets other work run between records
    };
    explicit ModGeneralDeclarations(Links links);
    Links &links() { return m_links; }

    // ---- messages ----
    // icon: -1 the dialog's default, else the framework's icon number (2: stop).
    void ShowMessage(const QString &message, const QString &title, fw::ui::Window *parent,
                     const QString &explanation, int icon = -1);
    // 1 for the action button, 0 otherwise.
    int ShowMessageResult(const QString &message, const QString &title, fw::ui::Window *parent,
                          const QString &explanation, const QString &cancelCaption, const QString &actionCaption);
    bool CheckGradeForm();
    QString makeWebCT(const fw::xml::Node &course);

    // ---- the roster ----
    // Empties the roster for a new download.
    void beginRosterDownload() { Roster.clear(); }
    // One downloaded student: updates the record with the same StudentID while blnFirstRun,
    // else appends; nothing without a StudentID.
    void SaveRosterValues(const QString &firstName, const QString &lastName, const QString &studentId,
                          const QString &remoteIds, const QString &alternateId);

    QString FormatForBB();
    QString FormatForAngel();
    QString FormatForWebCT();
    QString FormatForMoodle();
    QString formatForSakai();
    QString formatForD2L();
    QString formatForCanvas();

    // The writer and file name for a type code (trimmed, case-blind); empty for none.
    struct RosterFormat
    {
        QString fileName;
        QString (ModGeneralDeclarations::*writer)() = nullptr;
    };
    static RosterFormat rosterFormatFor(const QString &typeCode);

    enum class WriteOutcome {
        NoStudents,      // nothing to write (message shown)
        Declined,        // "No" to replacing the existing file
        WriteFailed,     // the roster file could not be written (message shown)
        Completed,       // written; the gradebook was not running
        GradebookKept,   // written; "Cancel": the program ends
        RestartStarted,  // written; "restart.socket" left, the relaunch timer started
    };
    WriteOutcome WriteToFile();

    enum class MergeOutcome { Written, NothingToWrite, ReadFailed, WriteFailed };
    MergeOutcome WriteToRemoteID();
    // A remote of the table or of the download in the form the gradebook and the instructor
    // program hold it: "#", six upper-case ID digits and their check digits; a 12-character
    // web ID whole behind one "#"; blank stays blank. The merge compares and writes that form.
    static QString NormaliseRemoteForRead(const QString &remoteId);
    static QString NormaliseRemoteForWriting(const QString &remoteId);

private:
    // The registration table's text with the downloaded registrations it lacks added, as the
    // merge writes it; nothing when there is nothing to write. `yielding`: other work runs
    // between lines.
    std::optional<QString> mergedRegistrations(const QString &tableText, bool yielding) const;
    struct RowFormat;
    QString formatRoster(const RowFormat &format);
    fw::ui::Window *parentWindow() const;
    void yieldNow() const;

    Links m_links;
};

} // namespace pontivo
