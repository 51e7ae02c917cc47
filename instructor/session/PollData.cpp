/*
 * Turns a question name such as "text|type|digits" into a poll, takes in votes while it runs and
 * scores them. Single, repeated and replayed votes all go through recordAnswers, which extends the
 * raw log, updates the remote's one record in Participants and keeps Counts, CountsForCharts and
 * m_chartCounted in step. Choice questions are scored from Points, typed ones from
 * CorrectAnswersV2 and the marked bins. A score is stored in the record when the vote is taken,
 * and score() prefers it to a fresh calculation, so later changes of Points do not show there
 * while it is held.
 */
#include "instructor/session/PollData.h"

#include "instructor/session/Lecture.h"

#include "common/base/MoreStringStuff.h"
#include "common/session/WebAnswering.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace instructor {

namespace {

// One label style serves reading votes and writing labels, so the choice a vote is recorded under
// is the one voteCount looks for.
const MoreStringStuff::VoteLabelStyle kLabels = MoreStringStuff::VoteLabelStyle::instructor();

std::int32_t choiceNumber(const QString &vote)
{
    return MoreStringStuff::VoteNumber(vote, kLabels);
}

// to = from, without a call: a reader makes many such copies of a few shared texts.
[[gnu::always_inline]] inline void assign(QString &to, const QString &from)
{
    // QString shares its text, so the copy only adds a reference. After the swap the old text of
    // `to` sits in `copy` and is released at the end of the scope.
    QString copy(from);
    to.swap(copy);
}

} // namespace

// ---- building -----------------------------------------------------------------------------

PollData::PollData(InstructorContext &context, const QString &nameText, const QString &)
    : m_context(&context)
{
    const auto limit = context.setting(QStringLiteral("MaxUniqueVotesWhilePolling"));
    // A missing or non-numeric setting leaves the member's default of 1500 standing.
    if (limit && fw::isNumeric(fw::trim(*limit)))
        MaxUniqueVotesToAllowCalculations = fw::toInt32(fw::val(fw::trim(*limit)));

    QString name = nameText;
    const int firstBar = int(name.indexOf(QLatin1Char('|')));
    if (firstBar >= 0) {
        const int secondBar = int(name.indexOf(QLatin1Char('|'), firstBar + 1));
        // Digits count only after a second bar: "Capital|AN|8" gives SignificantDigits 8, while
        // "Capital|AN" or non-numeric digits leave it at -1, which headerFigures() reads as 16.
        if (secondBar >= 0) {
            const QString digits = name.mid(secondBar + 1);
            if (fw::isNumeric(digits))
                SignificantDigits = fw::toInt32(fw::val(digits));
        }
    }
    // The type is looked for in the whole name, so this must come before the name is cut at its
    // first bar. The tests run in order and the first match wins; with no match PollType stays
    // empty, which counts as multiple choice.
    const QString upperName = fw::upper(name);
    if (upperName.contains(QStringLiteral("|AN")))
        PollType = QStringLiteral("Alpha");
    else if (upperName.contains(QStringLiteral("|NU")))
        PollType = QStringLiteral("Numeric");
    else if (upperName.contains(QStringLiteral("|MC")))
        PollType = QStringLiteral("Multiple");
    if (firstBar >= 0)
        name = name.left(firstBar);

    // The counter moves on for named questions too, so an unnamed one is numbered by its place
    // among them all. It stops at the largest value, since going past it would overflow a signed
    // integer.
    if (context.intQuestionCounter < std::numeric_limits<std::int32_t>::max())
        ++context.intQuestionCounter;
    if (fw::trim(name).isEmpty())
        name = QStringLiteral("Question ") + QString::number(context.intQuestionCounter);
    Name = name;

    showAnswer = fw::upper(context.settingText(QStringLiteral("ShowCorrectAnswer"), QStringLiteral("TRUE")))
                 == QStringLiteral("TRUE");
}

