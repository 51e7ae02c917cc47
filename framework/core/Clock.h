// The one source of time for the whole system.
//
// Three readings, all taken from the process-wide current clock:
//   ticks()        1/60 s since an arbitrary start (the machine's start on a real clock), as an
//                  int32 that wraps modulo 2147483647 (never negative);
//   microseconds() a double that counts up from an arbitrary start;
//   nowSeconds()   the wall clock: seconds since 1904-01-01 00:00:00 local time, counted in
//                  local wall-clock seconds (a day is always 86400 s; no time-zone or DST
//                  jumps inside the count). fw::Date::now() and fw::now() (Date.h) wrap it.
//
// The current clock is the system clock unless a test installs another one, normally a
// fw::VirtualClock through fw::ScopedVirtualClock. A virtual clock only moves when advance()
// is called, and tells its listeners (for example the timer layer, which fires the timers
// that have fallen due) as it moves.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

namespace fw {

class Clock;

// Something that wants to know when a clock moves by hand (a virtual clock). The system
// clock never notifies.
class ClockListener
{
public:
    virtual ~ClockListener() = default;
    // The earliest microseconds() reading at which the listener wants to be told, or
    // +infinity for "no particular time". An advance() that passes this point stops there
    // first and notifies, so that work due at that moment sees the clock at that moment.
    virtual double nextDueMicroseconds() const;
    // The clock has moved; microseconds(), ticks() and nowSeconds() give the new time.
    virtual void clockAdvanced(Clock &clock) = 0;
};

class Clock
{
public:
    virtual ~Clock();

    virtual double microseconds() const = 0;
    virtual double nowSeconds() const = 0;
    // 1/60 s, derived from microseconds() and wrapped modulo 2147483647.
    std::int32_t ticks() const;
    // True for a clock that only moves by hand.
    virtual bool isVirtual() const { return false; }

    // Listeners are notified when the clock is advanced by hand. They are not owned; remove
    // a listener before it is destroyed. Adding or removing during a notification is allowed.
    void addListener(ClockListener *listener);
    void removeListener(ClockListener *listener);

    // The process-wide current clock (the system clock unless another is installed).
    static Clock &instance();
    // Installs a clock as the current one (nullptr = the system clock) and returns the one
    // that was current before. The caller keeps ownership and must restore the previous
    // clock before destroying the installed one (ScopedVirtualClock does both).
    static Clock *install(Clock *clock);
    static Clock &system();

    // Called whenever a different clock becomes current (for example so that the timer
    // layer can re-arm its timers on the new clock). Returns an id for removeInstallListener.
    static int addInstallListener(std::function<void(Clock &current)> listener);
    static void removeInstallListener(int id);

    // Ticks for a microseconds reading (exposed for the timer layer and for tests).
    static std::int32_t ticksFromMicroseconds(double microseconds);

protected:
    // Notifies the listeners (used by clocks that move by hand).
    void notifyListeners();
    // The smallest nextDueMicroseconds() of the listeners (+infinity when none).
    double nextDueMicroseconds() const;

private:
    std::vector<ClockListener *> m_listeners;
};

// The current clock's wall time as Unix seconds (whole seconds since 1970-01-01 00:00 UTC),
// the local wall clock read through the time zone as it stands.
qint64 unixSecondsNow();

// The real clock: a monotonic count since the machine started, and the local wall clock.
class SystemClock final : public Clock
{
public:
    double microseconds() const override;
    double nowSeconds() const override;
};

// A clock for tests: it stands still until advanced by hand.
class VirtualClock final : public Clock
{
public:
    // Defaults: the monotonic count starts as if the machine had been up for one hour, the
    // wall clock at 2024-01-15 09:00:00 (a Monday), so that code computing differences from
    // a zero "last time" behaves as it would on a real machine.
    static constexpr double defaultStartMicroseconds = 3600.0 * 1e6;
    static constexpr double defaultStartSeconds = 3788154000.0; // 2024-01-15 09:00:00

    explicit VirtualClock(double startMicroseconds = defaultStartMicroseconds,
                          double startSeconds = defaultStartSeconds);

    double microseconds() const override { return m_micro; }
    double nowSeconds() const override;
    bool isVirtual() const override { return true; }

    // Moves both the monotonic count and the wall clock forward, stopping at each moment a
    // listener asked for on the way and notifying the listeners there, then once more at the
    // end. Negative amounts are ignored.
    void advance(double milliseconds);
    void advanceMicroseconds(double microseconds);
    void advanceSeconds(double seconds) { advanceMicroseconds(seconds * 1e6); }
    // Sets the wall clock (seconds since 1904, local) without moving the monotonic count;
    // the way a test changes the date or a user changes the system time. Notifies.
    void setNowSeconds(double seconds);

private:
    double m_micro;
    // The wall clock is m_baseSeconds at the count m_baseMicro and moves with the count.
    double m_baseMicro;
    double m_baseSeconds;
};

// Installs a VirtualClock for the lifetime of the guard (one test) and restores the clock
// that was current before.
class ScopedVirtualClock
{
public:
    explicit ScopedVirtualClock(double startMicroseconds = VirtualClock::defaultStartMicroseconds,
                                double startSeconds = VirtualClock::defaultStartSeconds);
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock &) = delete;
    ScopedVirtualClock &operator=(const ScopedVirtualClock &) = delete;

    VirtualClock &clock() { return m_clock; }
    VirtualClock *operator->() { return &m_clock; }
    void advance(double milliseconds) { m_clock.advance(milliseconds); }

private:
    VirtualClock m_clock;
    Clock *m_previous;
};

// Readings of the current clock.
std::int32_t ticks();
double microseconds();
double nowSeconds();

} // namespace fw
