#pragma once
// The text forms in which students type numbers, and the operations that test, read,
// rewrite and cut them for the numeric aggregations.
//
// Forms: plain (12.5), exponent ("1.5e3", the first "e" or "E" is the mark), power ("2^10",
// the first "^"), and power with exponent ("2^10e3"). A part counts as a number only when
// the whole part reads as one; the value of a text is the number it begins with (0 when
// none). Every answer is outside input: none of these functions loops more than a few
// hundred times, whatever the text.
//
// Strict reading: a text whose number lies beyond the range of a double (a 400-digit
// answer, "1e999") is no number here, and its value is 0, so no scaling loop ever meets an
// infinite mantissa.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace instructor::results {

// ---- reading -------------------------------------------------------------------------------

// The framework's numeric test, made strict: the whole trimmed text is one number, and its
// value is finite.
bool isNumber(const QString &text);
// The number the text begins with (the framework's Val); 0 when none or not finite.
double valueOf(const QString &text);
// valueOf converted to a 32-bit whole number, fraction dropped, saturating.
std::int32_t wholeValueOf(const QString &text);
// 0-based position of the first "e" or "E", -1 when none.
int exponentMark(const QString &text);
// The text upper-cased with every "^", ".", "E", "-" and "+" removed.
QString cleanedText(const QString &text);
// Removes "0" characters from the end of the text.
QString withoutTrailingZeros(QString text);
// Removes one "." from the end of the text.
QString withoutTrailingPoint(QString text);

// ---- the operations ------------------------------------------------------------------------

// True when the answer's exponent and power are small enough to be expanded: |exponent|
// <= 100 and |power x characters of the base| <= 100, a power or exponent beyond 32 bits
// being illegal. The power is also taken the way the expanding operations read it (the
// whole text after the "^", an exponent part included), so "2^1e9" is illegal.
bool IsLegalNumeric(const QString &answer);
// The exponent (not made whole); 0 when there is none or it is no number.
double NumberGetExponent(const QString &answer);
// The power (not made whole, exponent part included); 1 when none or no number.
double NumberGetPower(const QString &answer);
// An exponent form with exponent -3..19 as plain text; any other text unchanged.
QString NumberRemoveE(const QString &answer);
// A power form with power -3..19 evaluated (default text), its exponent part kept.
QString NumberRemovePower(const QString &answer);
// A power form whose base text is a number, evaluated whatever the power, as plain text.
QString NumberRemovePowerAndCalculate(const QString &answer);
// A power form rewritten as "<mantissa>E<exponent>"; any other text unchanged. A power
// beyond the legal bound is not expanded (the text comes back unchanged).
QString NumberConvertPowerToExponent(const QString &answer);
// A plain or exponent form as a single-digit exponent form: "3E3", "-4.5E2", "0E0".
QString NumberConvertAnyToExponentSingleDigit(const QString &answer);
// The plain text of a value: no exponent, no "0" before the point (.5), no trailing zeros
// or point, "0" for zero. The second argument has no effect.
QString Numberconvertnumbertostring(double value, std::int32_t digits = -1);
// The value cut (not rounded) to n significant characters of its plain text.
double NumberApplySignificant(double value, std::int32_t n);
// Has no effect.
void testconvertnumbertostring();

// Rewrites the list so that every entry shares the largest exponent found (never below 0):
// empty entries are removed, every other entry becomes the default text of its mantissa
// divided down to that exponent. Returns the common exponent.
std::int32_t NumbersNormalizeE(QStringList &list);

} // namespace instructor::results
