#pragma once
// The instructor program's record of one question's poll: its name and type, the raw log of
// every vote, one vote record per answering remote, the answer counts A to E kept as votes
// arrive, the points per choice and the accepted answers of typed questions, start and stop
// times, and the working values of answer aggregation and the base display.
//
// It is the sibling of the gradebook's poll over the same shared pieces (the vote record
// and its table): this one scores a choice by its points in `Points` and a typed answer by
// the accepted answers `CorrectAnswersV2`, plus the any-answer points.
#include "instructor/session/InstructorContext.h"

#include "common/session/AnswerGroups.h"
#include "common/session/VoteRecord.h"

#include "framework/core/Date.h"
#include "framework/core/Text.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace instructor {

class PollData
{
public:
    // A poll from a question name ("text|type|digits", the type "AN", "NU" or "MC"); the
    // answer typed with the question is not used.
    PollData(InstructorContext &context, const QString &name, const QString &answer);

    InstructorContext &context() const { return *m_context; }

    // ---- the record --------------------------------------------------------------------

    bool AnonymousPolling = false;
    bool bDontCalculate = false;
    std::int32_t bins = 0;
    bool boolAllWhole = true;
    bool bResumedSession = false;
    QStringList CorrectAnswersV2;
    std::vector<double> CorrectAnswersV2Points;
    std::vector<std::int32_t> Counts = std::vector<std::int32_t>(6, 0);
    std::vector<std::int32_t> CountsForCharts = std::vector<std::int32_t>(6, 0);
    std::int32_t CurrentCorrectIndexForChartInstructorRemote = -1;
    bool Deleted = false;
    std::int32_t intQuestionListIDX = -1;
    bool isDemographic = false;
    std::int32_t key = -1; // answer key of a self-paced question; -1 polled live
    QStringList LCDLastVotesDisplayed = QStringList(6);
    std::int32_t MaxUniqueVotesToAllowCalculations = 1500;
    double mean = 0;
    QString meanSTR;
    QString Name;
    std::int32_t numvotesnotdisplayed = 0;
    session::VoteTable Participants;
    std::vector<double> Points = std::vector<double>(7, 0.0); // per choice number 0..6
    std::vector<PollingAggregates> PollingAggregatesA;
    QString PollType; // "Multiple", "Numeric", "Alpha" or ""; compared without case
    QString PollTypeChartType;
    std::int32_t QuickSortEntries = 0;
    // Raw log of every vote in arrival order, from index 1 (index 0 is a placeholder). The
    // two lists share one pool of texts (see useTexts).
    session::TextLog Remote = session::TextLog(1);
    session::TextLog Vote = session::TextLog(1, Remote.pool());
    std::vector<double> Time = std::vector<double>(1, 0.0);
    bool showAnswer = false;
    bool showDemographics = false;
    std::int32_t showDemographicsNumber = 0;
    std::int32_t significantchars = 0;
    std::int32_t SignificantDigits = -1;
    double standarddeviation = 0;
    std::optional<fw::Date> StartDate;
    std::int32_t StartTicks = 0;
    std::optional<fw::Date> StopDate;

    bool isAlpha() const;
    bool isNumeric() const;
    // Neither "Alpha" nor "Numeric" (the empty type included).
    bool isMultipleChoice() const { return !isAlpha() && !isNumeric(); }
    // The type as answers are grouped into rows.
    session::AnswerKind answerKind() const;
    // The significant characters the question's header gives: its own, else 16.
    std::int32_t headerFigures() const { return SignificantDigits > 0 ? SignificantDigits : 16; }

