/*
 * Connects roll call and the two loan windows to the roster, the remotes table, the session's
 * loans and the base. The windows get callbacks that fetch the data at each call, not copies of
 * it. A remote press arrives through voting.hooks, goes to the window if one exists, and the
 * window's model changes the table, which saveRemotes then writes to disk. Binding has to come
 * before the windows are used, and at the program's end saveRegistrationsAtClose writes the table
 * a last time.
 */
#include "instructor/program/RegistrationWiring.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/commandbar/frmLoan.h"
#include "instructor/device/DaviderExtensions.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/program/PollServicesWiring.h"
#include "instructor/registration/frmAssign.h"
#include "instructor/registration/winRollCall.h"
#include "instructor/session/Lecture.h"
#include "instructor/start/OpenCourse.h"
#include "instructor/start/winWelcome.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/modGraphics.h"
#include "common/ui/modHelp.h"

namespace {

// Has the signature of the models' setting callback, so roll call, the loan windows and
// studentNamePreference all read preferences in the same way.
QString setting(const QString &key, const QString &defaultValue)
{
    return Preferences::PrefsValue(key, fw::Variant(defaultValue)).toText();
}

void say(fw::ui::Window *over, const QString &message, const QString &explanation)
{
    DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), over, explanation, QString());
}

// Writes "RemoteID.csv"; a failure is shown over the window and answers false.
bool saveRemotes(CourseRegistrations &registrations, fw::ui::Window *over)
{
    const fw::IoStatus saved = registrations.saveRemotes();
    if (saved.ok())
        return true;
    // Logged before the dialog opens, so the failure is on record even while the box waits for an
    // answer.
    LogFileUtils::LogError(saved.message());
    say(over, QStringLiteral("Error saving remote information."), saved.message());
    return false;
}

// Looked up at each call instead of being stored, because the bar can come and go while these
// bindings last. Callers must accept none.
fw::ui::Window *commandBar()
{
    return frmCommand::existing();
}

void showCommandBar()
{
    if (frmCommand *bar = frmCommand::existing())
        bar->show();
}

} // namespace

