#include "plugins/vottlehid/VottleHidCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vottlehid {

// One attached base station.
struct VottleHidCore::Record final : ReportSink {
    VottleHidCore *core = nullptr;
    std::string id;
    std::unique_ptr<DeviceLink> link; // null when the base could not be opened
    ReportQueue queue;
    fw_plugin_object *realObject = nullptr; // with a reference of the record's own
    std::atomic<bool> failed{false};
    int waits = 0;        // waits now running on this record (main thread)
    bool removed = false; // out of the table; freed when the last wait has ended
    bool openFailureLogged = false;
    std::uint64_t droppedLogged = 0;

    void reportReceived(const std::uint8_t *data, std::size_t size) noexcept override
    {
        queue.push(data, size);
        core->m_host->wake();
    }
    void linkFailed() noexcept override
    {
        failed = true;
        core->m_rescanRequested = true;
        core->m_host->wake();
    }
};

VottleHidCore::VottleHidCore(const fw_plugin_host *host, Transport *transport,
                             std::string deviceClassName)
    : m_host(host), m_transport(transport), m_deviceClassName(std::move(deviceClassName))
{
}

VottleHidCore::~VottleHidCore()
{
    stopDiscovery();
    for (auto &record : m_records) {
        record->link.reset(); // no sink call after this
        if (record->realObject)
            m_host->release(std::exchange(record->realObject, nullptr));
    }
    m_table.clear();
    m_records.clear();
}

void VottleHidCore::log(const std::string &line) { m_host->log(line.c_str()); }

// ---- discovery

void VottleHidCore::managerCreated()
{
    if (m_managers++ == 0)
        startDiscovery();
    else
        serviceRequests();
}

void VottleHidCore::managerDestroyed()
{
    if (m_managers > 0 && --m_managers == 0)
        stopDiscovery();
}

void VottleHidCore::startDiscovery()
{
    m_transport->setChangeCallback(&VottleHidCore::onTransportChanged, this);
    rescan();
    if (!m_timer)
        m_timer = m_host->startTimer(m_transport->rescanIntervalMs(), &VottleHidCore::onTimer, this);
}

void VottleHidCore::stopDiscovery()
{
    if (m_timer)
        m_host->stopTimer(std::exchange(m_timer, nullptr));
    m_transport->setChangeCallback(nullptr, nullptr);
    m_rescanRequested = false;
}

void VottleHidCore::onTimer(void *context) { static_cast<VottleHidCore *>(context)->rescan(); }

void VottleHidCore::onTransportChanged(void *context)
{
    auto *core = static_cast<VottleHidCore *>(context);
    core->m_rescanRequested = true;
    core->m_host->wake();
}

void VottleHidCore::serviceRequests()
{
    if (m_managers > 0 && m_rescanRequested)
        rescan();
    else
        logOverflows();
}

void VottleHidCore::rescan()
{
    if (m_rescanning)
        return; // a rescan ran the event loop (it never does today, but stay safe)
    m_rescanning = true;
    m_rescanRequested = false;
    const std::vector<std::string> ids = m_transport->enumerate();
    auto attached = [&](const std::string &id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };

    // Removals: bases no longer listed, and bases whose link failed (a failed base that is
    // still listed comes back below as a new arrival).
    std::vector<Record *> gone;
    for (Record *record : m_table)
        if (record && (record->failed || !attached(record->id)))
            gone.push_back(record);
    for (Record *record : gone)
        remove(record);

    // Bases that could not be opened before try again, in their own slot.
    for (Record *record : m_table) {
        if (record && !record->link)
            openLink(record);
    }

    // Arrivals.
    for (const std::string &id : ids) {
        const bool known = std::any_of(m_table.begin(), m_table.end(),
                                       [&](Record *r) { return r && r->id == id; });
        if (known)
            continue;
        auto record = std::make_unique<Record>();
        record->core = this;
        record->id = id;
        Record *raw = record.get();
        m_records.push_back(std::move(record));
        placeInTable(raw);
        openLink(raw);
    }
    m_rescanning = false;
    logOverflows();
}

void VottleHidCore::openLink(Record *record)
{
    record->link = m_transport->open(record->id, *record);
    if (!record->link && !record->openFailureLogged) {
        record->openFailureLogged = true; // once per record, not at every rescan
        log("VottleHid: cannot open the base station " + record->id
            + " (is the udev rule for the base station installed?)");
    }
}

void VottleHidCore::placeInTable(Record *record)
{
    for (Record *&slot : m_table) {
        if (!slot) {
            slot = record;
            return;
        }
    }
    const std::size_t first = m_table.size();
    m_table.resize(first + kTableStep, nullptr);
    m_table[first] = record;
}

void VottleHidCore::remove(Record *record)
{
    for (Record *&slot : m_table)
        if (slot == record)
            slot = nullptr;
    record->removed = true;
    record->link.reset(); // the reader has stopped when this returns
    if (record->realObject) {
        // The caller's references keep the object alive, without a record.
        m_host->release(std::exchange(record->realObject, nullptr));
    }
    freeIfUnused(record);
    m_host->wake(); // a wait on this base ends now
}

