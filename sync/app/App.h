// Pontivo's application object: start-up (one instance through the mutex "Ridediveda", the
// label colours, the course's "SessionData" folder, the connection time-out, the login
// window), the run state and settings store every module shares, the folders the program
// asks about, and the single instances of its three windows.
//
// Folders: the program folder holds Pontivo, Vottle and Scorva, "Pontivo.xml" and
// "Config.xml"; the base folder, which holds "Classes" with the course folders, is the
// user's data folder (fw::places::dataFolder()), shared with the other programs.
#pragma once

#include "sync/app/CourseSystem.h"
#include "sync/roster/ModGeneralDeclarations.h"
#include "sync/roster/SyncWindows.h"
#include "sync/settings/ModXML.h"

#include "framework/io/FolderItem.h"
#include "framework/rt/NamedMutex.h"
#include "framework/rt/Timer.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace pontivo {

class winLogin;
class winGrades;
class winWhatisthis;

class App : public SyncWindows
{
public:
    struct Hooks
    {
        fw::FolderItem programFolder;  // null: the running program's folder
        fw::FolderItem baseFolder;     // null: the user's data folder
        StoreProfile profile;
        // Ends the program with an exit code (default: leaves the event loop).
        std::function<void(int code)> quit;
        // The login and course list (null: the course-system code, ModWebService).
        CourseSystemLogin *courseSystem = nullptr;
        // The roster download of a course (its id); true when the roster was saved. Empty: the
        // course system's own, or "The roster download is not available yet." without one.
        std::function<bool(const QString &courseId)> getEnrolment;
        // The grade upload of the chosen course. Empty: the course system's own.
        std::function<void()> fetchDataToUpload;
        // Opens the upload error report over the course window (the report is gTransDescrip).
        // Empty: the error report window (frmErrorReport).
        std::function<void()> showErrorReport;
        // The secret store of the settings (null: the desktop's).
        fw::crypto::SecretStore *secrets = nullptr;
    };

    explicit App(Hooks hooks);
    ~App() override;
    static App *instance();

    // ---- properties ----
    std::unique_ptr<fw::NamedMutex> Mutecks;
    QString wizardXmlFileName = QStringLiteral("Pontivo.xml");
    QString thisApplicationName = QStringLiteral("Pontivo");
    int gLms_ConnectionTimeOut = 30;
    // The Desire2Learn role id of students, from the chosen entry (the course-system code
    // reads it).
    QString D2L_Student_RoleID;

    // ---- start-up ----
    // False when the program ends at once (another instance runs). A second instance started
    // with an action of the gradebook (its marker "Roster.socket" or "UploadGrades.socket")
    // leaves the marker to the running one and ends without a word; the running one looks
    // for markers every second (takeUpHandOff).
    bool Event_Open();
    // Takes up an action the gradebook asked for since the start: the flags set as the login
    // window's opening sets them, the marker removed, the course window offering the action
    // (or the login window, until the login) brought to the front. While an action runs the
    // marker waits.
    void takeUpHandOff();
    fw::Timer handOffTimer;

    // ---- folders ----
    fw::FolderItem GetAbsPath() const;            // the base folder (holds "Classes")
    fw::FolderItem GetWorkingFolderPath() const;  // the course folder, else the base folder
    fw::FolderItem GetResourcesFolder() const;
    fw::FolderItem programFolder() const { return m_programFolder; }
    // One of the four programs in the program folder ("Vottle", "Scorva", ...).
    fw::FolderItem program(const QString &name) const;
    // The name of this program's own executable file.
    QString executableName() const;
    // The chosen course's folder name (what the course mappings are kept under).
    QString currentCourseName() const;

    // ---- shared state ----
    ModXML &settings() { return m_settings; }
    ModGeneralDeclarations &state() { return *m_state; }
    CourseSystemLogin &courseSystem();
    const Hooks &hooks() const { return m_hooks; }

    // ---- windows: each reference yields the open window or creates and shows one ----
    winLogin &loginWin();
    winGrades &gradesWin();
    winWhatisthis &whatIsThisWin();
    winLogin *openLoginWindow() const;
    winGrades *openGradesWindow() const;
    winWhatisthis *openWhatIsThisWindow() const;

    // SyncWindows
    LoginWindow *loginWindow() override;
    CourseListWindow *courseWindow() override;

    // A message box of the program (title the program's name), within a window.
    void showMessage(const QString &message, const QString &explanation, fw::ui::Window *parent, int icon = -1);
    void quit(int code = 0);
    // The upload error report of gTransDescrip over the course window; a report window
    // still open from an earlier upload shows this one in place of its rows.
    void showErrorReport();

private:
    Hooks m_hooks;
    fw::FolderItem m_programFolder;
    ModXML m_settings;
    std::unique_ptr<ModGeneralDeclarations> m_state;
    std::unique_ptr<CourseSystemLogin> m_standIn;
    QPointer<winLogin> m_login;
    QPointer<winGrades> m_grades;
    QPointer<winWhatisthis> m_help;
};

// Shows the program's menu bar along the window's top: the content moves down by its height
// and the window, of the given content size, grows by it (fixed size).
void attachMenuOptions(fw::ui::Window &window, int width, int height);

namespace modGraphics {
// Centres the window on the main screen.
void MoveToCenter(fw::ui::Window &window);
} // namespace modGraphics

} // namespace pontivo
