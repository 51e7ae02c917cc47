/*
 * Checks small helpers for splitting text, hex numbers, vote labels and short dates, and then the
 * logging functions. Most helpers are plain functions tried against tables of inputs and results.
 * The logging functions keep state for the whole process, namely one observer and a ring of recent
 * actions, so these tests reset what they touch before they end. Another test also redirects
 * environment variables and puts them back.
 */
#include "common/base/DateUtils.h"
#include "common/base/LogFileUtils.h"
#include "common/base/MoreStringStuff.h"

#include "framework/testing/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace MoreStringStuff;

TEST(MoreStringStuff, Fields)
{
    EXPECT_EQ(firstField(QStringLiteral("Mary Ann Smith"), QStringLiteral(" ")), QStringLiteral("Mary"));
    EXPECT_EQ(lastField(QStringLiteral("Mary Ann Smith"), QStringLiteral(" ")), QStringLiteral("Smith"));
    EXPECT_EQ(lastField(QStringLiteral("Smith"), QStringLiteral(" ")), QStringLiteral("Smith"));
    EXPECT_EQ(firstField(QStringLiteral(" Smith"), QStringLiteral(" ")), QString());
    EXPECT_EQ(lastField(QStringLiteral("Smith "), QStringLiteral(" ")), QString());
    EXPECT_EQ(lastField(QStringLiteral("a::b::c"), QStringLiteral("::")), QStringLiteral("c"));
    // Separators are matched from the left without overlap: the first two colons of a:::b are the
    // separator and the third belongs to the field. Searching from the end would give b.
    EXPECT_EQ(lastField(QStringLiteral("a:::b"), QStringLiteral("::")), QStringLiteral(":b"));
}

TEST(MoreStringStuff, Hex)
{
    // Characters that are no hex digits are skipped, so "1 2" reads as 12 hex, which is 18. Only
    // the low 32 bits are kept and taken as signed: FFFFFFFF becomes -1, and the ninth digit of
    // 100000000 falls away, leaving 0.
    const std::pair<const char *, std::int32_t> values[] = {
        {"", 0}, {"ff", 255}, {"0x1F", 31}, {"FFFFFFFF", -1}, {"100000000", 0}, {"7fffffff", 2147483647},
        {"#FF", 255}, {"1 2", 18},
    };
    for (const auto &[text, value] : values)
        EXPECT_EQ(Hex2Dec(QString::fromLatin1(text)), value) << text;
    EXPECT_TRUE(isHex(QStringLiteral("1a2B")));
    EXPECT_TRUE(isHex(QStringLiteral("0f3a")));
    EXPECT_FALSE(isHex(QStringLiteral("12G")));
    // Stricter than Hex2Dec, which would skip the space.
    EXPECT_FALSE(isHex(QStringLiteral("0 3")));
}

TEST(MoreStringStuff, VoteLabels)
{
    const auto gb = VoteLabelStyle::gradebook();
    const auto in = VoteLabelStyle::instructor();
    // The sixth label is L, not F. Number 7 has a label in the gradebook style alone, and numbers
    // outside the range give "?" there but an empty text in the instructor style.
    const std::tuple<int, const char *, const char *> labels[] = {
        {1, "A", "A"}, {5, "E", "E"}, {6, "L", "L"}, {7, "AP", ""}, {0, "?", ""}, {8, "?", ""}, {-1, "?", ""},
    };
    for (const auto &[n, g, i] : labels) {
        EXPECT_EQ(VoteLabel(n, gb), QString::fromLatin1(g)) << n;
        EXPECT_EQ(VoteLabel(n, in), QString::fromLatin1(i)) << n;
    }
    // The gradebook style trims the label before looking it up, so " c " gives 3, while the
    // instructor style finds no match and gives 0. Both ignore case. AP gives 0 even in the
    // gradebook style, so label 7 does not convert back.
    const std::tuple<const char *, int, int> numbers[] = {
        {"C", 3, 3}, {" c ", 3, 0}, {"l", 6, 6}, {"AP", 0, 0}, {"?", 0, 0}, {"", 0, 0}, {" A", 1, 0}, {"AB", 0, 0},
    };
    for (const auto &[label, g, i] : numbers) {
        EXPECT_EQ(VoteNumber(QString::fromLatin1(label), gb), g) << label;
        EXPECT_EQ(VoteNumber(QString::fromLatin1(label), in), i) << label;
    }
    // Stops at 6 because that is the last number whose label converts back to it.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(VoteNumber(VoteLabel(n)), n);
}

