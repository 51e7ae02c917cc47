#include "common/base/CSV.h"

#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace CSV {

namespace {

constexpr char16_t kQuote = u'"';

// Walks one line by the dialect's field rule and hands every finished field, with its
// quoted mark, to `onField`.
template <typename Emit>
void walkFields(QStringView line, const CsvDialect &dialect, Emit &&onField)
{
    // A field without quotes is taken from the line in one piece; a field with quotes is
    // built character by character from its first quote on.
    QString field;
    bool building = false; // the field is being built in `field`
    qsizetype start = 0;   // where the field began in the line
    bool inQuotes = false;
    bool closed = false; // a quote switched quoting off in this field
    bool quoted = false; // a quote switched quoting on in this field
    const qsizetype n = line.size();
    const QChar *data = line.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c.unicode() == kQuote) {
            if (!building) {
                field = line.sliced(start, i - start).toString();
                building = true;
            }
            if (dialect.doubledQuoteEscape && inQuotes && i + 1 < n && data[i + 1].unicode() == kQuote) {
                field += c;
                ++i;
                continue;
            }
            inQuotes = !inQuotes;
            if (inQuotes) {
                closed = false;
                quoted = true;
            } else {
                closed = true;
            }
            continue;
        }
        if (!inQuotes && c == dialect.separator) {
            if (building)
                onField(QStringView(field), quoted);
            else
                onField(line.sliced(start, i - start), quoted);
            field.clear();
            building = false;
            start = i + 1;
            closed = false;
            quoted = false;
            continue;
        }
        if (building && !(closed && dialect.dropAfterClosingQuote))
            field += c;
    }
    if (building)
        onField(QStringView(field), quoted);
    else
        onField(line.sliced(start, n - start), quoted);
}

bool isLineBreak(QChar c)
{
    return c.unicode() == u'\r' || c.unicode() == u'\n';
}

// Length of the line break at position i (2 for CR LF), 0 when there is none.
qsizetype lineBreakLength(QStringView text, qsizetype i)
{
    if (i >= text.size() || !isLineBreak(text[i]))
        return 0;
    if (text[i].unicode() == u'\r' && i + 1 < text.size() && text[i + 1].unicode() == u'\n')
        return 2;
    return 1;
}

// True when the line [from, to) leaves a value field open in the only way the key-value
// writer does: the field began with a quote and no lone quote has closed it (doubled quotes
// are literal quotes).
bool endsInsideWrittenValue(QStringView text, qsizetype from, qsizetype to, QChar separator)
{
    bool inQuotes = false;
    bool fieldStartedQuoted = false;
    bool closedOnce = false;
    bool atFieldStart = true;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c.unicode() == kQuote) {
            if (inQuotes && i + 1 < to && text[i + 1].unicode() == kQuote) {
                ++i;
                atFieldStart = false;
                continue;
            }
            if (atFieldStart) {
                fieldStartedQuoted = true;
                closedOnce = false;
            } else if (inQuotes) {
                closedOnce = true;
            }
            inQuotes = !inQuotes;
            atFieldStart = false;
            continue;
        }
        if (!inQuotes && c == separator) {
            atFieldStart = true;
            fieldStartedQuoted = false;
            closedOnce = false;
            continue;
        }
        atFieldStart = false;
    }
    return inQuotes && fieldStartedQuoted && !closedOnce;
}

// From position `from` (just after a line break inside an open value), the end of the line
// that holds the value's closing quote, when that quote stands right before a line break or
// the end of the text; -1 otherwise.
qsizetype findClosingLineEnd(QStringView text, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        if (text[i].unicode() != kQuote)
            continue;
        if (i + 1 < n && text[i + 1].unicode() == kQuote) {
            ++i;
            continue;
        }
        return (i + 1 == n || isLineBreak(text[i + 1])) ? i + 1 : -1;
    }
    return -1;
}

