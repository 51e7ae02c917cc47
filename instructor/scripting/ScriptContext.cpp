#include "instructor/scripting/ScriptContext.h"

#include "common/base/CSV.h"
#include "common/net/PageFetch.h"
#include "framework/core/Date.h"
#include "instructor/scripting/Sandbox.h"
#include "instructor/device/InstructorRemoteID.h"

#include <lua.hpp>

#include <QByteArray>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace instructor {

using fw::script::Values;

namespace {

// Lua calls of the C++ code below that may fail (allocations above all) run in
// fw::script::protectedLua (or protectedPush, where they only push values), whose failure comes
// back as an exception: no Lua error ever unwinds over a C++ object here. Loops over what a script gave check the time as they go.
constexpr int itemsPerTimeCheck = 4096;

void countItem(lua_State *L, int &items)
{
    if (++items % itemsPerTimeCheck == 0)
        fw::script::checkTime(L);
}

// The pieces of a text split at a separator (none: the whole text), in order.
template <class Piece>
void forEachPiece(const QString &text, const QString &separator, Piece &&piece)
{
    if (separator.isEmpty()) {
        piece(QStringView(text));
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        piece(QStringView(text).mid(from, at - from));
        from = at + separator.size();
    }
    piece(QStringView(text).mid(from));
}

// The lines of a text, whatever their ends (CR LF, CR or LF).
template <class Piece>
void forEachLine(const QString &text, Piece &&piece)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        piece(QStringView(text).mid(from, i - from));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    piece(QStringView(text).mid(from));
}

// Pushes the pieces that each(piece) hands over as a Lua sequence, piece by piece (a list of
// millions is never held whole in C++). each owns what it reads (it is Lua work: see
// protectedLua).
template <class Each>
int pushPieces(lua_State *L, Each &&each)
{
    lua_settop(L, 0);
    return fw::script::protectedLua(L, 0, [each = std::forward<Each>(each), text = QByteArray()](void *state) mutable {
        auto *S = static_cast<lua_State *>(state);
        lua_newtable(S);
        lua_Integer i = 0;
        int items = 0;
        each([&](QStringView piece) {
            text = piece.toUtf8();
            lua_pushlstring(S, text.constData(), static_cast<size_t>(text.size()));
            lua_rawseti(S, -2, ++i);
            countItem(S, items);
        });
        return 1;
    });
}

bool unreserved(char c);
// The bytes percent-encoded (RFC 3986), their encoded length given.
QByteArray percentEncoded(QByteArrayView bytes, std::size_t length);

// Pushes bytes as one Lua text (refused before anything is pushed when it could never fit).
int pushBytes(lua_State *L, const QByteArray &bytes)
{
    fw::script::requireResultRoom(L, static_cast<std::size_t>(bytes.size()));
    return fw::script::protectedPush(L, 0, [&](void *state) {
        lua_pushlstring(static_cast<lua_State *>(state), bytes.constData(), static_cast<size_t>(bytes.size()));
        return 1;
    });
}

// The text Lua gives a number, made here: Lua's own conversion allocates, and a failure there
// would raise a Lua error over this C++ code.
QByteArray numberBytes(lua_State *L, int index)
{
    char buffer[64];
    if (lua_isinteger(L, index)) {
        std::snprintf(buffer, sizeof buffer, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(L, index)));
    } else {
        std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, index)));
        if (buffer[std::strspn(buffer, "-0123456789")] == '\0')
            std::strncat(buffer, ".0", sizeof buffer - std::strlen(buffer) - 1);
    }
    return QByteArray(buffer);
}

QString textArgument(lua_State *L, int index, const char *method)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return QString::fromLatin1(numberBytes(L, index));
    if (lua_type(L, index) != LUA_TSTRING)
        throw fw::script::ScriptException(
            QStringLiteral("bad argument #%1 to '%2' (text expected)").arg(index).arg(QLatin1String(method)));
    size_t len = 0;
    const char *s = lua_tolstring(L, index, &len);
    return QString::fromUtf8(s, static_cast<qsizetype>(len));
}

QString text(const fw::Variant &v) { return fw::script::valueText(v); }

// The bytes of a text or number argument, unchanged.
QByteArray bytesArgument(lua_State *L, int index, const char *method)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return numberBytes(L, index);
    if (lua_type(L, index) != LUA_TSTRING)
        throw fw::script::ScriptException(
            QStringLiteral("bad argument #%1 to '%2' (text expected)").arg(index).arg(QLatin1String(method)));
    size_t len = 0;
    const char *s = lua_tolstring(L, index, &len);
    return QByteArray(s, static_cast<qsizetype>(len));
}

void checkCount(lua_State *L, int low, int high, const char *method)
{
    int n = lua_gettop(L);
    if (n < low || n > high)
        throw fw::script::ScriptException(QStringLiteral("wrong number of arguments to '%1'").arg(QLatin1String(method)));
}

// A Lua value as a variant: texts, numbers and booleans; anything else is nil.
fw::Variant scalar(lua_State *L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return fw::Variant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        if (lua_isinteger(L, index))
            return fw::Variant(static_cast<std::int64_t>(lua_tointeger(L, index)));
        return fw::Variant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
        size_t len = 0;
        const char *s = lua_tolstring(L, index, &len);
        return fw::Variant(QString::fromUtf8(s, static_cast<qsizetype>(len)));
    }
    default: return fw::Variant();
    }
}

