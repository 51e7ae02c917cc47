// Ending the program from outside (Ctrl+C in its terminal, `kill`, the session closing) as a
// quit from inside does: the event loop ends, the program's quit handling runs and its objects
// are destroyed, so files it keeps open for its run (a control socket, lock files) go with it.
#pragma once

#include <functional>

namespace fw {

// SIGINT, SIGTERM and SIGHUP run `quit` on the event loop (once). A second signal while the
// first is being handled ends the program at once, as the signal would have.
void quitOnTerminationSignals(std::function<void()> quit);

// True once such a signal has come: a loop that shows a window again and again (a chooser
// that stays until a choice is made) ends then, as the event loops it starts end at once.
bool terminationRequested();

} // namespace fw
