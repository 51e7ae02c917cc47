/*
 * Parses one poll's heading, takes in its votes and works out its scores. A vote goes two ways in
 * recordVotes: into a raw log of three columns kept in step (remote, vote, time), and into a
 * record per remote that holds the latest vote, its score and the number of tries. Counts per
 * answer stand apart from both: groupAnswers rebuilds them from the records and recordCount adds
 * to them one at a time, so totalScore and averageScore follow a new vote only after one of these
 * has run. Points are looked up by answer text in a LabelTable, which keeps each value both as
 * text and as a number.
 */
#include "common/session/PollData.h"

#include "common/session/Lecture.h"
#include "common/session/SelfPaced.h"
#include "common/session/WebAnswering.h"

#include "common/base/MoreStringStuff.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gradebook {

namespace {

// The answer-key version named by the text after the bar: a whole number from 0 to the
// bound, or -1.
int acceptedVersion(const QString &text)
{
    const QString trimmed = fw::trim(text);
    if (!fw::isNumeric(trimmed))
        return -1;
    // Both bounds are checked before the conversion to int, so the cast cannot overflow; "2.5" and
    // "-3" both end as -1.
    const double value = fw::val(trimmed);
    if (value < 0 || value > session::kMaxAnswerKeyVersion || value != std::floor(value))
        return -1;
    return int(value);
}

} // namespace

// ---- LabelTable ---------------------------------------------------------------------------

const QString *LabelTable::find(const QString &label) const
{
    const int *position = m_index.find(label);
    if (!position)
        return nullptr;
    // Increments leave the text behind the number, so the waiting texts are written before one is
    // handed out. The pointer goes into the entries and must not be kept across a call that adds a
    // label.
    writeCounts();
    return &m_entries[size_t(*position)].second;
}

// Brings the texts of all waiting counts up to their numbers. It is const because the visible
// value does not change, only when its text is made.
void LabelTable::writeCounts() const
{
    for (const int position : m_unwritten) {
        m_entries[size_t(position)].second = fw::str(m_numbers[size_t(position)]);
        // Without this reset the next increment would take the position for one already queued,
        // and its text would stay old.
        m_isUnwritten[size_t(position)] = 0;
    }
    m_unwritten.clear();
}

double LabelTable::number(const QString &label) const
{
    // A missing label gives 0, just as a label worth 0 does; callers that must tell them apart ask
    // contains first.
    const int *position = m_index.find(label);
    return position ? m_numbers[size_t(*position)] : 0.0;
}

bool LabelTable::increment(const QString &label)
{
    const int *position = m_index.find(label);
    if (!position)
        return false;
    incrementAt(*position);
    return true;
}

void LabelTable::incrementAt(int position)
{
    const size_t at = size_t(position);
    // A whole count goes up by one and its text is written when next asked for (the text
    // of a whole number reads back as that number).
    const double current = m_numbers[at];
    // Only whole numbers below 1e9 in size take the quick way; a count of 1.5 goes through its
    // text below.
    if (current == std::floor(current) && std::fabs(current) < 1e9) {
        // The flags are not grown when a label is added, so they catch up here before they are
        // indexed.
        if (m_isUnwritten.size() < m_entries.size())
            m_isUnwritten.resize(m_entries.size(), 0);
        // The flag puts a position on the waiting list once, however many increments come before
        // the next writeCounts.
        if (!m_isUnwritten[at]) {
            m_isUnwritten[at] = 1;
            m_unwritten.push_back(int(at));
        }
        m_numbers[at] = current + 1;
        return;
    }
    // Clears the waiting list first, so this entry is not still queued when its text is written
    // directly.
    writeCounts();
    QString &value = m_entries[at].second;
    value = fw::str(current + 1);
    // The number is read back from the text just written, so both agree even where the text
    // rounds.
    m_numbers[at] = fw::val(value);
}

void LabelTable::incrementAt(int position, int times)
{
    const double current = m_numbers[size_t(position)];
    // A whole count that stays below the limit of the one-by-one rule goes up in one step.
    if (times > 1 && current == std::floor(current) && std::fabs(current) + times < 1e9) {
        // The first step queues the text for writing, and the rest is added to the number alone: a
        // count of 4 with 3 times goes to 5, then to 7.
        incrementAt(position);
        m_numbers[size_t(position)] += times - 1;
        return;
    }
    for (; times > 0; --times)
        incrementAt(position);
}

int LabelTable::add(const QString &label, const QString &value)
{
    // The caller must know that the label is new, as it is not looked up here. The entry and its
    // number are appended together because one position indexes both lists.
    const int position = int(m_entries.size());
    m_index.insert(label, position);
    m_entries.emplace_back(label, value);
    m_numbers.push_back(fw::val(value));
    return position;
}