// Inside protectedLua: pushes a value, its text made in `text`.
void pushVariantIn(lua_State *L, const fw::Variant &v, QByteArray &text)
{
    switch (v.type()) {
    case fw::Variant::Type::Nil: lua_pushnil(L); break;
    case fw::Variant::Type::Bool: lua_pushboolean(L, v.toBool()); break;
    case fw::Variant::Type::Double: lua_pushnumber(L, v.toDouble()); break;
    case fw::Variant::Type::Int32:
    case fw::Variant::Type::Int64: lua_pushinteger(L, static_cast<lua_Integer>(v.toInt64())); break;
    default:
        text = v.toText().toUtf8();
        fw::script::requireResultRoom(L, static_cast<std::size_t>(text.size()));
        lua_pushlstring(L, text.constData(), static_cast<size_t>(text.size()));
    }
}

void pushVariant(lua_State *L, const fw::Variant &v)
{
    QByteArray text;
    fw::script::protectedPush(L, 0, [&](void *state) {
        pushVariantIn(static_cast<lua_State *>(state), v, text);
        return 1;
    });
}

// Pushes pairs' iterator and a copy of the entries.
int pushEntries(lua_State *L, const fw::Dictionary &dict)
{
    QByteArray text;
    fw::Variant key, value;
    return fw::script::protectedPush(L, 0, [&](void *state) {
        auto *S = static_cast<lua_State *>(state);
        lua_getglobal(S, "next");
        if (lua_type(S, -1) != LUA_TFUNCTION) {
            lua_pop(S, 1);
            lua_pushcfunction(S, [](lua_State *T) -> int {
                lua_settop(T, 2);
                return lua_next(T, 1) ? 2 : (lua_pushnil(T), 1);
            });
        }
        lua_createtable(S, 0, static_cast<int>(std::min<qsizetype>(dict.count(), 1 << 20)));
        int items = 0;
        for (qsizetype i = 0; i < dict.count(); ++i) {
            key = dict.key(i);
            value = dict.valueAt(i);
            pushVariantIn(S, key, text);
            pushVariantIn(S, value, text);
            lua_rawset(S, -3);
            countItem(S, items);
        }
        lua_pushnil(S);
        return 3;
    });
}

// A Lua C function whose body is C++: run so that its exceptions become the script's error
// once the body has returned.
template <int (*Body)(lua_State *)>
int guarded(lua_State *L)
{
    return fw::script::runGuarded(L, [](void *state) { return Body(static_cast<lua_State *>(state)); });
}

// While a context method runs: what the calling script's engine holds, so that what the call
// keeps outside the engine is counted together with it.
class EngineBytes
{
public:
    EngineBytes(ScriptMemory &memory, lua_State *L)
        : m_memory(memory), m_was(memory.engineInUse), m_wasState(memory.luaState)
    {
        m_memory.engineInUse = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u
                               + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
        m_memory.luaState = L;
    }
    ~EngineBytes()
    {
        m_memory.engineInUse = m_was;
        m_memory.luaState = m_wasState;
    }
    EngineBytes(const EngineBytes &) = delete;
    EngineBytes &operator=(const EngineBytes &) = delete;

private:
    ScriptMemory &m_memory;
    std::size_t m_was;
    void *m_wasState;
};

// The arguments of a raw method as the engine hands them to plain methods.
Values plainArguments(lua_State *L, int count, const char *method)
{
    checkCount(L, count, count, method);
    Values arguments;
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(L, i);
        if (type != LUA_TNIL && type != LUA_TBOOLEAN && type != LUA_TNUMBER && type != LUA_TSTRING)
            throw fw::script::ScriptException(QStringLiteral("bad argument #%1 to '%2' (%3 not allowed)")
                                                  .arg(i).arg(QLatin1String(method), QString::fromUtf8(luaL_typename(L, i))));
        arguments.push_back(scalar(L, i));
    }
    return arguments;
}

// The proxies below are called by Lua itself, not through the engine's method call; they run
// inside runGuarded (guarded<>), which raises their error in the script once their frames are
// gone and with the run's limits armed. Here the error's text is only kept short.
template <typename Work>
int guardedProxy(lua_State *L, Work work)
{
    try {
        return work(L);
    } catch (const fw::script::ScriptException &e) {
        throw fw::script::ScriptException(e.message().left(200));
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw fw::script::ScriptException(QString::fromUtf8(e.what()).left(200));
    } catch (...) {
        throw fw::script::ScriptException(QStringLiteral("error in a script table"));
    }
}

ScriptContext *proxyOwner(lua_State *L)
{
    return static_cast<ScriptContext *>(lua_touserdata(L, lua_upvalueindex(1)));
}

int propsIndex(lua_State *L)
{
    fw::Variant key = scalar(L, 2);
    pushVariant(L, key.isNil() ? fw::Variant() : proxyOwner(L)->scriptProps.value(key.toText()));
    return 1;
}

int propsNewIndex(lua_State *L)
{
    return guardedProxy(L, [](lua_State *S) {
        const fw::Variant key = scalar(S, 2);
        if (!key.isNil()) {
            EngineBytes counted(proxyOwner(S)->tables().memory(), S);
            proxyOwner(S)->setProp(key.toText(), scalar(S, 3));
        }
        return 0;
    });
}

// pairs(scriptProps): a copy of the entries in their order.
int propsPairs(lua_State *L)
{
    return pushEntries(L, proxyOwner(L)->scriptProps);
}

// A script table seen from Lua: reads and writes go to the table by name (keys case-blind).
ScriptContext *tableOwner(lua_State *L)
{
    return static_cast<ScriptContext *>(lua_touserdata(L, lua_upvalueindex(1)));
}

QString tableName(lua_State *L)
{
    size_t len = 0;
    const char *s = lua_tolstring(L, lua_upvalueindex(2), &len);
    return QString::fromUtf8(s, static_cast<qsizetype>(len));
}

int tablePairsWork(lua_State *L);

