#include "plugins/vottlehid/ReportQueue.h"

#include <algorithm>
#include <cstring>

namespace vottlehid {

ReportQueue::ReportQueue() : m_slots(new std::uint8_t[std::size_t(kCapacity) * kReportSize]()) {}

void ReportQueue::push(const std::uint8_t *data, std::size_t size)
{
    size = std::min(size, kReportSize);
    std::lock_guard lock(m_mutex);
    std::uint8_t *slot = m_slots.get() + std::size_t(m_tail) * kReportSize;
    if (size)
        std::memcpy(slot, data, size);
    std::memset(slot + size, 0, kReportSize - size);
    if (m_count < kCapacity) {
        ++m_count;
    } else {
        // Full: the slot just written held the oldest report.
        m_head = (m_head + 1) % kCapacity;
        ++m_dropped;
    }
    m_tail = (m_tail + 1) % kCapacity;
}

bool ReportQueue::pop(std::uint8_t (&out)[kReportSize])
{
    std::lock_guard lock(m_mutex);
    if (m_count <= 0)
        return false;
    std::memcpy(out, m_slots.get() + std::size_t(m_head) * kReportSize, kReportSize);
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    return true;
}

int ReportQueue::count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

std::uint64_t ReportQueue::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

} // namespace vottlehid
