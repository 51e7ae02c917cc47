// basestation-console: sends commands to the simulated base station of a running program
// (started with --simulated-base or VOTTLE_SIMULATED_BASE=1) and prints its answers.
//
//   basestation-console vote 0x123456 B
//   basestation-console class 300 random
//   basestation-console                 (one command per line from the standard input)
//   basestation-console --socket PATH ... (another socket than the default one)
//
// Exit code: 0 when every command was answered "ok", 1 when one was refused, 2 when the
// simulator could not be reached.
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"
#include "plugins/vottlehid/sim/SimulatorControl.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

int run(QLocalSocket &socket, const QString &line, QTextStream &out)
{
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(3000)) {
        out << "error: the simulator does not answer\n";
        return 2;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000)) {
            out << "error: the simulator does not answer\n";
            return 2;
        }
    }
    const QString answer = QString::fromUtf8(socket.readLine()).trimmed();
    out << answer << '\n';
    out.flush();
    return answer.startsWith(QLatin1String("ok")) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString path = basesim::SimulatorControl::defaultSocketPath();
    if (args.size() >= 2 && args[0] == QLatin1String("--socket")) {
        path = args[1];
        args = args.mid(2);
    }
    QTextStream out(stdout);
    if (args.value(0) == QLatin1String("--help") || args.value(0) == QLatin1String("-h")) {
        out << "usage: basestation-console [--socket PATH] [command ...]\n"
            << "commands: " << basesim::SimulatedBaseStation::helpText() << '\n';
        return 0;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(3000)) {
        QTextStream(stderr) << "basestation-console: no simulated base station at " << path
                            << " (start the program with --simulated-base)\n";
        return 2;
    }
    if (!args.isEmpty())
        return run(socket, args.join(QLatin1Char(' ')), out);
    QTextStream in(stdin);
    int result = 0;
    QString line;
    while (in.readLineInto(&line)) {
        if (line.trimmed().isEmpty())
            continue;
        const int r = run(socket, line, out);
        if (r == 2)
            return 2;
        result = std::max(result, r);
    }
    return result;
}