int tableIndex(lua_State *L)
{
    return guardedProxy(L, [](lua_State *S) {
        const fw::Variant key = scalar(S, 2);
        EngineBytes counted(tableOwner(S)->tables().memory(), S);
        pushVariant(S, key.isNil() ? fw::Variant() : tableOwner(S)->tables().tableValue(tableName(S), key.toText()));
        return 1;
    });
}

int tableNewIndex(lua_State *L)
{
    return guardedProxy(L, [](lua_State *S) {
        const fw::Variant key = scalar(S, 2);
        if (!key.isNil()) {
            EngineBytes counted(tableOwner(S)->tables().memory(), S);
            tableOwner(S)->tables().setTableValue(tableName(S), key.toText(), scalar(S, 3));
        }
        return 0;
    });
}

int tablePairs(lua_State *L)
{
    return guardedProxy(L, [](lua_State *S) { return tablePairsWork(S); });
}

int tablePairsWork(lua_State *L)
{
    EngineBytes counted(tableOwner(L)->tables().memory(), L);
    return pushEntries(L, tableOwner(L)->tables().table(tableName(L)));
}

// Pushes a table's proxy (inside protectedLua: the name is the script's, of any length).
void pushTableProxyIn(lua_State *L, ScriptContext *context, const QByteArray &utf8)
{
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    const std::pair<const char *, lua_CFunction> events[] = {
        {"__index", guarded<tableIndex>}, {"__newindex", guarded<tableNewIndex>}, {"__pairs", guarded<tablePairs>}};
    for (const auto &[event, function] : events) {
        lua_pushlightuserdata(L, context);
        lua_pushlstring(L, utf8.constData(), static_cast<size_t>(utf8.size()));
        lua_pushcclosure(L, function, 2);
        lua_setfield(L, -2, event);
    }
    lua_setmetatable(L, -2);
}

void pushTableProxy(lua_State *L, ScriptContext *context, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    fw::script::protectedPush(L, 0, [&](void *state) {
        pushTableProxyIn(static_cast<lua_State *>(state), context, utf8);
        return 1;
    });
}

