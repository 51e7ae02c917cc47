#pragma once
// Numbers with the framework's semantics: reading numbers out of text, the default
// number-to-text form, format masks, rounding, integer truncation and hex readers.
//
// Nothing here depends on the process locale: "." is always the decimal mark and "," the
// thousands separator. No function has undefined behaviour for any input (NaN, infinities,
// huge values, arbitrary text).
#include <QString>

#include <cstdint>
#include <string>

namespace fw {

// ---- text to number ------------------------------------------------------------------------

// The number that the trimmed text begins with; 0 when it begins with none.
// Accepted: an optional sign ("+" or "-"), digits with at most one "." (".5", "5.", "-.5"),
// at least one digit, then optionally an exponent "e"/"E" with an optional sign and at least
// one digit. Reading stops at the first character that does not continue the number:
// val("12abc") = 12, val("1.2.3") = 1.2, val("1e") = 1, val("1,000") = 1, val("- 5") = 0.
// A value too large for a double gives +/-infinity; one too small gives 0.
// As in the framework, "&h", "&o" and "&b" (either case) introduce hex, octal and binary
// digits read as an unsigned whole number (wrapping modulo 2^64): val("&h1F") = 31.
double val(const QString &text);
// The same for a part of a text.
double val(QStringView text);

// True when the whole trimmed text is one number of the form val() reads; "" and " " are
// not numbers, nor are "." or "1e" or "1,000" or "0x1F".
bool isNumeric(const QString &text);

// ---- number to text ------------------------------------------------------------------------

// The default text of a number ("general number"):
//  - a whole value below 1e15 in magnitude is written with all its digits and no ".":
//    5 -> "5", -1 -> "-1", 0 -> "0" (also for -0), 1000000000 -> "1000000000";
//  - any other value is rounded (halves away from zero) to 7 significant digits, but the
//    whole part is never cut: 1.5 -> "1.5", 0.1 + 0.2 -> "0.3", 2/3 -> "0.6666667",
//    1234567.89 -> "1234568"; trailing fraction zeros are dropped;
//  - the exponent form starts below 1e-5 and at 1e15 in magnitude: "1.5e-7", "1e+15",
//    "-2.5e+20" (mantissa with up to 7 significant digits, exponent sign always written);
//  - infinities and NaN are written "INF", "-INF" and "NAN".
// "." is always the decimal mark. val(str(x)) == x for every x written with 7 or fewer
// significant digits.
QString str(double value);
// Integers in decimal with "-" when negative.
QString str(int value);
QString str(long long value);
QString str(long value);
QString str(unsigned value);

// Formats a number with a mask. One engine serves every mask; the characters are:
//   0      a digit place, always written (leading / trailing zeros as needed)
//   #      a digit place, written only when significant (no leading / trailing zeros;
//          the value 0 with mask "#" gives "")
//   .      the decimal mark (the first one; written even when no fraction digit follows)
//   ,      thousands grouping when it stands between digit places of the whole part
//   %      multiplies the value by 100 and writes "%"
//   e, E   scientific form: the mantissa keeps one digit place before the mark per the
//          mask's whole-part places; the exponent is written "e+N"/"e-N" ("E" keeps the
//          case); "e-" writes the sign only when negative; zeros after it set the minimum
//          exponent digits ("0.00e+00" -> "1.23e+04")
//   -, +   sign places: "-" writes "-" for a negative value (nothing otherwise), "+"
//          writes "+" or "-"; a mask section without a sign place writes "-" in front of
//          a negative value
//   \c     the character c itself ("#\%" -> "25%")
//   "..."  quoted literal text
//   ;      sections: positive;negative;zero. With a negative section the negative value is
//          written by it without automatic "-" (its own sign places still write "-", so
//          "0;(0)" gives "(5)" and "0;-0" gives "-5"); an empty section falls back to the
//          first; the zero section serves the value 0 exactly
//   any other character is written as it stands.
// Rounding is half away from zero on the decimal value (2.675 with "0.00" -> "2.68"). When
// the whole part has more digits than the mask has places, all of them are written. A value
// that rounds to zero is written without a sign. Infinities and NaN give str(value).
// Examples: format(12.25, "0.000") = "12.250", format(1.5, "##.##") = "1.5",
//   format(2, "##.##") = "2.", format(0.5, "##.##") = ".5", format(0.123, "0%") = "12%",
//   format(-0.1, "-0.00") = "-0.10", format(1.5e9, "-0.0e") = "1.5e+9",
//   format(1234567, "#,##0") = "1,234,567", format(7, "00000") = "00007".
QString format(double value, const QString &mask);
// format(value, mask) for the mask of one "0" before the mark and `decimals` zeros after it
// ("0.000" for 3), 1 <= decimals <= 17, as ASCII, without going through the mask.
std::string formatFixed(double value, int decimals);
// The same text written at `out` (room for 32 characters) when the value scaled by the
// decimals has at most nine whole digits and is not within a hair of a half, as nearly
// every value is: the number of characters written, or 0 for a value left to formatFixed.
int formatFixedShort(char *out, double value, int decimals);

// ---- rounding and conversion -------------------------------------------------------------

// Nearest whole number, halves away from zero: 2.5 -> 3, -2.5 -> -3. NaN and infinities
// come back unchanged. Call it as fw::round: with `using namespace fw` a bare round(x) is
// ambiguous with the C library's.
double round(double value);

// Truncation toward zero to a 32-bit integer, saturating: values beyond the range give
// INT32_MIN / INT32_MAX, NaN gives 0.
std::int32_t toInt32(double value);
// The same to 64 bits.
std::int64_t toInt64(double value);

// ---- hex ------------------------------------------------------------------------------------

// Reads hex digits (0-9, a-f, A-F) from the very start of the text (no trimming, no prefix:
// the text is read as if "&h" stood in front of it) and stops at the first other character;
// a text that does not start with a hex digit gives 0. The value wraps modulo 2^32 (only the
// last eight digits count). hexValStop("1Fz3") = 0x1F, hexValStop("zz") = 0,
// hexValStop("FFFFFFFF") = 0xFFFFFFFF (-1 as int32).
std::uint32_t hexValStop(const QString &text);
// Value 0..15 of one hexadecimal digit in either case, -1 for any other character.
int hexDigit(QChar c);
// Reads every hex digit of the text, skipping any other character, and wraps modulo 2^32:
// hexValSkip("01 10 FF") = 0x0110FF, hexValSkip("1Fz3") = 0x1F3.
std::uint32_t hexValSkip(const QString &text);

// Hex text of a value: upper case, no prefix, at least `minDigits` digits.
QString hex(std::uint32_t value, int minDigits = 1);

} // namespace fw
