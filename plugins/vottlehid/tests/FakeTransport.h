// A transport for tests: base stations attached, detached, fed and failed by hand.
#pragma once

#include "plugins/vottlehid/Transport.h"

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vottlehid::testing {

// Keeps an in-memory table of bases by id and lets a test play the hardware side. Attaching and
// detaching change the list that enumerate() returns and fire the change callback. open() hands
// out a Link that registers the caller's sink in the base's entry; receive() and fail() then call
// that sink directly on the calling thread. What is written through the Link collects in the
// base's written list, and destroying the Link clears the sink, so later reports for that id are
// dropped.
class FakeTransport final : public Transport {
public:
    using Report = std::array<std::uint8_t, kReportSize>;

    struct Base {
        bool openable = true;
        bool acceptsWrites = true;
        ReportSink *sink = nullptr; // while opened
        std::vector<Report> written;
    };

    // Attaches a base (it is listed from now on, in order of attachment).
    void attach(const std::string &id, bool openable = true)
    {
        std::lock_guard lock(m_mutex);
        m_order.push_back(id);
        m_bases[id].openable = openable;
        notify();
    }
    void detach(const std::string &id)
    {
        {
            std::lock_guard lock(m_mutex);
            // Only the listing goes. The entry in m_bases keeps its sink and written reports, so a
            // Link still open goes on using it.
            std::erase(m_order, id);
        }
        notify();
    }
    Base &base(const std::string &id) { return m_bases[id]; }

    // Delivers a report as the reader thread would (any thread).
    void receive(const std::string &id, std::uint8_t first, std::size_t size = kReportSize)
    {
        std::uint8_t data[kReportSize];
        // The bytes count up from first and wrap past 255: first = 1 gives 1, 2, 3 and so on, so
        // byte 0 tells reports apart.
        for (std::size_t i = 0; i < kReportSize; ++i)
            data[i] = std::uint8_t(first + i);
        ReportSink *sink = m_bases[id].sink;
        if (sink)
            sink->reportReceived(data, size);
    }
    void fail(const std::string &id)
    {
        if (ReportSink *sink = m_bases[id].sink)
            sink->linkFailed();
    }
    int openLinks() const { return m_openLinks; }
    int enumerations() const { return m_enumerations; }

    std::vector<std::string> enumerate() noexcept override
    {
        std::lock_guard lock(m_mutex);
        ++m_enumerations;
        return m_order;
    }

    std::unique_ptr<DeviceLink> open(const std::string &id, ReportSink &sink) noexcept override
    {
        // An id that was never attached gets a default entry here, which is openable.
        Base &b = m_bases[id];
        if (!b.openable)
            return nullptr;
        return std::make_unique<Link>(*this, id, sink);
    }

    int rescanIntervalMs() const noexcept override { return 20; }

    void setChangeCallback(ChangeCallback callback, void *context) noexcept override
    {
        m_callback = callback;
        m_context = context;
    }

private:
    class Link final : public DeviceLink {
    public:
        Link(FakeTransport &t, std::string id, ReportSink &sink) : m_t(t), m_id(std::move(id))
        {
            m_t.m_bases[m_id].sink = &sink;
            ++m_t.m_openLinks;
        }
        ~Link() override
        {
            m_t.m_bases[m_id].sink = nullptr;
            --m_t.m_openLinks;
        }
        bool write(const std::uint8_t (&report)[kReportSize]) noexcept override
        {
            Base &b = m_t.m_bases[m_id];
            // A refused write is not recorded in written.
            if (!b.acceptsWrites)
                return false;
            Report r;
            std::memcpy(r.data(), report, kReportSize);
            b.written.push_back(r);
            return true;
        }

    private:
        FakeTransport &m_t;
        std::string m_id;
    };

    void notify()
    {
        if (m_callback)
            m_callback(m_context);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_order;
    // Map entries do not move when others are added, so a reference from base() stays valid across
    // later attaches.
    std::map<std::string, Base> m_bases;
    std::atomic<int> m_openLinks{0};
    int m_enumerations = 0;
    ChangeCallback m_callback = nullptr;
    void *m_context = nullptr;
};

} // namespace vottlehid::testing