void LabelTable::set(const QString &label, const QString &value)
{
    const auto [position, added] = m_index.insert(label, int(m_entries.size()));
    if (!added) {
        // If this label were still waiting, a later writeCounts would replace the given text with
        // the number's own form, turning "1.50" into whatever fw::str makes of 1.5.
        writeCounts();
        m_entries[size_t(position)].second = value;
        m_numbers[size_t(position)] = fw::val(value);
        return;
    }
    m_entries.emplace_back(label, value);
    m_numbers.push_back(fw::val(value));
}

void LabelTable::set(const QString &label, double value)
{
    set(label, fw::str(value));
}

// ---- building -----------------------------------------------------------------------------

PollData::PollData(session::SessionContext &context, const QString &header, const QString &correct)
    : m_context(&context)
{
    // The name comes first and the marks follow in any order; when two set the same field, the
    // later one wins. "Q1|AN|4" gives the name Q1, the type AN and 4 significant characters.
    const QStringList parts = fw::splitExact(header, QStringLiteral("|"));
    Name = fw::trim(parts.value(0));
    for (int i = 1; i < parts.size(); ++i) {
        const QString part = fw::upper(fw::trim(parts.at(i)));
        if (part == QStringLiteral("YY")) {
            Deleted = true;
        } else if (part == QStringLiteral("AP")) {
            AnonymousPolling = true;
        } else if (part == QStringLiteral("AN")) {
            qType = QStringLiteral("AN");
        } else if (part == QStringLiteral("NU")) {
            qType = QStringLiteral("NU");
        } else if (part == QStringLiteral("MC")) {
            qType = QStringLiteral("MC");
            for (const char *label : {"A", "B", "C", "D", "E"})
                context.uniqueResponses.add(QString::fromLatin1(label));
        } else if (part == QStringLiteral("SPP")) {
            bThisIsSelfPaced_ForReports = true;
        } else if (fw::isNumeric(part)) {
            qSigChars = fw::toInt32(fw::val(part));
        } else if (fw::contains(part, QStringLiteral("key*"))) {
            const QString rest = fw::trim(fw::replace(part, QStringLiteral("key*"), QString()));
            if (fw::isNumeric(rest))
                key = fw::toInt32(fw::val(rest));
        }
    }
    // Slots 1 to 5 get their base value before setCorrectAnswer below, which raises the correct
    // one; the other way round this loop would wipe out the raise.
    const double any = anyChoicePoints();
    for (int i = 1; i <= 5; ++i)
        Points[size_t(i)] = any;
    setQCorrectAnswer(correct);
    setCorrectAnswer(MoreStringStuff::VoteNumber(correct));
}

// ---- recording ----------------------------------------------------------------------------

int PollData::positionInTest() const
{
    // Counts from the first poll that shares this key: if key 2 begins at index 3 and this poll is
    // number 5, its position in the test is 2.
    if (!Parent)
        return 0;
    // The first poll with this key stands at or before this one.
    const int last = questionid >= 0 ? std::min(questionid, Parent->pollCount() - 1) : Parent->pollCount() - 1;
    for (int i = 0; i <= last; ++i) {
        if (const PollData *poll = Parent->poll(i); poll && poll->key == key)
            return questionid - i;
    }
    return 0;
}

void PollData::recordVote(const QString &voteText, const QString &remote, double time)
{
    recordVotes(voteText, remote, time, 1);
}

