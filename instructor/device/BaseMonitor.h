// Follows the base station for a window that shows its state. It looks for the base once
// the window stands, then watches the device table: a base pulled out is shown as such, and a
// base plugged in (a new one, or the same one back) is set up at once and shown ready, with
// the warning when another base uses its frequency.
#pragma once

#include "framework/rt/Timer.h"

#include <QString>

#include <functional>
#include <memory>

class DaviderExtensions;

class BaseMonitor {
public:
    enum class State { Looking, SettingUp, Ready, NotFound, Unplugged };
    static constexpr int kIntervalMs = 1000; // how often the device table is looked at

    // `show` gets every change of state with the text to show for it; `simulated` says that
    // the base is the simulated one (the ready text says so).
    BaseMonitor(DaviderExtensions &link, std::function<void(State, const QString &)> show, bool simulated = false);
    ~BaseMonitor();

    // The first search now (it takes a few seconds for a newer base), then a look at the
    // device table every kIntervalMs.
    void start();
    // One look at the device table: what the timer runs.
    void check();
    State state() const { return m_state; }
    QString text() const { return m_text; }

private:
    void setState(State state);
    QString readyText() const;

    DaviderExtensions &m_link;
    std::function<void(State, const QString &)> m_show;
    bool m_simulated;
    bool m_busy = false; // a set-up runs (it lets the event loop, and so the timer, run)
    bool m_searched = false;
    State m_state = State::Looking;
    QString m_text;
    std::unique_ptr<fw::Timer> m_timer;
};