    // ---- the rows of a typed question as the session file gave them ----------------------
    //
    // This program scores a typed answer by the accepted answers alone; the gradebook groups a
    // question's answers into rows at the header's significant characters and may give points
    // to any row. Those rows, as the file held them when it was read or when the other program
    // changed the question's scoring or figures there, are kept here and written back by each
    // save, with counts made again from the votes as the gradebook groups them, while the
    // question's scoring and figures here stay as they were when the rows were taken. A change
    // of either here lets them go, and the save writes this program's own lines.
    struct ScoringState
    {
        std::int32_t correct = 0;
        std::vector<double> points;
        QStringList accepted;
        std::vector<double> acceptedPoints;
        std::int32_t figures = 0;
        bool operator==(const ScoringState &) const = default;
    };
    ScoringState scoringState() const;
    struct FileRow
    {
        QString label;                // trimmed and upper-cased (session::rowLabel)
        QString count;                // the count cell as written, trimmed
        std::optional<double> points; // none: written blank
    };
    struct FileRows
    {
        std::vector<FileRow> rows;
        ScoringState takenWith;
        // The raw vote count when the rows' counts were this file's own count of the votes
        // held here (the file read): while it stays, the counts are written as read.
        std::optional<std::int32_t> countsOfVotes;
    };
    std::optional<FileRows> fileRows;
    // The rows to write, or none: drops rows whose scoring or figures changed here since.
    const FileRows *rowsToWrite();
    // The count of each row (by its label) from the votes held: each remote's latest answer
    // in its group; none where the counts as written stand (nothing voted since they were
    // read, or answers held only as the anonymous marker).
    std::optional<QHash<fw::CaseBlindText, std::int32_t>> rowCounts() const;

    // ---- lifecycle -----------------------------------------------------------------------

    void start();
    void stop();
    bool running() const { return StartDate.has_value() && !StopDate.has_value(); }

    std::int32_t correctAnswer() const { return mCorrectAnswer; }
    // Marks the choice (0 none, 1..6) correct and gives it the correct-choice points when it
    // has none; on an anonymous poll every choice is left without points. A value outside
    // 0..6 only changes the stored answer.
    void setCorrectAnswer(std::int32_t choice);
    double maximumPoints() const;

    // ---- recording ---------------------------------------------------------------------

    // Records one vote; a negative time means "now", tries -1 counts one more try.
    void recordVote(const QString &vote, const QString &remote, double time, std::int32_t tries,
                    std::int32_t version);
    // The same vote recorded `times` times over, each counting one more try, as that many
    // calls of recordVote would.
    void recordVotes(const QString &vote, const QString &remote, double time, std::int32_t times,
                     std::int32_t version);
    // What recording a vote takes from the poll and the course, read once for many votes.
    struct Recording
    {
        bool multiple = false; // isMultipleChoice()
        double anyPoints = 0;  // the course's any-answer points
    };
    Recording recording() const
    {
        const bool multiple = isMultipleChoice();
        return {multiple, multiple ? anyChoicePoints() : 0};
    }
    // One answer of a replay: its text, its choice number (MoreStringStuff::VoteNumber of the
    // text in this program's labels), its time, and how many times it was given.
    struct Replayed
    {
        const QString *vote = nullptr;
        std::int32_t choice = 0;
        double time = 0;
        std::int32_t times = 1;
        std::int32_t pooled = -1; // the text's number in the raw log's pool, when known
    };
    // A remote to replay: its key (hash computed once), its number in the raw log's pool
    // (-1: not known), and whether the caller knows it has no record in the poll yet.
    struct ReplayedRemote
    {
        const fw::CaseBlindText &key;
        std::int32_t pooled = -1;
        bool known = false; // has no record yet
    };
    // A remote's answers in order, each time given counting one more try: the same state as
    // that many recordVote calls (tries -1, version 0), with one lookup of the remote, whose
    // key carries its hash. `counted` caches whether the remote passes the registration filter
    // of the chart counts (-1: not asked yet; asked here when needed). The remote's record,
    // or none when no answer was taken.
    session::VoteRecord *replayVotes(const fw::CaseBlindText &remote, const Replayed *answers, int count,
                                     const Recording &how, int &counted);
    session::VoteRecord *replayVotes(const ReplayedRemote &remote, const Replayed *answers, int count,
                                     const Recording &how, int &counted);
    // Keeps the raw log's texts in the pool given (a reader shares one among the polls).
    void useTexts(const std::shared_ptr<session::TextPool> &pool);
    // Whether the remote's votes go into the chart counts (all do unless "OnlyRegistered"
    // says otherwise).
    bool countsForCharts(const QString &remote) const { return registrationFilterPasses(remote); }
    // Whether every remote's votes go into the chart counts (the filter is off), read once for
    // many remotes.
    bool chartsCountEveryone() const;
    // Makes room for the votes of that many more remotes, and that many more lines of the raw
    // log (a reader knows how many follow).
    void reserveVotes(int remotes, qsizetype logged)
    {
        Participants.reserve(remotes);
        if (isMultipleChoice())
            m_chartCounted.reserve(m_chartCounted.size() + std::max(remotes, 0));
        Remote.reserve(Remote.size() + logged);
        Vote.reserve(Vote.size() + logged);
        Time.reserve(Time.size() + size_t(std::max<qsizetype>(logged, 0)));
    }
    void reserveVotes(int remotes) { reserveVotes(remotes, remotes); }
    void resetScores() { Participants.resetScores(); }
    void setNumTries(const QString &remote, std::int32_t tries) { Participants.setNumTries(remote, tries); }
    void setScore(const QString &remote, double score) { Participants.setScore(remote, score); }
    std::int32_t voteCount(std::int32_t choice) const;
    // voteCount of the choices 1 to 5 (at their index) in one pass over the records.
    std::array<std::int32_t, 6> voteCounts() const;
    std::int32_t uniqueVoteCountOnlyRegistered() const;
    std::int32_t rawVoteCount() const { return std::int32_t(Remote.size()) - 1; }
    std::int32_t uniqueVoteCount() const { return Participants.count(); }

