/*
 * Owns the running gradebook program: it takes the single-instance lock, lets the user choose a
 * course, builds that course's data and window, and tears them down in a safe order. Event_Open
 * leads to openCourse, which constructs a Course and then the main window; ReLoadApp drops the
 * course and runs openCourse again. The windows reach the program through service structs filled
 * with closures, many of which look up the current course when called and do nothing without one.
 * The settings file, the progress window's abort flag and the side windows' services are shared
 * state that must be pointed at the new course on opening and released before it is destroyed.
 */
#include "gradebook/app/App.h"

#include "gradebook/app/MenuBar1.h"
#include "gradebook/cms/GradeExporter.h"
#include "gradebook/course/PicMover.h"
#include "gradebook/sidewindows/ModGeneral.h"
#include "gradebook/sidewindows/SideServices.h"
#include "gradebook/sidewindows/modLanguage.h"
#include "gradebook/sidewindows/winChooseSession.h"
#include "gradebook/sidewindows/winExportOptions.h"
#include "gradebook/sidewindows/winGridHelp.h"
#include "gradebook/sidewindows/winNewExportOptions.h"
#include "gradebook/sidewindows/winReportInfo.h"
#include "gradebook/session_window/frmSessionDetail.h"
#include "gradebook/websync/BulkSync.h"
#include "gradebook/websync/WebSyncWindows.h"
#include "gradebook/websync/modNetvottle.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/HelpLinks.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "common/ui/winProgress.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/Places.h"
#include "framework/rt/Launch.h"
#include "framework/rt/Thread.h"
#include "framework/ui/MessageDialog.h"
#include "framework/xml/Dom.h"

