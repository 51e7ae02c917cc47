#include "instructor/polling/Voting.h"

#include "instructor/device/InstructorRemoteID.h"

#include "common/base/MoreStringStuff.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace rid = DaviderChecksum::instructor;
using instructor::Lecture;
using instructor::PollData;

namespace {

// Mac OS virtual key codes of the arrow keys that the instructor's remote sends.
constexpr int kRightArrowKey = 124;
constexpr int kLeftArrowKey = 123;

// Gaps of the vote-rate measurement (ticks).
constexpr std::int64_t kRateWindow = 60;
constexpr std::int32_t kRateRestart = 30;
constexpr std::int32_t kFloodGaps = 10;
constexpr std::int32_t kFloodAverage = 2;

const MoreStringStuff::VoteLabelStyle kLabels = MoreStringStuff::VoteLabelStyle::instructor();

} // namespace

Voting::Voting(instructor::InstructorContext &context, Hooks h)
    : hooks(std::move(h))
    , m_context(context)
{
    // The session records reach the current session and the stop handling of every save
    // through the context.
    if (!m_context.currentSession)
        m_context.currentSession = [this](bool create) { return CurrentSession(create); };
    if (!m_context.handleStopPolling) {
        m_context.handleStopPolling = [this] {
            m_context.lastvoteaverage = 0;
            m_context.lastvotetick = 0;
            m_context.lastvotecount = 0;
            if (hooks.resetGrid)
                hooks.resetGrid();
        };
    }
}

Voting::~Voting() = default;

// ---- the current session ------------------------------------------------------------------

Lecture *Voting::CurrentSession(bool create)
{
    if (!m_session && create)
        m_session = std::make_unique<Lecture>(m_context, QString());
    return m_session.get();
}

void Voting::SetCurrentSession(std::unique_ptr<Lecture> session)
{
    m_session = std::move(session);
    // A resumed class is in progress from now on, not only from its next save.
    if (m_session && !m_session->polls.empty())
        m_session->markInClass();
}

bool Voting::Close()
{
    bool saved = true;
    if (m_session && !m_session->polls.empty())
        saved = m_session->save(QString(), QString());
    m_session.reset();
    return saved;
}

bool Voting::WarnBaseCode() const
{
    if (!ShouldWarn)
        return false;
    const QString pair = m_context.settingText(QStringLiteral("Frequency1"), QStringLiteral("A"))
                         + m_context.settingText(QStringLiteral("Frequency2"), QStringLiteral("A"));
    return !fw::equals(pair, QStringLiteral("AA"));
}

// ---- routing ------------------------------------------------------------------------------

std::int32_t Voting::commandCode(const QString &vote)
{
    if (fw::isNumeric(vote))
        return fw::toInt32(fw::val(vote));
    return MoreStringStuff::VoteNumber(vote, kLabels);
}

QString Voting::editionName(const QString &fileName)
{
    QString name = fw::lower(fileName);
    name.remove(QStringLiteral(".app"));
    name.remove(QStringLiteral(".debug"));
    return name;
}

void Voting::ProcessVote(std::int32_t remote, const QString &vote, bool fromScript, std::int32_t question,
                         std::int32_t version)
{
    const QString remoteText = rid::normalisedRemoteID(remote);
    // The scripts' view of the press (only the instructor's commands and recorded votes raise
    // an event).
    const auto properties = [&] {
        return QStringList{QStringLiteral("votingRemote"), QString(remoteText).remove(QLatin1Char('#')),
                           QStringLiteral("receivedVote"), vote};
    };

    // The instructor's own remote gives commands.
    const QString instructorSetting = m_context.settingText(QStringLiteral("InstructorRemote"), QStringLiteral("00000000"));
    if (instructorSetting != m_instructorRemoteText) {
        m_instructorRemoteText = instructorSetting;
        m_instructorRemote = rid::numericRemoteID(instructorSetting);
    }
    const std::int32_t instructorRemote = m_instructorRemote;
    if (instructorRemote > 0 && instructorRemote == remote) {
        if (m_context.Registering)
            return;
        const std::int32_t code = commandCode(vote);
        bool scriptRan = false;
        if (!fromScript && hooks.triggerEvent)
            scriptRan = hooks.triggerEvent(QStringLiteral("instructorVote"), properties());
        if (fromScript || !scriptRan)
            ProcessInstructorVote(code);
        return;
    }

    if (unregisteredFilterDrops(remoteText))
        return;

    const std::int32_t letter = MoreStringStuff::VoteNumber(vote, kLabels);
    Lecture *session = CurrentSession(false);
    if (m_context.AssigningRemote && letter == 6) {
        if (hooks.assignRemote)
            hooks.assignRemote(remoteText);
    } else if (m_context.Registering && letter >= 1 && letter <= 5) {
        if (hooks.rollCallVote)
            hooks.rollCallVote(letter, remoteText);
    } else if (session && session->runningPoll()) {
        session->recordVote(vote, remoteText, -1.0, -1, question, version);
        if (m_context.ShowingGraph)
            m_context.RefreshChartFlag = true;
        if (m_context.blnShowingGrid && hooks.gridRecordVote)
            hooks.gridRecordVote(vote, remoteText);
        if (hooks.repaintCounter)
            hooks.repaintCounter();
        // The vote is recorded whatever the script does.
        if (!fromScript && hooks.triggerEvent)
            (void)hooks.triggerEvent(QStringLiteral("vote"), properties());
    }
    measureVoteRate();
}

