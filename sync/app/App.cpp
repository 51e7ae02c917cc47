/*
 * Ties the program together: it owns the settings and run state, creates the windows on demand and
 * connects the course system, grade upload and error report to them through callbacks. The
 * constructor builds the settings, then the state that points to them; Event_Open() then takes the
 * single-instance mutex, opens the login window and starts a one-second timer. That timer turns
 * marker files into flags in the shared state, which the course or login window is then brought
 * forward to serve. Hooks given at construction replace the course system, the error report or the
 * way of quitting.
 */
#include "sync/app/App.h"

#include "sync/errorreport/frmErrorReport.h"

#include "framework/core/Text.h"

#include "sync/app/MenuOptions.h"

#include "sync/app/winGrades.h"
#include "sync/app/winLogin.h"
#include "sync/app/winWhatisthis.h"
#include "sync/roster/CourseFolders.h"
#include "sync/upload/ModDataUpload.h"
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/TransmissionReport.h"

#include "framework/io/Markers.h"
#include "framework/io/Places.h"
#include "framework/rt/Thread.h"
#include "framework/ui/Control.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pontivo {

namespace {

App *g_instance = nullptr;

// The gradebook's hand-off markers in the runtime folder.
const QString kRosterMarker = QStringLiteral("Roster.socket");
const QString kUploadMarker = QStringLiteral("UploadGrades.socket");

// The course-system code, made when the first login starts (the connection time-out is read
// at start-up).
class WebServiceLogin : public CourseSystemLogin
{
public:
    explicit WebServiceLogin(App &app) : m_app(app) {}
    bool Authenticate() override
    {
        ModWebService &ws = service();
        // Copied at each login because the service object outlives a login, while the role id may
        // have changed since.
        ws.D2L_Student_RoleID = m_app.D2L_Student_RoleID;
        return ws.Authenticate();
    }
    bool GetCourses(const QString &password) override { return service().GetCourses(password); }
    bool hasRosterDownload() const override { return true; }
    bool GetEnrolment(const QString &courseId) override { return service().GetEnrolment(courseId); }
    bool hasGradeUpload() const override { return true; }
    QString GetEnrolmentReport() override { return service().GetEnrolmentReport(); }
    void FetchDataToUpload() override
    {
        ModDataUpload::Upload::Links links;
        links.state = &m_app.state();
        links.settings = &m_app.settings();
        links.applicationName = m_app.thisApplicationName;
        // A blank address leaves the default in Links untouched.
        if (const QString support = fw::trim(m_app.settings().profile().supportAddress); !support.isEmpty())
            links.supportAddress = support;
        links.postGrades = [this](const QString &document) { return service().PostGrades(document); };
        links.showErrorReport = [this] { m_app.showErrorReport(); };
        links.quit = [this](int code) { m_app.quit(code); };
        ModDataUpload::Upload(std::move(links)).FetchDataToUpload();
    }

private:
    ModWebService &service()
    {
        // The time-out is copied once, when the service is made; a later change to
        // gLms_ConnectionTimeOut does not reach an existing service.
        if (!m_service) {
            WebServiceLinks links;
            links.state = &m_app.state();
            links.settings = &m_app.settings();
            links.windows = &m_app;
            links.connectionTimeOutSeconds = m_app.gLms_ConnectionTimeOut;
            m_service = std::make_unique<ModWebService>(std::move(links));
        }
        return *m_service;
    }
    App &m_app;
    std::unique_ptr<ModWebService> m_service;
};

fw::FolderItem orDefault(const fw::FolderItem &item, const fw::FolderItem &fallback)
{
    return item.isNull() ? fallback : item;
}

} // namespace

