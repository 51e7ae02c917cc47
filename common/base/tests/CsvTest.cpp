#include "common/base/CSV.h"

#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

using CSV::CsvDialect;
using fw::Variant;

namespace {

// ^ stands for a double quote and _ for a blank, as in the tables of the file format.
QString q(const char *text)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('^'), QLatin1Char('"'));
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    return s;
}

QStringList fields(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *f : list)
        out << q(f);
    return out;
}

struct SplitCase
{
    const char *line;
    std::initializer_list<const char *> gradebook;
    std::initializer_list<const char *> instructor;
};

} // namespace

TEST(CsvFields, BothQuoteRules)
{
    const SplitCase cases[] = {
        {"^a^,^b^", {"a", "b"}, {"a", "b"}},
        {"a,,b", {"a", "", "b"}, {"a", "", "b"}},
        {"a,", {"a", ""}, {"a", ""}},
        {"", {""}, {""}},
        {"_a_,_b_", {"_a_", "_b_"}, {"_a_", "_b_"}},
        {"^x,y^,z", {"x,y", "z"}, {"x,y", "z"}},
        {"^a^^b^", {"ab"}, {"ab"}},
        {"ab^c,d^e", {"abc,de"}, {"abc,d"}},
        {"^abc,d", {"abc,d"}, {"abc,d"}},
        // Stray characters after a closing quote: kept by one rule, dropped by the other.
        {"^ab^cd,e", {"abcd", "e"}, {"ab", "e"}},
        {"^a^_,_b", {"a_", "_b"}, {"a", "_b"}},
        {"ab^cd^ef,g", {"abcdef", "g"}, {"abcd", "g"}},
        {"^ab^c^d^", {"abcd"}, {"abd"}},
    };
    for (const SplitCase &c : cases) {
        EXPECT_EQ(CSV::CSVFields(q(c.line), CsvDialect::gradebook()), fields(c.gradebook)) << c.line;
        EXPECT_EQ(CSV::CSVFields(q(c.line), CsvDialect::instructor()), fields(c.instructor)) << c.line;
    }
}

TEST(CsvFields, EmptyFieldsAreNullTexts)
{
    for (const CsvDialect &dialect : {CsvDialect::gradebook(), CsvDialect::instructor()}) {
        const QStringList cells = CSV::CSVFields(q("a,,^^,b,"), dialect);
        ASSERT_EQ(cells.size(), 5);
        EXPECT_TRUE(cells.at(1).isNull());
        EXPECT_TRUE(cells.at(2).isNull());
        EXPECT_TRUE(cells.at(4).isNull());
        EXPECT_FALSE(cells.at(3).isNull());
    }
}

TEST(CsvFields, SpaceSeparatedNames)
{
    EXPECT_EQ(CSV::CSVFields(q("Mary__Smith"), CsvDialect::instructorSpaces()),
              fields({"Mary", "", "Smith"}));
    EXPECT_EQ(CSV::CSVFields(q("^Mary Ann^_Smith,Jr"), CsvDialect::instructorSpaces()),
              fields({"Mary Ann", "Smith,Jr"}));
}

TEST(CsvFields, DoubledQuoteEscapeOfKeyValueDialect)
{
    const CsvDialect kv = CsvDialect::keyValue(CsvDialect::gradebook());
    EXPECT_EQ(CSV::CSVFields(q("^a^^b^,c"), kv), fields({"a^b", "c"}));
    EXPECT_EQ(CSV::CSVFields(q("^^,^^^^"), kv), fields({"", "^"}));
    EXPECT_EQ(CSV::CSVFields(q("^^^x^^^"), kv), fields({"^x^"}));
    // Outside quotes two quotes still just open and close.
    EXPECT_EQ(CSV::CSVFields(q("a^^b"), kv), fields({"ab"}));
}

