#include "framework/core/Clock.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

namespace fw {

namespace {

std::atomic<Clock *> g_current{nullptr};

struct InstallListeners
{
    int nextId = 1;
    std::map<int, std::function<void(Clock &)>> listeners;
};

InstallListeners &installListeners()
{
    static InstallListeners listeners;
    return listeners;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

double ClockListener::nextDueMicroseconds() const
{
    return kInfinity;
}

Clock::~Clock() = default;

std::int32_t Clock::ticks() const
{
    return ticksFromMicroseconds(microseconds());
}

std::int32_t Clock::ticksFromMicroseconds(double microseconds)
{
    if (!std::isfinite(microseconds))
        return 0;
    const double t = std::floor(microseconds * 60.0 / 1e6);
    double wrapped = std::fmod(t, 2147483647.0);
    if (wrapped < 0)
        wrapped += 2147483647.0;
    return static_cast<std::int32_t>(wrapped);
}

void Clock::addListener(ClockListener *listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Clock::removeListener(ClockListener *listener)
{
    std::erase(m_listeners, listener);
}

void Clock::notifyListeners()
{
    // A copy, so that listeners may add or remove listeners while being told; one removed
    // during the round is not told any more.
    const std::vector<ClockListener *> round = m_listeners;
    for (ClockListener *listener : round) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->clockAdvanced(*this);
    }
}

double Clock::nextDueMicroseconds() const
{
    double due = kInfinity;
    for (const ClockListener *listener : m_listeners)
        due = std::min(due, listener->nextDueMicroseconds());
    return due;
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock &Clock::instance()
{
    Clock *current = g_current.load(std::memory_order_acquire);
    return current ? *current : system();
}

Clock *Clock::install(Clock *clock)
{
    Clock *previous = g_current.exchange(clock, std::memory_order_acq_rel);
    if (previous != clock) {
        // Copy: a listener may remove itself.
        const auto listeners = installListeners().listeners;
        for (const auto &[id, listener] : listeners)
            listener(instance());
    }
    return previous;
}

int Clock::addInstallListener(std::function<void(Clock &)> listener)
{
    auto &all = installListeners();
    const int id = all.nextId++;
    all.listeners.emplace(id, std::move(listener));
    return id;
}

void Clock::removeInstallListener(int id)
{
    installListeners().listeners.erase(id);
}

double SystemClock::microseconds() const
{
    // steady_clock is CLOCK_MONOTONIC on Linux: it counts from the machine's start.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

double SystemClock::nowSeconds() const
{
    // Whole seconds of the local wall clock, counted as wall-clock seconds since 1904.
    const QDateTime now = QDateTime::currentDateTime();
    static const qint64 epochDay = QDate(1904, 1, 1).toJulianDay();
    const qint64 days = now.date().toJulianDay() - epochDay;
    const QTime t = now.time();
    return static_cast<double>(days) * 86400.0 + t.hour() * 3600 + t.minute() * 60 + t.second();
}

VirtualClock::VirtualClock(double startMicroseconds, double startSeconds)
    : m_micro(startMicroseconds)
    , m_baseMicro(startMicroseconds)
    , m_baseSeconds(startSeconds)
{
}

double VirtualClock::nowSeconds() const
{
    // One rounding from the base, so whole seconds stay whole however many steps were taken.
    return m_baseSeconds + (m_micro - m_baseMicro) / 1e6;
}

void VirtualClock::advance(double milliseconds)
{
    advanceMicroseconds(milliseconds * 1000.0);
}

void VirtualClock::advanceMicroseconds(double microseconds)
{
    if (!(microseconds > 0) || !std::isfinite(microseconds)) // also rejects NaN
        return;
    const double target = m_micro + microseconds;
    // Stop at every moment a listener is due on the way. A listener that stays due at the
    // current moment after being told does not hold the clock: it is told again at the end.
    // A listener may itself advance the clock (a nested wait); time never goes back, and the
    // wall clock moves with the monotonic count (a setNowSeconds() on the way is kept).
    for (;;) {
        const double due = nextDueMicroseconds();
        if (!(due > m_micro && due < target))
            break;
        m_micro = due;
        notifyListeners();
    }
    if (m_micro >= target)
        return; // a nested advance already went this far and told the listeners
    m_micro = target;
    notifyListeners();
}

void VirtualClock::setNowSeconds(double seconds)
{
    m_baseSeconds = seconds;
    m_baseMicro = m_micro;
    notifyListeners();
}

ScopedVirtualClock::ScopedVirtualClock(double startMicroseconds, double startSeconds)
    : m_clock(startMicroseconds, startSeconds)
    , m_previous(Clock::install(&m_clock))
{
}

ScopedVirtualClock::~ScopedVirtualClock()
{
    Clock::install(m_previous);
}

std::int32_t ticks()
{
    return Clock::instance().ticks();
}

double microseconds()
{
    return Clock::instance().microseconds();
}

double nowSeconds()
{
    return Clock::instance().nowSeconds();
}

qint64 unixSecondsNow()
{
    // The wall clock counts local seconds since 1904.
    const qint64 whole = static_cast<qint64>(Clock::instance().nowSeconds());
    const qint64 days = whole / 86400;
    const int rest = static_cast<int>(whole % 86400);
    const QDateTime local(QDate(1904, 1, 1).addDays(days), QTime(0, 0).addSecs(rest));
    return local.toSecsSinceEpoch();
}

} // namespace fw
