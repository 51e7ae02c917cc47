#include "common/session/Lecture.h"

#include "common/session/WebAnswering.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace gradebook {

Lecture::Lecture(session::SessionContext &context, const QString &id)
    : LectureWithPolls(context, id)
{
    init();
}

namespace {

QString idFromFileName(const QString &name)
{
    return fw::nthField(fw::nthField(name, QStringLiteral("."), 1), QStringLiteral("_"), 1);
}

} // namespace

Lecture::Lecture(session::SessionContext &context, const fw::FolderItem &file)
    : LectureWithPolls(context, idFromFileName(file.name()))
{
    init();
}

Lecture::Lecture(session::SessionContext &context, const QString &id, UnreadTag)
    : LectureWithPolls(context, id)
{
}

Lecture::~Lecture() = default;

void Lecture::init()
{
    session::SessionContext &ctx = context();
    participationRequirement = ctx.settingInt(QStringLiteral("ParticipationRequirement"), 1);
    participationPoints = ctx.settingNumber(QStringLiteral("ParticipationPoints"), 0);
    minimumCorrect = 0;
    load();
}

std::unique_ptr<Lecture> Lecture::mostRecentLecture(session::SessionContext &context)
{
    const QString id = mostRecentID(context);
    if (id.isEmpty())
        return nullptr;
    return std::make_unique<Lecture>(context, id);
}

// ---- polls --------------------------------------------------------------------------------

PollData *Lecture::newPoll(const QString &header, const QString &correct)
{
    holdVotes();
    auto poll = std::make_unique<PollData>(context(), header, correct);
    poll->useTexts(texts());
    poll->questionid = int(polls.size());
    poll->Parent = this;
    pollIndex = poll->questionid;
    polls.push_back(std::move(poll));
    return polls.back().get();
}

const std::shared_ptr<session::TextPool> &Lecture::texts()
{
    if (!m_texts)
        m_texts = std::make_shared<session::TextPool>();
    return m_texts;
}

void Lecture::recordVote(const QString &vote, const QString &remoteText, double time)
{
    PollData *current = poll(-1);
    if (!current)
        return;
    holdVotes();
    const QString remote = session::recordedRemote(remoteText, session::WebIDRule::gradebook());
    participants.add(remote);
    current->recordVote(vote, remote, time);
}

void Lecture::remove(const QString &remote, const QString &student)
{
    remove(QList<std::pair<QString, QString>>{{remote, student}});
}

void Lecture::remove(const QList<std::pair<QString, QString>> &remotesAndStudents)
{
    holdVotes();
    QStringList remotes;
    for (const auto &[remote, student] : remotesAndStudents) {
        remotes.append(remote);
        remotes.append(remoteForStudent(student));
    }
    for (const auto &p : polls)
        p->remove(remotes);
}

// ---- session scoring ----------------------------------------------------------------------

int Lecture::minimumParticipation(bool ignoreOverride) const
{
    if (!ignoreOverride && mMinParticipation >= 0)
        return mMinParticipation;
    return minimumAnswersForLevel(participationRequirement, activePollCount());
}

std::int32_t Lecture::numAttempts(const QString &id) const
{
    const std::optional<QString> remote = answeringRemote(id);
    if (!remote)
        return 0;
    ensureVotes();
    // The remote hashed once for every question.
    const fw::CaseBlindText key = fw::caseBlindKey(*remote);
    std::int32_t count = 0;
    for (const auto &p : polls) {
        if (!p->Deleted && p->Participants.find(key))
            ++count;
    }
    return count;
}

std::int32_t Lecture::numCorrect(const QString &id) const
{
    if (numAttempts(id) == 0)
        return 0;
    ensureVotes();
    const fw::CaseBlindText key = fw::caseBlindKey(remoteID(id));
    std::int32_t count = 0;
    for (const auto &p : polls) {
        if (p->Deleted)
            continue;
        const session::VoteRecord *record = p->Participants.find(key);
        if (record && p->scoreOfRecord(*record) > 0)
            ++count;
    }
    return count;
}

