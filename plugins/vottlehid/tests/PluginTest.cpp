// The real plug-in files, loaded by the host from the build tree's plug-in folder, and bound
// by every declaration string the instructor program uses.
#include "framework/plugin/Binding.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/capturo/client/CapturoClient.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/tests/FakeTransport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using fw::plugin::Binder;
using fw::plugin::ObjectRef;
using fw::plugin::PluginHost;
using vottlehid::testing::FakeTransport;

namespace {

// Every plug-in member the instructor program binds, letter for letter.
const char *const kInstructorDeclarations[] = {
    "VottleDevice.__init",
    "VottleDevice.__exit",
    "VottleDevice.name.Get",
    "VottleDevice.messagesWaiting.Get",
    "VottleDevice.SendMessage(message As MemoryBlock) As Boolean",
    "VottleDevice.WaitForMessage(time as Integer = 1) As MemoryBlock",
    "VottleDeviceManager.__init",
    "VottleDeviceManager.__exit",
    "VottleDeviceManager.Device(index as Integer) As VottleDevice",
    "VottleDeviceManager.DeviceCount() As Integer",
    "VottleDeviceManager.WaitForMessage(time as Integer = 1) As MemoryBlock",
    "VottleDeviceManager.MessageWiting() As Integer",
    "ScreenGrab(displayIndex as UInt32) as Picture",
    "ScreenGrabCount() as UInt32",
};

FakeTransport &transport()
{
    static FakeTransport t;
    return t;
}

// As at program start: the simulated transport (here the fake) is put in place, then the
// plug-ins are loaded from the folder and bound.
class LoadedPlugins : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool loaded = false;
        if (loaded)
            return;
        loaded = true;
        PluginHost::instance().setService(QString::fromLatin1(vottlehid::kTransportService), &transport());
        loadErrors = PluginHost::instance().loadFolder(QStringLiteral(PLUGIN_DIR));
    }
    static inline QStringList loadErrors;
};

} // namespace

TEST_F(LoadedPlugins, BothPluginsLoadFromThePluginFolder)
{
    EXPECT_TRUE(loadErrors.isEmpty()) << loadErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(PluginHost::instance().isLoaded(QStringLiteral("VottleHid")));
    EXPECT_TRUE(PluginHost::instance().isLoaded(QStringLiteral("Capturo")));
}

TEST_F(LoadedPlugins, EveryDeclarationTheInstructorProgramUsesIsRegisteredAndBinds)
{
    for (const char *key : kInstructorDeclarations)
        EXPECT_NE(PluginHost::instance().member(QString::fromLatin1(key)), nullptr) << key;

    Binder binder;
    vottlehid::VottleHidBindings hid;
    capturo::CapturoBindings capture;
    hid.bind(binder);
    capture.bind(binder);
    EXPECT_TRUE(binder.errors().isEmpty()) << binder.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(binder.missingPlugins().isEmpty());
    EXPECT_TRUE(hid.available);
    EXPECT_TRUE(capture.screenGrab.isBound());
    EXPECT_TRUE(capture.screenGrabCount.isBound());

    // The bindings use exactly the declarations above, no more and no fewer.
    QStringList used = vottlehid::VottleHidBindings::declarations() + capturo::CapturoBindings::declarations();
    QStringList expected;
    for (const char *key : kInstructorDeclarations)
        expected << QString::fromLatin1(key);
    used.sort();
    expected.sort();
    EXPECT_EQ(used, expected);
}

TEST_F(LoadedPlugins, AMisspelledDeclarationIsAStartUpErrorThatNamesIt)
{
    Binder binder;
    // The registered spelling is "MessageWiting"; the corrected one is not there.
    binder.method<std::int32_t(ObjectRef)>(QStringLiteral("VottleHid"),
                                           QStringLiteral("VottleDeviceManager.MessageWaiting() As Integer"));
    ASSERT_EQ(binder.errors().size(), 1);
    EXPECT_TRUE(binder.errors()[0].contains(QLatin1String("\"VottleDeviceManager.MessageWaiting() As Integer\"")));
}