bool Voting::handOnNextQueued()
{
    Lecture *session = CurrentSession(false);
    if (!session)
        return false;
    const QueuedVote *entry = session->voteQueue.takeNext();
    if (!entry)
        return false;
    // A copy: routing the vote may run a script that queues further votes.
    const QueuedVote queued = *entry;
    QString vote = queued.vote;
    std::int32_t question = 0;
    if (m_context.blnSelfPacedRunning) {
        question = 1;
        if (const qsizetype caret = vote.indexOf(QLatin1Char('^')); caret >= 0) {
            const QString number = vote.mid(caret + 1);
            if (fw::isNumeric(number))
                question = fw::toInt32(fw::val(number));
            vote = vote.left(caret);
        }
    }
    // Its time in the poll is when it reached the program, not when its turn in the queue came.
    session->voteArrivedTicks = queued.arrivedTicks;
    ProcessVote(queued.remote, vote, false, question, 0);
    // Not taken (no poll was running): no later vote takes it. The routing may have ended the
    // session meanwhile.
    if (Lecture *now = CurrentSession(false); now == session)
        now->voteArrivedTicks.reset();
    return true;
}

// Votes of remotes that are neither registered nor lent are dropped while a poll runs, in
// the edition that offers the setting and only when the course turned it off.
bool Voting::unregisteredFilterDrops(const QString &remoteText)
{
    if (!m_context.blnPollStart)
        return false;
    const QString fileName = hooks.executableName ? hooks.executableName()
                                                  : QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (editionName(fileName) != fw::lower(fw::trim(AppExecutableFileName)))
        return false;
    const QString accept =
        fw::upper(fw::trim(m_context.settingText(QStringLiteral("ACCEPTUNREGISTEREDVOTES"), QStringLiteral("True"))));
    if (accept != QLatin1String("FALSE"))
        return false;
    return m_context.studentOfVoter(remoteText).isEmpty();
}

void Voting::measureVoteRate()
{
    ProgramState &s = m_context;
    const std::int32_t now = fw::ticks();
    if (std::int64_t(now) - s.lastvotetick < kRateWindow) {
        bool restarted = false;
        if (s.lastvotecount > 0 && s.lastvotecount % kRateRestart == 0) {
            s.lastvotetick = 0;
            s.lastvotecount = 0;
            s.lastvoteaverage = 0;
            restarted = true;
        }
        if (!restarted && s.lastvotetick > 0) {
            const std::int64_t gap = std::int64_t(now) - s.lastvotetick;
            if (s.lastvotecount == 0) {
                s.lastvoteaverage = std::int32_t(gap);
                s.lastvotecount = 1;
            } else {
                ++s.lastvotecount;
                s.lastvoteaverage = std::int32_t(
                    (std::int64_t(s.lastvoteaverage) * (s.lastvotecount - 1) + gap) / s.lastvotecount);
            }
        }
        if (s.lastvotecount > kFloodGaps && s.lastvoteaverage <= kFloodAverage && !s.blnSelfPacedRunning) {
            if (Lecture *session = CurrentSession(false)) {
                if (PollData *poll = session->poll(-1))
                    poll->bDontCalculate = true;
            }
        }
    }
    s.lastvotetick = now;
}

