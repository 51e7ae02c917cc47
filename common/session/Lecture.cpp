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
    std::int32_t count = 0;
    for (const auto &p : polls) {
        if (!p->Deleted && p->Participants.contains(*remote))
            ++count;
    }
    return count;
}

std::int32_t Lecture::numCorrect(const QString &id) const
{
    if (numAttempts(id) == 0)
        return 0;
    const QString remote = remoteID(id);
    std::int32_t count = 0;
    for (const auto &p : polls) {
        if (!p->Deleted && p->score(remote) > 0)
            ++count;
    }
    return count;
}

double Lecture::score(const QString &id, double noAttempt)
{
    const int minimum = minimumParticipation(false);
    const int needed = minimumCorrect;
    context().currentPartPoints = 0;
    // One pass over the questions gives the attempts, the correct answers and the points
    // (what numAttempts, numCorrect and each question's score give for the id).
    const std::optional<QString> remote = answeringRemote(id);
    if (!remote)
        return noAttempt;
    std::int32_t attempts = 0;
    std::int32_t correct = 0;
    double result = 0;
    for (const auto &p : polls) {
        if (p->Deleted)
            continue;
        const session::VoteRecord *record = p->Participants.find(*remote);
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
    const double cap = maximumPerformancePoints();
    if (cap >= 0)
        result = std::min(result, cap);
    if (attempts >= 1 && attempts >= minimum && correct >= needed) {
        result += participationPoints;
        context().currentPartPoints = participationPoints;
    }
    if (!bSelfPacedExists)
        result = std::min(result, totalPoints());
    return result;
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
