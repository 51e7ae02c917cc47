/*
 * Compares numbers too large for a double by bringing each mantissa and exponent pair into one
 * band and then comparing sign, exponent and mantissa in turn. Both free functions, one from pairs
 * and one from text, build ScaledNumber values and leave the decision to greaterThan.
 */
#include "instructor/results/HugeNumber.h"

#include "instructor/results/NumberForms.h"

#include <cmath>

namespace instructor::results {

ScaledNumber ScaledNumber::of(double mantissa, std::int64_t exponent)
{
    if (!std::isfinite(mantissa))
        mantissa = 0;
    // A finite mantissa reaches the band in at most about 330 steps either way.
    if (std::fabs(mantissa) > 10) {
        // Traced: 1234 with exponent 0 falls to 1.234 and 3, then the second loop lifts it to
        // 12.34 and 2.
        while (std::fabs(mantissa) > 10) {
            mantissa /= 10;
            ++exponent;
        }
    }
    // Zero is left out, because multiplying it would never reach the band.
    if (mantissa != 0 && std::fabs(mantissa) < 10) {
        while (std::fabs(mantissa) < 10) {
            mantissa *= 10;
            --exponent;
        }
    }
    return ScaledNumber{mantissa, exponent};
}

ScaledNumber ScaledNumber::ofText(const QString &text)
{
    const int mark = exponentMark(text);
    if (mark < 0)
        return of(valueOf(text), 0);
    const QString exponentText = text.mid(mark + 1);
    const std::int64_t exponent = isNumber(exponentText) ? wholeValueOf(exponentText) : 0;
    return of(valueOf(text.left(mark)), exponent);
}

bool ScaledNumber::greaterThan(const ScaledNumber &b) const
{
    const int signA = (mantissa > 0) - (mantissa < 0);
    const int signB = (b.mantissa > 0) - (b.mantissa < 0);
    if (signA != signB)
        return signA > signB;
    // Two zeros are equal whatever their exponents.
    if (signA == 0)
        return false;
    // For negatives the larger exponent is the smaller number: -5e3 is not greater than -5e2.
    if (signA < 0) {
        if (b.exponent < exponent)
            return false;
        if (exponent < b.exponent)
            return true;
        return mantissa > b.mantissa;
    }
    if (b.exponent < exponent)
        return true;
    if (exponent < b.exponent)
        return false;
    return mantissa > b.mantissa;
}

bool HugeNumberGreaterThan(double mantissaA, std::int32_t exponentA, double mantissaB, std::int32_t exponentB)
{
    return ScaledNumber::of(mantissaA, exponentA).greaterThan(ScaledNumber::of(mantissaB, exponentB));
}

bool HugeNumberGreaterThanExpanded(const QString &a, const QString &b)
{
    return ScaledNumber::ofText(a).greaterThan(ScaledNumber::ofText(b));
}

} // namespace instructor::results
