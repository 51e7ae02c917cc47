/*
 * Builds a session record, takes votes into its polls and turns them into scores. An answer goes
 * to the current poll and its remote joins the participants; scoring later resolves an id to one
 * remote through answeringRemote, looks that remote up in the polls not deleted and passes the
 * tally to limitedScore. Votes may have been let go, so code that changes polls or hands them out
 * calls holdVotes first, while scoring calls ensureVotes before it reads records. score works for
 * one id; participantScores gets the same values for the whole list by walking each poll's records
 * once.
 */
#include "common/session/Lecture.h"

#include "common/session/WebAnswering.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace gradebook {

// init() runs in the body, once the base is complete, so virtual calls made from it reach
// Lecture's overrides. Those of a class derived from Lecture would not be reached yet.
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

// Skips init() altogether: the course's settings are not applied either, so
// participationRequirement keeps the 1 of its declaration.
Lecture::Lecture(session::SessionContext &context, const QString &id, UnreadTag)
    : LectureWithPolls(context, id)
{
}

Lecture::~Lecture() = default;

void Lecture::init()
{
    // The settings are only starting values. Set after load(), they would overwrite whatever the
    // file gave for the same fields.
    initSettings();
    load();
}

void Lecture::initSettings()
{
    session::SessionContext &ctx = context();
    participationRequirement = ctx.settingInt(QStringLiteral("ParticipationRequirement"), 1);
    participationPoints = ctx.settingNumber(QStringLiteral("ParticipationPoints"), 0);
    // With 0 needed, the test of correct answers in limitedScore passes for everyone.
    minimumCorrect = 0;
}

std::unique_ptr<Lecture> Lecture::mostRecentLecture(session::SessionContext &context)
{
    const QString id = mostRecentID(context);
    // An empty ID must not reach the constructor, which would take it as a new session and name it
    // from the clock.
    if (id.isEmpty())
        return nullptr;
    return std::make_unique<Lecture>(context, id);
}

// ---- polls --------------------------------------------------------------------------------

PollData *Lecture::newPoll(const QString &header, const QString &correct)
{
    // The caller gets a pointer through which it can change the poll, so the votes must be there
    // for good from here on.
    holdVotes();
    auto poll = std::make_unique<PollData>(context(), header, correct);
    poll->useTexts(texts());
    // The number is the poll's place in the list, taken before it is added: the first poll gets 0.
    // It also becomes pollIndex.
    poll->questionid = int(polls.size());
    poll->Parent = this;
    pollIndex = poll->questionid;
    polls.push_back(std::move(poll));
    // The list owns the poll. The pointer survives later additions because only the owning
    // pointers move when the list grows.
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
    // Tested before anything changes, so a dropped answer neither pins the votes nor adds a
    // participant.
    PollData *current = poll(-1);
    if (!current)
        return;
    holdVotes();
    // The converted remote, not the text received, goes both to the participants and to the poll,
    // so that scoring can match the two.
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
        // Empty when the student has no remote; such blanks are filtered out below before they are
        // remembered. Only one remote is found per student, the one remoteForStudent prefers.
        remotes.append(remoteForStudent(student));
    }
    for (const auto &p : polls)
        p->remove(remotes);
    // (Kept for a save over a file another program changed meanwhile.)
    for (const QString &remote : std::as_const(remotes)) {
        if (!fw::trim(remote).isEmpty())
            m_removedRemotes.append(remote);
    }
}

// ---- session scoring ----------------------------------------------------------------------

int Lecture::minimumParticipation(bool ignoreOverride) const
{
    // A negative override means none is set, while 0 is a real override that asks for no minimum.
    if (!ignoreOverride && mMinParticipation >= 0)
        return mMinParticipation;
    return minimumAnswersForLevel(participationRequirement, activePollCount());
}

