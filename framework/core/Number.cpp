#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"

#include "framework/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace fw {

namespace {

// ---- a decimal number as digits -----------------------------------------------------------
//
// value = 0.d1 d2 ... dn x 10^point, with d1 != 0 and dn != 0; zero has no digits.
// Every format and str() goes through this, so rounding is done once, on decimal digits:
// the digits of a double are its shortest round-trip form, so 2.675 rounds to 2.68 as a
// reader of the number expects, not to 2.67 as its binary value would.
struct Decimal {
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }

    void normalise()
    {
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        if (lead > 0) {
            digits.erase(0, lead);
            point -= int(lead);
        }
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            point = 0;
    }

    // Keeps the first `keep` digits, rounding half away from zero on the next one.
    void roundToDigits(long long keep)
    {
        if (keep >= (long long)digits.size())
            return;
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            long long i = keep - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[size_t(i)];
            }
        }
        normalise();
    }

    // Rounds to `fraction` digits after the decimal point.
    void roundToFraction(int fraction) { roundToDigits((long long)point + fraction); }

    // The digits of the whole part ("" when the value is below 1).
    std::string wholeDigits() const
    {
        if (point <= 0)
            return std::string();
        std::string s = digits.substr(0, std::min<size_t>(digits.size(), size_t(point)));
        s.append(size_t(point) - s.size(), '0');
        return s;
    }

    // Exactly `count` digits after the decimal point (zero-padded; assumes already rounded).
    std::string fractionDigits(int count) const
    {
        std::string s;
        s.reserve(size_t(std::max(count, 0)));
        for (int k = 0; k < count; ++k) {
            const long long idx = (long long)point + k; // index of the digit at place 10^-(k+1)
            s.push_back(idx >= 0 && idx < (long long)digits.size() ? digits[size_t(idx)] : '0');
        }
        return s;
    }
};

// The decimal digits of |value| (finite) in shortest round-trip form.
Decimal toDecimal(double value)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value))
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, size_t(res.ptr - buf));
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            d.digits.push_back(text[i]);
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    d.point = exponent + 1;
    d.normalise();
    return d;
}

QString ascii(const std::string &s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- scanning a number ------------------------------------------------------------------------

struct Scan {
    size_t end = 0;        // characters used (0: no number)
    bool negative = false;
    std::string mantissa;  // digits and at most one '.'
    long long exponent = 0; // clamped to +/- 1e9
    long long leadPower = 0; // decimal power of the first significant digit, for range errors
    bool anyNonZero = false;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Scans the longest number at the start of `s` (already trimmed).
Scan scanNumber(QStringView s)
{
    Scan r;
    const char16_t *const u = s.utf16();
    const size_t n = size_t(s.size());
    size_t i = 0;
    if (i < n && (u[i] == u'+' || u[i] == u'-')) {
        r.negative = u[i] == u'-';
        ++i;
    }
    // The mantissa: a run of digits with at most one point, copied as it is read, and where
    // its point and its first digit that is not 0 are.
    const size_t begin = i;
    size_t point = n;
    size_t first = n;
    r.mantissa.resize(n - i);
    char *const m = r.mantissa.data();
    for (; i < n; ++i) {
        const char16_t c = u[i];
        if (char16_t(c - u'0') > 9) {
            if (c != u'.' || point != n)
                break;
            point = i;
        } else if (c != u'0' && first == n) {
            first = i;
        }
        m[i - begin] = char(c);
    }
    r.mantissa.resize(i - begin);
    const size_t digits = (i - begin) - (point != n ? 1 : 0);
    if (digits == 0)
        return Scan{};
    r.end = i;
    // The whole digits count from the first that is not 0; or, when that one is in the
    // fraction, its place after the point (1-based) gives the leading power.
    r.anyNonZero = first != n;
    long long wholeDigits = 0;
    long long firstNonZeroFraction = -1;
    if (r.anyNonZero) {
        if (first < point)
            wholeDigits = (long long)((point < i ? point : i) - first);
        else
            firstNonZeroFraction = (long long)(first - point);
    }
    if (i < n && (u[i] == u'e' || u[i] == u'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (u[j] == u'+' || u[j] == u'-')) {
            expNegative = u[j] == u'-';
            ++j;
        }
        if (j < n && isDigit(u[j])) {
            long long e = 0;
            while (j < n && isDigit(u[j])) {
                if (e < 1000000000LL)
                    e = e * 10 + (u[j] - u'0');
                ++j;
            }
            r.exponent = expNegative ? -e : e;
            r.end = j;
        }
    }
    r.leadPower = wholeDigits > 0 ? wholeDigits - 1 + r.exponent
                                  : (firstNonZeroFraction > 0 ? -firstNonZeroFraction + r.exponent : 0);
    return r;
}

double scanValue(const Scan &r)
{
    if (!r.anyNonZero)
        return r.negative ? -0.0 : 0.0;
    std::string text = r.mantissa;
    if (text.front() == '.')
        text.insert(text.begin(), '0');
    text += 'e';
    text += std::to_string(r.exponent);
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        v = r.leadPower > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (res.ec != std::errc())
        v = 0;
    return r.negative ? -v : v;
}

double radixValue(QStringView s, int radix)
{
    unsigned long long v = 0;
    for (QChar c : s) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= radix)
            break;
        v = v * unsigned(radix) + unsigned(digit); // wraps modulo 2^64
    }
    return double(v);
}


} // namespace

