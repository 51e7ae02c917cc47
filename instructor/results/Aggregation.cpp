/*
 * Turns the votes stored in a poll into the bins of its PollingAggregatesA: by first characters,
 * by numeric value, in equal ranges, or by value at fixed decimal places. Each calculation leaves
 * a resumed anonymous poll untouched; otherwise it clears the bins, walks the participants in
 * order, drops those the registration filter rejects and writes its results into the poll. The
 * numeric calculations sort the answers before they build bins, and the one-bin-per-value run
 * depends on that order because it looks only at the last bin. The range calculations fix their
 * number of bins beforehand, while the others stop at the bin limit of a running poll and set
 * bDontCalculate. installAggregation hooks the first-characters and the one-bin-per-value
 * calculations into the context.
 */
#include "instructor/results/Aggregation.h"

#include "instructor/results/AnswerSorts.h"
#include "instructor/results/HugeNumber.h"
#include "instructor/results/NumberForms.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <limits>
#include <numeric>
#include <utility>

namespace instructor::results {

namespace {

// The most ranges a distributed run builds, whatever the settings say.
constexpr std::int32_t kMaxRanges = 1000;

// The course's "OnlyRegistered" filter, read once per run. Any value other than "FALSE"
// (case and blanks ignored), an empty one included, counts only remotes registered to a
// student or lent to one for the session.
class RegistrationFilter
{
public:
    // Trimming and upper-casing make " false " switch the filter off just as "FALSE" does.
    RegistrationFilter(const PollData &poll, const AggregationEnvironment &env)
        : m_on(fw::upper(fw::trim(poll.context().settingText(QStringLiteral("OnlyRegistered"), QStringLiteral("FALSE"))))
               != QStringLiteral("FALSE"))
        , m_env(env)
    {
    }
    bool passes(const QString &remote) const
    {
        // With the filter off the lookup is not called at all, so an environment without
        // studentForRemote still works.
        if (!m_on)
            return true;
        // When the filter is on, a missing lookup rejects the remote, and so does a student text
        // made of blanks.
        return m_env.studentForRemote && !fw::trim(m_env.studentForRemote(remote)).isEmpty();
    }

private:
    bool m_on;
    // Held by reference: the environment must outlive the filter.
    const AggregationEnvironment &m_env;
};

// Asked before the bins are cleared. Both flags are needed; a resumed poll that is not anonymous
// is worked out afresh from its participants.
bool keepsStoredBins(const PollData &poll)
{
    return poll.bResumedSession && poll.AnonymousPolling;
}

// A number setting: the value its trimmed text begins with.
double settingValue(const PollData &poll, const QString &key)
{
    return valueOf(poll.context().settingTrimmed(key));
}

// True when the numeric poll's results are shown "categorized" (the setting "NumSig" then
// gives the significant characters).
bool categorizedNumeric(const PollData &poll)
{
    return fw::equals(poll.PollType, QStringLiteral("Numeric"))
           && fw::equals(poll.context().settingTrimmed(QStringLiteral("ResultsNum")), QStringLiteral("categorized"));
}

// The number of characters (or places) compared: the poll's own count, else for an
// alphanumeric poll (when asked) "AlphaSig" + 1, else for a numeric poll shown categorized
// "NumSig" + 1, else the default.
std::int32_t significantCount(const PollData &poll, std::int32_t fallback, bool alphaSetting)
{
    // The poll's own count wins over the settings; zero or a negative count means none was chosen.
    if (poll.significantchars > 0)
        return poll.significantchars;
    // Only the first-characters calculation asks for this setting. A stored 2 gives 3 characters.
    if (alphaSetting && fw::equals(poll.PollType, QStringLiteral("Alpha")))
        return fw::toInt32(settingValue(poll, QStringLiteral("AlphaSig")) + 1);
    if (categorizedNumeric(poll))
        return fw::toInt32(settingValue(poll, QStringLiteral("NumSig")) + 1);
    return fallback;
}

// The case keys of the poll's correct answers, trimmed.
QSet<QString> correctKeys(const PollData &poll)
{
    // Trimmed case keys in a set fold duplicate answers into one. A text looked up here has to be
    // trimmed and case-keyed in the same way, or it will not be found.
    QSet<QString> keys;
    for (const QString &answer : poll.CorrectAnswersV2)
        keys.insert(fw::caseKey(fw::trim(answer)));
    return keys;
}

// The divisor must not be zero; the callers make sure that at least one answer or participant is
// counted first. Each bin is converted to a whole number by itself, so the percentages need not
// add up to 100: three bins with one vote each give 33, 33 and 33.
std::int32_t percentageOf(std::int32_t count, std::int32_t divisor)
{
    return fw::toInt32(double(count) * 100.0 / double(divisor));
}

// The bin limit while a poll runs: the last index above the limit.
bool overBinLimit(const PollData &poll, const AggregationEnvironment &env)
{
    // The size is made signed before 1 is taken off, so an empty list gives -1 and does not wrap.
    // With a limit of 10 the test first holds at 12 bins, since 11 bins have 10 as their last
    // index. Once the poll has ended there is no limit.
    return env.pollRunning
           && std::int64_t(poll.PollingAggregatesA.size()) - 1 > std::int64_t(poll.MaxUniqueVotesToAllowCalculations);
}

// What a text gives, worked out on its first use in a run and kept for the run.
template <class Value, class Make>
const Value &memoised(QHash<QString, Value> &cache, const QString &text, Make make)
{
    // The make function must depend on nothing but the text, since its first result serves all
    // later equal texts. The returned reference points into the hash and may dangle after the next
    // insertion, so callers finish with it before they ask again.
    auto found = cache.constFind(text);
    if (found == cache.constEnd())
        found = cache.insert(text, make(text));
    return *found;
}

// Both bounds are inclusive; without bins the upper one is -1 and the range is empty.
void sortBinsByCount(PollData &poll)
{
    QuickSortbyAggregateCount(poll.PollingAggregatesA, 0, int(poll.PollingAggregatesA.size()) - 1);
}

} // namespace

// ---- environment ---------------------------------------------------------------------------

AggregationEnvironment AggregationEnvironment::of(const InstructorContext &context)
{
    // The running flag is a copy taken now, whereas the student lookup keeps a pointer to the
    // context. The context must therefore outlive the environment, and a kept environment does not
    // notice a poll that starts or stops later.
    AggregationEnvironment env;
    env.pollRunning = context.blnPollStart;
    const InstructorContext *ctx = &context;
    env.studentForRemote = [ctx](const QString &remote) { return ctx->studentOfVoter(remote); };
    return env;
}

void installAggregation(InstructorContext &context)
{
    // Both functions keep this address, so the context must stay where it is for as long as they
    // can be called. They build a fresh environment on each call and so see the current state of
    // the poll.
    InstructorContext *ctx = &context;
    context.calculateAggregates = [ctx](PollData &poll) { CalculateAggregates(poll, AggregationEnvironment::of(*ctx)); };
    context.calculateAggregatesNumeric = [ctx](PollData &poll) {
        CalculateAggregatesNumeric(poll, AggregationEnvironment::of(*ctx));
    };
}

// ---- answers by their first characters -----------------------------------------------------

void CalculateAggregates(PollData &poll, const AggregationEnvironment &env)
{
    if (keepsStoredBins(poll))
        return;
    // Seven characters are compared unless the poll or a setting says otherwise.
    const std::int32_t sigChars = significantCount(poll, 7, true);
    // A negative count is raised to 0. The cut text is then empty for each answer, and all of them
    // share one bin.
    const int cut = std::max<std::int32_t>(0, sigChars);

    std::vector<PollingAggregates> &bins = poll.PollingAggregatesA;
    // Cleared before the early return below, so a run without accepted answers leaves no bins from
    // an earlier one.
    bins.clear();

    // Counting pass: which participants give an accepted answer.
    const RegistrationFilter filter(poll, env);
    // One entry per participant in list order. The binning pass reads it by position, which saves
    // a second student lookup and keeps both passes agreed on who counts.
    std::vector<char> accepted;
    accepted.reserve(size_t(poll.Participants.count()));
    std::int32_t answeredCount = 0;
    for (const session::VoteRecord &record : poll.Participants) {
        const bool ok = !fw::trim(record.vote).isEmpty() && filter.passes(record.remoteID);
        accepted.push_back(ok);
        answeredCount += ok;
    }
    // Without this return the percentages would divide by zero.
    if (answeredCount == 0)
        return;

    // Binning pass. No two bins share their cut text (case ignored), so the first bin that
    // matches is the one found by its key.
    const QSet<QString> correct = correctKeys(poll);
    QHash<QString, int> binOfKey;
    size_t position = 0;
    for (const session::VoteRecord &record : poll.Participants) {
        // Checked before each participant. On a stop the bins made so far remain, but their
        // percentages are not worked out and they are not sorted; bDontCalculate is what tells a
        // reader so.
        if (overBinLimit(poll, env)) {
            poll.bDontCalculate = true;
            return;
        }
        // The position moves on for rejected participants too; otherwise the flags would slip
        // against the records.
        if (!accepted[position++])
            continue;
        const QString answer = fw::trim(record.vote);
        // With a cut of 7, "Elephants" and "ELEPHANT" get the same key and share a bin, which
        // shows "Elephan", the cut text of the answer that came first.
        const QString voteValue = fw::left(answer, cut);
        const QString key = fw::caseKey(voteValue);
        const auto found = binOfKey.constFind(key);
        if (found != binOfKey.constEnd()) {
            PollingAggregates &bin = bins[size_t(*found)];
            ++bin.Count;
            // The whole trimmed answer is kept, not the cut text, so the bin still shows what was
            // really sent.
            bin.EquivalentVotes.append(answer);
            continue;
        }
        PollingAggregates bin;
        bin.EquivalentVotes.append(answer);
        bin.VoteValue = voteValue;
        bin.Count = 1;
        // Trimmed again because the cut can end in a blank: "ab cd" cut to 3 is "ab ", which must
        // be looked up as "ab".
        bin.boolCorrect = correct.contains(fw::caseKey(fw::trim(voteValue)));
        // The size before the push is the index the new bin will get, so this has to come before
        // push_back, which also empties the local bin.
        binOfKey.insert(key, int(bins.size()));
        bins.push_back(std::move(bin));
    }

    // Done after the pass, when the counts are final. The sort that follows moves the bins and
    // makes the indexes in binOfKey useless, so it has to be the last step.
    for (PollingAggregates &bin : bins)
        bin.Percentage = percentageOf(bin.Count, answeredCount);
    sortBinsByCount(poll);
}

// ---- numeric answers, one bin per value ----------------------------------------------------

namespace {

// One numeric run's second half: each prepared answer joins the last bin or opens one.
class NumericBinner
{
public:
    // Writes straight into the poll's bins, which must be empty at the start. Answers have to
    // arrive sorted, with equal values side by side: a value that returned after a different one
    // would open a second bin. The answered count must be final, because percentages are worked
    // out while the bins grow.
    NumericBinner(PollData &poll, std::int32_t sigDigits, std::int32_t answeredCount)
        : m_bins(poll.PollingAggregatesA)
        , m_correct(correctKeys(poll))
        , m_sigDigits(sigDigits)
        , m_answeredCount(answeredCount)
    {
    }