// Names of environment entries whose values never reach the debug log.
bool secretName(const QString &name)
{
    for (const char *word : {"KEY", "TOKEN", "SECRET", "PASS"})
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

void pushPropsProxyIn(lua_State *L, ScriptContext *context)
{
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    lua_pushlightuserdata(L, context);
    lua_pushcclosure(L, guarded<propsIndex>, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, context);
    lua_pushcclosure(L, guarded<propsNewIndex>, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushlightuserdata(L, context);
    lua_pushcclosure(L, guarded<propsPairs>, 1);
    lua_setfield(L, -2, "__pairs");
    lua_setmetatable(L, -2);
}

// Fails as a ScriptException, which the global lookup's caller swallows.
void pushPropsProxy(lua_State *L, ScriptContext *context)
{
    fw::script::protectedPush(L, 0, [context](void *state) {
        pushPropsProxyIn(static_cast<lua_State *>(state), context);
        return 1;
    });
}

// Fills the numbered placeholders of a template in one pass: an "@" followed by digits is the
// value of the longest leading number of those digits that names one of `count` values (1 to
// count, written without a leading zero), and the digits after it stay as they are; an "@" that
// names no value stays as it is. So with ten values or more "@10" is the tenth, with fewer it is
// the first followed by "0"; a value put in is not searched again. text(from, length) takes a
// piece of the template, value(i) the i-th value (from 1), in order.
template <class Text, class Value>
void fillPlaceholders(const char *from, std::size_t length, std::size_t count, Text &&text, Value &&value)
{
    const char *const end = from + length;
    const char *copied = from;
    for (const char *at = from; at < end;) {
        at = static_cast<const char *>(std::memchr(at, '@', static_cast<std::size_t>(end - at)));
        if (!at)
            break;
        std::size_t named = 0;
        const char *after = at + 1;
        std::size_t number = 0;
        for (const char *digit = at + 1; digit < end && *digit >= '0' && *digit <= '9'; ++digit) {
            if (number == 0 && *digit == '0')
                break;
            number = number * 10 + static_cast<std::size_t>(*digit - '0');
            if (number > count)
                break;
            named = number;
            after = digit + 1;
        }
        if (named == 0) {
            ++at;
            continue;
        }
        text(copied, static_cast<std::size_t>(at - copied));
        value(named);
        copied = at = after;
    }
    text(copied, static_cast<std::size_t>(end - copied));
}

} // namespace

ScriptContext::ScriptContext(const ScriptServices *services, ScriptTables *tables, ScriptShells *shells)
    : m_services(services)
    , m_ownTables(tables ? nullptr : std::make_unique<ScriptTables>(services))
    , m_tables(tables ? tables : m_ownTables.get())
    , m_shells(shells ? shells : &m_ownShells)
{
    bind();
}

void ScriptContext::bind()
{
    auto none = [](auto f) {
        return [f](const Values &a) {
            f(a);
            return Values{};
        };
    };
    addMethod("courseName", 0, [this](const Values &) { return Values{courseName()}; });
    // DebugLog reads the environment's "Debugging" (perhaps its first use): counted with what
    // the engine holds.
    addRawMethod("DebugLog", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 2, "DebugLog");
        const bool withLevel = lua_gettop(L) == 2;
        const Values a = plainArguments(L, withLevel ? 2 : 1, "DebugLog");
        EngineBytes counted(m_tables->memory(), L);
        DebugLog(withLevel ? a[0].toInt32() : 1, text(a[withLevel ? 1 : 0]));
        return 0;
    });
    // A text is encoded from its bytes, its length known first: a result that cannot fit is
    // refused before anything is made (a number or another value: its text, as ever).
    addRawMethod("EncodeURLPart", [](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 1, "EncodeURLPart");
        QByteArray converted;
        QByteArrayView view;
        if (lua_type(L, 1) == LUA_TSTRING) {
            size_t length = 0;
            const char *bytes = lua_tolstring(L, 1, &length);
            view = QByteArrayView(bytes, static_cast<qsizetype>(length));
        } else {
            converted = text(plainArguments(L, 1, "EncodeURLPart")[0]).toUtf8();
            view = converted;
        }
        const std::size_t length = encodedURLPartLength(view);
        fw::script::requireResultRoom(L, length);
        const QByteArray encoded = percentEncoded(view, length);
        lua_settop(L, 0);
        return pushBytes(L, encoded);
    });
    addMethod("EndOfLine", 0, [](const Values &) { return Values{EndOfLine()}; });
    addMethod("instructorRemote", 0, [this](const Values &) { return Values{instructorRemote()}; });
    addMethod("KeyPress", 1, none([this](const Values &a) { KeyPress(a[0].toInt32()); }));
    addMethod("KeyRelease", 1, none([this](const Values &a) { KeyRelease(a[0].toInt32()); }));
    addMethod("KeyTap", 1, none([this](const Values &a) { KeyTap(a[0].toInt32()); }));
    addMethod("ProcessInstructorVote", 1, none([this](const Values &a) { ProcessInstructorVote(text(a[0])); }));
    addMethod("ProcessVote", 2, none([this](const Values &a) { ProcessVote(text(a[0]), text(a[1])); }));
    addMethod("questionID", 0, [this](const Values &) { return Values{questionID()}; });
    addMethod("receivedVote", 0, [this](const Values &) { return Values{receivedVote()}; });
    addMethod("scriptName", 0, [this](const Values &) { return Values{scriptName()}; });
    addMethod("scriptPropsString", 0, [this](const Values &) { return Values{scriptPropsString()}; });
    addMethod("sessionID", 0, [this](const Values &) { return Values{sessionID()}; });
    addRawMethod("setSettingsValue", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        const Values a = plainArguments(L, 2, "setSettingsValue");
        EngineBytes counted(m_tables->memory(), L);
        setSettingsValue(text(a[0]), a[1]);
        return 0;
    });
    addMethod("settingsValue", 2, [this](const Values &a) { return Values{settingsValue(text(a[0]), a[1])}; });
    addMethod("ShowMsg", 1, none([this](const Values &a) { ShowMsg(text(a[0])); }));
    addRawMethod("splitLines", [](void *state) {
        auto *L = static_cast<lua_State *>(state);
        if (lua_gettop(L) != 1)
            throw fw::script::ScriptException("wrong number of arguments to 'splitLines'");
        const QString text = textArgument(L, 1, "splitLines");
        return pushPieces(L, [text](auto &&piece) { forEachLine(text, piece); });
    });
    addRawMethod("splitStr", [](void *state) {
        auto *L = static_cast<lua_State *>(state);
        if (lua_gettop(L) != 2)
            throw fw::script::ScriptException("wrong number of arguments to 'splitStr'");
        const QString text = textArgument(L, 1, "splitStr"), separator = textArgument(L, 2, "splitStr");
        return pushPieces(L, [text, separator](auto &&piece) { forEachPiece(text, separator, piece); });
    });
    addRawMethod("FileRead", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 2, "FileRead");
        qint64 start = lua_gettop(L) == 2 ? static_cast<qint64>(lua_tointeger(L, 2)) : 0;
        // Whole, or refused unread when it could never fit.
        const QByteArray bytes = FileRead(textArgument(L, 1, "FileRead"), start,
                                          static_cast<qint64>(fw::script::resultRoom(L)));
        lua_settop(L, 0);
        return pushBytes(L, bytes);
    });
    addMethod("FileSize", 1, [this](const Values &a) { return Values{static_cast<std::int64_t>(FileSize(text(a[0])))}; });
    addRawMethod("FileWrite", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 2, 2, "FileWrite");
        FileWrite(textArgument(L, 1, "FileWrite"), bytesArgument(L, 2, "FileWrite"));
        return 0;
    });
    addRawMethod("FileWriteLine", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 2, 2, "FileWriteLine");
        FileWrite(textArgument(L, 1, "FileWriteLine"), bytesArgument(L, 2, "FileWriteLine") + '\n');
        return 0;
    });
    addMethod("FileDelete", 1, none([this](const Values &a) { FileDelete(text(a[0])); }));
    addMethod("timestamp", 0, [](const Values &) { return Values{timestamp()}; });
    // The environment and the script tables.
    addRawMethod("env", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        if (lua_gettop(L) < 1)
            throw fw::script::ScriptException("wrong number of arguments to 'env'");
        const QString name = textArgument(L, 1, "env");
        const int values = lua_gettop(L) - 1;
        for (int i = 2; i <= lua_gettop(L); ++i)
            if (lua_type(L, i) != LUA_TNUMBER && lua_type(L, i) != LUA_TSTRING)
                throw fw::script::ScriptException(QStringLiteral("bad argument #%1 to 'env' (text expected)").arg(i));
        // A first use reads the environment: counted with what the engine holds.
        EngineBytes counted(m_tables->memory(), L);
        const fw::Variant value = env(name);
        if (values == 0) {
            lua_settop(L, 0);
            pushVariant(L, value);
            return 1;
        }
        // The filled text is made in the engine, on the run's own thread, with the values where the
        // script left them: its memory and its time are the run's. (The work owns what it reads.)
        const std::size_t room = m_tables->memory().available();
        lua_remove(L, 1);
        pushBytes(L, text(value).toUtf8());
        lua_insert(L, 1);
        return fw::script::protectedLua(L, values + 1, [room](void *work) {
            auto *S = static_cast<lua_State *>(work);
            const std::size_t count = static_cast<std::size_t>(lua_gettop(S) - 1);
            int items = 0;
            for (int i = 2; i <= lua_gettop(S); ++i) {
                lua_tolstring(S, i, nullptr); // a number becomes its text, in place
                countItem(S, items);
            }
            std::size_t templateLength = 0;
            const char *filled = lua_tolstring(S, 1, &templateLength);
            // Its length first: a text that could not fit is refused before anything is made.
            std::size_t length = 0;
            fillPlaceholders(
                filled, templateLength, count, [&](const char *, std::size_t n) { length += n; },
                [&](std::size_t i) {
                    length += lua_rawlen(S, static_cast<int>(i) + 1);
                    if (length > room)
                        throw fw::script::ScriptException(QStringLiteral("not enough memory"));
                    countItem(S, items);
                });
            if (length > room)
                throw fw::script::ScriptException(QStringLiteral("not enough memory"));
            luaL_Buffer buffer;
            char *out = luaL_buffinitsize(S, &buffer, length);
            std::size_t at = 0;
            fillPlaceholders(
                filled, templateLength, count,
                [&](const char *piece, std::size_t n) {
                    std::memcpy(out + at, piece, n);
                    at += n;
                },
                [&](std::size_t i) {
                    std::size_t n = 0;
                    const char *piece = lua_tolstring(S, static_cast<int>(i) + 1, &n);
                    std::memcpy(out + at, piece, n);
                    at += n;
                    countItem(S, items);
                });
            luaL_pushresultsize(&buffer, length);
            return 1;
        });
    });
    addRawMethod("ExecuteCommand", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 2, "ExecuteCommand");
        QString output;
        const int status = ExecuteCommand(textArgument(L, 1, "ExecuteCommand"), output,
                                          static_cast<qsizetype>(fw::script::resultRoom(L)));
        lua_settop(L, 0);
        lua_pushinteger(L, status);
        return 1 + pushBytes(L, output.toUtf8());
    });
    addRawMethod("HTTPRequest", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 2, "HTTPRequest");
        const int retries = lua_gettop(L) == 2 ? static_cast<int>(lua_tointeger(L, 2)) : -1;
        const QByteArray page = HTTPRequest(textArgument(L, 1, "HTTPRequest"), retries);
        lua_settop(L, 0);
        return pushBytes(L, page);
    });
    addRawMethod("instance", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 1, "instance");
        ScriptContext *other = instanceOf ? instanceOf(textArgument(L, 1, "instance")) : this;
        lua_settop(L, 0);
        fw::script::pushContextObject(L, other);
        return 1;
    });
    addRawMethod("setProps", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 1, "setProps");
        if (lua_type(L, 1) != LUA_TTABLE)
            return 0; // no dictionary: nothing changes
        EngineBytes counted(m_tables->memory(), L);
        int items = 0;
        lua_pushnil(L);
        while (lua_next(L, 1)) {
            const fw::Variant key = scalar(L, -2), value = scalar(L, -1);
            if (!key.isNil() && !value.isNil())
                setProp(key.toText(), value);
            lua_pop(L, 1);
            countItem(L, items);
        }
        return 0;
    });
    addMethod("QueueCommand", 2, none([this](const Values &a) { QueueCommand(text(a[0]), text(a[1])); }));
    addRawMethod("setEnv", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        const Values a = plainArguments(L, 2, "setEnv");
        EngineBytes counted(m_tables->memory(), L);
        setEnv(text(a[0]), a[1]);
        return 0;
    });
    addMethod("saveEnv", 0, none([this](const Values &) { saveEnv(); }));
    addRawMethod("table", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 0, 1, "table");
        const QString name = lua_gettop(L) == 1 ? textArgument(L, 1, "table") : QString();
        EngineBytes counted(m_tables->memory(), L);
        (void)m_tables->table(name); // read now, as a first use does
        lua_settop(L, 0);
        pushTableProxy(L, this, ScriptTables::normalisedName(name));
        return 1;
    });
    addMethod("tableFile", 1, [this](const Values &a) { return Values{m_tables->tableFile(text(a[0])).path()}; });
    addMethod("tableReset", 1, none([this](const Values &a) { m_tables->tableReset(text(a[0])); }));
    // A first use reads the table: counted with what the engine holds.
    addRawMethod("tableValue", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 2, 3, "tableValue");
        const bool withDefault = lua_gettop(L) == 3;
        const Values a = plainArguments(L, withDefault ? 3 : 2, "tableValue");
        EngineBytes counted(m_tables->memory(), L);
        const fw::Variant value = m_tables->tableValue(text(a[0]), text(a[1]), withDefault ? a[2] : fw::Variant());
        lua_settop(L, 0);
        pushVariant(L, value);
        return 1;
    });
    addRawMethod("setTableValue", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        const Values a = plainArguments(L, 3, "setTableValue");
        EngineBytes counted(m_tables->memory(), L);
        m_tables->setTableValue(text(a[0]), text(a[1]), a[2]);
        return 0;
    });
    addMethod("tableString", 1, [this](const Values &a) { return Values{m_tables->tableString(text(a[0]))}; });
    const auto save = [this](const Values &a) {
        if (!m_tables->saveTable(text(a[0])))
            throw fw::script::ScriptException(QStringLiteral("The table could not be saved in the Sandbox folder."));
        return Values{};
    };
    addMethod("saveTable", 1, save);
    addMethod("revertTableData", 1, save);
    addRawMethod("substituteVariables", [this](void *state) {
        auto *L = static_cast<lua_State *>(state);
        checkCount(L, 1, 1, "substituteVariables");
        if (lua_type(L, 1) != LUA_TTABLE)
            throw fw::script::ScriptException("bad argument #1 to 'substituteVariables' (table expected)");
        fw::Dictionary dict;
        int items = 0;
        lua_pushnil(L);
        while (lua_next(L, 1)) {
            const fw::Variant key = scalar(L, -2), value = scalar(L, -1);
            if (!key.isNil())
                dict.setValue(key.toText(), value);
            lua_pop(L, 1);
            countItem(L, items);
        }
        EngineBytes counted(m_tables->memory(), L);
        // What it makes goes back into the script's table: at most what the engine has room for.
        ScriptTables::SubstitutionLimits limits;
        limits.maxTotalLength = static_cast<std::int64_t>(m_tables->memory().available() / 2);
        switch (ScriptTables::substituteVariables(dict, limits)) {
        case ScriptTables::Substitution::Complete: break;
        case ScriptTables::Substitution::OverMemory: throw fw::script::ScriptException("not enough memory");
        case ScriptTables::Substitution::OverWork:
            throw fw::script::ScriptException("substituteVariables: the references take too long to resolve");
        }
        // The table's own metamethods may run here: script code, under the run's limits. (The
        // work owns its values: see protectedLua.)
        lua_settop(L, 1);
        lua_pushvalue(L, 1);
        fw::script::protectedLua(L, 1, [dict = std::move(dict), items, text = QByteArray(), key = fw::Variant(),
                                        value = fw::Variant()](void *state) mutable {
            auto *S = static_cast<lua_State *>(state);
            for (qsizetype i = 0; i < dict.count(); ++i) {
                key = dict.key(i);
                value = dict.valueAt(i);
                pushVariantIn(S, key, text);
                pushVariantIn(S, value, text);
                lua_settable(S, 1);
                countItem(S, items);
            }
            return 0;
        });
        return 0;
    });
    addMethod("votingRemote", 0, [this](const Values &) { return Values{votingRemote()}; });
    // scriptProps: a proxy of the properties, case-blind; a table assigned to it replaces them.
    indexGlobal = [this](void *state, const QString &name) {
        if (name.compare(QLatin1String("scriptProps"), Qt::CaseInsensitive) != 0)
            return false;
        pushPropsProxy(static_cast<lua_State *>(state), this);
        return true;
    };
    assignGlobal = [this](void *state, const QString &name) {
        if (name.compare(QLatin1String("scriptProps"), Qt::CaseInsensitive) != 0)
            return false;
        auto *L = static_cast<lua_State *>(state);
        if (lua_type(L, -1) == LUA_TTABLE)
            replaceProps(L, lua_gettop(L));
        return true;
    };
}

