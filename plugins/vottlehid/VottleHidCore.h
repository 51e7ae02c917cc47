// The device logic of VottleHid, independent of how base stations are reached (Transport.h)
// and of the plug-in registration (VottleHidPlugin.cpp): the table of device records, the
// device objects handed out by the manager, and the waits for reports.
//
// The table grows in steps of 50 slots and never shrinks; a base station that arrives takes
// the first empty slot. Device(i) counts occupied slots; DeviceCount counts the records
// whose base could be opened. A record keeps its VottleDevice object (and a reference to it)
// for as long as the base stays attached, so the same base always gives the same object;
// a base that is removed and attached again gets a new record and a new object.
//
// Threads: everything here runs on the main thread, except ReportSink calls from the
// transport's reader threads, which only fill a record's queue and wake the event loop.
// Records are freed only on the main thread, and never while a wait holds them; a wait finds
// its record again after every turn of the event loop.
#pragma once

#include "framework/plugin/PluginAbi.h"
#include "plugins/vottlehid/ReportQueue.h"
#include "plugins/vottlehid/Transport.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vottlehid {

class VottleHidCore {
public:
    static constexpr int kTableStep = 50;
    static constexpr const char *kDeviceName = "0002";
    static constexpr const char *kDeviceClassName = "VottleDevice";

    // Neither the host nor the transport is owned; both must outlive the core. The objects
    // that Device hands out are of the registered class deviceClassName.
    VottleHidCore(const fw_plugin_host *host, Transport *transport,
                  std::string deviceClassName = kDeviceClassName);
    ~VottleHidCore();
    VottleHidCore(const VottleHidCore &) = delete;
    VottleHidCore &operator=(const VottleHidCore &) = delete;

    // VottleDeviceManager
    void managerCreated();   // the first live manager starts discovery
    void managerDestroyed(); // the last one stops it; records stay usable
    fw_plugin_object *device(std::int32_t index);
    std::int32_t deviceCount();
    fw_plugin_memblock *managerWaitForMessage(std::int32_t time);
    std::int32_t managerMessagesWaiting();

    // VottleDevice
    void deviceDestroyed(fw_plugin_object *object);
    std::int32_t messagesWaiting(fw_plugin_object *object);
    bool sendMessage(fw_plugin_object *object, fw_plugin_memblock *message);
    fw_plugin_memblock *waitForMessage(fw_plugin_object *object, std::int32_t time);

    // Re-enumerates now: arrivals take the first empty slot, removed or failed bases are
    // freed (or parked until the waits on them have ended), records whose base could not be
    // opened try again. Also logs queue overflows. Main thread.
    void rescan();

    // For tests and diagnostics.
    int tableSize() const { return int(m_table.size()); }
    int liveRecords() const { return int(m_records.size()); }
    std::uint64_t droppedReports() const;
    int managers() const { return m_managers; }

private:
    struct Record;
    Record *findByObject(fw_plugin_object *object) const;
    void placeInTable(Record *record);
    void remove(Record *record);
    void freeIfUnused(Record *record);
    void startDiscovery();
    void stopDiscovery();
    void serviceRequests(); // pending rescans and overflow logging, at every entry
    void logOverflows();
    void logOverflow(Record &record);
    void openLink(Record *record);
    fw_plugin_memblock *pop(Record *record);
    void log(const std::string &line);

    static void onTimer(void *context);
    static void onTransportChanged(void *context);

    const fw_plugin_host *m_host;
    Transport *m_transport;
    std::vector<Record *> m_table;                 // slots; null when empty
    std::list<std::unique_ptr<Record>> m_records;  // every record not yet freed
    std::string m_deviceClassName;
    fw_plugin_class *m_deviceClass = nullptr;
    fw_plugin_timer *m_timer = nullptr;
    int m_managers = 0;
    std::atomic<bool> m_rescanRequested{false};
    bool m_rescanning = false;
    std::uint64_t m_droppedOfFreedRecords = 0;
};

} // namespace vottlehid