namespace gradebook {

namespace {

// Not an owner: the constructor stores its own address here and the destructor clears it, so
// instance() gives null outside an App's lifetime.
App *g_app = nullptr;

// A null course gives a null item, so no settings path is built from nothing before a course
// folder is known.
fw::FolderItem settingsFile(const fw::FolderItem &course)
{
    return course.isNull() ? fw::FolderItem() : course.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
}

// Works only after the App constructor has configured Preferences. The value is read at each call,
// so a closure built on it sees later changes of the setting.
QString prefsText(const QString &key, const QString &defaultValue)
{
    return Preferences::PrefsValue(key, fw::Variant(defaultValue)).toText();
}

} // namespace

// Wires one course together. Several members are built on another member (sessions on context,
// reports on sessions), and C++ initialises them in the order the class declares them, so that
// order must keep each one after what it uses. The closures hold this and references into the App:
// a Course must stay at one address, which the App's unique_ptr ensures, and must not outlive the
// App.
App::Course::Course(App &app, const fw::FolderItem &folder)
    : roster(StudentRoster::Environment{
          [folder] { return folder.path(); }, [] { return prefsText(QStringLiteral("CMS"), QStringLiteral("General")); },
          [&app] { return app.programFolder().child(QStringLiteral("Pontivo")).exists(); },
          [&app](const QString &message) {
              if (app.m_hooks.msgBox)
                  app.m_hooks.msgBox(message);
          }}),
      registrations(RemoteTranslation::Environment{
          [folder] { return folder.child(QStringLiteral("SessionData")).child(QStringLiteral("RemoteID.csv")).path(); },
          [this, &app] { return app.programFolder().child(QStringLiteral("Pontivo")).exists() && session.runAlternateRemoteIdProcess; },
          [this](const QString &id) {
              // In this list sessions is built after registrations, so this closure may run only
              // once construction is past it. It scans the participants as they stand at each
              // call, not a copy from the opening of the course.
              for (const QString &p : sessions.participants) {
                  if (fw::equals(p, id))
                      return true;
              }
              return false;
          },
          {}}),
      lookup(registrations), context(session), rosterSource(roster), sessions(context), reports(sessions)
{
    session.rootFolder = folder;
    // Read once here: the session settings are those of the course just chosen, because openCourse
    // sets RootFolder, which locates the settings file, before it builds the Course.
    session.settings = session::settingsFromPreferences();
    session.registration = &lookup;
    session.showMessage = [&app](const QString &message) {
        if (app.m_hooks.msgBox)
            app.m_hooks.msgBox(message);
    };
    // A session file not written: the warning icon, and the system's reason under the words.
    session.showWarning = [](const QString &message, const QString &explanation) {
        DialogUtils::ShowMessageResultSingleButton(message, QStringLiteral("Scorva"), nullptr, explanation,
                                                   QStringLiteral("OK"), 1, QString());
    };
    // Labels given to setUniqueResponse while no course was open are carried over. The App's own
    // list is not emptied, so a course opened later by ReLoadApp receives them as well.
    for (const QString &label : app.m_responses.list())
        session.uniqueResponses.add(label);
    cms::registerGradeWriters(reports);
    context.roster = &rosterSource;
    context.appFolder = app.programFolder();
    // Without a runtime folder the context keeps the temporary folder it was constructed with.
    if (auto runtime = fw::places::runtimeFolder())
        context.tempFolder = runtime.value();
    context.versionMajor = app.versionMajor;
    context.versionMinor = app.versionMinor;
    context.versionPatch = app.versionPatch;
    // Taken as it stands now, so Event_Open has to compose the text before it calls openCourse.
    context.writeException = app.gStrWriteException;
    context.format = ReportFormatter::framework(app.shortVersion);
    GradebookUi &ui = context.ui;
    ui.progressText = [](const QString &task, const QString &percent) { winProgress::shared().update(task, percent); };
    ui.progressValue = [](const QString &task, double value, double maximum) { winProgress::shared().update(task, value, maximum); };
    ui.progressShow = [] { winProgress::shared().show(); };
    ui.progressHide = [] { winProgress::shared().hide(); };
    // Closing only hides, since the progress window is one shared instance that later tasks show
    // again.
    ui.progressClose = [] { winProgress::shared().hide(); };
    ui.showMessage = [this](const QString &m, const QString &t, const QString &e) { DialogUtils::ShowMessage(m, t, window.get(), e); };
    ui.msgBox = [&app](const QString &text) {
        if (app.m_hooks.msgBox)
            app.m_hooks.msgBox(text);
    };
    ui.askQuestion = [this](const QString &m, const QString &t, const QString &e, const QString &cancel, const QString &action) {
        fw::ui::MessageDialog d;
        d.title = t;
        d.message = m;
        d.explanation = e;
        d.icon = fw::ui::MessageDialog::Icon::Question;
        d.actionButton.caption = action;
        d.cancelButton = {cancel, true, false, true};
        // The answer is told by the address of the dialog's own action button: 1 when that one was
        // pressed, 0 for every other way out.
        return d.showModalWithin(window.get()) == &d.actionButton ? 1 : 0;
    };
    // A session file that could not be read whole is replaced only when the teacher agrees:
    // keeping it is the default answer, and the question comes over the window that saves
    // (the Session Summary when it is open), which is in front again after the answer.
    session.replaceDamagedFile = [this](const QString &file, const QString &damage) {
        fw::ui::MessageDialog d;
        d.title = QStringLiteral("Scorva");
        d.message = QStringLiteral("Replace the session file ") + file + QStringLiteral("?");
        d.explanation = QStringLiteral("It could not be read whole when the course was opened (") + damage
                        + QStringLiteral("). Saving the session replaces it with what was read of it, and the rest "
                                         "of it is lost.");
        d.icon = fw::ui::MessageDialog::Icon::Question;
        d.actionButton = {QStringLiteral("Replace"), true, false, false};
        d.cancelButton = {QStringLiteral("Keep the File"), true, true, true};
        // With no front window the question falls back to the course window. True, meaning replace
        // the file, is returned only for the action button; any other way of ending the dialog
        // keeps the file.
        fw::ui::Window *front = fw::ui::Window::frontmost();
        return d.showModalWithin(front ? front : window.get()) == &d.actionButton;
    };
    ui.showFileInUse = [this](const fw::FolderItem &file) {
        // The window is created only after this constructor has finished and the sessions are
        // loaded, so the closures that call into it test for null first.
        if (window)
            window->ShowFileInUseMessage(file);
    };
    ui.redrawMain = [this] {
        if (window)
            window->refresh();
    };
    ui.yield = [] { fw::yield(); };
    ui.launchBundle = [](const fw::FolderItem &program) { return bool(fw::startProgram(program)); };
    ui.armAutoClose = [this] {
        if (window)
            window->tmrAutoClose.setEnabled(true);
    };
    ui.createRosterSocketFile = [this] {
        if (window)
            window->createRosterSocketFile();
    };
    ui.exportOptions = [] { return runExportOptions(); };
    ui.saveFileDialog = [this](const QString &extension, const QString &typeName, const QString &suggested,
                               const QString &title, const QString &prompt) {
        return ModGeneral::ShowFileSaveAsDialog(extension, typeName, suggested, title, prompt, context.lastSavedFolder,
                                                context.rootFolder());
    };
    // The cancel control of a cancellable loop (the session save) shows, and stops the loop
    // through this course's abort flag.
    ui.progressCancellable = [] {
        // Only makes the control visible and usable. The press reaches this course because
        // openCourse binds the progress window to context.abortProcess.
        winProgress &p = winProgress::shared();
        p.cmdCancelProcess->setVisible(true);
        p.cmdCancelProcess->setEnabled(true);
    };

    // The struct is filled before RegistrationWindows is constructed from it. Its pointers lead
    // into this Course, and fillData is used again below for the web sync.
    RegistrationServices r;
    r.sessions = &sessions;
    r.table = &registrations;
    r.fillData = [this] {
        if (window)
            window->FillData();
    };
    r.netvottleEnabled = [&app] { return app.isNetvottleEnabled(); };
    r.launchDoc = [&app](const QString &kind) { app.LaunchDoc(kind); };
    r.showHelp = [&app](const QString &topic) {
        if (app.m_showHelp)
            app.m_showHelp(topic);
    };
    registration = std::make_unique<RegistrationWindows>(r);
    registration->supportEmail = app.supportEmail;
    // Set after registration exists, because the closure uses the pointer without testing it.
    ui.showDuplicateRemotes = [this](const std::vector<DuplicateRemoteRow> &rows) { registration->showDuplicateRemotes(rows); };

    webSync.sessions = &sessions;
    webSync.table = &registrations;
    webSync.fillData = r.fillData;
    webSync.webCode = [] { return prefsText(QStringLiteral("WebCode"), QString()); };
    webSync.courseFolder = folder;
    webSync.sessionData = folder.child(QStringLiteral("SessionData"));
    webSync.registrationHost = app.registrationHost;
    webSync.webHost = app.webHost;
    webSync.caFile = app.webCaFile;
    // Passed by address, so the web sync and the session work on one flag; it is the same flag
    // that the registrations' environment reads above.
    webSync.runAlternateRemoteIdProcess = &session.runAlternateRemoteIdProcess;
    // The level comes from BulkSync's constants, unlike the report context above, which carries
    // the program's own version. A new program version therefore leaves it unchanged.
    webSync.versionMajor = BulkSync::kClientLevelMajor;
    webSync.versionMinor = BulkSync::kClientLevelMinor;
    // The closures below each keep a copy of this, so the program folder, certificate file and
    // timeout are those in force when the course was opened.
    const modNetvottle::Lookup lookup{app.programFolder(), app.webCaFile, app.iGblConnectionTimeOut};
    webSync.webAnswering = [lookup] { return modNetvottle::GetXmlFile(lookup).exists(); };
    webSync.getRegisteredStudent = [lookup](const QString &id, QString &wsError) {
        return modNetvottle::GetRegisteredStudent(lookup, id, wsError);
    };
}

// Sets up what must exist before a course is opened. The help and settings closures read
// helpFolder and RootFolder when called, so they follow each course without being configured
// again. The abort flag is the App's own until openCourse binds the course's.
App::App(Hooks hooks) : m_hooks(std::move(hooks))
{
    g_app = this;
    modHelp::setProfile(modHelp::HelpProfile::gradebook([this] { return helpFolder; }));
    modLanguage::setCourseLanguage([] { return prefsText(QStringLiteral("Language"), QString()); });
    Preferences::configure(Preferences::SettingsProfile::gradebook(), [this] { return settingsFile(RootFolder); });
    winProgress::bindAbortFlag(&blnAbortProcess);
    sessionwindow::winScreenShot::bindShowingFlag(&blnShowingScreenShot);
}

// The order matters. The session window goes first, as it works on a Lecture of the course; then
// the main window is hidden and every outside pointer into the course is dropped; only then is the
// course destroyed. instance() still answers until the end.
App::~App()
{
    gradebook::sessionwindow::winScreenShot::bindShowingFlag(nullptr);
    wSD.reset();
    if (m_course && m_course->window)
        m_course->window->hide();
    // Replaced by an empty set because it holds raw pointers to the course's sessions, roster,
    // registrations and window.
    sideServices() = SideServices();
    winProgress::bindAbortFlag(nullptr);
    m_course.reset();
    // If another App was constructed after this one, the pointer is already that one's and stays.
    if (g_app == this)
        g_app = nullptr;
}

App *App::instance() { return g_app; }

fw::FolderItem App::programFolder() const { return fw::places::installRoot(); }

// Runs once at program start. False means that another instance holds the lock or that no course
// was chosen, and the quit hook, if set, has then been called. The texts made here are copied by
// the course and its windows, so they must be ready before openCourse.
bool App::Event_Open()
{
    // [filename] stays in the text as a placeholder. With a support address the sentence ends
    // "system administrator or" and that address; with none it ends "system administrator."
    gStrWriteException = QStringLiteral("The [filename] could not be saved. Please confirm that you have write access to the location "
                                        "where you are saving the file, and that the file is not already open in another program. "
                                        "If you continue to have problems, please contact your system administrator")
                         + (supportEmail.isEmpty() ? QString() : QStringLiteral(" or ") + supportEmail) + QStringLiteral(".");
    gStrOnlineSupport = supportHost + QStringLiteral("/dnn/Support/tabid/173/Default.aspx");
    // Kept in a member so that the lock lasts as long as the App. A local variable would let it go
    // when this method returns, and a second instance could start.
    Mutecks = std::make_unique<fw::NamedMutex>(QStringLiteral("Muteckssv"));
    if (!Mutecks->tryEnter()) {
        if (m_hooks.msgBox)
            m_hooks.msgBox(QStringLiteral("Scorva is already running.  Only one instance of Scorva can run at a time."));
        if (m_hooks.quit)
            m_hooks.quit();
        return false;
    }
    thisPackageInfo = QStringLiteral("Scorva ") + shortVersion + QStringLiteral(", Build ") + buildNumber;
    return openCourse(true);
}

// Changes course inside the running program: the instance lock is kept and the registration check
// is not repeated. If the chooser is cancelled, the old course is already gone and the program is
// left without one.
void App::ReLoadApp()
{
    if (m_course && m_course->window)
        m_course->window->hide();
    sideServices() = SideServices();
    // Goes back to the App's own flag before the course is destroyed; the shared progress window
    // would otherwise keep a pointer into the freed course.
    winProgress::bindAbortFlag(&blnAbortProcess);
    m_course.reset();
    (void)openCourse(false);
}

// Builds a course in dependent steps: folder, settings, Course, registration check, sessions,
// window, folder watch, side services. Returns false only when no folder was chosen, and then no
// Course is built.
bool App::openCourse(bool checkRegistrations)
{
    RootFolder = programFolder();
    helpFolder = programFolder().child(QStringLiteral("Vottle help"));
    // Three answers are possible: nothing (also when there is no hook) quits; a null item keeps
    // the program folder set above as the course; any other item becomes RootFolder.
    std::optional<fw::FolderItem> chosen = m_hooks.chooseCourse ? m_hooks.chooseCourse() : std::nullopt;
    if (!chosen) {
        if (m_hooks.quit)
            m_hooks.quit();
        return false;
    }
    if (!chosen->isNull())
        RootFolder = *chosen;
    (void)Preferences::PrefsDictionary(true);

    m_course = std::make_unique<Course>(*this, RootFolder);
    Course &c = *m_course;
    // The progress window's cancel control stops the course's loops (the session save, the
    // deletion of votes), which watch the course's flag.
    winProgress::bindAbortFlag(&c.context.abortProcess);
    PicMover::RelocateJPGs(RootFolder);
    if (checkRegistrations) {
        const auto ask = [this](const modRegistrationCheck::Question &q) {
            // Without a hook the answer is no.
            return m_hooks.askRegistration ? m_hooks.askRegistration(q) : false;
        };
        const modRegistrationCheck::Result checked = modRegistrationCheck::CheckRegistrations(
            RootFolder.child(QStringLiteral("SessionData")).child(QStringLiteral("RemoteID.csv")).path(), c.roster, ask);
        // "Yes" that wrote nothing (neither the backup nor the table): the question comes back
        // at the next start, and the teacher knows why.
        if (checked.outcome == modRegistrationCheck::Outcome::Failed && m_hooks.msgBox)
            m_hooks.msgBox(QStringLiteral("The students that no longer appear in your course roster could not be removed: ")
                           + checked.status.message());
    }
    // The sessions are loaded before the window is created over them. Until the next statement
    // c.window is null, so any redraw asked for while loading is skipped.
    c.sessions.loadSessions();
    c.window = fw::ui::Window::create<winNewSummary>(c.sessions, c.reports, summaryServices());
    MenuBar1::instance().attach(c.window.get());
    c.sessionsWatch = std::make_unique<fw::FolderWatch>(RootFolder.child(QStringLiteral("SessionData")), [this] {
        // The course and window are looked up again at each notice, because the closure holds the
        // App and not the Course that was open when the watch was made.
        if (m_course && m_course->window)
            m_course->window->followDiskWhenIdle();
    });
    // Comes after the window's creation because it copies the raw window pointer.
    fillSideServices();
    if (m_hooks.showMainWindow)
        c.window->show();
    return true;
}

// Plain values such as the version and the package text are copied now, while the closures read
// the App when called. The closures capture the App, so the window that receives them must not
// outlive it.
SummaryServices App::summaryServices()
{
    SummaryServices s;
    s.appFolder = programFolder();
    s.longVersion = shortVersion;
    s.buildNumber = buildNumber;
    s.packageInfo = thisPackageInfo;
    s.refCols = &blnRefCols;
    s.setting = [](const QString &key, const QString &defaultValue) { return prefsText(key, defaultValue); };
    // The caption's services are put together anew at each call, so a changed CMS setting or
    // course folder shows at once.
    s.displayCaption = [this] {
        ModGeneral::CaptionServices c;
        c.cmsSetting = prefsText(QStringLiteral("CMS"), QStringLiteral("General"));
        c.courseFolder = RootFolder;
        c.syncProgram = syncProgram();
        c.parent = mainWindow();
        c.createRosterSocketFile = [this] {
            if (mainWindow())
                mainWindow()->createRosterSocketFile();
        };
        c.launch = [](const fw::FolderItem &program) { return bool(fw::startProgram(program)); };
        return ModGeneral::GetDisplayCaption(c);
    };
    s.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };
    s.chooseExportSessions = [] {
        // Shown without waiting, its movable modal frame keeps the other windows from input.
        winChooseSession &chooser = winChooseSession::accessor();
        chooser.widget()->setWindowModality(Qt::ApplicationModal);
        chooser.show();
    };
    s.showSearch = [this](const QStringList &) {
        if (!m_course)
            return;
        // One search window is kept per course and made again only after it was closed. It asks
        // for the student ids through the closure, and gets an empty list when there is no main
        // window.
        if (!m_course->search || m_course->search->isClosed())
            m_course->search = fw::ui::Window::create<winSearch>(
                [this] { return mainWindow() ? mainWindow()->sortedStudentID() : QStringList(); });
        m_course->search->showModal();
    };
    s.showGridHelp = [] { winGridHelp::accessor().show(); };
    s.reportOptions = [this] {
        if (!m_course)
            return false;
        auto dialog = fw::ui::Window::create<winExportOptions>(m_course->reports);
        dialog->showModal();
        // Read while the dialog still exists; true means go on with the report. The dialog may
        // have closed itself already, hence the test before close().
        const bool go = !dialog->clickedCancel;
        if (!dialog->isClosed())
            dialog->close();
        return go;
    };
    s.showReportInfo = [] { winReportInfo::accessor().show(); };
    s.rosterStudentCount = [this] { return m_course ? m_course->roster.studentCount() : 0; };
    s.showAdvanceSync = [this] { return ShowAdvanceSync(); };
    s.launchDoc = [this](const QString &kind) { LaunchDoc(kind); };
    s.quit = m_hooks.quit;
    s.showMessage = [this](const QString &m, const QString &t, const QString &e) {
        DialogUtils::ShowMessage(m, t, mainWindow(), e);
    };
    s.launchProgram = [](const fw::FolderItem &program) { return bool(fw::startProgram(program)); };
    s.openDocument = [](const fw::FolderItem &document) { return fw::launchDocument(document); };
    s.updateHost = updateHost;
    s.updateCaFile = updateCaFile;
    s.openRemoteEditor = [this](const QString &tag) {
        if (m_course)
            m_course->registration->openDetails(tag);
    };
    // Copies the closure assigned just above, so this line has to stay after it.
    s.openStudentEditor = s.openRemoteEditor;
    s.openWebSync = [this](bool startNow) {
        if (m_course)
            (void)WebSyncWindows::openWebSync(m_course->webSync, startNow);
    };
    s.openBulkWebSync = [this] {
        if (m_course)
            (void)WebSyncWindows::openBulkWebSync(m_course->webSync);
    };
    s.showUnregistered = [this] {
        if (m_course)
            m_course->registration->showUnregistered();
    };
    s.openSessionDetail = [this](Lecture &lecture) { openSessionDetail(lecture); };
    s.showSessionDetail = [this] { showSessionDetail(); };
    s.followDisk = [this] {
        // The grid is refilled only when followDisk reports true, which spares a rebuild when
        // there is nothing to show.
        if (m_course && m_course->sessions.followDisk(m_course->registrations) && m_course->window)
            m_course->window->FillData();
    };
    s.sessionDetailShowing = [this] { return ModGeneral::blnSetScoresDisplayed && wSD && !wSD->isClosed(); };
    // The hook comes last so that it can replace any service set above. m_showHelp is taken after
    // it, so help opened from the registration and session windows uses the replacement too.
    if (m_hooks.services)
        m_hooks.services(s);
    m_showHelp = s.showHelp;
    return s;
}