bool PollData::isAlpha() const
{
    return fw::equals(fw::trim(PollType), QStringLiteral("Alpha"));
}

bool PollData::isNumeric() const
{
    return fw::equals(fw::trim(PollType), QStringLiteral("Numeric"));
}

session::AnswerKind PollData::answerKind() const
{
    if (isAlpha())
        return session::AnswerKind::Alphanumeric;
    if (isNumeric())
        return session::AnswerKind::Numeric;
    return session::AnswerKind::Choice;
}

PollData::ScoringState PollData::scoringState() const
{
    // headerFigures() is stored rather than SignificantDigits, so a change from -1 to 16 is no
    // change of state.
    return {mCorrectAnswer, Points, CorrectAnswersV2, CorrectAnswersV2Points, headerFigures()};
}

// The pointer refers into fileRows and lasts only until that is reset or replaced. Dropping is
// final: setting the scoring back to its earlier values does not bring the rows back.
const PollData::FileRows *PollData::rowsToWrite()
{
    if (fileRows && (isMultipleChoice() || fileRows->takenWith != scoringState()))
        fileRows.reset();
    return fileRows ? &*fileRows : nullptr;
}

std::optional<QHash<fw::CaseBlindText, std::int32_t>> PollData::rowCounts() const
{
    // An empty countsOfVotes equals no number, so rows taken without a vote count are counted
    // afresh.
    if (fileRows && fileRows->countsOfVotes == rawVoteCount())
        return std::nullopt;
    const session::AnswerKind kind = answerKind();
    const std::int32_t figures = headerFigures();
    QHash<fw::CaseBlindText, std::int32_t> counts;
    for (const session::VoteRecord &record : Participants) {
        // One anonymous marker among the records gives up the whole count, because the group that
        // answer belongs to can no longer be told.
        if (session::isAnonymousAnswer(record.vote))
            return std::nullopt;
        ++counts[fw::CaseBlindText{session::rowLabel(session::answerGroup(kind, figures, record.vote))}];
    }
    return counts;
}

// ---- lifecycle ----------------------------------------------------------------------------

void PollData::start()
{
    // Outside a self-paced test only this poll is stamped. StartTicks matters beyond display:
    // recordAnswers measures the time of a "now" vote from it.
    if (!m_context->blnSelfPacedRunning) {
        StartDate = fw::Date::now();
        StartTicks = fw::Clock::instance().ticks();
        return;
    }
    Lecture *session = m_context->currentSession ? m_context->currentSession(true) : nullptr;
    if (!session)
        return;
    // Every question of the test starts now; polls before it keep their times.
    for (int i = session->selfPacedFirstPoll(); i < session->pollCount(); ++i) {
        PollData *poll = session->poll(i);
        poll->StartDate = fw::Date::now();
        poll->StartTicks = fw::Clock::instance().ticks();
    }
}

void PollData::stop()
{
    m_context->SleepTime = 20;
    StopDate = fw::Date::now();
}

// Points must keep at least six entries, because indexes 1 to 5 are written here without a check;
// only `v` itself is checked. Scores already stored in the records are left as they are.
void PollData::setCorrectAnswer(std::int32_t v)
{
    const bool inRange = v >= 0 && v < std::int32_t(Points.size());
    if (AnonymousPolling) {
        for (int i = 1; i <= 5; ++i)
            Points[size_t(i)] = 0;
        if (inRange)
            Points[size_t(v)] = 0;
    } else if (inRange && Points[size_t(v)] == 0) {
        Points[size_t(v)] = correctChoicePoints();
    }
    if (v == 0) {
        for (int i = 1; i <= 5; ++i)
            Points[size_t(i)] = 0;
    }
    mCorrectAnswer = v;
}