TEST(CsvTyped, FieldTypes)
{
    struct Case
    {
        const char *field;
        Variant::Type type;
        Variant value;
    };
    const Case cases[] = {
        {"12", Variant::Type::Int32, Variant(12)},
        {"_12_", Variant::Type::Int32, Variant(12)},
        {"-7", Variant::Type::Int32, Variant(-7)},
        {"3.0", Variant::Type::Int32, Variant(3)},
        {"2.5", Variant::Type::Double, Variant(2.5)},
        // Negative fractions and values beyond int32 are doubles, never a wrong integer.
        {"-2.5", Variant::Type::Double, Variant(-2.5)},
        {"-0.5", Variant::Type::Double, Variant(-0.5)},
        {"-3000000000", Variant::Type::Double, Variant(-3000000000.0)},
        {"3000000000", Variant::Type::Double, Variant(3000000000.0)},
        {"2147483647", Variant::Type::Int32, Variant(2147483647)},
        {"-2147483648", Variant::Type::Int32, Variant(std::numeric_limits<std::int32_t>::min())},
        {"2147483648", Variant::Type::Double, Variant(2147483648.0)},
        {"1e3", Variant::Type::Int32, Variant(1000)},
        {"1e300", Variant::Type::Double, Variant(1e300)},
        {"^12^", Variant::Type::Text, Variant(QStringLiteral("12"))},
        {"null", Variant::Type::Nil, Variant()},
        {"NULL", Variant::Type::Nil, Variant()},
        {"^NULL^", Variant::Type::Text, Variant(QStringLiteral("NULL"))},
        {"True", Variant::Type::Text, Variant(QStringLiteral("True"))},
        {"", Variant::Type::Text, Variant(QString())},
        {"_^a^_", Variant::Type::Text, Variant(QStringLiteral(" a "))},
        {"_x_y_", Variant::Type::Text, Variant(QStringLiteral("x y"))},
        {"2009-01-05 10:30:00", Variant::Type::Date, Variant(fw::Date(2009, 1, 5, 10, 30, 0))},
        // Shaped like a date-time but not one: stays text.
        {"abcd-ef-gh ij:kl:mn", Variant::Type::Text, Variant(QStringLiteral("abcd-ef-gh ij:kl:mn"))},
    };
    for (const Case &c : cases) {
        const QList<Variant> typed = CSV::TypedCSVFields(q(c.field));
        ASSERT_EQ(typed.size(), 1) << c.field;
        EXPECT_EQ(typed.at(0).type(), c.type) << c.field;
        EXPECT_TRUE(typed.at(0) == c.value) << c.field << " gave " << typed.at(0).toText().toStdString();
    }
}

TEST(CsvTyped, QuotedMarkIsPerField)
{
    const QList<Variant> typed = CSV::TypedCSVFields(q("^Key^,12,^13^,_NULL"));
    ASSERT_EQ(typed.size(), 4);
    EXPECT_EQ(typed[0].type(), Variant::Type::Text);
    EXPECT_EQ(typed[1].type(), Variant::Type::Int32);
    EXPECT_EQ(typed[2].type(), Variant::Type::Text);
    EXPECT_TRUE(typed[3].isNil());
}

TEST(CsvTyped, SqlDateTimeShape)
{
    EXPECT_TRUE(CSV::isSQLDateTime(QStringLiteral("2009-01-05 10:30:00")));
    EXPECT_FALSE(CSV::isSQLDateTime(QStringLiteral("2009-01-05 10:30")));
    EXPECT_FALSE(CSV::isSQLDateTime(QStringLiteral("2009/01/05 10:30:00")));
    EXPECT_FALSE(CSV::isSQLDateTime(QStringLiteral("2009-01-05T10:30:00:")));
}

