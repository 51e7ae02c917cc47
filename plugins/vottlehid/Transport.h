// How VottleHid reaches base stations: the seam between the plug-in's device logic and the
// operating system. The plug-in uses the hidapi transport unless the program put another one
// in place under the host service name kTransportService before the first manager object
// is created (PluginHost::setService("VottleHid.Transport", transport)); a simulated base
// station is such a transport.
//
// The transport and the plug-in are built together from this header, so it is a C++
// interface; no member may throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vottlehid {

inline constexpr const char *kTransportService = "VottleHid.Transport";
inline constexpr std::size_t kReportSize = 64;

// Implemented by the plug-in, one per opened base station. The transport calls it from any
// thread (a reader thread) until the link is destroyed.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    // One input report (at most kReportSize bytes are kept).
    virtual void reportReceived(const std::uint8_t *data, std::size_t size) noexcept = 0;
    // Reading stopped for good (the base was unplugged or failed).
    virtual void linkFailed() noexcept = 0;
};

// One opened base station. Destroying it closes the device; once the destructor has
// returned the sink is never called again.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    // Sends one 64-byte output report (report ID 0), synchronously; true when the device
    // took it.
    virtual bool write(const std::uint8_t (&report)[kReportSize]) noexcept = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Identities (stable while attached; for hidapi the device path) of the base stations
    // attached now. Main thread.
    virtual std::vector<std::string> enumerate() noexcept = 0;
    // Opens a base station; null when it cannot be opened. Main thread.
    virtual std::unique_ptr<DeviceLink> open(const std::string &id, ReportSink &sink) noexcept = 0;
    // How often the plug-in re-enumerates while a manager object lives, in milliseconds.
    virtual int rescanIntervalMs() const noexcept { return 500; }
    // The plug-in hands in a function that the transport may call (from any thread) when its
    // set of base stations changed, so that arrivals and removals are seen before the next
    // periodic scan. Null stops it.
    using ChangeCallback = void (*)(void *context);
    virtual void setChangeCallback(ChangeCallback callback, void *context) noexcept
    {
        (void)callback;
        (void)context;
    }
};

} // namespace vottlehid