void PollData::recordVotes(const QString &voteText, const QString &remote, double time, int times)
{
    if (times <= 0)
        return;
    // A blank vote is not recorded at all; it only sounds the beep, if there is one, once for each
    // time.
    if (QStringView(voteText).trimmed().isEmpty()) {
        for (int i = 0; i < times && m_context->beep; ++i)
            m_context->beep();
        return;
    }
    // A negative time means now, measured from the StartTicks that start() sets: 90 ticks give
    // 1.5.
    const double t = time < 0 ? double(fw::ticks() - StartTicks) / 60.0 : time;
    // The log takes the text as it came in, one entry per vote, and its three columns must grow by
    // the same number because remove walks them by one index.
    Remote.append(remote, session::TextPool::hashOf(remote), times);
    Vote.append(voteText, session::TextPool::hashOf(voteText), times);
    Time.insert(Time.end(), size_t(times), t);

    // The record keeps the raw log's copy of the answer: the records of one answer share its
    // characters, as the records of a session read from its file do.
    QString vote = Vote.back();
    std::optional<int> version;
    const int bar = int(voteText.indexOf(QLatin1Char('|')));
    if (bar >= 0) {
        bThisIsSelfPaced = true;
        const int accepted = acceptedVersion(voteText.mid(bar + 1));
        // The answer is rewritten in one form, so "B | 2" becomes "B|2". A version that is not
        // accepted becomes -1, as in "B|-1", and leaves the record's version as it was.
        vote = fw::trim(voteText.left(bar)) + QLatin1Char('|') + QString::number(accepted);
        if (accepted >= 0) {
            version = accepted;
            // Prepare the answer slot of this question in the answer key, when the session
            // has a self-paced test with this question's answer key.
            if (Parent && Parent->SelfPacedObject && key >= 0
                && key < int(Parent->SelfPacedObject->AnswerKeyFiles.size())) {
                Parent->SelfPacedObject->AnswerKeyFiles[size_t(key)].InitAnswer(accepted, positionInTest());
            }
        }
    }

    // Each vote after the remote's first counts one more try, up to the largest count.
    const auto [record, added] = Participants.findOrAddFirstVote(remote, vote, t, 1);
    // A new record already counts its first vote: 3 votes at once give 1 + 2 tries, and 2 more
    // later give 5. The sum is made in 64 bits so that it can be capped rather than overflow.
    const int more = added ? times - 1 : times;
    record->nTries = int(std::min<std::int64_t>(std::int64_t(record->nTries) + more,
                                                std::numeric_limits<std::int32_t>::max()));
    if (version)
        record->version = version;
    record->vote = vote;
    // The score is fixed from the points in force now; later changes to responsePoints do not
    // reach it by themselves.
    record->score = getPointsFromVote(vote);
    record->time = t;
    m_context->uniqueResponses.add(vote);
}

session::AnswerKind PollData::answerKind() const
{
    const QStringView type = QStringView(qType).trimmed();
    if (type.compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0)
        return session::AnswerKind::Numeric;
    if (type.compare(QLatin1String("AN"), Qt::CaseInsensitive) == 0)
        return session::AnswerKind::Alphanumeric;
    // Every other type counts as a choice, an empty one included.
    return session::AnswerKind::Choice;
}

QString PollData::countLabel(const QString &labelText, LabelShape shape) const
{
    if (shape == LabelShape::Grouping)
        return session::answerGroup(answerKind(), qSigChars, labelText);
    QString label = labelText;
    if (!session::isAnonymousAnswer(label)) {
        // The type compared case-blind in place (no letter but n, u and a folds to them).
        const QStringView type = QStringView(qType).trimmed();
        if (type.compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0) {
            // The gradebook shapes no numbers: the shaping gives the label back unchanged.
            const QString shaped = label;
            if (shaped.size() <= 8)
                label = fw::trim(shaped);
        } else if (type.compare(QLatin1String("AN"), Qt::CaseInsensitive) == 0) {
            // The cut comes before the trim, so a leading blank uses up a character: with 4
            // significant characters " Paris" becomes "Par", while "Paris" becomes "Pari".
            label = fw::left(label, qSigChars);
        }
    }
    return fw::trim(label);
}

void PollData::groupAnswers()
{
    if (AnonymousPolling)
        return;
    // The counts are made anew from each remote's latest vote, so calling this again does not
    // count anyone twice. Votes A, B, A give A 2 and B 1.
    responseCounts.clear();
    for (const session::VoteRecord &record : Participants) {
        const QString label = countLabel(record.vote, LabelShape::Grouping);
        if (!responseCounts.increment(label))
            responseCounts.set(label, QStringLiteral("1"));
    }
    // Each group is an answer label of the program, as the groups of a session read from its
    // file are: the session file writes its line (its count, and the points that its row
    // takes), whatever significant figures made it.
    for (const auto &entry : responseCounts.entries())
        m_context->uniqueResponses.add(entry.first);
}

void PollData::recordCount(const QString &labelText)
{
    if (AnonymousPolling)
        return;
    const QString stored = countLabel(labelText);
    // Each counted answer also gets a row in the points table, at 0 unless it has one; points
    // already set are kept.
    if (!responsePoints.contains(stored))
        responsePoints.set(stored, QStringLiteral("0"));
    if (!responseCounts.increment(stored))
        responseCounts.set(stored, QStringLiteral("1"));
    m_context->uniqueResponses.add(stored);
    if (iTotalVotes < std::numeric_limits<std::int32_t>::max())
        ++iTotalVotes;
}

void PollData::remove(const QString &remote)
{
    remove(QStringList{remote});
}