// The initialisers build on each other: the folder needs m_hooks, and m_settings needs both.
// Members are initialised in the order the class declares them, so that order must stay.
App::App(Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_programFolder(orDefault(m_hooks.programFolder, fw::places::installRoot())),
      m_settings(m_programFolder, m_hooks.profile)
{
    g_instance = this;
    if (m_hooks.secrets)
        m_settings.setSecretStore(m_hooks.secrets);
    ModGeneralDeclarations::Links links;
    links.baseFolder = orDefault(m_hooks.baseFolder, fw::places::dataFolder());
    links.settings = &m_settings;
    links.applicationName = thisApplicationName;
    links.yield = [] { fw::yield(); };
    m_state = std::make_unique<ModGeneralDeclarations>(std::move(links));
    m_standIn = std::make_unique<WebServiceLogin>(*this);
    // An unreadable settings file is told once, naming it; the windows still open.
    m_settings.setUnreadableReporter([this](const QString &message) {
        // showMessage() goes through m_state, so this reporter is set only after the state exists.
        showMessage(message, QString(), nullptr);
    });
}

App::~App()
{
    // Cleared before the windows go, because the action captures this App and would otherwise quit
    // the program during its destruction.
    fw::ui::Window::setLastWindowClosedAction({});
    // The windows hold a reference to this App, so they are deleted here, while the settings and
    // state members still exist. A window already destroyed has left its QPointer null, and
    // deleting null does nothing.
    for (fw::ui::Window *w : std::initializer_list<fw::ui::Window *>{m_help.data(), m_grades.data(), m_login.data()})
        delete w;
    if (g_instance == this)
        g_instance = nullptr;
}

App *App::instance() { return g_instance; }

bool App::Event_Open()
{
    // Kept in a member so that the lock lasts as long as the App does, not just for this call.
    Mutecks = std::make_unique<fw::NamedMutex>(QStringLiteral("Ridediveda"));
    if (!Mutecks->tryEnter()) {
        if (fw::markers::exists(kRosterMarker) || fw::markers::exists(kUploadMarker)) {
            quit(0); // the running Pontivo takes the action up
            return false;
        }
        showMessage(QStringLiteral("Pontivo is already running.  Only one instance of Pontivo can run at a time."),
                    QString(), nullptr);
        quit(0);
        return false;
    }
    m_state->gDisableColor = QColor(127, 127, 127);
    m_state->gEnableColor = QColor(0, 0, 0);
    (void)CheckSessionDataFolder(GetAbsPath()); // made here when missing; the writes into it tell their own failures
    // Read before any login can start, since the web service takes its copy of the value when it
    // is first made.
    gLms_ConnectionTimeOut = m_settings.getConfig_ConnectionTimeOut();
    (void)loginWin();
    // The windows have no close button; a window manager's close of the last one quits as
    // "Cancel" does, rather than leaving the program running unseen and holding its lock.
    fw::ui::Window::setLastWindowClosedAction([this] { quit(0); });
    handOffTimer.setMode(fw::Timer::Mode::Multiple);
    handOffTimer.setPeriod(1000);
    handOffTimer.setAction([this] { takeUpHandOff(); });
    handOffTimer.setEnabled(true);
    return true;
}

void App::takeUpHandOff()
{
    // The roster goes first when both markers exist. One tick then removes only the roster marker
    // and sets download true and upload false; a later tick finds the upload marker and reverses
    // the flags.
    const bool roster = fw::markers::exists(kRosterMarker);
    if (!roster && !fw::markers::exists(kUploadMarker))
        return;
    winGrades *grades = openGradesWindow();
    // Returns before the marker is removed, so the next tick tries again.
    if (grades && grades->actionRunning())
        return;
    (void)fw::markers::remove(roster ? kRosterMarker : kUploadMarker); // the user's own folder; removing takes no room
    m_state->blnShowDownloadRoster = roster;
    m_state->blnShowUploadGrades = !roster;
    if (grades) {
        grades->offerActions();
        grades->show();
        grades->activate();
    } else if (winLogin *login = openLoginWindow()) {
        login->show();
        login->activate();
    }
}

fw::FolderItem App::GetAbsPath() const { return m_state->links().baseFolder; }

fw::FolderItem App::GetWorkingFolderPath() const { return courseFolder(GetAbsPath()); }

fw::FolderItem App::GetResourcesFolder() const { return m_programFolder.child(QStringLiteral("Resources")); }

fw::FolderItem App::program(const QString &name) const { return m_programFolder.child(name); }

QString App::executableName() const
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? thisApplicationName : QFileInfo(path).fileName().trimmed();
}

QString App::currentCourseName() const { return courseFolderName(GetAbsPath()); }

// A course system from the hooks wins over the built-in one, for every caller.
CourseSystemLogin &App::courseSystem() { return m_hooks.courseSystem ? *m_hooks.courseSystem : *m_standIn; }