    // The answer text and its significant value and exponent decide which bin is used; the raw
    // vote is what the bin records as sent.
    void bin(const QString &answerText, const QString &rawVote, bool compareByValue, double significantValue,
             std::int32_t answerExponent)
    {
        if (matchesLastBin(answerText, compareByValue, significantValue, answerExponent)) {
            PollingAggregates &bin = m_bins.back();
            ++bin.Count;
            // Renewed at each join, so the percentages are right even when the run stops at the
            // bin limit.
            bin.Percentage = percentageOf(bin.Count, m_answeredCount);
            bin.EquivalentVotes.append(rawVote);
            return;
        }
        openBin(answerText, rawVote);
    }

    // After the last answer: tidy the shown values.
    void finish()
    {
        // A shown value of more than 8 characters gives way to the first shorter vote in its bin,
        // not to the shortest. A bin shown as "0.12345678" that holds ".12345678" then shows the
        // latter.
        for (PollingAggregates &bin : m_bins) {
            if (bin.VoteValue.size() > 8)
                takeFirst(bin, [&](const QString &e) { return !e.isEmpty() && e.size() < bin.VoteValue.size(); });
        }
        // Comes before the zero pass, because the vote taken here may itself be "0" and then needs
        // that pass as well.
        for (PollingAggregates &bin : m_bins) {
            if (fw::trim(bin.VoteValue).isEmpty())
                takeFirst(bin, [](const QString &e) { return !e.isEmpty(); });
        }
        // Prefers a vote that says more than a bare "0": a bin with the votes "0" and "0.00" shows
        // "0.00".
        for (PollingAggregates &bin : m_bins) {
            if (fw::trim(bin.VoteValue) == QStringLiteral("0"))
                takeFirst(bin, [](const QString &e) { return !e.isEmpty() && e != QStringLiteral("0"); });
        }
    }

private:
    // What the comparison reads of the last bin's shown value, worked out once per bin
    // (the shown value does not change until the final passes).
    struct LastBin
    {
        // This value means that no bin has been read yet.
        size_t index = size_t(-1);
        bool numeric = false;
        bool hasPower = false;
        // The number before the exponent mark, or the whole number without one, reduced to the
        // significant digits.
        double significant = 0;
        std::int32_t exponent = 0;
        QString significantText;
    };

