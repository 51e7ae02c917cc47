/*
 * Checks how settings read from an older file are brought up to date for two programs, the
 * gradebook and the instructor program. Each case goes from a short text through the settings
 * parser into a dictionary, is migrated there in place, and comes out as a small string naming the
 * kind and text of one value. Running the same text through both profiles shows where their rules
 * differ. A second table checks how timer values are turned into seconds.
 */
#include "common/base/Preferences.h"

#include <gtest/gtest.h>

using Preferences::SettingsProfile;
using Preferences::SettingsStore;
using fw::Variant;

namespace {

// Reads key-value lines (^ for a double quote) as the store does and migrates them.
fw::Dictionary migrate(const char *text, const SettingsProfile &profile)
{
    QString t = QString::fromUtf8(text);
    t.replace(QLatin1Char('^'), QLatin1Char('"'));
    // A bar stands for a line end, so one literal can hold several settings.
    t.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    fw::Dictionary d;
    // Parsing comes first because the migration works on keys and typed values, not on text; both
    // steps take their rules from the same profile.
    CSV::setCSVString(d, t, profile.dialect);
    SettingsStore::fixIncomingPrefs(d, profile);
    return d;
}

// "absent" for a missing key, else the value's kind letter and text: "i:2", "t:BB", "n:".
std::string show(const fw::Dictionary &d, const char *key)
{
    // Asked before the value is fetched, so that a missing key can be told from one that is
    // present with a nil value, shown as "n:".
    if (!d.hasKey(Variant(key)))
        return "absent";
    const Variant v = d.value(Variant(key));
    // The kind is part of the result because a number and a text can look alike: FrequencyAlert
    // stays the text "t:4", while ChartType becomes the number "i:0".
    const char *kind = v.type() == Variant::Type::Int32 ? "i:" : v.type() == Variant::Type::Text ? "t:"
                     : v.isNil()                         ? "n:"
                                                         : "o:";
    return kind + v.toText().toStdString();
}

struct Case
{
    const char *file;
    const char *key;
    const char *gradebook;
    const char *instructor;
};

} // namespace

