#include "instructor/device/DaviderExtensions.h"
#include "instructor/device/QuizLimits.h"

#include "common/base/LogFileUtils.h"
#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "instructor/device/BaseProtocol.h"
#include "instructor/device/InstructorRemoteID.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace bp = BaseProtocol;
namespace rid = DaviderChecksum::instructor;

namespace {
DaviderExtensions *g_link = nullptr;

void logAction(const QString &text) { LogFileUtils::LogAction(text); }
void logComms(const QString &text) { LogFileUtils::LogComms(text); }
bool sameKind(const QByteArray &a, const QByteArray &b)
{
    return bp::byteAt(a, 0) == bp::byteAt(b, 0) && bp::byteAt(a, 1) == bp::byteAt(b, 1);
}
} // namespace

DaviderExtensions::DaviderExtensions(const vottlehid::VottleHidBindings *bindings, BaseLinkApp &app,
                                     DeviceServices &services)
    : m_bindings(bindings), m_app(app), m_services(services)
{
}

DaviderExtensions::~DaviderExtensions()
{
    if (g_link == this)
        g_link = nullptr;
}

DaviderExtensions *DaviderExtensions::instance() { return g_link; }
void DaviderExtensions::install(DaviderExtensions *link) { g_link = link; }

// ---- timing

void DaviderExtensions::sleepMs(int milliseconds)
{
    if (auto *clock = dynamic_cast<fw::VirtualClock *>(&fw::Clock::instance()))
        clock->advance(milliseconds);
    else
        QThread::msleep(std::max(milliseconds, 0));
}

namespace {
// A wait of the link that hands the events out, due back after that many milliseconds; the
// wait further out is due again once it returns.
struct HandingOut {
    double &until;
    const double outer;
    HandingOut(double &u, int milliseconds) : until(u), outer(u)
    {
        until = fw::microseconds() + 1000.0 * std::max(milliseconds, 0);
    }
    ~HandingOut() { until = outer; }
    HandingOut(const HandingOut &) = delete;
    HandingOut &operator=(const HandingOut &) = delete;
};
} // namespace

void DaviderExtensions::processEvents(int milliseconds) const
{
    // Once the program quits, no wait of the link holds it up; nor, once the class it was
    // begun for has ended, a wait of a handling of a lost base. A handling waits in short
    // steps, so that the end of its class ends it at once.
    int left = cutShort() ? 0 : std::max(milliseconds, 0);
    do {
        const int step = m_handling ? std::min(left, kHandlingStepMs) : left;
        {
            const HandingOut handing(m_handedOutUntil, step);
            fw::doEvents(step);
        }
        left -= step;
    } while (left > 0 && !cutShort());
}

bool DaviderExtensions::exchangeHeld() const
{
    return m_reading > 0 && m_handedOutUntil > 0
           && fw::microseconds() > m_handedOutUntil + 1000.0 * kHeldMarginMs;
}

namespace {
// A vote request or read on the stack.
struct ReadingScope {
    int &depth;
    explicit ReadingScope(int &d) : depth(d) { ++depth; }
    ~ReadingScope() { --depth; }
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;
};
} // namespace

// ---- per-base state

DaviderExtensions::BaseState &DaviderExtensions::state(const VTDWrapperRef &base)
{
    BaseState &s = m_bases[base.get()];
    s.base = base;
    return s;
}

const DaviderExtensions::BaseState *DaviderExtensions::findState(const VTDWrapperRef &base) const
{
    const auto it = m_bases.find(base.get());
    return it == m_bases.end() ? nullptr : &it->second;
}

bool DaviderExtensions::keepForReaders(const QByteArray &report) const
{
    // Older bases send a report again when asked by its sequence number; the others cannot.
    return !m_app.IsOldBase() && bp::isVoteReport(report, m_app.BASEVERSION);
}

// A statistics record, told from an older base's vote report (same header) once the base is
// known to be an older one.
bool DaviderExtensions::isStatisticsAnswer(const QByteArray &report) const
{
    const bool knownOlder = m_app.BASEVERSION >= 0 && m_app.BASEVERSION < 36;
    return bp::isStatisticsRecord(report) && !(knownOlder && bp::isVoteReport(report, m_app.BASEVERSION));
}

QByteArray DaviderExtensions::takeReply(const VTDWrapperRef &base, const std::function<bool(const QByteArray &)> &wanted)
{
    auto it = m_bases.find(base.get());
    if (it == m_bases.end())
        return QByteArray();
    std::deque<QByteArray> &replies = it->second.replies;
    for (auto r = replies.begin(); r != replies.end(); ++r) {
        if (wanted(*r)) {
            const QByteArray found = *r;
            replies.erase(r);
            return found;
        }
    }
    return QByteArray();
}

void DaviderExtensions::discardKept(const VTDWrapperRef &base)
{
    auto it = m_bases.find(base.get());
    if (it == m_bases.end())
        return;
    const std::size_t n = it->second.held.size() + it->second.replies.size();
    if (n > 0)
        logAction(QStringLiteral("%1 kept base reports discarded: they belong to no poll").arg(n));
    it->second.held.clear();
    it->second.replies.clear();
}

void DaviderExtensions::hold(const VTDWrapperRef &base, const QByteArray &report)
{
    std::deque<QByteArray> &held = state(base).held;
    if (int(held.size()) >= kHeldLimit) {
        held.pop_front();
        logAction(QStringLiteral("Too many base reports waiting: the oldest was dropped"));
    }
    held.push_back(report);
}

std::int32_t DaviderExtensions::messagesWaiting(const VTDWrapperRef &base) const
{
    if (!base)
        return 0;
    const BaseState *s = findState(base);
    return (s ? std::int32_t(s->held.size()) : 0) + base->messagesWaiting();
}

// ---- device wrappers and transport

std::shared_ptr<VTDMgrWrapper> DaviderExtensions::DeviceManager()
{
    if (!mDM) {
        m_app.isMacintosh = true;
        mDM = std::make_shared<VTDMgrWrapper>(m_bindings);
    }
    return mDM;
}

QByteArray DaviderExtensions::SendBuffer(bool) { return bp::emptyCommand(); }

