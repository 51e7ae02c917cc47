#include "framework/xml/PlistUtils.h"

#include "framework/core/Dictionary.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

using namespace fw::xml::PlistUtils;

namespace {
fw::FolderItem fixture(const char *name) { return fw::FolderItem(QStringLiteral(TEST_DATA_DIR "/") + name); }

std::shared_ptr<fw::Dictionary> dict(const fw::Variant &v) { return v.objectAs<fw::Dictionary>(); }

fw::Variant read(const QString &body)
{
    return itemForPListString(QStringLiteral("<plist version=\"1.0\">") + body + QStringLiteral("</plist>"));
}
} // namespace

TEST(Plist, ReadsAScriptsFile)
{
    fw::Variant item;
    ASSERT_TRUE(readItemFromFile(fixture("Scripts.plist"), item));
    auto root = dict(item);
    ASSERT_TRUE(root);
    auto start = dict(root->value("sessionstart"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->value("Enabled"), fw::Variant(true));
    EXPECT_EQ(start->value("Source").toText(), "if a < b then\n  print(\"x & y\")\nend");
    EXPECT_EQ(start->value("Interval").type(), fw::Variant::Type::Double);
    EXPECT_EQ(start->value("Interval").toDouble(), 30);
    EXPECT_EQ(start->value("Weight").toDouble(), 2.5);
    auto tags = dict(start->value("Tags"));
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->count(), 3);
    EXPECT_EQ(tags->value(0).toText(), "one");
    EXPECT_EQ(dict(tags->value(1))->value(0).toText(), "nested");
    EXPECT_TRUE(tags->hasKey(2));
    EXPECT_TRUE(tags->value(2).isNil()); // <data> is not read
    EXPECT_EQ(root->value("Off"), fw::Variant(false));

    // A time in universal time ("Z") is shown as local time; without "Z" it is taken as is.
    const QDateTime utc(QDate(2009, 5, 12), QTime(14, 30, 0), Qt::UTC);
    const QDateTime local = utc.toLocalTime();
    const auto saved = root->value("Saved").toDate();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->hour(), local.time().hour());
    EXPECT_EQ(saved->day(), local.date().day());
    EXPECT_EQ(saved->minute(), 30);
    const auto plain = root->value("Local").toDate();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->hour(), 14);
    EXPECT_EQ(plain->year(), 2009);
}

TEST(Plist, UniversalTimeIsShownInTheLocalZone)
{
    // A zone away from UTC, so that a missing conversion shows.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qputenv("TZ", "XST-9"); // nine hours east of UTC, no daylight saving
    tzset();
    const auto z = dateForPListString("2009-05-12T14:30:00Z");
    const auto plain = dateForPListString("2009-05-12T14:30:00");
    const auto late = dateForPListString("2009-12-31T20:00:00Z");
    if (saved)
        qputenv("TZ", *saved);
    else
        qunsetenv("TZ");
    tzset();
    ASSERT_TRUE(z && plain && late);
    EXPECT_EQ(z->hour(), 23);
    EXPECT_EQ(z->minute(), 30);
    EXPECT_EQ(plain->hour(), 14);
    EXPECT_EQ(late->year(), 2010); // the local date moves on too
    EXPECT_EQ(late->month(), 1);
    EXPECT_EQ(late->day(), 1);
    EXPECT_EQ(late->hour(), 5);
}

TEST(Plist, DecodesEntitiesOnce)
{
    fw::Variant item;
    ASSERT_TRUE(readItemFromFile(fixture("escaped.plist"), item));
    ASSERT_EQ(dict(item)->count(), 1);
    EXPECT_EQ(dict(item)->value("a").toText(), "x &lt; y");
    EXPECT_EQ(plistUnescapedString("&quot;q&quot; &apos;a&apos; &gt;"), "\"q\" 'a' >");
}

