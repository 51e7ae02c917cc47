// Letting the event loop run from inside a handler.
#pragma once

namespace fw {

// Processes the events that are waiting and returns. With a positive time, keeps the event
// loop running for that many milliseconds (a nested loop; timers fire meanwhile).
// On a virtual clock the wait does not take real time: the pending events are processed and
// the clock is advanced by the time (timers due within it fire), so that code that waits for
// a time-out behaves as it would, without the wait.
// From inside a thread, a kill of that thread that comes meanwhile unwinds it on return.
void doEvents(int milliseconds = 0);

} // namespace fw