bool DaviderExtensions::SentMessage(const VTDWrapperRef &base, QByteArray report, bool confirm)
{
    if (!base || quiting)
        return false; // quitting: nothing more goes to the base, nobody waits for it
    if (const BaseState *s = findState(base); s && s->unresponsive)
        return false; // taken as lost: no more seconds spent on it
    if (report.isEmpty())
        report = SendBuffer();
    report.resize(bp::kReportSize, '\0');
    while (safeTime - fw::microseconds() > 0 && !quiting) {
        sleepMs(10);
        processEvents(0);
    }
    logComms(QStringLiteral("TX : ") + bp::logForm(report));
    if (!base->sendMessage(report))
        return false;
    safeTime = fw::microseconds() + (bp::byteAt(report, 1) == bp::CmdVoteStore ? 80000.0 : 10000.0);
    if (!confirm)
        return true;

    // The echo: the first report of the same kind within a second. Vote reports met before it
    // are kept for the vote readers; anything else only for the reader of this command's
    // answer, until the next command.
    state(base).replies.clear();
    confirmation = QByteArray();
    const double deadline = fw::microseconds() + 1000.0 * 1000.0;
    for (int reads = 0; reads < kDrainLimit; ++reads) {
        const double remaining = deadline - fw::microseconds();
        if (remaining <= 0)
            break;
        const QByteArray r = readFresh(base, std::max(1, int(remaining / 1000.0)));
        if (r.isNull())
            break;
        if (sameKind(r, report)) {
            confirmation = r;
            break;
        }
        if (m_listeningForOtherBase || isStatisticsAnswer(r) || !bp::isVoteReport(r, m_app.BASEVERSION))
            state(base).replies.push_back(r);
        else
            hold(base, r);
    }
    BaseState &s = state(base);
    if (confirmation.isNull()) {
        logAction(QStringLiteral("Failed confirmation on ") + QString::number(bp::byteAt(report, 1)));
        if (++s.unconfirmed >= kUnconfirmedLimit) {
            s.unresponsive = true;
            logAction(QStringLiteral("The base station confirms no command: taken as lost"));
            return false;
        }
    } else {
        s.unconfirmed = 0;
    }
    return true;
}

QByteArray DaviderExtensions::readFresh(const VTDWrapperRef &base, int milliseconds)
{
    if (!base || quiting)
        return QByteArray();
    QByteArray r;
    {
        const HandingOut handing(m_handedOutUntil, milliseconds);
        r = base->waitForMessage(milliseconds, false);
    }
    if (!r.isNull())
        logComms(QStringLiteral("RX : ") + bp::logForm(r));
    return r;
}

QByteArray DaviderExtensions::Response(const VTDWrapperRef &base, int milliseconds, bool)
{
    if (!base)
        return QByteArray();
    auto it = m_bases.find(base.get());
    if (it != m_bases.end() && !it->second.held.empty()) {
        QByteArray r = it->second.held.front();
        it->second.held.pop_front();
        return r;
    }
    return readFresh(base, milliseconds);
}

void DaviderExtensions::ClearUSB(const VTDWrapperRef &base) { drain(base, true); }

void DaviderExtensions::drain(const VTDWrapperRef &base, bool keepVotes)
{
    if (!base)
        return;
    if (auto it = m_bases.find(base.get()); it != m_bases.end())
        it->second.replies.clear();
    for (int n = 0; n < kDrainLimit; ++n) {
        const QByteArray r = readFresh(base, 10);
        if (!r.isNull()) {
            if (keepVotes && keepForReaders(r))
                hold(base, r);
            else
                logAction(QStringLiteral("clearing (%1) ").arg(n) + bp::logForm(r));
        }
        processEvents(0);
        if (r.isNull() || m_app.killplugin)
            return;
    }
    logAction(QStringLiteral("clearing stopped after %1 reports").arg(kDrainLimit));
}

void DaviderExtensions::ResetBase()
{
    if (lastBase)
        ClearUSB(lastBase);
    lastBase.reset();
}

bool DaviderExtensions::acceptingVotes(const VTDWrapperRef &base) const
{
    return pollingBases && pollingBases->count(base.get());
}

bool DaviderExtensions::hasRequestPending(const VTDWrapperRef &base) const
{
    return requestingBases && requestingBases->count(base.get());
}

// ---- acquisition