    // Takes the first vote that qualifies, in the order the votes joined; if none does, the shown
    // value stays.
    template <class Qualifies>
    static void takeFirst(PollingAggregates &bin, Qualifies qualifies)
    {
        for (const QString &e : std::as_const(bin.EquivalentVotes)) {
            if (qualifies(e)) {
                bin.VoteValue = e;
                return;
            }
        }
    }

    const LastBin &lastBin()
    {
        // Needs at least one bin. With none, the subtraction would wrap to the same number that
        // marks an unread cache.
        if (m_last.index == m_bins.size() - 1)
            return m_last;
        const QString &v = m_bins.back().VoteValue;
        // Starts from the defaults so that nothing of the previous bin survives the early return
        // for a value that is not a number.
        m_last = LastBin{};
        m_last.index = m_bins.size() - 1;
        m_last.numeric = isNumber(cleanedText(v));
        if (!m_last.numeric)
            return m_last;
        // Mantissa and exponent are kept apart: 2.5E3 is read as 2.5 and 3, and only the 2.5 is
        // reduced to the significant digits.
        const int mark = exponentMark(v);
        if (mark >= 0) {
            m_last.exponent = wholeValueOf(v.mid(mark + 1));
            m_last.significant = NumberApplySignificant(valueOf(v.left(mark)), m_sigDigits);
        } else {
            m_last.significant = NumberApplySignificant(valueOf(v), m_sigDigits);
        }
        m_last.significantText = Numberconvertnumbertostring(m_last.significant);
        m_last.hasPower = v.contains(QLatin1Char('^'));
        return m_last;
    }

    bool matchesLastBin(const QString &answerText, bool compareByValue, double significantValue,
                        std::int32_t answerExponent)
    {
        if (m_bins.empty())
            return false;
        const LastBin &last = lastBin();
        // Nothing joins a bin whose shown value is not a number; the next answer opens its own
        // bin.
        if (!last.numeric)
            return false;
        // Both parts must agree, so 25E2 and 2.5E3 stay in separate bins although they are the
        // same number.
        if (compareByValue)
            return significantValue == last.significant && answerExponent == last.exponent;
        // Without "^" on either side the rounded values are compared as texts; with "^" on both
        // sides the full texts are compared, case ignored. A "^" on one side only is no match.
        const bool answerPower = answerText.contains(QLatin1Char('^'));
        if (!answerPower && !last.hasPower && Numberconvertnumbertostring(significantValue) == last.significantText)
            return true;
        return answerPower && last.hasPower && fw::equals(answerText, m_bins.back().VoteValue);
    }

    // Tells where trailing zeros may be dropped. In 1.5E10 the last zero belongs to the exponent,
    // and dropping it would leave 1.5E1.
    static bool plainDecimal(const QString &text)
    {
        return text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('^')) && exponentMark(text) < 0;
    }

    // Works on two forms side by side, the normalised answer and the vote as sent. Near the end
    // one of them becomes the shown value. The answer text is a copy because it is taken apart
    // here.
    void openBin(QString answerText, const QString &storedVote)
    {
        PollingAggregates bin;
        // Stored before the vote is reshaped below, so the list keeps the text exactly as it was
        // sent.
        bin.EquivalentVotes.append(storedVote);
        QString rawVote = storedVote;

        // "0" stands for no exponent; 2.5E3 is split into "2.5" and "3".
        QString exponentText = QStringLiteral("0");
        const int mark = exponentMark(answerText);
        if (mark >= 0) {
            exponentText = answerText.mid(mark + 1);
            answerText = answerText.left(mark);
        }
        if (isNumber(answerText)) {
            answerText = Numberconvertnumbertostring(NumberApplySignificant(valueOf(answerText), m_sigDigits));
            // A vote of 999999999 or more, or one with "^", is not rounded and keeps its digits.
            if (isNumber(rawVote) && valueOf(rawVote) < 999999999 && !rawVote.contains(QLatin1Char('^')))
                rawVote = Numberconvertnumbertostring(NumberApplySignificant(valueOf(rawVote), m_sigDigits));
        }
        // Zeros are dropped only behind a decimal point; without this test 100 would turn into 1.
        if (answerText.contains(QLatin1Char('.')) && !answerText.contains(QLatin1Char('^')))
            answerText = withoutTrailingZeros(answerText);
        // After the zeros, because 5.00 first becomes "5." and only then has a point to lose.
        answerText = withoutTrailingPoint(answerText);
        if (plainDecimal(rawVote))
            rawVote = withoutTrailingZeros(rawVote);
        rawVote = withoutTrailingPoint(rawVote);

        // Put back after rounding and tidying, so that those steps touched the mantissa alone.
        if (exponentText != QStringLiteral("0")) {
            answerText += QStringLiteral("E") + exponentText;
            if (isNumber(rawVote) && isNumber(exponentText) && valueOf(rawVote) < 999999999)
                rawVote = fw::str(valueOf(rawVote) * std::pow(10.0, valueOf(exponentText)));
        }

        // The mask of the raw text's decimals (at most 16), with a sign place in front.
        QString formatMask;
        const qsizetype point = rawVote.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            formatMask = QStringLiteral(".");
            for (int k = 1; k <= 16; ++k) {
                const qsizetype at = point + k;
                // Stops at the end of the text or at the first character that is not a digit, so
                // 1.5E10 counts one decimal.
                if (at >= rawVote.size() || !isNumber(QString(rawVote.at(at))))
                    break;
                formatMask.append(QLatin1Char('0'));
            }
        }
        // A vote of 3.25 ends with the mask "-0.00", and 42 with "-0".
        formatMask.prepend(QStringLiteral("-0"));

