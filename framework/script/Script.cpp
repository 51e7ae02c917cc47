#include "framework/script/Script.h"

#include "framework/core/Number.h"
#include "framework/script/BoundedLibrary.h"

#include <lua.hpp>

#include <QByteArray>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <locale.h>
#include <time.h>

// Lua is built as C here: its errors unwind with longjmp. Every function below that Lua calls
// and that may raise a Lua error keeps no C++ object with a destructor alive at that point;
// the C++ work is done in a helper that returns before the error is raised. While such C++
// work runs (inMethod), the limits raise nothing (checkpoint waits, allocations have a small
// reserve); its own Lua calls that may fail run in protectedLua, where they are caught.

namespace fw::script {

namespace {

constexpr const char *chunkName = "=script";
constexpr const char *scriptPrefix = "script:";
constexpr const char *sandboxKey = "fw.script.sandbox";
constexpr int hookInstructions = 1000;
// Allocations a context method may make beyond the limit, so that pushing its results never
// fails half-way through C++ code.
constexpr std::size_t methodReserve = 1024 * 1024;

double steadyMicroseconds()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The program's locale with "." as the decimal mark: Lua writes and reads numbers through the C
// library ("x" .. 2.5, string.format, tonumber), which follows the locale, and "." is always
// the system's mark. Set on this thread for the length of a run.
locale_t scriptLocale()
{
    static const locale_t locale = [] {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        locale_t made = base ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
        if (!made && base)
            freelocale(base);
        return made;
    }();
    return locale;
}

} // namespace

struct Script::Impl {
    Script *owner = nullptr;
    QString source;
    Context *context = nullptr;
    lua_State *L = nullptr;
    int chunkRef = LUA_NOREF;
    int baseRef = LUA_NOREF;
    bool compiled = false;
    bool compileOk = false;
    bool running = false;

    std::size_t used = 0;
    std::size_t limit = defaultMemoryLimit;
    const std::size_t *heldOutside = nullptr;
    // C++ frames of the engine or of a context are on the stack: no Lua error may be raised.
    int inMethod = 0;
    // The error of the context method that has just failed, raised once its frames are gone.
    QByteArray pendingError;

    // The run's own time: scriptMicros up to segmentStart, and since then unless paused.
    double scriptMicros = 0;
    double segmentStart = 0;
    int clockPauses = 0;
    // Time spent waiting for the teacher (waitForUser).
    double waitMicros = 0;
    double lastPump = 0;
    // The coarse clock's reading at the last check made for a function's return.
    timespec lastReturnCheck{};
    bool aborted = false;
    int errorLine = 0;
    // The run that was current on this thread when this one started.
    Impl *outerRun = nullptr;

    static Impl *of(lua_State *L) { return *static_cast<Impl **>(lua_getextraspace(L)); }

    void pauseClock()
    {
        if (clockPauses++ == 0)
            scriptMicros += steadyMicroseconds() - segmentStart;
    }
    void resumeClock()
    {
        if (--clockPauses == 0)
            segmentStart = steadyMicroseconds();
    }
    void enterCpp() { ++inMethod; }
    // Never below none: a pcall of the script may have reset the count (see reraiseIfAborted).
    void leaveCpp()
    {
        if (inMethod > 0)
            --inMethod;
    }
    double usedMicros(double now) const { return scriptMicros + (clockPauses ? 0 : now - segmentStart); }

