// What the base-station link needs of the rest of the instructor program: the application
// fields it reads and writes (BaseLinkApp) and the services of the session, the vote
// routing, the command bar, the alerts and the settings (DeviceServices).
//
// The link owns neither. The program's shell hands in its own (its App fields and windows);
// tests hand in a recording double. The defaults of DeviceServices read the course settings
// and do nothing else, so the link runs with no program around it.
#pragma once

#include "instructor/app/ProgramState.h"

#include "framework/core/Clock.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class DaviderExtensions;

// The application fields of the base link: the program's one ProgramState.
using BaseLinkApp = ProgramState;

// One queued vote: the remote and its raw vote text (during a self-paced test the answer,
// "^" and the question number), kept together, and the tick count when it reached the program
// (its time in the poll, however long it waits in the queue). Two entries are the same vote
// when remote and text are.
struct QueuedVote {
    std::int32_t remote = 0;
    QString vote;
    std::int32_t arrivedTicks = 0;
    friend bool operator==(const QueuedVote &a, const QueuedVote &b)
    {
        return a.remote == b.remote && a.vote == b.vote;
    }
};

// The session's raw vote queue: the base link appends the votes it reads, the drains hand
// them to vote routing in queue order. Entries stay while a poll runs; handedOn counts the
// entries already handed on (the next one to hand on is at that index).
class VoteQueue {
public:
    void append(std::int32_t remote, const QString &vote) { m_entries.push_back({remote, vote, fw::ticks()}); }
    // The number of entries (the session's votecount).
    std::int32_t count() const { return std::int32_t(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    const QueuedVote &at(std::int32_t index) const { return m_entries.at(std::size_t(index)); }
    const std::vector<QueuedVote> &entries() const { return m_entries; }
    // The next entry not yet handed on, counted as handed on; none when all have been, or
    // when the rest came after the queue was closed.
    const QueuedVote *takeNext()
    {
        if (handedOn < 0 || handedOn >= count() || (m_closedAt >= 0 && handedOn >= m_closedAt))
            return nullptr;
        return &m_entries[std::size_t(handedOn++)];
    }
    // The poll ended while its stop has to wait (its start's script still runs): what is
    // queued from now on came after its end and is not handed on until the queue is opened
    // again, once the poll has stopped.
    void close()
    {
        if (m_closedAt < 0)
            m_closedAt = count();
    }
    void open() { m_closedAt = -1; }
    bool closed() const { return m_closedAt >= 0; }
    std::int32_t waiting() const { return count() - handedOn; }
    // A poll starts: no entries, none handed on.
    void reset()
    {
        m_entries.clear();
        handedOn = 0;
        m_closedAt = -1;
    }

    std::int32_t handedOn = 0;

private:
    std::vector<QueuedVote> m_entries;
    std::int32_t m_closedAt = -1;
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
    // From "Retry" until the base takes commands again (or the alert comes back): the teacher
    // is shown that the program is looking for the base and setting it up.
    virtual void lookingForBase(bool shown) { (void)shown; }
    // The progress label of the window setting up the base (App.StaticTextPointer): its text,
    // or a null text when there is no label; and a new text for it.
    virtual QString progressLabel() { return QString(); }
    virtual void setProgressLabel(const QString &text) { (void)text; }

private:
    VoteQueue m_queue;
};
