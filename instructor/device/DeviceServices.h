// What the base-station link needs of the rest of the instructor program: the application
// fields it reads and writes (BaseLinkApp) and the services of the session, the vote
// routing, the command bar, the alerts and the settings (DeviceServices).
//
// The link owns neither. The program's shell hands in its own (its App fields and windows);
// tests hand in a recording double. The defaults of DeviceServices read the course settings
// and do nothing else, so the link runs with no program around it.
#pragma once

#include "instructor/app/ProgramState.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class DaviderExtensions;

// The application fields of the base link: the program's one ProgramState.
using BaseLinkApp = ProgramState;

// The session's vote queue (Lecture.GlobalRemotes, GlobalVotes, votecount).
struct VoteQueue {
    std::vector<std::int32_t> GlobalRemotes;
    std::vector<QString> GlobalVotes;
    std::int32_t votecount = 0;
};

class DeviceServices {
public:
    virtual ~DeviceServices() = default;

    // ---- settings (Preferences.PrefsValue / PrefsSetValue)
    virtual QString prefsValue(const QString &key, const QString &defaultValue);
    virtual void prefsSetValue(const QString &key, const QString &value);

    // ---- vote routing and session
    // Voting.ProcessVote.
    virtual void processVote(std::int32_t remote, const QString &answer, bool suppressScripts,
                             std::int32_t question, std::int32_t extra);
    // The current session's vote queue, the session made when there is none.
    virtual VoteQueue &voteQueue() { return m_queue; }
    // Hands every queued vote not yet handed on to processVote now (the command bar's
    // heartbeat does the same a little later); the closing sequence calls it so that the
    // last votes reach the poll before poll control stops it.
    virtual void drainVoteQueue() {}
    // AppState.InQuestion.
    virtual bool inQuestion() { return false; }
    // Stores the results chart as the current poll's picture (frmHistogram, Lecture.chart);
    // chartPicture false: only the histogram's poll index is set (self-paced tests).
    virtual void keepChart(bool chartPicture) { (void)chartPicture; }
    // Lost base: stop the running poll (if any) and save the session, without making one.
    virtual void stopRunningPollAndSave() {}
    virtual bool haveSession() { return false; }
    // The command bar: open, its stop-polling action, its last update tick and update pass.
    virtual bool commandBarOpen() { return false; }
    virtual void stopPollingAction() {}
    virtual std::int32_t lastUIUpdate() { return 0; }
    virtual void uiUpdate() {}
    // Satellite station (modGeneralFunctions.WsSendSatelliteVotes).
    virtual void sendSatelliteVotes(const QString &question, const QString &session, const QString &votes)
    {
        (void)question, (void)session, (void)votes;
    }

    // ---- the user
    enum class AlertKind { Retry, SelfPaced };
    // The lost-base alert; true when "Retry" was chosen. `overCommandBar`: the parent.
    virtual bool lostBaseAlert(AlertKind kind, bool overCommandBar) { (void)kind, (void)overCommandBar; return false; }
    // A plain notice (the firmware notice, a refused self-paced test).
    virtual void notice(const QString &message, const QString &explanation) { (void)message, (void)explanation; }
    // Quits the program with the exit code.
    virtual void quit(int code) { (void)code; }
    virtual void setBusyPointer(bool busy) { (void)busy; }
    // The progress label of the window setting up the base (App.StaticTextPointer): its text,
    // or a null text when there is no label; and a new text for it.
    virtual QString progressLabel() { return QString(); }
    virtual void setProgressLabel(const QString &text) { (void)text; }

private:
    VoteQueue m_queue;
};
