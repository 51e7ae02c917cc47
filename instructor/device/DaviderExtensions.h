// The base-station link: finding and initialising the base, its commands over 64-byte
// reports with pacing and confirmation, the lost-base handling, the answer modes, opening
// and closing the vote, the statistics and the three vote readers.
//
// One object holds the link state of the program (DaviderExtensions::instance() in the
// program; tests make their own). It reaches the base only through VottleHid (VTDWrapper),
// and the rest of the program only through BaseLinkApp and DeviceServices.
//
// Rules that hold everywhere:
//  - Every wait uses fw::Clock and the event-loop waits, so tests run it on virtual time.
//  - A command's echo is a report whose bytes 0 and 1 equal the command's. Vote reports read
//    while waiting for an echo are kept for the vote readers, in order; any other report
//    read there is kept only for the reader of that command's answer (status, statistics,
//    the frequency-in-use check) until the next command is sent.
//  - Opening the vote discards what was kept: it belongs to no poll.
//  - Vote reports of middle and newer bases are never thrown away by a drain, a wait for a
//    reply or the handshake: they are kept for the vote readers. (Older bases send their
//    votes again on request, by sequence number.)
//  - Every drain is bounded; no reader looks outside a report.
//  - After three commands in a row without an echo the base is taken as lost.
//  - A missing base (null) is a lost base: every command answers false.
#pragma once

#include "instructor/device/DeviceServices.h"
#include "instructor/device/VTDWrapper.h"

