// Reading a plug-in member's declaration string ("SendMessage(message As MemoryBlock) As
// Boolean") into its name, parameter types and result type, so that a binding can check
// that the C signature it calls through is the one the plug-in registered.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fw::plugin {

// How a value crosses the plug-in interface (see PluginAbi.h).
enum class Kind { None, Integer, UInt32, Boolean, Double, MemoryBlock, Picture, String, Object, Invalid };

// The kind of a declared type name, compared without regard to case: "Integer", "UInt32",
// "Boolean", "Double", "MemoryBlock", "Picture", "String"; any other name is a class (Object).
Kind kindOfType(const QString &typeName);
QString kindName(Kind kind);

struct Declaration {
    bool valid = false;
    QString name;
    QStringList parameterNames;
    QStringList parameterTypes;
    QList<Kind> parameters;
    QString resultType; // empty when the declaration has no result
    Kind result = Kind::None;

    // "Name(a as T1, b As T2 = 1) As R"; "as" in any case; "ByVal"/"ByRef" are skipped.
    static Declaration parse(const QString &text);
};

} // namespace fw::plugin