    bool createState();
    void closeState();
};

// ---------------------------------------------------------------------------------- Context

void Context::addMethod(const QString &name, int argumentCount, Method method)
{
    m_entries.push_back(Entry{name, argumentCount, std::move(method), {}});
}

void Context::addRawMethod(const QString &name, RawMethod method)
{
    m_entries.push_back(Entry{name, -1, {}, std::move(method)});
}

const Context::Entry *Context::find(const QString &name, int argumentCount) const
{
    const Entry *any = nullptr;
    for (const Entry &entry : m_entries) {
        if (!sameName(entry.name, name))
            continue;
        if (entry.argumentCount == argumentCount)
            return &entry;
        if (entry.argumentCount < 0 && !any)
            any = &entry;
    }
    return any;
}

bool Context::has(const QString &name) const
{
    for (const Entry &entry : m_entries)
        if (sameName(entry.name, name))
            return true;
    return false;
}

QString valueText(const fw::Variant &value)
{
    if (value.type() == fw::Variant::Type::Double)
        return fw::str(value.toDouble());
    return value.toText();
}

// ------------------------------------------------------------------------- Lua side helpers

namespace {

void *limitedAlloc(void *ud, void *ptr, size_t osize, size_t nsize)
{
    auto *d = static_cast<Script::Impl *>(ud);
    std::size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        d->used -= old;
        return nullptr;
    }
    std::size_t limit = d->limit;
    if (d->heldOutside)
        limit -= std::min(limit, *d->heldOutside);
    limit += d->inMethod ? methodReserve : 0;
    if (nsize > old && d->used - old + nsize > limit)
        return nullptr;
    void *p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    d->used = d->used - old + nsize;
    return p;
}

// Pushes the text of the value at idx the way the system writes values.
void pushValueText(lua_State *L, int idx)
{
    if (lua_type(L, idx) == LUA_TNUMBER && !lua_isinteger(L, idx)) {
        double v = lua_tonumber(L, idx);
        if (std::isfinite(v)) {
            QByteArray text = fw::str(v).toUtf8();
            lua_pushlstring(L, text.constData(), static_cast<size_t>(text.size()));
            return;
        }
    }
    luaL_tolstring(L, idx, nullptr);
}

int luaToString(lua_State *L)
{
    luaL_checkany(L, 1);
    pushValueText(L, 1);
    return 1;
}

int printImpl(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            luaL_addchar(&b, '\t');
        pushValueText(L, i);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    return d->owner->onPrint ? 1 : 0;
}

void deliverPrint(Script::Impl *d, const char *text, size_t len)
{
    QString message = QString::fromUtf8(text, static_cast<qsizetype>(len));
    d->enterCpp();
    try {
        d->owner->onPrint(message);
    } catch (...) {
    }
    d->leaveCpp();
}

int luaPrint(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    if (printImpl(L) == 1) {
        size_t len = 0;
        const char *text = lua_tolstring(L, -1, &len);
        deliverPrint(d, text, len);
    }
    return 0;
}

// After a protected call inside the script: a run that has been ended stays ended. Script code
// runs with no C++ work below it, so an error caught there has left none behind.
int reraiseIfAborted(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    d->inMethod = 0;
    if (d->aborted)
        return luaL_error(L, "script timed out");
    return 0;
}

int finishPcall(lua_State *L, int status, lua_KContext extra)
{
    reraiseIfAborted(L);
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_pushboolean(L, 0);
        lua_pushvalue(L, -2);
        return 2;
    }
    return lua_gettop(L) - static_cast<int>(extra);
}

int luaPcall(lua_State *L)
{
    luaL_checkany(L, 1);
    lua_pushboolean(L, 1);
    lua_insert(L, 1);
    int status = lua_pcallk(L, lua_gettop(L) - 2, LUA_MULTRET, 0, 0, finishPcall);
    return finishPcall(L, status, 0);
}

// An ended run may have raised its end from the count hook, and Lua then runs message handlers
// with hooks off: a script's handler is called only while the run goes on.
int guardedHandler(lua_State *L)
{
    if (Script::Impl::of(L)->aborted)
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int luaXpcall(lua_State *L)
{
    int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, guardedHandler, 1);
    lua_replace(L, 2);
    lua_pushboolean(L, 1);
    lua_pushvalue(L, 1);
    lua_rotate(L, 3, 2);
    int status = lua_pcallk(L, n - 2, LUA_MULTRET, 2, 2, finishPcall);
    return finishPcall(L, status, 2);
}

// coroutine.resume and coroutine.close catch errors as pcall does. A coroutine that the end of
// the run stopped inside the count hook would run its to-be-closed variables with hooks off:
// once the run has ended, nothing is closed.
int luaResume(lua_State *L)
{
    reraiseIfAborted(L);
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    reraiseIfAborted(L);
    return lua_gettop(L);
}

