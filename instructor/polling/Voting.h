#pragma once
// Voting: the owner of the current class session and the switchboard through which every
// vote of a handheld remote passes, whatever delivered it (the base link's readers, the
// vote-queue drains, the test feed, user scripts).
//
// ProcessVote tells the instructor's own remote from the students' remotes. A press of the
// instructor's remote becomes a command code (ProcessInstructorVote: debounce, then the
// command table); a student's vote goes to exactly one destination: the assignment window
// waiting for a remote, roll-call registration, or the running poll (with the chart flag,
// the response grid, the vote counter and the "vote" script event). After each student vote
// the vote rate is measured; a flood marks the poll so that its results are not recomputed.
//
// The windows that take votes or act on commands (assignment, roll call, grid, chart,
// command bar, scripts) are reached through Hooks; an empty hook is a window that is not
// there, and the step that needs it does nothing. The values shared with the rest of the
// program (poll state, the windows' flags, the vote-rate fields) are the context's
// ProgramState.
#include "instructor/session/InstructorContext.h"
#include "instructor/session/Lecture.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class Voting
{
public:
    struct Hooks
    {
        // EventScripts.TriggeredEvent(name, properties, 0): true when an enabled script ran.
        std::function<bool(const QString &event, const QStringList &properties)> triggerEvent;
        // frmAssign: the remote waited for goes into its remote field.
        std::function<void(const QString &remote)> assignRemote;
        // winRollCall.processVote: a letter (1 to 5) of a remote during roll call.
        std::function<void(int letter, const QString &remote)> rollCallVote;
        // frmGrid.recordVote, while the grid is shown.
        std::function<void(const QString &vote, const QString &remote)> gridRecordVote;
        // The command bar's vote counter repaints.
        std::function<void()> repaintCounter;
        // The response grid is reset (part of every session save's stop handling).
        std::function<void()> resetGrid;

        // ---- the command bar (instructor-remote commands) ----
        std::function<bool()> startButtonEnabled;      // btnPlay enabled
        std::function<int()> commandBarMode;           // -1 idle, 0 preparing, 1 polling
        std::function<void()> playFromRemote;          // PlayFromRemote
        std::function<void()> clkOKPush;               // starts the prepared question
        std::function<void()> btnStopClick;            // stops the running poll
        std::function<void()> btnDisplayHistogramClick; // shows or hides the results chart
        std::function<void()> pushClkInc;              // more time on a countdown
        std::function<void(bool forward)> scrollButton; // the start button's question type
        std::function<void(const QString &letter)> setLetterSelected;
        // The base-frequency notice: open, and closing it (which finishes the waiting start).
        std::function<bool()> frequencyNoticeOpen;
        std::function<void()> closeFrequencyNotice;
        // The results chart window: visible, and drawing a poll's chart into it.
        std::function<bool()> chartVisible;
        std::function<void(int pollIndex)> drawChart;
        // One keyboard event to the application in front (character code, key code, down).
        std::function<void(int charCode, int keyCode, bool keyDown)> postKeyboardEvent;

        // The running program's file name (default: the application's).
        std::function<QString()> executableName;
    };

    explicit Voting(instructor::InstructorContext &context, Hooks hooks = {});
    ~Voting();
    Voting(const Voting &) = delete;
    Voting &operator=(const Voting &) = delete;

    Hooks hooks;

    // ---- the current session ----
    // The current session; with create, a new one (ID from the clock) is made when none is.
    instructor::Lecture *CurrentSession(bool create);
    // Makes the session current; the previous one is dropped without a save.
    void SetCurrentSession(std::unique_ptr<instructor::Lecture> session);
    bool haveSession() const { return m_session != nullptr; }
    // Saves the current session when it holds a poll, then drops it. False when a save was
    // due and the file was not written (the session is dropped all the same).
    bool Close();
    // The base-frequency notice is due: ShouldWarn and the frequency pair is not "AA".
    bool WarnBaseCode() const;

    bool ShouldWarn = true;
    QString AppExecutableFileName = QStringLiteral("Vottle_k12");
    std::int32_t LastCommand = 0;
    std::int32_t LastCommandTime = 0; // ticks / 10

    // ---- routing ----
    void ProcessVote(std::int32_t remote, const QString &vote, bool fromScript, std::int32_t question,
                     std::int32_t version);
    void ProcessInstructorVote(std::int32_t code);
    // Hands the next entry of the current session's vote queue to ProcessVote, counting it as
    // handed on first. During a
    // self-paced test an entry "answer^n" is the answer for question n (1 when n is not a
    // number or there is no "^"). False when nothing is waiting. Every drain uses it, so each
    // entry is handed on exactly once, whatever the base.
    bool handOnNextQueued();

    // The command code of a press of the instructor's remote: a number's integer value, else
    // the letter's number (A-E 1-5, L 6, any other text 0).
    static std::int32_t commandCode(const QString &vote);
    // The edition name that the unregistered filter compares: the file name lower-cased
    // without ".app" and ".debug".
    static QString editionName(const QString &fileName);

    instructor::InstructorContext &context() { return m_context; }

private:
    bool unregisteredFilterDrops(const QString &remoteText);
    void measureVoteRate();
    void stepCorrectAnswer();

    instructor::InstructorContext &m_context;
    std::unique_ptr<instructor::Lecture> m_session;
    // The "InstructorRemote" setting as last read and its remote number (read again when the
    // text changes).
    QString m_instructorRemoteText;
    std::int32_t m_instructorRemote = 0;
};