// ---- instructor-remote commands -------------------------------------------------------------

void Voting::ProcessInstructorVote(std::int32_t code)
{
    // Debounce in tens of ticks: a repeat of the last code is taken only once the tens have
    // moved on by two; another code always.
    const std::int32_t t = fw::ticks() / 10;
    if (!(t - LastCommandTime > 1 || code != LastCommand))
        return;
    LastCommandTime = fw::ticks() / 10;
    LastCommand = code;

    Lecture *session = CurrentSession(false);
    const bool polling = session && session->runningPoll();
    const auto arrow = [this](int key) {
        if (hooks.postKeyboardEvent) {
            hooks.postKeyboardEvent(0, key, true);
            hooks.postKeyboardEvent(0, key, false);
        }
    };
    switch (code) {
    case 3:
    case 66:
        arrow(kRightArrowKey);
        break;
    case 4:
    case 55:
        arrow(kLeftArrowKey);
        break;
    case 1:
        if (polling) {
            if (hooks.btnStopClick)
                hooks.btnStopClick();
            break;
        }
        if (!hooks.startButtonEnabled || !hooks.startButtonEnabled())
            break;
        m_context.stoppedOnThisTick = fw::ticks();
        if (hooks.frequencyNoticeOpen && hooks.frequencyNoticeOpen()) {
            // Closing the notice finishes the start that waited for it.
            if (hooks.closeFrequencyNotice)
                hooks.closeFrequencyNotice();
            break;
        }
        switch (hooks.commandBarMode ? hooks.commandBarMode() : -1) {
        case -1:
            if (hooks.playFromRemote)
                hooks.playFromRemote();
            break;
        case 0:
            if (hooks.clkOKPush)
                hooks.clkOKPush();
            break;
        default:
            break;
        }
        break;
    case 2:
        if (hooks.btnDisplayHistogramClick)
            hooks.btnDisplayHistogramClick();
        break;
    case 5:
        if (polling) {
            if (hooks.pushClkInc)
                hooks.pushClkInc();
            break;
        }
        stepCorrectAnswer();
        break;
    case 33:
    case 44:
        if (!m_context.blnPollStart && hooks.scrollButton)
            hooks.scrollButton(code == 44);
        break;
    default:
        break;
    }
}

// Marks the next answer of the shown poll correct: the next bin of a numeric or text poll, the
// next letter of a multiple-choice one; then saves and redraws the chart.
void Voting::stepCorrectAnswer()
{
    if (!hooks.chartVisible || !hooks.chartVisible())
        return;
    Lecture *session = CurrentSession(false);
    PollData *poll = session ? session->poll(-1) : nullptr;
    if (!poll)
        return;
    if (m_context.anonymousFlag(m_context.QuestionIDX - 1)) {
        poll->setCorrectAnswer(0);
        return;
    }
    // The poll's own type decides, not the type chosen for the next poll.
    if (poll->isNumeric() || poll->isAlpha()) {
        poll->CorrectAnswersV2.clear();
        poll->CorrectAnswersV2Points.clear();
        for (instructor::PollingAggregates &bin : poll->PollingAggregatesA)
            bin.boolCorrect = false;
        const int last = int(poll->PollingAggregatesA.size()) - 1;
        if (poll->CurrentCorrectIndexForChartInstructorRemote < last) {
            const int index = ++poll->CurrentCorrectIndexForChartInstructorRemote;
            instructor::PollingAggregates &bin = poll->PollingAggregatesA[size_t(index)];
            poll->CorrectAnswersV2.append(bin.VoteValue);
            bin.boolCorrect = true;
            poll->CorrectAnswersV2Points.push_back(0.0);
        } else {
            poll->CurrentCorrectIndexForChartInstructorRemote = -1;
        }
        poll->showAnswer = true;
    } else {
        poll->showAnswer = true;
        for (int choice = 1; choice <= 5; ++choice)
            poll->Points[size_t(choice)] = 0;
        poll->setCorrectAnswer((poll->correctAnswer() + 1) % 6);
    }
    if (hooks.setLetterSelected)
        hooks.setLetterSelected(MoreStringStuff::VoteLabel(poll->correctAnswer(), kLabels));
    // save() tells the teacher itself when the file is not written.
    (void)session->save(QString(), QString());
    if (hooks.drawChart)
        hooks.drawChart(session->pollIndex);
}