void ScriptContext::replaceProps(void *luaState, int index)
{
    // The copy is counted entry by entry as it is made, beside the properties it replaces, and
    // its time is the script's: past the memory ("not enough memory") or the time the script's
    // run ends there and the properties stay as they were.
    auto *L = static_cast<lua_State *>(luaState);
    EngineBytes counted(m_tables->memory(), L);
    ScriptMemory &memory = m_tables->memory();
    struct Copy {
        ScriptMemory &memory;
        fw::Dictionary entries;
        std::size_t bytes = 0;
        ~Copy() { memory.give(bytes); }
    } copy{memory, {}};
    int items = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        const fw::Variant key = scalar(L, -2), value = scalar(L, -1);
        lua_pop(L, 1);
        if (!key.isNil() && !value.isNil()) {
            const QString name = key.toText();
            const fw::Variant *old = copy.entries.find(name);
            const std::size_t was = old ? std::min(ScriptMemory::entryBytes(name, *old), copy.bytes) : 0;
            const std::size_t now = ScriptMemory::entryBytes(name, value);
            memory.change(was, now);
            copy.bytes = copy.bytes - was + now;
            copy.entries.setValue(name, value);
        }
        countItem(L, items);
    }
    memory.give(m_propsBytes);
    m_propsBytes = std::exchange(copy.bytes, 0);
    scriptProps = std::move(copy.entries);
}

