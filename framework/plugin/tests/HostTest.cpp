#include "framework/core/Clock.h"
#include "framework/plugin/Binding.h"
#include "framework/plugin/PluginHost.h"
#include "framework/rt/Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

using namespace fw::plugin;

namespace {

const QString kPlugin = QStringLiteral("HostTestPlugin");

// The test plug-ins are loaded once for the whole program, as a program does at start-up.
class PluginHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool loaded = false;
        if (!loaded) {
            loaded = true;
            errors = PluginHost::instance().loadFolder(QStringLiteral(TEST_PLUGIN_DIR));
        }
    }
    static inline QStringList errors;
    PluginHost &host = PluginHost::instance();
};

} // namespace

TEST_F(PluginHostTest, LoadsAPluginAndRefusesAnotherInterfaceVersion)
{
    EXPECT_TRUE(host.isLoaded(kPlugin));
    EXPECT_TRUE(host.isLoaded(QStringLiteral("hosttestplugin"))); // names are case-blind
    EXPECT_FALSE(host.isLoaded(QStringLiteral("OldVersionPlugin")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QLatin1String("OldVersionPlugin.so")));
    EXPECT_TRUE(errors[0].contains(QLatin1String("version 8")));
    // What the refused library registered is gone.
    EXPECT_EQ(host.findClass(QStringLiteral("OldCounter")), nullptr);

    QString error;
    EXPECT_FALSE(host.load(QStringLiteral(TEST_PLUGIN_DIR "/HostTestPlugin.so"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("loaded already")));
    EXPECT_FALSE(host.load(QStringLiteral(TEST_PLUGIN_DIR "/missing.so"), &error));
    // A missing folder loads nothing and is no error.
    EXPECT_TRUE(host.loadFolder(QStringLiteral(TEST_PLUGIN_DIR "/nothing-here")).isEmpty());
}

TEST_F(PluginHostTest, RegistersMembersUnderTheirKeys)
{
    for (const char *key : {"Counter.__init", "Counter.__exit", "Counter.live.Get",
                            "Counter.Add(a as Integer, b as Integer) As Integer",
                            "Tiles() as Picture"}) {
        SCOPED_TRACE(key);
        const Member *m = host.member(QString::fromLatin1(key));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->plugin, kPlugin);
    }
    // Keys are letter for letter.
    EXPECT_EQ(host.member(QStringLiteral("Counter.add(a as Integer, b as Integer) As Integer")), nullptr);
    EXPECT_EQ(host.member(QStringLiteral("Tiles() As Picture")), nullptr);
}

TEST_F(PluginHostTest, TypedCallsCarryEveryKindOfValue)
{
    Binder b;
    auto add = b.method<std::int32_t(ObjectRef, std::int32_t, std::int32_t)>(
        kPlugin, QStringLiteral("Counter.Add(a as Integer, b as Integer) As Integer"));
    auto reversed = b.method<QByteArray(ObjectRef, QByteArray)>(
        kPlugin, QStringLiteral("Counter.Reversed(data As MemoryBlock) As MemoryBlock"));
    auto label = b.method<QString(ObjectRef)>(kPlugin, QStringLiteral("Counter.Label() As String"));
    auto tiles = b.method<QImage()>(kPlugin, QStringLiteral("Tiles() as Picture"));
    auto positive = b.method<bool(double)>(kPlugin, QStringLiteral("IsPositive(v as Double) as Boolean"));
    ASSERT_TRUE(b.errors().isEmpty()) << b.errors().join(QLatin1Char('\n')).toStdString();

    ObjectRef counter = host.newInstance(QStringLiteral("Counter"));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter.className(), QStringLiteral("Counter"));
    EXPECT_EQ(add(counter, 40, 2), 42);
    EXPECT_EQ(reversed(counter, QByteArray("\x01\x02\x03", 3)), QByteArray("\x03\x02\x01", 3));
    EXPECT_TRUE(reversed(counter, QByteArray()).isNull()); // nil both ways
    const QByteArray empty = reversed(counter, QByteArray(""));
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(label(counter), QString::fromUtf8("Z\xc3\xa4hler"));
    EXPECT_TRUE(positive(0.5));
    EXPECT_FALSE(positive(-1.0));

    const QImage picture = tiles();
    ASSERT_EQ(picture.size(), QSize(2, 2));
    EXPECT_EQ(picture.pixel(0, 0), 0xffff0000u); // top row first
    EXPECT_EQ(picture.pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(picture.pixel(0, 1), 0xff0000ffu);
    EXPECT_EQ(picture.pixel(1, 1), 0xffffffffu);
}

