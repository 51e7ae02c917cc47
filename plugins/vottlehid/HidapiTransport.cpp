#include "plugins/vottlehid/HidapiTransport.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace vottlehid {

namespace {

constexpr unsigned short kVendorId = 0x1881;
constexpr unsigned short kProductId = 0x0150;
constexpr unsigned short kUsagePage = 12;
constexpr unsigned short kUsage = 1;
// The reader holds the device for at most this long per read, so a send waits no longer.
constexpr int kReadSliceMs = 5;

class HidapiLink final : public DeviceLink {
public:
    HidapiLink(hid_device *device, ReportSink &sink) : m_device(device), m_sink(sink)
    {
        m_reader = std::thread([this] { read(); });
    }

    ~HidapiLink() override
    {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        hid_close(m_device);
    }

    bool write(const std::uint8_t (&report)[kReportSize]) noexcept override
    {
        unsigned char buffer[kReportSize + 1];
        buffer[0] = 0; // report ID 0: the base uses unnumbered reports
        std::memcpy(buffer + 1, report, kReportSize);
        ++m_writersWaiting;
        std::lock_guard lock(m_mutex);
        --m_writersWaiting;
        return hid_write(m_device, buffer, sizeof buffer) > 0;
    }

private:
    // hidapi keeps per-device error state that a read and a write both touch, so calls on
    // one device never overlap; reads are short slices so that a send waits little.
    void read() noexcept
    {
        unsigned char buffer[kReportSize];
        while (!m_stop) {
            if (m_writersWaiting > 0) {
                std::this_thread::yield();
                continue;
            }
            int n;
            {
                std::lock_guard lock(m_mutex);
                n = hid_read_timeout(m_device, buffer, sizeof buffer, kReadSliceMs);
            }
            if (n < 0) {
                m_sink.linkFailed();
                return;
            }
            if (n > 0)
                m_sink.reportReceived(buffer, std::size_t(n));
        }
    }

    hid_device *m_device;
    ReportSink &m_sink;
    std::mutex m_mutex;
    std::atomic<int> m_writersWaiting{0};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

class HidapiTransport final : public Transport {
public:
    HidapiTransport() : m_initialised(hid_init() == 0) {}
    ~HidapiTransport() override
    {
        if (m_initialised)
            hid_exit();
    }

    std::vector<std::string> enumerate() noexcept override
    {
        std::vector<std::string> ids;
        if (!m_initialised)
            return ids;
        // Freed on every way out, a failed allocation below included.
        const std::unique_ptr<hid_device_info, void (*)(hid_device_info *)> all(
            hid_enumerate(kVendorId, kProductId), &hid_free_enumeration);
        try {
            for (hid_device_info *d = all.get(); d; d = d->next) {
                if (d->usage_page != kUsagePage || d->usage != kUsage || !d->path)
                    continue;
                std::string path(d->path);
                if (std::find(ids.begin(), ids.end(), path) == ids.end())
                    ids.push_back(std::move(path));
            }
        } catch (...) {
            ids.clear();
        }
        return ids;
    }

    std::unique_ptr<DeviceLink> open(const std::string &id, ReportSink &sink) noexcept override
    {
        if (!m_initialised)
            return nullptr;
        hid_device *device = hid_open_path(id.c_str());
        if (!device)
            return nullptr;
        try {
            return std::make_unique<HidapiLink>(device, sink);
        } catch (...) { // no thread could be started
            hid_close(device);
            return nullptr;
        }
    }

private:
    bool m_initialised;
};

} // namespace

std::unique_ptr<Transport> makeHidapiTransport() { return std::make_unique<HidapiTransport>(); }

} // namespace vottlehid