// Hands the records of key-value text to `each` in order: its lines, except that a value
// written in quotes keeps its line breaks. false from each stops the walk (answering false).
template <typename Each>
bool forEachRecord(const QString &text, const CsvDialect &dialect, Each &&each)
{
    const QStringView view(text);
    const qsizetype n = view.size();
    if (n == 0)
        return true;
    qsizetype pos = 0;
    for (;;) {
        qsizetype end = pos;
        while (end < n && !isLineBreak(view[end]))
            ++end;
        if (dialect.quotedLineBreaks && end < n && endsInsideWrittenValue(view, pos, end, dialect.separator)) {
            const qsizetype close = findClosingLineEnd(view, end + lineBreakLength(view, end));
            if (close >= 0)
                end = close;
        }
        if (!each(view.mid(pos, end - pos)))
            return false;
        if (end == n)
            return true;
        pos = end + lineBreakLength(view, end);
        if (pos == n)
            return each(QStringView()); // a text that ends with a line end has an empty last line
    }
}

bool isWholeInt32(double value)
{
    return std::isfinite(value) && value == std::trunc(value)
        && value >= static_cast<double>(std::numeric_limits<std::int32_t>::min())
        && value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

// A double as the shortest text that reads back as the same value.
QString doubleText(double value)
{
    if (!std::isfinite(value))
        return fw::str(value);
    for (int precision = 1; precision <= 17; ++precision) {
        const QString text = QString::number(value, 'g', precision);
        if (fw::val(text) == value)
            return text;
    }
    return QString::number(value, 'g', 17);
}

QString quotedText(QString text, const CsvDialect &dialect)
{
    if (dialect.doubledQuoteEscape)
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString valueText(const fw::Variant &value, const CsvDialect &dialect)
{
    switch (value.type()) {
    case fw::Variant::Type::Nil:
        return QStringLiteral("NULL");
    case fw::Variant::Type::Text:
        return quotedText(value.toText(), dialect);
    case fw::Variant::Type::Int32:
    case fw::Variant::Type::Int64:
        return value.toText();
    case fw::Variant::Type::Double:
        return doubleText(value.toDouble());
    case fw::Variant::Type::Date:
        return value.toDate().value_or(fw::Date()).sqlDateTime();
    default:
        return value.toText();
    }
}

} // namespace

QStringList CSVFields(const QString &line, const CsvDialect &dialect)
{
    // An empty field is a null text, as a field built character by character starts.
    QStringList fields;
    fields.reserve(line.count(dialect.separator) + 1);
    walkFields(line, dialect,
               [&](QStringView field, bool) { fields << (field.isEmpty() ? QString() : field.toString()); });
    return fields;
}

QList<fw::Variant> TypedCSVFields(const QString &line, const CsvDialect &dialect)
{
    QList<fw::Variant> values;
    walkFields(line, dialect, [&](QStringView field, bool quoted) {
        values << TypedFieldValue(field.isEmpty() ? QString() : field.toString(), quoted, dialect);
    });
    return values;
}

fw::Variant TypedFieldValue(const QString &field, bool quoted)
{
    if (quoted)
        return fw::Variant(field);
    const QString text = fw::trim(field);
    if (fw::isNumeric(text)) {
        const double value = fw::val(text);
        if (isWholeInt32(value))
            return fw::Variant(static_cast<std::int32_t>(value));
        return fw::Variant(value);
    }
    if (fw::equals(text, QStringLiteral("NULL")))
        return fw::Variant();
    if (isSQLDateTime(text)) {
        if (const std::optional<fw::Date> date = fw::Date::fromSqlDateTime(text))
            return fw::Variant(*date);
    }
    return fw::Variant(text);
}

fw::Variant TypedFieldValue(const QString &field, bool quoted, const CsvDialect &dialect)
{
    fw::Variant value = TypedFieldValue(field, quoted);
    if (quoted || !dialect.keepsWrittenKinds)
        return value;
    if (value.type() == fw::Variant::Type::Text) {
        if (fw::equals(value.toText(), QStringLiteral("True")))
            return fw::Variant(true);
        if (fw::equals(value.toText(), QStringLiteral("False")))
            return fw::Variant(false);
    } else if (value.type() == fw::Variant::Type::Double) {
        // Digits only, with an optional minus: what CSVString writes for a 64-bit integer.
        const QString text = fw::trim(field);
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok, 10);
        if (ok && !text.startsWith(QLatin1Char('+')))
            return fw::Variant(static_cast<std::int64_t>(whole));
    }
    return value;
}

