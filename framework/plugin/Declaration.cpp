#include "framework/plugin/Declaration.h"

#include "framework/core/Text.h"

#include <QRegularExpression>

namespace fw::plugin {

Kind kindOfType(const QString &typeName)
{
    const QString t = typeName.trimmed();
    if (t.isEmpty())
        return Kind::Invalid;
    static const struct { const char *name; Kind kind; } table[] = {
        {"Integer", Kind::Integer},         {"Int32", Kind::Integer},
        {"UInt32", Kind::UInt32},           {"Boolean", Kind::Boolean},
        {"Double", Kind::Double},           {"MemoryBlock", Kind::MemoryBlock},
        {"Picture", Kind::Picture},         {"String", Kind::String},
    };
    for (const auto &entry : table)
        if (fw::equals(t, QString::fromLatin1(entry.name)))
            return entry.kind;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    return identifier.match(t).hasMatch() ? Kind::Object : Kind::Invalid;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::None: return QStringLiteral("nothing");
    case Kind::Integer: return QStringLiteral("Integer");
    case Kind::UInt32: return QStringLiteral("UInt32");
    case Kind::Boolean: return QStringLiteral("Boolean");
    case Kind::Double: return QStringLiteral("Double");
    case Kind::MemoryBlock: return QStringLiteral("MemoryBlock");
    case Kind::Picture: return QStringLiteral("Picture");
    case Kind::String: return QStringLiteral("String");
    case Kind::Object: return QStringLiteral("object");
    case Kind::Invalid: break;
    }
    return QStringLiteral("invalid");
}

namespace {

// Splits "x As T" at its last free-standing "as" (any case); false without one.
bool splitAs(const QString &text, QString *left, QString *type)
{
    static const QRegularExpression as(QStringLiteral("\\s+as\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch last;
    auto it = as.globalMatch(text);
    while (it.hasNext())
        last = it.next();
    if (!last.hasMatch())
        return false;
    *left = text.left(last.capturedStart()).trimmed();
    *type = text.mid(last.capturedEnd()).trimmed();
    return true;
}

} // namespace

Declaration Declaration::parse(const QString &text)
{
    Declaration d;
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open <= 0 || close < open)
        return d;
    d.name = text.left(open).trimmed();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(d.name).hasMatch())
        return d;

    const QString inside = text.mid(open + 1, close - open - 1).trimmed();
    if (!inside.isEmpty()) {
        for (QString param : inside.split(QLatin1Char(','))) {
            const int eq = param.indexOf(QLatin1Char('='));
            if (eq >= 0)
                param = param.left(eq);
            param = param.trimmed();
            for (const char *word : {"ByVal ", "ByRef "})
                if (param.startsWith(QLatin1String(word), Qt::CaseInsensitive))
                    param = param.mid(6).trimmed();
            QString name, type;
            if (!splitAs(QLatin1Char(' ') + param, &name, &type))
                return d;
            const Kind kind = kindOfType(type);
            if (kind == Kind::Invalid || name.isEmpty())
                return d;
            d.parameterNames << name;
            d.parameterTypes << type;
            d.parameters << kind;
        }
    }

    const QString tail = text.mid(close + 1).trimmed();
    if (!tail.isEmpty()) {
        QString nothing, type;
        if (!splitAs(QLatin1Char(' ') + tail, &nothing, &type) || !nothing.isEmpty())
            return d;
        d.result = kindOfType(type);
        if (d.result == Kind::Invalid)
            return d;
        d.resultType = type;
    }
    d.valid = true;
    return d;
}

} // namespace fw::plugin
