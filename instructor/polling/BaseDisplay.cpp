#include "instructor/polling/BaseDisplay.h"

#include "instructor/session/PollData.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <cmath>

// ---- the queue and its write rules ---------------------------------------------------------

BaseDisplayQueue::BaseDisplayQueue(ProgramState &state, Link link)
    : m_state(state)
    , m_link(std::move(link))
{
}

void BaseDisplayQueue::queueLCD(const QString &text, int line)
{
    if (line == 1 || line == 2)
        lcdDesired[size_t(line)] = text;
}

bool BaseDisplayQueue::differs(int line) const
{
    // The program's text comparison: a change of letter case alone is no change.
    return !fw::equals(lcdDesired[size_t(line)], lcdActual[size_t(line)]);
}

bool BaseDisplayQueue::refreshStep(std::int32_t iter, bool probe)
{
    if (iter % 4 != 3)
        return true;
    const int line = iter % 8 == 3 ? 1 : 2;
    if (!m_link.baseConnected || !m_link.baseConnected())
        return false;
    if (differs(line) && m_link.write && m_link.write(lcdDesired[size_t(line)], line))
        lcdActual[size_t(line)] = lcdDesired[size_t(line)];
    if (probe && !m_state.blnPollStart && !m_state.IsOldBase()) {
        const bool alive = m_link.write && m_link.write(lcdActual[2], 2);
        if (!alive && m_state.bGoUSBPlugin)
            m_state.lostconnection = true;
    }
    return true;
}

void BaseDisplayQueue::writeNow(int line)
{
    if (line != 1 && line != 2)
        return;
    if (!differs(line) || m_state.RunBaseless)
        return;
    if (m_link.exchanging && m_link.exchanging())
        return;
    if (!m_link.baseConnected || !m_link.baseConnected())
        return;
    if (m_link.write && m_link.write(lcdDesired[size_t(line)], line)) {
        lcdActual[size_t(line)] = lcdDesired[size_t(line)];
        return;
    }
    if (line == 1 && m_state.bGoUSBPlugin)
        m_state.lostconnection = true;
}

// ---- the line texts -------------------------------------------------------------------------

namespace BaseDisplayText {

std::int32_t displaySeconds(double remaining, double elapsed, bool countsUp)
{
    // With 9.5 seconds left the display shows 10 + 1 = 11; counting up, 12.7 seconds gone show 12
    // + 1 = 13.
    const double shown = countsUp ? std::trunc(elapsed) : fw::round(remaining);
    return fw::toInt32(shown) + 1;
}

QString line1(std::int32_t seconds, std::int32_t voters, const QString &marker)
{
    const std::int32_t s = std::max(seconds, 0);
    const QString time = QString::number(s / 60) + QLatin1Char(':') + fw::format(double(s % 60), QStringLiteral("00"));
    const QString count = QString::number(voters);
    const int gap = 16 - int(time.size() + count.size());
    // For 75 seconds and 25 voters, "1:15" is padded, cut to 14 characters and followed by "25",
    // 16 in all, with a gap of 10.
    QString line = (time + QString(13, QLatin1Char(' '))).left(std::max(16 - int(count.size()), 0)) + count;
    if (marker.isEmpty() || gap <= 0)
        return line;
    // In a gap of 10, half is 3: three blanks stand on each side of a three-letter marker, and the
    // loop below adds the tenth character on the right.
    const int half = std::min(std::max((gap - 3) / 2, 0), 8);
    QString mid = QString(half, QLatin1Char(' ')) + marker + QString(half, QLatin1Char(' '));
    while (mid.size() < gap)
        mid += QLatin1Char(' ');
    const qsizetype at = line.indexOf(QString(gap, QLatin1Char(' ')));
    if (at >= 0)
        line.replace(at, gap, mid);
    return line;
}

QString multipleChoiceLine2(const std::array<std::int32_t, 6> &counts, std::int32_t base, bool percent)
{
    QString line;
    for (int choice = 1; choice <= 5; ++choice) {
        const std::int32_t c = counts[size_t(choice)];
        // Three votes of eight give 37.5, shown as 38; a base of 0 is raised to 1 to avoid
        // dividing by zero.
        QString value = percent ? QString::number(fw::toInt32(fw::round(double(c) * 100.0 / std::max(base, 1))))
                                : QString::number(c);
        if (value.size() < 2)
            value.prepend(QLatin1Char(' '));
        line += QLatin1Char(' ') + value;
    }
    return line;
}

} // namespace BaseDisplayText