// Starts from an empty set so that nothing of an earlier course remains. Without a course only the
// general services are filled in, and the course pointers keep their defaults.
void App::fillSideServices()
{
    SideServices &side = sideServices();
    side = SideServices();
    side.rootFolder = [this] { return RootFolder; };
    side.setting = [](const QString &key, const QString &defaultValue) { return prefsText(key, defaultValue); };
    side.setSetting = [](const QString &key, const QString &value) { Preferences::PrefsSetValue(key, fw::Variant(value)); };
    // Only the help's "Don't show again": not kept, the help shows once more at the next start.
    side.saveSettings = [] { (void)Preferences::PrefsSave(); };
    side.openDocument = [](const fw::FolderItem &document) { return fw::launchDocument(document); };
    side.launchDoc = [this](const QString &kind) { LaunchDoc(kind); };
    side.packageInfo = thisPackageInfo;
    if (!m_course)
        return;
    side.sessions = &m_course->sessions;
    side.roster = &m_course->roster;
    side.registrations = &m_course->registrations;
    side.mainWindow = m_course->window.get();
    side.cmsType = [this] { return m_course ? m_course->roster.type() : 0; };
    side.handleExport = [this](const std::vector<ChooserRow> &rows, bool sapling) {
        if (mainWindow())
            mainWindow()->HandleExport(rows, sapling);
    };
}

