// Comma-separated text: lines, fields, typed fields, and dictionaries as key-value text.
//
// One splitter serves every program and file; where they differ, the difference is a field of
// CsvDialect:
//  - a double quote switches quoting on and off and is never part of a field; a separator
//    outside quotes ends a field; nothing is trimmed; n separators give n + 1 fields;
//  - dropAfterClosingQuote: characters after a quote that switched quoting off are dropped
//    up to the end of the field or the next opening quote (the instructor program's rule);
//  - doubledQuoteEscape: inside quotes, two quotes in a row stand for one literal quote, and
//    the writer doubles the quotes of a text value (the settings file's rule, so that any
//    text reads back the same);
//  - quotedLineBreaks: when key-value text is read, a line break inside an open quote is
//    part of the field (the writer then keeps a value's line breaks inside its quotes, so a
//    value can never start a line of its own).
//
// Typed fields: a quoted field is its text, untrimmed. An unquoted field is trimmed, then
// becomes a 32-bit integer when it is a number whose value is whole and within int32, a
// double for any other number ("-2.5", "-3000000000", "1e10"), nil for "NULL" in any case,
// a date-time for the "YYYY-MM-DD HH:MM:SS" shape, and otherwise its trimmed text.
#pragma once

#include "framework/core/Dictionary.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace CSV {

struct CsvDialect
{
    QChar separator = QLatin1Char(',');
    bool dropAfterClosingQuote = false;
    bool doubledQuoteEscape = false;
    bool quotedLineBreaks = false;
    // Typed fields read back every kind that CSVString writes bare: True and False (any case)
    // as booleans, and whole numbers beyond 32 bits written in digits as 64-bit integers.
    // The settings files need it, so that a value keeps its kind through any number of saves.
    bool keepsWrittenKinds = false;

    // The gradebook's plain rule: quotes only switch quoting; "" inside quotes leaves
    // nothing.
    static CsvDialect gradebook() { return {}; }
    // The instructor program's rule: as the gradebook's, and stray characters after a
    // closing quote are dropped.
    static CsvDialect instructor()
    {
        CsvDialect d;
        d.dropAfterClosingQuote = true;
        return d;
    }
    // The instructor program's blank-separated names.
    static CsvDialect instructorSpaces()
    {
        CsvDialect d = instructor();
        d.separator = QLatin1Char(' ');
        return d;
    }
    // "Config.csv" and the other key-value files, in either program: the program's own
    // splitting rule plus quote doubling and quoted line breaks.
    static CsvDialect keyValue(CsvDialect base)
    {
        base.doubledQuoteEscape = true;
        base.quotedLineBreaks = true;
        return base;
    }
    // "Config.csv": key-value text whose values read back in the kind they were written in.
    static CsvDialect settings(CsvDialect base)
    {
        base = keyValue(base);
        base.keepsWrittenKinds = true;
        return base;
    }
};

// The fields of one line as texts (at least one).
QStringList CSVFields(const QString &line, const CsvDialect &dialect = CsvDialect::gradebook());

// The fields of one line as typed values (at least one).
QList<fw::Variant> TypedCSVFields(const QString &line,
                                  const CsvDialect &dialect = CsvDialect::gradebook());
// One field's typed value; `quoted` is true when a quote opened quoting in the field.
fw::Variant TypedFieldValue(const QString &field, bool quoted);
// The same under the dialect's typing (keepsWrittenKinds).
fw::Variant TypedFieldValue(const QString &field, bool quoted, const CsvDialect &dialect);
// True for a 19-character text that splits into three parts at "-" and three at ":".
bool isSQLDateTime(const QString &text);

// The dictionary as key-value text: per entry, in the dictionary's order, the key in quotes,
// a comma, the value (text in quotes, nil as NULL, int32 in decimal, other numbers in a form
// that reads back as the same value, a date-time as "YYYY-MM-DD HH:MM:SS", a boolean as
// True/False), then CR LF. With dialect.doubledQuoteEscape, quotes inside keys and text
// values are doubled; without it they are written unchanged.
QString CSVString(const fw::Dictionary &dict,
                  const CsvDialect &dialect = CsvDialect::gradebook());
// Refills the dictionary from key-value text: every line (CR LF, CR or LF; with
// quotedLineBreaks, breaks inside quotes stay in the field) with at least two typed fields
// sets the first to the second; other lines are passed over; the last of repeated keys
// counts.
void setCSVString(fw::Dictionary &dict, const QString &text,
                  const CsvDialect &dialect = CsvDialect::gradebook());
// Takes the dictionary's texts as the file will hold them. Raw bytes (escaped units) that stood
// apart in a file, with a quote between them, stand side by side in an entry once read, where
// written they may spell a character: such a key or value is taken as it is written and read
// again, so that the file reads back as what was read (keys that then spell alike merge, the
// later value counting). A dictionary without raw bytes is left as it is.
void takeAsWritten(fw::Dictionary &dict);
// The same entries handed over one by one, in order, as each record is read (nothing of the
// text is copied whole); false from each stops the reading, which then answers false.
bool readKeyValues(const QString &text, const CsvDialect &dialect,
                   const std::function<bool(const fw::Variant &key, const fw::Variant &value)> &each);

// A dictionary of column name to field text. While there are fewer names than fields, the
// decimal text of (number of names - 2) is appended to `names` (so the caller sees the
// generated names); a repeated name keeps the later field.
fw::Dictionary FieldDictionary(const QStringList &fields, QStringList &names);

// A whole CSV file without a header line: one dictionary per line that is not blank (after
// trimming), mapping the caller's column names (extended as FieldDictionary does) to the
// untyped, untrimmed field texts. A missing or unreadable file gives an empty list; a null
// item gives nullopt.
std::optional<QList<fw::Dictionary>> LoadCSVFile(const fw::FolderItem &file, QStringList &names,
                                                 const CsvDialect &dialect = CsvDialect::instructor());

} // namespace CSV

namespace StringStuff {

// The lines of a text: every CR LF, lone CR or lone LF ends a line and is dropped; a text
// that ends with a line end has an empty last line; "" gives no lines.
QStringList lines(const QString &text);

} // namespace StringStuff