void ScriptContext::setProps(const fw::Dictionary *properties)
{
    if (!properties)
        return;
    for (qsizetype i = 0; i < properties->count(); ++i)
        scriptProps.setValue(properties->key(i), properties->valueAt(i));
}

fw::Variant ScriptContext::settingsValue(const QString &key, const fw::Variant &defaultValue) const
{
    if (!m_services || !m_services->settingsValue)
        return defaultValue;
    return m_services->settingsValue(key, defaultValue);
}

void ScriptContext::setSettingsValue(const QString &key, const fw::Variant &value)
{
    m_tables->setTableValue(QStringLiteral("Settings"), key, value); // counted there
}

void ScriptContext::setProp(const QString &key, const fw::Variant &value)
{
    const fw::Variant *old = scriptProps.find(key);
    const std::size_t was = old ? std::min(ScriptMemory::entryBytes(key, *old), m_propsBytes) : 0;
    const std::size_t now = value.isNil() ? 0 : ScriptMemory::entryBytes(key, value);
    m_tables->memory().change(was, now);
    m_propsBytes = m_propsBytes - was + now;
    if (value.isNil())
        scriptProps.remove(key);
    else
        scriptProps.setValue(key, value);
}

QString ScriptContext::courseName() const
{
    return settingsValue("courseName", QString()).toText();
}

QString ScriptContext::instructorRemote() const
{
    return settingsValue("InstructorRemote", QString()).toText();
}

QString ScriptContext::timestamp()
{
    return fw::Date::now().sqlDateTime();
}

