// Handing the process's free heap pages back to the system.
//
// releaseFreeHeap() gives back the pages that the heap holds free, in every thread's arena.
// Work spread over worker threads leaves each worker's arena holding the room of what it
// freed, between blocks still in use, so the process keeps that memory resident after the
// work is done; this lets it go. Nothing in use moves, and what any program computes is the
// same with or without it (it only tunes memory; where the heap cannot do it, it does
// nothing).
#pragma once

namespace fw {

void releaseFreeHeap();

} // namespace fw
