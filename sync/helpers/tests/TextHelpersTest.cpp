#include "sync/helpers/TextHelpers.h"

#include <gtest/gtest.h>

using namespace pontivo;

TEST(TextHelpers, HtmlEncodeAndDecode)
{
    EXPECT_EQ(modHTML::HtmlEncode("a&b\"c<d>e'f"), "a&amp;b&quot;c&lt;d&gt;e'f");
    EXPECT_EQ(modHTML::HtmlEncode("&lt;"), "&amp;lt;");
    const struct { const char *in, *out; } decode[] = {
        {"&amp;", "&&"}, {"&AMP;", "&&"}, {"&QUOT;", "\""}, {"&lt;&gt;", "<>"}, {"&apos;&#38;", "&apos;&#38;"},
        {"xamp;", "x&&"}, {"&amp;amp;", "&&&"},
    };
    for (const auto &c : decode)
        EXPECT_EQ(modHTML::HtmlDecode(c.in), c.out) << c.in;
}

TEST(TextHelpers, NamedEntitiesBecomeNumeric)
{
    const struct { const char *in, *out; } cases[] = {
        {"&eacute;", "&#233;"}, {"&Eacute;", "&#201;"}, {"&nbsp;", "&#160;"}, {"&yuml;", "&#255;"},
        {"&iexcl;&times;", "&#161;&#215;"}, {"&apos;&alpha;", "&apos;&alpha;"}, {"  &amp;lt; \r\n", "&#38;lt;"},
        {"&quot;&lt;&gt;", "&#34;&#60;&#62;"}, {"&EACUTE;", "&EACUTE;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modHTML::convertHTMLtoXMl_Encoding(c.in), c.out) << c.in;
}

TEST(TextHelpers, SplitCSVLine)
{
    EXPECT_EQ(HandleCSV::SplitCSVLine("\"#1A2B3C\",\"s123\""), (QStringList{"1A2B3C", "s123"}));
    EXPECT_EQ(HandleCSV::SplitCSVLine("\"1\",\"Smith, Ann\""), (QStringList{"1", "Smith", " Ann"}));
    EXPECT_EQ(HandleCSV::SplitCSVLine("a,,b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(HandleCSV::SplitCSVLine(""), QStringList{""});
}

TEST(TextHelpers, Sha1IsLowerCaseHex)
{
    EXPECT_EQ(modGeneralSecurity::encodeToSha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(modGeneralSecurity::encodeToSha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(modGeneralSecurity::encodeToSha1(QString::fromUtf8("\xC3\xA9")), "bf15be717ac1b080b4f1c456692825891ff5073d");
}