// The callbacks keep references to voting, pollControl and registrations, which must outlive the
// windows and hooks set here. The link is copied as a pointer and may be none, so each callback
// using it tests it first. The welcome services are only written to and are not kept.
void bindRegistrationWindows(Voting &voting, PollControl &pollControl, CourseRegistrations &registrations,
                             DaviderExtensions *link, WelcomeServices &welcome)
{
    // This is voting's own state, captured by reference: a flag set by a window below, such as
    // Registering, is the one voting's other users read.
    ProgramState &app = voting.context();

    // ---- roll call ----------------------------------------------------------------------------
    registration::RollCallModel::Services model;
    // The roster is asked for inside each callback, so a change in it shows at the next call
    // without binding again.
    model.studentCount = [&registrations] { return registrations.roster().studentCount(); };
    model.studentID = [&registrations](int i) { return registrations.roster().studentID(i); };
    model.familyName = [&registrations](const QString &id) { return registrations.roster().studentFirstName(id); };
    model.givenName = [&registrations](const QString &id) { return registrations.roster().studentLastName(id); };
    model.remainingStudentsToRegister = [&registrations] {
        return registrations.roster().remainingStudentsToRegister(registrations.remotes());
    };
    model.remoteForStudent = [&registrations](const QString &id) { return registrations.remotes().remoteForStudent(id); };
    model.studentForRemote = [&registrations](const QString &remote) {
        return registrations.remotes().studentForRemote(remote);
    };
    model.updateRemote = [&registrations](const QString &remote, const QString &student) {
        registrations.remotes().updateRemote(remote, student);
    };
    model.freeRemote = [&registrations](const QString &remote) { registrations.remotes().freeRemote(remote); };
    // Without a session there is no loan to end, and the call does nothing.
    model.endLoan = [&voting](const QString &remote) {
        if (instructor::Lecture *session = voting.CurrentSession(false))
            session->loanRemotes.remove(remote);
    };
    model.setting = setting;
    model.studentNamePreference = [&registrations](const QString &student) {
        const QString id = fw::trim(student);
        // The form is stored as text and turned into a number here: with no preference set, "2"
        // gives form 2. The ID is trimmed first, so " 1042 " is looked up as "1042".
        const int form = fw::toInt32(fw::val(setting(QStringLiteral("CLASSREGISTRATION"), QStringLiteral("2"))));
        return registration::studentNamePreference(form, id, registrations.roster().studentFirstName(id),
                                                   registrations.roster().studentLastName(id));
    };
    model.showMessage = [](const QString &message) {
        say(winRollCall::existing(), message, QString());
    };
    // Does nothing unless blewup is set and there is a link. The flag is cleared only once a base
    // is found and has started accepting votes; after a failure it stays set, so a later call
    // tries again.
    model.reacceptAfterBaseLoss = [&app, link] {
        if (!app.blewup || !link)
            return;
        const VTDWrapperRef base = link->DaviderBase(true);
        if (base && link->startedAcceptingVotes(base))
            app.blewup = false;
    };
    model.ticks = [] { return fw::ticks(); };

    winRollCall::Links &roll = winRollCall::links();
    // The model is copied, not moved, because the loan windows' services below take several
    // callbacks from it.
    roll.model = model;
    // True only when votes are really being accepted: a missing link, a missing base or a failed
    // start all answer false.
    roll.startAccepting = [link] {
        if (!link)
            return false;
        const VTDWrapperRef base = link->DaviderBase(true);
        return base && link->startedAcceptingVotes(base);
    };
    // Answers whether acceptance is off, not whether a stop was sent. No link, no base or a base
    // that is not accepting gives true at once; false comes only from a base that was accepting
    // and did not stop.
    roll.stopAccepting = [link] {
        if (!link)
            return true;
        const VTDWrapperRef base = link->DaviderBase(true);
        return !(base && link->acceptingVotes(base) && !link->stoppedAcceptingVotes(base));
    };
    roll.registerTimer = [](bool on) {
        if (frmCommand *bar = frmCommand::existing())
            bar->setRegisterTimer(on);
    };
    roll.setRegistering = [&app](bool on) { app.Registering = on; };
    // Clears the flag unconditionally, whereas reacceptAfterBaseLoss first needs the base to
    // accept votes.
    roll.clearBaseFoundAgain = [&app] { app.blewup = false; };
    roll.checkRemotesFile = [&registrations](fw::ui::Window *) { return registrations.checkRemotesFile(); };
    roll.saveRemotes = [&registrations] { return saveRemotes(registrations, winRollCall::existing()); };
    roll.commandBar = commandBar;
    roll.showCommandBar = showCommandBar;
    roll.setBringToFront = [&pollControl](bool on) { pollControl.blnBringToFront() = on; };
    roll.logAction = [](const QString &text) { LogFileUtils::LogAction(text); };
    roll.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };
    // An empty result means there is no second-screen place to offer: either the program is not
    // displayed there or no screen is reported.
    roll.secondScreenPlace = [](const fw::ui::Window &w) -> std::optional<QPoint> {
        if (!App::instance().blnDisplayedOnSecondScreen || fw::ui::screenCount() < 1)
            return std::nullopt;
        const int left = modGraphics::getDynamicLeft(w, false);
        return QPoint(left, modGraphics::getDynamicTop(w, false));
    };

    pollControl.setWindowOpener(QStringLiteral("RollCall"), [&app](const QString &) {
        winRollCall *w = winRollCall::instance();
        // A closed window may still be handed back; it is then left without a window to return to.
        if (w && !w->isClosed())
            w->winFrom = commandBar();
        (void)app;
    });
    pollControl.services.rollCallOpening = [] { return winRollCall::opening(); };
    // Only activates a window that is already visible; it neither creates roll call nor shows a
    // hidden one.
    pollControl.services.showRollCall = [] {
        if (winRollCall *w = winRollCall::existing(); w && !w->isClosed() && w->visible())
            w->activate();
    };
    // A vote arriving with no open roll call is dropped here. The closed test matters because a
    // closed window can still exist for a while.
    voting.hooks.rollCallVote = [](int letter, const QString &remote) {
        if (winRollCall *w = winRollCall::existing(); w && !w->isClosed())
            w->processVote(letter, remote);
    };
    // The bar closing ends roll call as Close does (the registrations are saved).
    frmCommand::closingDuringRollCallHook() = [] {
        if (winRollCall *w = winRollCall::existing(); w && !w->isClosed())
            w->close();
    };

    // ---- loans and registration by hand --------------------------------------------------------
    registration::AssignRemoteModel::Services assign;
    // The lookups are shared with roll call, so both windows read the same roster and the same
    // remotes table.
    assign.studentCount = model.studentCount;
    assign.studentID = model.studentID;
    assign.familyName = model.familyName;
    assign.givenName = model.givenName;
    assign.studentForRemote = model.studentForRemote;
    assign.remoteForStudent = model.remoteForStudent;
    assign.updateRemote = [&registrations](const QString &remote, const QString &student) {
        registrations.remotes().updateRemote(remote, student);
    };
    // Loans are kept in the session's loanRemotes, apart from the registrations in remotes(), so
    // lending a remote does not change whom it is registered to.
    assign.lentTo = [&voting](const QString &remote) {
        instructor::Lecture *session = voting.CurrentSession(true);
        return session->loanRemotes.studentFor(remote);
    };
    assign.lend = [&voting](const QString &remote, const QString &student) {
        instructor::Lecture *session = voting.CurrentSession(true);
        // An empty student means the remote is given back: the entry is removed, so no loan to a
        // blank student is left behind.
        if (student.isEmpty())
            session->loanRemotes.remove(remote);
        else
            session->loanRemotes.set(remote, student);
    };
    assign.setting = setting;
    assign.saveRemotes = [&registrations] { return saveRemotes(registrations, frmAssign::existing()); };

    // The small "Loan Davider" dialog shares the tables; no command opens it yet (the function
    // menu's "Register" and the start window's loan button open frmAssign).
    frmLoan::Links &small = frmLoan::links();
    // Takes its own copy of the services, then replaces the callbacks that show something so that
    // their boxes appear over frmLoan. The original is unaffected and goes to frmAssign below with
    // its own saveRemotes.
    small.model.tables = assign;
    small.model.tables.ask = [](const QString &question) {
        // Any result other than 1 answers false.
        return DialogUtils::ShowMessageResult(QString(), QStringLiteral("Vottle"), frmLoan::existing(), question,
                                              QStringLiteral("No"), QStringLiteral("Yes"), 3, QString(), QString())
               == 1;
    };
    small.model.tables.showMessage = [](const QString &message, const QString &explanation) {
        DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), frmLoan::existing(), explanation);
    };
    small.model.tables.saveRemotes = [&registrations] { return saveRemotes(registrations, frmLoan::existing()); };
    small.model.tables.checkRemotesFile = [&registrations] { return registrations.checkRemotesFile(); };
    small.model.confirm = [](const QString &question) { return !DialogUtils::AnsweredCancel(question, frmLoan::existing()); };
    small.model.haveSession = [&voting] { return voting.haveSession(); };
    small.setAssigningRemote = [&app](bool on) { app.AssigningRemote = on; };
    small.showStartWindow = [] {
        winWelcome &start = winWelcome::instance();
        start.show();
        start.activate();
    };
    small.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };

    frmAssign::Links &loan = frmAssign::links();
    loan.model = assign;
    // The "Over" callbacks receive the window from the caller, unlike those of frmLoan, which look
    // up their own window each time.
    loan.showMessageOver = say;
    loan.askOver = [](fw::ui::Window *over, const QString &question) {
        return DialogUtils::ShowMessageResult(question, QStringLiteral("Vottle"), over, QString(), QStringLiteral("No"),
                                              QStringLiteral("Yes"), 0, QString(), QString())
               == 1;
    };
    // The window argument is accepted to fit the signature but not used.
    loan.checkRemotesFileOver = [&registrations](fw::ui::Window *) { return registrations.checkRemotesFile(); };
    loan.resetVoteQueue = [&pollControl] { pollControl.routeQueuedVotesThenReset(); };
    loan.setAssigningRemote = [&app](bool on) { app.AssigningRemote = on; };
    loan.commandBar = commandBar;
    loan.showCommandBar = showCommandBar;
    loan.showStartWindow = [] {
        winWelcome &start = winWelcome::instance();
        start.show();
        start.activate();
    };
    loan.resetBase = [link] {
        if (link)
            link->ResetBase();
    };
    loan.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };

    pollControl.setWindowOpener(QStringLiteral("Register"), [](const QString &) {
        frmAssign *w = frmAssign::instance();
        w->winFrom = commandBar();
    });
    voting.hooks.assignRemote = [](const QString &remote) {
        // A press goes only to an existing window; it does not open one.
        if (frmAssign *w = frmAssign::existing())
            w->takeRemotePress(remote);
    };
    // The start window hides itself once the window is open.
    welcome.openLoanWindow = [] {
        frmAssign::openFromStartWindow();
        return true;
    };
}