double PollData::maximumPoints() const
{
    // Starting from 0 means a question with no positive points gives 0. Entries 0 and 6 of Points
    // are not looked at.
    double best = 0;
    for (int i = 1; i <= 5; ++i)
        best = std::max(best, Points[size_t(i)]);
    return best;
}

// ---- recording ----------------------------------------------------------------------------

bool PollData::chartsCountEveryone() const
{
    // Only the text "FALSE", in either case and with blanks around it ignored, turns the filter
    // off; any other value restricts the charts to registered voters.
    return fw::upper(fw::trim(m_context->settingText(QStringLiteral("OnlyRegistered"), QStringLiteral("FALSE"))))
           == QStringLiteral("FALSE");
}

bool PollData::registrationFilterPasses(const QString &remote) const
{
    // The student is looked up only when the filter is on, which spares a lookup per vote
    // otherwise.
    return chartsCountEveryone() || !m_context->studentOfVoter(remote).isEmpty();
}

void PollData::recordVote(const QString &vote, const QString &remote, double time, std::int32_t tries,
                          std::int32_t version)
{
    // The answer only points at the caller's text, which is enough because recordAnswers copies
    // what it keeps before returning.
    const Replayed answer{&vote, choiceNumber(vote), time, 1};
    int counted = -1;
    const fw::CaseBlindText key = fw::caseBlindKey(remote);
    recordAnswers({key}, &answer, 1, tries, version, recording(), counted);
}

void PollData::recordVotes(const QString &vote, const QString &remote, double time, std::int32_t times,
                           std::int32_t version)
{
    if (times <= 0)
        return;
    const Replayed answer{&vote, choiceNumber(vote), time, times};
    int counted = -1;
    const fw::CaseBlindText key = fw::caseBlindKey(remote);
    // With tries -1 the record's count grows by `times`: three repeats of one vote add three log
    // lines and three tries, yet one vote in Counts.
    recordAnswers({key}, &answer, 1, -1, version, recording(), counted);
}

session::VoteRecord *PollData::replayVotes(const fw::CaseBlindText &remote, const Replayed *answers, int count,
                                           const Recording &how, int &counted)
{
    return recordAnswers({remote}, answers, count, -1, 0, how, counted);
}

// When `known` is set the table is not searched and a record is added outright, so the caller must
// be sure that the remote has none.
session::VoteRecord *PollData::replayVotes(const ReplayedRemote &remote, const Replayed *answers, int count,
                                           const Recording &how, int &counted)
{
    return recordAnswers(remote, answers, count, -1, 0, how, counted);
}

// Both logs must change pool together: recordAnswers appends remotes and votes by their numbers in
// one common pool, and a number from another pool would name a different text.
void PollData::useTexts(const std::shared_ptr<session::TextPool> &pool)
{
    Remote.usePool(pool);
    Vote.usePool(pool);
}

