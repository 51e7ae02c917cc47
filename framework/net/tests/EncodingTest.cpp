/*
 * Pins the exact output of the Base64, URL and form encoders, and checks that their decoders give
 * the input back, including for empty, malformed and non-ASCII text.
 */
#include "framework/net/Encoding.h"

#include <gtest/gtest.h>

using namespace fw::net;

TEST(Base64, WrapsAfterEvery76CharactersAndReadsBackThroughBlanks)
{
    // 57 bytes are 19 groups of 3, giving 19 * 4 = 76 characters: a full line gets no break after
    // it. One byte more gives 80 characters, split into 76 and 4.
    const QByteArray oneLine(57, 'x');  // 76 characters of output
    const QByteArray twoLines(58, 'x');
    EXPECT_EQ(base64Encode(oneLine, 76).size(), 76);
    const QByteArray wrapped = base64Encode(twoLines, 76);
    EXPECT_EQ(wrapped.indexOf("\r\n"), 76);
    EXPECT_EQ(wrapped.count("\r\n"), 1);
    EXPECT_EQ(base64Decode(wrapped), twoLines);
    EXPECT_EQ(base64Decode(" c2Vj\r\ncmV0\n "), "secret");
    EXPECT_EQ(base64Encode("", 76), "");
    EXPECT_EQ(base64Decode(""), "");
}

TEST(UrlEncoding, EncodesEverythingButUnreservedCharacters)
{
    const struct { QString in; QByteArray out; } cases[] = {
        {"abc-._~09", "abc-._~09"},
        {"a b", "a%20b"},
        {"../x/y?z&w#%", "..%2Fx%2Fy%3Fz%26w%23%25"},
        {QString::fromUtf8("é"), "%C3%A9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(urlEncode(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(urlDecode(c.out), c.in);
    }
    // A "%" without two hex digits after it is kept as it stands instead of failing the whole
    // text.
    EXPECT_EQ(urlDecode("100%"), "100%");
    // U+FEFF inside a text is a character, at the start too
    EXPECT_EQ(urlDecode("%EF%BB%BF"), QString(QChar(0xFEFF)));
    EXPECT_EQ(urlDecode("%EF%BB%BFa%EF%BB%BF"), QChar(0xFEFF) + QStringLiteral("a") + QChar(0xFEFF));
    EXPECT_EQ(urlDecode("%zz"), "%zz");
}

TEST(FormEncoding, FieldsSurviveTheRoundTripInOrder)
{
    const FormFields fields{{"_login", "ann smith"}, {"v", QString::fromUtf8("a&b=c+d é")}, {"empty", ""}};
    const QByteArray body = formEncode(fields);
    // A blank becomes "+", so a real "+" has to go out as "%2B" or it would come back as a blank.
    // The empty field keeps its "=".
    EXPECT_EQ(body, "_login=ann+smith&v=a%26b%3Dc%2Bd+%C3%A9&empty=");
    EXPECT_EQ(formDecode(body), fields);
    EXPECT_TRUE(formEncode({}).isEmpty());
    EXPECT_TRUE(formDecode("").isEmpty());
    const QString mark(QChar(0xFEFF));
    EXPECT_EQ(formDecode("%EF%BB%BFa=%EF%BB%BF+b"), (FormFields{{mark + "a", mark + " b"}}));
    EXPECT_EQ(formDecode(formEncode({{mark, mark}})), (FormFields{{mark, mark}}));
}
