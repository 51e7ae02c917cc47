#include "instructor/results/NumberForms.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace instructor::results {

namespace {

constexpr int kLegalBound = 100; // largest |exponent| and |power x base length| expanded

// The power text read as a whole number, saturating; the default when it is no number.
std::int64_t wholePowerOr(const QString &text, std::int64_t fallback)
{
    return isNumber(text) ? std::int64_t(wholeValueOf(text)) : fallback;
}

// Brings a finite mantissa to 1 <= |m| < 10 (0 stays 0), one factor of ten per step, and
// counts the steps in the exponent: at most about 330 steps either way.
void toSingleDigit(double &m, std::int64_t &exponent)
{
    if (std::fabs(m) >= 10) {
        while (std::fabs(m) >= 10) {
            m /= 10;
            ++exponent;
        }
    } else if (m != 0 && std::fabs(m) < 1) {
        while (std::fabs(m) < 1) {
            m *= 10;
            --exponent;
        }
    }
}

// "<mantissa>E<exponent>" for m x 10^exponent with one digit before the point: the mantissa
// is rounded once, from the exact binary value of m, to 7 significant digits (halves away
// from zero), so 999999.95 (999999.9499999999534...) gives "9.999999E5" and 99999995 gives
// "1E8". Rounding the default text of an already divided mantissa would round twice. Zero
// (and anything not finite) keeps its default text: "0E<exponent>".
QString singleDigitForm(double m, std::int64_t exponent)
{
    if (m == 0 || !std::isfinite(m))
        return fw::str(m) + QStringLiteral("E") + QString::number(exponent);
    // A double's exact decimal expansion has at most 767 significant digits.
    char digits[800];
    const auto written = std::to_chars(digits, digits + sizeof digits, std::fabs(m), std::chars_format::scientific, 767);
    const char *mark = std::find(digits, written.ptr, 'e');
    int shift = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), written.ptr, shift);
    // digits: "d.ddd...e+x"; the first seven significant digits, then the rounding one.
    std::int64_t seven = digits[0] - '0';
    for (int i = 2; i < 8; ++i)
        seven = seven * 10 + (digits[i] - '0');
    if (digits[8] >= '5')
        ++seven;
    if (seven == 10000000) {
        seven = 1000000;
        ++shift;
    }
    // seven / 10^6 is the double nearest the 7-digit mantissa, whose default text it is.
    const double mantissa = std::copysign(double(seven) / 1e6, m);
    return fw::str(mantissa) + QStringLiteral("E") + QString::number(exponent + shift);
}

bool beyondInt32(double value)
{
    return !(std::fabs(value) <= double(std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// ---- reading -------------------------------------------------------------------------------

bool isNumber(const QString &text)
{
    return fw::isNumeric(text) && std::isfinite(fw::val(text));
}

double valueOf(const QString &text)
{
    const double v = fw::val(text);
    return std::isfinite(v) ? v : 0.0;
}

std::int32_t wholeValueOf(const QString &text)
{
    return fw::toInt32(valueOf(text));
}

int exponentMark(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'e' || c == u'E')
            return int(i);
    }
    return -1;
}

QString cleanedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : fw::upper(text)) {
        const char16_t c = ch.unicode();
        if (c == u'^' || c == u'.' || c == u'E' || c == u'-' || c == u'+')
            continue;
        out.append(ch);
    }
    return out;
}

QString withoutTrailingZeros(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char('0'))
        --n;
    text.truncate(n);
    return text;
}

