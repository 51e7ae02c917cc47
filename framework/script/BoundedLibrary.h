#pragma once
// The library functions of the sandbox whose work in C is not bounded by the size of what
// they build: the pattern functions (string.find, match, gmatch, gsub; a pattern can
// backtrack for ever) and the table functions that loop over a length or a range
// (table.insert, remove, move, concat, sort; a length can be 2^40 with nothing stored, and an
// element can come from a C function that the hook never sees). These replacements follow Lua
// 5.4's own semantics and call `checkpoint` every few thousand steps, so the run's time limit
// ends them as it ends a loop in the script. Plain finds use a linear search; table.sort is
// Lua's own, run on a stand-in that counts every element read or written.
//
// Internal to fw_script. Everything here is C-style on purpose: Lua raises errors with
// longjmp, so no C++ object with a destructor is alive where these functions may raise.

struct lua_State;

namespace fw::script::bounded {

// Called with the running thread every few thousand steps; may raise a Lua error.
using Checkpoint = void (*)(lua_State *L);

// Replaces the functions in the library tables at the top of the stack (-2 the string table,
// -1 the table table).
void install(lua_State *L, Checkpoint checkpoint);

} // namespace fw::script::bounded