bool isSQLDateTime(const QString &text)
{
    return text.size() == 19 && fw::countFields(text, QStringLiteral("-")) == 3
        && fw::countFields(text, QStringLiteral(":")) == 3;
}

QString CSVString(const fw::Dictionary &dict, const CsvDialect &dialect)
{
    QString out;
    for (qsizetype i = 0; i < dict.count(); ++i) {
        QString key = dict.key(i).toText();
        if (dialect.quotedLineBreaks) {
            // Only values may carry line breaks; a key's breaks become blanks.
            key.replace(QLatin1String("\r\n"), QLatin1String(" "));
            key.replace(QLatin1Char('\r'), QLatin1Char(' '));
            key.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        out += quotedText(key, dialect);
        out += QLatin1Char(',');
        out += valueText(dict.valueAt(i), dialect);
        out += QLatin1String("\r\n");
    }
    return out;
}

void setCSVString(fw::Dictionary &dict, const QString &text, const CsvDialect &dialect)
{
    dict.clear();
    readKeyValues(text, dialect, [&](const fw::Variant &key, const fw::Variant &value) {
        dict.setValue(key, value);
        return true;
    });
}

namespace {

bool holdsRawBytes(const fw::Variant &value)
{
    if (!value.isText())
        return false;
    const QString text = value.toText();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return fw::isEscapedByte(c.unicode()); });
}

fw::Variant asWritten(const fw::Variant &value)
{
    return holdsRawBytes(value) ? fw::Variant(fw::decodeUtf8(fw::encodeUtf8(value.toText()))) : value;
}

} // namespace

void takeAsWritten(fw::Dictionary &dict)
{
    bool any = false;
    for (qsizetype i = 0; i < dict.count() && !any; ++i)
        any = holdsRawBytes(dict.key(i)) || holdsRawBytes(dict.valueAt(i));
    if (!any)
        return;
    fw::Dictionary taken;
    for (qsizetype i = 0; i < dict.count(); ++i)
        taken.setValue(asWritten(dict.key(i)), asWritten(dict.valueAt(i)));
    dict = std::move(taken);
}

bool readKeyValues(const QString &text, const CsvDialect &dialect,
                   const std::function<bool(const fw::Variant &key, const fw::Variant &value)> &each)
{
    return forEachRecord(text, dialect, [&](QStringView record) {
        // Only the first two fields count: the rest of a record is walked, never kept.
        fw::Variant fields[2];
        int count = 0;
        walkFields(record, dialect, [&](QStringView field, bool quoted) {
            if (count < 2)
                fields[count] = TypedFieldValue(field.isEmpty() ? QString() : field.toString(), quoted, dialect);
            ++count;
        });
        return count < 2 || each(fields[0], fields[1]);
    });
}

fw::Dictionary FieldDictionary(const QStringList &fields, QStringList &names)
{
    while (names.size() < fields.size())
        names << QString::number(names.size() - 2);
    fw::Dictionary dict;
    for (int i = 0; i < fields.size(); ++i)
        dict.setValue(fw::Variant(names.at(i)), fw::Variant(fields.at(i)));
    return dict;
}

std::optional<QList<fw::Dictionary>> LoadCSVFile(const fw::FolderItem &file, QStringList &names,
                                                 const CsvDialect &dialect)
{
    if (file.isNull())
        return std::nullopt;
    QList<fw::Dictionary> rows;
    if (!file.isFile())
        return rows;
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes.ok())
        return rows;
    for (const QString &line : StringStuff::lines(fw::decodeUtf8(bytes.value()))) {
        const QString trimmed = fw::trim(line);
        if (trimmed.isEmpty())
            continue;
        rows << FieldDictionary(CSVFields(trimmed, dialect), names);
    }
    return rows;
}

} // namespace CSV

namespace StringStuff {

QStringList lines(const QString &text)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        result << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    result << text.mid(start);
    return result;
}

} // namespace StringStuff
