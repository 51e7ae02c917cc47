// The simulated base station's control socket: a local socket in the user's private runtime
// folder ("basestation.sock"), one command line in, one answer line out (the language of
// SimulatedBaseStation::execute). tools/basestation-console talks to it.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace basesim {

class SimulatedBaseStation;

class SimulatorControl : public QObject {
public:
    explicit SimulatorControl(SimulatedBaseStation &station, QObject *parent = nullptr);
    ~SimulatorControl() override;

    // Listens at the path (default: defaultSocketPath()); false with a message when it
    // cannot. A stale socket file left by a program that ended is replaced; one that a
    // running program answers on is not.
    bool listen(const QString &path = QString(), QString *error = nullptr);
    QString socketPath() const { return m_path; }

    // "<runtime folder>/basestation.sock"; empty when there is no private runtime folder.
    static QString defaultSocketPath();

private:
    void accept();
    SimulatedBaseStation &m_station;
    QLocalServer *m_server = nullptr;
    QString m_path;
};

// The program's switch: the option "--simulated-base" or the environment variable
// VOTTLE_SIMULATED_BASE set to "1" (or "yes", "true"). When it is given, a simulated base
// station is made, put in place of the HID transport (before the first device manager) and
// its control socket is opened; otherwise nothing happens and null is returned. The
// simulator is never chosen because no hardware was found.
bool simulatorRequested(const QStringList &arguments);
SimulatedBaseStation *installSimulatorIfRequested(const QStringList &arguments, QString *message = nullptr);

} // namespace basesim