TEST_F(PluginHostTest, ObjectsLiveWhileReferencedAndRunTheirDestructorOnce)
{
    Binder b;
    auto live = b.method<std::int32_t(ObjectRef)>(kPlugin, QStringLiteral("Counter.live.Get"));
    auto sibling = b.method<ObjectRef(ObjectRef)>(kPlugin, QStringLiteral("Counter.Sibling() As Counter"));
    ASSERT_TRUE(b.errors().isEmpty());

    ObjectRef first = host.newInstance(QStringLiteral("Counter"));
    const int base = live(first);
    {
        ObjectRef second = sibling(first); // carries one reference for us
        EXPECT_EQ(second.referenceCount(), 1);
        EXPECT_EQ(live(first), base + 1);
        ObjectRef copy = second;
        EXPECT_EQ(copy, second);
        EXPECT_EQ(second.referenceCount(), 2);
    }
    EXPECT_EQ(live(first), base);
    EXPECT_FALSE(host.newInstance(QStringLiteral("NoSuchClass")));
}

TEST_F(PluginHostTest, BindingErrorsNameTheDeclaration)
{
    Binder b;
    // a misspelling that is not registered
    auto missing = b.method<std::int32_t(ObjectRef)>(kPlugin, QStringLiteral("Counter.Liv() As Integer"));
    // a signature that does not match the registered declaration
    auto wrong = b.method<std::int32_t(ObjectRef, std::int32_t)>(
        kPlugin, QStringLiteral("Counter.Add(a as Integer, b as Integer) As Integer"));
    // a global bound as if it were a class member
    auto member = b.method<QImage(ObjectRef)>(kPlugin, QStringLiteral("Tiles() as Picture"));
    EXPECT_FALSE(missing.isBound());
    EXPECT_FALSE(wrong.isBound());
    EXPECT_FALSE(member.isBound());
    ASSERT_EQ(b.errors().size(), 3);
    EXPECT_TRUE(b.errors()[0].contains(QLatin1String("\"Counter.Liv() As Integer\"")));
    EXPECT_TRUE(b.errors()[1].contains(QLatin1String("Counter.Add(a as Integer, b as Integer) As Integer")));
    EXPECT_EQ(missing(ObjectRef()), 0); // unbound: nil, nothing called
}

TEST_F(PluginHostTest, AMissingPluginLeavesItsBindingsUnboundWithoutAnError)
{
    Binder b;
    auto grab = b.method<QImage(std::uint32_t)>(QStringLiteral("NotInstalled"),
                                                QStringLiteral("Grab(i as UInt32) as Picture"));
    EXPECT_FALSE(b.require(QStringLiteral("NotInstalled"), QStringLiteral("Thing.__init")));
    EXPECT_TRUE(b.errors().isEmpty());
    EXPECT_EQ(b.missingPlugins(), QStringList{QStringLiteral("NotInstalled")});
    EXPECT_FALSE(grab.isBound());
    EXPECT_TRUE(grab(0).isNull());
}

TEST(PluginHostServices, WaitEndsOnTimeOutOrOnAWakeFromAnotherThread)
{
    const fw_plugin_host *abi = PluginHost::instance().abi();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(abi->waitForEvents(80), 0);
    EXPECT_GE(clock.elapsed(), 75);

    clock.restart();
    std::thread waker([abi] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        abi->wake();
    });
    int woken = 0;
    // A wake may come early (left over from before): wait until this one has come.
    while (clock.elapsed() < 2000 && !(woken && clock.elapsed() >= 45))
        woken = abi->waitForEvents(2000);
    waker.join();
    EXPECT_EQ(woken, 1);
    EXPECT_LT(clock.elapsed(), 1000);

    // Waits from other threads return at once.
    int fromThread = -1;
    std::thread([&] { fromThread = abi->waitForEvents(500); }).join();
    EXPECT_EQ(fromThread, 0);
}

