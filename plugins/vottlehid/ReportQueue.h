// The reports a base station sent and nobody has taken yet, oldest first: a fixed ring
// filled by the transport's reader thread and emptied on the main thread. Receiving costs
// one copy and no allocation. When the ring is full the oldest report is dropped, and every
// drop is counted so that it can be logged.
#pragma once

#include "plugins/vottlehid/Transport.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vottlehid {

class ReportQueue {
public:
    static constexpr int kCapacity = 4096;

    ReportQueue();
    // Any thread. Copies at most kReportSize bytes; a shorter report leaves the rest of its
    // slot zero.
    void push(const std::uint8_t *data, std::size_t size);
    // Takes the oldest report into `out`; false when there is none.
    bool pop(std::uint8_t (&out)[kReportSize]);
    int count() const;
    // Reports dropped because the ring was full, since the queue was made.
    std::uint64_t dropped() const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<std::uint8_t[]> m_slots; // kCapacity * kReportSize
    int m_count = 0;
    int m_head = 0; // oldest
    int m_tail = 0; // next to write
    std::uint64_t m_dropped = 0;
};

} // namespace vottlehid
