#pragma once
// Numbers beyond the range of a double, carried as a pair: a mantissa (double) and a
// decimal exponent, standing for mantissa x 10^exponent. Pairs are compared in a scaled
// form (10 <= |mantissa| < 100, or a zero mantissa with its exponent as given), never
// turned into one double, so 5e400 orders above 9e399.
#include <QString>

#include <cstdint>

namespace instructor::results {

// A pair in its scaled form. A mantissa that is not finite scales as 0.
struct ScaledNumber
{
    double mantissa = 0;
    std::int64_t exponent = 0;

    static ScaledNumber of(double mantissa, std::int64_t exponent);
    // A text in exponent form: the number before its first "e"/"E" (0 when none) and the
    // whole value of the text after it when that is a number (else 0). "^" is not read.
    static ScaledNumber ofText(const QString &text);

    // Strict greater-than on scaled pairs: the sign first, then (for numbers of one sign)
    // the exponent, then the mantissa. Equal numbers give false both ways.
    bool greaterThan(const ScaledNumber &other) const;
};

// True when mantissaA x 10^exponentA is greater than mantissaB x 10^exponentB.
bool HugeNumberGreaterThan(double mantissaA, std::int32_t exponentA, double mantissaB, std::int32_t exponentB);
// The same for two texts in exponent form ("5e400", "1E3", "12").
bool HugeNumberGreaterThanExpanded(const QString &a, const QString &b);

} // namespace instructor::results