// Hands the event loop a turn and ends the run once the script has used its time. Called by
// the hooks for the script's own code and for every return of a function (a library call, a
// context method), and by the library's long loops in C, where no hook fires, so none of them
// can hold the program past the limit.
void checkpoint(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    if (d->inMethod || !d->running)
        return;
    if (d->aborted) {
        luaL_error(L, "script timed out");
        return;
    }
    const double now = steadyMicroseconds();
    if (d->usedMicros(now) >= d->owner->timeLimitMicroseconds) {
        d->aborted = true;
        luaL_error(L, "script timed out");
        return;
    }
    if (d->owner->pump && now - d->lastPump >= d->owner->pumpIntervalMicroseconds) {
        d->enterCpp();
        d->pauseClock();
        try {
            d->owner->pump();
        } catch (...) {
        }
        d->resumeClock();
        d->leaveCpp();
        d->lastPump = steadyMicroseconds();
    }
}

// Whether an error message begins with a position in the script ("script:12: ").
bool hasScriptPosition(const char *message)
{
    const std::size_t length = std::strlen(scriptPrefix);
    if (std::strncmp(message, scriptPrefix, length) != 0)
        return false;
    const char *p = message + length;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p == ':';
}

// coroutine.wrap: Lua's own closes a coroutine that failed, which must not happen once the run
// has ended (see luaResume). Upvalues: the coroutine, the library's resume.
int luaWrapped(lua_State *L)
{
    reraiseIfAborted(L);
    lua_State *co = lua_tothread(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_rotate(L, 1, 2);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    reraiseIfAborted(L);
    if (lua_toboolean(L, 1))
        return lua_gettop(L) - 1;
    const int status = lua_status(co);
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_resetthread(co);
        reraiseIfAborted(L);
    }
    lua_settop(L, 2);
    // The position of the caller goes ahead of a message that has none yet: an error passed up
    // through nested wrapped coroutines keeps the one it was raised with.
    if (lua_type(L, 2) == LUA_TSTRING && !hasScriptPosition(lua_tostring(L, 2))) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int luaWrap(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State *co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, luaWrapped, 2);
    return 1;
}

// Every thousand instructions, and at every return of a function: a call of C (a library
// function, a context method) may have taken long, and no instruction is counted meanwhile.
// Returns come often; they are checked at most once per tick of the coarse clock (a few
// milliseconds), which is all it takes to see that a call was long.
void countHook(lua_State *L, lua_Debug *ar)
{
    if (ar->event == LUA_HOOKRET) {
        Script::Impl *d = Script::Impl::of(L);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        if (now.tv_nsec == d->lastReturnCheck.tv_nsec && now.tv_sec == d->lastReturnCheck.tv_sec)
            return;
        d->lastReturnCheck = now;
    }
    checkpoint(L);
}

