#include "framework/testing/TempDir.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"
#include "plugins/vottlehid/sim/SimulatorControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/resource.h>
#include <unistd.h>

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
bool connectTo(QLocalSocket &socket, const QString &path)
{
    socket.connectToServer(path);
    return socket.waitForConnected(5000);
}

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
    EXPECT_EQ(ask(socket, "generation middle"), "ok the base answers as a base of the middle generation");
    EXPECT_EQ(sim.model().generation(), Generation::Middle);
    EXPECT_EQ(ask(socket, "unplug"), "ok the base is unplugged");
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
    EXPECT_EQ(ask(socket, "unplug"), "ok the base is unplugged");
    EXPECT_FALSE(first.attached()); // the running program still has its console
    EXPECT_TRUE(second.attached());
    socket.abort();

    // Once that program has ended, its socket file is stale and is replaced.
    running.reset();
    QFile(path).open(QIODevice::WriteOnly); // a leftover file in its place
    EXPECT_TRUE(later.listen(path, &error)) << error.toStdString();
}

TEST(SimulatorControl, ALineOfExactlyTheLimitIsTaken)
{
    fw::testing::TempDir dir;
    SimulatedBaseStation sim;
    SimulatorControl control(sim);
    ASSERT_TRUE(control.listen(dir.file("basestation.sock")));
    QLocalSocket socket;
    ASSERT_TRUE(connectTo(socket, control.socketPath()));
    // "status", blanks, and the line end: kMaxLine bytes in all.
    const QByteArray longest = "status" + QByteArray(int(SimulatorControl::kMaxLine) - 7, ' ');
    EXPECT_TRUE(ask(socket, longest).startsWith("ok attached=yes"));
    EXPECT_TRUE(ask(socket, longest + ' ').startsWith("error: line too long"));
}

TEST(SimulatorControl, ConnectionsAreCappedAndTheSocketOutlivesTheOpenFileLimit)
{
    fw::testing::TempDir dir;
    SimulatedBaseStation sim;
    SimulatorControl control(sim);
    ASSERT_TRUE(control.listen(dir.file("basestation.sock")));
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int i = 0; i < SimulatorControl::kMaxConnections + 4; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        ASSERT_TRUE(connectTo(*clients.back(), control.socketPath()));
    }
    wait(300);
    EXPECT_EQ(control.connections(), SimulatorControl::kMaxConnections);
    EXPECT_TRUE(ask(*clients.front(), "status").startsWith("ok"));
    clients.clear();

    // The process runs out of open files: the accept fails and the server stops listening.
    wait(200);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    {
        // Every descriptor below a lowered limit taken but one.
        int highest = 0;
        for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = std::max(highest, name.toInt());
        rlimit low = saved;
        low.rlim_cur = rlim_t(highest + 4);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> filler;
        for (int fd = dup(0); fd >= 0; fd = dup(0))
            filler.push_back(fd);
        ::close(filler.back());
        filler.pop_back();
        QLocalSocket last;
        last.connectToServer(control.socketPath()); // takes the last free descriptor
        wait(300);
        for (int fd : filler)
            ::close(fd);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
        ASSERT_FALSE(control.isListening()); // the fault happened
    }
    wait(1500); // the control opens its socket again
    EXPECT_TRUE(control.isListening());
    QLocalSocket later;
    ASSERT_TRUE(connectTo(later, control.socketPath()));
    EXPECT_TRUE(ask(later, "status").startsWith("ok"));
}

TEST(SimulatorControl, TheProgramsSocketGoesWithIt)
{
    fw::testing::TempDir dir;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SimulatedBaseStation sim;
    QString message;
    SimulatorControl *control = openControlSocket(sim, &message);
    qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_TRUE(control->isListening()) << message.toStdString();
    EXPECT_EQ(control->parent(), QCoreApplication::instance()); // ends with the program
    const QString path = control->socketPath();
    EXPECT_TRUE(QFileInfo::exists(path));
    delete control;
    EXPECT_FALSE(QFileInfo::exists(path));
}
