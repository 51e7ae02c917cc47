// Vottle, the instructor program.
#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/session/SessionServices.h"
#include "common/ui/DialogUtils.h"
#include "framework/plugin/PluginHost.h"
#include "framework/rt/Events.h"
#include "framework/rt/GraphicalSession.h"
#include "framework/rt/TerminationSignals.h"
#include "framework/ui/FileDialog.h"
#include "framework/ui/KeyPoster.h"
#include "framework/ui/MenuBar.h"
#include "instructor/app/App.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/app/PrefsHelpers.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/courses/winEditFolder.h"
#include "instructor/settings/frmPrefs.h"
#include "instructor/start/OpenCourse.h"
#include "instructor/start/StartDeviceServices.h"
#include "instructor/start/winWelcome.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/WindowLinks.h"
#include "instructor/web/WebClient.h"
#include "instructor/webwindows/frmInstructorRegistration.h"
#include "instructor/webwindows/winGoPassword.h"
#include "instructor/webwindows/winJoin.h"
#include "instructor/webwindows/winLoginStatus.h"
#include "instructor/webwindows/winCollectFinalVotes.h"
#include "instructor/web/modGeneralFunctions.h"
#include "framework/io/Places.h"
#include "framework/core/Clock.h"
#include "framework/core/Number.h"

#include "instructor/device/DaviderExtensions.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/PollControl.h"
#include "instructor/program/QuestionListWiring.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/program/PollServicesWiring.h"
#include "instructor/program/RegistrationWiring.h"
#include "instructor/program/OnTheFlyWiring.h"
#include "instructor/program/SettingsWiring.h"
#include "instructor/program/ScriptConsentWiring.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/results/Aggregation.h"
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/Sandbox.h"
#include "instructor/scripting/ScriptContext.h"
#include "instructor/resultwindows/ResponseGridWindow.h"
#include "instructor/resultwindows/ResultWindowsLink.h"
#include "instructor/resultwindows/winCharts.h"
#include "instructor/questions/modDemographic.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/questionwindows/winAlertSheetDemographics.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/resultwindows/ResultsHistogram.h"
#include "instructor/ui/BugReporting.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/InstructorUI.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/ui/SelfPacedSheets.h"
#include "plugins/capturo/client/CapturoClient.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatorControl.h"

#include "instructor/device/QuizLimits.h"
#include "instructor/selfpaced/frmSelfPacedPolling.h"
#include "instructor/selfpaced/winCreateAnswerKeyPart2.h"

