#include "instructor/web/WebPollFlow.h"

#include "common/base/MoreStringStuff.h"
#include "common/web/WebVotingConfig.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/rt/Thread.h"
#include "framework/rt/Timer.h"
#include "instructor/session/Lecture.h"
#include "instructor/web/WebClient.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace modGeneralFunctions {

std::vector<instructor::webpolling> StudentWebPolling;
bool isThreadRunning = false;

namespace {

QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    v.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

std::optional<fw::xml::Document> readVotes(const QString &text)
{
    if (fw::trim(text).isEmpty())
        return std::nullopt;
    return web::WebVotingConfig::parse(fw::trim(text).toUtf8());
}

// A whole number written as the attribute gives it; 0 when it is not one (or out of range).
int wholeNumber(const QString &text)
{
    const double v = fw::val(fw::trim(text));
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return static_cast<int>(v);
}

} // namespace

QString webId(const QString &studentId)
{
    return QLatin1Char('#') + fw::trim(studentId).remove(QLatin1Char('#'));
}

int mergeVotes(const QString &votesText, const QString &sessionID, int pollNumber,
               std::vector<instructor::webpolling> &pending, const std::function<void()> &yieldNow)
{
    const auto doc = readVotes(votesText);
    const auto root = doc ? doc->root() : nullptr;
    if (!root || fw::trim(sessionID).isEmpty() || root->attribute(QStringLiteral("ID")) != fw::trim(sessionID))
        return 0;
    const QString number = QString::number(pollNumber);
    // Where each participant's record is (case-blind), built once per merge.
    QHash<QString, std::size_t> where;
    where.reserve(qsizetype(pending.size()));
    for (std::size_t i = 0; i < pending.size(); ++i)
        where.insert(fw::lower(fw::trim(pending[i].RemoteID)), i);
    int taken = 0;
    int seen = 0;
    for (const auto &e : root->elements()) {
        if (yieldNow && ++seen % 256 == 0)
            yieldNow();
        if (e->name() != QLatin1String("Poll") || e->attribute(QStringLiteral("IdX")) != number)
            continue;
        const QString vote = fw::trim(e->attribute(QStringLiteral("Vote")));
        const QString remote = fw::trim(e->attribute(QStringLiteral("StudentID")));
        if (vote.isEmpty() || remote.isEmpty())
            continue;
        instructor::webpolling record;
        record.RemoteID = remote;
        record.nTries = fw::trim(e->attribute(QStringLiteral("Attempts")));
        record.Vote = vote;
        record.QuestionIDX = wholeNumber(e->attribute(QStringLiteral("IdX")));
        const QString key = fw::lower(remote);
        if (const auto it = where.constFind(key); it != where.constEnd()) {
            instructor::webpolling &known = pending[*it];
            if (known.Vote != record.Vote || known.QuestionIDX != record.QuestionIDX)
                known.recorded = false;
            known.nTries = record.nTries;
            known.Vote = record.Vote;
            known.QuestionIDX = record.QuestionIDX;
        } else {
            where.insert(key, pending.size());
            pending.push_back(record);
        }
        ++taken;
    }
    return taken;
}

bool webAnswerChanged(const instructor::PollData &poll, const QString &id, const QString &vote)
{
    const session::VoteRecord *known = poll.Participants.find(id);
    return !known || fw::upper(fw::trim(known->vote)) != fw::upper(fw::trim(vote));
}

std::optional<int> HandleStopPollingWeb(instructor::Lecture &session, int pollNumber, const std::function<void()> &voteCounted)
{
    if (tempDisableGO)
        return 0;
    if (!WsEndPolling(pollEndPayload(WsSessionID, pollNumber)))
        return std::nullopt;
    const QString text = WsFetchVotes();
    const auto doc = readVotes(text);
    const auto root = doc ? doc->root() : nullptr;
    if (!root || root->attribute(QStringLiteral("ID")) != fw::trim(WsSessionID))
        return 0;
    instructor::PollData *poll = session.poll(session.pollIndex);
    if (!poll)
        return 0;
    int recorded = 0;
    for (const auto &e : root->elements()) {
        if (wholeNumber(e->attribute(QStringLiteral("IdX"))) != pollNumber)
            continue;
        const QString vote = fw::trim(e->attribute(QStringLiteral("Vote")));
        const QString remote = fw::trim(e->attribute(QStringLiteral("StudentID")));
        if (vote.isEmpty() || remote.isEmpty())
            continue;
        const QString id = webId(remote);
        if (!webAnswerChanged(*poll, id, vote))
            continue;
        session.recordVote(vote, id, fw::val(fw::trim(e->attribute(QStringLiteral("Attempts")))), -1, 0, 0);
        ++recorded;
        if (voteCounted)
            voteCounted();
    }
    return recorded;
}