#include "framework/rt/Thread.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DaviderExtensions {
public:
    static constexpr int kDrainLimit = 256;     // reports one drain reads at most
    static constexpr int kHeldLimit = 512;      // reports kept for the readers at most
    static constexpr int kUnconfirmedLimit = 3; // commands without echo before the base is lost
    static constexpr int kClosingRounds = 16;   // extra request-and-read rounds when closing
    static constexpr int kHandlingStepMs = 100; // a lost-base handling's waits go in steps this long

    DaviderExtensions(const vottlehid::VottleHidBindings *bindings, BaseLinkApp &app, DeviceServices &services);
    ~DaviderExtensions();

    // The program's link (set up by the shell with install()).
    static DaviderExtensions *instance();
    static void install(DaviderExtensions *link);

    BaseLinkApp &app() { return m_app; }
    DeviceServices &services() { return m_services; }

    // ---- device wrappers and transport
    std::shared_ptr<VTDMgrWrapper> DeviceManager();
    static QByteArray SendBuffer(bool flag = false);
    bool SentMessage(const VTDWrapperRef &base, QByteArray report, bool confirm);
    QByteArray Response(const VTDWrapperRef &base, int milliseconds, bool flag = false);
    void ClearUSB(const VTDWrapperRef &base);
    void ResetBase();
    bool acceptingVotes(const VTDWrapperRef &base) const;
    bool hasRequestPending(const VTDWrapperRef &base) const;
    // Reports waiting for the base: those kept by the link and those in the plug-in.
    std::int32_t messagesWaiting(const VTDWrapperRef &base) const;

    // ---- acquisition and lost base
    // A base that went away while it took votes for a poll, a self-paced test or roll call is
    // lost, also when another one (the same base plugged in again) is there already: with
    // handleLoss the loss is handled as any loss; without, nothing is given.
    VTDWrapperRef DaviderBase(bool handleLoss);
    // UIDeclares.AlertNoBase: overCommandBar false means the start window (or the window
    // the caller stands for) is the parent.
    void AlertNoBase(bool overCommandBar = true);
    // One handling of a lost base at a time, whichever road noticed the loss, and one set-up
    // of a base: while either is under way it has the base to itself. A call that its own
    // waits let through (a timer, a press) gets no base and opens no alert; another thread
    // waits for its end and then takes what it left.
    bool handlingLoss() const { return m_handling != nullptr; }
    bool settingUp() const { return m_settingUp != nullptr; }

    // ---- control commands
    void BaseLogin(const VTDWrapperRef &base);
    bool SentPollStop(const VTDWrapperRef &base);
    bool SentPollStopKill(const VTDWrapperRef &base);
    void ClearVotes(const VTDWrapperRef &base);

    // ---- votes
    bool RequestVotes(const VTDWrapperRef &base, std::int32_t count = 5);
    // A report handed in is read in place of the first read from the base, once.
    bool ReadVotes(const VTDWrapperRef &base, const QByteArray &report = QByteArray());
    // A vote request or read is under way (its waits let the program run meanwhile): the
    // reports that wait, the request's echo among them, are its to take; a second reader would
    // take them from it and make both wait on each other.
    bool readingVotes() const { return m_reading > 0; }
    // A request or read under way that is held: the wait in which it handed the events out has
    // run past its own end by more than kHeldMarginMs, so something those events ran (a
    // script's box, the scripts' question) holds it beneath, and it takes nothing until that
    // returns. Another reader may then read the base in its place.
    bool exchangeHeld() const;
    static constexpr int kHeldMarginMs = 100;
    bool ReadVotesPingPongRemoved(const VTDWrapperRef &base, const QByteArray &report = QByteArray());
    bool ReadVotesOldBase(const VTDWrapperRef &base);
    bool ReadVotesMiddle(const VTDWrapperRef &base, const QByteArray &report = QByteArray());

    // ---- status, handshake, statistics
    bool GotStatus(const VTDWrapperRef &base, std::int32_t &frequency1, std::int32_t &frequency2, QString &firmware);
    void handShake(const VTDWrapperRef &base);
    bool GotStatistics(const VTDWrapperRef &base, QString &text);

    // ---- display, frequency, instructor remote
    bool LCDWrite(const VTDWrapperRef &base, const QString &text, int line);
    bool RemoteWelcomeMessage(const VTDWrapperRef &base, const QString &text);
    bool SetBaseFrequency(const VTDWrapperRef &base);
    bool SetBaseFrequency(const VTDWrapperRef &base, const QString &first, const QString &second);
    bool SetBaseFrequency(const VTDWrapperRef &base, int first, int second);
    bool SetInstructorRemote(const VTDWrapperRef &base, const QString &remoteID);

    // ---- answer modes, opening and closing the vote
    bool EnableMultiplechoice(const VTDWrapperRef &base);
    bool EnableNumeric(const VTDWrapperRef &base);
    bool EnableAlphaNumeric(const VTDWrapperRef &base);
    bool EnableAlphaNumericQuiz(const VTDWrapperRef &base);
    bool EnabledVoting(const VTDWrapperRef &base);
    bool startedAcceptingVotes(const VTDWrapperRef &base);
    bool DisabledVoting(const VTDWrapperRef &base);
    bool stoppedAcceptingVotes(const VTDWrapperRef &base);

    // ---- answer encoding helpers
    static QString ConvertWeirdHexToInt(const QString &digit);
    static std::int32_t FindDecimalPointPosition(const QString &hex);

    // ---- the link state (module fields)
    std::shared_ptr<VTDMgrWrapper> mDM;
    VTDWrapperRef lastBase;
    double safeTime = 0;
    QByteArray confirmation;
    // Set while a handling of a lost base shows its alert or stops the poll (by the scope that
    // does, for as long as it does).
    bool bWaitingForMessage = false;
    // Set when the program quits (also by "Quit" in the lost-base alert): from then on
    // nothing is sent, read or waited for, so a set-up under way ends at once.
    bool quiting = false;
    bool lcdAck = false;
    // The base did not take the answer mode sent when voting was last opened.
    bool answerModeRefused = false;
    // The firmware the current base reported when it was set up ("" when it told none).
    QString baseFirmware;
    std::int32_t NextVoteID = 0;
    std::int32_t nVotesRecorded = 0;
    std::optional<std::map<VTDWrapper *, VTDWrapperRef>> pollingBases;
    std::optional<std::map<VTDWrapper *, VTDWrapperRef>> requestingBases;

    // The maker's web site named by the firmware notice (a setting of this program).
    QString firmwareSite = QStringLiteral("the maker's web site");

    // Timing (fw::Clock; sleeps advance a virtual clock).
    static void sleepMs(int milliseconds);
    void processEvents(int milliseconds) const; // none at all once quitting