        const bool rawPower = rawVote.contains(QLatin1Char('^'));
        // The mask was built from the text before this step, so the decimals of the power form
        // decide how its result is written.
        if (rawPower && isNumber(rawVote) && valueOf(rawVote) < 999999999)
            rawVote = NumberRemovePowerAndCalculate(rawVote);
        if (!rawVote.contains(QLatin1Char('^')) && isNumber(rawVote) && valueOf(rawVote) < 999999999)
            rawVote = fw::format(valueOf(rawVote), formatMask);
        if (plainDecimal(rawVote))
            rawVote = withoutTrailingPoint(withoutTrailingZeros(rawVote));

        // The vote as sent is shown only when the answer carries both an exponent and a power. In
        // the other cases the normalised answer is shown in lower case, which also turns an "E"
        // into "e".
        if (!rawVote.isEmpty() && NumberGetExponent(answerText) >= 0 && NumberGetPower(answerText) >= 1)
            bin.VoteValue = rawVote;
        else
            bin.VoteValue = fw::lower(answerText);
        bin.Count = 1;
        bin.Percentage = percentageOf(1, m_answeredCount);
        bin.boolCorrect = false;

        // Correct marking, against the answer that opens the bin.
        const QString shown = fw::caseKey(fw::trim(bin.VoteValue));
        const QString storedKey = fw::caseKey(storedVote);
        for (const QString &c : m_correct) {
            if (c != shown && c != storedKey)
                continue;
            // A shown "0" is not proof enough, as rounding can lead there too. The vote must
            // itself be the correct text or a number equal to 0: "0.0" is marked correct against
            // "0", while a tiny value that merely shows as 0 is not.
            if (shown == QStringLiteral("0"))
                bin.boolCorrect = bin.boolCorrect || c == storedKey || (isNumber(storedVote) && valueOf(storedVote) == 0);
            else
                bin.boolCorrect = true;
        }
        // The changed number of bins makes the cached last bin stale, and the next comparison
        // reads the new one.
        m_bins.push_back(std::move(bin));
    }

    std::vector<PollingAggregates> &m_bins;
    const QSet<QString> m_correct;
    const std::int32_t m_sigDigits;
    const std::int32_t m_answeredCount;
    LastBin m_last;
};

} // namespace