void PollData::remove(const QStringList &remotes)
{
    // Collects the remotes that had a record. A remote listed twice is not found the second time,
    // so its answer is taken off the counts once.
    session::CaseBlindIndex removed;
    for (const QString &remote : remotes) {
        const session::VoteRecord *record = Participants.find(remote);
        if (!record)
            continue;
        // An answer that reads as the number 7 leaves the counts alone, and a count is not lowered
        // once it has reached 0.
        if (fw::toInt32(fw::val(record->vote)) != 7) {
            const QString answer = record->vote;
            if (const QString *count = responseCounts.find(answer); count && fw::val(*count) > 0)
                responseCounts.set(answer, fw::str(fw::val(*count) - 1));
        }
        // Removal comes after the last use of the record pointer.
        Participants.remove(remote);
        removed.insert(remote, 1);
    }
    if (removed.empty())
        return;
    // The raw log is closed up in one pass.
    qsizetype kept = 0;
    // Entries that stay slide down over the gaps in their old order: removing r2 from r1, r2, r1,
    // r3 moves entries 2 and 3 to 1 and 2, and the columns are then cut to 3.
    for (qsizetype i = 0; i < Remote.size(); ++i) {
        if (removed.contains(Remote.at(i)))
            continue;
        if (kept != i) {
            Remote.moveEntry(i, kept);
            Vote.moveEntry(i, kept);
            Time[size_t(kept)] = Time[size_t(i)];
        }
        ++kept;
    }
    Remote.resize(kept);
    Vote.resize(kept);
    Time.resize(size_t(kept));
}

void PollData::squeezeVotes()
{
    Participants.squeeze();
    Remote.squeeze();
    Vote.squeeze();
    Time.shrink_to_fit();
}

void PollData::useTexts(const std::shared_ptr<session::TextPool> &pool)
{
    Remote.usePool(pool);
    Vote.usePool(pool);
}

void PollData::start()
{
    StartDate = fw::Date::now();
    StartTicks = fw::ticks();
}

void PollData::stop()
{
    StopDate = fw::Date::now();
}

std::int32_t PollData::voteCount(const QString &label) const
{
    const QString wanted = fw::trim(label);
    std::int32_t count = 0;
    for (const auto &record : Participants) {
        // Goes by the records, so a remote that voted several times counts once, with its latest
        // vote.
        if (fw::equals(fw::trim(record.vote), wanted))
            ++count;
    }
    return count;
}

std::int32_t PollData::voteCount_old(std::int32_t choice) const
{
    std::int32_t count = 0;
    for (const auto &record : Participants) {
        if (fw::toInt32(fw::val(record.vote)) == choice)
            ++count;
    }
    return count;
}

QString PollData::voteForRemote(const QString &remote) const
{
    const session::VoteRecord *record = Participants.find(remote);
    return record ? record->vote : QString();
}

// ---- scoring ------------------------------------------------------------------------------

void PollData::setCorrectAnswer(std::int32_t choice)
{
    const double any = anyChoicePoints();
    // Takes the extra points off the former correct choice first. With 1 point for any choice and
    // 5 for the correct one, a change from 2 to 3 puts slot 2 back to 1 and slot 3 up to 6.
    if (mCorrectAnswer > 0 && mCorrectAnswer < int(Points.size()))
        Points[size_t(mCorrectAnswer)] = any;
    if (choice >= 0 && choice < int(Points.size()))
        Points[size_t(choice)] = any + correctChoicePoints();
    mCorrectAnswer = choice;
}

void PollData::setQCorrectAnswer(const QString &answers)
{
    for (const QString &part : fw::splitExact(answers, QStringLiteral("|"))) {
        const QString trimmed = fw::trim(part);
        if (!trimmed.isEmpty())
            m_context->uniqueResponses.add(trimmed);
    }
    // The text is kept whole, bars included; IsCorrectAnswer splits it again for each comparison.
    mqCorrectAnswer = answers;
}

void PollData::setScoring(const Scoring &scoring)
{
    // Points and correct choice are copied directly, since setCorrectAnswer would recompute slots
    // and overwrite the points given here.
    Points = scoring.points;
    mCorrectAnswer = scoring.correct;
    setQCorrectAnswer(scoring.correctAnswers);
    responsePoints = scoring.responsePoints;
    // Must come last, when the new response points are in place.
    resetScores();
}

double PollData::getPointsFromVote(const QString &vote) const
{
    // An answer without a row scores 0, not the any-choice points. A self-paced vote is looked up
    // with its version, as "B|2".
    return responsePoints.number(vote);
}

