// A simulated base station behind VottleHid's transport seam: the plug-in, and everything
// above it, talks to it exactly as to a base on the USB bus. It holds one base at a time,
// which can be unplugged and plugged in again (a new device each time, as with hardware).
//
// Tests drive it in-process (model(), unplug(), plug(), the fault counters); a person or
// another process drives it through SimulatorControl's socket. Everything runs on the main
// thread: the base answers a command while the plug-in sends it, so its reports are queued
// before SendMessage returns.
#pragma once

#include "framework/rt/Timer.h"
#include "plugins/vottlehid/Transport.h"
#include "plugins/vottlehid/sim/BaseStationModel.h"

#include <QString>
#include <QStringList>

#include <list>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace basesim {

class SimulatedBaseStation final : public vottlehid::Transport {
public:
    static constexpr std::size_t kTraceLimit = 20000; // entries of each trace kept at most
    static constexpr std::size_t kMaxScheduled = 1000; // "after" commands waiting at most

    SimulatedBaseStation();
    ~SimulatedBaseStation() override;

    // ---- vottlehid::Transport
    std::vector<std::string> enumerate() noexcept override;
    std::unique_ptr<vottlehid::DeviceLink> open(const std::string &id, vottlehid::ReportSink &sink) noexcept override;
    int rescanIntervalMs() const noexcept override { return 200; }
    void setChangeCallback(ChangeCallback callback, void *context) noexcept override;

    // ---- the simulated hardware
    BaseStationModel &model() { return m_model; }
    bool attached() const { return m_attached; }
    // Pulls the base out: sends fail and no report arrives until it is plugged in again.
    void unplug();
    // Plugs a base in (a new device; the base starts as after power-on).
    void plug();
    void replug() { unplug(); plug(); }
    // The reports the base has sent and the commands it has taken, oldest first (for tests);
    // cleared by clearTrace(). Each keeps at most kTraceLimit entries: past that the older
    // half is dropped, so a long run does not grow them without end.
    const std::vector<QByteArray> &commands() const { return m_commands; }
    const std::vector<QByteArray> &reports() const { return m_reports; }
    void clearTrace();
    // A report from the base exactly as given (padded or cut to 64 bytes), sent now.
    void injectReport(const QByteArray &report);
    // How many reports were handed to the plug-in so far.
    std::uint64_t delivered() const { return m_delivered; }

    // Runs a command line of the control language ("vote 0x123456 B", "class 30 random",
    // "unplug", ...) and returns the answer ("ok ..." or "error: ...").
    QString execute(const QString &line);
    static QString helpText();
    // A script: one command per line, "after <ms> <command>" to run it later (on the
    // framework's clock, so a test's virtual clock runs it when it gets there); empty lines
    // and lines starting with "#" are skipped. Returns the answers in order.
    QStringList runScript(const QString &script);
    // "after" commands still waiting to run.
    std::size_t scheduledCount() const { return m_scheduled.size() - m_finished.size(); }

private:
    class Link;
    void deliver(const QByteArray &report);
    void changed();

    BaseStationModel m_model;
    bool m_attached = true;
    int m_unit = 1;
    Link *m_link = nullptr;
    vottlehid::ReportSink *m_sink = nullptr;
    ChangeCallback m_callback = nullptr;
    void *m_context = nullptr;
    std::vector<QByteArray> m_commands;
    std::vector<QByteArray> m_reports;
    std::uint64_t m_delivered = 0;
    std::list<std::unique_ptr<fw::Timer>> m_scheduled;
    // Timers that have run, released at the next "after" (not from inside their own run).
    std::vector<std::list<std::unique_ptr<fw::Timer>>::iterator> m_finished;
    // Links may outlive the station (the plug-in owns them): they watch this to know.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace basesim