QString withoutTrailingPoint(QString text)
{
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// ---- the operations ------------------------------------------------------------------------

bool IsLegalNumeric(const QString &answer)
{
    double exponent = 0;
    double power = 1;
    QString base = answer;
    const int mark = exponentMark(base);
    if (mark >= 0) {
        const QString exponentText = base.mid(mark + 1);
        if (isNumber(exponentText))
            exponent = std::trunc(valueOf(exponentText));
        base = base.left(mark);
    }
    const qsizetype hat = base.indexOf(QLatin1Char('^'));
    if (hat >= 0) {
        const QString powerText = base.mid(hat + 1);
        if (isNumber(powerText)) {
            power = std::trunc(valueOf(powerText));
            base = base.left(hat);
        }
    }
    if (beyondInt32(exponent) || beyondInt32(power))
        return false;
    if (std::fabs(exponent) > kLegalBound || std::fabs(power * double(base.size())) > kLegalBound)
        return false;
    // The expanding operations read the power as the whole text after the "^" (an exponent
    // part included): that power must be within the bound too.
    const qsizetype firstHat = answer.indexOf(QLatin1Char('^'));
    if (firstHat >= 0) {
        const QString powerText = answer.mid(firstHat + 1);
        if (isNumber(powerText)) {
            const double whole = std::trunc(valueOf(powerText));
            if (std::fabs(whole) * double(std::max<qsizetype>(1, firstHat)) > kLegalBound)
                return false;
        }
    }
    return true;
}

double NumberGetExponent(const QString &answer)
{
    const int mark = exponentMark(answer);
    if (mark < 0)
        return 0;
    const QString exponentText = answer.mid(mark + 1);
    return isNumber(exponentText) ? valueOf(exponentText) : 0;
}

double NumberGetPower(const QString &answer)
{
    const qsizetype hat = answer.indexOf(QLatin1Char('^'));
    if (hat < 0)
        return 1;
    const QString powerText = answer.mid(hat + 1);
    return isNumber(powerText) ? valueOf(powerText) : 1;
}

QString NumberRemoveE(const QString &answer)
{
    const int mark = exponentMark(answer);
    if (mark < 0)
        return answer;
    const QString exponentText = answer.mid(mark + 1);
    const std::int32_t k = isNumber(exponentText) ? wholeValueOf(exponentText) : 0;
    if (k < -3 || k > 19)
        return answer;
    return Numberconvertnumbertostring(valueOf(answer.left(mark)) * std::pow(10.0, k));
}

QString NumberRemovePower(const QString &answer)
{
    if (!answer.contains(QLatin1Char('^')))
        return answer;
    QString tail;
    QString text = answer;
    const int mark = exponentMark(answer);
    if (mark >= 0) {
        tail = QStringLiteral("E") + answer.mid(mark + 1);
        text = answer.left(mark);
    }
    QString powerText = text;
    QString baseText;
    const qsizetype hat = text.indexOf(QLatin1Char('^'));
    if (hat >= 0) {
        powerText = text.mid(hat + 1);
        baseText = text.left(hat);
    }
    if (isNumber(powerText)) {
        const std::int32_t w = wholeValueOf(powerText);
        if (w >= -3 && w <= 19)
            text = fw::str(std::pow(valueOf(baseText), w));
    }
    return text + tail;
}

QString NumberRemovePowerAndCalculate(const QString &answer)
{
    const qsizetype hat = answer.indexOf(QLatin1Char('^'));
    if (hat < 0)
        return answer;
    const QString powerText = answer.mid(hat + 1);
    const std::int32_t w = isNumber(powerText) ? wholeValueOf(powerText) : 0;
    const QString baseText = answer.left(hat);
    if (!isNumber(baseText))
        return answer;
    return Numberconvertnumbertostring(std::pow(valueOf(baseText), double(w)));
}

QString NumberConvertPowerToExponent(const QString &answer)
{
    const qsizetype hat = answer.indexOf(QLatin1Char('^'));
    if (hat < 0)
        return answer;
    std::int64_t p = wholePowerOr(answer.mid(hat + 1), 1);
    // A power beyond the legal bound is not expanded (it would take |p| steps).
    if (std::llabs(p) > kLegalBound)
        return answer;
    double b = valueOf(answer.left(hat));
    std::int64_t e = 0;
    toSingleDigit(b, e);
    const bool negative = p < 0;
    if (negative)
        p = -p;
    double m = 1;
    std::int64_t E = 0;
    for (std::int64_t step = 0; step < p; ++step) {
        if (!negative) {
            E += e;
            m *= b;
            if (std::fabs(m) > 9999999) {
                ++E;
                m /= 10;
            }
        } else {
            E -= e;
            m /= b;
            while (std::fabs(m) < 1) { // m is never 0 here: b is finite and m starts at 1
                m *= 10;
                --E;
            }
        }
    }
    // A negative power's mantissa is single-digit as its text shows it (a positive power's
    // stays at most 9999999 shown too, as the step above divides anything beyond).
    if (negative)
        return singleDigitForm(m, E);
    return fw::str(m) + QStringLiteral("E") + QString::number(E);
}

QString NumberConvertAnyToExponentSingleDigit(const QString &answer)
{
    std::int64_t k = 0;
    double m = 0;
    const int mark = exponentMark(answer);
    if (mark >= 0) {
        const QString exponentText = answer.mid(mark + 1);
        if (isNumber(exponentText))
            k = wholeValueOf(exponentText);
        m = valueOf(answer.left(mark));
    } else {
        m = valueOf(answer);
    }
    return singleDigitForm(m, k);
}

namespace {

QString plainText(double value)
{
    const QString t = fw::str(value);
    const qsizetype p = t.indexOf(QLatin1Char('.')) + 1;
    QString s;
    if (p < 1 || p > 10)
        s = fw::format(value, QStringLiteral("-00000000"));
    else
        s = fw::format(value, QStringLiteral("-00000000.") + QString(std::max<qsizetype>(0, 9 - p), QLatin1Char('0')));
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        s.remove(0, 1);
        negative = true;
    }
    if (s.contains(QLatin1Char('.')))
        s = withoutTrailingZeros(s);
    s = withoutTrailingPoint(s);
    qsizetype lead = 0;
    while (lead < s.size() && s.at(lead) == QLatin1Char('0'))
        ++lead;
    s.remove(0, lead);
    if (s.isEmpty())
        return QStringLiteral("0");
    return negative ? QStringLiteral("-") + s : s;
}

} // namespace