    // ---- scoring -----------------------------------------------------------------------

    double score(const QString &remote) const;
    double scoreFromPoints(const QString &remote) const;
    double scoreForVote(std::int32_t choice) const;
    double scoreForVote(const QString &vote) const;
    double scoreForVoteV2(const QString &vote) const;
    double scoreForVoteV2OnlyExactMarked(const QString &vote) const;
    double totalScore() const;
    double averageScore() const;

    // ---- the base station's display ----------------------------------------------------

    // The rotating display of a running typed poll (lines in the context's lcdLine1/2).
    void SetLCDDisplayString();
    // The most popular answer when the poll stops.
    void SetLCDDisplayStringSetToMostPopularVoteOnPollingStop();
    // The self-paced test's average completion.
    void SetLCDDisplayStringProcessDataandDisplay();

private:
    double anyChoicePoints() const { return m_context->anyChoicePoints(); }
    double correctChoicePoints() const { return m_context->correctChoicePoints(); }
    bool registrationFilterPasses(const QString &remote) const;
    session::VoteRecord *recordAnswers(const ReplayedRemote &remote, const Replayed *answers, int count,
                                       std::int32_t tries, std::int32_t version, const Recording &how,
                                       int &counted);
    // scoreForVote(choice) with the poll's type and the any-answer points as read before.
    double choiceScore(std::int32_t choice, const Recording &how) const;
    double typedScore(const QString &vote, bool binPass) const;
    // The answer's character limit and the value text after it on the display.
    void displayLimitAndValue(std::int32_t count, std::int32_t percentage, int &limit,
                              QString &value) const;

    InstructorContext *m_context;
    std::int32_t mCorrectAnswer = 0;
    // Per remote (case key), the choice its latest vote added to CountsForCharts (0: none),
    // so that a repeated vote takes back exactly what was counted.
    QHash<fw::CaseBlindText, std::int32_t> m_chartCounted;
};

// The display line of an answer: cut to the limit, 9 characters and "..." when longer,
// blanks, then the value text at the right of a 16-character line.
QString baseDisplayAnswerLine(const QString &answer, int limit, const QString &value);

} // namespace instructor