// ---- text to number ------------------------------------------------------------------------------

namespace {

// The common case of val() without copies: blanks, an optional sign, at most 15 digits with
// at most one point, and no exponent. Such a number is a whole number below 2^53 divided by
// an exact power of ten, which one division rounds correctly, as the general reader does.
std::optional<double> plainDecimal(QStringView text)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const QChar *p = text.constData();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && p[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) {
        negative = p[i] == u'-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digits > 15)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - u'0');
            if (point)
                ++fraction;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            if (c == u'e' || c == u'E')
                return std::nullopt;
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const double value = double(mantissa) / kPowers[fraction];
    return negative ? -value : value;
}

} // namespace

double val(QStringView text)
{
    if (!text.isEmpty() && text.front() != u'&') {
        if (const std::optional<double> plain = plainDecimal(text))
            return *plain;
    }
    return val(text.toString());
}

double val(const QString &text)
{
    if (!text.isEmpty() && text.front() != u'&') {
        if (const std::optional<double> plain = plainDecimal(text))
            return *plain;
    }
    const QString t = trim(text);
    QStringView s(t);
    if (s.size() >= 2 && s[0] == u'&') {
        const char16_t k = s[1].toLower().unicode();
        if (k == u'h')
            return radixValue(s.sliced(2), 16);
        if (k == u'o')
            return radixValue(s.sliced(2), 8);
        if (k == u'b')
            return radixValue(s.sliced(2), 2);
    }
    const Scan r = scanNumber(s);
    if (r.end == 0)
        return 0;
    return scanValue(r);
}

bool isNumeric(const QString &text)
{
    const QString t = trim(text);
    if (t.isEmpty())
        return false;
    const Scan r = scanNumber(t);
    return r.end != 0 && r.end == size_t(t.size());
}

// ---- number to text -------------------------------------------------------------------------------

QString str(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const long long whole = (long long)value;
        return QString::number(whole); // -0.0 gives "0"
    }
    const bool negative = value < 0;
    Decimal d = toDecimal(value);
    bool exponentForm = std::fabs(value) >= 1e15;
    if (exponentForm) {
        d.roundToDigits(7);
    } else {
        d.roundToDigits(std::max(7, d.point));
        exponentForm = !d.isZero() && d.point - 1 < -5;
        if (d.point > 15) {
            // Rounding carried the value up to 1e15 (999999999999999.5): the exponent form,
            // as for any value from 1e15.
            exponentForm = true;
            d.roundToDigits(7);
        }
    }
    if (d.isZero())
        return QStringLiteral("0");
    std::string out;
    if (negative)
        out += '-';
    if (exponentForm) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out.append(d.digits, 1, std::string::npos);
        }
        const int e = d.point - 1;
        out += e < 0 ? "e-" : "e+";
        out += std::to_string(e < 0 ? -e : e);
    } else {
        const std::string whole = d.wholeDigits();
        out += whole.empty() ? std::string("0") : whole;
        const int fraction = int(d.digits.size()) - d.point;
        if (fraction > 0) {
            out += '.';
            out += d.fractionDigits(fraction);
        }
    }
    return ascii(out);
}

