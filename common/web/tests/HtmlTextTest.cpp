/*
 * Pins the exact results of the HTML text helpers, as pairs of UTF-8 input and expected output.
 * The two HtmlDecode functions treat the same entities differently, so a change to one must not be
 * copied into the other.
 */
#include "common/web/HtmlText.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *in;
    const char *out;
};

TEST(HtmlText, EncodeAndBothDecodes)
{
    const Case encode[] = {{"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"}, {"it's >", "it's &gt;"}, {"plain", "plain"}, {"", ""}};
    for (const Case &c : encode)
        EXPECT_EQ(modGeneralFunctions::HtmlEncode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Entity names match in any case, and "&amp;" is undone before "&lt;", so "&amp;lt;" ends as
    // "<".
    const Case decode[] = {{"&amp;lt;", "<"}, {"&AMP;", "&"}, {"&apos;", "&apos;"}, {"Caf\xc3\xa9 &quot;x&quot; &GT;", "Caf\xc3\xa9 \"x\" >"}, {"", ""}};
    for (const Case &c : decode)
        EXPECT_EQ(modGeneralFunctions::HtmlDecode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    const Case listDecode[] = {{"Arts &amp; Sciences", "Arts && Sciences"}, {"Camp;", "C&&"}, {"&apos;&lt;", "'<"}, {"", ""}};
    for (const Case &c : listDecode)
        EXPECT_EQ(modHTML::HtmlDecode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // The percent sign and the comma stay encoded, while hex digits such as "%3C" and "%3e" decode
    // in either case.
    const Case percent[] = {{"%3Cb%3e", "<b>"}, {"%25", "%25"}, {"%2C", "%2C"}, {"%7e%60", "~`"}, {"", ""}};
    for (const Case &c : percent)
        EXPECT_EQ(modHTML::decode_SpecialChars(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(HtmlText, HandleSpecialCharsRemovesTheSetAndCommas)
{
    // The text is edited in place, and the result tells whether anything was removed.
    QString text = QStringLiteral("What?, really");
    EXPECT_TRUE(modGeneralFunctions::global_handleSpecialChars(text));
    EXPECT_EQ(text, QStringLiteral("What really"));
    text = QStringLiteral("Plain text 50%.");
    EXPECT_FALSE(modGeneralFunctions::global_handleSpecialChars(text));
    EXPECT_EQ(text, QStringLiteral("Plain text 50%."));
    text.clear();
    EXPECT_FALSE(modGeneralFunctions::global_handleSpecialChars(text));
}

} // namespace