// Runs in four steps: collect one answer per participant, sort them by value, prepare each for
// comparison, and pass them in order to the binner, which joins equal neighbours.
void CalculateAggregatesNumeric(PollData &poll, const AggregationEnvironment &env)
{
    if (keepsStoredBins(poll))
        return;
    const std::int32_t sigDigits = significantCount(poll, 8, false);

    poll.PollingAggregatesA.clear();

    // Collect one answer per participant position: the normalised answer without its
    // exponent, the stored vote and the exponent text. What a vote text gives is worked out
    // once per distinct text (a class repeats a few answers many times).
    struct Collected
    {
        bool hasPoint = false;
        bool counted = false;  // the normalised answer is not empty
        bool stored = false;   // its cleaned text is a number
        QString answerText;
        QString exponentText;
    };
    QHash<QString, Collected> collectedByVote;
    auto collect = [](const QString &vote) {
        Collected c;
        QString answerText = fw::trim(vote);
        c.hasPoint = answerText.contains(QLatin1Char('.'));
        if (NumberGetExponent(answerText) >= 0 && NumberGetPower(answerText) >= 1)
            answerText = NumberRemoveE(NumberRemovePower(vote));
        // Set before the number test, so a text such as "abc" counts as answered although it gets
        // no bin.
        c.counted = !answerText.isEmpty();
        if (!c.counted)
            return c;
        QString exponentText = QStringLiteral("0");
        const int mark = exponentMark(answerText);
        if (mark >= 0) {
            exponentText = answerText.mid(mark + 1);
            answerText = answerText.left(mark);
        }
        // The test looks at the cleaned text, but the answer is kept uncleaned for the later
        // steps.
        c.stored = isNumber(cleanedText(answerText));
        if (c.stored) {
            c.answerText = answerText;
            // An exponent that is not a number is treated as no exponent.
            c.exponentText = isNumber(exponentText) ? exponentText : QStringLiteral("0");
        }
        return c;
    };

    const int n = poll.Participants.count();
    // Three lists with one position per participant; one index must mean the same vote in all of
    // them. Positions without a usable answer stay empty.
    QStringList answers(n), rawVotes(n), exponents(n);
    std::int32_t answeredCount = 0;
    const RegistrationFilter filter(poll, env);
    int i = 0;
    for (const session::VoteRecord &record : poll.Participants) {
        const int position = i++;
        const Collected &c = memoised(collectedByVote, record.vote, collect);
        // The flag is only lowered here, so true has to come from the caller. It is tested before
        // the filter, so a vote from an unregistered remote lowers it too.
        if (c.hasPoint)
            poll.boolAllWhole = false;
        if (!c.counted || !filter.passes(record.remoteID))
            continue;
        // The divisor of the percentages. With three numbers and one "abc" it is 4, and a bin with
        // one vote gets 25.
        ++answeredCount;
        if (c.stored) {
            answers[position] = c.answerText;
            rawVotes[position] = record.vote;
            exponents[position] = c.exponentText;
        }
    }
    if (n == 0)
        return;

    // The lists go in together so that each answer keeps its exponent and its vote. Both bounds
    // are inclusive, hence n - 1 and the return above for no participants.
    QuickSortNumeric(answers, exponents, rawVotes, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        // Joined after the sort, which takes the exponents as a list of their own. An exponent of
        // 0 is left off, so 5E0 goes on as 5 and can meet a plain 5.
        if (valueOf(exponents.at(k)) != 0)
            answers[k] += QStringLiteral("E") + exponents.at(k);
    }

    // Each answer's preparation for the comparison, once per distinct stored vote (the
    // prepared answer follows from the stored vote).
    struct Prepared
    {
        bool compareByValue = false;
        bool binned = false; // a number within the exponent range
        double significantValue = 0;
        std::int32_t answerExponent = 0;
    };
    QHash<QString, Prepared> preparedByVote;
    auto prepare = [sigDigits](const QString &answerText, const QString &rawVote) {
        Prepared p;
        // Comparing by value is the rule; the comparison by text is left to answers with both an
        // exponent and a power.
        p.compareByValue = NumberGetExponent(answerText) < 0 || NumberGetPower(answerText) < 1;
        // Very large votes are compared by value even when they have a power.
        if (isNumber(rawVote) && valueOf(rawVote) > 999999999)
            p.compareByValue = true;
        // Empty positions end here with binned still false, and the loop below passes over them.
        if (answerText.isEmpty() || !isNumber(cleanedText(answerText)))
            return p;
        const int mark = exponentMark(answerText);
        if (mark >= 0) {
            p.answerExponent = wholeValueOf(answerText.mid(mark + 1));
            p.significantValue = NumberApplySignificant(valueOf(answerText.left(mark)), sigDigits);
        } else {
            p.significantValue = NumberApplySignificant(valueOf(answerText), sigDigits);
        }
        // Exponents from -998 to 998 are accepted. An answer outside gets no bin but remains in
        // the answered count.
        p.binned = p.answerExponent > -999 && p.answerExponent < 999;
        return p;
    };

    NumericBinner binner(poll, sigDigits, answeredCount);
    for (int k = 0; k < n; ++k) {
        const QString &answerText = answers.at(k);
        const QString &rawVote = rawVotes.at(k);
        // On a stop neither the tidying nor the sort is done; the bins stay in the order of the
        // values.
        if (overBinLimit(poll, env)) {
            poll.bDontCalculate = true;
            return;
        }
        const Prepared &p =
            memoised(preparedByVote, rawVote, [&](const QString &) { return prepare(answerText, rawVote); });
        if (p.binned)
            binner.bin(answerText, rawVote, p.compareByValue, p.significantValue, p.answerExponent);
    }
    // Rewrites the shown values that the cached last bin was read from, so no answer may be binned
    // after it.
    binner.finish();
    sortBinsByCount(poll);
}

// ---- numeric answers in equal ranges -------------------------------------------------------

QString distributedEdgeLabel(double x)
{
    // Large edges are written with an exponent and those from 100 up without decimals. Below that
    // two decimals are made and their zeros dropped: 12.50 becomes 12.5 and 3.00 becomes 3.
    if (std::fabs(x) > 1000000000)
        return fw::format(x, QStringLiteral("-0.0e"));
    if (std::fabs(x) >= 100)
        return fw::format(x, QStringLiteral("-0"));
    return withoutTrailingPoint(withoutTrailingZeros(fw::format(x, QStringLiteral("-0.00"))));
}

namespace {

// A range label matches a correct answer: trimmed, case ignored, the label's first "\"
// removed (so a correct answer written without it matches a negative lower edge).
bool rangeIsCorrect(const QSet<QString> &correct, const QString &label)
{
    QString shown = fw::trim(label);
    const qsizetype slash = shown.indexOf(QLatin1Char('\\'));
    if (slash >= 0)
        shown.remove(slash, 1);
    return correct.contains(fw::caseKey(shown));
}

// The number of ranges: the poll's own choice, else "NumBins" + 3 (a list position), else 5.
std::int32_t rangeCount(const PollData &poll, bool pollChoice)
{
    std::int32_t ranges = 5;
    const QString numBins = poll.context().settingTrimmed(QStringLiteral("NumBins"));
    // The poll's choice counts only for a caller that asks for it. A "NumBins" of 2 gives 5
    // ranges.
    if (pollChoice && poll.bins > 0)
        ranges = poll.bins;
    else if (isNumber(numBins))
        ranges = fw::toInt32(valueOf(numBins) + 3);
    // Only the upper end is limited. A setting can still give zero or less, which the callers meet
    // with a width of 0 and a loop that does not run.
    return std::min(ranges, kMaxRanges);
}

// Counts of the sorted values xr (ascending) in [ar, br), or [ar, br] for the last range.
std::int32_t countInRange(const std::vector<double> &sorted, double ar, double br, bool last)
{
    // A value on an inner edge belongs to the range above it and is counted once; the closed last
    // range takes in the largest value. For 100, 200, 300 and the edges 100, 200, 300 the counts
    // are 1 and 2.
    const auto from = std::lower_bound(sorted.begin(), sorted.end(), ar);
    const auto to = last ? std::upper_bound(sorted.begin(), sorted.end(), br)
                         : std::lower_bound(sorted.begin(), sorted.end(), br);
    return to > from ? std::int32_t(to - from) : 0;
}

struct Spread
{
    double mean = 0;
    double deviation = 0;
    double lo = 0;
    double hi = 0;
};

// The population standard deviation around the mean (0 without), and the span of
// mean +/- 4 deviations kept within the values (largest first).
Spread spreadOf(const std::vector<double> &values, double mean, bool withDeviation)
{
    // The values must not be empty and must be sorted largest first, since the front and the back
    // are read as maximum and minimum.
    Spread s;
    s.mean = mean;
    double sum = 0;
    if (withDeviation) {
        for (double v : values)
            sum += (v - mean) * (v - mean);
    }
    s.deviation = std::sqrt(sum / double(values.size()));
    // For the values 3, 2, 1 the mean is 2 and the deviation about 0.82, so four deviations reach
    // from about -1.27 to 5.27; the limits below bring this back to 1 and 3.
    s.lo = mean - 4 * s.deviation;
    s.hi = mean + 4 * s.deviation;
    if (s.lo < values.back())
        s.lo = values.back();
    if (values.front() < s.hi)
        s.hi = values.front();
    return s;
}

} // namespace

