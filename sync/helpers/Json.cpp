#include "sync/helpers/Json.h"

#include "framework/core/Collection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/core/Utf8.h"
#include "sync/helpers/StringBuffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pontivo::modJSON_parser {

namespace {

[[noreturn]] void fail()
{
    throw fw::UnsupportedFormatException();
}

class Parser
{
public:
    explicit Parser(const QByteArray &text) : m_text(text) {}

    std::shared_ptr<fw::Dictionary> top()
    {
        skipWhiteSpace();
        return parseObject();
    }

private:
    // The byte at the cursor, or -1 at the end; the cursor moves on either way.
    int getChar()
    {
        const qsizetype at = m_pos++;
        return at < m_text.size() ? static_cast<unsigned char>(m_text[at]) : -1;
    }
    int peek() const { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1; }

    void skipWhiteSpace()
    {
        while (true) {
            const int c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                ++m_pos;
            else
                return;
        }
    }

    bool nextIs(const char *word)
    {
        const qsizetype n = static_cast<qsizetype>(strlen(word));
        return m_pos <= m_text.size() - n && qstrnicmp(m_text.constData() + m_pos, word, static_cast<size_t>(n)) == 0;
    }

    fw::Variant parseValue()
    {
        if (nextIs("true")) {
            m_pos += 4;
            return true;
        }
        if (nextIs("false")) {
            m_pos += 5;
            return false;
        }
        if (nextIs("null")) {
            m_pos += 4;
            return {};
        }
        const int c = peek();
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber();
        if (c == '"')
            return parseString();
        if (c == '{')
            return parseObject();
        if (c == '[')
            return parseArray();
        if (c < 0)
            return {};
        fail();
    }

    struct Depth
    {
        explicit Depth(int &d) : depth(d)
        {
            if (++depth > maxDepth)
                fail();
        }
        ~Depth() { --depth; }
        int &depth;
    };

    // "{" or "[", items separated by ",", then the closing character; white space around
    // every token. An immediate closing character is an empty container.
    template <typename ReadItem>
    void parseContainer(char open, char close, ReadItem readItem)
    {
        if (getChar() != open)
            fail();
        skipWhiteSpace();
        if (peek() == close) {
            ++m_pos;
            return;
        }
        int c = 0;
        do {
            skipWhiteSpace();
            readItem();
            skipWhiteSpace();
            c = getChar();
        } while (c == ',');
        if (c != close)
            fail();
    }

    std::shared_ptr<fw::Dictionary> parseObject()
    {
        Depth guard(m_depth);
        auto dict = std::make_shared<fw::Dictionary>();
        parseContainer('{', '}', [&] {
            const QString key = parseString();
            skipWhiteSpace();
            if (getChar() != ':')
                fail();
            skipWhiteSpace();
            dict->setValue(key, parseValue());
        });
        return dict;
    }

    std::shared_ptr<fw::Collection> parseArray()
    {
        Depth guard(m_depth);
        auto list = std::make_shared<fw::Collection>();
        parseContainer('[', ']', [&] { list->add(parseValue()); });
        return list;
    }

    QString parseString()
    {
        if (getChar() != '"')
            fail();
        // The string's UTF-8: the bytes between escapes as they are, each escape's character
        // in UTF-8; decoded once at the end ("" reads as an empty text, not a null one).
        QByteArray bytes("");
        while (true) {
            const qsizetype run = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != '"' && m_text[m_pos] != '\\')
                ++m_pos;
            bytes.append(m_text.constData() + run, m_pos - run);
            const int c = getChar();
            if (c < 0 || c == '"')
                break;
            const int e = getChar();
            switch (e) {
            case '"': bytes += '"'; break;
            case '\\': bytes += '\\'; break;
            case '/': bytes += '/'; break;
            case 'b': bytes += '\b'; break;
            case 'f': bytes += '\f'; break;
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'u': {
                if (m_text.size() - m_pos < 4)
                    fail();
                // the digits up to the first non-digit count; the four characters are consumed
                char32_t value = fw::hexValStop(QString::fromLatin1(m_text.mid(m_pos, 4)));
                m_pos += 4;
                if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
                    value = 0xFFFD;
                bytes += fw::chr(static_cast<int>(value)).toUtf8();
                break;
            }
            default:
                fail();
            }
        }
        return fw::fromUtf8(QByteArrayView(bytes.constData(), bytes.size()));
    }

