#include "plugins/vottlehid/sim/SimulatorControl.h"

#include "framework/io/Places.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace basesim {

SimulatorControl::SimulatorControl(SimulatedBaseStation &station, QObject *parent)
    : QObject(parent), m_station(station)
{
}

SimulatorControl::~SimulatorControl() { close(); }

bool SimulatorControl::isListening() const { return m_server && m_server->isListening(); }

void SimulatorControl::close()
{
    if (m_watch)
        m_watch->stop();
    if (m_server)
        m_server->close(); // removes the socket file
}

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
    if (!startServer(error))
        return false;
    // A failed accept (the open-file limit reached) makes the server stop listening and
    // remove its socket: it is opened again, so the console keeps working for the rest of
    // the run.
    if (!m_watch) {
        m_watch = new QTimer(this);
        m_watch->setInterval(1000);
        connect(m_watch, &QTimer::timeout, this, &SimulatorControl::keepListening);
    }
    m_watch->start();
    return true;
}

bool SimulatorControl::startServer(QString *error)
{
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

void SimulatorControl::keepListening()
{
    if (m_server && !m_server->isListening())
        startServer(nullptr);
}

void SimulatorControl::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections) {
            // Turned away at once: a flood of connections must not use up the open files.
            socket->write("error: too many connections\n");
            socket->flush();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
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
                // readLine(n) reads at most n - 1 bytes: one more, to see a line end in the
                // last place the limit allows.
                const QByteArray raw = guard->readLine(kMaxLine + 1);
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
    openControlSocket(*station, message);
    return station;
}

SimulatorControl *openControlSocket(SimulatedBaseStation &station, QString *message)
{
    auto *control = new SimulatorControl(station, QCoreApplication::instance());
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, control, &SimulatorControl::close);
    QString error;
    const bool listening = control->listen(QString(), &error);
    if (message)
        *message = listening ? QStringLiteral("Using the simulated base station; control socket: ") + control->socketPath()
                             : QStringLiteral("Using the simulated base station; no control socket: ") + error;
    return control;
}

} // namespace basesim