QString pollStartPayload(const instructor::Lecture &session, int pollIndex, const instructor::InstructorContext &context)
{
    const instructor::PollData *poll = const_cast<instructor::Lecture &>(session).poll(pollIndex);
    const QString name = poll ? poll->Name : QString();
    const QString timerMode = fw::trim(context.settingText(QStringLiteral("TimerMode"), QString()));
    const QString timerVal = fw::upper(timerMode) == QLatin1String("UP")
                                 ? QStringLiteral("00:00")
                                 : fw::trim(context.settingText(QStringLiteral("Timer"), QString()));
    const bool anonymous = pollIndex >= 0 && std::size_t(pollIndex) < context.arrAnonymousPolling.size()
                           && context.arrAnonymousPolling[std::size_t(pollIndex)];
    const QString choice = poll && poll->correctAnswer() > 0
                               ? MoreStringStuff::VoteLabel(poll->correctAnswer(), MoreStringStuff::VoteLabelStyle::instructor())
                               : QString();
    const QString type = poll ? fw::upper(fw::trim(poll->PollType)) : QString();
    const QString pollType = type == QLatin1String("ALPHA") ? QStringLiteral("1") : type == QLatin1String("NUMERIC") ? QStringLiteral("2") : QStringLiteral("0");
    const QString participation = fw::str(session.participationPoints);
    return QStringLiteral("<Session ID =") + quoted(fw::trim(WsSessionID)) + QStringLiteral("><Poll IdX =")
           + quoted(QString::number(pollIndex + 1)) + QStringLiteral(" QuestionName =") + quoted(name)
           + QStringLiteral(" SessionPoints =") + quoted(participation) + QStringLiteral(" PartReq =")
           + quoted(fw::trim(context.settingText(QStringLiteral("ParticipationRequirement"), QStringLiteral("1"))))
           + QStringLiteral(" PerfPoints =") + quoted(fw::str(session.performancePoints())) + QStringLiteral(" CorrectPoints =")
           + quoted(QString::number(session.minimumCorrect)) + QStringLiteral(" PartPoints =") + quoted(participation)
           + QStringLiteral(" CapPoints =") + quoted(fw::str(session.maximumPerformancePoints())) + QStringLiteral("  TimerMode =")
           + quoted(timerMode) + QStringLiteral(" TimerVal =") + quoted(timerVal) + QStringLiteral(" AnonPoll=")
           + quoted(anonymous ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) + QStringLiteral(" QuestionText=") + quoted(QString())
           + QStringLiteral(" CorrectChoice=") + quoted(choice) + QStringLiteral(" PollType=") + quoted(pollType)
           + QStringLiteral("/></Session>");
}

// ---- totals and the late collection ----

QString totalsDocument(instructor::Lecture &session) { return totalsDocument(session, session.pollIndex); }

QString totalsDocument(instructor::Lecture &session, int pollIndex)
{
    const instructor::PollData *poll = pollIndex >= 0 ? session.poll(pollIndex) : nullptr;
    if (!poll)
        return {};
    QString correct = poll->correctAnswer() > 0
                          ? fw::trim(MoreStringStuff::VoteLabel(poll->correctAnswer(), MoreStringStuff::VoteLabelStyle::instructor()))
                          : QString();
    if (correct == QLatin1String("?"))
        correct.clear();
    const QString id = fw::trim(WsSessionID);
    QString out = QStringLiteral("<Session ID =") + quoted(id) + QStringLiteral("><Cd ID=") + quoted(id) + QStringLiteral(" IdX=")
                  + quoted(QString::number(pollIndex + 1)) + QStringLiteral(" qName=") + quoted(poll->Name);
    const char *letters[] = {" A=", " B=", " C=", " D=", " E="};
    for (int i = 0; i < 5; ++i)
        out += QLatin1String(letters[i]) + quoted(QString::number(std::size_t(i + 1) < poll->Counts.size() ? poll->Counts[std::size_t(i + 1)] : 0));
    return out + QStringLiteral(" CorrectAnswer=") + quoted(correct) + QStringLiteral("/></Session>");
}

bool postTotals(instructor::Lecture *session, bool webOn)
{
    if (!session || !session->poll(session->pollIndex) || !webOn || fw::trim(WsSessionID).isEmpty())
        return true;
    return WsPostTotals(totalsDocument(*session)) || WsError != kUnableToCommunicate;
}

