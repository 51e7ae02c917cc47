// The sandbox's pattern and table functions (bounded, counting their steps) against Lua's own on
// what scripts do with them: split a vote line, trim and rewrite fields, sort the answers; and
// plain calls, whose every return the sandbox's hook checks.
#include "framework/script/BoundedLibrary.h"
#include "framework/script/Script.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace {

// Each piece runs 200 times a run; the whole is what a "vote" script might do with a line.
const char *const pieces[] = {
    // 0: split and trim
    "for f in line:gmatch('[^,]+') do local v = f:match('^%s*(.-)%s*$') end",
    // 1: rewrite with captures
    "local d = line:gsub('(%d+)-(%d+)-(%d+)', '%3/%2/%1')",
    // 2: plain find and an anchored match
    "local ok = line:find('15/01', 1, true) or line:match('^%d+')",
    // 3: sort and join four fields
    "local f = {'B', '00123456', 'Rome', '2024'} table.sort(f) local j = table.concat(f, ';')",
    // 4: all of it
    "for f in line:gmatch('[^,]+') do local v = f:match('^%s*(.-)%s*$') end "
    "local d = line:gsub('(%d+)-(%d+)-(%d+)', '%3/%2/%1') "
    "local ok = line:find('15/01', 1, true) or line:match('^%d+') "
    "local f = {'B', '00123456', 'Rome', '2024'} table.sort(f) local j = table.concat(f, ';')",
    // 5: calls and nothing else (the engine's hook sees every return)
    "local a = math.abs(-i) + math.max(i, 3) + select('#', i, i) local b = (rawlen('abc') + math.min(a, 1))",
};

std::string chunkOf(std::int64_t piece)
{
    return std::string("local line = '00123456, B ,  2024-01-15 09:30:12 ,  <*font,color=24D81A*>Rome  '\n"
                       "for i = 1, 200 do ")
           + pieces[piece] + " end";
}

void BM_PatternsInTheSandbox(benchmark::State &state)
{
    fw::script::Script script;
    script.setSource(QString::fromStdString(chunkOf(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(script.run());
}
BENCHMARK(BM_PatternsInTheSandbox)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void runPlain(benchmark::State &state, bool bounded)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (bounded) {
        lua_getglobal(L, "string");
        lua_getglobal(L, "table");
        fw::script::bounded::install(L, [](lua_State *) {});
        lua_pop(L, 2);
    }
    luaL_loadstring(L, chunkOf(state.range(0)).c_str());
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    }
    lua_close(L);
}

// The same state without the sandbox, with Lua's own functions and with the bounded ones.
void BM_PatternsInPlainLua(benchmark::State &state) { runPlain(state, false); }
BENCHMARK(BM_PatternsInPlainLua)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
void BM_PatternsInPlainLuaBounded(benchmark::State &state) { runPlain(state, true); }
BENCHMARK(BM_PatternsInPlainLuaBounded)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