// Takes one of three paths. A table never loaded, or whose load failed, is saved with a failure
// going to the log alone. A table that was read goes through OpenCourse's save, with wording for
// quitting, when someone can answer. With noOneToAnswer it is saved directly and a failure is
// reported as text. In none of them does a failed save stop the caller: nothing is returned.
void saveRegistrationsAtClose(CourseRegistrations &registrations, bool noOneToAnswer)
{
    // A reference to the live table, so the state tested below is the one it has before this
    // function saves anything.
    const RemoteTranslation &table = registrations.remotes();
    if (!table.isLoaded() || table.loadFailed()) {
        // The close rewrites the file all the same. A table never read holds nothing of this
        // run's, and one whose file could not be read is never written over: the log is enough.
        const fw::IoStatus saved = registrations.saveRemotes();
        if (!saved.ok())
            LogFileUtils::LogError(saved.message());
        return;
    }
    // The result is discarded on purpose, as the program is closing whatever the answer was.
    if (!noOneToAnswer) {
        (void)OpenCourse::saveReadRegistrations(registrations, QStringLiteral("Quit Anyway"),
                                                QStringLiteral("quit without them"));
        return;
    }
    // No dialog may open on this path, since it would wait for an answer nobody can give; stderr
    // and the error log take its place.
    const fw::IoStatus saved = registrations.saveRemotes();
    if (!saved.ok())
        reportOnStderrAndLog(QStringLiteral("The program ended without saving the remote registrations: ")
                             + saved.message());
}
