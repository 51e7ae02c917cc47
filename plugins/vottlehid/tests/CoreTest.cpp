// The device logic of VottleHid against a fake transport, on the real host services (event
// loop waits, wake-ups from other threads, timers).
#include "framework/core/Clock.h"
#include "framework/plugin/PluginHost.h"
#include "framework/rt/Timer.h"
#include "plugins/vottlehid/ReportQueue.h"
#include "plugins/vottlehid/VottleHidCore.h"
#include "plugins/vottlehid/tests/FakeTransport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

using fw::plugin::PluginHost;
using vottlehid::ReportQueue;
using vottlehid::VottleHidCore;
using vottlehid::testing::FakeTransport;

namespace {

VottleHidCore *g_current = nullptr;

// The device objects of these tests are of their own class, so that the real plug-in can
// be loaded into the same program.
const char *const kTestDeviceClass = "CoreTestDevice";

void registerTestDeviceClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const fw_plugin_class_def def = {
        FW_PLUGIN_INTERFACE_VERSION, kTestDeviceClass, nullptr, nullptr,
        [](fw_plugin_object *self) noexcept {
            if (g_current)
                g_current->deviceDestroyed(self);
        },
        nullptr, 0, nullptr, 0,
    };
    PluginHost::instance().abi()->registerClass(&def);
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestDeviceClass();
        PluginHost::instance().setLogFunction([this](const QString &line) { log << line; });
        core = std::make_unique<VottleHidCore>(abi, &transport, kTestDeviceClass);
        g_current = core.get();
    }
    void TearDown() override
    {
        core.reset();
        g_current = nullptr;
        PluginHost::instance().setLogFunction(nullptr);
    }

    // A device object, with the reference Device() handed to us.
    fw_plugin_object *device(int index) { return core->device(index); }
    void release(fw_plugin_object *o) { abi->release(o); }
    QByteArray take(fw_plugin_memblock *block) { return fw::plugin::abi::takeMemoryBlock(block); }
    static QByteArray report(std::uint8_t first)
    {
        QByteArray r(64, '\0');
        for (int i = 0; i < 64; ++i)
            r[i] = char(std::uint8_t(first + i));
        return r;
    }

    const fw_plugin_host *abi = PluginHost::instance().abi();
    FakeTransport transport;
    std::unique_ptr<VottleHidCore> core;
    QStringList log;
};

} // namespace

TEST(ReportQueue, KeepsOrderAndCountsEveryOverflow)
{
    ReportQueue q;
    std::uint8_t in[64] = {};
    for (int i = 0; i < ReportQueue::kCapacity + 3; ++i) {
        in[0] = std::uint8_t(i);
        in[1] = std::uint8_t(i >> 8);
        q.push(in, 64);
    }
    EXPECT_EQ(q.count(), ReportQueue::kCapacity);
    EXPECT_EQ(q.dropped(), 3u);
    std::uint8_t out[64];
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out[0] | (out[1] << 8), 3); // the three oldest were dropped
    int n = 1;
    while (q.pop(out))
        ++n;
    EXPECT_EQ(n, ReportQueue::kCapacity);
    EXPECT_EQ(out[0] | (out[1] << 8), ReportQueue::kCapacity + 2);
    EXPECT_FALSE(q.pop(out));

    // A short report fills the rest of its slot with zeros, not with an older report's bytes.
    std::uint8_t full[64];
    std::memset(full, 0xee, sizeof full);
    for (int i = 0; i < ReportQueue::kCapacity; ++i)
        q.push(full, 64); // every slot now holds 0xee bytes
    while (q.pop(out)) {
    }
    const std::uint8_t shortReport[2] = {1, 2};
    q.push(shortReport, 2);
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[63], 0);
}

TEST_F(CoreTest, NothingAttached)
{
    core->managerCreated();
    EXPECT_EQ(core->deviceCount(), 0);
    EXPECT_EQ(core->managerMessagesWaiting(), 0);
    EXPECT_EQ(device(0), nullptr);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core->managerWaitForMessage(5000), nullptr); // the manager never waits
    EXPECT_LT(t.elapsed(), 2500);                           // not the 5 s asked for
    core->managerDestroyed();
}