TEST_F(LoadedPlugins, TheDeviceClassesWorkThroughTheHostOverTheTransportSeam)
{
    Binder binder;
    vottlehid::VottleHidBindings hid;
    hid.bind(binder);
    ASSERT_TRUE(hid.available);

    transport().attach("sim-1");
    ObjectRef manager = hid.newManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(hid.managerDeviceCount(manager), 1);
    ObjectRef base = hid.managerDevice(manager, 0);
    ASSERT_TRUE(base);
    EXPECT_EQ(base.className(), QStringLiteral("VottleDevice"));
    EXPECT_EQ(hid.managerDevice(manager, 0), base); // the same object while attached
    EXPECT_FALSE(hid.managerDevice(manager, 1));
    EXPECT_EQ(hid.deviceName(base), QStringLiteral("0002"));

    QByteArray command(64, '\0');
    command[0] = 0x01;
    command[1] = 0x16;
    EXPECT_TRUE(hid.deviceSendMessage(base, command));
    ASSERT_EQ(transport().base("sim-1").written.size(), 1u);
    EXPECT_EQ(transport().base("sim-1").written[0][1], 0x16);

    transport().receive("sim-1", 1);
    transport().receive("sim-1", 2);
    EXPECT_EQ(hid.deviceMessagesWaiting(base), 2);
    EXPECT_EQ(hid.managerMessageWiting(manager), 2);
    const QByteArray first = hid.deviceWaitForMessage(base, 10);
    ASSERT_EQ(first.size(), 64);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(hid.managerWaitForMessage(manager, 1).at(0), 2);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(hid.deviceWaitForMessage(base, 50).isNull());
    EXPECT_GE(t.elapsed(), 45);

    // Unplugged: the object stays usable but inert.
    transport().detach("sim-1");
    EXPECT_EQ(hid.managerDeviceCount(manager), 0);
    EXPECT_FALSE(hid.deviceSendMessage(base, command));
    EXPECT_TRUE(hid.deviceWaitForMessage(base, 10).isNull());
    EXPECT_EQ(hid.deviceMessagesWaiting(base), 0);
    EXPECT_EQ(hid.deviceName(base), QStringLiteral("0002"));
}

TEST(MissingPlugins, BindingsOfAbsentPluginsAnswerNothing)
{
    // No plug-in folder loaded in this program: no base station, no capture, no error.
    // (CTest runs every test in a program of its own; run together, the others load them.)
    if (PluginHost::instance().isLoaded(QStringLiteral("VottleHid")))
        GTEST_SKIP() << "the plug-ins are loaded in this program already";
    PluginHost::instance().loadFolder(QStringLiteral(PLUGIN_DIR "/does-not-exist"));
    Binder binder;
    vottlehid::VottleHidBindings hid;
    capturo::CapturoBindings capture;
    hid.bind(binder);
    capture.bind(binder);
    EXPECT_TRUE(binder.errors().isEmpty());
    EXPECT_EQ(binder.missingPlugins().size(), 2);
    EXPECT_FALSE(hid.available);
    EXPECT_FALSE(hid.newManager());
    EXPECT_EQ(hid.managerDeviceCount(ObjectRef()), 0);
    EXPECT_TRUE(capture.screenGrab(0).isNull());
}

TEST(HidapiTransport, WithoutABaseStationTheManagerFindsNone)
{
    // No transport put in place: the plug-in uses hidapi. Without hardware (CI) nothing is
    // found, and nothing fails.
    PluginHost::instance().loadFolder(QStringLiteral(PLUGIN_DIR));
    Binder binder;
    vottlehid::VottleHidBindings hid;
    hid.bind(binder);
    ASSERT_TRUE(hid.available);
    ObjectRef manager = hid.newManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(hid.managerDeviceCount(manager), 0);
    EXPECT_FALSE(hid.managerDevice(manager, 0));
    EXPECT_TRUE(hid.managerWaitForMessage(manager, 5000).isNull());
    EXPECT_EQ(hid.managerMessageWiting(manager), 0);
}