// setmetatable without finalizers: Lua runs __gc with hooks off, so a finalizer could never be
// stopped. A metatable that holds "__gc" when it is set is refused (one given "__gc" later is
// never called: the object was not marked for finalization).
int luaSetMetatable(lua_State *L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "__gc metamethods are not allowed in scripts");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The message handler of a run: records the script line where the error happened.
int messageHandler(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0 && std::strcmp(ar.source, chunkName) == 0) {
            d->errorLine = ar.currentline;
            break;
        }
    }
    if (lua_type(L, 1) != LUA_TSTRING) {
        if (!d->aborted && luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            return 1;
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    return 1;
}

// Whether the script may reach the context method of this name at all.
bool reachable(Script::Impl *d, const QString &name)
{
    if (!d->owner->mayCall)
        return true;
    bool allowed = false;
    d->enterCpp();
    try {
        allowed = d->owner->mayCall(name);
    } catch (...) {
    }
    d->leaveCpp();
    return allowed;
}

thread_local Script::Impl *t_currentRun = nullptr;

struct ProtectedWork {
    int (*call)(void *luaState, void *work) = nullptr;
    void *work = nullptr;
    bool threw = false;
    QString error;
};

// The C function protectedLua runs in a protected call: argument 1 the work, then the work's
// own arguments. A C++ exception is caught here, before it could reach Lua's frames, and turned
// into a Lua error once the catch is over.
int protectedEntry(lua_State *L)
{
    auto *job = static_cast<ProtectedWork *>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    int results = 0;
    try {
        results = job->call(L, job->work);
    } catch (const ScriptException &e) {
        job->threw = true;
        try {
            job->error = e.message();
        } catch (...) {
        }
    } catch (const std::bad_alloc &) {
        job->threw = true;
    } catch (const std::exception &e) {
        job->threw = true;
        try {
            job->error = QString::fromUtf8(e.what());
        } catch (...) {
        }
    } catch (...) {
        job->threw = true;
    }
    if (job->threw) {
        lua_pushboolean(L, 0);
        return lua_error(L);
    }
    return results;
}

// Pushes a plain method's results (inside protectedLua).
void pushValues(lua_State *L, const Values &out, QByteArray &text)
{
    lua_settop(L, 0);
    luaL_checkstack(L, static_cast<int>(out.size()) + 1, nullptr);
    for (const fw::Variant &v : out) {
        switch (v.type()) {
        case fw::Variant::Type::Nil: lua_pushnil(L); break;
        case fw::Variant::Type::Bool: lua_pushboolean(L, v.toBool()); break;
        case fw::Variant::Type::Double: lua_pushnumber(L, v.toDouble()); break;
        default:
            if (v.isNumber()) {
                lua_pushinteger(L, static_cast<lua_Integer>(v.toInt64()));
            } else {
                text = v.toText().toUtf8();
                lua_pushlstring(L, text.constData(), static_cast<size_t>(text.size()));
            }
        }
    }
}

// Keeps the error of C++ work for raisePendingError; never throws.
template <class Message>
void keepError(Script::Impl *d, Message &&message)
{
    try {
        d->pendingError = QString(message()).toUtf8();
    } catch (...) {
        d->pendingError = QByteArrayLiteral("not enough memory");
    }
    if (d->pendingError.isEmpty())
        d->pendingError = QByteArrayLiteral("error in a context method");
}

// Raises the error of the C++ work that has just returned, with the script's position. No C++
// object is alive here: the text is the engine's.
int raisePendingError(lua_State *L, Script::Impl *d)
{
    lua_pushlstring(L, d->pendingError.constData(), static_cast<size_t>(d->pendingError.size()));
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// Calls a context method. Returns the number of results, or -1 with the error kept in
// pendingError, to be raised by the caller once this frame is gone.
int callMethod(lua_State *L, Script::Impl *d)
{
    const int n = lua_gettop(L);
    size_t nameLen = 0;
    const char *nameChars = lua_tolstring(L, lua_upvalueindex(1), &nameLen);
    int results = 0;
    bool failed = false;
    QString error;
    d->enterCpp();
    try {
        const QString name = QString::fromUtf8(nameChars, static_cast<qsizetype>(nameLen));
        const bool allowed = reachable(d, name);
        const Context::Entry *entry = d->context && allowed ? d->context->find(name, n) : nullptr;
        if (!allowed) {
            error = QStringLiteral("'%1' is not available to this script").arg(name);
        } else if (!entry) {
            error = QStringLiteral("wrong number of arguments to '%1'").arg(name);
        } else if (entry->raw) {
            results = entry->raw(L);
        } else {
            Values arguments;
            arguments.reserve(static_cast<std::size_t>(n));
            for (int i = 1; i <= n && error.isEmpty(); ++i) {
                switch (lua_type(L, i)) {
                case LUA_TNIL: arguments.emplace_back(); break;
                case LUA_TBOOLEAN: arguments.emplace_back(lua_toboolean(L, i) != 0); break;
                case LUA_TNUMBER:
                    if (lua_isinteger(L, i))
                        arguments.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
                    else
                        arguments.emplace_back(static_cast<double>(lua_tonumber(L, i)));
                    break;
                case LUA_TSTRING: {
                    size_t len = 0;
                    const char *s = lua_tolstring(L, i, &len);
                    arguments.emplace_back(QString::fromUtf8(s, static_cast<qsizetype>(len)));
                    break;
                }
                default:
                    error = QStringLiteral("bad argument #%1 to '%2' (%3 not allowed)")
                                .arg(i).arg(name, QString::fromUtf8(luaL_typename(L, i)));
                }
            }
            if (error.isEmpty()) {
                const Values out = entry->method(arguments);
                arguments.clear();
                QByteArray text;
                results = protectedLua(L, 0, [&](void *state) {
                    pushValues(static_cast<lua_State *>(state), out, text);
                    return static_cast<int>(out.size());
                });
            }
        }
        if (!error.isEmpty()) {
            failed = true;
            keepError(d, [&] { return error; });
        }
    } catch (const ScriptException &e) {
        failed = true;
        keepError(d, [&] { return e.message(); });
    } catch (const std::exception &e) {
        failed = true;
        keepError(d, [&] { return QString::fromUtf8(e.what()); });
    } catch (...) {
        failed = true;
        keepError(d, [&] {
            return QStringLiteral("error in '%1'").arg(QString::fromUtf8(nameChars, static_cast<qsizetype>(nameLen)));
        });
    }
    d->leaveCpp();
    return failed ? -1 : results;
}

int luaMethod(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    if (d->aborted)
        return luaL_error(L, "script timed out");
    const int results = callMethod(L, d);
    if (results < 0)
        return raisePendingError(L, d);
    return results;
}

// A method of another context, bound to it (upvalue 1 the name, 2 the context; the first
// argument, the proxy itself, is dropped): `instance("vote"):scriptPropsString()`.
int luaForeignMethod(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    if (d->aborted)
        return luaL_error(L, "script timed out");
    if (lua_gettop(L) >= 1 && lua_type(L, 1) == LUA_TTABLE)
        lua_remove(L, 1);
    Context *own = d->context;
    d->context = static_cast<Context *>(lua_touserdata(L, lua_upvalueindex(2)));
    const int results = callMethod(L, d);
    d->context = own;
    if (results < 0)
        return raisePendingError(L, d);
    return results;
}

bool foreignHas(lua_State *L, Context *target, const char *name, size_t len)
{
    const QString methodName = QString::fromUtf8(name, static_cast<qsizetype>(len));
    return target->has(methodName) && reachable(Script::Impl::of(L), methodName);
}

int foreignIndex(lua_State *L)
{
    Context *target = static_cast<Context *>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t len = 0;
    const char *name = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &len) : nullptr;
    if (!name || !foreignHas(L, target, name, len)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_pushlightuserdata(L, target);
    lua_pushcclosure(L, luaForeignMethod, 2);
    return 1;
}

// A library table called as a function: the context's method of the same name, without the
// table itself as its first argument (table("scores") is the context's "table" method).
int luaLibraryCall(lua_State *L)
{
    lua_remove(L, 1);
    return luaMethod(L);
}

} // namespace

int detail::protectedLua(void *luaState, int arguments, int (*call)(void *luaState, void *work), void *work)
{
    auto *L = static_cast<lua_State *>(luaState);
    Script::Impl *d = Script::Impl::of(L);
    if (arguments < 0 || arguments > lua_gettop(L) || !lua_checkstack(L, 2))
        throw ScriptException(QStringLiteral("stack overflow"));
    ProtectedWork job;
    job.call = call;
    job.work = work;
    const int base = lua_gettop(L) - arguments;
    lua_pushcfunction(L, protectedEntry);
    lua_pushlightuserdata(L, &job);
    lua_rotate(L, base + 1, 2);
    // The work is plain Lua work again: the limits may end it, and its failures are caught.
    const int outer = d->inMethod;
    d->inMethod = 0;
    const int status = lua_pcall(L, arguments + 1, LUA_MULTRET, 0);
    d->inMethod = outer;
    if (status == LUA_OK)
        return lua_gettop(L) - base;
    if (!job.threw) {
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t len = 0;
            const char *text = lua_tolstring(L, -1, &len);
            job.error = QString::fromUtf8(text, static_cast<qsizetype>(len));
        } else {
            job.error = QStringLiteral("(error object is a %1 value)").arg(QString::fromUtf8(luaL_typename(L, -1)));
        }
    } else if (job.error.isEmpty()) {
        job.error = QStringLiteral("not enough memory");
    }
    lua_settop(L, base);
    if (d->aborted)
        job.error = QStringLiteral("script timed out");
    throw ScriptException(job.error);
}