TEST(Plist, FilesThatReadAsNothing)
{
    fw::Variant item = fw::Variant("untouched");
    EXPECT_FALSE(readItemFromFile(fixture("empty-root.plist"), item)); // <dict/> is nil
    item = fw::Variant("untouched");
    EXPECT_FALSE(readItemFromFile(fixture("no-end.plist"), item));
    item = fw::Variant("untouched");
    EXPECT_FALSE(readItemFromFile(fixture("missing.plist"), item));
    EXPECT_EQ(item.toText(), "untouched");
    EXPECT_FALSE(readItemFromFile(fw::FolderItem(), item));
    EXPECT_FALSE(readItemFromFile(fw::FolderItem(QStringLiteral(TEST_DATA_DIR)), item)); // a folder
    EXPECT_TRUE(itemForPListString("").isNil());
    EXPECT_TRUE(itemForPListString("<plist>").isNil());
    EXPECT_TRUE(read("").isNil());
}

TEST(Plist, ScalarTable)
{
    struct Case { const char *body; fw::Variant expected; };
    const Case cases[] = {
        {"<integer>42</integer>", fw::Variant(42.0)},
        {"<real>abc</real>", fw::Variant(0.0)},
        {"<real>-1.5e2</real>", fw::Variant(-150.0)},
        {"<true/>", fw::Variant(true)},
        {"<TRUE/>", fw::Variant(true)},
        {"<true></true>", fw::Variant(true)},
        {"<false/>", fw::Variant(false)},
        {"<String>Hi</String>", fw::Variant("Hi")},
        {"<string>  two\n lines </string>", fw::Variant("  two\n lines ")},
        {"<data>AA==</data>", fw::Variant()},
        {"<string a=\"1\">x</string>", fw::Variant()}, // attributes: not recognised
        {"<date>garbage</date>", fw::Variant()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(QString::fromUtf8(c.body)), c.expected) << c.body;
}

TEST(Plist, ContainersNestAndSkipStrayElements)
{
    auto arr = dict(read("<array><string>a</string><dict><key>k</key><false/></dict></array>"));
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->value(0).toText(), "a");
    EXPECT_EQ(dict(arr->value(1))->value("k"), fw::Variant(false));

    auto deep = dict(read("<dict><key>a</key><dict><key>b</key><dict><key>c</key><integer>3</integer></dict>"
                          "</dict></dict>"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(dict(dict(deep->value("a"))->value("b"))->value("c").toDouble(), 3);

    auto stray = dict(read("<dict><string>x</string><key>k</key><string>v</string><key>k</key>"
                           "<string>w</string></dict>"));
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->count(), 1);
    EXPECT_EQ(stray->value("k").toText(), "w"); // the later duplicate wins

    // A missing closing tag takes the rest of the text.
    auto open = dict(read("<dict><key>k</key><string>unterminated"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->value("k").toText(), "unterminated");
}

TEST(Plist, HostileInputEndsAndStaysBounded)
{
    // A text that ends in "<", cut-off tags, and nesting beyond the limit.
    for (const char *body : {"<", "<dict", "<dict><key>a</key><", "<<<<", "<array><array><array", "</dict>",
                             "<dict><key></key><true/></dict>"})
        (void)read(QString::fromUtf8(body));
    QString nested;
    for (int i = 0; i < maxDepth + 10; ++i)
        nested += "<array>";
    nested += "<true/>";
    for (int i = 0; i < maxDepth + 10; ++i)
        nested += "</array>";
    fw::Variant v = read(nested);
    int depth = 0;
    while (auto d = dict(v)) {
        ++depth;
        v = d->value(0);
    }
    EXPECT_LE(depth, maxDepth);

    int position = 0, start = 0, length = 0;
    QString name;
    nextTagInfo("<a", position, name, start, length);
    EXPECT_GT(position, 0);
    const int after = position;
    nextTagInfo("<a", position, name, start, length);
    EXPECT_TRUE(position == 0 || position > after);
}
