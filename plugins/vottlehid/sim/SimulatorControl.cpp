#include "plugins/vottlehid/sim/SimulatorControl.h"

#include "framework/io/Places.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace basesim {

namespace {
// The longest command line taken, with its line end.
constexpr qint64 kMaxLine = 4096;
} // namespace

SimulatorControl::SimulatorControl(SimulatedBaseStation &station, QObject *parent)
    : QObject(parent), m_station(station)
{
}

SimulatorControl::~SimulatorControl() = default;

QString SimulatorControl::defaultSocketPath()
{
    auto folder = fw::places::runtimeFolder();
    if (!folder.ok())
        return QString();
    return folder.value().path() + QStringLiteral("/basestation.sock");
}

bool SimulatorControl::listen(const QString &path, QString *error)
{
    m_path = path.isEmpty() ? defaultSocketPath() : path;
    if (m_path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no private runtime folder for the control socket");
        return false;
    }
    // A socket a running program still answers on is left alone: removing it would cut
    // that program off from its console (a second start ends at the one-instance check, but
    // only after this point).
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(200)) {
        probe.abort();
        if (error)
            *error = QStringLiteral("another program answers on ") + m_path;
        return false;
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_path); // a socket left by a program that ended
    if (!m_server->listen(m_path)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SimulatorControl::accept);
    return true;
}

void SimulatorControl::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            // A line longer than any command is refused whole and the connection dropped: its
            // pieces must not run as commands of their own.
            auto refuse = [this, &guard] {
                QObject::disconnect(guard, &QLocalSocket::readyRead, this, nullptr); // nothing more is read
                guard->write("error: line too long\n");
                guard->flush();
                guard->disconnectFromServer();
            };
            while (guard && guard->canReadLine()) {
                const QByteArray raw = guard->readLine(kMaxLine);
                if (!raw.endsWith('\n'))
                    return refuse();
                const QString answer = m_station.execute(QString::fromUtf8(raw).trimmed());
                guard->write(answer.toUtf8() + '\n');
                guard->flush();
            }
            if (guard && guard->bytesAvailable() >= kMaxLine) // no line end in sight
                refuse();
        });
    }
}

bool simulatorRequested(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--simulated-base")))
        return true;
    const QString value = qEnvironmentVariable("VOTTLE_SIMULATED_BASE").trimmed().toLower();
    return value == QLatin1String("1") || value == QLatin1String("yes") || value == QLatin1String("true");
}

SimulatedBaseStation *installSimulatorIfRequested(const QStringList &arguments, QString *message)
{
    if (!simulatorRequested(arguments))
        return nullptr;
    static SimulatedBaseStation *station = nullptr; // lives as long as the plug-in may call it
    if (station)
        return station;
    station = new SimulatedBaseStation;
    fw::plugin::PluginHost::instance().setService(QString::fromLatin1(vottlehid::kTransportService), station);
    auto *control = new SimulatorControl(*station);
    QString error;
    const bool listening = control->listen(QString(), &error);
    if (message)
        *message = listening ? QStringLiteral("Using the simulated base station; control socket: ") + control->socketPath()
                             : QStringLiteral("Using the simulated base station; no control socket: ") + error;
    return station;
}

} // namespace basesim
