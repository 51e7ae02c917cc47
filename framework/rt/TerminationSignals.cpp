#include "framework/rt/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace fw {

namespace {
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_signalled{false};
std::function<void()> *g_quit = nullptr;
// Belongs to the application, so it goes with it; a later application gets a new one.
QPointer<QSocketNotifier> g_notifier;

void onSignal(int sig)
{
    if (g_signalled.exchange(true)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1); // async-signal-safe
}
} // namespace

void quitOnTerminationSignals(std::function<void()> quit)
{
    if (!g_quit)
        g_quit = new std::function<void()>;
    *g_quit = std::move(quit);
    g_signalled = false;
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], &byte, 1);
            if (g_quit && *g_quit)
                (*g_quit)();
        });
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

bool terminationRequested()
{
    return g_signalled.load();
}

} // namespace fw
