#include "gradebook/course/ScoreCache.h"

#include "gradebook/course/Sessions.h"

#include "common/session/Lecture.h"

#include "framework/core/Text.h"

namespace gradebook {

double ScoreCache::lectureScore(const QString &id, Lecture &lecture)
{
    if (id.isEmpty())
        return -1;
    QHash<QString, Entry> &scores = m_scores[fw::caseKey(lecture.lectureID())];
    const QString key = fw::caseKey(id);
    const auto found = scores.constFind(key);
    if (found != scores.constEnd()) {
        lecture.context().currentPartPoints = found->partPoints;
        return found->score;
    }
    ++scoreComputations;
    const double score = lecture.score(id, -1);
    scores.insert(key, Entry{score, lecture.context().currentPartPoints});
    return score;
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

double ScoreCache::lectureAverage(Lecture &lecture)
{
    const int count = lecture.participantCount();
    if (count == 0)
        return 0;
    return lectureSum(lecture) / count;
}

double ScoreCache::termTotal(const QString &id)
{
    double total = 0;
    for (int i = 0; i < m_sessions->sessionCount(true); ++i) {
        Lecture *lecture = m_sessions->session(i);
        if (!lecture)
            continue;
        const double score = lectureScore(id, *lecture);
        if (score > 0)
            total += score;
    }
    return total;
}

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
    m_sums.clear();
}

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