void ScriptContext::ShowMsg(const QString &message)
{
    QString eol = EndOfLine();
    QString shown = message;
    if (message.split(eol + eol).size() < 2)
        shown = QStringLiteral("Vottle Message") + eol + eol + message;
    if (!m_services)
        return;
    // Once the teacher stopped the course's scripts (or their file changed), a script still
    // running raises no box.
    if (m_services->outsideCallsAllowed && !m_services->outsideCallsAllowed())
        throw fw::script::ScriptException(QStringLiteral("the course's scripts were stopped"));
    // The teacher's time to answer is not the script's; a script that keeps raising boxes ends
    // at its time limit counted with them, or when the teacher stops it from the box.
    bool stopped = false;
    if (m_services->showMessageOrStop)
        fw::script::waitForUser([&] { stopped = m_services->showMessageOrStop(shown); });
    else if (m_services->showMessage)
        fw::script::waitForUser([&] { m_services->showMessage(shown); });
    if (stopped)
        throw fw::script::ScriptException(QStringLiteral("the course's scripts were stopped"));
}

void ScriptContext::KeyPress(std::int32_t keyCode)
{
    if (outsideAllowed() && m_services->postKeyboardEvent)
        m_services->postKeyboardEvent(0, static_cast<std::int16_t>(keyCode & 0xFFFF), true);
}

void ScriptContext::KeyRelease(std::int32_t keyCode)
{
    if (outsideAllowed() && m_services->postKeyboardEvent)
        m_services->postKeyboardEvent(0, static_cast<std::int16_t>(keyCode & 0xFFFF), false);
}

void ScriptContext::KeyTap(std::int32_t keyCode)
{
    KeyPress(keyCode);
    KeyRelease(keyCode);
}

void ScriptContext::ProcessVote(const QString &remoteID, const QString &vote)
{
    if (outsideAllowed() && m_services->processVote)
        m_services->processVote(DaviderChecksum::instructor::numericRemoteID(remoteID), vote);
}

void ScriptContext::ProcessInstructorVote(const QString &letter)
{
    QString upper = letter.toUpper();
    int code = (upper.isEmpty() ? 0 : upper.at(0).unicode()) - 'A';
    if (outsideAllowed() && m_services->processInstructorVote)
        m_services->processInstructorVote(code);
}

QString ScriptContext::EncodeURLPart(const QString &text)
{
    return QString::fromLatin1(encodeURLPartBytes(text.toUtf8()));
}

std::size_t ScriptContext::encodedURLPartLength(QByteArrayView bytes)
{
    std::size_t length = 0;
    for (const char c : bytes)
        length += unreserved(c) ? 1 : 3;
    return length;
}

QByteArray ScriptContext::encodeURLPartBytes(QByteArrayView bytes)
{
    return percentEncoded(bytes, encodedURLPartLength(bytes));
}

namespace {

// RFC 3986's unreserved characters, which stay as they are.
bool unreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
           || c == '~';
}

QByteArray percentEncoded(QByteArrayView bytes, std::size_t length)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    char *at = out.data();
    for (const char c : bytes) {
        if (unreserved(c)) {
            *at++ = c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            *at++ = '%';
            *at++ = hex[b >> 4];
            *at++ = hex[b & 15];
        }
    }
    return out;
}

} // namespace

QStringList ScriptContext::splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(text, [&](QStringView line) { lines << line.toString(); });
    return lines;
}

QStringList ScriptContext::splitStr(const QString &text, const QString &separator)
{
    QStringList pieces;
    forEachPiece(text, separator, [&](QStringView piece) { pieces << piece.toString(); });
    return pieces;
}

QString ScriptContext::scriptPropsString() const
{
    QString csv = CSV::CSVString(scriptProps, CSV::CsvDialect::instructor());
    csv.replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
    return csv;
}

void ScriptContext::DebugLog(int level, const QString &message)
{
    // Written when the level plus the environment's "Debugging" reaches 0 (level > ~Debugging).
    // An environment that cannot be read (past the scripts' memory) counts as no "Debugging":
    // the debug log is written from places that must not fail (print, HTTP attempts).
    std::int32_t debugging = 0;
    try {
        debugging = env(QStringLiteral("Debugging")).toInt32();
    } catch (const fw::script::ScriptException &) {
    }
    if (static_cast<long long>(level) <= static_cast<long long>(~debugging))
        return;
    if (m_services && m_services->debugLog)
        m_services->debugLog(level, timestamp() + QLatin1Char('\t') + message + QLatin1Char('\n'));
}

fw::Variant ScriptContext::env(const QString &name, const QStringList &values)
{
    fw::Variant value = m_tables->tableValue(QStringLiteral("Environment"), name, fw::Variant(QString()));
    if (values.isEmpty())
        return value;
    const QByteArray from = text(value).toUtf8();
    std::vector<QByteArray> bytes;
    bytes.reserve(static_cast<std::size_t>(values.size()));
    for (const QString &v : values)
        bytes.push_back(v.toUtf8());
    QByteArray filled;
    fillPlaceholders(
        from.constData(), static_cast<std::size_t>(from.size()), bytes.size(),
        [&](const char *piece, std::size_t n) { filled.append(piece, static_cast<qsizetype>(n)); },
        [&](std::size_t i) { filled.append(bytes[i - 1]); });
    return fw::Variant(QString::fromUtf8(filled));
}

void ScriptContext::setEnv(const QString &name, const fw::Variant &value)
{
    // Keys, tokens, secrets and passwords stay out of the log.
    DebugLog(1, name + QLatin1Char('=') + (secretName(name) ? QStringLiteral("********") : text(value)));
    m_tables->setTableValue(QStringLiteral("Environment"), name, value);
}

void ScriptContext::saveEnv()
{
    if (!m_tables->saveTable(QStringLiteral("Environment")))
        throw fw::script::ScriptException(QStringLiteral("The environment could not be saved in the Sandbox folder."));
}

