#pragma once
// The base station's two-line display while the command bar is open: the copies of what the
// program wants on each line and of what the base was last confirmed to show, the two write
// rules that carry wanted text to the base (the paced refresh step of the heartbeat timers
// and the immediate write after a line is composed), and the composition of the two lines
// while a poll runs (clock and voters on line 1, the answers on line 2).
#include "instructor/app/ProgramState.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace instructor {
class PollData;
}

class BaseDisplayQueue
{
public:
    // What the queue needs of the base link.
    struct Link
    {
        // A base is connected (DaviderBase(true) gives one).
        std::function<bool()> baseConnected;
        // Writes a line (1 or 2) to the connected base; true when sent (and acknowledged).
        std::function<bool(const QString &text, int line)> write;
        // A vote request or read of the base is under way: a line is not written now (a
        // later step writes it) so that the exchange's echo is not taken from it.
        std::function<bool()> exchanging;
    };

    BaseDisplayQueue(ProgramState &state, Link link);

    // Index 1 and 2: the lines; index 0 unused.
    std::array<QString, 3> lcdDesired;
    std::array<QString, 3> lcdActual;
    // The line-1 marker and the poll record's finished line 2 are the state's lcdLine1 and
    // lcdLine2.

    // Stores the text wanted on the line (1 or 2); nothing is sent.
    void queueLCD(const QString &text, int line);
    // One heartbeat turn's paced write: on turns with iter mod 4 = 3, line 1 (iter mod 8 = 3)
    // or line 2 (iter mod 8 = 7) is written when its wanted text differs (case-blind) from
    // the shown text. With probe, while no poll is open on a base that is not old-generation,
    // line 2's shown text is written again to tell whether the link is alive. False when no
    // base is connected at the line's turn.
    bool refreshStep(std::int32_t iter, bool probe);
    // Writes the line's wanted text at once when it differs from the shown text.
    void writeNow(int line);

private:
    bool differs(int line) const;

    ProgramState &m_state;
    Link m_link;
};

// What the lines say while a poll runs.
namespace BaseDisplayText {

// The seconds the display shows: the time left rounded (halves up), or the whole seconds gone
// when the clock counts up, plus one.
std::int32_t displaySeconds(double remaining, double elapsed, bool countsUp);
// "m:ss" on the left, the voter count on the right of 16 characters, and the marker (when not
// empty) centred in the gap between them.
QString line1(std::int32_t seconds, std::int32_t voters, const QString &marker);
// The five answers of a multiple-choice poll, each right-aligned in three characters
// (four for "100"): counts, or percentages of `base` (at least 1) when `percent`.
QString multipleChoiceLine2(const std::array<std::int32_t, 6> &counts, std::int32_t base, bool percent);

} // namespace BaseDisplayText

// The command bar's display section: composes line 1 and line 2 from the clock and the
// current poll, alternating numbers and percentages (or ranked answers) every BaseMultiple
// display seconds, queues each and writes it at once when it changed.
class BaseDisplayComposer
{
public:
    struct Inputs
    {
        double remaining = 0;      // the clock's seconds left (0 for a clock counting up)
        double elapsed = 0;        // the clock's seconds since its start
        bool timerModeUp = true;   // the setting "TimerMode" is "UP"
        QString basemc;            // the setting "basemc", trimmed
        bool onlyRegistered = false; // the setting "OnlyRegistered" is "TRUE"
    };

    BaseDisplayComposer(ProgramState &state, BaseDisplayQueue &queue) : m_state(state), m_queue(queue) {}

    std::int32_t BaseMultiple = 2;
    std::int32_t ToggleBetweenPercentandNumberofVotesTime = 0;

    // Line 1; returns the display seconds, which line 2 of the same turn uses.
    std::int32_t composeLine1(const Inputs &in, const instructor::PollData *poll);
    // Line 2 (only when there is a current poll).
    void composeLine2(const Inputs &in, std::int32_t seconds, instructor::PollData &poll);

private:
    bool alternationDue(std::int32_t seconds) const;
    void nextAlternation(std::int32_t seconds, bool timerModeUp);
    bool multipleChoice() const;

    ProgramState &m_state;
    BaseDisplayQueue &m_queue;
};