TEST_F(CoreTest, DeviceObjectsKeepTheirIdentityWhileTheBaseIsAttached)
{
    transport.attach("a");
    core->managerCreated();
    EXPECT_EQ(core->deviceCount(), 1);
    fw_plugin_object *first = device(0);
    fw_plugin_object *again = device(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(device(-1), nullptr);
    EXPECT_EQ(device(core->deviceCount()), nullptr);

    // Unplugged and plugged in again: a new object; the old one is inert.
    transport.base("a").sink->reportReceived(reinterpret_cast<const std::uint8_t *>("x"), 1);
    transport.detach("a");
    EXPECT_EQ(core->deviceCount(), 0);
    transport.attach("a");
    fw_plugin_object *replugged = device(0);
    EXPECT_NE(replugged, first);
    fw_plugin_memblock *msg = abi->newMemoryBlock(64);
    EXPECT_FALSE(core->sendMessage(first, msg));
    EXPECT_TRUE(core->sendMessage(replugged, msg));
    fw::plugin::abi::freeMemoryBlock(msg);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core->waitForMessage(first, 5000), nullptr);
    EXPECT_LT(t.elapsed(), 2500); // at once, not the 5 s asked for
    EXPECT_EQ(core->messagesWaiting(first), 0);

    // Our references keep the old objects alive; releasing them runs their destructors.
    release(first);
    release(again);
    release(replugged);
    core->managerDestroyed();
}

TEST_F(CoreTest, TheTableGrowsByFiftySlotsAndArrivalsTakeTheFirstEmptySlot)
{
    core->managerCreated();
    for (int i = 0; i < 50; ++i)
        transport.attach("base" + std::to_string(i));
    EXPECT_EQ(core->deviceCount(), 50);
    EXPECT_EQ(core->tableSize(), 50);
    std::vector<fw_plugin_object *> objects;
    for (int i = 0; i < 50; ++i)
        objects.push_back(device(i));

    transport.attach("base50");
    EXPECT_EQ(core->deviceCount(), 51);
    EXPECT_EQ(core->tableSize(), 100);
    for (int i = 0; i < 50; ++i) {
        fw_plugin_object *o = device(i);
        EXPECT_EQ(o, objects[std::size_t(i)]) << i; // every earlier base stays reachable
        release(o);
    }

    // Removing base 3 leaves a hole that Device skips; the next arrival fills it.
    transport.detach("base3");
    EXPECT_EQ(core->deviceCount(), 50);
    fw_plugin_object *fourth = device(3);
    EXPECT_EQ(fourth, objects[4]);
    release(fourth);
    transport.attach("late");
    fw_plugin_object *late = device(3);
    EXPECT_NE(late, objects[4]);
    release(late);
    EXPECT_EQ(core->tableSize(), 100); // never shrinks
    for (fw_plugin_object *o : objects)
        release(o);
    core->managerDestroyed();
}

TEST_F(CoreTest, ABaseThatCannotBeOpenedHoldsItsSlotAndIsOpenedLater)
{
    transport.attach("locked", /*openable=*/false);
    transport.attach("free");
    core->managerCreated();
    EXPECT_EQ(core->deviceCount(), 1); // only bases with an open link count
    fw_plugin_object *locked = device(0); // but Device counts every occupied slot
    fw_plugin_object *free = device(1);
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(free, nullptr);
    fw_plugin_memblock *msg = abi->newMemoryBlock(64);
    EXPECT_FALSE(core->sendMessage(locked, msg));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("locked")) && log[0].contains(QLatin1String("udev")));

    transport.base("locked").openable = true; // e.g. the udev rule was installed
    core->rescan();
    EXPECT_EQ(core->deviceCount(), 2);
    fw_plugin_object *same = device(0);
    EXPECT_EQ(same, locked);
    EXPECT_TRUE(core->sendMessage(locked, msg));
    EXPECT_EQ(log.size(), 1); // the failure was logged once
    fw::plugin::abi::freeMemoryBlock(msg);
    for (auto *o : {locked, free, same})
        release(o);
    core->managerDestroyed();
}

