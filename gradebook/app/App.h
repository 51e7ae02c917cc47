#pragma once
// Scorva's application object: start-up (one instance, the course choice, the course's
// housekeeping and loading, the main window), the global state the gradebook's windows
// share, and its small services (guides, the web sync choice, the resources folder).
//
// Everything of the open course lives in one Course object: the roster, the registration
// table, the session and gradebook contexts, the loaded sessions, the reports and the main
// window.
#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/Sessions.h"
#include "gradebook/course/StudentRosterSource.h"
#include "gradebook/registration/RegistrationWindows.h"
#include "gradebook/websync/WebSyncServices.h"
#include "gradebook/reports/Reports_General.h"
#include "gradebook/summary/winNewSummary.h"
#include "gradebook/sidewindows/winSearch.h"

#include "common/roster/RegistrationCheck.h"
#include "common/roster/RemoteTranslation.h"
#include "common/roster/StudentRoster.h"
#include "common/session/SessionServices.h"

#include "framework/io/FolderItem.h"
#include "framework/rt/FolderWatch.h"
#include "framework/rt/NamedMutex.h"

#include <functional>
#include <memory>
#include <optional>

namespace gradebook {

namespace sessionwindow {
class frmSessionDetail;
}

class App
{
public:
    // What start-up asks of the desktop; tests replace each.
    struct Hooks
    {
        // The course choice: the chosen folder, or none to end the program.
        std::function<std::optional<fw::FolderItem>()> chooseCourse;
        std::function<void(const QString &message)> msgBox;
        std::function<bool(const modRegistrationCheck::Question &question)> askRegistration;
        // Ends the program.
        std::function<void()> quit;
        // Fills the main window's services (dialogs, windows of other parts).
        std::function<void(SummaryServices &services)> services;
        // Shows the main window (off in tests that only look at it).
        bool showMainWindow = true;
    };

    // The open course.
    struct Course
    {
        Course(App &app, const fw::FolderItem &folder);
        StudentRoster roster;
        RemoteTranslation registrations;
        session::RemoteTranslationLookup lookup;
        session::SessionContext session;
        GradebookContext context;
        StudentRosterSource rosterSource;
        Sessions sessions;
        Reports_General reports;
        std::unique_ptr<winNewSummary> window;
        // The search window, kept between openings while it is only hidden.
        std::unique_ptr<winSearch> search;
        // The registration windows (details, unregistered IDs, duplicate warning).
        std::unique_ptr<RegistrationWindows> registration;
        // What the web registration sync windows take.
        WebSyncServices webSync;
        // The sessions' folder, where the other programs write sessions and registrations:
        // the grid follows them.
        std::unique_ptr<fw::FolderWatch> sessionsWatch;
    };

    explicit App(Hooks hooks);
    ~App();
    static App *instance();

    // ---- global state ----------------------------------------------------------------------
    bool blnAbortProcess = false;
    bool blnHelpRegister = false;
    bool blnRefCols = true;
    bool blnRunAlternateRemoteIdProcess = true;
    bool blnShowingScreenShot = false;
    QString gStrOnlineSupport;
    QString gStrQuickStartGuide = QStringLiteral("QuickStartGuide.pdf");
    QString gStrUserGuide = QStringLiteral("UserGuide.pdf");
    QString gStrWriteException;
    fw::FolderItem helpFolder;
    int iGblConnectionTimeOut = 10;
    QString IncompleteRosterErrorMessage = QStringLiteral(
        "There was a problem reading the [CMS NAME] gradebook file; the file appears to be incomplete and/or corrupted.  "
        "Please download a new copy of your [CMS NAME] gradebook as outlined in the [CMS NAME] user guide located on our "
        "website.  Please contact Technical Support if you require further assistance.");
    std::unique_ptr<fw::NamedMutex> Mutecks;
    static constexpr int rbKeyDownArrow = 31;
    static constexpr int rbKeyF1 = 200;
    static constexpr int rbKeyUpArrow = 30;
    fw::FolderItem RootFolder;
    QString thisPackageInfo;
    // The version of this program.
    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;
    QString shortVersion;
    QString buildNumber = QStringLiteral("0");
    // Installation settings: the maker's web host, update host and support e-mail.
    QString supportHost;
    QString supportEmail;
    QString updateHost;
    QString updateCaFile;
    // The web registration service ("host[:port]"), the maker's web host and a CA trusted
    // for both besides the system's.
    QString registrationHost;
    QString webHost;
    QString webCaFile;

    // ---- start-up -----------------------------------------------------------------------------
    // The start-up; false when the program ends (another instance, Exit in the chooser).
    bool Event_Open();
    // Course choice and loading again (no registration check).
    void ReLoadApp();
    Course *course() const { return m_course.get(); }
    winNewSummary *mainWindow() const { return m_course ? m_course->window.get() : nullptr; }

    // ---- services -------------------------------------------------------------------------------
    // "Resources" beside the program, whether or not it exists.
    fw::FolderItem GetResourcesFolder() const;
    bool isNetvottleEnabled() const;
    void LaunchDoc(const QString &kind) const;
    static QString NumberRemovePowerAndCalculate(const QString &answer, int digits);
    void setUniqueResponse(const QString &label);
    QStringList uniqueResponses() const;
    bool ShowAdvanceSync() const;
    // The folder that holds the program.
    fw::FolderItem programFolder() const;

    // The session window the main window opened last (wSD): opened modal to the main window
    // for one session; the call returns when it has closed.
    void openSessionDetail(Lecture &lecture);
    sessionwindow::frmSessionDetail *sessionWindow() const { return wSD.get(); }

private:
    bool openCourse(bool checkRegistrations);
    SummaryServices summaryServices();
    // The side windows' services for the open course (none open: only the program's).
    void fillSideServices();
    // The sync program beside the gradebook or in its Resources; null when absent.
    fw::FolderItem syncProgram() const;
    void showSessionDetail();

    std::unique_ptr<sessionwindow::frmSessionDetail> wSD;
    std::function<void(const QString &topic)> m_showHelp;

    Hooks m_hooks;
    std::unique_ptr<Course> m_course;
    session::AnswerLabels m_responses; // answer labels met before a course is open
};

} // namespace gradebook