// ---- the display section's composition -------------------------------------------------------

bool BaseDisplayComposer::multipleChoice() const
{
    const QString type = fw::upper(m_state.VoteType);
    return type != QLatin1String("ALPHA") && type != QLatin1String("NUMERIC");
}

bool BaseDisplayComposer::alternationDue(std::int32_t seconds) const
{
    // Due at the set second, or when the clock is more than one interval away from it, which
    // restores the rhythm after a jump. With an interval of 2 and 12 set at second 10, seconds 10
    // and 11 are not due and 12 is, so repeated turns within one second switch only once.
    const std::int64_t d = std::llabs(std::int64_t(seconds) - ToggleBetweenPercentandNumberofVotesTime);
    return d == 0 || d > BaseMultiple;
}

void BaseDisplayComposer::nextAlternation(std::int32_t seconds, bool timerModeUp)
{
    ToggleBetweenPercentandNumberofVotesTime =
        timerModeUp ? seconds + BaseMultiple : std::max(seconds - BaseMultiple, 0);
}

std::int32_t BaseDisplayComposer::composeLine1(const Inputs &in, const instructor::PollData *poll)
{
    const std::int32_t voters = poll ? poll->uniqueVoteCount() : 0;
    const bool countsUp = in.timerModeUp || (m_state.blnSelfPacedRunning && !m_state.blnSelfPacedCountDown);
    const std::int32_t seconds = BaseDisplayText::displaySeconds(in.remaining, in.elapsed, countsUp);

    if (multipleChoice()) {
        if (fw::equals(in.basemc, QStringLiteral("perc"))) {
            m_state.lcdLine1 = QStringLiteral("PCT");
        } else if (fw::equals(in.basemc, QStringLiteral("numandperc"))) {
            if (alternationDue(seconds)) {
                m_state.lcdLine1 = m_state.lcdLine1 == QLatin1String("NUM") ? QStringLiteral("PCT") : QStringLiteral("NUM");
                nextAlternation(seconds, in.timerModeUp);
            }
        } else {
            m_state.lcdLine1 = QStringLiteral("NUM");
        }
    }
    m_queue.queueLCD(BaseDisplayText::line1(seconds, voters, m_state.lcdLine1), 1);
    m_queue.writeNow(1);
    return seconds;
}

void BaseDisplayComposer::composeLine2(const Inputs &in, std::int32_t seconds, instructor::PollData &poll)
{
    QString line;
    if (multipleChoice()) {
        std::array<std::int32_t, 6> counts{};
        std::int32_t base = 0;
        if (in.onlyRegistered) {
            for (int choice = 1; choice <= 5; ++choice)
                counts[size_t(choice)] = poll.CountsForCharts[size_t(choice)];
            base = poll.uniqueVoteCountOnlyRegistered();
        } else {
            counts = poll.voteCounts();
            base = poll.uniqueVoteCount();
        }
        // Reads the marker composeLine1 has left, so that the figures and their label change on
        // the same turn.
        const bool percent = fw::equals(in.basemc, QStringLiteral("perc"))
                             || (fw::equals(in.basemc, QStringLiteral("numandperc")) && m_state.lcdLine1 != QLatin1String("NUM"));
        line = BaseDisplayText::multipleChoiceLine2(counts, base, percent);
    } else if (alternationDue(seconds)) {
        poll.SetLCDDisplayString();
        nextAlternation(seconds, in.timerModeUp);
    }
    m_queue.queueLCD(m_state.lcdLine2.isEmpty() ? line : m_state.lcdLine2, 2);
    m_queue.writeNow(2);
}