// Finds the sync program by name, first in the program folder and then in Resources, and returns a
// null item when it is in neither. A name ending in .app loses those four characters, so
// "Pontivo.app" is looked up as "Pontivo".
fw::FolderItem App::syncProgram() const
{
    QString program = m_course ? m_course->reports.GetPontivoAppName() : QStringLiteral("Pontivo");
    if (program.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        program.chop(4);
    if (programFolder().child(program).exists())
        return programFolder().child(program);
    if (GetResourcesFolder().child(program).exists())
        return GetResourcesFolder().child(program);
    return {};
}

// Shows one session in a modal window over the main one. A window left from an earlier session is
// destroyed first, before the reload below can replace the Lecture it was showing.
void App::openSessionDetail(Lecture &opened)
{
    wSD.reset();
    // The instructor program may have written the session since it was read: the window
    // shows the file as it now stands.
    Lecture *shown = &opened;
    if (m_course && opened.changedOnDisk()) {
        // The returned pointer takes the place of opened, which must not be used after this call.
        // Null means the session could not be had again; the grid is refilled before that test so
        // that it is up to date in either case.
        shown = m_course->sessions.reloadSession(&opened);
        if (m_course->window)
            m_course->window->FillData();
        if (!shown)
            return;
    }
    Lecture &lecture = *shown;
    sessionwindow::SessionWindowServices services;
    services.displayName = [this](Lecture &l, bool dateForm) {
        // Without a course the lecture's own name is used and dateForm has no effect.
        return m_course ? m_course->sessions.displayName(l, dateForm) : l.lectureName();
    };
    // Once the window has closed after Set and Close or a removal: the session as its file
    // now holds it (none when deleted), and the main grid rebuilt.
    services.reload = [this](Lecture &l) {
        if (!m_course)
            return;
        m_course->sessions.reloadSession(&l);
        if (m_course->window)
            m_course->window->FillData();
    };
    services.showHelp = [this](const QString &topic) {
        if (m_showHelp)
            m_showHelp(topic);
    };
    services.launchDoc = [this](const QString &kind) { LaunchDoc(kind); };
    wSD = fw::ui::Window::create<sessionwindow::frmSessionDetail>(lecture, std::move(services));
    // Set before the modal call, because sessionDetailShowing has to answer true while the window
    // is up and requires this flag together with an open window.
    ModGeneral::blnSetScoresDisplayed = true;
    wSD->showModalWithin(mainWindow());
}

// Brings back the existing window, centred; it does not create one, so without an open session
// window nothing happens.
void App::showSessionDetail()
{
    if (!wSD || wSD->isClosed())
        return;
    modGraphics::MoveToCenter(*wSD);
    wSD->show();
}

fw::FolderItem App::GetResourcesFolder() const { return programFolder().child(QStringLiteral("Resources")); }

// Needs both the configuration file in Resources and the course's setting. The setting is compared
// trimmed and in upper case, so " true " counts as on, while an absent one reads as empty and
// counts as off.
bool App::isNetvottleEnabled() const
{
    if (!GetResourcesFolder().child(QStringLiteral("Web_Voting_Config.xml")).exists())
        return false;
    return fw::upper(fw::trim(prefsText(QStringLiteral("EnableWebVoting"), QString()))) == QLatin1String("TRUE");
}

void App::LaunchDoc(const QString &kind) const
{
    // A Help item never ends in silence: a guide this copy lacks, a support page with no
    // host set, or no program that opens them is said in a message.
    const auto say = [this](const QString &message) {
        if (m_hooks.msgBox)
            m_hooks.msgBox(message);
    };
    // Case and surrounding blanks do not matter: " quick " selects the quick start guide. A kind
    // other than QUICK, USER or SUPPORT opens nothing.
    const QString k = fw::upper(fw::trim(kind));
    if (k == QLatin1String("QUICK") || k == QLatin1String("USER")) {
        const bool quick = k == QLatin1String("QUICK");
        const fw::FolderItem guide = programFolder().child(quick ? gStrQuickStartGuide : gStrUserGuide);
        if (!guide.exists())
            say(DialogUtils::notAvailableYet(quick ? QStringLiteral("The quick start guide") : QStringLiteral("The user guide")));
        else
            (void)HelpLinks::openGuide(guide);
    } else if (k == QLatin1String("SUPPORT")) {
        // The host is tested and not gStrOnlineSupport, which holds at least the page's path and
        // so is not empty even without a host.
        if (supportHost.isEmpty())
            say(DialogUtils::notAvailableYet(QStringLiteral("Online support")));
        else
            (void)HelpLinks::openWebPage(gStrOnlineSupport);
    }
}

QString App::NumberRemovePowerAndCalculate(const QString &answer, int digits)
{
    (void)digits;
    return answer;
}

// While a course is open the label goes to its session only; before that it waits in the App's
// list, which the Course constructor copies. uniqueResponses reads by the same choice.
void App::setUniqueResponse(const QString &label)
{
    if (m_course)
        m_course->session.uniqueResponses.add(label);
    else
        m_responses.add(label);
}

QStringList App::uniqueResponses() const { return m_course ? m_course->session.uniqueResponses.list() : m_responses.list(); }

// Every obstacle on the way (no Resources folder, no file, unreadable bytes, no root element, no
// matching entry) gives false, so the advanced sync appears only when it is switched on
// explicitly. The file is read again at each call.
bool App::ShowAdvanceSync() const
{
    const fw::FolderItem resources = GetResourcesFolder();
    if (!resources.isFolder())
        return false;
    const fw::FolderItem file = resources.child(QStringLiteral("Help_Master.xml"));
    if (!file.isFile())
        return false;
    const auto bytes = fw::readBytes(file);
    if (!bytes)
        return false;
    // A help index that is no XML selects the one-by-one sync.
    const std::optional<fw::xml::Document> doc = fw::xml::Document::parse(bytes.value());
    if (!doc || !doc->root())
        return false;
    for (const fw::xml::NodePtr &child : doc->root()->elements()) {
        // The first entry with this name decides and later ones are not looked at. Its HelpFile
        // attribute serves as the switch: "TRUE" turns the sync on, and an absent or different
        // value gives false.
        if (fw::upper(fw::trim(child->attribute(QStringLiteral("Name")))) == QLatin1String("USENEWWEBSYNC"))
            return fw::equals(fw::trim(child->attribute(QStringLiteral("HelpFile"))), QStringLiteral("TRUE"));
    }
    return false;
}

} // namespace gradebook
