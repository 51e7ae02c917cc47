// The simulated base station's control socket: a local socket in the user's private runtime
// folder ("basestation.sock"), one command line in, one answer line out (the language of
// SimulatedBaseStation::execute). tools/basestation-console talks to it.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QTimer;

namespace basesim {

class SimulatedBaseStation;

class SimulatorControl : public QObject {
public:
    static constexpr qint64 kMaxLine = 4096;     // the longest command line taken, line end included
    static constexpr int kMaxConnections = 16;   // consoles connected at once; more are turned away

    explicit SimulatorControl(SimulatedBaseStation &station, QObject *parent = nullptr);
    // Stops listening and removes the socket file.
    ~SimulatorControl() override;

    // Listens at the path (default: defaultSocketPath()); false with a message when it
    // cannot. A stale socket file left by a program that ended is replaced; one that a
    // running program answers on is not.
    bool listen(const QString &path = QString(), QString *error = nullptr);
    QString socketPath() const { return m_path; }
    bool isListening() const;
    int connections() const { return m_connections; }
    // Stops listening and removes the socket file (also done when the object goes).
    void close();

    // "<runtime folder>/basestation.sock"; empty when there is no private runtime folder.
    static QString defaultSocketPath();

private:
    bool startServer(QString *error);
    void accept();
    void keepListening();
    SimulatedBaseStation &m_station;
    QLocalServer *m_server = nullptr;
    QTimer *m_watch = nullptr;
    QString m_path;
    int m_connections = 0;
};

// Opens the control socket of a station for the program: the control belongs to the
// application object and closes (its socket file removed) when the program quits. `message`
// says where it listens, or why it does not.
SimulatorControl *openControlSocket(SimulatedBaseStation &station, QString *message = nullptr);

// The program's switch: the option "--simulated-base" or the environment variable
// VOTTLE_SIMULATED_BASE set to "1" (or "yes", "true"). When it is given, a simulated base
// station is made, put in place of the HID transport (before the first device manager) and
// its control socket is opened; otherwise nothing happens and null is returned. The
// simulator is never chosen because no hardware was found.
bool simulatorRequested(const QStringList &arguments);
SimulatedBaseStation *installSimulatorIfRequested(const QStringList &arguments, QString *message = nullptr);

} // namespace basesim
