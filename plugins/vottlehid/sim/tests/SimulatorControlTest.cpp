#include "framework/testing/TempDir.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"
#include "plugins/vottlehid/sim/SimulatorControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>

using namespace basesim;

namespace {
QString ask(QLocalSocket &socket, const QByteArray &line)
{
    socket.write(line + '\n');
    socket.flush();
    QElapsedTimer t;
    t.start();
    while (!socket.canReadLine() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(10);
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}
} // namespace

TEST(SimulatorControl, AnswersCommandsOverTheSocket)
{
    fw::testing::TempDir dir;
    SimulatedBaseStation sim;
    SimulatorControl control(sim);
    QString error;
    ASSERT_TRUE(control.listen(dir.file("basestation.sock"), &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(control.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    QLocalSocket socket;
    socket.connectToServer(control.socketPath());
    QElapsedTimer t;
    t.start();
    while (socket.state() != QLocalSocket::ConnectedState && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(socket.state(), QLocalSocket::ConnectedState);
    EXPECT_TRUE(ask(socket, "status").startsWith("ok attached=yes"));
    EXPECT_EQ(ask(socket, "generation middle"), "ok");
    EXPECT_EQ(sim.model().generation(), Generation::Middle);
    EXPECT_EQ(ask(socket, "unplug"), "ok");
    EXPECT_FALSE(sim.attached());
    EXPECT_TRUE(ask(socket, "nonsense").startsWith("error"));
}

TEST(SimulatorControl, OnlyAnExplicitSwitchChoosesTheSimulator)
{
    qunsetenv("VOTTLE_SIMULATED_BASE");
    EXPECT_FALSE(simulatorRequested({"Vottle"}));
    EXPECT_TRUE(simulatorRequested({"Vottle", "--simulated-base"}));
    qputenv("VOTTLE_SIMULATED_BASE", "1");
    EXPECT_TRUE(simulatorRequested({"Vottle"}));
    qputenv("VOTTLE_SIMULATED_BASE", "0");
    EXPECT_FALSE(simulatorRequested({"Vottle"}));
    qunsetenv("VOTTLE_SIMULATED_BASE");
}

TEST(SimulatorControl, AnOverlongLineIsRefusedWhole)
{
    fw::testing::TempDir dir;
    SimulatedBaseStation sim;
    SimulatorControl control(sim);
    ASSERT_TRUE(control.listen(dir.file("basestation.sock")));
    QLocalSocket socket;
    socket.connectToServer(control.socketPath());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Neither its head nor its tail may run as a command of its own.
    EXPECT_TRUE(ask(socket, "status" + QByteArray(5000, ' ') + "unplug").startsWith("error"));
    QElapsedTimer t;
    t.start();
    while (socket.state() != QLocalSocket::UnconnectedState && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForDisconnected(10);
    }
    EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    EXPECT_TRUE(sim.attached());
}

TEST(SimulatorControl, ALiveSocketIsNotTakenOverAStaleOneIs)
{
    fw::testing::TempDir dir;
    const QString path = dir.file("basestation.sock");
    SimulatedBaseStation first, second;
    auto running = std::make_unique<SimulatorControl>(first);
    ASSERT_TRUE(running->listen(path));
    SimulatorControl later(second);
    QString error;
    EXPECT_FALSE(later.listen(path, &error));
    EXPECT_FALSE(error.isEmpty());

    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(5000));
    EXPECT_EQ(ask(socket, "unplug"), "ok");
    EXPECT_FALSE(first.attached()); // the running program still has its console
    EXPECT_TRUE(second.attached());
    socket.abort();

    // Once that program has ended, its socket file is stale and is replaced.
    running.reset();
    QFile(path).open(QIODevice::WriteOnly); // a leftover file in its place
    EXPECT_TRUE(later.listen(path, &error)) << error.toStdString();
}