private:
    struct BaseState {
        VTDWrapperRef base; // keeps the key alive
        std::deque<QByteArray> held;    // vote reports for the vote readers
        std::deque<QByteArray> replies; // other reports met in the last command's echo wait
        int unconfirmed = 0;
        bool unresponsive = false;
    };
    BaseState &state(const VTDWrapperRef &base);
    const BaseState *findState(const VTDWrapperRef &base) const;
    QByteArray readFresh(const VTDWrapperRef &base, int milliseconds);
    bool keepForReaders(const QByteArray &report) const;
    bool isStatisticsAnswer(const QByteArray &report) const;
    void hold(const VTDWrapperRef &base, const QByteArray &report);
    void drain(const VTDWrapperRef &base, bool keepVotes);
    void discardKept(const VTDWrapperRef &base);
    QByteArray takeReply(const VTDWrapperRef &base, const std::function<bool(const QByteArray &)> &wanted);
    void initialise(const VTDWrapperRef &candidate);
    // The acquisition itself, for DaviderBase and for the handling's own re-acquisition.
    VTDWrapperRef acquire(bool handleLoss);
    VTDWrapperRef candidateNow();
    // The candidate is another base than the current one, which took votes when it went.
    bool replacedWhileVoting(const VTDWrapperRef &candidate) const;
    // The lost base takes no votes and answers no request any more.
    void forgetVoting(const VTDWrapperRef &base);

    // A road that has the base to itself for a while (a handling of a lost base, a set-up):
    // the stack it runs on and the threads that wait for its end. Held by a scope on that
    // stack, so that it is let go however the road ends: returned, unwound by a kill of its
    // thread, or cut short once the class it was for has ended.
    struct Holding {
        fw::Thread *thread = nullptr;
        bool forClass = false; // a handling begun while the command bar was open
        std::vector<std::function<void()>> waiters;
    };
    class HoldingScope;
    Holding *m_handling = nullptr;
    Holding *m_settingUp = nullptr;
    // False when a handling or set-up under way has the base (the caller runs beneath it, or
    // cannot wait); true when there is none, once a waiting thread has seen it end.
    bool awaitTheBase();
    // The class the handling under way was begun for has ended: it ends too, at its next wait.
    bool handlingLetGo() const;
    // No wait of the link holds anything up: the program quits, or the handling is let go.
    bool cutShort() const { return quiting || handlingLetGo(); }

    struct LossResult { bool ended = false; VTDWrapperRef candidate; };
    // The acquisition's lost-base handling, every pass, and the set-up of the base it finds.
    LossResult handleLostBase();
    LossResult lostBaseBranch(bool firstPass);
    // The services stop the open poll and save, with no base to be found meanwhile.
    void stopRunningPollAndSave();
    // After the self-paced notice: the test ends through the bar's stop, with no base to be
    // found meanwhile.
    void endSelfPacedTest();
    bool retryAlert(bool overCommandBar);
    void selfPacedAlert(bool overCommandBar);
    void giveSilentBasesAnotherChance(); // "Retry"
    // The handling ends with a base: what noticed this loss meanwhile is answered by it.
    void foundAgain();
    // From "Retry" until the base is set up again (or the alert comes back): the busy pointer
    // and the "Looking for the Base..." window.
    class SearchScope;

    void logReportsWaiting(const VTDWrapperRef &base) const;
    bool lettersOnlyFromInstructorNow() const;
    void queueVote(std::int32_t remote, const QString &answer, int question);
    bool takeChoice(int code, std::int32_t remote, const QString &answer, bool studentLetterRefused, QString &satellite);
    std::int32_t instructorRemoteNumber();
    bool sendAnswerMode(const VTDWrapperRef &base);
    bool quizRefused() const;

    const vottlehid::VottleHidBindings *m_bindings;
    BaseLinkApp &m_app;
    DeviceServices &m_services;
    std::map<VTDWrapper *, BaseState> m_bases;
    QByteArray m_lastSlot[2]; // the last middle-generation slots handed on
    bool m_listeningForOtherBase = false; // the frequency-in-use check: no report is a vote
    // The generation learned from the last statistics record, and the base that sent it: a
    // base set up again keeps it, a newly attached one is asked afresh.
    VTDWrapperRef m_generationOf;
    std::int32_t m_knownGeneration = -1;
    std::int64_t m_voteReportsRead = 0;
    int m_reading = 0;
    // When the events handed out by the link's innermost wait are due back (microseconds; 0:
    // no wait under way).
    mutable double m_handedOutUntil = 0;
    std::int64_t m_openings = 0; // polls opened on a base, for the reads under way
};