TEST(CsvLines, LineEnds)
{
    EXPECT_EQ(StringStuff::lines(QStringLiteral("a\r\nb\nc\rd")),
              (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(StringStuff::lines(QStringLiteral("a\n")), (QStringList{"a", ""}));
    EXPECT_EQ(StringStuff::lines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(StringStuff::lines(QString()), QStringList{});
    EXPECT_EQ(StringStuff::lines(QStringLiteral("\r\n")), (QStringList{"", ""}));
}

TEST(CsvKeyValue, WritesInDictionaryOrder)
{
    fw::Dictionary d;
    d.setValue(Variant("CMS"), Variant("BB"));
    d.setValue(Variant("ChartType"), Variant(1));
    d.setValue(Variant("X"), Variant());
    d.setValue(Variant("Neg"), Variant(-5));
    EXPECT_EQ(CSV::CSVString(d), q("^CMS^,^BB^\r\n^ChartType^,1\r\n^X^,NULL\r\n^Neg^,-5\r\n"));
    EXPECT_EQ(CSV::CSVString(fw::Dictionary()), QString());
}

TEST(CsvKeyValue, ReadsLines)
{
    fw::Dictionary d;
    d.setValue(Variant("Old"), Variant(1));
    CSV::setCSVString(d, q("^A^\r\n^A^,1,2\r\n\r\n^B^,^x^\n^b^,^y^\r^C^,NULL"));
    EXPECT_FALSE(d.hasKey(Variant("Old")));
    EXPECT_EQ(d.count(), 3);
    EXPECT_EQ(d.value(Variant("A")).type(), Variant::Type::Int32);
    EXPECT_EQ(d.value(Variant("A")).toInt32(), 1);
    EXPECT_EQ(d.value(Variant("B")).toText(), QStringLiteral("y")); // the later line, any case
    EXPECT_TRUE(d.hasKey(Variant("C")));
    EXPECT_TRUE(d.value(Variant("C"), Variant("absent")).isNil());
    // An unquoted numeric key is a number, not text.
    CSV::setCSVString(d, q("5,^five^"));
    EXPECT_TRUE(d.hasKey(Variant(5)));
    EXPECT_FALSE(d.hasKey(Variant("5")));
}

TEST(CsvKeyValue, RoundTripPlainDialect)
{
    fw::Dictionary d;
    d.setValue(Variant("text"), Variant("a,b"));
    d.setValue(Variant("int"), Variant(-12));
    d.setValue(Variant("nil"), Variant());
    d.setValue(Variant("double"), Variant(0.1));
    d.setValue(Variant("third"), Variant(1.0 / 3.0));
    d.setValue(Variant("big"), Variant(-3000000000.0));
    d.setValue(Variant("date"), Variant(fw::Date(2012, 3, 5, 14, 7, 9)));
    d.setValue(Variant("bool"), Variant(true));
    fw::Dictionary back;
    CSV::setCSVString(back, CSV::CSVString(d));
    ASSERT_EQ(back.count(), d.count());
    for (qsizetype i = 0; i < d.count(); ++i) {
        const Variant k = d.key(i);
        if (k == Variant("bool"))
            continue;
        EXPECT_TRUE(back.value(k) == d.value(k)) << k.toText().toStdString() << ": "
                                                 << back.value(k).toText().toStdString();
    }
    EXPECT_EQ(back.value(Variant("double")).type(), Variant::Type::Double);
    EXPECT_EQ(back.value(Variant("bool")).toText(), QStringLiteral("True"));

    // The plain dialect writes quotes unchanged and cuts a value at a line break.
    fw::Dictionary odd;
    odd.setValue(Variant("q"), Variant(q("say ^hi^")));
    odd.setValue(Variant("nl"), Variant(q("one\r\n^Inj^,1")));
    CSV::setCSVString(back, CSV::CSVString(odd));
    EXPECT_EQ(back.value(Variant("q")).toText(), QStringLiteral("say hi"));
    EXPECT_EQ(back.value(Variant("nl")).toText(), QStringLiteral("one"));
    EXPECT_TRUE(back.hasKey(Variant("Inj")));
}

TEST(CsvKeyValue, KeyValueDialectKeepsQuotesAndLineBreaks)
{
    for (const CsvDialect &base : {CsvDialect::gradebook(), CsvDialect::instructor()}) {
        const CsvDialect kv = CsvDialect::keyValue(base);
        fw::Dictionary d;
        const QString values[] = {q("say ^hi^"), q("^"), q("^^"), q("a^"), q("^a"),
                                  q("one\r\n^Inj^,^1^"), q("x\ny\rz\r\n"), q("\n"), q("^,^")};
        int i = 0;
        for (const QString &v : values)
            d.setValue(Variant(QStringLiteral("k%1").arg(i++)), Variant(v));
        d.setValue(Variant("after"), Variant(7));
        fw::Dictionary back;
        CSV::setCSVString(back, CSV::CSVString(d, kv), kv);
        ASSERT_EQ(back.count(), d.count());
        for (qsizetype j = 0; j < d.count(); ++j) {
            EXPECT_EQ(back.key(j).toText(), d.key(j).toText());
            EXPECT_EQ(back.valueAt(j).toText(), d.valueAt(j).toText()) << j;
        }
        EXPECT_FALSE(back.hasKey(Variant("Inj")));
    }
}

TEST(CsvKeyValue, OldFilesWithStrayQuotesStayLineByLine)
{
    // Files written before quotes were doubled: a value with an odd number of quotes must
    // not swallow the lines after it.
    const CsvDialect kv = CsvDialect::keyValue(CsvDialect::gradebook());
    fw::Dictionary d;
    CSV::setCSVString(d, q("^CourseName^,^Screen 5^^\r\n^Timer^,^00:30^\r\n^A^,^x^y^\r\n^B^,1\r\n"), kv);
    EXPECT_TRUE(d.hasKey(Variant("CourseName")));
    EXPECT_EQ(d.value(Variant("Timer")).toText(), QStringLiteral("00:30"));
    EXPECT_EQ(d.value(Variant("B")).toInt32(), 1);
    // An unclosed value at the very end is still read.
    CSV::setCSVString(d, q("^A^,1\r\n^B^,^open"), kv);
    EXPECT_EQ(d.value(Variant("B")).toText(), QStringLiteral("open"));
}

TEST(CsvFieldDictionary, GeneratedNames)
{
    QStringList names{QStringLiteral("Question"), QStringLiteral("Answer")};
    const fw::Dictionary d = CSV::FieldDictionary(
        {QStringLiteral("q"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"),
         QStringLiteral("z")},
        names);
    EXPECT_EQ(names, (QStringList{"Question", "Answer", "0", "1", "2"}));
    EXPECT_EQ(d.count(), 5);
    EXPECT_EQ(d.value(Variant("Answer")).toText(), QStringLiteral("a"));
    EXPECT_EQ(d.value(Variant("2")).toText(), QStringLiteral("z"));
    // A repeated name keeps the later field.
    QStringList twice{QStringLiteral("n"), QStringLiteral("N")};
    EXPECT_EQ(CSV::FieldDictionary({QStringLiteral("1"), QStringLiteral("2")}, twice)
                  .value(Variant("n"))
                  .toText(),
              QStringLiteral("2"));
}

TEST(CsvLoadFile, RowsByColumnName)
{
    fw::testing::TempDir dir;
    dir.write(QStringLiteral("q.csv"), q("What?,B,extra\r\n   \t\n^x,y^ab,C\rlast").toUtf8());
    dir.write(QStringLiteral("blank.csv"), "  \r\n\t\n");
    QStringList names{QStringLiteral("Question"), QStringLiteral("Answer")};
    const auto rows = CSV::LoadCSVFile(fw::FolderItem(dir.file(QStringLiteral("q.csv"))), names);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(names, (QStringList{"Question", "Answer", "0"}));
    EXPECT_EQ(rows->at(0).value(Variant("0")).toText(), QStringLiteral("extra"));
    EXPECT_EQ(rows->at(1).value(Variant("Question")).toText(), QStringLiteral("x,y"));
    EXPECT_FALSE(rows->at(2).hasKey(Variant("Answer")));

    QStringList none;
    EXPECT_FALSE(CSV::LoadCSVFile(fw::FolderItem(), none).has_value());
    EXPECT_TRUE(CSV::LoadCSVFile(fw::FolderItem(dir.file(QStringLiteral("blank.csv"))), none)->isEmpty());
    EXPECT_TRUE(CSV::LoadCSVFile(fw::FolderItem(dir.file(QStringLiteral("missing.csv"))), none)->isEmpty());
}
