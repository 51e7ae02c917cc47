#pragma once
// The instructor program's program-wide values that its session and poll records read and
// write, gathered in one object that the program owns and hands to every session it makes.
//
// It extends the shared session context (course folder, settings, registrations, message
// and error-log sinks) with what lives on the instructor program's application object and
// in its modules: the running self-paced test, the question counter, the logging flags, the
// anonymous-polling flags, the two text lines meant for the base station's display, and a
// few calls into later parts of the program (the current session, answer aggregation, chart
// drawing, posting totals), each of which may be left empty.
#include "common/session/SelfPaced.h"
#include "common/session/SessionContext.h"
#include "instructor/app/ProgramState.h"

#include "framework/io/FolderItem.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace instructor {

class Lecture;
class PollData;

// One answer bin of a poll, as the answer aggregation builds it and the session file reader
// restores it (with only Count and VoteValue set).
struct PollingAggregates
{
    QString VoteValue;              // the bin's answer text as shown
    std::int32_t Count = 0;         // votes in the bin
    std::int32_t Percentage = 0;    // the bin's share of the votes, in whole percent
    bool boolCorrect = false;       // the bin matches an accepted answer
    QStringList EquivalentVotes;    // the answers as typed that fall into the bin
    QStringList MultipleVoteValues; // several answer texts held by one record
    std::vector<std::int32_t> DemographicVotes = std::vector<std::int32_t>(6, 0); // six counters, carried along
};

// The context is the program's one ProgramState too (the base link and the vote routing hold
// the same object), so the session sees the link's generation, vote type and poll state.
struct InstructorContext : session::SessionContext, ProgramState
{
    // ---- application state ---------------------------------------------------------------

    bool bUpdatingAggregates = false;   // some part of the program rebuilds answer bins
    std::int32_t SleepTime = 0;         // pause of the vote intake loop
    // Answer-key files loaded for the running self-paced test; element 0 is version 0.
    std::vector<fw::FolderItem> answerkey;
    std::unique_ptr<session::SelfPaced> SelfPacedObject;

    // ---- anonymous polling -----------------------------------------------------------------

    static constexpr int kAnonymousFlags = 1000;
    // True when the question with that index was polled anonymously; an index outside the
    // table is not flagged.
    bool anonymousFlag(int question) const;
    // Flags the question; an index outside the table is ignored.
    void setAnonymousFlag(int question, bool flag = true);
    void ForceResetAnonymousPolling() { arrAnonymousPolling.fill(false); }
    std::array<bool, kAnonymousFlags> arrAnonymousPolling{};

    // The program's current question index.
    std::int32_t QuestionIDX = 0;

    // ---- the base station's display ------------------------------------------------------

    // lcdLine1 and lcdLine2 are ProgramState's (the display section reads them too).

    // ---- calls into the rest of the program (each may be empty) ----------------------------

    // The current session; with create true one is made when there is none.
    std::function<Lecture *(bool create)> currentSession;
    // Resets the last-vote statistics and the response grid (every save runs it).
    std::function<void()> handleStopPolling;
    // Pushes the command bar's "Post Totals" button.
    std::function<void()> postTotals;
    // Draws the result chart of the question with that index.
    std::function<QImage(int question)> drawChart;
    // Rebuilds a poll's answer bins (all kinds / numeric).
    std::function<void(PollData &poll)> calculateAggregates;
    // Reads an answer-key copy of a loaded session into SelfPacedObject, as the test reads its key.
    std::function<void(const fw::FolderItem &copy)> loadAnswerKeyCopy;
    std::function<void(PollData &poll)> calculateAggregatesNumeric;

    // ---- settings ---------------------------------------------------------------------------

    // "AlphaSig" / "NumSig": the number of significant characters less one, as the settings
    // window stores the list position. A course that holds no value (or an empty one) reads
    // as a new course's default (15 and 7).
    int alphaSig() const;
    int numSig() const;
    // The setting trimmed, "" when absent.
    QString settingTrimmed(const QString &key) const;

    // ---- who a voting remote belongs to ----------------------------------------------------

    // The student of a voting remote: its term registration, else the current session's loan
    // (no session is made for this); "" when it is neither registered nor lent. The one rule
    // that the registered-only filter, the registered-voter count and vote routing share.
    QString studentOfVoter(const QString &remote) const;
};

} // namespace instructor
