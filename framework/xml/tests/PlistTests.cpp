/*
 * Runs the property-list reader over fixture files through readItemFromFile and over literal text
 * through itemForPListString, and also calls the date, entity and tag helpers directly. Values
 * come back as fw::Variant; an array and a dictionary both arrive as fw::Dictionary, with an
 * array's elements under the keys 0, 1, 2 and so on. Tests that compare converted times first put
 * a ScopedTimeZone in force, because the expected text depends on the local zone. The tests share
 * no state besides the fixtures, so they can run in any order.
 */
#include "framework/xml/PlistUtils.h"

#include "framework/core/Dictionary.h"
#include "framework/testing/TimeZones.h"

#include <gtest/gtest.h>

#include <optional>

using namespace fw::xml::PlistUtils;

namespace {
// TEST_DATA_DIR has to be a string literal supplied by the build, since it is joined to "/" at
// compile time.
fw::FolderItem fixture(const char *name) { return fw::FolderItem(QStringLiteral(TEST_DATA_DIR "/") + name); }

// Gives a null pointer when the variant holds no dictionary, which the tests use to tell a
// container from a scalar or nil. It can't tell an array from a dictionary.
std::shared_ptr<fw::Dictionary> dict(const fw::Variant &v) { return v.objectAs<fw::Dictionary>(); }
// Entries of a container; -1 for anything else.
qsizetype countOf(const fw::Variant &v) { return dict(v) ? dict(v)->count() : -1; }

// Wraps the body in a complete plist element, so that a case spells out only the value under test.
// Malformed bodies therefore still sit between a proper opening and closing tag.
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
    // ASSERT leaves the test here; with EXPECT the next line would go through a null pointer.
    ASSERT_TRUE(root);
    auto start = dict(root->value("sessionstart"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->value("Enabled"), fw::Variant(true));
    EXPECT_EQ(start->value("Source").toText(), "if a < b then\n  print(\"x & y\")\nend");
    // Numbers are held as Double even when whole, so the type is checked besides the value.
    EXPECT_EQ(start->value("Interval").type(), fw::Variant::Type::Double);
    EXPECT_EQ(start->value("Interval").toDouble(), 30);
    EXPECT_EQ(start->value("Weight").toDouble(), 2.5);
    auto tags = dict(start->value("Tags"));
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->count(), 3);
    EXPECT_EQ(tags->value(0).toText(), "one");
    EXPECT_EQ(dict(tags->value(1))->value(0).toText(), "nested");
    // The unread element still takes its index; dropping it would shift whatever follows it in an
    // array.
    EXPECT_TRUE(tags->hasKey(2));
    EXPECT_TRUE(tags->value(2).isNil()); // <data> is not read
    EXPECT_EQ(root->value("Off"), fw::Variant(false));

    // A time in universal time ("Z") is shown as local time; without "Z" it is taken as is.
    const fw::testing::ScopedTimeZone zone("IST-5:30");
    // The file is read a second time so that the reading, too, takes place in the new zone; the
    // first item was read before it was set. With 5:30 added, 14:30 universal time becomes 20:00.
    fw::Variant again;
    ASSERT_TRUE(readItemFromFile(fixture("Scripts.plist"), again));
    const auto saved = dict(again)->value("Saved").toDate();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sqlDateTime(), "2009-05-12 20:00:00");
    const auto plain = dict(again)->value("Local").toDate();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->sqlDateTime(), "2009-05-12 14:30:00");
}