// Returns null when no answer was taken. The caller passes the same `counted` again for the same
// remote, so that the registration question is asked at most once.
session::VoteRecord *PollData::recordAnswers(const ReplayedRemote &replayed, const Replayed *answers, int count,
                                             std::int32_t tries, std::int32_t version, const Recording &how,
                                             int &counted)
{
    const fw::CaseBlindText &remote = replayed.key;
    // Each answer given again takes back what the answer before it counted and counts itself:
    // the counts come out as after its first time, and each repeat only adds its try and its
    // line of the raw log. What one answer leaves for the next (the record, its choice, the
    // remote's chart count) is carried here rather than looked up again, and the record's
    // latest answer and the chart count's memory are written once at the end.
    session::VoteRecord *record = nullptr;
    const Replayed *latest = nullptr; // the last answer taken
    double latestTime = 0;
    std::int32_t recordChoice = -1; // the choice of the record's vote, once known
    std::int32_t chart = 0;         // the remote's entry in m_chartCounted (0: none), once known
    bool chartKnown = false;
    bool chartChanged = false;
    for (int a = 0; a < count; ++a) {
        const Replayed &answer = answers[a];
        const QString &vote = *answer.vote;
        const std::int32_t choice = answer.choice;
        double time = answer.time;
        // For example, 90 ticks after StartTicks are recorded as 1.5.
        if (time < 0)
            time = double(fw::Clock::instance().ticks() - StartTicks) / 60.0;
        // Logging comes before the choice is checked, so a refused answer still shows in the raw
        // log and in rawVoteCount(). Remote, Vote and Time must grow by the same number, since an
        // index stands for the same vote in all three.
        if (answer.times > 0) {
            if (replayed.pooled >= 0 && answer.pooled >= 0) {
                Remote.appendId(replayed.pooled, answer.times);
                Vote.appendId(answer.pooled, answer.times);
            } else {
                Remote.append(remote.text, session::TextPool::hashOf(remote.text), answer.times);
                Vote.append(vote, session::TextPool::hashOf(vote), answer.times);
            }
            if (answer.times == 1)
                Time.push_back(time);
            else
                Time.insert(Time.end(), size_t(answer.times), time);
        }
        // A live choice question refuses anything outside 1 to 6. A self-paced one (key 0 or more)
        // takes it, so the remote gets a record, but nothing is added to the counts.
        if (how.multiple && key < 0 && (choice < 1 || choice > 6))
            continue;

        bool added = false;
        if (!record && replayed.known) {
            record = &Participants.addNew(remote);
            assign(record->firstVote, vote);
            record->firstTime = time;
            record->nTries = 0;
            added = true;
        } else if (!record) {
            std::tie(record, added) = Participants.findOrAddFirstVote(remote, vote, time, 0);
        }
        // A remote counts once, so a change from choice 2 to 4 lowers Counts[2] here and raises
        // Counts[4] below. A record just added has counted nothing yet. record->vote is written
        // only after the loop, so from the second answer on recordChoice holds the previous
        // choice.
        if (!added && how.multiple) {
            const std::int32_t previous = recordChoice >= 0 ? recordChoice : choiceNumber(record->vote);
            if (previous >= 1 && previous <= 5)
                --Counts[size_t(previous)];
            // Take back exactly what the earlier vote added to the chart counts.
            if (!chartKnown)
                chart = m_chartCounted.value(remote, 0);
            // The remembered choice is used instead of asking the filter again, because
            // registration may have changed: a vote that was left out while the remote was
            // unregistered must not be subtracted now.
            if (chart >= 1 && chart <= 5)
                --CountsForCharts[size_t(chart)];
            chart = 0;
            chartKnown = chartChanged = true;
        }

        latest = &answer;
        latestTime = time;
        recordChoice = choice;
        // A version already on the record stays; later answers do not replace it.
        if (m_context->blnSelfPacedRunning && !record->version)
            record->version = version;
        if (tries == -1) {
            // The sum is made in 64 bits and then capped, so a huge `times` cannot overflow the
            // counter.
            record->nTries = std::int32_t(std::min<std::int64_t>(std::int64_t(record->nTries) + answer.times,
                                                                 std::numeric_limits<std::int32_t>::max()));
        } else {
            record->nTries = tries;
        }

        // Choice 6 is accepted and gets a record, but has no place in the six-entry count lists,
        // whose indexes 1 to 5 are the choices.
        if (how.multiple && choice >= 1 && choice <= 5) {
            ++Counts[size_t(choice)];
            if (counted < 0)
                counted = registrationFilterPasses(remote.text) ? 1 : 0;
            if (counted) {
                ++CountsForCharts[size_t(choice)];
                chart = choice;
                chartKnown = chartChanged = true;
            }
        }
    }
    // Nothing is written when every answer was refused. The score uses Points as they stand now,
    // for the last answer taken only.
    if (latest) {
        assign(record->vote, *latest->vote);
        record->score = choiceScore(latest->choice, how);
        record->time = latestTime;
    }
    if (chartChanged) {
        // Uncounted remotes are removed rather than stored as 0; the lookup above reads a missing
        // entry as 0, so both mean the same.
        if (chart == 0)
            m_chartCounted.remove(remote);
        else
            m_chartCounted.insert(remote, chart);
    }
    return record;
}

