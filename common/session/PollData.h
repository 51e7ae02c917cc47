#pragma once
// The gradebook's record of one question of a session: its header, one vote record per
// remote, a raw log of every vote, the answer counts and the points per answer label, and
// the scoring rules built on them.
//
// This poll scores an answer by the points stored under its answer label (`responsePoints`).
// The instructor program's poll, which counts choices A to E as votes arrive and scores by
// points per choice plus accepted answers, is a sibling over the same shared pieces (the vote
// record, the session core), not a variant of this class.
#include "common/session/AnswerGroups.h"
#include "common/session/SessionContext.h"
#include "common/session/VoteRecord.h"

#include "framework/core/Date.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gradebook {

class Lecture;

// Values under answer labels, matched without regard to case, in the order first stored. A
// value is kept as the text it was given (a count or points read from a session file is
// written back as it was read) and read as a number where a number is needed.
class LabelTable
{
public:
    bool contains(const QString &label) const { return m_index.contains(label); }
    // The text stored under the label, or none.
    const QString *find(const QString &label) const;
    // Adds one to the number stored under the label (written back as a text); false when
    // the label has no value.
    bool increment(const QString &label);
    // The stored value read as a number (the number its text begins with); 0 when absent.
    double number(const QString &label) const;
    void set(const QString &label, const QString &value);
    void set(const QString &label, double value);
    int count() const { return int(m_entries.size()); }
    // Forgets every label and value.
    void clear()
    {
        m_entries.clear();
        m_numbers.clear();
        m_unwritten.clear();
        m_isUnwritten.clear();
        m_index.clear();
    }

    // The same by position, for a reader that keeps the positions of the labels it met (a
    // label keeps its position while the table lives).
    // The label's position, or -1; the key may carry its hash (fw::caseBlindKey).
    int position(const fw::CaseBlindText &label) const
    {
        const int *at = m_index.find(label);
        return at ? *at : -1;
    }
    // Adds a label that is not there with the value; its position.
    int add(const QString &label, const QString &value);
    double numberAt(int position) const { return m_numbers[size_t(position)]; }
    // increment() for the label at the position.
    void incrementAt(int position);
    // That many increments at once.
    void incrementAt(int position, int times);
    const std::vector<std::pair<QString, QString>> &entries() const
    {
        writeCounts();
        return m_entries;
    }
    // Each entry's value read as a number, in the entries' order.
    const std::vector<double> &numbers() const { return m_numbers; }

private:
    // Writes the texts of the counts that increment left as numbers only.
    void writeCounts() const;

    mutable std::vector<std::pair<QString, QString>> m_entries; // label, value text
    std::vector<double> m_numbers;                              // each value text read as a number
    // Entries whose text is still to be written from their number (a whole count), and a
    // mark per entry for those listed.
    mutable std::vector<int> m_unwritten;
    mutable std::vector<char> m_isUnwritten;
    session::CaseBlindIndex m_index; // label -> position
};

class PollData
{
public:
    // Builds a poll from a question header ("name|part|part...") and the text of its
    // accepted answers ("" for none).
    PollData(session::SessionContext &context, const QString &header, const QString &correct);

    session::SessionContext &context() const { return *m_context; }
    // Moves the poll to another context (with its session; see Lecture::adoptContext).
    void rebindContext(session::SessionContext &context) { m_context = &context; }

    // ---- the record --------------------------------------------------------------------

    bool AnonymousPolling = false;
    bool bThisIsSelfPaced = false;            // a vote carried an answer-key version
    bool bThisIsSelfPaced_ForReports = false; // header part "SPP"
    std::vector<std::int32_t> Counts = std::vector<std::int32_t>(6, 0);
    bool Deleted = false;
    std::int32_t iTotalVotes = 0;
    std::int32_t key = -1; // answer-key file of the session's self-paced test; -1 none
    QString Name;
    Lecture *Parent = nullptr;
    session::VoteTable Participants;
    std::vector<double> Points = std::vector<double>(7, 0.0); // per choice number 0..6
    std::int32_t qSigChars = 16;
    QString qType = QStringLiteral("MC");
    std::int32_t questionid = -1;
    // Raw log of every vote in arrival order, from index 1 (index 0 is a placeholder). The
    // two lists share one pool of texts (see useTexts).
    session::TextLog Remote = session::TextLog(1);
    session::TextLog Vote = session::TextLog(1, Remote.pool());
    std::vector<double> Time = std::vector<double>(1, 0.0);
    LabelTable responseCounts;
    LabelTable responsePoints;
    std::optional<fw::Date> StartDate;
    std::int32_t StartTicks = 0;
    std::optional<fw::Date> StopDate;

    // ---- recording ---------------------------------------------------------------------

