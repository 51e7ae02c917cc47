// The web side of a class: the poll start's payload, the pending web answers and the
// collection pass that fills them, the end of a web poll, and the satellite station's
// questions to the service. Widget-free: what it needs of the command bar and the session
// comes in as arguments and hooks.
//
// A web answer is recorded under its web ID ("#" and the service's StudentID without any
// "#"), and only when it is new or changed (the poll's participant table has no record
// under the web ID, or a different answer, case-blind); an answer left blank is never
// recorded. The session a votes document belongs to is compared in code (`ID`, `IdX`),
// never through a query built from the service's text.
#pragma once

#include "instructor/session/webpolling.h"
#include "instructor/web/HostPoll.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fw {
class Thread;
class Timer;
}
namespace instructor {
class Lecture;
class PollData;
struct InstructorContext;
} // namespace instructor

namespace modGeneralFunctions {

// The pending web answers (one per web participant, case-blind) and the pass guard.
extern std::vector<instructor::webpolling> StudentWebPolling;
extern bool isThreadRunning;

// "#" followed by the trimmed ID with every "#" removed.
QString webId(const QString &studentId);

// Merges the answers of the poll (its number from 1) in a votes document of the session into
// the pending list: an answer per participant, the latest winning, blank answers passed over.
// A document of another session, or one that does not read, merges nothing. Returns the
// answers taken. yieldNow, when given, runs every 256 elements.
int mergeVotes(const QString &votesText, const QString &sessionID, int pollNumber,
               std::vector<instructor::webpolling> &pending, const std::function<void()> &yieldNow = {});

// The change test: no record under the web ID, or another answer (case-blind, trimmed).
bool webAnswerChanged(const instructor::PollData &poll, const QString &id, const QString &vote);

// The end of a web poll (the poll's number from 1): the service is told, the votes document
// fetched once more, and every new or changed non-blank answer of that poll recorded into
// the session's current poll (voteCounted once per answer recorded). Nullopt when the service
// did not confirm the end; otherwise the answers recorded.
std::optional<int> HandleStopPollingWeb(instructor::Lecture &session, int pollNumber, const std::function<void()> &voteCounted = {});

// The poll start payload of the session's poll at pollIndex (attribute values escaped).
QString pollStartPayload(const instructor::Lecture &session, int pollIndex, const instructor::InstructorContext &context);

// The totals document of the session's current poll ("" when it has none), or of the poll at
// pollIndex.
QString totalsDocument(instructor::Lecture &session);
QString totalsDocument(instructor::Lecture &session, int pollIndex);
// cmdPostTotals: posts the current poll's totals when the course answers on the web and a
// web session is open (webOn: the course's "EnableWebVoting" reads TRUE). False when they
// were to go and the service could not be reached.
bool postTotals(instructor::Lecture *session, bool webOn);

// What the service missed while it could not be reached: the end of a poll and a poll's
// totals, each for the web session it belongs to. Whatever is owed goes first once the
// service answers again (settle, before the next call of the class); a refusal is an
// answer and is not sent again. Totals are sent as the poll stands when they go.
class WebBacklog
{
public:
    void oweEnd(const QString &sessionID, int pollNumber);
    void oweTotals(const QString &sessionID, int pollNumber);
    void totalsTaken(const QString &sessionID, int pollNumber);
    bool empty() const { return m_ends.empty() && m_totals.empty(); }
    bool owesEnd(const QString &sessionID, int pollNumber) const;
    bool owesTotals(const QString &sessionID, int pollNumber) const;
    // Sends what is owed, in order (ends first); stops at the first call the service does
    // not answer. session: the class's session (totals owed for another web session than
    // the open one are dropped: their polls are no longer at hand). True when nothing is
    // owed afterwards.
    bool settle(instructor::Lecture *session);
    void clear()
    {
        m_ends.clear();
        m_totals.clear();
    }

private:
    std::vector<std::pair<QString, int>> m_ends, m_totals;
};

// One late collection (Handle_CollectVotes_NotPolling): every new or changed, non-blank
// answer of the votes document recorded into the poll it names, its student among the
// session's participants. True when something was recorded (the caller saves the session
// and redraws).
bool collectLateVotes(instructor::Lecture &session, const std::function<void(int pollIndex)> &recordedInto = {});

// The late collection after a poll: at most two collections, the first 2 s after the
// collection thread hands over, later ones 3 s apart.
class WebLateCollector
{
public:
    WebLateCollector();
    ~WebLateCollector();
    std::function<bool()> playAsSat;
    std::function<bool()> pollRunning;
    std::function<instructor::Lecture *()> currentSession;
    std::function<void()> busy;                 // the chart window's indicator on
    std::function<void(bool changed)> finished; // off, and the session saved when changed
    int intRequestCount = 0;
    static constexpr int intRequest_Total = 2;

    // The collection thread's hand-over: the timer on unless it runs.
    void arm();
    bool armed() const;
    // The timer's action.
    void tmrCheckVotesNetvottle_NotPolling_Action();
    // One pass (thNetvottle_NotPolling_Run).
    void run();

private:
    std::unique_ptr<fw::Timer> m_timer;
};

// One pass of the web vote collection thread.
class WebVoteCollector
{
public:
    struct Hooks
    {
        std::function<bool()> playAsSat;
        std::function<bool()> pollRunning;      // blnPollStart
        std::function<int()> pollNumber;        // the running poll's number from 1
        std::function<bool()> checkNetwork;     // blnCheckNetwork_inPolling
        std::function<void()> startLateCollection; // the late-collection timer on
        std::function<void()> hideBusy;         // the chart window's busy indicator off
    };
    Hooks hooks;
    QStringList strErrorLogged;
    // The late collection this one hands over to (its count starts again at every pass
    // during a poll); hooks.startLateCollection when null.
    WebLateCollector *late = nullptr;

    // thNetvottle_Run: one pass (isThreadRunning set for its length).
    void thNetvottle_Run();
    // handle_CollectVotes.
    void handle_CollectVotes();
    // Runs a pass on a thread of its own unless one runs.
    void start();
    ~WebVoteCollector();

private:
    std::unique_ptr<fw::Thread> m_thread;
};

// ---- the satellite station ----
// The follower's question to the service, once a tick. Three replies missing in a row, or a
// session reply without ID, end the class (told once through the message hook); a poll reply
// without ID is NotPolling; an unreadable one changes nothing (State::Unchanged).
class SatelliteFollower
{
public:
    std::function<void(const QString &message)> tell;
    // Where the host session's ID and the host poll taken over go (the program state the vote
    // readers forward with); the follower's own copies when unset.
    QString *satSessionID = nullptr;
    std::int32_t *pollQuestionIdx = nullptr;
    HostPoll tick();
    const QString &sessionID() const { return satSessionID ? *satSessionID : m_sessionID; }
    int failures() const { return m_failures; }

private:
    HostPoll missed();
    int m_failures = 0;
    QString m_sessionID;
    std::int32_t m_question = -1;
};

} // namespace modGeneralFunctions