// Labels each bin with its lower edge and returns the label of the upper edge of the last range,
// which no bin holds. "0" comes back when the stored bins are kept or no vote gives a number.
QString CalculateAggregatesNumericDistributed(PollData &poll, const AggregationEnvironment &env)
{
    if (keepsStoredBins(poll))
        return QStringLiteral("0");
    std::vector<PollingAggregates> &bins = poll.PollingAggregatesA;
    bins.clear();

    // What a vote text gives is worked out once per distinct text.
    struct Read
    {
        bool legal = false;
        bool hasPoint = false;
        bool counted = false; // the working text is not empty
        QString entry;        // the single-digit exponent form, "" when no number
    };
    auto read = [](const QString &answer) {
        Read r;
        // A text that is not legal is left out completely: it neither counts towards the
        // percentages nor touches boolAllWhole.
        r.legal = IsLegalNumeric(answer);
        if (!r.legal)
            return r;
        r.hasPoint = answer.contains(QLatin1Char('.'));
        QString work = answer;
        if (NumberGetExponent(answer) >= 0 && NumberGetPower(answer) >= 1)
            work = NumberRemoveE(NumberRemovePower(answer));
        r.counted = !work.isEmpty();
        const int mark = exponentMark(work);
        // The work text serves only for the tests; the entry is made from the original answer.
        if (r.counted && isNumber(cleanedText(mark >= 0 ? work.left(mark) : work)))
            r.entry = NumberConvertAnyToExponentSingleDigit(NumberConvertPowerToExponent(answer));
        return r;
    };
    QHash<QString, Read> readByVote;

    const int n = poll.Participants.count();
    QStringList entries(n);
    std::int32_t counted = 0;
    const RegistrationFilter filter(poll, env);
    int i = 0;
    for (const session::VoteRecord &record : poll.Participants) {
        const int position = i++;
        const Read &r = memoised(readByVote, record.vote, read);
        if (!r.legal)
            continue;
        if (r.hasPoint)
            poll.boolAllWhole = false;
        if (!r.counted || !filter.passes(record.remoteID))
            continue;
        // Counts a legal text even if it gave no number, so this can exceed the number of entries.
        ++counted;
        entries[position] = r.entry;
    }
    // From here on positions no longer stand for participants.
    entries.removeIf([](const QString &e) { return fw::trim(e).isEmpty(); });
    if (entries.isEmpty())
        return QStringLiteral("0");

    // Largest value first.
    {
        std::vector<std::pair<ScaledNumber, QString>> keyed;
        keyed.reserve(size_t(entries.size()));
        // Equal texts share one sort key, which is worked out once.
        QHash<QString, ScaledNumber> keyOfText;
        for (const QString &e : std::as_const(entries)) {
            auto found = keyOfText.constFind(e);
            if (found == keyOfText.constEnd())
                found = keyOfText.insert(e, ScaledNumber::ofText(e));
            keyed.emplace_back(*found, e);
        }
        // The stable sort leaves equal values in the participants' order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first.greaterThan(b.first); });
        for (size_t k = 0; k < keyed.size(); ++k)
            entries[qsizetype(k)] = std::move(keyed[k].second);
    }

    // Trim 5 % at each end.
    const int total = int(entries.size());
    // Of 100 entries 5 go at each end, 10 are reported as not displayed and 90 are kept.
    const std::int32_t trim = fw::toInt32(total * 0.05);
    poll.numvotesnotdisplayed = 2 * trim;
    QStringList kept = entries.mid(trim, total - 2 * trim);

    // The kept texts are read below as numbers to be multiplied by 10 to the power of e: with e =
    // 3, a text of 2.5 stands for 2500.
    const std::int32_t e = NumbersNormalizeE(kept);
    const double scale = std::pow(10.0, e);
    std::vector<double> values;
    values.reserve(size_t(kept.size()));
    double sum = 0;
    for (const QString &k : std::as_const(kept)) {
        const double number = valueOf(k);
        sum += number;
        values.push_back(number * scale);
    }
    // The mean is formed from the unscaled numbers and scaled once. From e = 101 upwards no
    // squares are summed and the deviation is 0.
    const Spread spread = spreadOf(values, (sum / double(kept.size())) * scale, e < 101);
    poll.mean = spread.mean;
    poll.meanSTR = e >= 3 ? fw::str(spread.mean) : QString();
    poll.standarddeviation = spread.deviation;

    // Each value as its default text read back, at a resolution of one hundredth.
    std::vector<double> hundredths;
    hundredths.reserve(values.size());
    QHash<quint64, std::optional<double>> readBack; // by the value's bits
    for (double v : values) {
        const quint64 bits = std::bit_cast<quint64>(v);
        auto found = readBack.constFind(bits);
        if (found == readBack.constEnd()) {
            const QString text = fw::str(v);
            // A value whose text is not a number is remembered as nothing: it is missing from the
            // range counts but has already taken part in the mean.
            found = readBack.insert(bits, isNumber(text) ? std::optional<double>(valueOf(text)) : std::nullopt);
        }
        if (*found)
            hundredths.push_back(fw::round(100 * **found));
    }
    // The values were largest first, whereas the binary searches in countInRange need them
    // ascending.
    std::sort(hundredths.begin(), hundredths.end());

    const std::int32_t ranges = rangeCount(poll, true);
    const QSet<QString> correct = correctKeys(poll);
    double a = spread.lo;
    // From 0 to 10 with 5 ranges the width is 2: the labels are 0, 2, 4, 6 and 8, and the returned
    // one is 10. The test avoids a division by zero.
    const double w = ranges > 0 ? (spread.hi - spread.lo) / ranges : 0;
    for (std::int32_t b = 0; b < ranges; ++b) {
        PollingAggregates range;
        // Both edges are rounded to hundredths as the values were. The upper edge is the same sum
        // that becomes the next lower edge, so no value falls between two ranges or into both.
        range.Count = countInRange(hundredths, fw::round(100 * a), fw::round(100 * (a + w)), b == ranges - 1);
        range.VoteValue = distributedEdgeLabel(a);
        // The divisor still includes the trimmed votes, so the percentages can add up to less than
        // 100.
        range.Percentage = percentageOf(range.Count, counted);
        range.boolCorrect = rangeIsCorrect(correct, range.VoteValue);
        bins.push_back(std::move(range));
        a += w;
    }
    return distributedEdgeLabel(a);
}

