#include "framework/script/BoundedLibrary.h"

#include <lua.hpp>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace fw::script::bounded {

namespace {

std::atomic<Checkpoint> g_checkpoint{nullptr};

// Steps of work between two checkpoints.
constexpr long stepsPerCheckpoint = 1 << 14;
constexpr int maxCaptures = 32;
// Nesting of the matcher, as Lua's own (a deeper pattern is "too complex").
constexpr int maxMatchDepth = 200;
constexpr ptrdiff_t capUnfinished = -1;
constexpr ptrdiff_t capPosition = -2;

unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// ------------------------------------------------------------------------------- matcher

struct Matcher {
    lua_State *L;
    const char *srcInit;
    const char *srcEnd;
    const char *patEnd;
    int depth;
    int level;
    long budget;
    struct {
        const char *init;
        ptrdiff_t len;
    } capture[maxCaptures];
};

void spend(Matcher *m, long steps)
{
    m->budget -= steps;
    if (m->budget < 0) {
        m->budget = stepsPerCheckpoint;
        g_checkpoint.load()(m->L);
    }
}

void begin(Matcher *m, lua_State *L, const char *s, size_t ls, const char *p, size_t lp)
{
    m->L = L;
    m->srcInit = s;
    m->srcEnd = s + ls;
    m->patEnd = p + lp;
    m->budget = stepsPerCheckpoint;
}

void restart(Matcher *m)
{
    m->level = 0;
    m->depth = maxMatchDepth;
}

const char *itemEnd(Matcher *m, const char *p)
{
    const char c = *p++;
    if (c == '%') {
        if (p >= m->patEnd)
            luaL_error(m->L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        const char *open = p;
        if (p < m->patEnd && *p == '^')
            ++p;
        do { // the first character of a set may be ']'
            if (p >= m->patEnd)
                luaL_error(m->L, "malformed pattern (missing ']')");
            const char k = *p++;
            if (k == '%' && p < m->patEnd)
                ++p;
        } while (p >= m->patEnd || *p != ']');
        spend(m, p - open);
        return p + 1;
    }
    return p;
}

bool inClass(int c, int cl)
{
    bool in;
    switch (std::tolower(cl)) {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'g': in = std::isgraph(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    case 'z': in = c == 0; break; // still read, as Lua does
    default: return cl == c;
    }
    return std::isupper(cl) ? !in : in;
}

// p at '[', last at the closing ']'.
bool inSet(int c, const char *p, const char *last)
{
    bool match = true;
    if (p[1] == '^') {
        match = false;
        ++p;
    }
    while (++p < last) {
        if (*p == '%') {
            ++p;
            if (inClass(c, uc(*p)))
                return match;
        } else if (p[1] == '-' && p + 2 < last) {
            p += 2;
            if (uc(p[-2]) <= c && c <= uc(*p))
                return match;
        } else if (uc(*p) == c) {
            return match;
        }
    }
    return !match;
}

bool singleMatch(Matcher *m, const char *s, const char *p, const char *ep)
{
    if (s >= m->srcEnd)
        return false;
    const int c = uc(*s);
    switch (*p) {
    case '.': return true;
    case '%': return inClass(c, uc(p[1]));
    case '[':
        spend(m, ep - p); // a set is read to its end whatever the character
        return inSet(c, p, ep - 1);
    default: return uc(*p) == c;
    }
}

const char *doMatch(Matcher *m, const char *s, const char *p);

const char *balanced(Matcher *m, const char *s, const char *p)
{
    if (p + 1 >= m->patEnd)
        luaL_error(m->L, "malformed pattern (missing arguments to '%%b')");
    if (s >= m->srcEnd || *s != *p)
        return nullptr;
    const char open = p[0], close = p[1];
    int depth = 1;
    while (++s < m->srcEnd) {
        spend(m, 1);
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

const char *longest(Matcher *m, const char *s, const char *p, const char *ep)
{
    ptrdiff_t i = 0;
    while (singleMatch(m, s + i, p, ep)) {
        ++i;
        spend(m, 1);
    }
    for (; i >= 0; --i) {
        if (const char *r = doMatch(m, s + i, ep + 1))
            return r;
    }
    return nullptr;
}

const char *shortest(Matcher *m, const char *s, const char *p, const char *ep)
{
    for (;;) {
        if (const char *r = doMatch(m, s, ep + 1))
            return r;
        if (!singleMatch(m, s, p, ep))
            return nullptr;
        ++s;
    }
}

const char *openCapture(Matcher *m, const char *s, const char *p, ptrdiff_t what)
{
    if (m->level >= maxCaptures)
        luaL_error(m->L, "too many captures");
    m->capture[m->level].init = s;
    m->capture[m->level].len = what;
    ++m->level;
    const char *r = doMatch(m, s, p);
    if (!r)
        --m->level;
    return r;
}

const char *closeCapture(Matcher *m, const char *s, const char *p)
{
    int open = m->level - 1;
    while (open >= 0 && m->capture[open].len != capUnfinished)
        --open;
    if (open < 0)
        luaL_error(m->L, "invalid pattern capture");
    m->capture[open].len = s - m->capture[open].init;
    const char *r = doMatch(m, s, p);
    if (!r)
        m->capture[open].len = capUnfinished;
    return r;
}

int captureIndex(Matcher *m, int c)
{
    const int l = c - '1';
    if (l < 0 || l >= m->level || m->capture[l].len == capUnfinished)
        luaL_error(m->L, "invalid capture index %%%d", l + 1);
    return l;
}

const char *sameAsCapture(Matcher *m, const char *s, int c)
{
    const int l = captureIndex(m, c);
    const size_t len = static_cast<size_t>(m->capture[l].len);
    spend(m, static_cast<long>(len));
    if (static_cast<size_t>(m->srcEnd - s) >= len && std::memcmp(m->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

const char *doMatch(Matcher *m, const char *s, const char *p)
{
    if (m->depth-- == 0)
        luaL_error(m->L, "pattern too complex");
    spend(m, 1);
    while (s && p < m->patEnd) {
        if (*p == '(') {
            s = p + 1 < m->patEnd && p[1] == ')' ? openCapture(m, s, p + 2, capPosition)
                                                 : openCapture(m, s, p + 1, capUnfinished);
            break;
        }
        if (*p == ')') {
            s = closeCapture(m, s, p + 1);
            break;
        }
        if (*p == '$' && p + 1 == m->patEnd) {
            s = s == m->srcEnd ? s : nullptr;
            break;
        }
        if (*p == '%' && p + 1 < m->patEnd) {
            const char k = p[1];
            if (k == 'b') {
                s = balanced(m, s, p + 2);
                if (s)
                    p += 4;
                continue;
            }
            if (k == 'f') {
                p += 2;
                if (p >= m->patEnd || *p != '[')
                    luaL_error(m->L, "missing '[' after '%%f' in pattern");
                const char *ep = itemEnd(m, p);
                spend(m, 2 * (ep - p));
                const int before = s == m->srcInit ? 0 : uc(s[-1]);
                const int here = s < m->srcEnd ? uc(*s) : 0;
                if (!inSet(before, p, ep - 1) && inSet(here, p, ep - 1))
                    p = ep;
                else
                    s = nullptr;
                continue;
            }
            if (k >= '0' && k <= '9') {
                s = sameAsCapture(m, s, uc(k));
                if (s)
                    p += 2;
                continue;
            }
        }
        const char *ep = itemEnd(m, p);
        const char q = ep < m->patEnd ? *ep : '\0';
        if (!singleMatch(m, s, p, ep)) {
            if (q == '*' || q == '?' || q == '-') {
                p = ep + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        if (q == '?') {
            if (const char *r = doMatch(m, s + 1, ep + 1)) {
                s = r;
                break;
            }
            p = ep + 1;
            continue;
        }
        if (q == '+') {
            s = longest(m, s + 1, p, ep);
            break;
        }
        if (q == '*') {
            s = longest(m, s, p, ep);
            break;
        }
        if (q == '-') {
            s = shortest(m, s, p, ep);
            break;
        }
        ++s;
        p = ep;
    }
    ++m->depth;
    return s;
}

// Capture i of a match from s to e: its text (start and length), or capPosition with its
// position pushed. Capture 0 of a pattern without captures is the whole match.
ptrdiff_t oneCapture(Matcher *m, int i, const char *s, const char *e, const char **text)
{
    if (i >= m->level) {
        if (i != 0)
            luaL_error(m->L, "invalid capture index %%%d", i + 1);
        *text = s;
        return e - s;
    }
    const ptrdiff_t len = m->capture[i].len;
    *text = m->capture[i].init;
    if (len == capUnfinished)
        luaL_error(m->L, "unfinished capture");
    if (len == capPosition)
        lua_pushinteger(m->L, (m->capture[i].init - m->srcInit) + 1);
    return len;
}

void pushCapture(Matcher *m, int i, const char *s, const char *e)
{
    const char *text = nullptr;
    const ptrdiff_t len = oneCapture(m, i, s, e, &text);
    if (len != capPosition)
        lua_pushlstring(m->L, text, static_cast<size_t>(len));
}

int pushCaptures(Matcher *m, const char *s, const char *e)
{
    const int n = m->level == 0 && s ? 1 : m->level;
    luaL_checkstack(m->L, n, "too many captures");
    for (int i = 0; i < n; ++i)
        pushCapture(m, i, s, e);
    return n;
}

bool hasSpecials(const char *p, size_t lp)
{
    for (size_t i = 0; i < lp; ++i)
        if (std::strchr("^$*+?.([%-", p[i]) && p[i] != '\0')
            return true;
    return false;
}

size_t startOffset(lua_Integer pos, size_t len)
{
    if (pos > 0)
        return static_cast<size_t>(pos) - 1;
    if (pos == 0 || pos < -static_cast<lua_Integer>(len))
        return 0;
    return len + static_cast<size_t>(pos);
}

int findOrMatch(lua_State *L, bool find)
{
    size_t ls = 0, lp = 0;
    const char *s = luaL_checklstring(L, 1, &ls);
    const char *p = luaL_checklstring(L, 2, &lp);
    const size_t init = startOffset(luaL_optinteger(L, 3, 1), ls);
    if (init > ls) {
        luaL_pushfail(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
        // A plain search: linear whatever the texts.
        const void *at = memmem(s + init, ls - init, p, lp);
        if (at) {
            const size_t pos = static_cast<size_t>(static_cast<const char *>(at) - s);
            lua_pushinteger(L, static_cast<lua_Integer>(pos + 1));
            lua_pushinteger(L, static_cast<lua_Integer>(pos + lp));
            return 2;
        }
        luaL_pushfail(L);
        return 1;
    }
    Matcher m;
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    begin(&m, L, s, ls, p, lp);
    const char *from = s + init;
    do {
        restart(&m);
        if (const char *e = doMatch(&m, from, p)) {
            if (find) {
                lua_pushinteger(L, (from - s) + 1);
                lua_pushinteger(L, e - s);
                return pushCaptures(&m, nullptr, nullptr) + 2;
            }
            return pushCaptures(&m, from, e);
        }
    } while (from++ < m.srcEnd && !anchor);
    luaL_pushfail(L);
    return 1;
}

int strFind(lua_State *L) { return findOrMatch(L, true); }
int strMatch(lua_State *L) { return findOrMatch(L, false); }

struct GmatchState {
    const char *src;
    const char *pat;
    const char *lastMatch;
    Matcher m;
};

int gmatchNext(lua_State *L)
{
    auto *g = static_cast<GmatchState *>(lua_touserdata(L, lua_upvalueindex(3)));
    g->m.L = L; // the iterator may be called from another coroutine
    for (const char *from = g->src; from <= g->m.srcEnd; ++from) {
        restart(&g->m);
        const char *e = doMatch(&g->m, from, g->pat);
        if (e && e != g->lastMatch) {
            g->src = g->lastMatch = e;
            return pushCaptures(&g->m, from, e);
        }
    }
    return 0;
}

int strGmatch(lua_State *L)
{
    size_t ls = 0, lp = 0;
    const char *s = luaL_checklstring(L, 1, &ls);
    const char *p = luaL_checklstring(L, 2, &lp);
    size_t init = startOffset(luaL_optinteger(L, 3, 1), ls);
    if (init > ls)
        init = ls + 1; // past the end: no match
    lua_settop(L, 2);
    auto *g = static_cast<GmatchState *>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
    begin(&g->m, L, s, ls, p, lp);
    g->src = s + init;
    g->pat = p;
    g->lastMatch = nullptr;
    lua_pushcclosure(L, gmatchNext, 3);
    return 1;
}

void addTemplate(Matcher *m, luaL_Buffer *b, const char *s, const char *e)
{
    lua_State *L = m->L;
    size_t l = 0;
    const char *t = lua_tolstring(L, 3, &l);
    // Read whole for every match, even where it adds nothing ("%1" of empty captures).
    spend(m, static_cast<long>(l > static_cast<size_t>(LONG_MAX) ? LONG_MAX : l));
    const char *end = t + l;
    while (t < end) {
        const char *q = static_cast<const char *>(std::memchr(t, '%', static_cast<size_t>(end - t)));
        if (!q) {
            luaL_addlstring(b, t, static_cast<size_t>(end - t));
            break;
        }
        luaL_addlstring(b, t, static_cast<size_t>(q - t));
        ++q;
        const char c = q < end ? *q : '\0';
        if (c == '%') {
            luaL_addchar(b, '%');
        } else if (c == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else if (std::isdigit(uc(c))) {
            const char *text = nullptr;
            const ptrdiff_t len = oneCapture(m, c - '1', s, e, &text);
            if (len == capPosition)
                luaL_addvalue(b);
            else
                luaL_addlstring(b, text, static_cast<size_t>(len));
        } else {
            luaL_error(L, "invalid use of '%%' in replacement string");
        }
        t = q + 1;
    }
}

// Adds the replacement of the match from s to e; false when the match is kept as it was.
bool addReplacement(Matcher *m, luaL_Buffer *b, const char *s, const char *e, int kind)
{
    lua_State *L = m->L;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(m, s, e);
        lua_call(L, n, 1);
    } else if (kind == LUA_TTABLE) {
        pushCapture(m, 0, s, e);
        lua_gettable(L, 3);
    } else {
        addTemplate(m, b, s, e);
        return true;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        luaL_addlstring(b, s, static_cast<size_t>(e - s));
        return false;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int strGsub(lua_State *L)
{
    size_t ls = 0, lp = 0;
    const char *src = luaL_checklstring(L, 1, &ls);
    const char *p = luaL_checklstring(L, 2, &lp);
    const int kind = lua_type(L, 3);
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
    luaL_argexpected(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                     "string/function/table");
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    Matcher m;
    begin(&m, L, src, ls, p, lp);
    const char *lastMatch = nullptr;
    lua_Integer n = 0;
    bool changed = false;
    while (n < most) {
        restart(&m);
        const char *e = doMatch(&m, src, p);
        if (e && e != lastMatch) {
            ++n;
            changed = addReplacement(&m, &b, src, e, kind) || changed;
            src = lastMatch = e;
        } else if (src < m.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor)
            break;
    }
    if (!changed) {
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&b, src, static_cast<size_t>(m.srcEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n);
    return 2;
}

// ------------------------------------------------------------------------------- string.rep

// string.rep as Lua's own answers it, without Lua's loop of one copy per repetition: nothing to
// copy is the empty text at once (Lua counts to the largest integer), and the result is filled
// by doubling what is already there, a few copies of at most the result's length.
int strRep(lua_State *L)
{
    size_t l = 0, lsep = 0;
    const char *s = luaL_checklstring(L, 1, &l);
    const lua_Integer n = luaL_checkinteger(L, 2);
    const char *sep = luaL_optlstring(L, 3, "", &lsep);
    const size_t maxSize = sizeof(size_t) < sizeof(int) ? static_cast<size_t>(-1) : static_cast<size_t>(INT_MAX);
    if (n <= 0 || l + lsep == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    if (l + lsep < l || l + lsep > maxSize / static_cast<lua_Unsigned>(n))
        return luaL_error(L, "resulting string too large");
    const size_t total = static_cast<size_t>(n) * l + static_cast<size_t>(n - 1) * lsep;
    luaL_Buffer b;
    char *p = luaL_buffinitsize(L, &b, total);
    // The result is the unit (text and separator) repeated and cut to its length.
    std::memcpy(p, s, l);
    size_t filled = l;
    if (filled < total) {
        std::memcpy(p + filled, sep, lsep);
        filled += lsep;
    }
    while (filled < total) {
        const size_t chunk = filled < total - filled ? filled : total - filled;
        std::memcpy(p + filled, p, chunk);
        filled += chunk;
    }
    luaL_pushresultsize(&b, total);
    return 1;
}

// ------------------------------------------------------------------------------- os.date

// The conversions of os.date as Lua's own checks them (ISO C99 and POSIX): after "%" one
// character of the first group or two of the second.
const char *const strftimeOptions[] = {"aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%",
                                       "EcECExEXEyEYOdOeOHOIOmOMOSOuOUOVOwOWOy"};

// The end of the conversion at conv (just after its "%"), or null when it is not one.
const char *conversionEnd(const char *conv, const char *end)
{
    for (size_t oplen = 1; oplen <= 2; ++oplen) {
        if (static_cast<size_t>(end - conv) < oplen)
            break;
        for (const char *option = strftimeOptions[oplen - 1]; *option; option += oplen)
            if (std::memcmp(conv, option, oplen) == 0)
                return conv + oplen;
    }
    return nullptr;
}

constexpr size_t dateChunk = 4096;

// os.date: Lua's own, given the format in pieces of a few thousand bytes (whole conversions,
// the "!" of universal time before each) with a checkpoint between them, since one call of
// Lua's runs the C library once for every conversion of the format. The format is checked
// first, as Lua's own checks it. Upvalue: Lua's os.date.
int osDate(lua_State *L)
{
    size_t len = 0;
    const char *format = luaL_optlstring(L, 1, "%c", &len);
    const char *end = format + len;
    const char *text = format;
    const bool utc = text < end && *text == '!';
    if (utc)
        ++text;
    const std::time_t t = lua_isnoneornil(L, 2) ? std::time(nullptr) : static_cast<std::time_t>(luaL_checkinteger(L, 2));
    std::tm parts;
    if (!(utc ? gmtime_r(&t, &parts) : localtime_r(&t, &parts)))
        return luaL_error(L, "date result cannot be represented in this installation");
    const bool asTable = std::strcmp(text, "*t") == 0;
    if (!asTable) {
        long budget = stepsPerCheckpoint;
        for (const char *p = text; p < end;) {
            if (--budget < 0) {
                budget = stepsPerCheckpoint;
                g_checkpoint.load()(L);
            }
            if (*p++ != '%')
                continue;
            const char *next = conversionEnd(p, end);
            if (!next)
                return luaL_argerror(L, 1, lua_pushfstring(L, "invalid conversion specifier '%%%s'", p));
            p = next;
        }
    }
    if (asTable || static_cast<size_t>(end - text) <= dateChunk) {
        lua_settop(L, 2);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, 2, 1);
        return 1;
    }
    // One time for every piece, read once as Lua's own reads it.
    lua_settop(L, 1);
    lua_pushinteger(L, static_cast<lua_Integer>(t));
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (const char *p = text; p < end;) {
        const char *piece = p;
        while (p < end && static_cast<size_t>(p - piece) < dateChunk)
            p = *p == '%' ? conversionEnd(p + 1, end) : p + 1;
        lua_pushvalue(L, lua_upvalueindex(1));
        if (utc) {
            lua_pushliteral(L, "!");
            lua_pushlstring(L, piece, static_cast<size_t>(p - piece));
            lua_concat(L, 2);
        } else {
            lua_pushlstring(L, piece, static_cast<size_t>(p - piece));
        }
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        luaL_addvalue(&b);
        g_checkpoint.load()(L);
    }
    luaL_pushresult(&b);
    return 1;
}

// ------------------------------------------------------------------------------- tables

// Counts a step of a table loop.
void tableStep(lua_State *L, long *budget)
{
    if (--*budget < 0) {
        *budget = stepsPerCheckpoint;
        g_checkpoint.load()(L);
    }
}

void checkTable(lua_State *L, int arg)
{
    if (lua_type(L, arg) == LUA_TTABLE)
        return;
    // Like Lua's own: anything with the metamethods for element access will do.
    if (lua_getmetatable(L, arg)) {
        bool ok = true;
        for (const char *event : {"__index", "__newindex", "__len"}) {
            lua_getfield(L, -1, event);
            ok = ok && !lua_isnil(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (ok)
            return;
    }
    luaL_checktype(L, arg, LUA_TTABLE);
}

int tabInsert(lua_State *L)
{
    checkTable(L, 1);
    // The first free place (wrapping as Lua does when a length is the largest integer).
    const lua_Integer end = static_cast<lua_Integer>(static_cast<lua_Unsigned>(luaL_len(L, 1)) + 1u);
    lua_Integer pos = end;
    long budget = stepsPerCheckpoint;
    switch (lua_gettop(L)) {
    case 2:
        break;
    case 3:
        pos = luaL_checkinteger(L, 2);
        // pos - 1 in [0, end) as unsigned: 1 <= pos <= end
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(end), 2,
                      "position out of bounds");
        for (lua_Integer i = end; i > pos; --i) {
            tableStep(L, &budget);
            lua_geti(L, 1, i - 1);
            lua_seti(L, 1, i);
        }
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, pos);
    return 0;
}

int tabRemove(lua_State *L)
{
    checkTable(L, 1);
    const lua_Integer size = luaL_len(L, 1);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    if (pos != size)
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 2,
                      "position out of bounds");
    long budget = stepsPerCheckpoint;
    lua_geti(L, 1, pos);
    for (; pos < size; ++pos) {
        tableStep(L, &budget);
        lua_geti(L, 1, pos + 1);
        lua_seti(L, 1, pos);
    }
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

int tabMove(lua_State *L)
{
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int target = lua_isnoneornil(L, 5) ? 1 : 5;
    checkTable(L, 1);
    checkTable(L, target);
    if (e >= f) {
        luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
        const lua_Integer n = e - f + 1;
        luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        long budget = stepsPerCheckpoint;
        if (t > e || t <= f || (target != 1 && !lua_compare(L, 1, target, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < n; ++i) {
                tableStep(L, &budget);
                lua_geti(L, 1, f + i);
                lua_seti(L, target, t + i);
            }
        } else {
            for (lua_Integer i = n - 1; i >= 0; --i) {
                tableStep(L, &budget);
                lua_geti(L, 1, f + i);
                lua_seti(L, target, t + i);
            }
        }
    }
    lua_pushvalue(L, target);
    return 1;
}

// table.concat with a step counted for each element: an element may come from a C function
// (`__index = table.concat` answers "" for ever without growing anything).
int tabConcat(lua_State *L)
{
    checkTable(L, 1);
    size_t lsep = 0;
    const char *sep = luaL_optlstring(L, 2, "", &lsep);
    const lua_Integer length = luaL_len(L, 1);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    const lua_Integer last = luaL_optinteger(L, 4, length);
    long budget = stepsPerCheckpoint;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; i <= last; ++i) {
        tableStep(L, &budget);
        lua_geti(L, 1, i);
        if (!lua_isstring(L, -1))
            luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
                       static_cast<LUAI_UACINT>(i));
        luaL_addvalue(&b);
        if (i == last)
            break; // also keeps i + 1 from passing the largest integer
        luaL_addlstring(&b, sep, lsep);
    }
    luaL_pushresult(&b);
    return 1;
}

// The sort's stand-in (below): every element read or written counts a step, since the
// comparison may be a C function that gives the hook no turn. Upvalues: the table, the steps
// left before the next checkpoint.
void sortStep(lua_State *L)
{
    lua_Integer left = lua_tointeger(L, lua_upvalueindex(2)) - 1;
    if (left < 0) {
        left = stepsPerCheckpoint;
        g_checkpoint.load()(L);
    }
    lua_pushinteger(L, left);
    lua_replace(L, lua_upvalueindex(2));
}

int sortRead(lua_State *L)
{
    sortStep(L);
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    return 1;
}

int sortWrite(lua_State *L)
{
    sortStep(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, lua_upvalueindex(1));
    return 0;
}

constexpr lua_Unsigned maxDirectSort = 1 << 16;
// A comparison of texts this long takes long enough to be counted.
constexpr size_t longText = 256;

// The sort's default order as a function of its own, for sorts whose comparisons are counted:
// each is then a call, whose return the engine's hook checks.
int sortLess(lua_State *L)
{
    lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
    return 1;
}

bool holdsLongTexts(lua_State *L, int t, lua_Unsigned n)
{
    bool found = false;
    for (lua_Unsigned i = 1; i <= n && !found; ++i) {
        found = lua_rawgeti(L, t, static_cast<lua_Integer>(i)) == LUA_TSTRING && lua_rawlen(L, -1) > longText;
        lua_pop(L, 1);
    }
    return found;
}

int fixedLength(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// table.sort: Lua's own sort. For a table with a metatable or many elements it runs on an empty
// stand-in whose elements are the table's (read and written through it, each a counted step)
// and whose length is the table's, read once.
int tabSort(lua_State *L)
{
    checkTable(L, 1);
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    bool plain = lua_type(L, 1) == LUA_TTABLE && lua_rawlen(L, 1) <= maxDirectSort;
    if (plain && lua_getmetatable(L, 1)) {
        lua_pop(L, 1);
        plain = false;
    }
    if (plain) {
        // The usual case, as it is: a plain table's length cannot change between two readings,
        // and this many elements sort quickly whatever compares them, unless Lua's own order
        // compares long texts (the same text many times over is cheap to make).
        if (lua_isnoneornil(L, 2) && holdsLongTexts(L, 1, lua_rawlen(L, 1))) {
            lua_settop(L, 1);
            lua_pushcfunction(L, sortLess);
        }
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 0);
        return 0;
    }
    const lua_Integer n = luaL_len(L, 1);
    lua_settop(L, 2);
    if (lua_isnil(L, 2)) {
        lua_pushcfunction(L, sortLess);
        lua_replace(L, 2);
    }
    lua_newtable(L);          // 3: the stand-in
    lua_createtable(L, 0, 3); // its metatable
    lua_pushvalue(L, 1);
    lua_pushinteger(L, stepsPerCheckpoint);
    lua_pushcclosure(L, sortRead, 2);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, 1);
    lua_pushinteger(L, stepsPerCheckpoint);
    lua_pushcclosure(L, sortWrite, 2);
    lua_setfield(L, -2, "__newindex");
    lua_pushinteger(L, n);
    lua_pushcclosure(L, fixedLength, 1);
    lua_setfield(L, -2, "__len");
    lua_setmetatable(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    return 0;
}

} // namespace

void install(lua_State *L, Checkpoint checkpoint)
{
    g_checkpoint = checkpoint;
    const luaL_Reg strings[] = {{"find", strFind}, {"match", strMatch}, {"gmatch", strGmatch}, {"gsub", strGsub},
                                {"rep", strRep}, {nullptr, nullptr}};
    const luaL_Reg tables[] = {{"insert", tabInsert}, {"remove", tabRemove}, {"move", tabMove}, {"concat", tabConcat}, {nullptr, nullptr}};
    luaL_setfuncs(L, tables, 0);
    lua_getfield(L, -1, "sort");
    lua_pushcclosure(L, tabSort, 1);
    lua_setfield(L, -2, "sort");
    lua_pushvalue(L, -2);
    luaL_setfuncs(L, strings, 0);
    lua_pop(L, 1);
}

void installOs(lua_State *L)
{
    lua_getfield(L, -1, "date");
    lua_pushcclosure(L, osDate, 1);
    lua_setfield(L, -2, "date");
}

} // namespace fw::script::bounded