#include "framework/ui/Application.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Every event is delivered through notify(): an exception that leaves a handler ends here
// and goes to the application object's funnel.
class VottleApplication : public fw::ui::Application {
public:
    using fw::ui::Application::Application;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return fw::ui::Application::notify(receiver, event);
        } catch (...) {
            App::instance().Event_UnhandledException(std::current_exception());
            return false;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (!fw::requireGraphicalSession(QStringLiteral("Vottle")))
        return 1;
    VottleApplication qapp(argc, argv);
    // Ctrl+C or `kill` end the run as Quit does (the control socket and lock files go with it).
    fw::quitOnTerminationSignals([] { QCoreApplication::exit(0); });
    QApplication::setApplicationName(QStringLiteral("Vottle"));
    QApplication::setApplicationVersion(QStringLiteral(VOTTLE_VERSION_TEXT));
    BugReporting::setVersion(VOTTLE_VERSION_MAJOR, VOTTLE_VERSION_MINOR, 0, 0);
    // Windows close through the framework, which quits after the last one once a course is
    // open (below); closing the chooser must not end the run by itself.
    QApplication::setQuitOnLastWindowClosed(false);

    App app;
    PrefsHelpers::installSettingsStore();
    app.services.chooseCourse = chooseCourseAtStartUp;
    // The instructor's dialog profile and hooks, theme profile, help, error report and
    // picture relocation.
    InstructorUI::install(app);
    app.services.playAsSat = [] { return modGeneralFunctions::blnPlayAsSat; };

    // The plug-ins (base station, display capture). The simulated base station, when asked
    // for, takes the place of the HID transport before the first device manager exists.
    fw::plugin::PluginHost &host = fw::plugin::PluginHost::instance();
    QStringList startErrors = host.loadFolder(fw::plugin::PluginHost::defaultPluginFolder());
    QString simulatorMessage;
    (void)basesim::installSimulatorIfRequested(QCoreApplication::arguments(), &simulatorMessage);
    if (!simulatorMessage.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(simulatorMessage));
    fw::plugin::Binder binder;
    vottlehid::VottleHidBindings hidBindings;
    hidBindings.bind(binder);
    capturo::CapturoBindings captureBindings;
    captureBindings.bind(binder);
    startErrors += binder.errors();
    // Nothing is lost here: each error goes to stderr as well, and a plug-in that lacks a member
    // stops the start below with a box.
    for (const QString &error : startErrors) {
        LogFileUtils::LogError(error);
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    if (!binder.errors().isEmpty()) {
        // A plug-in that is present but lacks a member cannot be used safely.
        DialogUtils::MsgBox(QStringLiteral("Vottle cannot start: a plug-in does not match this program.\n\n")
                            + binder.errors().join(QLatin1Char('\n')));
        return 1;
    }

    // The program's shared values live in the session context: the application object, the
    // base link, the session records and the vote routing all use that one object.
    instructor::InstructorContext context;
    context.keepsBackupCopy = true;
    context.settings = session::settingsFromPreferences();
    context.showMessage = [](const QString &message) { DialogUtils::MsgBox(message); };
    showSessionWarnings(context);
    // The session records' trace for support: what a save did not write is told to the teacher
    // by the save itself (SessionContext::tell).
    context.logError = [](const QString &line) { LogFileUtils::LogError(line); };
    app.setState(&context);

    // The web polling client: every service call of the program goes through it. Its settings
    // file sits in "Resources" beside the program; VOTTLE_CA_FILE, when set, is the only CA it
    // trusts; VOTTLE_WEB_CONFIG_URL is where a missing settings file is fetched from.
    modGeneralFunctions::WebClientContext webContext;
    webContext.courseSetting = [](const QString &key) {
        return Preferences::PrefsValue(key, QString()).toText();
    };
    webContext.timingLog = [&context](const QString &wrapper) {
        if (context.blnLogNetvottle)
            context.logstrings << fw::str((fw::microseconds() - context.dblNetvottleStartMicroseconds) / 1000000.0)
                                      + QStringLiteral("          ") + wrapper;
    };
    webContext.showMessage = [](const QString &message, const QString &explanation) {
        DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), nullptr, explanation);
    };
    // Where no password is kept yet, the teacher is asked when the service needs it.
    webContext.askPassword = [](const QString &email, bool kept) { return winGoPassword::ask(email, kept); };
    modGeneralFunctions::WebClient webClient(web::WebVotingConfig(fw::places::installRoot()), webContext,
                                             modGeneralFunctions::WebClient::caFileFromEnvironment());
    webClient.setDownloadUrl(qEnvironmentVariable("VOTTLE_WEB_CONFIG_URL"));
    modGeneralFunctions::setClient(&webClient);
    WindowLinks::setWebAnswering([](const fw::FolderItem &configFile, bool) {
        frmInstructorRegistration window;
        window.ConfigFile = configFile;
        window.showModal();
    });

    // Vote routing owns the current session; the course's roster and registrations are read
    // with the instructor program's options and follow the open course.
    Voting voting(context);
    CourseRegistrations registrations(OpenCourse::registrationEnvironment(app, voting));
    // Every holder of the open course follows the chooser's App::RootFolder.
    OpenCourse::follow(app, context, registrations);
    app.services.hasCurrentSession = [&voting] { return voting.haveSession(); };
    app.services.runningPoll = [&voting] {
        const instructor::Lecture *session = voting.CurrentSession(false);
        return session && session->runningPoll();
    };
    app.services.saveCurrentSession = [&voting] {
        if (instructor::Lecture *session = voting.CurrentSession(false))
            session->save(QString(), QString());
    };

    // Answer aggregation fills the session records' bin calls; the results histogram draws
    // the chart picture that a session stores for each poll.
    instructor::results::installAggregation(context);
    instructor::results::ResultsHistogram histogram(context);
    instructor::results::installResultCharts(context, histogram);
    // The response grid takes the routed votes while it shows and is reset by every save; the
    // results chart shows the histogram that poll control's results action asks for.
    instructor::results::ResponseGridHost responseGrid(context);
    // The course's demographic survey: its questions, voter lists and "Demographics.xml".
    modDemographic demographics;
    demographics.services.courseFolder = [&app] { return app.RootFolder; };
    demographics.services.message = [](const QString &text) { DialogUtils::MsgBox(text); };
    demographics.services.log = [](const QString &text) { LogFileUtils::LogError(text); };
    demographics.services.specialCharacters = app.rbInvalidCharacterSet;
    demographics.services.pollAt = [&voting](int index) -> std::uintptr_t {
        instructor::Lecture *session = voting.CurrentSession(false);
        instructor::PollData *poll = session && index >= 0 ? session->poll(index) : nullptr;
        return reinterpret_cast<std::uintptr_t>(poll);
    };
    // The chart drawing, once for the program: its style and fonts are the program's.
    instructor::results::ChartEnvironment chartEnvironment;
    chartEnvironment.showingQuestionInformation = [&app] { return app.blnShowingQuestionInformation; };
    chartEnvironment.demographicAnswers = [&demographics](int index) -> std::optional<std::array<QString, 5>> {
        const clsDemographic *q = demographics.question(index);
        if (!q)
            return std::nullopt;
        return std::array<QString, 5>{q->A, q->B, q->C, q->D, q->E};
    };
    chartEnvironment.setChartUpdating = [&app](bool updating) { app.blnChartIsUpdating = updating; };
    instructor::results::ModCharts charts(context, chartEnvironment);
    instructor::results::ChartWindows::Services chartServices;
    chartServices.setting = [](const QString &key, const QString &fallback) {
        return Preferences::PrefsValue(key, fw::Variant(fallback)).toText();
    };
    chartServices.saveSetting = [](const QString &key, const QString &value) {
        Preferences::PrefsSaveSingleValue(key, fw::Variant(value));
    };
    chartServices.commandBarLeft = [] {
        frmCommand *bar = frmCommand::existing();
        return bar ? bar->left() : 0;
    };
    chartServices.showingQuestionInformation = chartEnvironment.showingQuestionInformation;
    // Poll control is made further down; the chart windows reach it once it stands.
    PollControl *pollControlLink = nullptr;
    chartServices.setBringToFront = [&pollControlLink](bool front) {
        if (pollControlLink)
            pollControlLink->blnBringToFront() = front;
    };
    chartServices.releaseSurveyQuestion = [&pollControlLink] {
        if (pollControlLink)
            releaseSurveyQuestion(*pollControlLink);
    };
    chartServices.adoptStoppedPoll = [&pollControlLink] {
        if (pollControlLink)
            pollControlLink->adoptStoppedPoll();
    };
    chartServices.winChartsisOpen = &app.winChartsisOpen;
    chartServices.blnChartIsUpdating = &app.blnChartIsUpdating;
    chartServices.blnCheckedChart = &app.blnCheckedChart;
    instructor::results::ChartWindows resultsChart(context, charts, &demographics, chartServices);
    winAlertSheetDemographics::install();

    // The base-station link hands every vote to the vote routing.
    StartDeviceServices deviceServices(voting);
    DaviderExtensions link(&hidBindings, context, deviceServices);
    DaviderExtensions::install(&link);

    // Quitting ends whatever the link is doing (a base set-up takes seconds) at once, and the
    // runs of scripts under way (their waits hold the program's stack until they end).
    std::function<void()> endScriptRuns;
    const auto quitProgram = [&link, &endScriptRuns](int code) {
        link.quiting = true;
        if (endScriptRuns)
            endScriptRuns();
        QCoreApplication::exit(code);
    };
    app.services.quit = quitProgram;
    fw::quitOnTerminationSignals([quitProgram] { quitProgram(0); });

    // Poll control: the command bar's model, over the base link, the capture plug-in, the
    // settings and the web service.
    bindQuestionListReader(app);
    PollControl::Services pollServices = composePollServices(
        {app, &link,
         [&captureBindings] {
             const std::uint32_t display = frmCommand::captureDisplay();
             return captureBindings.screenGrab(display);
         },
         [quitProgram] { quitProgram(0); }});
    // Event scripts: the course's "Scripts.plist", run on the program's events once the teacher
    // has agreed to the course's scripts.
    instructor::ScriptContexts scriptContexts;
    instructor::EventScripts::Services scriptServices;
    scriptServices.rootFolder = [&app] { return app.RootFolder; };
    scriptServices.sessionID = [&voting] { return voting.CurrentSession(true)->lectureID(); };
    scriptServices.showMessage = [](const QString &text) { DialogUtils::MsgBox(text); };
    scriptServices.logError = [](const QString &line) { LogFileUtils::LogError(line); };
    scriptServices.pump = [] { fw::doEvents(); };
    // What the teacher is told of a script that did not run comes once the road that raised
    // the event is free: a vote's event is raised in the middle of a poll's turn.
    scriptServices.tell = [](const QString &text) {
        QTimer::singleShot(0, QCoreApplication::instance(), [text] { DialogUtils::MsgBox(text); });
    };
    // A script holding the program's road shows the busy pointer; the windows still answer.
    scriptServices.showScriptRunning = [](bool running) {
        if (running)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    bindScriptConsent(scriptServices);
    instructor::EventScripts eventScripts(scriptServices, scriptContexts);
    scriptContexts.services.courseFolder = [&app] { return app.RootFolder; };
    scriptContexts.services.settingsValue = [](const QString &key, const fw::Variant &defaultValue) {
        return Preferences::PrefsValue(key, defaultValue);
    };
    scriptContexts.services.setSettingsValue = [](const QString &key, const fw::Variant &value) {
        Preferences::PrefsSetValue(key, value);
    };
    // Key presses of the instructor's remote and of scripts go to the application in front.
    if (!voting.hooks.postKeyboardEvent)
        voting.hooks.postKeyboardEvent = [](int charCode, int keyCode, bool keyDown) {
            fw::ui::postKeyboardEvent(charCode, keyCode, keyDown);
        };
    scriptContexts.services.postKeyboardEvent = [&voting](int charCode, int keyCode, bool down) {
        if (voting.hooks.postKeyboardEvent)
            voting.hooks.postKeyboardEvent(charCode, keyCode, down);
    };
    scriptContexts.services.processVote = [&voting](std::int32_t remote, const QString &vote) {
        voting.ProcessVote(remote, vote, true, 0, 0);
    };
    scriptContexts.services.processInstructorVote = [&voting](std::int32_t code) { voting.ProcessInstructorVote(code); };
    bindScriptOutsideCalls(scriptContexts, eventScripts);
    bindScriptMessages(scriptContexts, eventScripts);
    // A quit ends the runs under way; "SessionStop" still runs at the close. A termination
    // signal ends them and starts none after.
    endScriptRuns = [&eventScripts] { eventScripts.endRuns(false); };
    // At a termination signal no one may be there to answer: the class end that follows still
    // saves, and what it could not write (and every message it would show) goes to stderr and
    // the log, not to a box.
    quitOnSignalsEndingScripts(eventScripts, [quitProgram, &pollControlLink, &context] {
        endWithNoOneToAnswer(pollControlLink, context);
        quitProgram(0);
    });
    scriptContexts.services.debugLog = [&app](int, const QString &line) {
        instructor::Sandbox::append(app.RootFolder, QStringLiteral("debug.log"), line.toUtf8());
    };
    voting.hooks.triggerEvent = [&eventScripts](const QString &event, const QStringList &properties) {
        return eventScripts.TriggeredEvent(event, properties, 0);
    };
    app.services.triggerEvent = [&eventScripts](const QString &event, int minimumTicks) {
        eventScripts.TriggeredEvent(event, minimumTicks);
    };
    pollServices.triggerEvent = [&eventScripts](const QString &event) { eventScripts.TriggeredEvent(event, 0); };
    pollServices.triggerPeriodicEvent = [&eventScripts](const QString &event, int minimumTicks) {
        eventScripts.TriggeredEvent(event, minimumTicks);
    };

    PollControl pollControl(voting, pollServices);
    bindInstructorRemote(voting, pollControl);
    instructor::results::bindResultWindows(pollControl, voting, histogram, resultsChart, responseGrid);
    bindDemographicSurvey(pollControl, demographics, voting);
    bindQuestionListPanel(pollControl, app, voting);
    bindSelfPacedRun(App::instance(), &link, voting, pollControl);
    bindSelfPacedProgressWindow(App::instance(), voting, pollControl, registrations);
    pollControlLink = &pollControl;
    // The close writes the registrations and tells a failure before the program ends (after a
    // termination signal, with no one to answer, on stderr and in the log).
    app.services.saveRemotes = [&registrations, &pollControl] {
        saveRegistrationsAtClose(registrations, pollControl.unattended);
    };
    deviceServices.setPollControl(&pollControl);
    frmCommand::setPollControl(&pollControl);

    // The web side of the class: the pending web answers the heartbeat's web tick records, the
    // collection pass it starts, and what the client needs of the session.
    webContext.courseName = [] { return App::instance().strCurrentCourseName; };
    webContext.currentSession = [&voting] { return voting.CurrentSession(true); };
    webContext.state = &context;
    webContext.voteCounted = [&pollControl] {
        if (pollControl.heartbeat().hooks.repaintCounter)
            pollControl.heartbeat().hooks.repaintCounter();
    };
    webContext.closingWindow = [](bool shown) {
        static std::unique_ptr<winCollectFinalVotes> window;
        if (shown) {
            window = fw::ui::Window::create<winCollectFinalVotes>();
            window->show();
        } else {
            window.reset();
        }
    };
    webClient.context() = webContext;
    pollControl.heartbeat().hooks.webAnswers = [] { return &modGeneralFunctions::StudentWebPolling; };
    pollControl.heartbeat().hooks.startWebFetch = [&webClient] { webClient.collector().start(); };
    // Joining a host course: the satellite state the join window sets is the program's.
    WindowLinks::setJoinHostCourse([&context] {
        winJoin window;
        window.showModal();
        context.blnPlayAsSat = modGeneralFunctions::blnPlayAsSat;
        context.gIntPollQuestionIdx = -1;
    });
    frmCommand::loginStatusHook() = [&pollControl] { winLoginStatus::showFromBar(pollControl.blnBringToFront()); };
    webClient.follower().satSessionID = &context.gSatSessionID;
    webClient.follower().pollQuestionIdx = &context.gIntPollQuestionIdx;
    webClient.follower().tell = [](const QString &message) { DialogUtils::MsgBox(message); };
    context.postTotals = [&webClient] { webClient.postTotals(); };
    webClient.lateCollector().playAsSat = [&context] { return context.blnPlayAsSat; };
    webClient.lateCollector().pollRunning = [&context] { return context.blnPollStart; };
    webClient.lateCollector().currentSession = [&voting] { return voting.CurrentSession(true); };
    webClient.lateCollector().finished = [&voting](bool changed) {
        // Late answers are written by a save (which posts the totals again).
        if (instructor::Lecture *s = voting.CurrentSession(false); changed && s)
            s->save(QString(), QString());
    };
    webClient.collector().hooks.playAsSat = [&context] { return context.blnPlayAsSat; };
    webClient.collector().hooks.pollRunning = [&context] { return context.blnPollStart; };
    webClient.collector().hooks.pollNumber = [&voting] {
        const instructor::Lecture *s = voting.CurrentSession(false);
        return s ? s->pollIndex + 1 : 0;
    };
    webClient.collector().hooks.checkNetwork = [] {
        return fw::upper(fw::trim(Preferences::PrefsValue(QStringLiteral("CheckNetworkInPolling"), QStringLiteral("False")).toText()))
               == QLatin1String("TRUE");
    };

    fw::ui::MenuBar::setCurrent(&MenuBar1::instance());
    fw::ui::MenuBar::setQuitAction([quitProgram] { quitProgram(0); });

    // The start window: the program's hub between classes, reached only through its accessor.
    // It looks for the base when a session starts; the command bar brings it back when the
    // session ends.
    WelcomeServices &welcome = winWelcome::services();
    welcome.voting = &voting;
    welcome.context = &context;
    // The answer key editor: "Open Answer Key" loads into an editor not yet shown, which the
    // next show takes; "New Answer Key" makes a fresh one.
    static std::unique_ptr<winCreateAnswerKeyPart2> pendingKeyEditor;
    welcome.loadAnswerKey = [](fw::ui::Window *parent) {
        pendingKeyEditor = fw::ui::Window::create<winCreateAnswerKeyPart2>();
        return pendingKeyEditor->LoadAnswerKey(parent);
    };
    welcome.closeAnswerKeyEditor = [] { pendingKeyEditor.reset(); };
    welcome.answerKeyEditor = [] {
        std::unique_ptr<winCreateAnswerKeyPart2> editor = std::move(pendingKeyEditor);
        if (!editor)
            editor = fw::ui::Window::create<winCreateAnswerKeyPart2>();
        editor->showModal();
    };
    welcome.selfPacedSettings = [&context, &link] {
        instructor::SelfPacedStartServices s;
        s.setBaseFrequency = [&link] {
            const VTDWrapperRef base = link.DaviderBase(true);
            if (!base)
                return false;
            (void)link.SetBaseFrequency(base);
            return true;
        };
        s.refuseQuestionCount = [](int questions) -> std::optional<QString> {
            if (const auto notice = quizlimits::questionCountNotice(questions))
                return notice->first + QLatin1Char(' ') + notice->second;
            return std::nullopt;
        };
        s.resultsChartOpen = [] { return App::instance().winChartsisOpen; };
        s.closeResultsChart = [] { instructor::results::ChartWindows::closeAll(); };
        s.answerKeyFiles = &context.answerkey;
        fw::ui::Window::create<frmSelfPacedPolling>(context, s)->showModal();
    };
    // Roll call and the loan window: the bar's commands, the start window's loan button and the
    // presses the routing hands them.
    bindRegistrationWindows(voting, pollControl, registrations, &link, welcome);
    // The question typed on the fly and the viewer that shows it to the class.
    bindQuestionOnTheFly(pollControl, voting);
    bindQuestionListEditor(welcome, app);
    CommandBarLink::setCommandBarFactory([] { return &frmCommand::instance(); });
    const auto showStartWindow = [] {
        winWelcome &start = winWelcome::instance();
        start.show();
        start.activate(); // the keyboard comes back to it (the command bar takes no focus)
    };
    frmCommand::showStartWindowHook() = showStartWindow;
    WindowLinks::setStartWindow({[] { winWelcome::instance().FireOnOpen(); },
                                 [] { winWelcome::instance().showModal(); },
                                 [] {
                                     if (winWelcome *start = winWelcome::existing())
                                         start->close();
                                 },
                                 showStartWindow});
    WindowLinks::setEditCourse(editCourseFolder);
    // The settings window from the start window and from the command bar.
    bindSettingsWindow(voting, pollControl, welcome, showStartWindow);
    frmPrefs::services().closeResponseGrid = [&responseGrid] {
        if (responseGrid.isOpen() && responseGrid.window().visible())
            responseGrid.close();
    };

    QObject::connect(&qapp, &QCoreApplication::aboutToQuit, [&app] { app.Event_Close(); });
    QTimer::singleShot(0, &qapp, [&] {
        if (std::optional<int> code = app.Event_Open()) {
            QCoreApplication::exit(*code);
            return;
        }
        winWelcome::instance().show();
    });
    QObject::connect(&qapp, &QCoreApplication::aboutToQuit, [] { DaviderExtensions::install(nullptr); });
    const int code = qapp.exec();
    // Past the event loop no signal or quit reaches the scripts, which go with this function.
    endScriptRuns = {};
    fw::quitOnTerminationSignals([] { QCoreApplication::exit(0); });
    if (frmCommand *bar = frmCommand::existing())
        bar->close();
    frmCommand::setPollControl(nullptr);
    deviceServices.setPollControl(nullptr);
    winWelcome::reset();
    return code;
}