namespace {

using Owed = std::vector<std::pair<QString, int>>;

void add(Owed &list, const QString &sessionID, int pollNumber)
{
    const std::pair<QString, int> item{fw::trim(sessionID), pollNumber};
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

bool holds(const Owed &list, const QString &sessionID, int pollNumber)
{
    return std::find(list.begin(), list.end(), std::pair<QString, int>{fw::trim(sessionID), pollNumber}) != list.end();
}

} // namespace

void WebBacklog::oweEnd(const QString &sessionID, int pollNumber) { add(m_ends, sessionID, pollNumber); }
void WebBacklog::oweTotals(const QString &sessionID, int pollNumber) { add(m_totals, sessionID, pollNumber); }
bool WebBacklog::owesEnd(const QString &sessionID, int pollNumber) const { return holds(m_ends, sessionID, pollNumber); }
bool WebBacklog::owesTotals(const QString &sessionID, int pollNumber) const { return holds(m_totals, sessionID, pollNumber); }

void WebBacklog::totalsTaken(const QString &sessionID, int pollNumber)
{
    std::erase(m_totals, std::pair<QString, int>{fw::trim(sessionID), pollNumber});
}

bool WebBacklog::settle(instructor::Lecture *session)
{
    while (!m_ends.empty()) {
        const auto [id, number] = m_ends.front();
        if (!WsEndPolling(pollEndPayload(id, number)) && WsError == kUnableToCommunicate)
            return false;
        m_ends.erase(m_ends.begin());
    }
    while (!m_totals.empty()) {
        const auto [id, number] = m_totals.front();
        if (session && id == fw::trim(WsSessionID) && session->poll(number - 1)) {
            if (!WsPostTotals(totalsDocument(*session, number - 1)) && WsError == kUnableToCommunicate)
                return false;
        }
        m_totals.erase(m_totals.begin());
    }
    return true;
}

bool collectLateVotes(instructor::Lecture &session, const std::function<void(int pollIndex)> &recordedInto)
{
    if (fw::trim(WsSessionID).isEmpty() || !session.poll(0))
        return false;
    const QString text = WsFetchVotes();
    if (!fw::trim(WsError).isEmpty())
        return false;
    const auto doc = readVotes(text);
    const auto root = doc ? doc->root() : nullptr;
    if (!root || root->attribute(QStringLiteral("ID")) != fw::trim(WsSessionID))
        return false;
    bool changed = false;
    for (const auto &e : root->elements()) {
        const QString vote = fw::trim(e->attribute(QStringLiteral("Vote")));
        const QString remote = fw::trim(e->attribute(QStringLiteral("StudentID")));
        const int index = wholeNumber(e->attribute(QStringLiteral("IdX"))) - 1;
        instructor::PollData *poll = index >= 0 ? session.poll(index) : nullptr;
        if (vote.isEmpty() || remote.isEmpty() || !poll)
            continue;
        const QString id = webId(remote);
        if (!webAnswerChanged(*poll, id, vote))
            continue;
        poll->recordVote(vote, id, fw::val(fw::trim(e->attribute(QStringLiteral("Attempts")))), -1, 0);
        // The session file has a line only for the session's participants: a student whose
        // first answer comes this late joins them, or the answer would never be written.
        session.participants.add(id);
        changed = true;
        if (recordedInto)
            recordedInto(index);
    }
    return changed;
}

WebLateCollector::WebLateCollector()
    : m_timer(std::make_unique<fw::Timer>(fw::Timer::Mode::Off, 2000, [this] { tmrCheckVotesNetvottle_NotPolling_Action(); }))
{
}

WebLateCollector::~WebLateCollector() = default;

void WebLateCollector::arm()
{
    if (m_timer->isRunning())
        return;
    m_timer->setMode(fw::Timer::Mode::Multiple);
    m_timer->setEnabled(true);
}

bool WebLateCollector::armed() const { return m_timer->isRunning(); }

void WebLateCollector::tmrCheckVotesNetvottle_NotPolling_Action()
{
    m_timer->setEnabled(false);
    m_timer->setMode(fw::Timer::Mode::Off);
    m_timer->setPeriod(3000);
    if (pollRunning && pollRunning())
        return;
    run();
}

void WebLateCollector::run()
{
    if (tempDisableGO || intRequestCount >= intRequest_Total)
        return;
    ++intRequestCount;
    if ((playAsSat && playAsSat()) || fw::trim(WsSessionID).isEmpty())
        return;
    instructor::Lecture *session = currentSession ? currentSession() : nullptr;
    if (!session || !session->poll(0))
        return;
    if (busy)
        busy();
    const bool changed = collectLateVotes(*session);
    if (finished)
        finished(changed);
}

// ---- the collection pass ----

void WebVoteCollector::thNetvottle_Run()
{
    isThreadRunning = true;
    if (!tempDisableGO) {
        if (hooks.pollRunning && hooks.pollRunning()) {
            if (late)
                late->intRequestCount = 0;
            handle_CollectVotes();
        } else if (late) {
            late->arm();
        } else if (hooks.startLateCollection) {
            hooks.startLateCollection();
        }
    }
    isThreadRunning = false;
}

void WebVoteCollector::handle_CollectVotes()
{
    if ((hooks.playAsSat && hooks.playAsSat()) || fw::trim(WsSessionID).isEmpty())
        return;
    if (hooks.checkNetwork && hooks.checkNetwork()) {
        WebClient *c = client();
        if (!c || !c->ping()) {
            strErrorLogged << QStringLiteral("Ping Error Log: ")
                                  + QLocale().toString(QDateTime::currentDateTime().time(), QLocale::LongFormat);
            return;
        }
    } else {
        strErrorLogged.clear();
    }
    const QString text = WsFetchVotes();
    if (fw::trim(WsError).isEmpty() && !fw::trim(text).isEmpty() && hooks.pollNumber)
        mergeVotes(text, WsSessionID, hooks.pollNumber(), StudentWebPolling, [] { fw::yield(); });
    if (hooks.hideBusy)
        hooks.hideBusy();
}

WebVoteCollector::~WebVoteCollector()
{
    if (m_thread)
        m_thread->kill();
}

void WebVoteCollector::start()
{
    if (isThreadRunning)
        return;
    if (!m_thread)
        m_thread = std::make_unique<fw::Thread>([this] { thNetvottle_Run(); });
    if (!m_thread->isRunning())
        m_thread->run();
}

// ---- the satellite follower ----

namespace {
HostPoll hostState(HostPoll::State state)
{
    HostPoll h;
    h.state = state;
    return h;
}
} // namespace

HostPoll SatelliteFollower::missed()
{
    if (++m_failures >= 3) {
        if (tell)
            tell(QStringLiteral("The Vottle GO server has not answered three times in a row: this station leaves the host course."));
        return hostState(HostPoll::State::SessionGone);
    }
    return hostState(HostPoll::State::Unchanged);
}

HostPoll SatelliteFollower::tick()
{
    const QString sessionQuery = QStringLiteral("<InstCourseDetails><InstHdr ID=") + quoted(fw::trim(gSatInstCode))
                                 + QStringLiteral("><Cd CourseName=") + quoted(fw::trim(gSatCourseName))
                                 + QStringLiteral("/></InstHdr></InstCourseDetails>");
    const QString inSession = CheckInSession(sessionQuery);
    if (fw::trim(inSession).isEmpty())
        return missed();
    const auto sdoc = readVotes(inSession);
    if (!sdoc || !sdoc->root())
        return missed();
    if (!sdoc->root()->hasAttribute(QStringLiteral("ID"))) {
        if (tell)
            tell(QStringLiteral("The host course's class session has ended."));
        return hostState(HostPoll::State::SessionGone);
    }
    QString &sessionID = satSessionID ? *satSessionID : m_sessionID;
    sessionID = fw::trim(sdoc->root()->attribute(QStringLiteral("ID")));

    const QString inPolling = CheckInPolling(QStringLiteral("<Session ID=") + quoted(sessionID) + QStringLiteral("/>"));
    const auto pdoc = readVotes(inPolling);
    if (!pdoc || !pdoc->root())
        return missed();
    m_failures = 0;
    const auto root = pdoc->root();
    if (!root->hasAttribute(QStringLiteral("ID")))
        return hostState(HostPoll::State::NotPolling);
    const auto poll = root->elementAt(0);
    if (!poll)
        return hostState(HostPoll::State::Unchanged);
    HostPoll host;
    host.state = HostPoll::State::Polling;
    host.question = wholeNumber(poll->attribute(QStringLiteral("IdX")));
    const double start = fw::val(fw::trim(poll->attribute(QStringLiteral("ServerTimeStart"))));
    host.startMilliseconds = std::int32_t(std::uint32_t(std::uint64_t(std::int64_t(std::isfinite(start) ? start : 0)) & 0xFFFFFFFFu));
    host.timer = fw::trim(poll->attribute(QStringLiteral("TimerVal")));
    host.timerMode = fw::upper(fw::trim(poll->attribute(QStringLiteral("TimerMode")))) == QLatin1String("DOWN") ? QStringLiteral("Down")
                                                                                                              : QStringLiteral("Up");
    host.text = fw::trim(poll->attribute(QStringLiteral("QuestionText")));
    (pollQuestionIdx ? *pollQuestionIdx : m_question) = host.question;
    return host;
}

} // namespace modGeneralFunctions
