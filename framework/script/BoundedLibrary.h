#pragma once
// The library functions of the sandbox whose work in C is not bounded by the size of what
// they build: the pattern functions (string.find, match, gmatch, gsub; a pattern can
// backtrack for ever, and a character set is read whole at every step), string.rep (a loop of
// one copy per repetition, even of nothing), os.date (the C library once per conversion of a
// format of any length) and the table functions that loop over a length or a range
// (table.insert, remove, move, concat, sort; a length can be 2^40 with nothing stored, and an
// element can come from a C function that the hook never sees). These replacements follow Lua
// 5.4's own semantics and call `checkpoint` every few thousand steps, so the run's time limit
// ends them as it ends a loop in the script. Plain finds use a linear search; table.sort is
// Lua's own, run on a stand-in that counts every element read or written, or with Lua's order
// given as a function when it compares long texts, so that each comparison is a call the
// engine's return hook sees.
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
// Replaces os.date in the os table at the top of the stack (after install).
void installOs(lua_State *L);

} // namespace fw::script::bounded
