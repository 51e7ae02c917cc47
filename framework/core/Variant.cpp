#include "framework/core/Variant.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <limits>

namespace fw {

bool Variant::isNumber() const
{
    const Type t = type();
    return t == Type::Int32 || t == Type::Int64 || t == Type::Double;
}

QString Variant::toText() const
{
    switch (type()) {
    case Type::Nil:
        return QString();
    case Type::Bool:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int32:
        return QString::number(std::get<std::int32_t>(m_value));
    case Type::Int64:
        return QString::number(std::get<std::int64_t>(m_value));
    case Type::Double:
        return str(std::get<double>(m_value));
    case Type::Text:
        return std::get<QString>(m_value);
    case Type::Date:
        return std::get<Date>(m_value).sqlDateTime();
    // An object has no text form, so its text cannot be told from that of Nil or of an empty Text.
    case Type::Object:
        return QString();
    }
    return QString();
}

double Variant::toDouble() const
{
    switch (type()) {
    case Type::Nil:
        return 0;
    case Type::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case Type::Int32:
        return std::get<std::int32_t>(m_value);
    case Type::Int64:
        // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 becomes
        // 9007199254740992.
        return static_cast<double>(std::get<std::int64_t>(m_value));
    case Type::Double:
        return std::get<double>(m_value);
    case Type::Text:
        return val(std::get<QString>(m_value));
    case Type::Date:
        return std::get<Date>(m_value).totalSeconds();
    case Type::Object:
        return 0;
    }
    return 0;
}

std::int32_t Variant::toInt32() const
{
    switch (type()) {
    case Type::Int32:
        return std::get<std::int32_t>(m_value);
    case Type::Int64: {
        const std::int64_t v = std::get<std::int64_t>(m_value);
        // Limits instead of wrapping: 3000000000 gives 2147483647.
        if (v > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        if (v < std::numeric_limits<std::int32_t>::min())
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(v);
    }
    default:
        // The fw:: prefix is needed, as the member of the same name hides the free function.
        return fw::toInt32(toDouble());
    }
}

std::int64_t Variant::toInt64() const
{
    switch (type()) {
    case Type::Int32:
        return std::get<std::int32_t>(m_value);
    case Type::Int64:
        return std::get<std::int64_t>(m_value);
    default:
        return fw::toInt64(toDouble());
    }
}

bool Variant::toBool() const
{
    switch (type()) {
    case Type::Nil:
        return false;
    case Type::Bool:
        return std::get<bool>(m_value);
    case Type::Int32:
        return std::get<std::int32_t>(m_value) != 0;
    case Type::Int64:
        return std::get<std::int64_t>(m_value) != 0;
    case Type::Double:
        return std::get<double>(m_value) != 0; // NaN counts as true, as it is not zero
    case Type::Text:
        // Only the word "True", in any case, is true. "1", "yes" and the empty text are false,
        // while the number 1 is true.
        return std::get<QString>(m_value).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case Type::Date:
        return std::get<Date>(m_value).totalSeconds() != 0;
    case Type::Object:
        return std::get<std::shared_ptr<Object>>(m_value) != nullptr;
    }
    return false;
}

std::optional<Date> Variant::toDate() const
{
    if (type() == Type::Date)
        return std::get<Date>(m_value);
    if (type() == Type::Text)
        return Date::fromSqlDateTime(std::get<QString>(m_value));
    return std::nullopt;
}

std::shared_ptr<Object> Variant::object() const
{
    if (type() == Type::Object)
        return std::get<std::shared_ptr<Object>>(m_value);
    // A null result does not tell a value of another kind from an Object holding a null pointer.
    return nullptr;
}

bool operator==(const Variant &a, const Variant &b)
{
    using Type = Variant::Type;
    const Type ta = a.type();
    const Type tb = b.type();
    if (a.isNumber() && b.isNumber()) {
        // Two integers are compared as 64-bit values, so large neighbours such as 9007199254740992
        // and 9007199254740993 stay different. As doubles they would be equal.
        if (ta != Type::Double && tb != Type::Double)
            return a.toInt64() == b.toInt64();
        return a.toDouble() == b.toDouble();
    }
    // Outside the numbers nothing is converted: Text "1" differs from the number 1, and True
    // differs from 1.
    if (ta != tb)
        return false;
    switch (ta) {
    case Type::Nil:
        return true;
    case Type::Bool:
        return std::get<bool>(a.m_value) == std::get<bool>(b.m_value);
    case Type::Text:
        return equals(std::get<QString>(a.m_value), std::get<QString>(b.m_value));
    case Type::Date:
        return std::get<Date>(a.m_value) == std::get<Date>(b.m_value);
    case Type::Object:
        // Objects are equal only when they are the same object; their contents are not looked at.
        return std::get<std::shared_ptr<Object>>(a.m_value) == std::get<std::shared_ptr<Object>>(b.m_value);
    default:
        return false; // numbers handled above
    }
}

std::size_t Variant::keyHash() const
{
    // Each family mixes in its own tag, so that "1" and 1 rarely share a bucket.
    switch (type()) {
    case Type::Nil:
        return 0x6e696c;
    case Type::Bool:
        return std::get<bool>(m_value) ? 0x74727565 : 0x66616c73;
    case Type::Int32:
    case Type::Int64:
    case Type::Double: {
        // All number kinds are hashed as double because operator== lets them be equal across
        // kinds: Int32 1, Int64 1 and Double 1.0 need one hash. Large integers that round to the
        // same double merely share a hash.
        double d = toDouble();
        if (d == 0)
            d = 0; // -0 and 0 are one key
        return std::hash<double>{}(d) ^ 0x9e3779b97f4a7c15ull;
    }
    case Type::Text:
        // Ignores case just as equals() does for two texts, so "Key" and "KEY" are found as one
        // key.
        return CaseBlindHash{}(std::get<QString>(m_value));
    case Type::Date: {
        const double d = std::get<Date>(m_value).totalSeconds();
        return std::hash<double>{}(d == 0 ? 0.0 : d) ^ 0x64617465;
    }
    case Type::Object:
        // Hashes the address, in line with the comparison by identity in operator==.
        return std::hash<Object *>{}(std::get<std::shared_ptr<Object>>(m_value).get());
    }
    return 0;
}

} // namespace fw