TEST(DateUtils, VeryShortDate)
{
    EXPECT_EQ(DateUtils::veryShortDate(fw::Date(2012, 3, 5)), QStringLiteral("3/5/12"));
    // The year is cut to its last two digits, whatever its length: 999 becomes 99.
    EXPECT_EQ(DateUtils::veryShortDate(fw::Date(999, 3, 5)), QStringLiteral("3/5/99"));
    // Only the first occurrence of the year text is shortened.
    EXPECT_EQ(DateUtils::veryShortDate(fw::Date(20, 12, 20)), QStringLiteral("12/20/20"));
}

TEST(LogFileUtils, WritesNothingAnywhere)
{
    fw::testing::TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    // Both variables point into the empty temporary folder, so a log file placed by either of them
    // would show up in the listing below.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_STATE_HOME", home.file(QStringLiteral("state")).toUtf8());
    LogFileUtils::LogError(QString());
    LogFileUtils::LogError(QStringLiteral("picture not saved"));
    LogFileUtils::LogToFile(QStringLiteral("Resources"), QStringLiteral("missing"), false);
    LogFileUtils::LogComms(QStringLiteral("x"));
    LogFileUtils::LogToFileBug(QStringLiteral("x"));
    // Hidden entries are listed too, since a log folder under HOME could well begin with a dot.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    qputenv("HOME", oldHome);
    // A null array means the variable was not set before, so it is removed again instead of being
    // left defined but empty.
    if (oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldState);
}

TEST(LogFileUtils, ObserverSeesKinds)
{
    QStringList seen;
    LogFileUtils::setObserver([&](const QString &kind, const QString &text, bool stamped) {
        seen << kind + QLatin1Char(':') + text + (stamped ? QStringLiteral("+") : QString());
    });
    LogFileUtils::LogError(QStringLiteral("e"));
    LogFileUtils::LogError(QString());
    LogFileUtils::LogToFile(QStringLiteral("Resources"), QStringLiteral("r"), false);
    // The observer holds a reference to the local list, so it must be taken out before the test
    // returns; a later log call would otherwise write to a list that is gone.
    LogFileUtils::setObserver(nullptr);
    LogFileUtils::LogError(QStringLiteral("after"));
    // Ordinary errors arrive stamped, an empty one does not, and the text logged after removal is
    // absent.
    EXPECT_EQ(seen, (QStringList{"Errors:e+", "Errors:", "Resources:r"}));
}

TEST(LogFileUtils, RecentActionsRing)
{
    LogFileUtils::resetRecentActions();
    EXPECT_EQ(LogFileUtils::RecentActions(QStringLiteral("\n")), QString());
    LogFileUtils::LogAction(QStringLiteral("a"));
    LogFileUtils::LogAction(QStringLiteral("b"));
    LogFileUtils::LogAction(QString());
    // An empty action still uses up a number; the space after 00003 is lost when the ends of the
    // joined text are trimmed.
    EXPECT_EQ(LogFileUtils::RecentActions(QStringLiteral("\n")), QStringLiteral("00001 a\n00002 b\n00003"));
    // An empty separator falls back to the line break.
    EXPECT_EQ(LogFileUtils::RecentActions(QString()), QStringLiteral("00001 a\n00002 b\n00003"));
    // Non-white separators survive the trim: one before slot 1, one after each empty slot.
    const QString joined = LogFileUtils::RecentActions(QStringLiteral("|"));
    EXPECT_TRUE(joined.startsWith(QStringLiteral("|00001 a|00002 b|00003 |")));
    // A hundred separators join 101 slots.
    EXPECT_EQ(joined.count(QLatin1Char('|')), 100);

    LogFileUtils::resetRecentActions();
    // With 101 slots, action 101 fills the slot in front of the first action and action 102
    // replaces action 1.
    for (int i = 1; i <= 102; ++i)
        LogFileUtils::LogAction(QStringLiteral("x%1").arg(i));
    const QString ring = LogFileUtils::RecentActions(QStringLiteral("\n"));
    // The ring is listed by slot and not by age, so the two newest actions come before action 2,
    // the oldest one left.
    EXPECT_TRUE(ring.startsWith(QStringLiteral("00101 x101\n00102 x102\n00002 x2"))) << ring.left(40).toStdString();
    EXPECT_FALSE(ring.contains(QStringLiteral("00001 x1\n")));
    LogFileUtils::resetRecentActions();
}