fw::rt::Environment ScriptContext::environmentVariables()
{
    fw::rt::Environment variables;
    const fw::Dictionary &environment = m_tables->table(QString());
    for (qsizetype i = 0; i < environment.count(); ++i)
        variables.emplace_back(environment.key(i).toText(), text(environment.valueAt(i)));
    return variables;
}

void ScriptContext::requireOutsideCalls(const char *call) const
{
    if (!outsideAllowed())
        throw fw::script::ScriptException(
            QStringLiteral("%1: this course's scripts may not reach outside the program").arg(QLatin1String(call)));
}

namespace {

// A method's own waits end with the run that called it (its time used, or a stop): the method
// then returns what it has, and the run ends at once.
bool runHasEnded()
{
    const std::optional<double> left = fw::script::runTimeLeftMicroseconds();
    return left && *left <= 0;
}

} // namespace

int ScriptContext::ExecuteCommand(const QString &command, QString &output, qsizetype maxOutputBytes)
{
    requireOutsideCalls("ExecuteCommand");
    // A command still going when the run ends is killed with everything it started. Its output
    // comes whole: more than the script could hold fails the call, once the command has ended.
    const fw::rt::ShellResult result = fw::rt::runShellCommand(command, environmentVariables(), 120000,
                                                               maxOutputBytes, runHasEnded);
    if (result.outputCut)
        throw fw::script::ScriptException(QStringLiteral("not enough memory"));
    output = QString::fromUtf8(result.output);
    return result.status;
}

fw::rt::LongLivedShell &ScriptContext::qShell(const QString &shellName)
{
    const QString key = fw::script::valueText(fw::Variant(shellName)).trimmed().toCaseFolded();
    auto found = m_shells->find(key);
    if (found == m_shells->end())
        found = m_shells->emplace(key, std::make_unique<fw::rt::LongLivedShell>(environmentVariables())).first;
    return *found->second;
}

void ScriptContext::QueueCommand(const QString &command, const QString &shellName)
{
    requireOutsideCalls("QueueCommand");
    // QueueCommand gives the script no result; a command a shell did not take changes no class data.
    (void)qShell(shellName).writeLine(command, runHasEnded);
}

QString ScriptContext::maskedUrl(const QString &url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(an address that does not read)");
    parsed.setUserInfo(QString());
    if (parsed.hasQuery()) {
        QUrlQuery query(parsed);
        QList<std::pair<QString, QString>> items = query.queryItems();
        for (auto &item : items)
            item.second = QStringLiteral("***");
        query.setQueryItems(items);
        parsed.setQuery(query);
    }
    return parsed.toString();
}

QByteArray ScriptContext::HTTPRequest(const QString &url, int retries)
{
    requireOutsideCalls("HTTPRequest");
    PageFetch::Options options;
    // One line for each attempt and each redirect, as the request goes out.
    options.onAttempt = [this](const QString &address) { DebugLog(2, QStringLiteral("HTTPRequest\t") + maskedUrl(address)); };
    options.maxBodyBytes = 32 * 1024 * 1024;
    if (m_services && m_services->caFile)
        options.caFile = m_services->caFile();
    options.ended = runHasEnded;
    return PageFetch::GetHTMLFromURL(url, std::clamp(retries, 0, maxHTTPRetries), options);
}

QByteArray ScriptContext::FileRead(const QString &name, qint64 start, qint64 maxBytes) const
{
    Sandbox::ReadResult file = Sandbox::read(course(), Sandbox::reducedName(name), start, maxBytes);
    if (file.tooLarge)
        throw fw::script::ScriptException(QStringLiteral("not enough memory"));
    return std::move(file.bytes);
}

qint64 ScriptContext::FileSize(const QString &name) const
{
    return Sandbox::size(course(), Sandbox::reducedName(name));
}

void ScriptContext::FileWrite(const QString &name, const QByteArray &bytes)
{
    Sandbox::append(course(), Sandbox::reducedName(name), bytes);
}

void ScriptContext::FileDelete(const QString &name)
{
    Sandbox::remove(course(), Sandbox::reducedName(name));
}

ScriptContext &ScriptContexts::instance(const QString &eventName)
{
    QString key = eventName.toCaseFolded();
    auto it = m_instances.find(key);
    if (it == m_instances.end()) {
        it = m_instances.emplace(key, std::make_unique<ScriptContext>(&services, &tables, &shells)).first;
        it->second->instanceOf = [this](const QString &name) { return &scriptInstance(name); };
    }
    // An event's context is the program's from now on: no longer counted as a script's.
    if (const auto made = m_scriptMade.find(key); made != m_scriptMade.end()) {
        memory.give(made->second);
        m_scriptMade.erase(made);
    }
    return *it->second;
}

ScriptContext &ScriptContexts::scriptInstance(const QString &name)
{
    // A script of the new course reaches contexts before the ended course's are let go: all
    // are kept (still counted) rather than let go under it.
    m_releasePending = false;
    const QString key = name.toCaseFolded();
    const auto it = m_instances.find(key);
    if (it != m_instances.end())
        return *it->second;
    const std::size_t bytes = contextBytes + static_cast<std::size_t>(name.size()) * 4;
    memory.take(bytes);
    ScriptContext &made = instance(name);
    m_scriptMade.emplace(key, bytes);
    return made;
}

int ScriptContexts::releaseEndedCourse()
{
    if (!m_releasePending)
        return 0;
    m_releasePending = false;
    int released = 0;
    for (const auto &[key, bytes] : m_scriptMade) {
        const auto it = m_instances.find(key);
        if (it != m_instances.end()) {
            memory.give(bytes + it->second->propsBytes());
            m_instances.erase(it);
            ++released;
        }
    }
    m_scriptMade.clear();
    return released;
}

} // namespace instructor
