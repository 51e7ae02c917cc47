// The keychain store against a real secret service, on a D-Bus session bus of the test's own
// (never the user's): the bus has no activatable services, so only what the test starts
// answers on it. Where no secret service can be started here, the round trip is skipped and
// says why; the "no service" case runs everywhere a dbus-daemon exists.
#include "framework/crypto/SecretStore.h"
#include "framework/testing/TempDir.h"

#include <QDir>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace fw::crypto;

namespace {

// A private session bus plus, on demand, a secret service on it. The environment of the test
// process points at them while the fixture lives (each test runs in a process of its own).
class PrivateSessionBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            GTEST_SKIP() << "no dbus-daemon on this machine: no private session bus to test against";
        const QString config = m_dir.write("bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=" + m_dir.path().toUtf8() + "</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_bus.start(daemon, {"--config-file=" + config, "--nofork", "--print-address"});
        if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
            GTEST_SKIP() << "dbus-daemon did not start a private session bus";
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());

        m_saved = {{"DBUS_SESSION_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS")},
                   {"XDG_CURRENT_DESKTOP", qgetenv("XDG_CURRENT_DESKTOP")},
                   {"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")},
                   {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")},
                   {"HOME", qgetenv("HOME")}};
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("XDG_RUNTIME_DIR", m_dir.file("run").toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.file("data").toUtf8());
        qputenv("HOME", m_dir.file("home").toUtf8());
        for (const char *sub : {"run", "data", "home"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(m_dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        for (QProcess *p : {&m_service, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(2000))
                    p->kill(), p->waitForFinished(2000);
            }
        }
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // Starts a secret service on the private bus with an unlocked keyring; empty when it
    // runs, else the reason it could not.
    QString startSecretService()
    {
        if (!QLibrary(QStringLiteral("secret-1"), 0).load())
            return "libsecret is not installed, so the keychain has no secret-service backend";
        const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (keyring.isEmpty())
            return "no secret service (gnome-keyring-daemon) is installed";
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(keyring, {"--foreground", "--components=secrets", "--unlock"});
        if (!m_service.waitForStarted(5000))
            return "gnome-keyring-daemon did not start";
        m_service.write("test-keyring-password");
        m_service.closeWriteChannel();
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (m_service.state() == QProcess::NotRunning)
                return "gnome-keyring-daemon ended at start";
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, "secret-service-probe");
            const bool up = bus.isConnected() && bus.interface()->isServiceRegistered("org.freedesktop.secrets");
            QDBusConnection::disconnectFromBus("secret-service-probe");
            if (up)
                return {};
            m_service.waitForFinished(50);
        }
        return "gnome-keyring-daemon did not claim the secret service name on the private bus";
    }

    fw::testing::TempDir m_dir;
    QProcess m_bus;
    QProcess m_service;
    QString m_address;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

TEST_F(PrivateSessionBus, RoundTripThroughSecretService)
{
    const QString why = startSecretService();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    KeychainSecretStore store;
    const QString service = "Pontivo test", account = "teacher@example.edu";
    SecretStore::Outcome outcome = SecretStore::Outcome::Done;
    EXPECT_EQ(store.read(service, account, &outcome), std::nullopt);
    EXPECT_EQ(outcome, SecretStore::Outcome::NotFound);

    ASSERT_EQ(store.write(service, account, "p\u00e4ss & <word>"), SecretStore::Outcome::Done);
    ASSERT_EQ(store.write(service, account, "second \"value\""), SecretStore::Outcome::Done);
    EXPECT_EQ(store.write(service, "other", "kept apart"), SecretStore::Outcome::Done);
    EXPECT_EQ(store.read(service, account, &outcome), QString("second \"value\""));
    EXPECT_EQ(outcome, SecretStore::Outcome::Done);
    EXPECT_EQ(store.read(service, "other"), QString("kept apart"));

    EXPECT_EQ(store.remove(service, account), SecretStore::Outcome::Done);
    EXPECT_EQ(store.read(service, account, &outcome), std::nullopt);
    EXPECT_EQ(outcome, SecretStore::Outcome::NotFound);
    EXPECT_EQ(store.remove(service, account), SecretStore::Outcome::NotFound);
    EXPECT_EQ(store.read(service, "other"), QString("kept apart"));
}

// With no secret service on the bus a save fails and reads say "unavailable", never "not
// found" (which would make a caller ask again and again), and nothing lands in a file.
TEST_F(PrivateSessionBus, NoSecretServiceFailsWithoutFallback)
{
    KeychainSecretStore store;
    SecretStore::Outcome outcome = SecretStore::Outcome::Done;
    EXPECT_EQ(store.write("Pontivo test", "teacher", "secret"), SecretStore::Outcome::NotSaved);
    EXPECT_EQ(store.read("Pontivo test", "teacher", &outcome), std::nullopt);
    EXPECT_EQ(outcome, SecretStore::Outcome::Unavailable);
    EXPECT_NE(store.remove("Pontivo test", "teacher"), SecretStore::Outcome::Done);
    for (const char *sub : {"data", "home"})
        EXPECT_TRUE(QDir(m_dir.file(QString::fromLatin1(sub))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << sub << " received a file";
}

} // namespace