QString str(int value) { return QString::number(value); }
QString str(long long value) { return QString::number(value); }
QString str(long value) { return QString::number(value); }
QString str(unsigned value) { return QString::number(value); }

// ---- format masks ----------------------------------------------------------------------------------

namespace {

enum class Tok { Literal, IntPlace, Point, FracPlace, Exponent, Sign, Percent };

struct Token {
    Tok kind;
    QString text;     // Literal: the text; IntPlace/FracPlace: "0" or "#"; Sign: "-" or "+"
    QChar expChar;    // Exponent: 'e' or 'E'
    char expSign = 0; // Exponent: '+', '-' or 0 (always written)
    int expMinDigits = 1;
};

struct Section {
    std::vector<Token> tokens;
    int intPlaces = 0;
    int intMinDigits = 0;  // digits always written in the whole part
    int fracPlaces = 0;
    int fracMinDigits = 0; // fraction digits always written
    int percents = 0;
    bool grouping = false;
    bool hasSign = false;
    bool scientific = false;
    bool hasPoint = false;
};

// Splits a mask at the ";" that are neither escaped nor quoted.
QStringList maskSections(const QString &mask)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && !quoted && i + 1 < mask.size()) {
            current += c;
            current += mask.at(++i);
        } else if (c == u'"') {
            quoted = !quoted;
            current += c;
        } else if (c == u';' && !quoted) {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

void addLiteral(Section &s, const QString &text)
{
    if (!s.tokens.empty() && s.tokens.back().kind == Tok::Literal)
        s.tokens.back().text += text;
    else
        s.tokens.push_back(Token{Tok::Literal, text, QChar(), 0, 1});
}

Section parseSection(const QString &mask)
{
    Section s;
    const qsizetype n = mask.size();
    bool afterPoint = false;
    bool inExponent = false;
    bool anyPlace = false;
    int firstIntZero = -1;
    int lastFracZero = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = mask.at(i);
        if (inExponent && (c == u'0' || c == u'#')) {
            s.tokens.back().text += c; // an exponent digit place
            continue;
        }
        inExponent = false;
        if (c == u'\\') {
            if (i + 1 < n)
                addLiteral(s, QString(mask.at(++i)));
            continue;
        }
        if (c == u'"') {
            QString lit;
            while (++i < n && mask.at(i) != u'"')
                lit += mask.at(i);
            if (!lit.isEmpty())
                addLiteral(s, lit);
            continue;
        }
        if (c == u'0' || c == u'#') {
            anyPlace = true;
            if (!afterPoint) {
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = s.intPlaces;
                ++s.intPlaces;
                s.tokens.push_back(Token{Tok::IntPlace, QString(c), QChar(), 0, 1});
            } else {
                if (c == u'0')
                    lastFracZero = s.fracPlaces;
                ++s.fracPlaces;
                s.tokens.push_back(Token{Tok::FracPlace, QString(c), QChar(), 0, 1});
            }
        } else if (c == u'.' && !afterPoint && !s.scientific) {
            afterPoint = true;
            s.hasPoint = true;
            s.tokens.push_back(Token{Tok::Point, QString(), QChar(), 0, 1});
        } else if (c == u',' && !afterPoint && !s.scientific && anyPlace) {
            // Grouping when a whole-part digit place follows before the point or the end.
            bool placeFollows = false;
            for (qsizetype j = i + 1; j < n; ++j) {
                const QChar d = mask.at(j);
                if (d == u'0' || d == u'#') {
                    placeFollows = true;
                    break;
                }
                if (d == u'.' || d == u'e' || d == u'E' || d == u';')
                    break;
                if (d == u'\\')
                    ++j;
            }
            if (placeFollows)
                s.grouping = true;
            else
                addLiteral(s, QString(c));
        } else if (c == u'%') {
            ++s.percents;
            s.tokens.push_back(Token{Tok::Percent, QString(), QChar(), 0, 1});
        } else if ((c == u'e' || c == u'E') && anyPlace && !s.scientific) {
            s.scientific = true;
            afterPoint = true; // digit places after the exponent belong to it
            Token e{Tok::Exponent, QString(), c, 0, 1};
            if (i + 1 < n && (mask.at(i + 1) == u'+' || mask.at(i + 1) == u'-'))
                e.expSign = char(mask.at(++i).unicode());
            s.tokens.push_back(e);
            inExponent = true;
        } else if (c == u'-' || c == u'+') {
            s.hasSign = true;
            s.tokens.push_back(Token{Tok::Sign, QString(c), QChar(), 0, 1});
        } else {
            addLiteral(s, QString(c));
        }
    }
    // Exponent digit places: "0" places set the minimum digits.
    for (Token &t : s.tokens) {
        if (t.kind == Tok::Exponent)
            t.expMinDigits = std::max(1, int(t.text.count(u'0')));
    }
    s.intMinDigits = firstIntZero < 0 ? 0 : s.intPlaces - firstIntZero;
    s.fracMinDigits = lastFracZero + 1;
    return s;
}

