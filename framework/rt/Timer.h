// A timer that runs on the event loop.
//
// Modes: Off (never fires), Single (fires once, one period after it was started, then turns
// itself Off) and Multiple (fires every period). A timer runs while it is enabled and its
// mode is not Off; it starts counting when it begins to run, and starts counting again from
// zero when its period, its mode or its enabled state is changed while it runs (setting the
// same value again changes nothing) and on reset(). Periods are milliseconds, at least 1.
//
// Time comes from fw::Clock. On the real clock each timer is a QTimer. On a virtual clock
// (tests) a timer fires while the clock is advanced: the clock stops at each moment a timer
// falls due, so timers fire in the order of their due times (timers due at the same moment in
// the order in which they were last armed: started, or re-armed by a Multiple round) and a
// Multiple timer fires once for every period that passes. When another clock is installed, running timers start counting again on it.
//
// The action runs on the GUI thread. It is not re-entered: a timer whose action is still
// running (it shows a modal window, say) skips the moments that fall due meanwhile. The
// action may change or destroy its own timer.
#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace fw {

class Timer
{
public:
    enum class Mode { Off = 0, Single = 1, Multiple = 2 };

    Timer();
    Timer(Mode mode, int periodMs, std::function<void()> action = {});
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    int period() const { return m_period; }
    void setPeriod(int periodMs);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Starts counting the period again (when running).
    void reset();
    // Enabled and not Off.
    bool isRunning() const { return m_enabled && m_mode != Mode::Off; }

    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // How many times the action has run (for diagnostics and tests).
    long long fireCount() const { return m_fired; }

private:
    friend class TimerScheduler;
    void restart();
    void stop();
    void fire();

    Mode m_mode = Mode::Off;
    int m_period = 1000;
    bool m_enabled = true;
    bool m_firing = false;
    long long m_fired = 0;
    std::function<void()> m_action;

    // Real clock.
    std::unique_ptr<QTimer> m_qtimer;
    // Virtual clock.
    double m_due = 0;
    unsigned long long m_sequence = 0;
    bool m_scheduled = false;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace fw
