#include "framework/rt/Timer.h"

#include "framework/core/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace fw {

// Keeps the running timers of a virtual clock and fires them as it moves; re-arms every
// running timer when another clock is installed.
class TimerScheduler final : public ClockListener
{
public:
    static TimerScheduler &instance()
    {
        static TimerScheduler *scheduler = new TimerScheduler; // lives to the end of the process
        return *scheduler;
    }

    Clock *clock() const { return m_clock; }
    bool isVirtual() const { return m_clock->isVirtual(); }

    void add(Timer *timer) { m_all.push_back(timer); }
    void forget(Timer *timer)
    {
        std::erase(m_all, timer);
        unschedule(timer);
    }

    void schedule(Timer *timer)
    {
        timer->m_due = m_clock->microseconds() + double(timer->m_period) * 1000.0;
        timer->m_sequence = ++m_nextSequence;
        if (!timer->m_scheduled) {
            timer->m_scheduled = true;
            m_scheduled.push_back(timer);
        }
    }
    void unschedule(Timer *timer)
    {
        if (timer->m_scheduled) {
            timer->m_scheduled = false;
            std::erase(m_scheduled, timer);
        }
    }

    double nextDueMicroseconds() const override
    {
        double due = std::numeric_limits<double>::infinity();
        for (const Timer *t : m_scheduled) {
            if (!t->m_firing) // a timer inside its own action cannot fire now
                due = std::min(due, t->m_due);
        }
        return due;
    }

    void clockAdvanced(Clock &clock) override
    {
        const double now = clock.microseconds();
        // Fire what is due, earliest first; an action may start, stop or destroy timers.
        for (int guard = 0; guard < 1000000; ++guard) {
            Timer *next = nullptr;
            for (Timer *t : m_scheduled) {
                if (t->m_due <= now && !t->m_firing
                    && (!next || t->m_due < next->m_due
                        || (t->m_due == next->m_due && t->m_sequence < next->m_sequence)))
                    next = t;
            }
            if (!next)
                return;
            if (next->m_mode == Timer::Mode::Multiple) {
                next->m_due += double(next->m_period) * 1000.0;
                next->m_sequence = ++m_nextSequence;
            } else {
                unschedule(next);
            }
            const std::shared_ptr<bool> alive = next->m_alive;
            next->fire();
            // Moments that passed while the action ran (a nested wait) are skipped.
            if (*alive && next->m_scheduled) {
                const double later = clock.microseconds();
                const double step = double(next->m_period) * 1000.0;
                if (next->m_due <= later)
                    next->m_due += std::ceil((later - next->m_due) / step + 1e-9) * step;
            }
        }
    }

private:
    TimerScheduler()
    {
        m_clock = &Clock::instance();
        m_clock->addListener(this);
        Clock::addInstallListener([this](Clock &current) { switchTo(current); });
    }

    void switchTo(Clock &current)
    {
        if (&current == m_clock)
            return;
        m_clock->removeListener(this);
        m_clock = &current;
        m_clock->addListener(this);
        const std::vector<Timer *> all = m_all;
        for (Timer *t : all) {
            unschedule(t);
            if (t->m_qtimer)
                t->m_qtimer->stop();
            if (t->isRunning())
                t->restart();
        }
    }

    Clock *m_clock = nullptr;
    std::vector<Timer *> m_all;
    std::vector<Timer *> m_scheduled;
    unsigned long long m_nextSequence = 0;
};

Timer::Timer()
{
    TimerScheduler::instance().add(this);
}

Timer::Timer(Mode mode, int periodMs, std::function<void()> action)
    : m_mode(mode)
    , m_period(std::max(1, periodMs))
    , m_action(std::move(action))
{
    TimerScheduler::instance().add(this);
    if (isRunning())
        restart();
}

Timer::~Timer()
{
    *m_alive = false;
    TimerScheduler::instance().forget(this);
    if (m_qtimer) {
        m_qtimer->stop();
        QObject::disconnect(m_qtimer.get(), nullptr, nullptr, nullptr);
        if (m_firing) // destroyed by its own action: the QTimer is still emitting
            m_qtimer.release()->deleteLater();
    }
}

void Timer::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (isRunning())
        restart();
    else
        stop();
}

void Timer::setPeriod(int periodMs)
{
    periodMs = std::max(1, periodMs);
    if (periodMs == m_period)
        return;
    m_period = periodMs;
    if (isRunning())
        restart();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (isRunning())
        restart();
    else
        stop();
}

void Timer::reset()
{
    if (isRunning())
        restart();
}

void Timer::restart()
{
    TimerScheduler &scheduler = TimerScheduler::instance();
    if (scheduler.isVirtual()) {
        if (m_qtimer)
            m_qtimer->stop();
        scheduler.schedule(this);
        return;
    }
    scheduler.unschedule(this);
    if (!m_qtimer) {
        m_qtimer = std::make_unique<QTimer>();
        m_qtimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_qtimer.get(), &QTimer::timeout, [this] {
            if (m_mode == Mode::Single)
                m_qtimer->stop();
            fire();
        });
    }
    m_qtimer->setSingleShot(m_mode == Mode::Single);
    m_qtimer->start(m_period);
}

void Timer::stop()
{
    TimerScheduler::instance().unschedule(this);
    if (m_qtimer)
        m_qtimer->stop();
}

void Timer::fire()
{
    if (m_firing || !isRunning())
        return;
    if (m_mode == Mode::Single) // turns itself off before its action runs
        m_mode = Mode::Off;
    ++m_fired;
    if (!m_action)
        return;
    const std::shared_ptr<bool> alive = m_alive;
    m_firing = true;
    const std::function<void()> action = m_action; // the action may replace itself
    action();
    if (*alive)
        m_firing = false;
}

} // namespace fw