void appendGrouped(QString &out, const std::string &digits, size_t from, size_t to, bool grouping)
{
    const size_t total = digits.size();
    for (size_t j = from; j < to; ++j) {
        out += QLatin1Char(digits[j]);
        const size_t rest = total - 1 - j;
        if (grouping && rest > 0 && rest % 3 == 0)
            out += QLatin1Char(',');
    }
}

QString render(const Section &s, double value, bool autoSign)
{
    const bool negativeValue = value < 0;
    Decimal d = toDecimal(value);
    d.point += 2 * std::min(s.percents, 1000); // more per cent signs than that mean nothing
    if (d.isZero())
        d.point = 0;

    std::string whole;
    std::string fraction;
    int exponent = 0;
    if (s.scientific) {
        const int lead = s.intPlaces > 0 ? 1 : 0;
        if (!d.isZero()) {
            d.roundToDigits((long long)lead + s.fracPlaces);
            exponent = d.point - lead;
            d.point = lead;
        }
        whole = d.wholeDigits();
        fraction = d.fractionDigits(s.fracPlaces);
    } else {
        d.roundToFraction(s.fracPlaces);
        whole = d.wholeDigits();
        fraction = d.fractionDigits(s.fracPlaces);
    }
    const bool negative = negativeValue && !d.isZero();
    if ((int)whole.size() < s.intMinDigits)
        whole.insert(0, size_t(s.intMinDigits - (int)whole.size()), '0');
    // Optional ("#") trailing fraction places drop their zeros.
    while ((int)fraction.size() > s.fracMinDigits && fraction.back() == '0')
        fraction.pop_back();

    QString out;
    if (negative && autoSign && !s.hasSign)
        out += QLatin1Char('-');

    const size_t wholeLen = whole.size();
    int intIndex = 0;
    int fracIndex = 0;
    bool wholeWritten = false;
    auto writeAllWhole = [&]() {
        if (!wholeWritten) {
            appendGrouped(out, whole, 0, wholeLen, s.grouping);
            wholeWritten = true;
        }
    };
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::IntPlace: {
            // Right-align the whole digits on the places; the first place takes any excess.
            const long long slot = (long long)wholeLen - s.intPlaces + intIndex;
            if (intIndex == 0) {
                const long long upto = slot + 1;
                if (upto > 0)
                    appendGrouped(out, whole, 0, size_t(upto), s.grouping);
            } else if (slot >= 0) {
                appendGrouped(out, whole, size_t(slot), size_t(slot) + 1, s.grouping);
            }
            ++intIndex;
            wholeWritten = true;
            break;
        }
        case Tok::Point:
            if (s.intPlaces == 0)
                writeAllWhole();
            out += QLatin1Char('.');
            break;
        case Tok::FracPlace:
            if (s.intPlaces == 0)
                writeAllWhole();
            if (fracIndex < (int)fraction.size())
                out += QLatin1Char(fraction[size_t(fracIndex)]);
            ++fracIndex;
            break;
        case Tok::Exponent: {
            out += t.expChar;
            const bool expNegative = exponent < 0;
            if (expNegative)
                out += QLatin1Char('-');
            else if (t.expSign != '-')
                out += QLatin1Char('+');
            QString digits = QString::number(expNegative ? -(long long)exponent : (long long)exponent);
            if (digits.size() < t.expMinDigits)
                digits.prepend(QString(t.expMinDigits - digits.size(), u'0'));
            out += digits;
            break;
        }
        case Tok::Sign:
            if (t.text == u"+")
                out += negative ? QLatin1Char('-') : QLatin1Char('+');
            else if (negative)
                out += QLatin1Char('-');
            break;
        case Tok::Percent:
            out += QLatin1Char('%');
            break;
        }
    }
    return out;
}

} // namespace

