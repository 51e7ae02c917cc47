/*
 * Holds participants' scores by session, together with the session sums and term totals added up
 * from them, so that repeated questions cost a lookup. A question for one score looks in the
 * session's map and, on a miss, asks the lecture or first fills the whole session. Sums and totals
 * are built from those same lookups, so whatever changes or drops a score must also drop the
 * figures that included it. A remembered pointer to the last session's map shortens runs of
 * questions about one session and must be cleared before that map is erased.
 */
#include "gradebook/course/ScoreCache.h"

#include "gradebook/course/Sessions.h"

#include "common/session/Lecture.h"

#include "framework/core/Text.h"

namespace gradebook {

ScoreCache::SessionScores &ScoreCache::scoresOf(Lecture &lecture)
{
    const QString id = lecture.lectureID();
    // Both the object and its ID must match, so a lecture that has changed its ID does not get the
    // map of the old one.
    if (m_lastScores && m_lastLecture == &lecture && m_lastID == id)
        return *m_lastScores;
    m_lastLecture = &lecture;
    m_lastID = id;
    m_lastScores = &m_scores[id];
    return *m_lastScores;
}

double ScoreCache::lectureScore(const QString &id, Lecture &lecture)
{
    if (id.isEmpty())
        return -1;
    return lectureScore(id, fw::caseBlindKey(id), lecture, scoresOf(lecture));
}

// Binds one session's map for scoring many IDs without finding it again. The column holds a bare
// pointer into the cache, so it must not be used after forgetSession for that session or after
// reset.
ScoreCache::SessionColumn ScoreCache::column(Lecture &lecture)
{
    SessionColumn column;
    column.m_cache = this;
    column.m_lecture = &lecture;
    column.m_scores = &scoresOf(lecture);
    return column;
}

double ScoreCache::SessionColumn::score(const QString &id, const fw::CaseBlindText &key) const
{
    if (id.isEmpty())
        return -1;
    return m_cache->lectureScore(id, key, *m_lecture, *m_scores);
}

double ScoreCache::lectureScore(const QString &id, const fw::CaseBlindText &key, Lecture &lecture,
                                SessionScores &scores)
{
    auto found = scores.constFind(key);
    if (found == scores.constEnd() && lecture.votesReleased()) {
        // A session whose votes are let go and whose scores are not all held (the cache was
        // emptied since the load) scores every participant from one reading of its votes,
        // which it then lets go again: asked one by one, it would keep them read back.
        const QString sessionKey = fw::caseKey(lecture.lectureID());
        // A session already filled is not read again: an ID still missing from it did not come
        // with the participants and is scored singly below.
        if (!m_filled.contains(sessionKey)) {
            std::vector<Lecture::ParticipantScore> all;
            {
                const Lecture::VotesInUse votes(lecture);
                all = lecture.participantScores();
            }
            fill(lecture, all);
            found = scores.constFind(key);
        }
    }
    if (found != scores.constEnd()) {
        // Asking the lecture leaves the part points in its context, so a cached answer puts them
        // there too; callers can read them after either path.
        lecture.context().currentPartPoints = found->partPoints;
        return found->score;
    }
    ++scoreComputations;
    const double score = lecture.score(id, -1);
    // A score of -1 is stored as well, so an ID that did not take part is not computed again.
    scores.insert(key, Entry{score, lecture.context().currentPartPoints});
    return score;
}

void ScoreCache::fill(Lecture &lecture, const std::vector<Lecture::ParticipantScore> &scores)
{
    m_filled.insert(fw::caseKey(lecture.lectureID()));
    SessionScores &held = scoresOf(lecture);
    held.reserve(held.size() + qsizetype(scores.size()));
    for (const Lecture::ParticipantScore &entry : scores) {
        // An unregistered remote is filed under its own ID, the same choice lectureSum makes when
        // it looks scores up.
        const QString &id = entry.student.isEmpty() ? entry.remote : entry.student;
        if (id.isEmpty())
            continue;
        const qsizetype before = held.size();
        Entry &slot = held[fw::caseBlindKey(id)];
        // An unchanged size means the ID was already held: the earlier score stays, and a second
        // entry for the same student is ignored.
        if (held.size() == before)
            continue;
        ++scoreComputations;
        slot = Entry{entry.score, entry.partPoints};
    }
}

void ScoreCache::replaceSession(Lecture &lecture, const std::vector<Lecture::ParticipantScore> &scores)
{
    const QString sessionKey = fw::caseKey(lecture.lectureID());
    // The sum is rebuilt at the next lectureSum; term totals are dropped below, student by
    // student, where a score really changes.
    m_sums.remove(sessionKey);
    m_lastLecture = nullptr;
    m_lastScores = nullptr;
    // The scores are changed in place: a course's sessions hold many more IDs that did not
    // take part (asked for their term figures) than participants.
    SessionScores &held = m_scores[lecture.lectureID()];
    QSet<fw::CaseBlindText> fresh;
    fresh.reserve(qsizetype(scores.size()));
    for (const Lecture::ParticipantScore &entry : scores) {
        const QString &id = entry.student.isEmpty() ? entry.remote : entry.student;
        if (id.isEmpty())
            continue;
        const fw::CaseBlindText key = fw::caseBlindKey(id);
        const qsizetype before = fresh.size();
        fresh.insert(key);
        if (fresh.size() == before)
            continue; // (the first score of an ID counts, as in fill)
        ++scoreComputations;
        const auto old = held.find(key);
        if (old == held.end()) {
            held.insert(key, Entry{entry.score, entry.partPoints});
            // A total cached before this score arrived lacks it.
            m_terms.remove(key);
            continue;
        }
        // Equal scores leave the term total valid even when the part points differ. A change from
        // 2 to 3 drops a cached total of 7, which termTotal then adds up anew as 8.
        if (old->score != entry.score)
            m_terms.remove(key);
        *old = Entry{entry.score, entry.partPoints};
    }
    // Participants the session no longer has go, and their term figures with them; IDs that
    // did not take part stay so once votes are removed.
    for (auto it = held.begin(); it != held.end();) {
        if (it->score != -1 && !fresh.contains(it.key())) {
            m_terms.remove(it.key());
            it = held.erase(it);
        } else {
            ++it;
        }
    }
    m_filled.insert(sessionKey);
}

void ScoreCache::forgetSession(const QString &lectureID)
{
    const auto found = m_scores.find(lectureID);
    if (found != m_scores.end()) {
        for (auto it = found->second.cbegin(); it != found->second.cend(); ++it) {
            // Scores of zero or less never entered a term total, so those totals stay valid.
            if (it->score > 0)
                m_terms.remove(it.key());
        }
        m_scores.erase(found);
    }
    const QString sessionKey = fw::caseKey(lectureID);
    m_sums.remove(sessionKey);
    m_filled.remove(sessionKey);
    m_lastLecture = nullptr;
    m_lastID.clear();
    m_lastScores = nullptr;
}

double ScoreCache::lectureSum(Lecture &lecture)
{
    const QString sessionKey = fw::caseKey(lecture.lectureID());
    const auto found = m_sums.constFind(sessionKey);
    if (found != m_sums.constEnd())
        return *found;
    if (lecture.participantCount() <= 0)
        return 0;
    double sum = 0;
    for (const QString &remote : lecture.participants.list()) {
        // Under the student's ID where the remote is registered, so the lookup meets the entries
        // that fill made.
        QString who = lecture.studentForRemote(remote);
        if (who.isEmpty())
            who = remote;
        const double score = lectureScore(who, lecture);
        if (score > 0)
            sum += score;
    }
    m_sums.insert(sessionKey, sum);
    return sum;
}

// Divides by the participant count, including those who added nothing: scores 4, 1.5 and 0 give
// 5.5 / 3, about 1.83.
double ScoreCache::lectureAverage(Lecture &lecture)
{
    const int count = lecture.participantCount();
    if (count == 0)
        return 0;
    return lectureSum(lecture) / count;
}

double ScoreCache::termTotal(const QString &id)
{
    // Loading the course (on first use) forgets every figure, so it comes before the lookup.
    const int count = m_sessions->sessionCount(true);
    const fw::CaseBlindText key = fw::caseBlindKey(id);
    if (const auto found = m_terms.constFind(key); found != m_terms.constEnd())
        return *found;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        Lecture *lecture = m_sessions->session(i);
        if (!lecture)
            continue;
        const double score = lectureScore(id, *lecture);
        if (score > 0)
            total += score;
    }
    m_terms.insert(key, total);
    return total;
}

// Sessions the student missed still count in the divisor: scores 4, -1 and 3 total 7, and the
// average is 7 / 3, about 2.33.
double ScoreCache::termAverage(const QString &id)
{
    const int count = m_sessions->sessionCount(true);
    if (count == 0)
        return 0;
    return termTotal(id) / count;
}

void ScoreCache::reset()
{
    m_scores.clear();
    // The filled marks must go with the scores; otherwise a session with released votes would be
    // scored one ID at a time.
    m_filled.clear();
    m_sums.clear();
    m_terms.clear();
    m_lastLecture = nullptr;
    m_lastID.clear();
    m_lastScores = nullptr;
}

// Adds up a chosen set of sessions, so the result is not kept as a term total; the single scores
// still come from the cache. Missed sessions (-1) are skipped, and a null list gives 0.
double SessionTotals(ScoreCache &cache, const std::vector<Lecture *> *sessions, const QString &id)
{
    if (!sessions)
        return 0;
    double total = 0;
    for (Lecture *lecture : *sessions) {
        if (!lecture)
            continue;
        const double score = cache.lectureScore(id, *lecture);
        if (score >= 0)
            total += score;
    }
    return total;
}

} // namespace gradebook