namespace {
// A flag set for as long as the scope lives, back to what it was when it ends.
struct ScopedFlag {
    bool &flag;
    const bool before;
    explicit ScopedFlag(bool &f) : flag(f), before(f) { flag = true; }
    ~ScopedFlag() { flag = before; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;
};
} // namespace

class DaviderExtensions::HoldingScope {
public:
    HoldingScope(Holding *&slot, bool forClass, DaviderExtensions *handlingOf = nullptr)
        : m_slot(slot), m_outer(slot), m_handlingOf(handlingOf)
    {
        m_holding.thread = fw::Thread::current();
        m_holding.forClass = forClass;
        m_slot = &m_holding;
    }
    ~HoldingScope()
    {
        // A handling that its class's end let go (returned or unwound) forgets the base it
        // lost: nobody is left to tell, and what the ended class still asks (the bar's reader
        // before its kill, the close's stop) finds no base and tells nothing. The next class's
        // start takes whatever base is plugged in then, as a first start does.
        if (m_handlingOf && m_handlingOf->handlingLetGo())
            m_handlingOf->lastBase.reset();
        m_slot = m_outer;
        for (const auto &wake : m_holding.waiters)
            wake();
    }
    HoldingScope(const HoldingScope &) = delete;
    HoldingScope &operator=(const HoldingScope &) = delete;

private:
    Holding *&m_slot;
    Holding *const m_outer;
    DaviderExtensions *const m_handlingOf;
    Holding m_holding;
};

class DaviderExtensions::SearchScope {
public:
    explicit SearchScope(DeviceServices &services) : m_services(services)
    {
        m_services.setBusyPointer(true);
        m_services.lookingForBase(true);
    }
    ~SearchScope()
    {
        m_services.lookingForBase(false);
        m_services.setBusyPointer(false);
    }
    SearchScope(const SearchScope &) = delete;
    SearchScope &operator=(const SearchScope &) = delete;

private:
    DeviceServices &m_services;
};

bool DaviderExtensions::awaitTheBase()
{
    for (;;) {
        Holding *holding = m_handling ? m_handling : m_settingUp;
        if (!holding)
            return true;
        // Its own calls and whatever its waits let through run on its stack, beneath it: they
        // get nothing now. So does a caller whose wait would hold up what lies beneath it.
        if (holding->thread == fw::Thread::current() || !fw::Thread::mayPark())
            return false;
        auto ended = std::make_shared<bool>(false);
        fw::waitUntil([ended] { return *ended; },
                      [holding, ended](std::function<void()> wake) {
                          holding->waiters.push_back([ended, wake] {
                              *ended = true;
                              wake();
                          });
                      });
        if (quiting)
            return false;
    }
}

bool DaviderExtensions::handlingLetGo() const
{
    return m_handling && m_handling->forClass && !m_services.commandBarOpen();
}

VTDWrapperRef DaviderExtensions::candidateNow()
{
    auto manager = DeviceManager();
    VTDWrapperRef c = manager->deviceCount() > 0 ? manager->device(0) : nullptr;
    const BaseState *s = c ? findState(c) : nullptr;
    return s && s->unresponsive ? nullptr : c;
}

bool DaviderExtensions::replacedWhileVoting(const VTDWrapperRef &candidate) const
{
    // A base plugged in again comes up as after power-on, its vote closed and what it held
    // gone: taken silently, the poll or roll call it took votes for would go on with none taken.
    return candidate && lastBase && candidate != lastBase && acceptingVotes(lastBase);
}

void DaviderExtensions::forgetVoting(const VTDWrapperRef &base)
{
    if (!base)
        return;
    if (pollingBases)
        pollingBases->erase(base.get());
    if (requestingBases)
        requestingBases->erase(base.get());
}

VTDWrapperRef DaviderExtensions::DaviderBase(bool handleLoss)
{
    if (m_app.RunBaseless || quiting)
        return nullptr;
    if (!awaitTheBase() || bWaitingForMessage || quiting)
        return nullptr;
    return acquire(handleLoss);
}

VTDWrapperRef DaviderExtensions::acquire(bool handleLoss)
{
    m_app.blnFreqChanged = false;
    const VTDWrapperRef candidate = candidateNow();
    if (lastBase && (!candidate || replacedWhileVoting(candidate))) {
        if (!handleLoss)
            return nullptr;
        const LossResult r = handleLostBase();
        return r.ended ? nullptr : r.candidate;
    }
    if (!candidate)
        return nullptr;
    if (candidate != lastBase)
        initialise(candidate);
    return lastBase;
}

void DaviderExtensions::initialise(const VTDWrapperRef &candidate)
{
    const HoldingScope settingUp(m_settingUp, false);
    // Forget bases that are gone and hold nothing (a base re-plugged is a new one).
    for (auto it = m_bases.begin(); it != m_bases.end();) {
        const bool inUse = it->second.base == candidate || it->second.base == lastBase || !it->second.held.empty()
                           || acceptingVotes(it->second.base) || hasRequestPending(it->second.base);
        it = inUse ? std::next(it) : m_bases.erase(it);
    }
    // The set-up closes the base's vote: whatever it took votes for before is over.
    forgetVoting(candidate);
    lastBase = candidate;
    state(candidate).unconfirmed = 0;
    state(candidate).unresponsive = false;
    // The same base set up again keeps the generation it told. A newly attached base keeps
    // the previous base's only when that was a newer one: its status then comes in the echo,
    // without a second spent waiting for an older base's status record, and a base of
    // another generation is still told by its statistics record. An older base's generation
    // is not kept: it would make the statistics record of a newer one read as a vote report
    // and never be taken, so the new base starts unknown.
    m_app.BASEVERSION = candidate == m_generationOf || m_knownGeneration >= 36 ? m_knownGeneration : -1;
    std::int32_t f1 = 0, f2 = 0;
    QString firmware;
    if (!GotStatus(candidate, f1, f2, firmware))
        logAction(QStringLiteral("Error getting status"));
    QString stats;
    if (!GotStatistics(candidate, stats))
        logAction(QStringLiteral("Error getting stats"));
    if (!SetBaseFrequency(candidate))
        logAction(QStringLiteral("Error setting base frequency"));
    const QString remote = m_services.prefsValue(QStringLiteral("InstructorRemote"), QString());
    if (!SetInstructorRemote(candidate, remote))
        logAction(QStringLiteral("Error setting instructor remote"));
    m_app.InstructorRemoteLastSent = remote;
    ClearVotes(candidate);
    lcdAck = firmware == QLatin1String("1.7");
    baseFirmware = firmware;
}

void DaviderExtensions::giveSilentBasesAnotherChance()
{
    for (auto &entry : m_bases) {
        entry.second.unresponsive = false;
        entry.second.unconfirmed = 0;
    }
}

void DaviderExtensions::stopRunningPollAndSave()
{
    // The stop asks the lost base to stop accepting: it finds none and no second alert opens.
    const ScopedFlag stopping(bWaitingForMessage);
    m_services.stopRunningPollAndSave();
}

void DaviderExtensions::endSelfPacedTest()
{
    m_app.blnBaseIsLost = true;
    // The test's stop tells the lost base to stop: it finds none and no second notice opens.
    const ScopedFlag stopping(bWaitingForMessage);
    m_services.stopPollingAction();
}

bool DaviderExtensions::retryAlert(bool overCommandBar)
{
    const ScopedFlag alertOpen(bWaitingForMessage);
    return m_services.lostBaseAlert(DeviceServices::AlertKind::Retry, overCommandBar);
}

void DaviderExtensions::selfPacedAlert(bool overCommandBar)
{
    const ScopedFlag alertOpen(bWaitingForMessage);
    m_services.lostBaseAlert(DeviceServices::AlertKind::SelfPaced, overCommandBar);
}

void DaviderExtensions::foundAgain()
{
    // Roll call opens the vote again on the base found (its timer reads this); a failed write
    // to the base's display meanwhile was this loss, handled now.
    m_app.blewup = true;
    m_app.lostconnection = false;
}

DaviderExtensions::LossResult DaviderExtensions::handleLostBase()
{
    const HoldingScope handling(m_handling, m_services.commandBarOpen(), this);
    forgetVoting(lastBase);
    bool firstPass = true;
    VTDWrapperRef candidate;
    // An older base not found again brings the alert again (the current base is still set); a
    // newer one was reset, and the acquisition gives nothing.
    do {
        const LossResult r = lostBaseBranch(firstPass);
        firstPass = false;
        if (r.ended)
            return r;
        candidate = r.candidate;
    } while (!candidate && lastBase);
    if (candidate)
        foundAgain();
    return {false, candidate};
}

DaviderExtensions::LossResult DaviderExtensions::lostBaseBranch(bool firstPass)
{
    const LossResult ended{true, nullptr};
    if (firstPass)
        stopRunningPollAndSave();
    if (cutShort())
        return ended;
    const bool overCommandBar = m_services.haveSession();
    if (m_app.blnSelfPacedRunning) {
        selfPacedAlert(overCommandBar);
        if (!handlingLetGo())
            endSelfPacedTest();
        return ended;
    }
    const bool retry = retryAlert(overCommandBar);
    if (!retry) {
        quiting = true;
        m_services.quit(0);
        return ended;
    }
    if (cutShort())
        return ended;
    giveSilentBasesAnotherChance();
    const VTDWrapperRef lost = lastBase;
    // From the answer on the teacher sees that the base is looked for, until it is set up.
    const SearchScope search(m_services);
    processEvents(500);
    // A device not in the table yet gets a moment to appear (a base still enumerating).
    if (DeviceManager()->deviceCount() == 0)
        processEvents(3000);
    if (cutShort())
        return ended;
    VTDWrapperRef candidate = acquire(false);
    // A base attached anew has been set up whole just now: it is neither left to settle nor
    // reset and set up a second time. The base that was lost, answering again, is.
    const bool setUpNow = candidate && candidate != lost && candidate == lastBase;
    if (!setUpNow)
        processEvents(3000);
    if (cutShort())
        return ended;
    if (!m_app.IsOldBase()) {
        m_app.killplugin = true;
        if (m_services.commandBarOpen() && m_app.blnPollStart) {
            if (m_app.blnSelfPacedRunning) {
                m_services.stopPollingAction();
                return ended;
            }
            processEvents(2000);
            if (cutShort())
                return ended;
            // The poll is stopped and kept with its votes: the class goes on in a new poll.
            m_services.stopPollingAction();
        }
        if (!setUpNow) {
            ResetBase();
            // Set up afresh now, while the search still shows, not by whatever asks next.
            if (candidate && !cutShort())
                candidate = acquire(false);
        }
    }
    if (cutShort())
        return ended;
    return {false, candidate};
}

void DaviderExtensions::AlertNoBase(bool overCommandBar)
{
    if (quiting)
        return;
    // A handling under way is the handling of this loss, and a base being set up is not lost:
    // a call beneath them leaves it to them, another thread waits for their end.
    if (m_handling || m_settingUp) {
        (void)awaitTheBase();
        return;
    }
    const HoldingScope handling(m_handling, m_services.commandBarOpen(), this);
    forgetVoting(lastBase);
    bool firstPass = true;
    VTDWrapperRef found;
    while (!found) {
        if (firstPass)
            stopRunningPollAndSave();
        firstPass = false;
        if (cutShort())
            return;
        m_app.lostconnection = false;
        const VTDWrapperRef before = lastBase; // the base that was lost, if one was held
        if (m_app.blnSelfPacedRunning) {
            selfPacedAlert(overCommandBar);
            if (!handlingLetGo())
                endSelfPacedTest();
            return;
        }
        const bool retry = retryAlert(overCommandBar);
        processEvents(500);
        if (!retry) {
            m_app.blnBaseNotFound = true;
            quiting = true;
            m_services.quit(0);
            return;
        }
        if (cutShort())
            return;
        // From "Retry" until the base takes commands again the program is still looking for
        // it, and shows so: a window that looks ready then has a base behind it.
        const SearchScope search(m_services);
        giveSilentBasesAnotherChance();
        found = acquire(false);
        // A base attached anew has just been set up whole (status, statistics, frequency with
        // its listening, instructor remote, votes cleared): it is not reset and set up a second
        // time, nor left to settle; a base that is the one held before is (it stopped
        // answering and is taken back as it was).
        const bool setUpNow = found && found != before && found == lastBase;
        if (!setUpNow)
            processEvents(5000);
        if (cutShort())
            return;
        if (found && !m_app.IsOldBase()) {
            m_app.killplugin = true;
            if (m_services.commandBarOpen()) {
                if (m_app.blnSelfPacedRunning) {
                    m_services.stopPollingAction();
                    return;
                }
                if (m_app.blnPollStart)
                    m_services.stopPollingAction(); // the poll and its votes stay in the session
            }
            if (!setUpNow) {
                ResetBase();
                // The reset leaves the base to be set up afresh: that is done here, while the
                // search still shows, not by whatever asks next.
                m_app.killplugin = false;
                if (!cutShort())
                    found = acquire(false);
            }
        }
        if (cutShort())
            return;
    }
    foundAgain();
    if (!m_app.IsOldBase())
        m_app.killplugin = false;
}

// ---- control commands

void DaviderExtensions::BaseLogin(const VTDWrapperRef &base) { SentMessage(base, bp::command(bp::CmdLogin), true); }

bool DaviderExtensions::SentPollStop(const VTDWrapperRef &base)
{
    SentMessage(base, bp::command(bp::CmdStopPolling), true);
    return SentMessage(base, bp::command(bp::CmdLogin), true);
}

bool DaviderExtensions::SentPollStopKill(const VTDWrapperRef &base)
{
    SentMessage(base, bp::command(bp::CmdStopPolling), true);
    return false;
}

void DaviderExtensions::ClearVotes(const VTDWrapperRef &base)
{
    ClearUSB(base);
    if (!SentMessage(base, bp::command(bp::CmdVoteStore, bp::SubClearVotes), true))
        logAction(QStringLiteral("Error clearing votes"));
    NextVoteID = 0;
}

// ---- vote request and reading

bool DaviderExtensions::RequestVotes(const VTDWrapperRef &base, std::int32_t)
{
    if (!base)
        return false;
    const ReadingScope reading(m_reading);
    ClearUSB(base);
    if (!SentMessage(base, bp::voteRequestCommand(NextVoteID), true))
        return false;
    if (!requestingBases)
        requestingBases.emplace();
    (*requestingBases)[base.get()] = base;
    return true;
}

bool DaviderExtensions::ReadVotes(const VTDWrapperRef &base, const QByteArray &report)
{
    if (!base)
        return false;
    const ReadingScope reading(m_reading);
    if (m_app.IsOldBase())
        return ReadVotesOldBase(base);
    if (m_app.BASEVERSION >= 68)
        return ReadVotesPingPongRemoved(base, report);
    return ReadVotesMiddle(base, report);
}

std::int32_t DaviderExtensions::instructorRemoteNumber()
{
    return rid::numericRemoteID(m_services.prefsValue(QStringLiteral("InstructorRemote"), QStringLiteral("00000000")));
}

void DaviderExtensions::logReportsWaiting(const VTDWrapperRef &base) const
{
    if (const std::int32_t waiting = messagesWaiting(base); waiting > 1)
        LogFileUtils::LogToFile(QStringLiteral("mult"), QString::number(waiting) + QStringLiteral(" messages waiting"), false);
}

// While a poll takes numbers or text, only the instructor's remote may send a letter.
bool DaviderExtensions::lettersOnlyFromInstructorNow() const
{
    const QString voteType = m_app.VoteType.toUpper();
    return voteType == QLatin1String("ALPHA") || voteType == QLatin1String("NUMERIC");
}

void DaviderExtensions::queueVote(std::int32_t remote, const QString &answer, int question)
{
    ++nVotesRecorded;
    m_services.voteQueue().append(
        remote, m_app.blnSelfPacedRunning ? answer + QLatin1Char('^') + QString::number(question) : answer);
}

bool DaviderExtensions::ReadVotesPingPongRemoved(const VTDWrapperRef &base, const QByteArray &handedIn)
{
    const std::int32_t instructor = instructorRemoteNumber();
    QString satellite;
    int sequence = 0, question = 0;
    if (handedIn.isNull())
        logReportsWaiting(base);
    const bool lettersOnlyFromInstructor = lettersOnlyFromInstructorNow();
    const std::int64_t openingAtStart = m_openings;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A poll opened while this read waited (its waits let the program run): what the base
        // held is gone and the new poll's votes come only when asked for, so the read ends
        // here rather than keep the next request back.
        if (m_openings != openingAtStart)
            break;
        const QByteArray report = attempt == 0 && !handedIn.isNull() ? handedIn : Response(base, 10);
        if (report.isNull())
            continue;
        const double t = fw::microseconds();
        const double d = m_app.microsecs > 0 ? t - m_app.microsecs : -1;
        m_app.microsecs = t;
        if (m_app.blnLogBase)
            m_app.logstrings << QStringLiteral("%1 ^ %2 * %3").arg(qint64(d)).arg(report.size()).arg(bp::logForm(report));
        ++m_app.packetcount;
        const bp::NewerReport decoded = bp::decodeNewerReport(report);
        if (!decoded.isVoteReport)
            continue;
        ++m_voteReportsRead;
        for (int run = 0; m_app.blnLogBase && run < decoded.skippedRuns; ++run)
            m_app.logstrings << QStringLiteral("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!NOT A VOTE!!!!!!!!!!!!!!!!!!!!:  ")
                                    + bp::logForm(report);
        if (decoded.truncated)
            logAction(QStringLiteral("A vote report ran past its 64 bytes; its last record was dropped"));
        for (const bp::NewerRecord &rec : decoded.records) {
            bool skip = false;
            QString answer = rec.text;
            if (rec.kind == bp::NewerRecord::MultipleChoice) {
                skip = !takeChoice(rec.code, rec.remote, answer, lettersOnlyFromInstructor && rec.remote != instructor, satellite);
            } else {
                if (rec.kind == bp::NewerRecord::Numeric && instructor > 0 && rec.remote == instructor)
                    answer = bp::hexText(rec.instructorByte);
                if (rec.kind != bp::NewerRecord::Numeric && m_app.blnSelfPacedRunning)
                    question = rec.sequence;
                sequence = rec.sequence;
            }
            // A record without a remote number belongs to nobody: it is not a participant.
            if (rec.remote == 0)
                skip = true;
            // Sequence trace.
            if (bp::byteAt(report, rec.offset) != 0 && bp::byteAt(report, rec.offset + 1) != 0) {
                const int l = m_app.lastvoteSLOTaVote, n = sequence;
                const bool gap = ((n != l + 1 && l != 255) || (l == 255 && n != 0)) && l != 0 && l != -1 && n != -1;
                if (gap && n > l && m_app.blnLogBase)
                    m_app.logstrings << QStringLiteral("last seq num: %1 current seq num: %2").arg(l).arg(n);
                m_app.lastvoteSLOTaVote = n;
            }
            if (!skip && instructor > 0 && rec.remote == instructor) {
                m_services.processVote(rec.remote, answer, false, 0, 0);
                skip = true;
            }
            if (!skip)
                queueVote(rec.remote, answer, question);
        }
    }
    if (m_app.blnPlayAsSat && !satellite.isEmpty())
        m_services.sendSatelliteVotes(QString::number(m_app.gIntPollQuestionIdx), m_app.gSatSessionID, satellite);
    logAction(QStringLiteral("Ending on try 20"));
    if (requestingBases)
        requestingBases->erase(base.get());
    return true;
}