namespace {

// A mask split into its sections and each section parsed, kept per thread for the masks
// used most (a session file formats thousands of cells with one mask).
struct CompiledMask {
    QStringList sections;
    std::vector<Section> parsed; // per section; an empty section is not parsed
};

const CompiledMask &compiledMask(const QString &mask)
{
    thread_local QHash<QString, CompiledMask> cache;
    if (const auto it = cache.constFind(mask); it != cache.constEnd())
        return *it;
    if (cache.size() >= 64)
        cache.clear();
    CompiledMask compiled;
    compiled.sections = maskSections(mask);
    for (const QString &section : std::as_const(compiled.sections))
        compiled.parsed.push_back(section.isEmpty() ? Section{} : parseSection(section));
    return *cache.insert(mask, std::move(compiled));
}

} // namespace

QString format(double value, const QString &mask)
{
    if (!std::isfinite(value) || mask.isEmpty())
        return str(value);
    const CompiledMask &compiled = compiledMask(mask);
    const QStringList &sections = compiled.sections;
    qsizetype chosen = 0;
    // The negative section writes the value's digits; its own sign places still show "-",
    // but no "-" is put in front of it automatically.
    bool autoSign = true;
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        chosen = 1;
        autoSign = false;
    } else if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        chosen = 2;
    }
    if (sections.at(chosen).isEmpty())
        return str(value);
    return render(compiled.parsed[size_t(chosen)], value, autoSign);
}

int formatFixedShort(char *out, double value, int decimals)
{
    // Scaled, the binary value rounds as its shortest decimal digits do unless a half lies
    // within their (tiny) distance from it, which a margin far above that distance tells.
    static constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    if (decimals < 1 || decimals > 17)
        return 0;
    const double scaled = std::fabs(value) * kScales[decimals];
    if (!(scaled < 1e9))
        return 0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= 1e-6)
        return 0;
    const std::uint32_t units = std::uint32_t(whole) + (fraction > 0.5 ? 1u : 0u); // at most 1e9
    // Written from the right, in place, two digits at a time: the length first.
    static constexpr std::uint32_t kPowers[] = {1u, 10u, 100u, 1000u, 10000u, 100000u,
                                                1000000u, 10000000u, 100000000u, 1000000000u};
    int digits = 1;
    while (digits < 10 && units >= kPowers[digits])
        ++digits;
    const bool negative = value < 0 && units != 0;
    const int length = int(negative) + std::max(digits, decimals + 1) + 1;
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char *at = out + length;
    std::uint32_t rest = units;
    int k = 0;
    for (; k + 2 <= decimals; k += 2) {
        const std::uint32_t pair = rest % 100;
        rest /= 100;
        at -= 2;
        at[0] = kPairs[2 * pair];
        at[1] = kPairs[2 * pair + 1];
    }
    if (k < decimals) {
        *--at = char('0' + rest % 10);
        rest /= 10;
    }
    *--at = '.';
    while (rest >= 10) {
        const std::uint32_t pair = rest % 100;
        rest /= 100;
        at -= 2;
        at[0] = kPairs[2 * pair];
        at[1] = kPairs[2 * pair + 1];
    }
    if (rest > 0 || at > out + int(negative))
        *--at = char('0' + rest);
    if (negative)
        *--at = '-';
    return length;
}

