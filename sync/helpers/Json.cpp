#include "sync/helpers/Json.h"

#include "framework/core/Collection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Number.h"
#include "sync/helpers/StringBuffer.h"

#include <cmath>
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
        return m_text.mid(m_pos, n).compare(word, Qt::CaseInsensitive) == 0;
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
        StringBuffer buffer(1024);
        if (getChar() != '"')
            fail();
        QByteArray run; // bytes copied as they are, handed to the buffer in runs
        auto flush = [&] {
            if (!run.isEmpty()) {
                buffer.AppendBytes(run, static_cast<std::uint64_t>(QString::fromUtf8(run).size()));
                run.clear();
            }
        };
        auto appendCodePoint = [&](char32_t cp) {
            flush();
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                cp = 0xFFFD;
            const QString s = QString::fromUcs4(&cp, 1);
            buffer.Append(s);
        };
        while (true) {
            const int c = getChar();
            if (c < 0 || c == '"')
                break;
            if (c != '\\') {
                run += static_cast<char>(c);
                continue;
            }
            const int e = getChar();
            switch (e) {
            case '"': run += '"'; break;
            case '\\': run += '\\'; break;
            case '/': run += '/'; break;
            case 'b': run += '\b'; break;
            case 'f': run += '\f'; break;
            case 'n': run += '\n'; break;
            case 'r': run += '\r'; break;
            case 't': run += '\t'; break;
            case 'u': {
                if (m_text.size() - m_pos < 4)
                    fail();
                // the digits up to the first non-digit count; the four characters are consumed
                const char32_t value = fw::hexValStop(QString::fromLatin1(m_text.mid(m_pos, 4)));
                m_pos += 4;
                appendCodePoint(value);
                break;
            }
            default:
                fail();
            }
        }
        flush();
        return buffer.StringValue();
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

    static fw::Variant convert(const QByteArray &number, bool isDouble)
    {
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok)
            fail();
        if (isDouble)
            return value;
        if (value >= -2147483648.0 && value <= 2147483647.0)
            return static_cast<std::int32_t>(value);
        // 2^63 as a double is the first value past the 64-bit range
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
            return static_cast<std::int64_t>(value);
        return value;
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

} // namespace pontivo::modJSON_parser