TEST(PluginHostServices, NestedWaitsAllEndOnAWake)
{
    const fw_plugin_host *abi = PluginHost::instance().abi();
    QElapsedTimer clock;
    clock.start();
    qint64 innerEnded = -1;
    QTimer::singleShot(20, [&] {
        abi->waitForEvents(5000); // a nested wait, as a timer during a wait may start
        innerEnded = clock.elapsed();
    });
    QTimer::singleShot(60, [abi] { abi->wake(); });
    while (innerEnded < 0 && clock.elapsed() < 3000)
        abi->waitForEvents(3000);
    EXPECT_GE(innerEnded, 0);
    EXPECT_LT(clock.elapsed(), 1000);
}

// The base reader is a cooperative thread waiting in the plug-in: a click that closes its
// window is handed out by that wait, and the close (after waiting on the network) kills the
// thread. The kill must not be thrown into the click's handler; the thread ends once the
// plug-in has returned.
// The same when the handler reads the base itself (a timer's read inside the reader's wait)
// and the close comes inside the handler's own wait: the handler's check after its wait lets
// it finish; the reader ends after its own.
TEST(PluginHostServices, AThreadKilledByAnEventItsWaitHandsOutEndsAfterTheWait)
{
    for (const bool inTheHandlersRead : {false, true}) {
        SCOPED_TRACE(inTheHandlersRead ? "killed inside the handler's own read" : "killed by the handler");
        const fw_plugin_host *abi = PluginHost::instance().abi();
        bool waitReturned = false, wentOn = false, thrownIntoHandler = false, killed = false, handlerDone = false;
        fw::Thread reader([&] {
            abi->waitForEvents(300);
            waitReturned = true;
            fw::checkpoint();
            wentOn = true;
        });
        QTimer::singleShot(30, [&] {
            try {
                if (inTheHandlersRead) {
                    QTimer::singleShot(10, [&] {
                        reader.kill();
                        killed = true;
                    });
                    abi->waitForEvents(100);
                    fw::checkpoint(); // as a read after its wait checks
                } else {
                    fw::sleepCurrent(20); // the close waits on the network first (a nested wait)
                    reader.kill();
                    killed = true;
                }
                handlerDone = true;
            } catch (...) {
                thrownIntoHandler = true;
            }
        });
        reader.run();
        QElapsedTimer clock;
        clock.start();
        while ((reader.isRunning() || !killed) && !thrownIntoHandler && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(thrownIntoHandler);
        EXPECT_TRUE(handlerDone);
        EXPECT_TRUE(killed);
        EXPECT_TRUE(waitReturned);
        EXPECT_FALSE(wentOn);
        EXPECT_FALSE(reader.isRunning());
    }
}

TEST(PluginHostServices, TimersRepeatUntilStopped)
{
    const fw_plugin_host *abi = PluginHost::instance().abi();
    int ticks = 0;
    fw_plugin_timer *timer = abi->startTimer(10, [](void *c) { ++*static_cast<int *>(c); }, &ticks);
    ASSERT_NE(timer, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 2000)
        abi->waitForEvents(20);
    abi->stopTimer(timer);
    const int seen = ticks;
    EXPECT_GE(seen, 3);
    abi->waitForEvents(50);
    EXPECT_EQ(ticks, seen);
}

TEST(PluginHostServices, BlocksPicturesAndServices)
{
    PluginHost &host = PluginHost::instance();
    const fw_plugin_host *table = host.abi();
    fw_plugin_memblock *block = table->newMemoryBlock(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(table->memoryBlockSize(block), 64);
    EXPECT_EQ(fw::plugin::abi::takeMemoryBlock(block), QByteArray(64, '\0')); // zero-filled
    EXPECT_EQ(table->newMemoryBlock(-1), nullptr);

    const uint32_t px[2] = {0x12345678u, 0x00abcdefu};
    EXPECT_EQ(table->newPictureXRGB(0, 1, px, 8), nullptr);
    EXPECT_EQ(table->newPictureXRGB(2, 1, px, 4), nullptr); // rows shorter than the width
    const QImage image = fw::plugin::abi::takePicture(table->newPictureXRGB(2, 1, px, 8));
    EXPECT_EQ(image.pixel(0, 0), 0xff345678u); // the top byte is ignored
    EXPECT_EQ(image.pixel(1, 0), 0xffabcdefu);

    int thing = 0;
    EXPECT_EQ(table->service("Test.Thing"), nullptr);
    host.setService(QStringLiteral("Test.Thing"), &thing);
    EXPECT_EQ(table->service("Test.Thing"), &thing);
    host.setService(QStringLiteral("Test.Thing"), nullptr);
    EXPECT_EQ(table->service("Test.Thing"), nullptr);

    QStringList lines;
    host.setLogFunction([&](const QString &line) { lines << line; });
    table->log("one line");
    // Nothing the program's side throws reaches the plug-in.
    host.setLogFunction([](const QString &) { throw std::runtime_error("log failed"); });
    table->log("another line");
    host.setLogFunction(nullptr);
    EXPECT_EQ(lines, QStringList{QStringLiteral("one line")});
}

TEST(PluginHostServices, OnAVirtualClockWaitsTakeNoRealTimeAndTimersFollowTheClock)
{
    fw::ScopedVirtualClock clock;
    const fw_plugin_host *abi = PluginHost::instance().abi();
    QElapsedTimer real;
    real.start();

    const double start = abi->microseconds();
    EXPECT_EQ(abi->waitForEvents(5000), 0);
    EXPECT_DOUBLE_EQ(abi->microseconds() - start, 5000.0 * 1000);
    EXPECT_LT(real.elapsed(), 2000);

    // A timer on the host's clock wakes the wait at its moment.
    struct Context {
        const fw_plugin_host *abi;
        int ticks = 0;
    } context{abi};
    fw_plugin_timer *timer = abi->startTimer(100, [](void *c) {
        auto *ctx = static_cast<Context *>(c);
        ++ctx->ticks;
        ctx->abi->wake();
    }, &context);
    const double before = abi->microseconds();
    EXPECT_EQ(abi->waitForEvents(1000), 1);
    EXPECT_EQ(context.ticks, 1);
    EXPECT_NEAR(abi->microseconds() - before, 100.0 * 1000, 2000.0);
    abi->stopTimer(timer);
}

TEST(PluginHostServices, ShutdownCallsEachPluginOnce)
{
    PluginHost &host = PluginHost::instance();
    host.loadFolder(QStringLiteral(TEST_PLUGIN_DIR));
    Binder b;
    auto shutdowns = b.method<std::int32_t()>(QStringLiteral("HostTestPlugin"),
                                              QStringLiteral("Shutdowns() as Integer"));
    ASSERT_TRUE(shutdowns.isBound());
    EXPECT_EQ(shutdowns(), 0);
    host.shutdown();
    host.shutdown();
    EXPECT_EQ(shutdowns(), 1);
    QString error;
    EXPECT_FALSE(host.load(QStringLiteral(TEST_PLUGIN_DIR "/HostTestPlugin.so"), &error));
}

TEST(PluginHostServices, ThePluginFolderIsFoundFromTheEnvironmentOrBesideTheProgram)
{
    qputenv("FW_PLUGIN_DIR", "/somewhere/plugins");
    EXPECT_EQ(PluginHost::defaultPluginFolder(), QStringLiteral("/somewhere/plugins"));
    qunsetenv("FW_PLUGIN_DIR");
    // The test program lives in the build tree, whose plug-in folder is <build>/plugins:
    // neither beside it nor one level up, so the default is the folder beside it.
    EXPECT_EQ(PluginHost::defaultPluginFolder(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
}