// A multiple-choice record of a middle or newer base: counts it, adds it to the satellite
// batch, and says whether it goes on to the vote queue. Choice 6 (the assign key) counts only
// while assigning remotes; `studentLetterRefused` is a student's letter while the poll takes
// numbers or text (only the instructor may send letters then).
bool DaviderExtensions::takeChoice(int code, std::int32_t remote, const QString &answer, bool studentLetterRefused,
                                   QString &satellite)
{
    bool take = !(code == 6 && !m_app.AssigningRemote);
    if (studentLetterRefused) {
        take = false;
        code = 0;
    }
    if (code >= 1 && code <= 6 && remote > 0) {
        ++nVotesRecorded;
        if (m_app.blnPlayAsSat && take) {
            if (!satellite.isEmpty())
                satellite += QLatin1Char('|');
            satellite += rid::normalisedRemoteID(remote).remove(QLatin1Char('#')) + QLatin1Char(',') + answer;
        }
    } else {
        logAction(QStringLiteral("Got vote %1 and ID %2").arg(code).arg(remote));
    }
    return take;
}

bool DaviderExtensions::ReadVotesMiddle(const VTDWrapperRef &base, const QByteArray &handedIn)
{
    if (fw::ticks() - m_services.lastUIUpdate() > 60)
        m_services.uiUpdate();
    const std::int32_t instructor = instructorRemoteNumber();
    if (handedIn.isNull())
        logReportsWaiting(base);
    const bool lettersOnlyFromInstructor = lettersOnlyFromInstructorNow();
    QString satellite;
    const std::int64_t openingAtStart = m_openings;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A poll opened while this read waited (its waits let the program run): what the base
        // held is gone and the new poll's votes come only when asked for, so the read ends
        // here rather than keep the next request back.
        if (m_openings != openingAtStart)
            break;
        const QByteArray report = attempt == 0 && !handedIn.isNull() ? handedIn : Response(base, 10);
        if (report.isNull())
            continue;
        if (bp::isVoteReport(report, 50))
            ++m_voteReportsRead;
        for (int slot = 0; slot < 2; ++slot) {
            const bp::MiddleSlot s = bp::decodeMiddleSlot(report, slot, m_app.IsOldBase());
            if (s.kind == bp::MiddleSlot::None)
                continue;
            bool skip = false;
            QString answer = s.text;
            if (s.kind == bp::MiddleSlot::MultipleChoice) {
                skip = !takeChoice(s.code, s.remote, answer, lettersOnlyFromInstructor && s.remote != instructor, satellite);
            } else if (s.kind == bp::MiddleSlot::Numeric && instructor > 0 && s.remote == instructor) {
                answer = bp::hexText(s.instructorByte);
            }
            if (s.remote == 0)
                skip = true; // nobody's vote
            if (!m_app.blnPollStart) {
                m_app.IncomingRemoteID1 = -1;
                m_app.IncomingRemoteID2 = -1;
            }
            std::int32_t &filterRemote = slot == 0 ? m_app.IncomingRemoteID1 : m_app.IncomingRemoteID2;
            QString &filterVote = slot == 0 ? m_app.IncomingVote1 : m_app.IncomingVote2;
            // A repeat is the very same slot again (the whole 32 bytes), not just its last byte.
            if (s.lastNonZero != -1 && s.bytes == m_lastSlot[slot]) {
                skip = true;
                filterRemote = -1;
            }
            if (!skip) {
                const bool isInstructor = instructor > 0 && s.remote == instructor;
                if (!isInstructor || m_app.blnPollStart) {
                    if (filterRemote == s.remote && filterVote == answer) {
                        skip = true;
                        filterRemote = -1;
                    } else {
                        filterRemote = s.remote;
                        filterVote = answer;
                    }
                } else if (fw::ticks() - m_app.stoppedOnThisTick < 60) {
                    skip = true;
                }
                if (slot == 1 && s.byte6 == m_app.lastvoteprocessed && bp::byteAt(report, 0) == 0x01)
                    skip = true;
            }
            if (!skip) {
                m_app.lastvoteprocessed = s.byte6;
                (slot == 0 ? m_app.lastvoteSLOTaVote : m_app.lastvoteSLOTbVote) = s.lastNonZero;
                m_lastSlot[slot] = s.bytes;
                m_services.processVote(s.remote, answer, false, 0, 0);
            }
        }
    }
    if (m_app.blnPlayAsSat && !satellite.isEmpty())
        m_services.sendSatelliteVotes(QString::number(m_app.gIntPollQuestionIdx), m_app.gSatSessionID, satellite);
    logAction(QStringLiteral("Ending on try 20"));
    if (requestingBases)
        requestingBases->erase(base.get());
    return true;
}

