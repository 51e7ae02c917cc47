/*
 * Connects the settings window to the running program through callbacks that run later, when the
 * window or the command bar calls them. The start window gets a new settings window on each
 * request, while the command bar reuses one shared window for as long as it is open. Opening from
 * the bar puts the class's windows aside, and resumeFromBar is the way back.
 */
#include "instructor/program/SettingsWiring.h"

#include "common/base/Preferences.h"
#include "framework/core/Text.h"
#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/device/DaviderExtensions.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/resultwindows/winCharts.h"
#include "instructor/session/Lecture.h"
#include "instructor/settings/frmPrefs.h"
#include "instructor/start/winWelcome.h"

#include <QPointer>

namespace {

// The one settings window of the command bar, while it is open.
QPointer<frmPrefs> &barSettingsWindow()
{
    // A QPointer turns null when its window is destroyed, so this static never dangles. It is
    // returned by reference so that the opener can store a new window in it.
    static QPointer<frmPrefs> window;
    return window;
}

} // namespace

frmPrefs *barSettingsWindowOpen()
{
    frmPrefs *window = barSettingsWindow();
    // A closed window may not be destroyed yet, so a non-null pointer alone does not mean it is
    // open.
    return window && !window->isClosed() ? window : nullptr;
}

// The callbacks keep references to voting and pollControl, so both must outlive every use of the
// settings window and the bar.
void bindSettingsWindow(Voting &voting, PollControl &pollControl, WelcomeServices &welcome,
                        std::function<void()> showStartWindow)
{
    frmPrefs::Services &settings = frmPrefs::services();
    settings.showOpener = std::move(showStartWindow);
    settings.oldFrequency = [] { return App::instance().strOldFrequency; };
    settings.resetBase = [] {
        App::instance().state().strDuplicateBase.clear();
        if (DaviderExtensions *link = DaviderExtensions::instance())
            link->lastBase = {};
    };
    settings.frequencyChanged = [&voting] { voting.ShouldWarn = true; };
    settings.runBaseless = [] { return App::instance().state().RunBaseless; };
    // A Set button during a class: the session in progress takes the participation points
    // (its participation level is read from the settings at each use).
    settings.applyParticipation = [&voting](int, double points) {
        if (instructor::Lecture *session = voting.CurrentSession(false))
            session->participationPoints = points;
    };
    // True means that a base was acquired, took the frequency and left a non-blank duplicate note.
    // No link, no base, a refused frequency or a blank note all give false.
    settings.searchBase = [] {
        DaviderExtensions *link = DaviderExtensions::instance();
        if (!link)
            return false;
        // Acquired afresh, the base takes the held pair; its handshake notes a neighbour on it.
        link->lastBase = {};
        const auto base = link->DaviderBase(true);
        if (!base || !link->SetBaseFrequency(base))
            return false;
        QString &duplicate = App::instance().state().strDuplicateBase;
        if (fw::trim(duplicate).isEmpty())
            return false;
        // Reporting the note uses it up, so a later search does not return true for the same one.
        duplicate.clear();
        return true;
    };
    settings.resumeFromBar = [&pollControl](frmPrefs *window, bool &openedOnZeroQuestions) {
        frmPrefsSessionStart::HandleResumeSession(window, openedOnZeroQuestions);
        pollControl.blnBringToFront() = true;
        if (pollControl.services.getQuestionList)
            pollControl.services.getQuestionList();
    };

    // From the start window: a new window each time, on the Vottle GO tab when asked.
    welcome.openSettings = [](bool webTab) {
        frmPrefs *prefs = fw::ui::Window::createReleased<frmPrefs>();
        prefs->show();
        if (webTab)
            prefs->TabPanel1->setValue(1);
        return true;
    };

    // From the command bar during a class.
    pollControl.setWindowOpener(QStringLiteral("Settings"), [&voting, &pollControl](const QString &) {
        App &app = App::instance();
        // Read before the window is shown, so oldFrequency can return the pair held before an edit
        // there.
        app.strOldFrequency = SettingsModel::heldFrequencyPair(Preferences::store());
        pollControl.blnBringToFront() = false;
        if (!app.state().RunBaseless && pollControl.services.stopAcceptingVotes)
            pollControl.services.stopAcceptingVotes();
        QPointer<frmPrefs> &shared = barSettingsWindow();
        // A second press while the window is open shows that same window again.
        if (!shared || shared->isClosed())
            shared = fw::ui::Window::createReleased<frmPrefs>();
        frmPrefs *window = shared;
        window->show();
        const instructor::Lecture *session = voting.CurrentSession(true);
        // Zero polls sets the flag; with one or more, or no session, it stays as it was.
        if (session && session->pollCount() == 0)
            window->bOpenedOnZeroQuestionsDoNotResume = true;
        window->winFrom = frmPrefs::Opener::CommandBar;
        if (frmCommand *bar = frmCommand::existing()) {
            // Set ahead of close() so the flag is already in place while the bar closes.
            bar->cancelwelcome = true;
            bar->close();
        }
        if (app.winQuestionInformationIsOpen && pollControl.services.closeQuestionListPanel)
            pollControl.services.closeQuestionListPanel();
        if (app.winChartsisOpen)
            instructor::results::ChartWindows::closeAll();
    });
}