void checkTime(void *luaState)
{
    Script::Impl *d = Script::Impl::of(static_cast<lua_State *>(luaState));
    if (!d->running)
        return;
    if (d->aborted || d->usedMicros(steadyMicroseconds()) >= d->owner->timeLimitMicroseconds) {
        d->aborted = true;
        throw ScriptException(QStringLiteral("script timed out"));
    }
}

int runGuarded(void *luaState, int (*body)(void *luaState))
{
    auto *L = static_cast<lua_State *>(luaState);
    Script::Impl *d = Script::Impl::of(L);
    if (d->aborted)
        return luaL_error(L, "script timed out");
    int results = -1;
    d->enterCpp();
    try {
        results = body(luaState);
    } catch (const ScriptException &e) {
        keepError(d, [&] { return e.message(); });
    } catch (const std::exception &e) {
        keepError(d, [&] { return QString::fromUtf8(e.what()); });
    } catch (...) {
        keepError(d, [] { return QStringLiteral("error in a metamethod"); });
    }
    d->leaveCpp();
    if (results < 0)
        return raisePendingError(L, d);
    return results;
}

void waitForUser(const std::function<void()> &wait)
{
    Script::Impl *d = t_currentRun;
    if (!d || !d->running) {
        wait();
        return;
    }
    const double start = steadyMicroseconds();
    if (d->usedMicros(start) + d->waitMicros >= d->owner->timeLimitMicroseconds) {
        d->aborted = true;
        throw ScriptException(QStringLiteral("script timed out"));
    }
    struct Waiting {
        Script::Impl *d;
        double start;
        ~Waiting()
        {
            d->waitMicros += steadyMicroseconds() - start;
            d->resumeClock();
        }
    };
    d->pauseClock();
    const Waiting waiting{d, start};
    wait();
}