// A vote matches by number or by letter, so voteCount(2) counts both "2" and "B". Each call walks
// all records; voteCounts() is the cheaper way to get all five.
std::int32_t PollData::voteCount(std::int32_t choice) const
{
    const QString letter = (choice >= 1 && choice <= 5) ? MoreStringStuff::VoteLabel(choice, kLabels) : QString();
    std::int32_t count = 0;
    for (const session::VoteRecord &record : Participants) {
        if (fw::toInt32(fw::val(record.vote)) == choice || (!letter.isEmpty() && fw::equals(record.vote, letter)))
            ++count;
    }
    return count;
}

std::array<std::int32_t, 6> PollData::voteCounts() const
{
    // A vote counts for at most one choice from 1 to 5: a letter reads as the number 0.
    std::array<std::int32_t, 6> counts{};
    for (const session::VoteRecord &record : Participants) {
        const QString &vote = record.vote;
        std::int32_t choice;
        if (vote.size() == 1 && vote.front().unicode() < 0x80) {
            // One character (nearly every vote): a digit is its number, a letter A to E (in
            // either case) its place, as the steps below read them; anything else is none.
            char16_t c = vote.front().unicode();
            // Upper case lies 32 below lower case in ASCII: 'c' (99) becomes 'C' (67), which gives
            // choice 3 below.
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
            if (c >= u'0' && c <= u'9')
                choice = std::int32_t(c - u'0');
            else
                choice = c >= u'A' && c <= u'E' ? std::int32_t(c - u'A' + 1) : 0;
        } else {
            // The number is tried first, and only one outside 1 to 5 leads to reading the text as
            // a label.
            choice = fw::toInt32(fw::val(vote));
            if (choice < 1 || choice > 5)
                choice = choiceNumber(vote);
        }
        // A single digit such as "7" arrives here as 7 and is dropped. Index 0 of the result
        // therefore stays 0 and does not tell how many votes were unmatched.
        if (choice > 5)
            choice = 0;
        if (choice >= 1 && choice <= 5)
            ++counts[size_t(choice)];
    }
    return counts;
}

// Asks for the student of each record whatever the "OnlyRegistered" setting says, unlike
// registrationFilterPasses.
std::int32_t PollData::uniqueVoteCountOnlyRegistered() const
{
    std::int32_t count = 0;
    for (const session::VoteRecord &record : Participants) {
        if (!m_context->studentOfVoter(record.remoteID).isEmpty())
            ++count;
    }
    return count;
}

// ---- scoring ------------------------------------------------------------------------------

double PollData::score(const QString &remote) const
{
    const session::VoteRecord *record = Participants.find(remote);
    if (!record)
        return 0;
    // A stored score wins even when it is 0; only a record without one is worked out from the
    // points.
    if (record->score)
        return *record->score;
    return scoreFromPoints(remote);
}

// Passes over the stored score, so the result follows the present points and accepted answers. A
// remote without a record gets 0.
double PollData::scoreFromPoints(const QString &remote) const
{
    const session::VoteRecord *record = Participants.find(remote);
    if (!record)
        return 0;
    if (isMultipleChoice())
        return scoreForVote(choiceNumber(record->vote));
    return scoreForVoteV2(record->vote);
}

double PollData::scoreForVote(const QString &vote) const
{
    return scoreForVote(choiceNumber(vote));
}

double PollData::scoreForVote(std::int32_t choice) const
{
    if (!isMultipleChoice())
        return 0;
    return choiceScore(choice, {true, anyChoicePoints()});
}

