// The framework's variant: one value of one of eight kinds.
//
//   Nil     no value (a default-constructed Variant)
//   Bool    true / false
//   Int32   32-bit signed integer (also from int, short, char)
//   Int64   64-bit signed integer (from long, long long and unsigned types)
//   Double
//   Text    QString (also from const char*, read as UTF-8)
//   Date    fw::Date
//   Object  a shared reference to an fw::Object (a Dictionary, a MemoryBlock, ...)
//
// Conversions, as the framework did them:
//   toText    Nil ""; Bool "True"/"False"; integers in decimal; Double by fw::str (whole
//             values without "."); Date as its SQL date-time "YYYY-MM-DD HH:MM:SS"; an
//             Object "".
//   toDouble  Nil 0; Bool 1/0; Text through fw::val (the number it begins with, 0 if none);
//             Date its total seconds; Object 0.
//   toInt32 / toInt64
//             the double above truncated toward zero and saturated (never undefined);
//             Int64 to int32 saturates too. Text: fw::val, then the same.
//   toBool    Bool itself; numbers non-zero; Text true only when it is "True" in any case
//             (no trimming: "TRUE" and "true" are true, " true", "1" and "yes" false);
//             Date true unless at the zero point; Nil false; Object true when it holds one.
//   toDate    Date itself; Text in the SQL form (Date::fromSqlDateTime); else nullopt.
//
// Equality (operator==) is the framework's comparison of values, and the one a Dictionary
// uses for its keys: texts compare case-blind; numbers of any kind compare by value (1,
// int64 1 and 1.0 are equal); Bool only with Bool; dates by total seconds; objects by
// identity; Nil only with Nil. Values of different families never compare equal: the text
// "1" is not the number 1. keyHash() agrees with it.
#pragma once

#include "framework/core/Date.h"
#include "framework/core/Object.h"

#include <QString>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace fw {

class Variant
{
public:
    enum class Type { Nil, Bool, Int32, Int64, Double, Text, Date, Object };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool value) : m_value(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Variant(T value)
    {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4)
            m_value = static_cast<std::int32_t>(value);
        else if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8)
            m_value = value > static_cast<T>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(value);
        else
            m_value = static_cast<std::int64_t>(value);
    }
    Variant(float value) : m_value(static_cast<double>(value)) {}
    Variant(double value) : m_value(value) {}
    Variant(const QString &value) : m_value(value) {}
    Variant(QString &&value) : m_value(std::move(value)) {}
    Variant(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    Variant(const Date &value) : m_value(value) {}
    template <std::derived_from<Object> T>
    Variant(std::shared_ptr<T> object)
    {
        if (object)
            m_value = std::shared_ptr<Object>(std::move(object));
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNil() const { return type() == Type::Nil; }
    // Int32, Int64 or Double.
    bool isNumber() const;
    bool isText() const { return type() == Type::Text; }

    QString toText() const;
    double toDouble() const;
    std::int32_t toInt32() const;
    std::int64_t toInt64() const;
    bool toBool() const;
    std::optional<Date> toDate() const;

    // The object held (nullptr for any other kind), and the same cast to a class.
    std::shared_ptr<Object> object() const;
    template <std::derived_from<Object> T>
    std::shared_ptr<T> objectAs() const
    {
        return std::dynamic_pointer_cast<T>(object());
    }

    friend bool operator==(const Variant &a, const Variant &b);
    // A hash that agrees with operator== (case-blind for texts, by value for numbers).
    std::size_t keyHash() const;

private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString, Date,
                 std::shared_ptr<Object>>
        m_value;
};

struct VariantKeyHash
{
    std::size_t operator()(const Variant &v) const { return v.keyHash(); }
};

} // namespace fw