bool DaviderExtensions::ReadVotesOldBase(const VTDWrapperRef &base)
{
    logReportsWaiting(base);
    bool done = false;
    int tries = 0;
    int askedAgainFrom = -1; // the number a mismatch made us ask for again
    auto handOn = [&](const bp::OldReport &o) {
        for (const bp::OldEntry &e : o.entries)
            if (e.code >= 1 && e.code <= 5 && e.remote > 0)
                m_services.processVote(e.remote, bp::voteLabel(e.code), false, 0, 0);
    };
    while (!done && tries < 55) {
        const QByteArray report = Response(base, 10);
        if (report.isNull()) {
            ++tries;
            continue;
        }
        done = messagesWaiting(base) == 0;
        const bp::OldReport o = bp::decodeOldReport(report);
        if (o.isVoteReport) {
            ++m_voteReportsRead;
            if (!o.checksumOk)
                logAction(QStringLiteral("Cksum doesn't match"));
            if (o.more)
                done = false;
            if (o.fromSequence == NextVoteID) {
                NextVoteID = o.nextSequence;
                askedAgainFrom = -1;
                handOn(o);
            } else if (askedAgainFrom != NextVoteID) {
                // Votes between the number we expect and this report would be lost: ask the
                // base for them first.
                logAction(QStringLiteral("Sequence %1 expected, %2 read: asking again").arg(NextVoteID).arg(o.fromSequence));
                askedAgainFrom = NextVoteID;
                RequestVotes(base, 5);
                done = false;
            } else {
                // The base no longer has them: go on from its numbering.
                logAction(QStringLiteral("Sequence %1 not available: going on from %2").arg(NextVoteID).arg(o.fromSequence));
                NextVoteID = o.nextSequence;
                askedAgainFrom = -1;
                handOn(o);
            }
        } else if (!o.isRequestAnswer) {
            RequestVotes(base, 5);
        }
        ++tries;
    }
    logAction(QStringLiteral("Ending on try ") + QString::number(tries));
    if (requestingBases)
        requestingBases->erase(base.get());
    return true;
}

