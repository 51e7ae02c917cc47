/*
 * Measures a poll's time from one start tick and shows it as minutes and seconds. start() sets the
 * tick and the direction, elapsed() and remaining() derive seconds from it, and textFor() formats
 * them for both GetNextString() and paint(). A start tick of 0 means not running, which is how
 * remaining() and stop() end the clock.
 */
#include "instructor/app/CountdownClock.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"
#include "instructor/app/App.h"

#include <cmath>

namespace {
// The text size of the command bar's counters and clocks.
constexpr double kCountTextSize = CountdownClock::countTextSize;
} // namespace

CountdownClock::CountdownClock(fw::ui::Window *window) : Canvas(window) {}

double CountdownClock::elapsed() const
{
    if (startTicks <= 0)
        return 0;
    return double(std::int64_t(fw::ticks()) - startTicks) / 60.0;
}

double CountdownClock::remaining()
{
    if (duration < 0)
        return 0;
    double r = duration - elapsed();
    // Running out clears the start tick too: with duration 30 and 31 seconds elapsed this returns
    // 0, and running() is false afterwards.
    if (r < 0 || !running()) {
        r = 0;
        startTicks = 0;
    }
    return r;
}

void CountdownClock::start(std::int32_t newDuration, std::int32_t alreadyElapsed)
{
    // Backdating the start lets elapsed() include time already used: 10 seconds at tick 5000 gives
    // 4400.
    const std::int64_t s = std::int64_t(fw::ticks()) - std::int64_t(alreadyElapsed) * 60;
    startTicks = s > 0 ? std::int32_t(s) : 0;
    duration = newDuration;
    countUp = newDuration <= 0;
    m_stopped = false;
}

void CountdownClock::stop()
{
    // Read before the tick is cleared, and on the first call only; a repeated stop would overwrite
    // the kept time with 0.
    if (!m_stopped)
        m_stoppedSeconds = countUp ? elapsed() : remaining();
    m_stopped = true;
    startTicks = 0;
}

QString CountdownClock::textFor(double seconds)
{
    // For example, 89.5 becomes 90 and shows as "1:30".
    const long long n = static_cast<long long>(std::floor(seconds + 0.5));
    return fw::format(double(n / 60), QStringLiteral("0")) + QLatin1Char(':')
        + fw::format(double(n % 60), QStringLiteral("00"));
}

QString CountdownClock::GetNextString()
{
    const ProgramState &a = App::instance().state();
    const bool up =
        fw::upper(fw::trim(Preferences::PrefsValue(QStringLiteral("TimerMode"), QStringLiteral("Up")).toText()))
            == QLatin1String("UP")
        || (a.blnSelfPacedRunning && !a.blnSelfPacedCountDown);
    return textFor(up ? elapsed() : remaining());
}

void CountdownClock::paint(fw::ui::Graphics &g)
{
    normalColor = QColor(102, 102, 102);
    g.setForeColor(normalColor);
    const double t = m_stopped ? m_stoppedSeconds : countUp ? elapsed() : remaining();
    const QString text = textFor(t);
    g.setTextSize(kCountTextSize);
    const int y = int(height() / 2.0 - g.textHeight() / 2.0 + g.textAscent());
    g.drawString(text, 2, y);
    lastStringDrawn = text;
}