TEST_F(CoreTest, SendingWritesOneSixtyFourByteReport)
{
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *dev = device(0);

    fw_plugin_memblock *longer = fw::plugin::abi::newMemoryBlock(report(1) + QByteArray("tail"));
    EXPECT_TRUE(core->sendMessage(dev, longer));
    fw_plugin_memblock *shorter = fw::plugin::abi::newMemoryBlock(QByteArray("\x01\x16", 2));
    EXPECT_TRUE(core->sendMessage(dev, shorter));
    EXPECT_FALSE(core->sendMessage(dev, nullptr));
    transport.base("a").acceptsWrites = false;
    EXPECT_FALSE(core->sendMessage(dev, shorter));

    const auto &written = transport.base("a").written;
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(written[0].data()), 64), report(1));
    QByteArray padded(64, '\0');
    padded[0] = 1;
    padded[1] = 0x16;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(written[1].data()), 64), padded);
    fw::plugin::abi::freeMemoryBlock(longer);
    fw::plugin::abi::freeMemoryBlock(shorter);
    release(dev);
    core->managerDestroyed();
}

TEST_F(CoreTest, WaitForMessageTakesQueuedReportsAtOnceAndWaitsOnlyAsLongAsAsked)
{
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *dev = device(0);
    QElapsedTimer t;

    // At once: the fastest of three (one of them may lose the processor for a while).
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        t.start();
        EXPECT_EQ(core->waitForMessage(dev, 0), nullptr);
        fastest = std::min(fastest, t.elapsed());
    }
    EXPECT_LT(fastest, 50);

    transport.receive("a", 10);
    transport.receive("a", 20);
    EXPECT_EQ(core->messagesWaiting(dev), 2);
    EXPECT_EQ(take(core->waitForMessage(dev, 0)), report(10)); // oldest first
    EXPECT_EQ(take(core->waitForMessage(dev, 1000)), report(20));

    t.restart();
    EXPECT_EQ(core->waitForMessage(dev, 200), nullptr);
    EXPECT_GE(t.elapsed(), 190);
    EXPECT_LT(t.elapsed(), 1000);

    // A report from the reader thread after 50 ms ends a 3 s wait then.
    std::thread reader([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        transport.receive("a", 30);
    });
    t.restart();
    EXPECT_EQ(take(core->waitForMessage(dev, 3000)), report(30));
    reader.join();
    EXPECT_GE(t.elapsed(), 40);
    EXPECT_LT(t.elapsed(), 1000);
    release(dev);
    core->managerDestroyed();
}

TEST_F(CoreTest, TheManagerTakesFromTheFirstBaseHoldingAReport)
{
    transport.attach("a");
    transport.attach("b");
    core->managerCreated();
    transport.receive("b", 7);
    transport.receive("b", 8);
    EXPECT_EQ(core->managerMessagesWaiting(), 2);
    EXPECT_EQ(take(core->managerWaitForMessage(1)), report(7));
    transport.receive("a", 1);
    EXPECT_EQ(take(core->managerWaitForMessage(1)), report(1));
    EXPECT_EQ(take(core->managerWaitForMessage(1)), report(8));
    EXPECT_EQ(core->managerWaitForMessage(1), nullptr);
    core->managerDestroyed();
}

TEST_F(CoreTest, AFullQueueDropsTheOldestAndLogsHowManyWereLost)
{
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *dev = device(0);
    for (int i = 0; i < ReportQueue::kCapacity + 5; ++i)
        transport.receive("a", std::uint8_t(i));
    EXPECT_EQ(core->messagesWaiting(dev), ReportQueue::kCapacity);
    EXPECT_EQ(core->droppedReports(), 5u);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(QLatin1String("5 reports dropped"))) << log.last().toStdString();
    EXPECT_EQ(take(core->waitForMessage(dev, 0)), report(5));

    // Further drops are logged as they happen, not again the old ones.
    transport.receive("a", 99);
    transport.receive("a", 99);
    EXPECT_EQ(core->managerMessagesWaiting(), ReportQueue::kCapacity);
    EXPECT_TRUE(log.last().contains(QLatin1String("1 reports dropped (6 in all)"))) << log.last().toStdString();
    release(dev);
    core->managerDestroyed();
}