// With 5 points on choice 2 and 1 any-answer point, choice 2 scores 6 and a choice without points
// scores 1. Anonymous polls and choices outside the list get the any-answer points alone, and
// negative points count as none.
double PollData::choiceScore(std::int32_t choice, const Recording &how) const
{
    if (!how.multiple)
        return 0;
    const double any = how.anyPoints;
    if (AnonymousPolling || choice >= 7 || choice < 0 || choice >= std::int32_t(Points.size()))
        return any;
    const double points = Points[size_t(choice)];
    return points > 0 ? points + any : any;
}

double PollData::scoreForVoteV2(const QString &vote) const
{
    return typedScore(vote, true);
}

double PollData::scoreForVoteV2OnlyExactMarked(const QString &vote) const
{
    return typedScore(vote, false);
}

// An answer is tried against the bins marked correct first, if binPass allows it, and then against
// the accepted answers cut to `length` characters. The first match decides, even if a later
// accepted answer carries more points. No match still earns the any-answer points.
double PollData::typedScore(const QString &vote, bool binPass) const
{
    int length = 7;
    if (isAlpha()) {
        length = m_context->alphaSig() + 1;
    } else if (isNumeric()
               && fw::equals(m_context->settingTrimmed(QStringLiteral("ResultsNum")), QStringLiteral("categorized"))) {
        length = m_context->numSig() + 1;
    }
    length = std::max(length, 0);

    const double any = anyChoicePoints();
    if (AnonymousPolling)
        return any;

    // The points list may be shorter than the list of accepted answers; a missing entry reads as 0
    // and so falls back to the course's correct-choice points.
    auto pointsOf = [&](int k) {
        return k < int(CorrectAnswersV2Points.size()) ? CorrectAnswersV2Points[size_t(k)] : 0.0;
    };
    auto generalPoints = [&]() {
        const double correct = correctChoicePoints();
        return correct > 0 ? correct + any : any;
    };

    const QString answer = fw::trim(vote);
    // Lets differently written numbers share a score: if the correct bin "10" lists "10.0" as
    // equivalent and accepted answer "10" has 3 points, a vote of "10.0" earns 3 plus the
    // any-answer points. With PollingAggregatesA empty this step finds nothing.
    if (binPass && isNumeric()) {
        for (const PollingAggregates &bin : PollingAggregatesA) {
            if (!bin.boolCorrect)
                continue;
            for (const QString &equivalent : bin.EquivalentVotes) {
                if (!fw::equals(fw::trim(equivalent), answer))
                    continue;
                for (int k = 0; k < CorrectAnswersV2.size(); ++k) {
                    if (fw::equals(fw::trim(CorrectAnswersV2.at(k)), fw::trim(bin.VoteValue)) && pointsOf(k) > 0)
                        return pointsOf(k) + any;
                }
                return generalPoints();
            }
        }
    }

    // Both sides are cut alike, so at length 7 "Washington" and "Washing" are the same answer.
    const QString cut = fw::left(answer, length);
    for (int k = 0; k < CorrectAnswersV2.size(); ++k) {
        if (!fw::equals(cut, fw::left(fw::trim(CorrectAnswersV2.at(k)), length)))
            continue;
        return pointsOf(k) > 0 ? pointsOf(k) + any : generalPoints();
    }
    return any;
}

// Built from the present points, not from stored scores: three votes worth 6 and two worth 1 give
// 20. Votes outside choices 1 to 5 add nothing.
double PollData::totalScore() const
{
    if (!isMultipleChoice())
        return 0;
    double total = 0;
    for (int n = 1; n <= 5; ++n)
        total += scoreForVote(n) * voteCount(n);
    return total;
}

double PollData::averageScore() const
{
    // Divides by every remote with a record, including those whose vote is outside 1 to 5, and
    // gives 0 when nobody has voted.
    const int n = uniqueVoteCount();
    return n > 0 ? totalScore() / n : 0;
}

} // namespace instructor
