#include "tools/testserver/SimConsole.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

void consoleOut(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void runConsole(QCoreApplication &app, std::function<void(const QString &line)> onLine)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [input, onLine = std::move(onLine)] {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            input->setEnabled(false); // end of input: keep serving
            return;
        }
        const QString line = QString::fromLocal8Bit(buffer).trimmed();
        if (line == QLatin1String("quit")) {
            QCoreApplication::quit();
            return;
        }
        if (!line.isEmpty())
            onLine(line);
    });
    // The signal handler only writes a byte; the application ends from its own event loop.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
}

} // namespace testserver