winLogin &App::loginWin()
{
    // A closed window is not reused. It is released with deleteLater(), which waits for the event
    // loop, so a handler of the old window that is still running can finish first.
    if (m_login && !m_login->isClosed())
        return *m_login;
    if (m_login)
        m_login->deleteLater();
    m_login = new winLogin(*this);
    m_login->show();
    return *m_login;
}

winGrades &App::gradesWin()
{
    if (m_grades && !m_grades->isClosed())
        return *m_grades;
    if (m_grades)
        m_grades->deleteLater();
    m_grades = new winGrades(*this);
    // The state has to be given each new course window, as the one it knew is about to be deleted.
    m_state->links().courseWindow = m_grades;
    m_grades->show();
    return *m_grades;
}

winWhatisthis &App::whatIsThisWin()
{
    if (m_help && !m_help->isClosed()) {
        m_help->show();
        return *m_help;
    }
    if (m_help)
        m_help->deleteLater();
    m_help = new winWhatisthis(*this);
    m_help->show();
    return *m_help;
}

winLogin *App::openLoginWindow() const { return m_login && !m_login->isClosed() ? m_login.data() : nullptr; }
winGrades *App::openGradesWindow() const { return m_grades && !m_grades->isClosed() ? m_grades.data() : nullptr; }
winWhatisthis *App::openWhatIsThisWindow() const { return m_help && !m_help->isClosed() ? m_help.data() : nullptr; }

LoginWindow *App::loginWindow() { return openLoginWindow(); }

// Unlike loginWindow(), which may return null, this creates and shows the window when none is
// open.
CourseListWindow *App::courseWindow() { return &gradesWin(); }

void App::showMessage(const QString &message, const QString &explanation, fw::ui::Window *parent, int icon)
{
    m_state->ShowMessage(message, thisApplicationName, parent, explanation, icon);
}

void App::showErrorReport()
{
    if (m_hooks.showErrorReport) {
        m_hooks.showErrorReport();
        return;
    }
    ErrorReportLinks links;
    links.state = m_state.get();
    // The course as the popup shows it: its rows keep a name's "&" doubled for the menu.
    links.courseName = [this] {
        // Read when the report asks, not when it opens. For example "R&&D " becomes "R&D"; without
        // a course window the name is empty.
        return m_grades ? fw::trim(m_grades->cmbCourse->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) : QString();
    };
    links.fetchEnrolment = [this] { return courseSystem().GetEnrolmentReport(); };
    links.baseFolder = [this] { return GetAbsPath(); };
    links.courseFolder = [this] { return GetWorkingFolderPath(); };
    links.quit = [this](int code) { quit(code); };
    // Taken before the next call, since afterwards a reused report could not be told from a new
    // one.
    const frmErrorReport *open = frmErrorReport::openReport();
    frmErrorReport &report = frmErrorReport::frmErrorReport_(links);
    if (&report == open)
        report.FillList(); // filled for an earlier upload
    report.show(); // in front of the course window, which stays open
}

void App::quit(int code)
{
    // Neither branch ends the function's caller: exit() only tells the event loop to leave, so
    // code after quit() still runs and callers return by themselves.
    if (m_hooks.quit)
        m_hooks.quit(code);
    else
        QCoreApplication::exit(code);
}

void attachMenuOptions(fw::ui::Window &window, int width, int height)
{
    MenuOptions::instance().attach(&window);
    const int bar = fw::ui::MenuBar::barHeight();
    // Moves only the controls present now, so the window's content must be in place before this
    // call. With a bar of 20, a control at 10 moves to 30 and a content height of 400 gives a
    // window of 420.
    for (fw::ui::Control *c : window.controls())
        c->setTop(c->top() + bar);
    // Equal minimum and maximum fix the size; they are set first so that the new height lies
    // within the limits.
    window.setMinimumSize(width, height + bar);
    window.setMaximumSize(width, height + bar);
    window.setHeight(height + bar);
}

namespace modGraphics {

void MoveToCenter(fw::ui::Window &window)
{
    const fw::ui::ScreenInfo s = fw::ui::screen(0);
    // Uses the window's current size, so size it first. The result is cut to a whole number: a
    // height of 401 on a screen of 1080 gives 540 - 200.5 = 339.5, so top is 339.
    window.setTop(int(s.height / 2.0 - window.height() / 2.0));
    window.setLeft(int(s.width / 2.0 - window.width() / 2.0));
}

} // namespace modGraphics

} // namespace pontivo
