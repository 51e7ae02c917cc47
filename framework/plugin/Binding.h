// Binding plug-in members by declaration string, with typed calls.
//
//   fw::plugin::Binder binder;   // over PluginHost::instance()
//   fw::plugin::Method<bool(fw::plugin::ObjectRef, QByteArray)> send = binder.method<...>(
//       "VottleHid", "VottleDevice.SendMessage(message As MemoryBlock) As Boolean");
//   ...
//   if (!binder.errors().isEmpty()) ... start-up error naming every missing declaration
//
// A binding checks the C++ signature against the registered declaration: a class member takes
// the object (ObjectRef) first, then its parameters; the host types are
//     Integer int32_t, UInt32 uint32_t, Boolean bool, Double double, MemoryBlock QByteArray,
//     Picture QImage, String QString, a class ObjectRef; no result: void.
// A nil memory block, picture, text or object is a null QByteArray, QImage, QString or
// ObjectRef, both ways.
//
// When the plug-in library itself is not loaded, its bindings stay unbound without an error
// (binder.missingPlugins() names it): an unbound Method returns the nil of its result type.
#pragma once

#include "framework/plugin/PluginHost.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <type_traits>

namespace fw::plugin {

namespace detail {

template <class T>
struct Abi;

template <class T>
struct AbiPlain {
    using C = T;
    static C in(T v) { return v; }
    static void done(C) {}
    static T out(C v) { return v; }
    static T nil() { return T{}; }
};

template <>
struct Abi<std::int32_t> : AbiPlain<std::int32_t> {
    static constexpr Kind kind = Kind::Integer;
};
template <>
struct Abi<std::uint32_t> : AbiPlain<std::uint32_t> {
    static constexpr Kind kind = Kind::UInt32;
};
template <>
struct Abi<bool> : AbiPlain<bool> {
    static constexpr Kind kind = Kind::Boolean;
};
template <>
struct Abi<double> : AbiPlain<double> {
    static constexpr Kind kind = Kind::Double;
};
template <>
struct Abi<QByteArray> {
    static constexpr Kind kind = Kind::MemoryBlock;
    using C = fw_plugin_memblock *;
    static C in(const QByteArray &v) { return abi::newMemoryBlock(v); }
    static void done(C c) { abi::freeMemoryBlock(c); }
    static QByteArray out(C c) { return abi::takeMemoryBlock(c); }
    static QByteArray nil() { return QByteArray(); }
};
template <>
struct Abi<QImage> {
    static constexpr Kind kind = Kind::Picture;
    using C = fw_plugin_picture *;
    static C in(const QImage &v) { return abi::newPicture(v); }
    static void done(C c) { abi::freePicture(c); }
    static QImage out(C c) { return abi::takePicture(c); }
    static QImage nil() { return QImage(); }
};
template <>
struct Abi<QString> {
    static constexpr Kind kind = Kind::String;
    using C = fw_plugin_string *;
    static C in(const QString &v) { return v.isNull() ? nullptr : abi::newString(v); }
    static void done(C c) { abi::freeString(c); }
    static QString out(C c) { return abi::takeString(c); }
    static QString nil() { return QString(); }
};
template <>
struct Abi<ObjectRef> {
    static constexpr Kind kind = Kind::Object;
    using C = fw_plugin_object *;
    static C in(const ObjectRef &v) { return v.get(); }
    static void done(C) {}
    static ObjectRef out(C c) { return ObjectRef::adopt(c); }
    static ObjectRef nil() { return ObjectRef(); }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class R>
struct CResult {
    using type = typename Abi<R>::C;
};
template <>
struct CResult<void> {
    using type = void;
};

// Holds one converted argument and releases it after the call.
template <class T>
struct Arg {
    typename Abi<Bare<T>>::C c;
    explicit Arg(const Bare<T> &v) : c(Abi<Bare<T>>::in(v)) {}
    ~Arg() { Abi<Bare<T>>::done(c); }
    Arg(const Arg &) = delete;
    Arg &operator=(const Arg &) = delete;
};

} // namespace detail

template <class Signature>
class Method;

// A bound member with a typed call. Unbound (default, or its plug-in is missing): calling it
// gives the nil of the result type and calls nothing.
template <class R, class... A>
class Method<R(A...)> {
public:
    Method() = default;
    bool isBound() const { return m_function != nullptr; }
    const QString &key() const { return m_key; }

    R operator()(A... args) const
    {
        if (!m_function) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return detail::Abi<R>::nil();
        }
        using CFunction = typename detail::CResult<R>::type (*)(
            typename detail::Abi<detail::Bare<A>>::C...);
        auto f = reinterpret_cast<CFunction>(m_function);
        // Arguments are converted into holders that live until the call has returned.
        return call(f, detail::Arg<A>(args)...);
    }

private:
    friend class Binder;
    template <class F, class... H>
    static R call(F f, const H &...held)
    {
        if constexpr (std::is_void_v<R>)
            f(held.c...);
        else
            return detail::Abi<R>::out(f(held.c...));
    }

    fw_plugin_function m_function = nullptr;
    QString m_key;
};

class Binder {
public:
    explicit Binder(PluginHost &host = PluginHost::instance()) : m_host(host) {}

    // Binds a member of the plug-in library `plugin` by its key (see PluginHost's Member).
    template <class Signature>
    Method<Signature> method(const QString &plugin, const QString &key)
    {
        Method<Signature> m;
        m.m_key = key;
        const Member *member = find(plugin, key);
        if (member && check(*member, signatureKinds(static_cast<Signature *>(nullptr))))
            m.m_function = member->function;
        return m;
    }

    // Checks that a member exists (constructors and destructors: "Class.__init"); a class
    // whose plug-in is missing counts as present-but-unusable, not as an error.
    bool require(const QString &plugin, const QString &key) { return find(plugin, key) != nullptr; }

    // The start-up errors so far, one line each, naming the declaration string.
    const QStringList &errors() const { return m_errors; }
    // The plug-in libraries that some binding asked for and that are not loaded.
    const QStringList &missingPlugins() const { return m_missing; }

private:
    struct Kinds {
        bool self = false; // first parameter is the object
        QList<Kind> parameters;
        Kind result = Kind::None;
    };
    template <class R, class... A>
    static Kinds signatureKinds(R (*)(A...))
    {
        Kinds k;
        k.parameters = {detail::Abi<detail::Bare<A>>::kind...};
        if constexpr (!std::is_void_v<R>)
            k.result = detail::Abi<R>::kind;
        return k;
    }

    const Member *find(const QString &plugin, const QString &key)
    {
        if (!m_host.isLoaded(plugin)) {
            if (!m_missing.contains(plugin, Qt::CaseInsensitive))
                m_missing << plugin;
            return nullptr;
        }
        const Member *member = m_host.member(key);
        if (!member) {
            m_errors << QStringLiteral("%1: no plug-in member \"%2\"").arg(plugin, key);
            return nullptr;
        }
        return member;
    }

    bool check(const Member &member, Kinds kinds)
    {
        const Declaration &d = member.declaration;
        QList<Kind> expected = d.parameters;
        if (member.role != Member::GlobalMethod)
            expected.prepend(Kind::Object);
        if (member.role == Member::Constructor || member.role == Member::Destructor)
            expected = {Kind::Object};
        const bool ok = d.valid && kinds.parameters == expected && kinds.result == d.result;
        if (!ok)
            m_errors << QStringLiteral("%1: \"%2\" is bound with another signature")
                            .arg(member.plugin, member.key);
        return ok;
    }

    PluginHost &m_host;
    QStringList m_errors;
    QStringList m_missing;
};

} // namespace fw::plugin