double PollData::scoreForVote(std::int32_t choice) const
{
    if (choice == 7)
        return anyChoicePoints();
    if (choice < 0 || choice >= int(Points.size()))
        return 0;
    return Points[size_t(choice)];
}

double PollData::scoreFromPoints(const QString &remote) const
{
    const session::VoteRecord *record = Participants.find(remote);
    return record ? scoreOfRecord(*record) : 0;
}

double PollData::scoreOfRecord(const session::VoteRecord &record) const
{
    // A vote without blanks at its ends (nearly every one) is looked up as it stands.
    const QString &vote = record.vote;
    // The empty test guards front() and back(), which need at least one character.
    if (vote.isEmpty() || (!vote.front().isSpace() && !vote.back().isSpace()))
        return getPointsFromVote(vote);
    return getPointsFromVote(fw::trim(vote));
}

double PollData::score(const QString &remote) const
{
    return scoreFromPoints(remote);
}

bool PollData::IsCorrectAnswer(const QString &vote, std::int32_t, const QString &) const
{
    // Numeric answers would be shaped here by significant characters; the gradebook's
    // shaping gives every text back unchanged, so the accepted answers are compared as they
    // stand.
    const QString wanted = fw::upper(fw::trim(vote));
    // One match is enough, without regard to case or outer blanks: " b " is accepted by "A|B".
    for (const QString &answer : fw::splitExact(mqCorrectAnswer, QStringLiteral("|"))) {
        if (fw::upper(fw::trim(answer)) == wanted)
            return true;
    }
    return false;
}

void PollData::checkResponseScoreForVote(const QString &vote, double score)
{
    if (!responsePoints.contains(vote))
        responsePoints.set(vote, score);
}

double PollData::getPointsFromVote_old(const QString &voteText) const
{
    if (session::isAnonymousAnswer(voteText))
        return anyChoicePoints();
    QString vote = voteText;
    const QString type = fw::upper(fw::trim(qType));
    if (type == QStringLiteral("AN"))
        vote = fw::left(vote, qSigChars);
    if (IsCorrectAnswer(vote, qSigChars, qType)) {
        // An accepted answer without points of its own gets the correct-answer points.
        const double points = responsePoints.contains(vote) ? responsePoints.number(vote) : 0;
        // Points below the correct-answer points are raised to them: with 5 for a correct answer,
        // a row of 2 gives 5 and a row of 8 gives 8.
        return std::max(points, correctChoicePoints());
    }
    // A listed answer keeps its own points even when they are 0; the any-choice points are for
    // answers without a row.
    return responsePoints.contains(vote) ? responsePoints.number(vote) : anyChoicePoints();
}

double PollData::maximumPoints() const
{
    // Starting from 0, the result is 0 when no row has positive points.
    double best = 0;
    for (const double points : responsePoints.numbers())
        best = std::max(best, points);
    return best;
}

double PollData::totalScore() const
{
    double total = 0;
    for (const auto &entry : responseCounts.entries())
        total += getPointsFromVote(fw::trim(entry.first)) * fw::val(entry.second);
    return total;
}

double PollData::averageScore() const
{
    const int n = uniqueVoteCount();
    return n == 0 ? 0 : totalScore() / n;
}

double PollData::getMinimumStudentScore() const
{
    // Starts from the any-choice points and skips scores of 0. With 0 for any choice, scores 0, 3
    // and 2 give 2; with 1 for any choice, 3 and 2 give 1.
    double minimum = anyChoicePoints();
    for (const auto &record : Participants) {
        // A score stored in the record goes before one worked out from the points table.
        const double s = record.score ? *record.score : scoreFromPoints(record.remoteID);
        if (s != 0 && (s < minimum || minimum == 0))
            minimum = s;
    }
    return minimum;
}

double PollData::getPointsFromVoteSelfPaced(const QString &vote, std::int32_t version) const
{
    const double any = anyChoicePoints();
    if (!Parent || !Parent->SelfPacedObject || key < 0
        || key >= int(Parent->SelfPacedObject->AnswerKeyFiles.size()))
        return any;
    // Uses the same key, version and position as the slot that recordVotes prepares. A missing
    // row, an empty answer text or a different answer all fall back to the any-choice points.
    const session::AnswerRow *row =
        Parent->SelfPacedObject->AnswerKeyFiles[size_t(key)].row(version, positionInTest());
    if (!row || row->AnswerText.isEmpty())
        return any;
    if (fw::upper(fw::trim(vote)) != fw::upper(fw::trim(row->AnswerText)))
        return any;
    // A matching row without positive points of its own is worth the correct-answer points.
    return row->AnswerPoints > 0 ? row->AnswerPoints : correctChoicePoints();
}

} // namespace gradebook