void VottleHidCore::freeIfUnused(Record *record)
{
    if (!record->removed || record->waits > 0)
        return;
    logOverflow(*record);
    m_droppedOfFreedRecords += record->queue.dropped();
    m_records.remove_if([record](const std::unique_ptr<Record> &r) { return r.get() == record; });
}

void VottleHidCore::logOverflows()
{
    for (auto &record : m_records)
        logOverflow(*record);
}

void VottleHidCore::logOverflow(Record &record)
{
    const std::uint64_t dropped = record.queue.dropped();
    if (dropped > record.droppedLogged) {
        log("VottleHid: the report queue of base station " + record.id + " was full: "
            + std::to_string(dropped - record.droppedLogged) + " reports dropped ("
            + std::to_string(dropped) + " in all)");
        record.droppedLogged = dropped;
    }
}

std::uint64_t VottleHidCore::droppedReports() const
{
    std::uint64_t total = m_droppedOfFreedRecords;
    for (const auto &record : m_records)
        total += record->queue.dropped();
    return total;
}

// ---- manager

fw_plugin_object *VottleHidCore::device(std::int32_t index)
{
    serviceRequests();
    if (index < 0)
        return nullptr;
    std::int32_t n = 0;
    for (Record *record : m_table) {
        if (!record)
            continue;
        if (n++ != index)
            continue;
        if (!m_deviceClass)
            m_deviceClass = m_host->classByName(m_deviceClassName.c_str());
        if (!m_deviceClass)
            return nullptr;
        if (!record->realObject)
            record->realObject = m_host->newInstance(m_deviceClass);
        if (!record->realObject)
            return nullptr;
        m_host->retain(record->realObject);
        return record->realObject;
    }
    return nullptr;
}

std::int32_t VottleHidCore::deviceCount()
{
    serviceRequests();
    return std::int32_t(std::count_if(m_table.begin(), m_table.end(),
                                      [](Record *r) { return r && r->link; }));
}

fw_plugin_memblock *VottleHidCore::managerWaitForMessage(std::int32_t)
{
    serviceRequests();
    for (Record *record : m_table)
        if (record && record->queue.count() > 0)
            return pop(record);
    return nullptr;
}

std::int32_t VottleHidCore::managerMessagesWaiting()
{
    serviceRequests();
    std::int32_t sum = 0;
    for (Record *record : m_table)
        if (record)
            sum += record->queue.count();
    return sum;
}

// ---- device

VottleHidCore::Record *VottleHidCore::findByObject(fw_plugin_object *object) const
{
    if (!object)
        return nullptr;
    for (Record *record : m_table)
        if (record && record->realObject == object)
            return record;
    return nullptr;
}

void VottleHidCore::deviceDestroyed(fw_plugin_object *object)
{
    for (Record *record : m_table)
        if (record && record->realObject == object)
            record->realObject = nullptr;
}

std::int32_t VottleHidCore::messagesWaiting(fw_plugin_object *object)
{
    serviceRequests();
    Record *record = findByObject(object);
    return record ? record->queue.count() : 0;
}

bool VottleHidCore::sendMessage(fw_plugin_object *object, fw_plugin_memblock *message)
{
    Record *record = findByObject(object);
    if (!record || !message || !record->link)
        return false;
    // A block shorter than a report is padded with zeros.
    std::uint8_t report[kReportSize] = {};
    const std::int32_t size = m_host->memoryBlockSize(message);
    const std::uint8_t *data = m_host->memoryBlockData(message);
    if (data && size > 0)
        std::memcpy(report, data, std::min<std::size_t>(std::size_t(size), kReportSize));
    return record->link->write(report);
}

fw_plugin_memblock *VottleHidCore::pop(Record *record)
{
    std::uint8_t report[kReportSize];
    if (!record || !record->queue.pop(report))
        return nullptr;
    fw_plugin_memblock *block = m_host->newMemoryBlock(std::int32_t(kReportSize));
    if (std::uint8_t *data = m_host->memoryBlockData(block))
        std::memcpy(data, report, kReportSize);
    return block;
}

fw_plugin_memblock *VottleHidCore::waitForMessage(fw_plugin_object *object, std::int32_t time)
{
    serviceRequests();
    Record *record = findByObject(object);
    if (!record)
        return nullptr;
    if (record->queue.count() > 0 || time <= 0)
        return pop(record);

    const double end = m_host->microseconds() + double(time) * 1000.0;
    for (;;) {
        const double remaining = end - m_host->microseconds();
        if (remaining <= 0)
            break;
        // The event loop may remove this very base (a rescan runs in it): the record is
        // held until the wait has looked at it again, and then found anew by its object.
        ++record->waits;
        m_host->waitForEvents(std::int32_t(std::ceil(remaining / 1000.0)));
        serviceRequests();
        --record->waits;
        if (findByObject(object) != record) {
            freeIfUnused(record);
            return nullptr;
        }
        if (record->queue.count() > 0)
            break;
    }
    return pop(record);
}

} // namespace vottlehid