std::int32_t Lecture::numAttempts(const QString &id) const
{
    const std::optional<QString> remote = answeringRemote(id);
    if (!remote)
        return 0;
    // Comes after the id is resolved, so an id without an answering remote costs no reading back.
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
    // numAttempts has already put the id through answeringRemote, so remoteID below gives the
    // remote that was checked there.
    if (numAttempts(id) == 0)
        return 0;
    ensureVotes();
    const fw::CaseBlindText key = fw::caseBlindKey(remoteID(id));
    std::int32_t count = 0;
    for (const auto &p : polls) {
        if (p->Deleted)
            continue;
        const session::VoteRecord *record = p->Participants.find(key);
        // Points above zero count as correct, so an answer with partial credit does too.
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
    // This is -1 when the session's points are simply summed, which limitedScore takes as no cap.
    limits.cap = maximumPerformancePoints();
    if (!bSelfPacedExists)
        limits.total = totalPoints();
    return limits;
}

double Lecture::scoreOf(const std::optional<QString> &remote, const ScoreLimits *given, double noAttempt,
                        double &partPoints) const
{
    // Cleared first, so that each early return reports no participation points.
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
    // Answering nothing gives the caller's value, whereas answering and earning nothing goes on to
    // limitedScore and can still earn participation points.
    if (attempts == 0)
        return noAttempt;
    return limitedScore(given ? *given : scoreLimits(), attempts, correct, result, partPoints);
}

double Lecture::limitedScore(const ScoreLimits &limits, std::int32_t attempts, std::int32_t correct, double result,
                             double &partPoints) const
{
    // The order matters: the cap limits performance points alone, and the total limits the sum
    // with participation. With 12 points, a cap of 10, 2 participation points and a total of 11,
    // the result goes 10, 12, 11, and partPoints stays 2.
    if (limits.cap >= 0)
        result = std::min(result, limits.cap);
    // The minimum can be 0, so at least one attempt is asked for separately. partPoints is written
    // only here; callers must start it at 0.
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
    // Cleared before any return, so the points of the id scored before are not read as this one's.
    context().currentPartPoints = 0;
    const std::optional<QString> remote = answeringRemote(id);
    if (!remote)
        return noAttempt;
    double partPoints = 0;
    const double result = scoreOf(remote, nullptr, noAttempt, partPoints);
    context().currentPartPoints = partPoints;
    return result;
}

namespace {

// The points of records' answers in one question, each distinct answer text (one shared
// text in a read session) looked up once.
class RecordPoints
{
public:
    explicit RecordPoints(const PollData &poll) : m_poll(poll) {}
    // Texts are matched by address and length, not by content: an equal text stored elsewhere is
    // just scored again. This relies on the points depending on nothing in the record but its
    // vote, and on one object serving one question.
    double of(const session::VoteRecord &record)
    {
        const QChar *data = record.vote.constData();
        const qsizetype size = record.vote.size();
        // Dropping the low four bits spreads aligned addresses over the slots: 0x1230 becomes
        // 0x123, or 291, and lands in slot 3. A clash replaces the slot's earlier text.
        Slot &slot = m_slots[(reinterpret_cast<std::uintptr_t>(data) >> 4) % kSlots];
        // known keeps a slot never filled from passing as a match.
        if (slot.data != data || slot.size != size || !slot.known) {
            slot = Slot{record.vote, data, size, m_poll.scoreOfRecord(record), true};
        }
        return slot.points;
    }

private:
    static constexpr size_t kSlots = 16;
    struct Slot
    {
        QString vote; // held, so that its characters stay where they are
        const QChar *data = nullptr;
        qsizetype size = 0;
        double points = 0;
        bool known = false;
    };
    const PollData &m_poll;
    Slot m_slots[kSlots];
};

} // namespace

std::vector<Lecture::ParticipantScore> Lecture::participantScores()
{
    ensureVotes();
    const ScoreLimits limits = scoreLimits();
    const QStringList &remotes = participants.list();
    const int count = int(remotes.size());

    // Each participating remote's attempts, correct answers and points over the questions
    // that are not deleted (what scoreOf adds up, in the same order), by one walk over each
    // question's records. A question's records follow the order in which their remotes were
    // met, so the next remotes of the list are tried before the remote is looked up.
    struct Tally
    {
        std::int32_t attempts = 0;
        std::int32_t correct = 0;
        double points = 0;
    };
    std::vector<Tally> tallies(static_cast<size_t>(count));
    QHash<fw::CaseBlindText, int> positions; // made on the first remote the walk misses
    const auto positionOf = [&](const QString &remote) -> int {
        if (positions.isEmpty()) {
            positions.reserve(count);
            for (int i = 0; i < count; ++i)
                positions.insert(fw::CaseBlindText{remotes.at(i)}, i);
        }
        return positions.value(fw::CaseBlindText{remote}, -1);
    };
    for (const auto &p : polls) {
        if (p->Deleted)
            continue;
        RecordPoints points(*p);
        int next = 0;
        for (const session::VoteRecord &record : p->Participants) {
            int at = -1;
            // Looks at up to four places from the last match. With the list A, B, C, D and records
            // of A and C, A is found at 0, then C at 2 after B is passed over, and the next search
            // starts at 3.
            for (int i = next; i < count && i < next + 4; ++i) {
                if (fw::equals(remotes.at(i), record.remoteID)) {
                    at = i;
                    break;
                }
            }
            if (at < 0)
                at = positionOf(record.remoteID);
            // A record whose remote is not among the participants has no tally to add to.
            if (at < 0)
                continue;
            next = at + 1;
            Tally &tally = tallies[size_t(at)];
            ++tally.attempts;
            const double s = points.of(record);
            if (s > 0)
                ++tally.correct;
            tally.points += s;
        }
    }
    // The tally of a remote: mostly the list's own remote at that position.
    const auto tallyOf = [&](const QString &remote, int position) -> const Tally * {
        const int at = fw::equals(remotes.at(position), remote) ? position : positionOf(remote);
        return at < 0 ? nullptr : &tallies[size_t(at)];
    };

    std::vector<ParticipantScore> scores;
    scores.reserve(size_t(count));
    // A student answering from several remotes is scored once.
    QHash<fw::CaseBlindText, int> scored;
    scored.reserve(count);
    for (int k = 0; k < count; ++k) {
        const QString &remote = remotes.at(k);
        ParticipantScore entry;
        entry.remote = remote;
        entry.student = studentForRemote(remote);
        const QString &id = entry.student.isEmpty() ? remote : entry.student;
        const fw::CaseBlindText key = fw::caseBlindKey(id);
        const auto at = scored.constFind(key);
        if (at != scored.constEnd()) {
            // Rows stay one per remote, so a student with two listed remotes appears twice with
            // the same score.
            const ParticipantScore &same = scores[size_t(*at)];
            entry.score = same.score;
            entry.partPoints = same.partPoints;
        } else {
            // The index the entry will have once it is added at the end of this turn.
            scored.insert(key, int(scores.size()));
            const std::optional<QString> answering = answeringRemote(id);
            const Tally *tally = answering ? tallyOf(*answering, k) : nullptr;
            // Also taken when the id has no answering remote; scoreOf then returns the -1 passed
            // to it.
            if (!tally) {
                // (A remote outside the list, with votes recorded past it, as scoreOf finds it.)
                entry.score = scoreOf(answering, &limits, -1, entry.partPoints);
            } else if (tally->attempts == 0) {
                entry.score = -1;
            } else {
                entry.score = limitedScore(limits, tally->attempts, tally->correct, tally->points, entry.partPoints);
            }
        }
        scores.push_back(std::move(entry));
    }
    return scores;
}

// Adds up what the questions not deleted can give, without participation points, cap or total.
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
    // Avoids dividing by zero in a session nobody answered.
    if (participantCount() <= 0)
        return 0;
    return sumScore() / participantCount();
}

double Lecture::maxScore()
{
    // Starting from 0 makes an empty session give 0 and keeps a negative score from being the
    // maximum.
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
        // A participant without attempts adds 0. Each call also overwrites the context's
        // currentPartPoints, which ends up holding the last participant's.
        sum += score(student.isEmpty() ? remote : student, 0);
    }
    return sum;
}

} // namespace gradebook