Lecture::ScoreLimits Lecture::scoreLimits() const
{
    ScoreLimits limits;
    limits.minimum = minimumParticipation(false);
    limits.needed = minimumCorrect;
    limits.cap = maximumPerformancePoints();
    if (!bSelfPacedExists)
        limits.total = totalPoints();
    return limits;
}

double Lecture::scoreOf(const std::optional<QString> &remote, const ScoreLimits *given, double noAttempt,
                        double &partPoints) const
{
    partPoints = 0;
    if (!remote)
        return noAttempt;
    // A remote that answered nothing has no votes to read back.
    if (m_votesReleased && !participants.contains(*remote))
        return noAttempt;
    ensureVotes();
    // One pass over the questions gives the attempts, the correct answers and the points
    // (what numAttempts, numCorrect and each question's score give for the id), the remote
    // hashed once for all of them.
    const fw::CaseBlindText key = fw::caseBlindKey(*remote);
    std::int32_t attempts = 0;
    std::int32_t correct = 0;
    double result = 0;
    for (const auto &p : polls) {
        if (p->Deleted)
            continue;
        const session::VoteRecord *record = p->Participants.find(key);
        if (!record)
            continue;
        ++attempts;
        const double s = p->scoreOfRecord(*record);
        if (s > 0)
            ++correct;
        result += s;
    }
    if (attempts == 0)
        return noAttempt;
    const ScoreLimits limits = given ? *given : scoreLimits();
    if (limits.cap >= 0)
        result = std::min(result, limits.cap);
    if (attempts >= 1 && attempts >= limits.minimum && correct >= limits.needed) {
        result += participationPoints;
        partPoints = participationPoints;
    }
    if (limits.total)
        result = std::min(result, *limits.total);
    return result;
}

double Lecture::score(const QString &id, double noAttempt)
{
    context().currentPartPoints = 0;
    const std::optional<QString> remote = answeringRemote(id);
    if (!remote)
        return noAttempt;
    double partPoints = 0;
    const double result = scoreOf(remote, nullptr, noAttempt, partPoints);
    context().currentPartPoints = partPoints;
    return result;
}

std::vector<Lecture::ParticipantScore> Lecture::participantScores()
{
    const ScoreLimits limits = scoreLimits();
    const QStringList &remotes = participants.list();
    std::vector<ParticipantScore> scores;
    scores.reserve(size_t(remotes.size()));
    // A student answering from several remotes is scored once.
    QHash<fw::CaseBlindText, int> scored;
    for (const QString &remote : remotes) {
        ParticipantScore entry;
        entry.remote = remote;
        entry.student = studentForRemote(remote);
        const QString &id = entry.student.isEmpty() ? remote : entry.student;
        const fw::CaseBlindText key = fw::caseBlindKey(id);
        const auto at = scored.constFind(key);
        if (at != scored.constEnd()) {
            const ParticipantScore &same = scores[size_t(*at)];
            entry.score = same.score;
            entry.partPoints = same.partPoints;
        } else {
            scored.insert(key, int(scores.size()));
            entry.score = scoreOf(answeringRemote(id), &limits, -1, entry.partPoints);
        }
        scores.push_back(std::move(entry));
    }
    return scores;
}

double Lecture::availablePerformancePoints() const
{
    double sum = 0;
    for (const auto &p : polls) {
        if (!p->Deleted)
            sum += p->maximumPoints();
    }
    return sum;
}

double Lecture::averageScore()
{
    if (participantCount() <= 0)
        return 0;
    return sumScore() / participantCount();
}

double Lecture::maxScore()
{
    double best = 0;
    for (const QString &remote : participants.list()) {
        const QString student = studentForRemote(remote);
        best = std::max(best, score(student.isEmpty() ? remote : student, 0));
    }
    return best;
}

double Lecture::sumScore()
{
    double sum = 0;
    for (const QString &remote : participants.list()) {
        const QString student = studentForRemote(remote);
        sum += score(student.isEmpty() ? remote : student, 0);
    }
    return sum;
}

} // namespace gradebook