TEST(Plist, UniversalTimeIsShownInTheLocalZone)
{
    // Local times of three moments in each test zone: a summer afternoon, a new year's eve
    // that is already the next year east of UTC, and the first day of year 1 (the year
    // before it is 0).
    struct Case
    {
        // A POSIX zone text, whose offset counts west of UTC as positive: "XST-9" is nine hours
        // ahead, so 14:30 becomes 23:30, and "XWT5" is five behind, giving 09:30.
        const char *tz;
        // A null yearOne leaves that check out for the row.
        const char *may, *newYear, *yearOne;
    };
    // In the Chatham row May adds 12:45, so 14:30 becomes 03:15 the next day, while December adds
    // 13:45, so 20:00 becomes 09:45 the next day. The last row likewise uses four hours behind in
    // May and five in December.
    const Case cases[] = {
        {"UTC0", "2009-05-12 14:30:00", "2009-12-31 20:00:00", "0001-01-01 00:00:00"},
        {"XST-9", "2009-05-12 23:30:00", "2010-01-01 05:00:00", "0001-01-01 09:00:00"},
        {"XWT5", "2009-05-12 09:30:00", "2009-12-31 15:00:00", "0000-12-31 19:00:00"},
        {"IST-5:30", "2009-05-12 20:00:00", "2010-01-01 01:30:00", "0001-01-01 05:30:00"},
        {"NST3:30", "2009-05-12 11:00:00", "2009-12-31 16:30:00", "0000-12-31 20:30:00"},
        {"NPT-5:45", "2009-05-12 20:15:00", "2010-01-01 01:45:00", "0001-01-01 05:45:00"},
        // Chatham: standard time in May, daylight saving in December.
        {"CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45", "2009-05-13 03:15:00", "2010-01-01 09:45:00", nullptr},
        {"EST5EDT,M3.2.0,M11.1.0", "2009-05-12 10:30:00", "2009-12-31 15:00:00", nullptr},
    };
    // A zone added to the shared list stops the build until a row is added here. Only the numbers
    // of entries are compared, not the zone texts.
    static_assert(std::size(cases) == std::size(fw::testing::kTestZones));
    for (const Case &c : cases) {
        const fw::testing::ScopedTimeZone zone(c.tz);
        const auto may = dateForPListString("2009-05-12T14:30:00Z");
        const auto newYear = dateForPListString("2009-12-31T20:00:00Z");
        const auto plain = dateForPListString("2009-05-12T14:30:00");
        // An empty optional must not reach the lines below, which dereference all three. The zone
        // text is printed because the loop gives every row the same source line.
        ASSERT_TRUE(may && newYear && plain) << c.tz;
        EXPECT_EQ(may->sqlDateTime(), c.may) << c.tz;
        EXPECT_EQ(newYear->sqlDateTime(), c.newYear) << c.tz;
        EXPECT_EQ(plain->sqlDateTime(), "2009-05-12 14:30:00") << c.tz;
        if (c.yearOne) {
            const auto first = dateForPListString("0001-01-01T00:00:00Z");
            ASSERT_TRUE(first) << c.tz;
            EXPECT_EQ(first->sqlDateTime(), c.yearOne) << c.tz;
        }
    }
    // Across the spring change the hour 02:xx does not exist locally.
    const fw::testing::ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    // Clocks go forward at 02:00 standard time, which is 07:00 universal time. One second earlier
    // the offset is still five hours, giving 01:59:59; at 07:00:00 it is four, giving 03:00:00.
    EXPECT_EQ(dateForPListString("2009-03-08T06:59:59Z")->sqlDateTime(), "2009-03-08 01:59:59");
    EXPECT_EQ(dateForPListString("2009-03-08T07:00:00Z")->sqlDateTime(), "2009-03-08 03:00:00");
}