// ---- status, handshake and statistics

bool DaviderExtensions::GotStatus(const VTDWrapperRef &base, std::int32_t &frequency1, std::int32_t &frequency2,
                                  QString &firmware)
{
    if (!SentMessage(base, bp::command(bp::CmdStatus), true))
        return false;
    QByteArray record;
    if (m_app.IsOldBase()) {
        // The status record follows the echo; one that came before it was kept for us.
        record = takeReply(base, [this](const QByteArray &r) { return !isStatisticsAnswer(r); });
        const double deadline = fw::microseconds() + 1e6;
        for (int i = 0; i < 16 && record.isNull(); ++i) {
            const double remaining = deadline - fw::microseconds();
            if (remaining <= 0)
                break;
            const QByteArray r = readFresh(base, std::max(1, int(remaining / 1000)));
            if (r.isNull())
                break;
            if (keepForReaders(r))
                hold(base, r);
            else
                record = r;
        }
    } else {
        record = confirmation;
    }
    bp::StatusRecord status = bp::decodeStatus(record);
    if (status.firmware.trimmed().toUpper() == QLatin1String("0.0") && !confirmation.isNull())
        status = bp::decodeStatus(confirmation);
    // No status at all (no report, or only zeros): keep what we had.
    const bool read = status.firmware != QLatin1String("0.0");
    if (read) {
        frequency1 = status.frequency1;
        frequency2 = status.frequency2;
        firmware = status.firmware;
        m_services.prefsSetValue(QStringLiteral("BaseFirmwareVersion"), status.firmware);
        m_services.prefsSetValue(QStringLiteral("usbmicro"), status.usbmicro);
        m_services.prefsSetValue(QStringLiteral("rfmicro"), status.rfmicro);
        m_services.prefsSetValue(QStringLiteral("rfmicrostatistics"), status.rfmicrostatistics);
    } else {
        logAction(QStringLiteral("No status record from the base station"));
    }
    QString ignored;
    GotStatistics(base, ignored);
    if (!m_app.IsOldBase()) {
        RemoteWelcomeMessage(base, QString());
        SentMessage(base, bp::followUpCommand(m_app.BASEVERSION), true);
        const QByteArray extra = readFresh(base, 1000);
        if (!extra.isNull() && keepForReaders(extra))
            hold(base, extra);
        processEvents(2000);
        handShake(base);
        const QString welcome = m_services.prefsValue(QStringLiteral("WelcomeMessage"), QString()).trimmed();
        if (!welcome.isEmpty()) {
            RemoteWelcomeMessage(base, welcome.left(8));
            m_app.WelcomeMessageLastSent = welcome.left(8);
        } else {
            RemoteWelcomeMessage(base, QStringLiteral("WELCOME"));
        }
    }
    const QString muffle = m_services.prefsValue(QStringLiteral("MuffleFirmwareMessage"), QStringLiteral("TRUE")).trimmed().toUpper();
    if (muffle != QLatin1String("TRUE") && m_app.BASEVERSION < 68 && !m_app.blnBaseUpgradeMessageHasDisplayed) {
        m_app.blnBaseUpgradeMessageHasDisplayed = true;
        m_services.notice(QStringLiteral("A newer version of base firmware is available. It is recommended, but not required, "
                                         "that you upgrade to the newer version. Run the base updater application, available from ")
                              + firmwareSite
                              + QStringLiteral(", or contact your campus admin to update your base firmware."),
                          QString());
    }
    return read;
}

