#pragma once
// Every participant's score per session, kept for the loaded course so that every view reads
// the same value, and the session sums and term figures worked out from them.
//
// Each cached score keeps the participation points it contains: a request answered from the
// cache leaves those points in the session context's currentPartPoints exactly as computing
// the score would, so the score is computed once per participant and session.
#include "common/session/Lecture.h"

#include "framework/core/Text.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gradebook {

class Sessions;

class ScoreCache
{
    struct Entry
    {
        double score;
        double partPoints;
    };
    using SessionScores = QHash<fw::CaseBlindText, Entry>; // ID without regard to case

public:
    explicit ScoreCache(Sessions &sessions) : m_sessions(&sessions) {}

    // The participant's score in the session; -1 when the participant did not take part (or
    // the ID is empty). Leaves the score's participation points in currentPartPoints.
    double lectureScore(const QString &id, Lecture &lecture);
    // One session's scores found once, for asking them of many participants: score(id, key)
    // gives what lectureScore(id, lecture) gives, the key being fw::caseBlindKey(id).
    class SessionColumn
    {
    public:
        double score(const QString &id, const fw::CaseBlindText &key) const;

    private:
        friend class ScoreCache;
        ScoreCache *m_cache = nullptr;
        Lecture *m_lecture = nullptr;
        SessionScores *m_scores = nullptr;
    };
    SessionColumn column(Lecture &lecture);
    bool idParticipated(const QString &id, Lecture &lecture) { return lectureScore(id, lecture) >= 0; }
    // The sum of the positive scores of the session's participating remotes (each remote by
    // the student it stands for).
    double lectureSum(Lecture &lecture);
    // lectureSum over the session's participant count; 0 without participants.
    double lectureAverage(Lecture &lecture);
    // The participant's positive scores over every loaded session (kept until reset).
    double termTotal(const QString &id);
    // termTotal over the number of loaded sessions; 0 without sessions.
    double termAverage(const QString &id);
    // Takes in the session's scores of its participants (Lecture::participantScores), each
    // counted as one computation; a value already held is kept.
    void fill(Lecture &lecture, const std::vector<Lecture::ParticipantScore> &scores);
    // Takes in the scores of a session read again after some of its votes were removed (none
    // added), in place of those held for it: its sum is forgotten, and so are the term figures
    // of the participants whose score in it changed; every other figure is kept.
    void replaceSession(Lecture &lecture, const std::vector<Lecture::ParticipantScore> &scores);
    // Forgets the session's scores and sum, and the term figures it added to.
    void forgetSession(const QString &lectureID);
    // Forgets every value.
    void reset();

    // How often a session was asked to compute a score (for tests and benchmarks).
    std::int64_t scoreComputations = 0;

private:
    // The scores held for the session (made empty when none are).
    SessionScores &scoresOf(Lecture &lecture);
    double lectureScore(const QString &id, const fw::CaseBlindText &key, Lecture &lecture, SessionScores &scores);

    Sessions *m_sessions;
    // Session ID without regard to case -> its scores; a node's scores keep their place.
    std::unordered_map<QString, SessionScores, fw::CaseBlindHash, fw::CaseBlindEqual> m_scores;
    QHash<QString, double> m_sums; // case key of session ID
    QSet<QString> m_filled;        // sessions (case key of ID) filled with every participant's score
    QHash<fw::CaseBlindText, double> m_terms; // term totals, ID without regard to case
    // The session asked last, and its scores: a grid asks one session for many IDs.
    const Lecture *m_lastLecture = nullptr;
    QString m_lastID;
    SessionScores *m_lastScores = nullptr;
};

// The participant's non-negative scores summed over the given sessions (none: 0).
double SessionTotals(ScoreCache &cache, const std::vector<Lecture *> *sessions, const QString &id);

} // namespace gradebook