    // Records one answer of a remote; a negative time means "now". A blank answer is refused.
    // An answer "text|version" of a self-paced question is stored with its version; a
    // version is accepted only as a whole number from 0 to session::kMaxAnswerKeyVersion
    // (anything else is stored as version -1 and prepares nothing).
    void recordVote(const QString &vote, const QString &remote, double time);
    // The same vote recorded `times` times over, as that many calls of recordVote would.
    void recordVotes(const QString &vote, const QString &remote, double time, int times);
    // Counts one answer under its label (shaped by the question's type).
    void recordCount(const QString &label);
    // How an answer is shaped into the label it is counted under.
    enum class LabelShape {
        // As the session readers count: the label trimmed; a numeric answer of at most 8
        // characters as it stands, an alphanumeric one cut to qSigChars.
        Reader,
        // As the session window regroups the votes: a numeric answer trimmed when that leaves
        // 1 to 8 characters, else exactly as stored; an alphanumeric answer cut to qSigChars
        // with its blanks kept; any other answer as stored.
        Grouping,
    };
    // The label recordCount counts an answer under (while the poll is not anonymous); shaped
    // for Grouping, the question's answer group (session::answerGroup).
    QString countLabel(const QString &label, LabelShape shape = LabelShape::Reader) const;
    // The question's type as answers are grouped: "NU", "AN", else choices.
    session::AnswerKind answerKind() const;
    // Rebuilds the answer counts from every remote's latest answer, each counted in its answer
    // group at the question's significant characters, as the session window shows them (an
    // anonymous poll keeps its counts), and registers each group as an answer label.
    void groupAnswers();
    // Makes room for the votes of that many more remotes (a reader knows how many follow).
    void reserveVotes(int remotes)
    {
        Participants.reserve(remotes);
        Remote.reserve(Remote.size() + remotes);
        Vote.reserve(Vote.size() + remotes);
        Time.reserve(Time.size() + size_t(std::max(remotes, 0)));
    }
    // Gives back the room kept beyond the votes (once a reader is done).
    void squeezeVotes();
    // Keeps the raw log's texts in the pool given (a session's polls share one).
    void useTexts(const std::shared_ptr<session::TextPool> &pool);
    // Takes every vote of the remote out of the poll.
    void remove(const QString &remote);
    // The same for many remotes at once, in time proportional to the poll's votes.
    void remove(const QStringList &remotes);
    void resetScores() { Participants.resetScores(); }
    void setNumTries(const QString &remote, std::int32_t tries) { Participants.setNumTries(remote, tries); }
    void setScore(const QString &remote, double score) { Participants.setScore(remote, score); }
    void start();
    void stop();
    bool running() const { return StartDate.has_value() && !StopDate.has_value(); }

    std::int32_t rawVoteCount() const { return std::int32_t(Remote.size()) - 1; }
    std::int32_t uniqueVoteCount() const { return Participants.count(); }
    std::int32_t voteCount(const QString &label) const;
    std::int32_t voteCount_old(std::int32_t choice) const;
    QString voteForRemote(const QString &remote) const;

    // The question's position among the session's questions of its answer key (0 for the
    // first), as the rows of the answer key are ordered.
    int positionInTest() const;

    // ---- scoring -----------------------------------------------------------------------

    std::int32_t correctAnswer() const { return mCorrectAnswer; }
    // Moves the correct-answer points of `Points` to the choice (0..6).
    void setCorrectAnswer(std::int32_t choice);
    const QString &qCorrectAnswer() const { return mqCorrectAnswer; }
    // Stores the accepted answers ("|"-joined) and registers each as an answer label.
    void setQCorrectAnswer(const QString &answers);

    double getPointsFromVote(const QString &vote) const;
    double scoreForVote(std::int32_t choice) const;
    double scoreForVote(const QString &vote) const { return getPointsFromVote(vote); }
    double scoreFromPoints(const QString &remote) const;
    // The points of a record's latest answer (what scoreFromPoints gives for its remote).
    double scoreOfRecord(const session::VoteRecord &record) const;
    double score(const QString &remote) const;
    bool IsCorrectAnswer(const QString &vote, std::int32_t sigChars, const QString &questionType) const;
    void checkResponseScoreForVote(const QString &vote, double score);
    double getPointsFromVote_old(const QString &vote) const;
    double maximumPoints() const;
    double totalScore() const;
    double averageScore() const;
    double getMinimumStudentScore() const;
    // Points of an answer by the self-paced test's answer key for the version.
    double getPointsFromVoteSelfPaced(const QString &vote, std::int32_t version) const;

    // What scores the question's answers, as the session window edits it: taken and put back
    // whole (putting it back forgets the stored scores).
    struct Scoring
    {
        std::vector<double> points;
        std::int32_t correct = 0;
        QString correctAnswers;
        LabelTable responsePoints;
        bool operator==(const Scoring &other) const
        {
            return points == other.points && correct == other.correct && correctAnswers == other.correctAnswers
                   && responsePoints.entries() == other.responsePoints.entries();
        }
    };
    Scoring scoring() const { return {Points, mCorrectAnswer, mqCorrectAnswer, responsePoints}; }
    void setScoring(const Scoring &scoring);

private:
    double anyChoicePoints() const { return m_context->anyChoicePoints(); }
    double correctChoicePoints() const { return m_context->correctChoicePoints(); }

    session::SessionContext *m_context;
    std::int32_t mCorrectAnswer = 0;
    QString mqCorrectAnswer;
};

} // namespace gradebook
