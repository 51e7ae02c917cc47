#pragma once
// The poll clock of the command bar: the time since the question started, or the time left,
// as minutes, a colon and two-digit seconds ("0:00", "1:30", "60:00"). The owner starts it
// when a question starts, asks it for the time left to stop a poll at time-out, and refreshes
// it only when GetNextString() differs from lastStringDrawn. Time comes from fw::ticks().
#include "framework/ui/Controls.h"

#include <QColor>
#include <cstdint>

class CountdownClock : public fw::ui::Canvas {
    Q_OBJECT
public:
    explicit CountdownClock(fw::ui::Window *window);

    // The size of the clock's and the vote counters' text.
    static constexpr double countTextSize = 26;

    bool countUp = false;
    std::int32_t duration = 0; // seconds; 0 or less: no countdown
    QColor hiliteColor = QColor(136, 0, 0);
    QString lastStringDrawn;
    QColor normalColor = QColor(102, 102, 102);

    double elapsed() const;
    // The text the clock would show now, by the course's "TimerMode" (a running self-paced
    // test without a countdown counts up). May stop a countdown that has run out.
    QString GetNextString();
    // Seconds left; stops the clock when the time is up or it is not running.
    double remaining();
    bool running() const { return startTicks > 0; }
    void start(std::int32_t duration, std::int32_t alreadyElapsed);
    // The poll stopped: the clock keeps showing the time it had and no longer runs.
    void stop();
    bool stopped() const { return m_stopped; }

    // The clock's text for a number of seconds (rounded half up).
    static QString textFor(double seconds);

    void paint(fw::ui::Graphics &g) override;

private:
    std::int32_t startTicks = 0;
    bool m_stopped = false;
    double m_stoppedSeconds = 0;
};