std::string formatFixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        const QString text = str(value);
        return text.toStdString();
    }
    // The steps of render() for this mask's one section, on the digits in place: the
    // shortest round-trip digits of |value|, rounded half away from zero after `decimals`
    // fraction digits.
    decimals = std::clamp(decimals, 1, 17);
    {
        char text[32];
        if (const int length = formatFixedShort(text, value, decimals))
            return std::string(text, size_t(length));
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const char *e = std::find(buf, res.ptr, 'e');
    char digits[24];
    int count = 0;
    for (const char *c = buf; c < e; ++c) {
        if (*c != '.')
            digits[count++] = *c;
    }
    int exponent = 0;
    const char *expBegin = e + 1;
    if (expBegin < res.ptr && *expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, res.ptr, exponent);
    int point = exponent + 1; // value = 0.d1 d2 ... x 10^point
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count == 0 || digits[0] == '0') // zero
        count = 0;
    // Round to `point + decimals` digits.
    const long long keep = (long long)point + decimals;
    if (keep < count) {
        if (keep < 0) {
            count = 0;
        } else {
            const bool up = digits[keep] >= '5';
            count = int(keep);
            if (up) {
                int i = count - 1;
                while (i >= 0 && digits[i] == '9')
                    --i;
                if (i < 0) {
                    digits[0] = '1';
                    count = 1;
                    ++point;
                } else {
                    ++digits[i];
                    count = i + 1;
                }
            }
            while (count > 0 && digits[count - 1] == '0')
                --count;
        }
    }
    std::string out;
    out.reserve(size_t(std::max(point, 1) + decimals + 2));
    if (value < 0 && count > 0)
        out += '-';
    if (count == 0 || point <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < point; ++i)
            out += i < count ? digits[i] : '0';
    }
    out += '.';
    for (int k = 0; k < decimals; ++k) {
        const long long at = (long long)point + k;
        out += at >= 0 && at < count ? digits[at] : '0';
    }
    return out;
}

// ---- rounding and conversion ---------------------------------------------------------------------------

double round(double value) { return std::round(value); }

std::int32_t toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value); // truncates; in range here
}

std::int64_t toInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

WholeNumber wholeNumberIn(double value, std::int64_t low, std::int64_t high)
{
    if (std::isnan(value))
        return {WholeNumber::Where::NaN, 0};
    // 2^63 is the first double past the 64-bit range; -2^63 is the last one in it.
    if (value >= 9223372036854775808.0)
        return {WholeNumber::Where::Above, 0};
    if (value < -9223372036854775808.0)
        return {WholeNumber::Where::Below, 0};
    const std::int64_t whole = std::int64_t(value); // truncates; in range here
    if (whole < low)
        return {WholeNumber::Where::Below, 0};
    if (whole > high)
        return {WholeNumber::Where::Above, 0};
    return {WholeNumber::Where::In, whole};
}

// ---- hex ---------------------------------------------------------------------------------------------------

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::uint32_t hexValStop(const QString &text)
{
    std::uint32_t v = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        v = (v << 4) | std::uint32_t(d);
    }
    return v;
}

std::uint32_t hexValSkip(const QString &text)
{
    std::uint32_t v = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d >= 0)
            v = (v << 4) | std::uint32_t(d);
    }
    return v;
}

QString hex(std::uint32_t value, int minDigits)
{
    QString s = QString::number(value, 16).toUpper();
    if (s.size() < minDigits)
        s.prepend(QString(minDigits - s.size(), u'0'));
    return s;
}

} // namespace fw