void pushContextObject(void *luaState, Context *target)
{
    auto *L = static_cast<lua_State *>(luaState);
    lua_newtable(L);
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, target);
    lua_pushcclosure(L, foreignIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
}

namespace {

bool contextGlobal(Script::Impl *d, lua_State *L, const char *name, size_t len, bool assign)
{
    if (!d->context)
        return false;
    const auto &hook = assign ? d->context->assignGlobal : d->context->indexGlobal;
    if (!hook)
        return false;
    bool taken = false;
    d->enterCpp();
    try {
        taken = hook(L, QString::fromUtf8(name, static_cast<qsizetype>(len)));
    } catch (...) {
    }
    d->leaveCpp();
    return taken;
}

// __newindex of a run's global table: the context may take the value.
int envNewIndex(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t len = 0;
        const char *name = lua_tolstring(L, 2, &len);
        lua_settop(L, 3);
        if (contextGlobal(d, L, name, len, true))
            return 0;
        lua_settop(L, 3);
    }
    lua_rawset(L, 1);
    return 0;
}

bool contextHas(Script::Impl *d, const char *name, size_t len)
{
    if (!d->context)
        return false;
    const QString methodName = QString::fromUtf8(name, static_cast<qsizetype>(len));
    return d->context->has(methodName) && reachable(d, methodName);
}

