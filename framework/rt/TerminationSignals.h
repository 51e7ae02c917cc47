// Ending the program from outside (Ctrl+C in its terminal, `kill`, the session closing) as a
// quit from inside does: the event loop ends, the program's quit handling runs and its objects
// are destroyed, so files it keeps open for its run (a control socket, lock files) go with it.
#pragma once

#include <functional>

namespace fw {

// SIGINT, SIGTERM and SIGHUP run `quit` on the event loop (once). A second signal while the
// first is being handled ends the program at once, as the signal would have.
void quitOnTerminationSignals(std::function<void()> quit);

} // namespace fw