QString Numberconvertnumbertostring(double value, std::int32_t)
{
    // The answers of a class repeat a few values many times: the texts of recent values are
    // kept (by the value's bits; the cache is emptied when it is full).
    thread_local QHash<quint64, QString> recent;
    const quint64 bits = std::bit_cast<quint64>(value);
    const auto found = recent.constFind(bits);
    if (found != recent.constEnd())
        return *found;
    if (recent.size() >= 4096)
        recent.clear();
    QString text = plainText(value);
    recent.insert(bits, text);
    return text;
}

double NumberApplySignificant(double value, std::int32_t n)
{
    QString s = Numberconvertnumbertostring(value);
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
    }
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const qsizetype front = point >= 0 ? point : s.size();
    const qsizetype count = s.size() - (point >= 0 ? 1 : 0);
    if (n >= count)
        return value;
    const bool small = -1 < value && value < 1;
    const qsizetype places = std::max<std::int32_t>(0, n);
    QString acc = small ? QStringLiteral(".") + s.mid(1, places) : s.left(places);
    if (acc.contains(QLatin1Char('.')) && !small) {
        if (places < s.size())
            acc.append(s.at(places));
    } else if (acc.size() < front) {
        acc.append(QString(front - acc.size(), QLatin1Char('0')));
    }
    if (acc.contains(QLatin1Char('.')))
        acc = withoutTrailingPoint(withoutTrailingZeros(acc));
    const double cut = valueOf(acc);
    return negative ? -cut : cut;
}

void testconvertnumbertostring() {}

std::int32_t NumbersNormalizeE(QStringList &list)
{
    list.removeIf([](const QString &entry) { return entry.isEmpty(); });
    auto exponentOf = [](const QString &entry, int mark) -> std::int64_t {
        if (mark < 0)
            return 0;
        const QString exponentText = entry.mid(mark + 1);
        return isNumber(exponentText) ? wholeValueOf(exponentText) : 0;
    };
    std::int64_t common = 0;
    for (const QString &entry : std::as_const(list))
        common = std::max(common, exponentOf(entry, exponentMark(entry)));
    for (QString &entry : list) {
        const int mark = exponentMark(entry);
        std::int64_t k = exponentOf(entry, mark);
        double m = valueOf(mark < 0 ? entry : entry.left(mark));
        // Once the mantissa is 0 further steps change nothing: at most about 340 steps.
        while (k < common && m != 0) {
            m /= 10;
            ++k;
        }
        entry = fw::str(m);
    }
    return std::int32_t(common);
}

} // namespace instructor::results
