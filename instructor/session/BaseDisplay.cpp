// What a running typed poll shows on the base station's two-line display: its most popular
// answers in turn with their counts or percentages, the winner at the stop, and the average
// completion of a self-paced test. The texts go to the context's lcdLine1 and lcdLine2; the
// vote intake loop sends them to the base.
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"

#include <cmath>
#include <vector>

namespace instructor {

namespace {

// The label left in lcdLine1 is also the memory of the rotation: the next call finds the rank
// shown last by comparing it with this list.
const QStringList kRankLabels = {QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd"),
                                 QStringLiteral("4th"), QStringLiteral("5th")};

// One distinct vote count with the answers tied at it; the percentage is that of the first of
// them.
struct RankGroup
{
    std::int32_t count = 0;
    std::int32_t percentage = 0;
    QStringList answers;
};

} // namespace

// Sets the answer at the left and the value at the right edge of 16 characters. With limit 16,
// "photosynthesis" and "45%" become "photosynt...", one space and "45%".
QString baseDisplayAnswerLine(const QString &answer, int limit, const QString &value)
{
    // Qt's left() returns the whole text for a negative length, so the limit is held at 0 or more.
    QString line = answer.left(std::max(limit, 0));
    if (line.size() > 9)
        line = line.left(9) + QStringLiteral("...");
    const int padding = 16 - int(line.size()) - int(value.size());
    if (padding > 0)
        line += QString(padding, QLatin1Char(' '));
    return line + value;
}

void PollData::displayLimitAndValue(std::int32_t count, std::int32_t percentage, int &limit, QString &value) const
{
    const InstructorContext &ctx = *m_context;
    auto valueText = [&](const QString &key) {
        return fw::equals(ctx.settingTrimmed(key), QStringLiteral("perc"))
                   ? QString::number(percentage) + QLatin1Char('%')
                   : QString::number(count);
    };
    if (fw::equals(fw::trim(ctx.VoteType), QStringLiteral("Alpha"))) {
        limit = ctx.alphaSig() + 1;
        value = valueText(QStringLiteral("basealpha"));
    } else if (fw::equals(fw::trim(ctx.VoteType), QStringLiteral("Numeric"))
               && fw::equals(ctx.settingTrimmed(QStringLiteral("ResultsNum")), QStringLiteral("categorized"))) {
        limit = ctx.numSig() + 1;
        value = valueText(QStringLiteral("basenum"));
    } else {
        // Other vote types, and numeric polls that are not categorized, show the answer without a
        // figure.
        limit = 11;
        value.clear();
    }
}

void PollData::SetLCDDisplayString()
{
    InstructorContext &ctx = *m_context;
    if (ctx.blnSelfPacedRunning) {
        SetLCDDisplayStringProcessDataandDisplay();
        return;
    }
    // The flag keeps a second rebuild from starting while one is under way; the bins are then
    // shown as they stand.
    if (!bDontCalculate && !ctx.bUpdatingAggregates) {
        ctx.bUpdatingAggregates = true;
        if (ctx.calculateAggregates)
            ctx.calculateAggregates(*this);
        ctx.bUpdatingAggregates = false;
    }
    if (bDontCalculate) {
        ctx.lcdLine2 = QStringLiteral("Processing...");
        return;
    }
    if (PollingAggregatesA.empty())
        return;

    // The five highest distinct counts, each with every answer that has it.
    std::vector<RankGroup> groups;
    // Relies on the bins being sorted by falling count, since only neighbours are compared. The
    // inner loop moves b past the ties, so counts 7, 7, 4, 2 give three groups: 7 with two
    // answers, 4 and 2.
    for (size_t b = 0; b < PollingAggregatesA.size();) {
        if (groups.size() == 5)
            break;
        RankGroup group;
        group.count = PollingAggregatesA[b].Count;
        group.percentage = PollingAggregatesA[b].Percentage;
        group.answers.append(PollingAggregatesA[b].VoteValue);
        for (++b; b < PollingAggregatesA.size() && PollingAggregatesA[b].Count == group.count; ++b)
            group.answers.append(PollingAggregatesA[b].VoteValue);
        groups.push_back(std::move(group));
    }

    // The next rank of the rotation.
    const int g = int(groups.size());
    int ranks = 5;
    // One more than the setting, which may hold any number.
    auto rankSetting = [&](const QString &name) {
        // The upper bound is one below the largest int, so that adding one cannot overflow.
        return fw::toIntSaturated(fw::val(ctx.settingTrimmed(name)), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max() - 1) + 1;
    };
    if (fw::equals(fw::trim(ctx.VoteType), QStringLiteral("Alpha")))
        ranks = rankSetting(QStringLiteral("BaseAlpha1"));
    else if (fw::equals(fw::trim(ctx.VoteType), QStringLiteral("Numeric")))
        ranks = rankSetting(QStringLiteral("BaseNum1"));
    int rank = 0;
    for (int r = 0; r < 4; ++r) {
        // Moves on only when a further group exists and the set number of ranks is not yet
        // reached; otherwise rank stays 0 and the rotation restarts. With three groups and ranks
        // at 2, 1st is followed by 2nd and then by 1st again.
        if (fw::equals(ctx.lcdLine1, kRankLabels.at(r)) && g >= r + 2 && ranks != r + 1) {
            rank = r + 1;
            break;
        }
    }
    ctx.lcdLine1 = kRankLabels.at(rank);

    // Tied answers take turns.
    RankGroup &group = groups[size_t(rank)];
    QString answer = group.answers.first();
    if (group.answers.size() > 1) {
        const QString last = LCDLastVotesDisplayed.value(rank);
        // Picks the answer after the one this rank showed last. The loop ends before the final
        // entry, so when that one was shown, or none matches, the first answer is used.
        for (int i = 0; i + 1 < group.answers.size(); ++i) {
            if (fw::equals(group.answers.at(i), last)) {
                answer = group.answers.at(i + 1);
                break;
            }
        }
    }
    LCDLastVotesDisplayed[rank] = answer;

    int limit = 0;
    QString value;
    displayLimitAndValue(group.count, group.percentage, limit, value);
    ctx.lcdLine2 = baseDisplayAnswerLine(answer, limit, value);
}

// The bins are not rebuilt here: the front one, as last calculated, is taken as the winner, and of
// tied answers only that one appears.
void PollData::SetLCDDisplayStringSetToMostPopularVoteOnPollingStop()
{
    InstructorContext &ctx = *m_context;
    if (ctx.blnSelfPacedRunning) {
        SetLCDDisplayStringProcessDataandDisplay();
        return;
    }
    ctx.lcdLine1 = kRankLabels.first();
    if (PollingAggregatesA.empty())
        return;
    const PollingAggregates &bin = PollingAggregatesA.front();
    int limit = 0;
    QString value;
    displayLimitAndValue(bin.Count, bin.Percentage, limit, value);
    ctx.lcdLine2 = baseDisplayAnswerLine(bin.VoteValue, limit, value);
}

void PollData::SetLCDDisplayStringProcessDataandDisplay()
{
    InstructorContext &ctx = *m_context;
    Lecture *session = ctx.currentSession ? ctx.currentSession(true) : nullptr;
    if (!session || session->pollCount() == 0)
        return; // nothing to show; both lines stay as they are
    // The last poll's key identifies the test; m counts the polls from first on that carry it and
    // limits the visit below.
    const std::int32_t testKey = session->poll(session->pollCount() - 1)->key;
    const int first = session->selfPacedFirstPoll();
    int m = 0;
    for (int i = first; i < session->pollCount(); ++i) {
        if (session->poll(i)->key == testKey)
            ++m;
    }
    const std::int32_t questions = ctx.SelfPacedObject ? ctx.SelfPacedObject->NumberofQuestions : 0;
    const QStringList &remotes = session->participants.list();
    std::vector<int> answered(size_t(remotes.size()), 0);
    session->forEachParticipantAnswer(first, m, [&](int participant, int, const session::VoteRecord &) { ++answered[size_t(participant)]; });
    // Each participant's share is rounded before it is added, and the mean drops its fraction:
    // with 4 questions and 4, 3 and 0 answers, 100 + 75 + 0 = 175 over 3 participants shows 58%.
    long long sum = 0;
    if (questions > 0)
        for (const int count : answered)
            sum += fw::toInt64(fw::round(double(count) / questions * 100.0));
    // Must come before the division by the number of participants below.
    if (remotes.isEmpty()) {
        ctx.lcdLine2.clear();
        return;
    }
    ctx.lcdLine2 = QStringLiteral("Avg Compl: ") + QString::number(sum / remotes.size()) + QLatin1Char('%');
}

} // namespace instructor