// The base is unplugged while a wait on it runs the event loop: the wait must not read a
// freed record, and ends at once with nothing.
TEST_F(CoreTest, RemovalDuringAWaitParksTheRecordAndEndsTheWait)
{
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *dev = device(0);
    int recordsDuringWait = -1;
    int linksDuringWait = -1;
    // This timer fires inside the wait's turn of the event loop, as a rescan timer would.
    QTimer::singleShot(50, [&] {
        transport.detach("a");
        core->rescan();
        recordsDuringWait = core->liveRecords();
        linksDuringWait = transport.openLinks();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core->waitForMessage(dev, 3000), nullptr);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(recordsDuringWait, 1); // held, not freed, while the wait was on it
    EXPECT_EQ(linksDuringWait, 0);   // but the device itself was closed at once
    EXPECT_EQ(core->liveRecords(), 0); // freed once the wait was over
    EXPECT_EQ(core->messagesWaiting(dev), 0);
    release(dev);
    core->managerDestroyed();
}

// A timer that runs during a wait reads the same base again (a nested wait), and the base
// goes away during the inner wait: the record must outlive the inner wait for the outer one.
TEST_F(CoreTest, RemovalDuringANestedWaitOnTheSameBaseKeepsTheRecordForTheOuterWait)
{
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *dev = device(0);
    bool innerEnded = false;
    bool innerGotNothing = false;
    int recordsAfterInner = -1;
    QTimer::singleShot(20, [&] {
        QTimer::singleShot(30, [&] {
            transport.detach("a");
            core->rescan();
        });
        innerGotNothing = core->waitForMessage(dev, 3000) == nullptr;
        innerEnded = true;
        recordsAfterInner = core->liveRecords();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core->waitForMessage(dev, 3000), nullptr);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(innerEnded);
    EXPECT_TRUE(innerGotNothing);
    EXPECT_EQ(recordsAfterInner, 1); // the outer wait still holds it
    EXPECT_EQ(core->liveRecords(), 0);
    release(dev);
    core->managerDestroyed();
}

TEST_F(CoreTest, RemovalByThePeriodicScanDuringAWait)
{
    transport.attach("a");
    core->managerCreated();
    transport.setChangeCallback(nullptr, nullptr); // only the 20 ms scan timer sees it
    fw_plugin_object *dev = device(0);
    QTimer::singleShot(30, [&] { transport.detach("a"); });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core->waitForMessage(dev, 3000), nullptr);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(core->liveRecords(), 0);
    release(dev);
    core->managerDestroyed();
}

TEST_F(CoreTest, AFailedLinkIsRemovedAndTheBaseComesBackAsANewDevice)
{
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *before = device(0);
    std::thread([this] { transport.fail("a"); }).join();
    fw_plugin_object *after = device(0);
    EXPECT_NE(after, before);
    EXPECT_EQ(core->deviceCount(), 1);
    release(before);
    release(after);
    core->managerDestroyed();
}

TEST_F(CoreTest, OnlyLiveManagersSeeArrivalsAndAReturningManagerDuplicatesNothing)
{
    transport.attach("a");
    core->managerCreated();
    core->managerCreated();
    EXPECT_EQ(core->managers(), 2);
    core->managerDestroyed();
    transport.attach("b");
    EXPECT_EQ(core->deviceCount(), 2); // one manager still lives
    fw_plugin_object *a = device(0);
    core->managerDestroyed();

    transport.attach("c");
    transport.detach("a");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        abi->waitForEvents(20); // no scan timer runs
    EXPECT_EQ(core->deviceCount(), 2); // nothing seen; records stay usable
    fw_plugin_memblock *msg = abi->newMemoryBlock(64);
    transport.attach("a"); // (back, so the old link still works in this fake)
    EXPECT_TRUE(core->sendMessage(a, msg));

    core->managerCreated(); // discovery again: "c" arrives, "a" and "b" are not doubled
    EXPECT_EQ(core->deviceCount(), 3);
    fw_plugin_object *a2 = device(0);
    EXPECT_EQ(a2, a);
    fw::plugin::abi::freeMemoryBlock(msg);
    release(a);
    release(a2);
    core->managerDestroyed();
}

// With the program on a virtual clock (the simulated base station's tests), waits follow it.
TEST_F(CoreTest, WaitsFollowAVirtualClock)
{
    fw::ScopedVirtualClock clock;
    transport.attach("a");
    core->managerCreated();
    fw_plugin_object *dev = device(0);
    const double start = fw::microseconds();
    EXPECT_EQ(core->waitForMessage(dev, 500), nullptr);
    EXPECT_NEAR(fw::microseconds() - start, 500e3, 1e3);

    fw::Timer reply(fw::Timer::Mode::Single, 100, [this] { transport.receive("a", 42); });
    const double before = fw::microseconds();
    EXPECT_EQ(take(core->waitForMessage(dev, 1000)), report(42));
    EXPECT_NEAR(fw::microseconds() - before, 100e3, 2e3);
    release(dev);
    core->managerDestroyed();
}