    void addDigits(QByteArray &number)
    {
        while (peek() >= '0' && peek() <= '9')
            number += static_cast<char>(getChar());
    }

    fw::Variant parseNumber()
    {
        QByteArray number;
        bool isDouble = false;
        int c = getChar();
        if (c == '-') {
            number += '-';
            c = getChar();
        }
        auto fraction = [&] {
            isDouble = true;
            number += '.';
            const int d = getChar();
            if (d < '0' || d > '9')
                fail();
            number += static_cast<char>(d);
            addDigits(number);
            if (peek() == 'e' || peek() == 'E') {
                ++m_pos;
                exponent(number, isDouble);
            }
        };
        if (c < '0' || c > '9')
            fail();
        number += static_cast<char>(c);
        if (c != '0') // a leading zero ends the integer part
            addDigits(number);
        if (peek() == '.') {
            ++m_pos;
            fraction();
        } else if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            exponent(number, isDouble);
        }
        return convert(number, isDouble);
    }

    void exponent(QByteArray &number, bool &isDouble)
    {
        isDouble = true;
        QByteArray digits;
        QByteArray sign;
        if (peek() == '+' || peek() == '-')
            sign += static_cast<char>(getChar());
        addDigits(digits);
        if (!digits.isEmpty())
            number += 'e' + sign + digits;
    }

    // The decimal order of a number text: the value lies in [10^(order-1), 10^order) (2 for
    // "12", 0 for "0.5", -1 for "5e-2"). The exponent saturates, so the sign is right for a
    // text of any length.
    static std::int64_t order(const QByteArray &number)
    {
        std::int64_t exponentValue = 0;
        const qsizetype e = number.indexOf('e');
        const QByteArray mantissa = e < 0 ? number : number.left(e);
        if (e >= 0) {
            const QByteArray text = number.mid(e + 1);
            const bool negative = text.startsWith('-');
            for (char c : text)
                if (c >= '0' && c <= '9')
                    exponentValue = std::min<std::int64_t>(exponentValue * 10 + (c - '0'), 1'000'000'000'000);
            if (negative)
                exponentValue = -exponentValue;
        }
        std::int64_t place = 0;
        const qsizetype point = mantissa.indexOf('.');
        const qsizetype intEnd = point < 0 ? mantissa.size() : point;
        for (qsizetype i = 0; i < mantissa.size(); ++i) {
            const char c = mantissa[i];
            if (c < '1' || c > '9')
                continue;
            place = i < intEnd ? intEnd - i : intEnd + 1 - i;
            break;
        }
        return place + exponentValue;
    }

    static fw::Variant convert(const QByteArray &number, bool isDouble)
    {
        const char *first = number.constData();
        const char *last = first + number.size();
        if (!isDouble) {
            std::int64_t whole = 0;
            const auto [end, ec] = std::from_chars(first, last, whole);
            if (ec == std::errc() && end == last) {
                if (whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max())
                    return static_cast<std::int32_t>(whole);
                return whole;
            }
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc() && end == last)
            return value;
        // Too small for a double is zero (with its sign); too large is refused.
        if (ec == std::errc::result_out_of_range && order(number) < 0)
            return number.startsWith('-') ? -0.0 : 0.0;
        fail();
    }

    QByteArray m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

std::shared_ptr<fw::Dictionary> parseUtf8(const QByteArray &utf8)
{
    return Parser(utf8).top();
}

std::shared_ptr<fw::Dictionary> parse(const QString &text)
{
    return parseUtf8(text.toUtf8());
}

std::shared_ptr<fw::Collection> parseList(const QString &text)
{
    try {
        return parse(QStringLiteral("{\"L\":") + text + u'}')->value("L").objectAs<fw::Collection>();
    } catch (const fw::UnsupportedFormatException &) {
        return nullptr;
    }
}

} // namespace pontivo::modJSON_parser