TEST(SettingsMigration, BothProfiles)
{
    const SettingsProfile gb = SettingsProfile::gradebook();
    // The callback supplies the course name when the file has none or a blank one; its outer
    // spaces must be gone in the result.
    const SettingsProfile in = SettingsProfile::instructor([] { return QStringLiteral(" Chem 2 "); });
    // A file with just X stands for one where the key under test is missing. Old keys do not
    // override new ones: MaxPoints 10 becomes PerformanceMaxPoints 10 with SessionPoints Max, but
    // an existing 5 stays. A limit of -1 turns into Sum and is removed, unless SessionPoints is
    // already there. Order matters as well: the gradebook compares course system names before
    // trimming, so " webct vista 8 " is merely trimmed, while the instructor program recognises
    // it.
    const Case cases[] = {
        // Course management system names.
        {"^CMS^,^Blackboard^", "CMS", "t:BB", "t:BB"},
        {"^CMS^,^blackboard^", "CMS", "t:BB", "t:BB"},
        {"^CMS^,^WebCT Vista 8^", "CMS", "t:Web CT V", "t:Web CT V"},
        {"^CMS^,^ webct vista 8 ^", "CMS", "t:webct vista 8", "t:Web CT V"},
        {"^CMS^,^Web CT CE 6.1^", "CMS", "t:Web CT CE 4.1", "t:Web CT CE 4.1"},
        {"^CMS^,^sakai^", "CMS", "t:SAKAI", "t:SAKAI"},
        {"^CMS^,^BB^", "CMS", "t:BB", "t:BB"},
        {"^CMS^,^Moodle^", "CMS", "t:Moodle", "t:Moodle"},
        {"^X^,1", "CMS", "absent", "absent"},
        // The course's name (the instructor program knows it).
        {"^X^,1", "CourseName", "absent", "t:Chem 2"},
        {"^CourseName^,^  ^", "CourseName", "t:", "t:Chem 2"},
        {"^CourseName^,^ Bio ^", "CourseName", "t:Bio", "t:Bio"},
        // The old point cap.
        {"^MaxPoints^,10", "PerformanceMaxPoints", "i:10", "i:10"},
        {"^MaxPoints^,10", "SessionPoints", "t:Max", "t:Max"},
        {"^MaxPoints^,10", "MaxPoints", "absent", "absent"},
        {"^MaxPoints^,10|^PerformanceMaxPoints^,5", "PerformanceMaxPoints", "i:5", "i:5"},
        {"^MaxPoints^,^abc^", "PerformanceMaxPoints", "absent", "absent"},
        // The point limit.
        {"^PerformanceMaxPoints^,-1", "SessionPoints", "t:Sum", "t:Sum"},
        {"^PerformanceMaxPoints^,-1", "PerformanceMaxPoints", "absent", "absent"},
        {"^X^,1", "SessionPoints", "t:Sum", "t:Sum"},
        {"^SessionPoints^,^Max^", "SessionPoints", "t:Max", "t:Max"},
        {"^SessionPoints^,^Sum^|^PerformanceMaxPoints^,-1", "PerformanceMaxPoints", "i:-1", "i:-1"},
        // Words to numbers, and the instructor program's defaults.
        {"^ParticipationRequirement^,^Lenient^", "ParticipationRequirement", "i:2", "i:2"},
        {"^ParticipationRequirement^,^strict^", "ParticipationRequirement", "i:0", "i:0"},
        {"^ParticipationRequirement^,1", "ParticipationRequirement", "i:1", "i:1"},
        {"^X^,1", "ParticipationRequirement", "absent", "i:1"},
        {"^ChartType^,^Pie^", "ChartType", "i:0", "i:0"},
        {"^ChartType^,^PlainHistogram^", "ChartType", "i:2", "i:2"},
        {"^X^,1", "ChartType", "absent", "i:1"},
        {"^FrequencyAlert^,^4^", "FrequencyAlert", "t:4", "t:-1"},
        {"^FrequencyAlert^,^5^", "FrequencyAlert", "t:5", "t:5"},
        // The old countdown key (the gradebook's step).
        {"^countDown^,30", "Timer", "i:30", "absent"},
        {"^countDown^,30", "TimerMode", "t:Down", "absent"},
        {"^countDown^,30", "countDown", "absent", "i:30"},
        {"^countDown^,30|^TimerMode^,^Up^", "Timer", "absent", "absent"},
        {"^countDown^,30|^TimerMode^,^Up^", "TimerMode", "t:Up", "t:Up"},
        // The timer mode: the gradebook derives it whenever "Timer" is present, the
        // instructor program when it is absent; a minutes-and-seconds text counts.
        {"^Timer^,0|^TimerMode^,^Down^", "TimerMode", "t:Up", "t:Down"},
        {"^Timer^,^01:30^", "TimerMode", "t:Down", "t:Down"},
        {"^Timer^,^00:00^", "TimerMode", "t:Up", "t:Up"},
        {"^Timer^,^^", "TimerMode", "t:Up", "t:Up"},
        {"^Timer^,^FALSE^", "TimerMode", "t:Up", "t:Up"},
        {"^Timer^,^00:30^|^TimerMode^,^Up^", "TimerMode", "t:Down", "t:Up"},
        {"^X^,1", "TimerMode", "absent", "absent"},
        // Texts are trimmed last.
        {"^Name^,^  Dr. X  ^", "Name", "t:Dr. X", "t:Dr. X"},
        {"^N^,NULL", "N", "n:", "n:"},
    };
    for (const Case &c : cases) {
        // Every check migrates the text afresh, so neither profile sees changes made by the other.
        EXPECT_EQ(show(migrate(c.file, gb), c.key), c.gradebook) << "gradebook: " << c.file << " " << c.key;
        EXPECT_EQ(show(migrate(c.file, in), c.key), c.instructor) << "instructor: " << c.file << " " << c.key;
    }
}

TEST(SettingsMigration, TimerLengths)
{
    struct T
    {
        Variant value;
        double seconds;
    };
    // With a colon the value is minutes times 60 plus seconds, and the minutes may have a fraction
    // or a sign: 1.5:10 is 90 + 10 = 100, and -1:30 is -60 + 30 = -30. Negative seconds count as
    // nothing, so 1:-5 is 60 and not 55. Without a colon the number is already in seconds, and
    // false or nil gives 0.
    const T cases[] = {
        {Variant("1:30"), 90},   {Variant("0:45"), 45},  {Variant("02:00"), 120}, {Variant("90"), 90},
        {Variant(30), 30},       {Variant("1.5:10"), 100}, {Variant("1:-5"), 60}, {Variant("-1:30"), -30},
        {Variant("false"), 0},   {Variant(), 0},
    };
    for (const T &c : cases)
        EXPECT_EQ(SettingsStore::timerLengthSeconds(c.value), c.seconds) << c.value.toText().toStdString();
}