TEST(Plist, DatesAreReadByTheProgramsDateReader)
{
    // Characters 1-10 and 12-19 of the text go to the lenient reader of the program's dates,
    // so a one-digit month or day reads as it does everywhere else.
    const fw::testing::ScopedTimeZone zone("UTC0");
    struct Case
    {
        const char *text;
        const char *expected; // nullptr: nil
    };
    // In "2009-5-12T04:30:00Z" those positions hold "2009-5-12T" and "4:30:00Z": the short month
    // moves the hour's leading zero to character 11, which is left out, and the time still reads
    // as 04:30. A text without a time reads as midnight.
    const Case cases[] = {
        {"2009-05-12T14:30:00Z", "2009-05-12 14:30:00"},
        {"2009-5-12T04:30:00Z", "2009-05-12 04:30:00"},
        {"2009-05-12T14:30:00", "2009-05-12 14:30:00"},
        {"  2009-05-12T14:30:00z ", "2009-05-12 14:30:00"},
        {"2009-05-12", "2009-05-12 00:00:00"},
        {"garbage", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto d = dateForPListString(QString::fromUtf8(c.text));
        // Compares presence both ways, so a date read from garbage fails just as a missing one
        // does.
        ASSERT_EQ(d.has_value(), c.expected != nullptr) << c.text;
        if (d) {
            EXPECT_EQ(d->sqlDateTime(), c.expected) << c.text;
        }
    }
}

TEST(Plist, DecodesEntitiesOnce)
{
    fw::Variant item;
    ASSERT_TRUE(readItemFromFile(fixture("escaped.plist"), item));
    ASSERT_EQ(dict(item)->count(), 1);
    // One pass turns "&amp;lt;" into "&lt;" and must stop there; decoding the result again would
    // give "x < y".
    EXPECT_EQ(dict(item)->value("a").toText(), "x &lt; y");
    EXPECT_EQ(plistUnescapedString("&quot;q&quot; &apos;a&apos; &gt;"), "\"q\" 'a' >");
}

TEST(Plist, FilesThatReadAsNothing)
{
    fw::Variant item = fw::Variant("untouched");
    EXPECT_FALSE(readItemFromFile(fixture("no-end.plist"), item));
    // Set afresh because the failed read above may have changed the item; the check after the
    // missing file needs a known value.
    item = fw::Variant("untouched");
    EXPECT_FALSE(readItemFromFile(fixture("missing.plist"), item));
    EXPECT_EQ(item.toText(), "untouched");
    EXPECT_FALSE(readItemFromFile(fw::FolderItem(), item));
    EXPECT_FALSE(readItemFromFile(fw::FolderItem(QStringLiteral(TEST_DATA_DIR)), item)); // a folder
    EXPECT_TRUE(itemForPListString("").isNil());
    // An opening tag alone gives nil, and so does a complete plist with nothing in it.
    EXPECT_TRUE(itemForPListString("<plist>").isNil());
    EXPECT_TRUE(read("").isNil());
}

TEST(Plist, ScalarTable)
{
    struct Case { const char *body; fw::Variant expected; };
    // Unreadable number text gives 0, but a self-closing integer gives nil, whereas a self-closing
    // string is an empty text. Tag names match in any case, and white space inside a string is
    // kept.
    const Case cases[] = {
        {"<integer>42</integer>", fw::Variant(42.0)},
        {"<real>abc</real>", fw::Variant(0.0)},
        {"<real>-1.5e2</real>", fw::Variant(-150.0)},
        {"<true/>", fw::Variant(true)},
        {"<TRUE/>", fw::Variant(true)},
        {"<true></true>", fw::Variant(true)},
        {"<false/>", fw::Variant(false)},
        {"<String>Hi</String>", fw::Variant("Hi")},
        {"<string/>", fw::Variant(QString())},
        {"<string />", fw::Variant(QString())},
        {"<string></string>", fw::Variant(QString())},
        {"<integer/>", fw::Variant()},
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

    // Three closing tags follow one another, so each dictionary has to end at its own; ending the
    // outer one at the first would cut the inner ones short.
    auto deep = dict(read("<dict><key>a</key><dict><key>b</key><dict><key>c</key><integer>3</integer></dict>"
                          "</dict></dict>"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(dict(dict(deep->value("a"))->value("b"))->value("c").toDouble(), 3);

    auto stray = dict(read("<dict><string>x</string><key>k</key><string>v</string><key>k</key>"
                           "<string>w</string></dict>"));
    ASSERT_TRUE(stray);
    // The string before the first key has no key to go under and adds no entry, and the repeated
    // key replaces its value, which leaves one.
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
    // Goes ten levels past maxDepth with every tag properly closed, so only the depth limit can
    // cut it short.
    QString nested;
    for (int i = 0; i < maxDepth + 10; ++i)
        nested += "<array>";
    nested += "<true/>";
    for (int i = 0; i < maxDepth + 10; ++i)
        nested += "</array>";
    fw::Variant v = read(nested);
    int depth = 0;
    // Follows the first element down until the value is no longer a container. The limit is
    // checked as an upper bound, not as an exact depth.
    while (auto d = dict(v)) {
        ++depth;
        v = d->value(0);
    }
    EXPECT_LE(depth, maxDepth);

    // The position goes in as the place to search from and comes out changed. A caller looping
    // over tags ends only if each call moves on or returns 0, so a cut-off tag must not give the
    // same position twice.
    int position = 0, start = 0, length = 0;
    QString name;
    nextTagInfo("<a", position, name, start, length);
    EXPECT_GT(position, 0);
    const int after = position;
    nextTagInfo("<a", position, name, start, length);
    EXPECT_TRUE(position == 0 || position > after);
}

TEST(Plist, EmptyContainersWrittenByAnotherToolReadAsEmptyAtAnyDepth)
{
    // Written by another tool's property-list writer, which writes an empty dictionary or
    // array as one self-closing element.
    fw::Variant item;
    ASSERT_TRUE(readItemFromFile(fixture("written-empty-containers.plist"), item));
    auto root = dict(item);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->count(), 6);
    // 0 means an empty container was read; nil would give -1.
    EXPECT_EQ(countOf(dict(root->value("x"))->value("a")), 0);
    EXPECT_EQ(root->value("y").toDouble(), 2); // the key after the empty inner dictionary
    auto list = dict(root->value("list"));
    ASSERT_TRUE(list);
    // Each self-closing element takes exactly one index. If one were treated as an opening tag it
    // would swallow its neighbours, and "after" would not be at index 3.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(countOf(list->value(0)), 0);
    EXPECT_EQ(countOf(list->value(1)), 0);
    EXPECT_EQ(list->value(2), fw::Variant(QString()));
    EXPECT_EQ(list->value(3).toText(), "after");
    auto nested = dict(root->value("nested"));
    ASSERT_TRUE(nested);
    EXPECT_EQ(countOf(nested->value("e")), 0);
    EXPECT_EQ(countOf(dict(nested->value("f"))->value("g")), 0);
    EXPECT_EQ(nested->value("h").toText(), "kept");
    EXPECT_EQ(root->value("emptyText"), fw::Variant(QString()));
    EXPECT_EQ(root->value("z"), fw::Variant(true));

    // An empty root is an empty dictionary, which is something.
    for (const char *file : {"written-empty-root.plist", "empty-root.plist"}) {
        fw::Variant empty;
        EXPECT_TRUE(readItemFromFile(fixture(file), empty)) << file;
        EXPECT_EQ(countOf(empty), 0) << file;
    }
    EXPECT_EQ(countOf(read("<array/>")), 0);
    EXPECT_EQ(countOf(read("<array><array/><array><true/></array></array>")), 2);
    // "<dictionary>" is no "<dict>": nesting counts whole names only.
    EXPECT_EQ(countOf(read("<dict><key>a</key><string><dictionary></string><key>b</key><true/></dict>")), 2);
}

TEST(Plist, ReadsValuesWrittenByAnotherTool)
{
    const fw::testing::ScopedTimeZone zone("NPT-5:45");
    fw::Variant item;
    ASSERT_TRUE(readItemFromFile(fixture("written-values.plist"), item));
    auto root = dict(item);
    ASSERT_TRUE(root);
    // The nine include "Blob", whose value is nil: its key is kept.
    EXPECT_EQ(root->count(), 9);
    EXPECT_EQ(root->value("Source").toText(), "if a < b then\n  print(\"x & y\")\nend");
    EXPECT_EQ(root->value("Weight").toDouble(), 2.5);
    EXPECT_EQ(root->value("Count").toDouble(), -3);
    EXPECT_EQ(root->value("Off"), fw::Variant(false));
    // The last character lies beyond the 16-bit range and takes two QChars, so this also covers
    // surrogate pairs.
    EXPECT_EQ(root->value("Name").toText(), QString::fromUtf8("caf\u00e9 \u2013 \U0001F600"));
    // Nepal's 5:45 is added to both universal times: 14:30 becomes 20:15, and midnight on the
    // first day of year 1 becomes 05:45.
    EXPECT_EQ(root->value("Saved").toDate()->sqlDateTime(), "2009-05-12 20:15:00");
    EXPECT_EQ(root->value("Early").toDate()->sqlDateTime(), "0001-01-01 05:45:00");
    EXPECT_TRUE(root->value("Blob").isNil());
    auto items = dict(root->value("Items"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->value(0).toText(), "one");
    EXPECT_EQ(dict(items->value(1))->value("k").toText(), "v");
    EXPECT_EQ(items->value(2).toDouble(), 7);
}