void DaviderExtensions::handShake(const VTDWrapperRef &base)
{
    const QString check = m_services.prefsValue(QStringLiteral("CheckFreqInUse"), QStringLiteral("true")).trimmed().toLower();
    if (check == QLatin1String("false") || check == QLatin1String("0"))
        return;
    if (m_app.RunBaseless)
        return;
    if (m_app.IsOldBase()) {
        QString ignored;
        GotStatistics(base, ignored);
        if (m_app.IsOldBase())
            return;
    }
    m_app.strDuplicateBase.clear();
    const QString f1 = m_services.prefsValue(QStringLiteral("Frequency1"), QStringLiteral("A")).trimmed();
    const QString f2 = m_services.prefsValue(QStringLiteral("Frequency2"), QStringLiteral("A")).trimmed();
    // No poll is open during the check: whatever is heard is the other base's text, even a
    // report that looks like a vote.
    m_listeningForOtherBase = true;
    const bool sent = SentMessage(base, bp::frequencyInUseCommand(f1, f2), true);
    m_listeningForOtherBase = false;
    if (!sent)
        return;
    std::deque<QByteArray> early;
    if (auto it = m_bases.find(base.get()); it != m_bases.end())
        early.swap(it->second.replies);
    const std::int32_t start = fw::ticks();
    std::int32_t lastUpdate = start;
    while (fw::ticks() - start <= 300 && !cutShort()) {
        bool processed = false;
        if (fw::ticks() - lastUpdate > 5) {
            lastUpdate = fw::ticks();
            const QString label = m_services.progressLabel();
            if (!label.isNull()) {
                if (!m_app.blnSelfPacedRunning) {
                    QString text = label;
                    const int dots = int(text.indexOf(QStringLiteral("........")));
                    if (dots >= 0)
                        text.remove(dots, 8);
                    else
                        text += QLatin1Char('.');
                    m_services.setProgressLabel(text);
                }
                processEvents(10);
                processed = true;
            }
        }
        if (!processed)
            sleepMs(10);
    }
    QString text;
    for (int i = 0; i < 26; ++i) {
        QByteArray r;
        if (!early.empty()) {
            r = early.front();
            early.pop_front();
        } else {
            r = readFresh(base, 10);
        }
        if (r.isNull())
            break;
        if (bp::byteAt(r, 0) == 0x02 && bp::byteAt(r, 1) == bp::RptFrequencyInUseEnd)
            break;
        if (bp::byteAt(r, 0) == 0x01)
            continue; // a late echo of one of our commands, not another base
        text += bp::decodeDisplayCodes(r);
        processEvents(0);
    }
    m_app.strDuplicateBase = text.trimmed();
}

bool DaviderExtensions::GotStatistics(const VTDWrapperRef &base, QString &text)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!SentMessage(base, bp::command(bp::CmdVoteStore, bp::SubStatistics), true))
            return false;
        // A record that came before the echo was kept for us.
        QByteArray early = takeReply(base, [this](const QByteArray &r) { return isStatisticsAnswer(r); });
        for (int i = 0; i < 26; ++i) {
            const QByteArray r = early.isNull() ? readFresh(base, 10) : early;
            early = QByteArray();
            if (r.isNull())
                continue;
            if (isStatisticsAnswer(r)) {
                const bp::StatisticsRecord s = bp::decodeStatistics(r);
                text = bp::statisticsText(s, nVotesRecorded);
                m_app.BASEVERSION = s.generation;
                m_generationOf = base;
                m_knownGeneration = s.generation;
                logAction(text);
                return true;
            }
            if (keepForReaders(r))
                hold(base, r);
        }
        if (attempt == 0)
            logAction(QStringLiteral("No statistics record from the base station: asking again"));
    }
    if (m_app.BASEVERSION == -1) {
        m_app.BASEVERSION = 87;
        logAction(QStringLiteral("No statistics record from the base station: taken as the newest generation"));
    }
    return false;
}

// ---- display, frequency, instructor remote

bool DaviderExtensions::LCDWrite(const VTDWrapperRef &base, const QString &text, int line)
{
    return SentMessage(base, bp::displayLineCommand(text, line), lcdAck);
}

bool DaviderExtensions::RemoteWelcomeMessage(const VTDWrapperRef &base, const QString &text)
{
    return SentMessage(base, bp::welcomeCommand(text), true);
}

bool DaviderExtensions::SetBaseFrequency(const VTDWrapperRef &base)
{
    return SetBaseFrequency(base, m_services.prefsValue(QStringLiteral("Frequency1"), QStringLiteral("A")),
                            m_services.prefsValue(QStringLiteral("Frequency2"), QStringLiteral("A")));
}

bool DaviderExtensions::SetBaseFrequency(const VTDWrapperRef &base, const QString &first, const QString &second)
{
    return SetBaseFrequency(base, bp::frequencyIndex(first), bp::frequencyIndex(second));
}

bool DaviderExtensions::SetBaseFrequency(const VTDWrapperRef &base, int first, int second)
{
    const QByteArray report = bp::frequencyCommand(first, second);
    NextVoteID = 0;
    if (!SentMessage(base, report, true))
        return false;
    m_app.blnFreqChanged = true;
    return SentPollStop(base);
}