// The variant that labels each range with both of its edges and returns nothing. It reads votes as
// plain doubles and takes the number of ranges from the setting, not from the poll.
void CalculateAggregatesNumericDistributed1(PollData &poll, const AggregationEnvironment &env)
{
    if (keepsStoredBins(poll))
        return;
    std::vector<PollingAggregates> &bins = poll.PollingAggregatesA;
    bins.clear();

    struct Entry
    {
        double value = 0;
        bool stored = false;
    };
    const int n = poll.Participants.count();
    std::vector<Entry> entries(static_cast<size_t>(n));
    const RegistrationFilter filter(poll, env);
    size_t position = 0;
    for (const session::VoteRecord &record : poll.Participants) {
        Entry &entry = entries[position++];
        const QString &vote = record.vote;
        if (vote.isEmpty() || !filter.passes(record.remoteID))
            continue;
        QString text = vote;
        const int mark = exponentMark(vote);
        // Multiplied out first, so 2.5E3 is tested and read as 2500.
        if (mark >= 0)
            text = fw::str(valueOf(vote.left(mark)) * std::pow(10.0, wholeValueOf(vote.mid(mark + 1))));
        if (isNumber(text))
            entry = Entry{valueOf(text), true};
    }
    if (n == 0)
        return;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &x, const Entry &y) { return x.value > y.value; });

    // Taken from all participant positions: 40 of them lose 2 at each end, 4 are reported as not
    // displayed and 36 are kept.
    const std::int32_t trim = fw::toInt32(n * 0.05);
    poll.numvotesnotdisplayed = 2 * trim;
    const std::vector<Entry> kept(entries.begin() + trim, entries.end() - trim);
    std::vector<double> values;
    std::vector<std::int64_t> hundredths;
    for (const Entry &entry : kept) {
        values.push_back(entry.value);
        // Only entries that held a number are counted in the ranges. They are whole hundredths, so
        // 3.14 becomes 314.
        if (entry.stored)
            hundredths.push_back(fw::toInt64(fw::round(100 * entry.value)));
    }
    std::sort(hundredths.begin(), hundredths.end());
    const Spread spread =
        spreadOf(values, std::accumulate(values.begin(), values.end(), 0.0) / double(values.size()), true);
    poll.mean = spread.mean;
    poll.standarddeviation = spread.deviation;

    // One decimal throughout, with an exponent beyond 10 on either side; 10 itself is written
    // plainly.
    auto edgeText = [](double x) {
        return fw::format(x, (x > 10 || x < -10) ? QStringLiteral("-0.0e") : QStringLiteral("-0.0"));
    };
    const std::int32_t ranges = rangeCount(poll, false);
    const QSet<QString> correct = correctKeys(poll);
    double a = spread.lo;
    const double w = ranges > 0 ? (spread.hi - spread.lo) / ranges : 0;
    for (std::int32_t b = 0; b < ranges; ++b) {
        const std::int64_t ar = fw::toInt64(fw::round(100 * a));
        const std::int64_t br = fw::toInt64(fw::round(100 * (a + w)));
        // The same rule as in countInRange, on whole numbers: the lower edge belongs to the range,
        // the upper one only to the last.
        const auto from = std::lower_bound(hundredths.begin(), hundredths.end(), ar);
        const auto to = b == ranges - 1 ? std::upper_bound(hundredths.begin(), hundredths.end(), br)
                                        : std::lower_bound(hundredths.begin(), hundredths.end(), br);
        PollingAggregates range;
        range.Count = to > from ? std::int32_t(to - from) : 0;
        QString low = edgeText(a);
        const qsizetype minus = low.indexOf(QLatin1Char('-'));
        // Marks the sign of the lower edge, apart from the "-" that joins the edges: -5 to -3 is
        // labelled \-5.0--3.0. rangeIsCorrect takes the backslash out again before it compares.
        if (minus >= 0)
            low.replace(minus, 1, QStringLiteral("\\-"));
        range.VoteValue = low + QStringLiteral("-") + edgeText(a + w);
        // The divisor here is the number of entries left after trimming.
        range.Percentage = percentageOf(range.Count, std::int32_t(kept.size()));
        range.boolCorrect = rangeIsCorrect(correct, range.VoteValue);
        bins.push_back(std::move(range));
        a += w;
    }
}

// ---- numeric answers at fixed decimal places -----------------------------------------------