// __index of a run's global table: the sandbox's globals, then the context's methods.
int envIndex(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    if (lua_type(L, 2) != LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    size_t len = 0;
    const char *name = lua_tolstring(L, 2, &len);
    if (len == 2 && std::memcmp(name, "_G", 2) == 0) {
        lua_pushvalue(L, 1);
        return 1;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->baseRef);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL)
        return 1;
    lua_settop(L, 2);
    {
        int top = lua_gettop(L);
        if (contextGlobal(d, L, name, len, false) && lua_gettop(L) > top)
            return 1;
        lua_settop(L, top);
    }
    if (contextHas(d, name, len)) {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, luaMethod, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

void prepareContext(Script::Impl *d, lua_State *L)
{
    d->enterCpp();
    try {
        d->context->prepareRun(L);
    } catch (...) {
    }
    d->leaveCpp();
}

// Runs the chunk (argument 1) with a fresh global table.
int runEntry(lua_State *L)
{
    Script::Impl *d = Script::Impl::of(L);
    lua_newtable(L);                 // env
    lua_newtable(L);                 // its metatable
    lua_pushcfunction(L, envIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, envNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    if (d->context && d->context->prepareRun) {
        int top = lua_gettop(L);
        prepareContext(d, L);
        lua_settop(L, top);
    }
    if (!lua_setupvalue(L, 1, 1))
        lua_pop(L, 1);
    lua_settop(L, 1);
    lua_call(L, 0, 0);
    return 0;
}

void copyGlobal(lua_State *L, int base, const char *name)
{
    lua_getglobal(L, name);
    lua_setfield(L, base, name);
}

int openSandbox(lua_State *L)
{
    luaL_openlibs(L);
    lua_newtable(L);
    int base = lua_gettop(L);
    for (const char *name : {"assert", "error", "getmetatable", "ipairs", "next", "pairs", "rawequal",
                             "rawget", "rawlen", "rawset", "select", "setmetatable", "tonumber",
                             "type", "_VERSION", "table", "math", "utf8"})
        copyGlobal(L, base, name);
    // `table` stays Lua's library; called, it is the context's "table" (when it has one). Its
    // metatable is closed to scripts.
    lua_getfield(L, base, "table");
    lua_createtable(L, 0, 2);
    lua_pushliteral(L, "table");
    lua_pushcclosure(L, luaLibraryCall, 1);
    lua_setfield(L, -2, "__call");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    lua_pushcfunction(L, luaToString);
    lua_setfield(L, base, "tostring");
    lua_pushcfunction(L, luaPcall);
    lua_setfield(L, base, "pcall");
    lua_pushcfunction(L, luaXpcall);
    lua_setfield(L, base, "xpcall");
    lua_pushcfunction(L, luaPrint);
    lua_setfield(L, base, "print");

    lua_getfield(L, base, "setmetatable");
    lua_pushcclosure(L, luaSetMetatable, 1);
    lua_setfield(L, base, "setmetatable");

    lua_getglobal(L, "string");
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_getglobal(L, "table");
    bounded::install(L, checkpoint);
    lua_pop(L, 1);
    lua_setfield(L, base, "string");

    lua_newtable(L);
    lua_getglobal(L, "coroutine");
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, -5);
    }
    lua_getfield(L, -1, "resume");
    lua_pushcclosure(L, luaWrap, 1);
    lua_setfield(L, -3, "wrap");
    for (const char *name : {"resume", "close"}) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, luaResume, 1);
        lua_setfield(L, -3, name);
    }
    lua_pop(L, 1);
    lua_setfield(L, base, "coroutine");

    lua_newtable(L);
    lua_getglobal(L, "os");
    bounded::installOs(L);
    for (const char *name : {"time", "clock", "date", "difftime"}) {
        lua_getfield(L, -1, name);
        lua_setfield(L, -3, name);
    }
    lua_pop(L, 1);
    lua_setfield(L, base, "os");

    lua_pushvalue(L, base);
    lua_setfield(L, LUA_REGISTRYINDEX, sandboxKey);
    return 0;
}

QString stripPosition(QString message, int *line)
{
    // "script:12: text" -> line 12, "text"
    if (message.startsWith(QLatin1String(scriptPrefix))) {
        int colon = message.indexOf(QLatin1Char(':'), static_cast<int>(std::strlen(scriptPrefix)));
        bool ok = false;
        int n = message.mid(static_cast<int>(std::strlen(scriptPrefix)),
                            colon - static_cast<int>(std::strlen(scriptPrefix))).toInt(&ok);
        if (colon > 0 && ok) {
            if (line && *line == 0)
                *line = n;
            message = message.mid(colon + 1).trimmed();
        }
    }
    return message;
}

QString topText(lua_State *L)
{
    size_t len = 0;
    const char *s = lua_tolstring(L, -1, &len);
    if (!s)
        return QStringLiteral("(error object is a %1 value)").arg(QString::fromUtf8(luaL_typename(L, -1)));
    return QString::fromUtf8(s, static_cast<qsizetype>(len));
}

} // namespace

// ------------------------------------------------------------------------------ the state

