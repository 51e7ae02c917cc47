#pragma once
// The instructor program's run-time values that several parts read and write: the connected
// base's generation, the poll state, the chosen question type, the vote-rate measurement, the
// windows that route votes elsewhere, the logging switches. One object holds each of them for
// the whole run; the application object, the base link, the session records and the vote
// routing all reach that same object (App::state(), the link's app(), the session context),
// so none of them keeps a copy that could fall out of step.
#include <QString>
#include <QStringList>

#include <cstdint>

struct ProgramState {
    // ---- base station ----
    std::int32_t BASEVERSION = -1; // -1 unknown, 0 older, 50 middle, 87 newer generation
    bool RunBaseless = false;
    bool isMacintosh = false;
    bool bGoUSBPlugin = false;
    bool blnFreqChanged = false;
    QString InstructorRemoteLastSent;
    bool blnBaseIsLost = false;
    bool blnBaseNotFound = false;
    bool lostconnection = false;
    bool killplugin = false;
    bool blewup = false;
    bool bInstructorRemoteIsSet = false;
    bool blnBaseUpgradeMessageHasDisplayed = false;
    QString WelcomeMessageLastSent;
    QString strDuplicateBase;

    // ---- logging ----
    bool blnLogBase = false;
    bool blnLogNetvottle = false;
    QStringList logstrings;
    double dblNetvottleStartMicroseconds = 0; // when the last stop press began
    double microsecs = 0;
    std::int32_t packetcount = 0;

    // ---- vote intake ----
    std::int32_t lastvoteSLOTaVote = -1;
    std::int32_t lastvoteSLOTbVote = -1;
    std::int32_t lastvoteprocessed = -1;
    // (The count of queued votes handed on is the session's VoteQueue::handedOn.)
    std::int32_t IncomingRemoteID1 = 0, IncomingRemoteID2 = 0;
    QString IncomingVote1, IncomingVote2;
    // The tick at which the instructor's remote last started a poll.
    std::int32_t stoppedOnThisTick = 0;
    // The vote-rate measurement of the flood guard (ticks); zeroed by every session save.
    std::int32_t lastvotetick = 0;
    std::int32_t lastvotecount = 0;
    std::int32_t lastvoteaverage = 0;
    bool RefreshChartFlag = false;

    // ---- polls ----
    QString VoteType; // "Multiple", "Numeric" or "Alpha": the next poll's type
    bool blnSelfPacedRunning = false;
    bool blnSelfPacedCountDown = false;
    // The running self-paced test's number of questions, or -1 when no test is set.
    std::int32_t selfPacedQuestions = -1;
    std::int32_t intQuestionCounter = 0;
    bool blnShowingCommandBar = false;
    bool blnShowingGrid = false;

    // ---- the base station's display (the command bar's lcdLine1, lcdLine2) ----
    QString lcdLine1; // marker between the clock and the vote count on line 1 ("" none)
    QString lcdLine2; // a finished line 2 from the poll record ("" none)

    // ---- windows that take votes (AppState) ----
    bool AssigningRemote = false; // the assignment or loan window waits for a remote
    bool Registering = false;     // roll-call registration is open
    bool ShowingGraph = false;    // the results chart is shown

    // ---- poll control and web polling (modGeneralFunctions) ----
    bool blnPollStart = false;
    bool blnPlayAsSat = false;
    std::int32_t gIntPollQuestionIdx = -1; // the host poll a satellite follows; -1 none yet
    QString gSatSessionID;

    // An older-generation base is connected (below firmware 36) and the program runs with a base.
    bool IsOldBase() const { return BASEVERSION < 36 && !RunBaseless; }
};