namespace {

// Identifies a value by its mantissa, counted in units of the last decimal place, and its
// exponent. The two are compared separately, so 25E2 and 2.5E3 have different keys.
struct ValueKey
{
    std::int64_t scaled = 0;
    std::int32_t exponent = 0;
    bool operator==(const ValueKey &) const = default;
};

// Must use the same fields as the comparison, or equal keys could land in different places of the
// hash.
size_t qHash(const ValueKey &key, size_t seed = 0) noexcept
{
    return ::qHashMulti(seed, key.scaled, key.exponent);
}

// The mantissa part and the exponent part ("0" when there is no mark).
std::pair<QString, QString> splitAtMark(const QString &text)
{
    const int mark = exponentMark(text);
    if (mark < 0)
        return {text, QStringLiteral("0")};
    return {text.left(mark), text.mid(mark + 1)};
}

// A vote text is a number with its first "E" removed (so 2.5E3 reads as 2.53), or as it
// stands (so a signed exponent, 2.5E-3, counts too).
bool voteTextIsNumber(const QString &text)
{
    QString joined = fw::upper(text);
    const qsizetype mark = joined.indexOf(QLatin1Char('E'));
    if (mark >= 0)
        joined.remove(mark, 1);
    return isNumber(joined) || isNumber(text);
}

class VerticalKeys
{
public:
    // Places outside 0 to 9 are pulled to the nearer end, so a negative count from a setting means
    // whole numbers. The scale is computed from the limited value and relies on m_places being
    // declared before it.
    explicit VerticalKeys(std::int32_t places)
        : m_places(std::clamp<std::int32_t>(places, 0, 9))
        , m_scale(std::pow(10.0, m_places))
    {
    }
    // With 2 places 3.14159 and 3.142 both give 314 and exponent 0, while 3.146 gives 315.
    ValueKey keyOf(const QString &text) const
    {
        const auto [mantissa, exponent] = splitAtMark(text);
        return ValueKey{fw::toInt64(fw::round(valueOf(mantissa) * m_scale)), wholeValueOf(exponent)};
    }
    QString labelOf(const QString &text) const
    {
        const auto [mantissa, exponent] = splitAtMark(text);
        QString mask = QStringLiteral("-0");
        if (m_places > 0)
            mask += QStringLiteral(".") + QString(m_places, QLatin1Char('0'));
        QString label = fw::format(valueOf(mantissa), mask);
        // With 0 places there is no point in the text, and the zeros of 100 have to stay.
        if (label.contains(QLatin1Char('.')))
            label = withoutTrailingZeros(label);
        label = withoutTrailingPoint(label);
        // Added last so that the zeros of an exponent are not dropped with those of the mantissa.
        if (exponent != QStringLiteral("0"))
            label += QStringLiteral("E") + exponent;
        return label;
    }

private:
    std::int32_t m_places;
    double m_scale;
};

} // namespace

// Sorts the votes by value and finds the bin of each by its key, not by its neighbour. No list of
// the votes is kept in these bins.
void CalculateAggregatesNumericVertical(PollData &poll, const AggregationEnvironment &env)
{
    if (keepsStoredBins(poll))
        return;
    // The count is used as a number of decimal places here, 7 by default.
    const VerticalKeys keys(significantCount(poll, 7, false));

    std::vector<PollingAggregates> &bins = poll.PollingAggregatesA;
    bins.clear();

    struct Slot
    {
        // Holds the mantissa during the sort and the complete text, exponent included, afterwards.
        QString mantissa;
        QString exponent;
        ScaledNumber value;
    };
    const int n = poll.Participants.count();
    std::vector<Slot> answerSlots(static_cast<size_t>(n));
    const RegistrationFilter filter(poll, env);
    size_t position = 0;
    for (const session::VoteRecord &record : poll.Participants) {
        Slot &slot = answerSlots[position++];
        const QString &answer = record.vote;
        if (answer.isEmpty() || !filter.passes(record.remoteID))
            continue;
        const auto [mantissa, exponent] = splitAtMark(answer);
        // The slot stays empty and is passed over in the binning loop.
        if (!isNumber(mantissa))
            continue;
        slot.mantissa = mantissa;
        slot.exponent = isNumber(exponent) ? exponent : QStringLiteral("0");
    }
    if (n == 0)
        return;

    // Largest value first; equal values keep the participants' order.
    for (Slot &slot : answerSlots)
        slot.value = ScaledNumber::of(valueOf(slot.mantissa), wholeValueOf(slot.exponent));
    std::stable_sort(answerSlots.begin(), answerSlots.end(), [](const Slot &a, const Slot &b) { return a.value.greaterThan(b.value); });
    for (Slot &slot : answerSlots) {
        // The sort values exist by now, so the text can be completed. Leaving off an exponent of 0
        // lets 5E0 share the bin of 5.
        if (valueOf(slot.exponent) != 0)
            slot.mantissa += QStringLiteral("E") + slot.exponent;
    }

    const QSet<QString> correct = correctKeys(poll);
    QHash<ValueKey, int> binOfKey; // the first bin whose label has the key
    for (const Slot &slot : answerSlots) {
        // On a stop the bins keep their order by value and are not sorted by count.
        if (overBinLimit(poll, env)) {
            poll.bDontCalculate = true;
            return;
        }
        const QString &v = slot.mantissa;
        if (v.isEmpty() || !voteTextIsNumber(v))
            continue;
        const auto found = binOfKey.constFind(keys.keyOf(v));
        if (found != binOfKey.constEnd()) {
            PollingAggregates &bin = bins[size_t(*found)];
            ++bin.Count;
            // The divisor is the number of participants, with or without an answer: one vote among
            // 4 participants is 25 percent even if only two of them voted.
            bin.Percentage = percentageOf(bin.Count, n);
            continue;
        }
        PollingAggregates bin;
        bin.VoteValue = keys.labelOf(v);
        bin.Count = 1;
        bin.Percentage = percentageOf(1, n);
        bin.boolCorrect = correct.contains(fw::caseKey(fw::trim(bin.VoteValue)));
        // A bin is registered under the key of its shown label, not of the vote that opened it, so
        // later votes join the value that is displayed. If the label does not read as a number,
        // the bin is not registered and nothing can join it.
        if (voteTextIsNumber(bin.VoteValue)) {
            const ValueKey key = keys.keyOf(bin.VoteValue);
            // The first bin keeps a key that a later label repeats.
            if (!binOfKey.contains(key))
                binOfKey.insert(key, int(bins.size()));
        }
        bins.push_back(std::move(bin));
    }
    // Fewest votes first; equal counts keep the order made (largest value first).
    std::stable_sort(bins.begin(), bins.end(),
                     [](const PollingAggregates &a, const PollingAggregates &b) { return a.Count < b.Count; });
}

} // namespace instructor::results