bool Script::Impl::createState()
{
    if (L)
        return true;
    used = 0;
    limit = owner->memoryLimit;
    heldOutside = owner->heldOutside;
    L = lua_newstate(limitedAlloc, this);
    if (!L)
        return false;
    *static_cast<Impl **>(lua_getextraspace(L)) = this;
    lua_pushcfunction(L, openSandbox);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        closeState();
        return false;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, sandboxKey);
    baseRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_sethook(L, countHook, LUA_MASKCOUNT | LUA_MASKRET, hookInstructions);
    return true;
}

void Script::Impl::closeState()
{
    if (L)
        lua_close(L);
    L = nullptr;
    chunkRef = baseRef = LUA_NOREF;
    used = 0;
}

// ------------------------------------------------------------------------------ Script

Script::Script() : d(std::make_unique<Impl>())
{
    d->owner = this;
}

Script::~Script()
{
    d->closeState();
}

void Script::setSource(const QString &source)
{
    d->source = source;
    if (!d->running) {
        d->compiled = false;
        d->closeState();
    }
}

QString Script::source() const { return d->source; }
void Script::setContext(Context *context) { d->context = context; }
Context *Script::context() const { return d->context; }
bool Script::isRunning() const { return d->running; }
std::size_t Script::memoryInUse() const { return d->L ? d->used : 0; }

void Script::reset()
{
    if (d->running)
        return;
    d->compiled = false;
    d->closeState();
}

bool Script::precompile()
{
    if (d->compiled)
        return d->compileOk;
    d->compiled = true;
    d->compileOk = false;
    if (!d->createState()) {
        Event_CompilerError(0, LUA_ERRMEM, QStringLiteral("not enough memory"));
        return false;
    }
    QByteArray text = d->source.toUtf8();
    int status = luaL_loadbufferx(d->L, text.constData(), static_cast<size_t>(text.size()), chunkName, "t");
    if (status != LUA_OK) {
        int line = 0;
        QString message = stripPosition(topText(d->L), &line);
        lua_settop(d->L, 0);
        Event_CompilerError(line, status, message);
        return false;
    }
    d->chunkRef = luaL_ref(d->L, LUA_REGISTRYINDEX);
    d->compileOk = true;
    return true;
}

bool Script::run()
{
    if (d->running)
        return false;
    if (!precompile())
        return false;
    lua_State *L = d->L;
    lua_settop(L, 0);
    lua_pushcfunction(L, messageHandler);
    lua_pushcfunction(L, runEntry);
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->chunkRef);
    d->running = true;
    d->aborted = false;
    d->errorLine = 0;
    d->inMethod = 0;
    d->scriptMicros = 0;
    d->waitMicros = 0;
    d->clockPauses = 0;
    d->lastReturnCheck = timespec{};
    // A run inside another's (from the event loop's turn in a context method): the time is this
    // run's, not the other's.
    d->outerRun = t_currentRun;
    if (d->outerRun)
        d->outerRun->pauseClock();
    t_currentRun = d.get();
    d->segmentStart = d->lastPump = steadyMicroseconds();
    const locale_t previous = scriptLocale() ? uselocale(scriptLocale()) : nullptr;
    int status = lua_pcall(L, 1, 0, 1);
    if (previous)
        uselocale(previous);
    d->running = false;
    d->inMethod = 0;
    d->pendingError.clear();
    t_currentRun = d->outerRun;
    if (d->outerRun)
        d->outerRun->resumeClock();
    d->outerRun = nullptr;
    if (status == LUA_OK) {
        lua_settop(L, 0);
        return true;
    }
    int line = d->errorLine;
    QString message = stripPosition(topText(L), &line);
    const bool ended = d->aborted;
    if (ended)
        message = QStringLiteral("script timed out");
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    d->aborted = false;
    if (ended) {
        // Coroutines stopped inside the hook keep hooks off; none may be reached by a later
        // run. The next run compiles the source into a new state.
        d->compiled = false;
        d->closeState();
    }
    Event_RuntimeError(line, message);
    return false;
}

void Script::Event_CompilerError(int line, int errorNumber, const QString &message)
{
    if (onCompilerError)
        onCompilerError(line, errorNumber, message);
}

void Script::Event_RuntimeError(int line, const QString &message)
{
    if (onRuntimeError)
        onRuntimeError(line, message);
}

} // namespace fw::script