bool DaviderExtensions::SetInstructorRemote(const VTDWrapperRef &base, const QString &remoteID)
{
    const std::int32_t number = rid::numericRemoteID(remoteID);
    if (number == 0 && !m_app.bInstructorRemoteIsSet)
        return true;
    if (number > 0)
        m_app.bInstructorRemoteIsSet = true;
    return SentMessage(base, bp::instructorRemoteCommand(number, m_app.IsOldBase()), true);
}

// ---- answer modes and the vote

bool DaviderExtensions::EnableMultiplechoice(const VTDWrapperRef &base)
{
    return SentMessage(base, bp::answerModeCommand(bp::ModeMultipleChoice), true);
}

bool DaviderExtensions::EnableNumeric(const VTDWrapperRef &base)
{
    return SentMessage(base, bp::answerModeCommand(bp::ModeNumeric), true);
}

bool DaviderExtensions::EnableAlphaNumeric(const VTDWrapperRef &base)
{
    if (m_app.blnSelfPacedRunning)
        return EnableAlphaNumericQuiz(base);
    return SentMessage(base, bp::answerModeCommand(bp::ModeAlphaNumeric), true);
}

bool DaviderExtensions::quizRefused() const
{
    return m_app.blnSelfPacedRunning && m_app.selfPacedQuestions > quizlimits::kMaxQuizQuestions;
}

std::optional<std::pair<QString, QString>> quizlimits::questionCountNotice(int questions)
{
    if (questions <= kMaxQuizQuestions)
        return std::nullopt;
    return std::pair{QStringLiteral("This self-paced test has %1 questions.").arg(questions),
                     QStringLiteral("The base station can run at most 255 questions in one self-paced test. "
                                    "Split the test into parts of 255 questions or fewer.")};
}

bool DaviderExtensions::EnableAlphaNumericQuiz(const VTDWrapperRef &base)
{
    const int random = int(QRandomGenerator::global()->bounded(100));
    const int questions = m_app.selfPacedQuestions >= 1 ? m_app.selfPacedQuestions : 1;
    if (const auto notice = quizlimits::questionCountNotice(questions)) {
        // The base counts the questions in one byte: 300 would become 44.
        m_services.notice(notice->first, notice->second);
        return false;
    }
    return SentMessage(base, bp::answerModeCommand(bp::ModeQuiz, questions, random), true);
}

bool DaviderExtensions::sendAnswerMode(const VTDWrapperRef &base)
{
    const QString type = m_app.VoteType.trimmed();
    if (type.isEmpty() || type.compare(QLatin1String("Multiple"), Qt::CaseInsensitive) == 0)
        return EnableMultiplechoice(base);
    if (type.compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0)
        return EnableAlphaNumeric(base);
    if (type.compare(QLatin1String("Numeric"), Qt::CaseInsensitive) == 0)
        return EnableNumeric(base);
    return true;
}

bool DaviderExtensions::EnabledVoting(const VTDWrapperRef &base)
{
    if (!base)
        return false; // no base: lost
    // A self-paced test the base cannot count is refused before anything is sent.
    if (!m_app.RunBaseless && m_app.VoteType.trimmed().compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0
        && quizRefused()) {
        EnableAlphaNumericQuiz(base); // tells the teacher why, sends nothing
        return false;
    }
    QByteArray block = bp::command(bp::CmdVoteStore, bp::SubFirstOpening);
    ++m_openings;
    // Whatever was kept or still waits belongs to no poll: the new one starts empty.
    discardKept(base);
    drain(base, false);
    ClearVotes(base);
    if (!SentMessage(base, block, true))
        return false;
    answerModeRefused = !m_app.RunBaseless && !sendAnswerMode(base); // to the base we are opening
    block[1] = char(bp::CmdStartVoting);
    block[2] = 0;
    if (!SentMessage(base, block, true))
        return false;
    NextVoteID = 0;
    return true;
}

bool DaviderExtensions::startedAcceptingVotes(const VTDWrapperRef &base)
{
    if (!base)
        return false;
    if (acceptingVotes(base))
        return true;
    if (!EnabledVoting(base))
        return false;
    ClearUSB(base);
    if (!pollingBases)
        pollingBases.emplace();
    (*pollingBases)[base.get()] = base;
    return true;
}

bool DaviderExtensions::DisabledVoting(const VTDWrapperRef &base)
{
    logAction(QStringLiteral("Enter DisabledVoting"));
    if (!base)
        return false; // no base: lost
    if (hasRequestPending(base) && !ReadVotes(base)) {
        logAction(QStringLiteral("Fail on 01"));
        return false;
    }
    if (!SentPollStop(base)) {
        logAction(QStringLiteral("Fail on 02"));
        return false;
    }
    static const char *const fails[] = {"Fail on 03", "Fail on 04", "Fail on 05", "Fail on 06"};
    std::int64_t before = m_voteReportsRead;
    for (int round = 0; round < 2; ++round) {
        before = m_voteReportsRead;
        if (!RequestVotes(base, 5)) {
            logAction(QString::fromLatin1(fails[2 * round]));
            return false;
        }
        if (!ReadVotes(base)) {
            logAction(QString::fromLatin1(fails[2 * round + 1]));
            return false;
        }
    }
    // Whatever the base still holds is read and handed on now, before the caller stops the
    // poll: the last votes belong to it. A large class needs more than two requests.
    for (int round = 0; round < kClosingRounds; ++round) {
        if (m_voteReportsRead == before && messagesWaiting(base) == 0)
            break; // the last read found nothing and nothing waits: the base is empty
        before = m_voteReportsRead;
        if (messagesWaiting(base) == 0 && !RequestVotes(base, 5))
            break;
        ReadVotes(base);
    }
    m_services.drainVoteQueue();
    if (m_services.inQuestion())
        m_services.keepChart(!m_app.blnSelfPacedRunning);
    ClearVotes(base);
    QString stats;
    if (GotStatistics(base, stats))
        logAction(stats);
    else
        logAction(QStringLiteral("Failed To Get Statistics"));
    ClearUSB(base);
    return true;
}

bool DaviderExtensions::stoppedAcceptingVotes(const VTDWrapperRef &base)
{
    if (pollingBases && !acceptingVotes(base)) {
        logAction(QStringLiteral("Fail on 00"));
        return false;
    }
    if (!DisabledVoting(base))
        return false;
    ClearUSB(base);
    if (pollingBases)
        pollingBases->erase(base.get());
    return true;
}

QString DaviderExtensions::ConvertWeirdHexToInt(const QString &digit) { return bp::ConvertWeirdHexToInt(digit); }
std::int32_t DaviderExtensions::FindDecimalPointPosition(const QString &hex) { return bp::FindDecimalPointPosition(hex); }
