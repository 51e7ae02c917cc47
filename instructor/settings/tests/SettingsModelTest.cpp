// The settings window's rules without widgets: what bound controls show for stored values,
// the lists' rows and mappings, the Set buttons' checks and frequency decision, and the apply
// steps over a real settings store on disk.
#include "instructor/settings/SettingsModel.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsModel;

TEST(SettingsModel, BoundControlsShowTheStoredOrDefaultValue)
{
    const RadioGroup *frequency = radioGroup("Frequency1");
    ASSERT_TRUE(frequency);
    ASSERT_EQ(frequency->buttons.size(), 4u);
    EXPECT_EQ(frequency->buttons[2].value, "C");
    const RadioGroup *cms = radioGroup("CMS");
    ASSERT_TRUE(cms);
    EXPECT_EQ(cms->buttons[2].index, 46);
    EXPECT_EQ(cms->buttons[2].value, "BB80");
    EXPECT_EQ(cms->buttons[6].value, "SAKAI");
    EXPECT_EQ(radioGroup("ChartType")->defaultValue, "1");
    EXPECT_EQ(boundField("txtTimer")->defaultValue, "01:45");
    EXPECT_EQ(boundField("DictionaryEditField1")->key, "ParticipationPoints");
    EXPECT_EQ(boundField("txtTrans"), nullptr);

    fw::Dictionary dict{{"Frequency1", "c"}, {"CMS", "BB73"}, {"ParticipationPoints", ""}, {"NumSig", 3}};
    struct Case { const char *key, *def, *value; bool selected; };
    for (const Case &c : {Case{"Frequency1", "A", "C", true}, Case{"Frequency1", "A", "A", false},
                          Case{"Frequency2", "A", "A", true}, Case{"CMS", "General", "BB80", false},
                          Case{"CMS", "General", "General", false}, Case{"ShowGrid", "False", "false", true}})
        EXPECT_EQ(radioSelected(&dict, c.key, c.def, c.value), c.selected) << c.key << " " << c.value;
    EXPECT_FALSE(radioSelected(&dict, "Frequency1", "A", " C"));
    EXPECT_EQ(fieldText(&dict, "ParticipationPoints", "1"), "");
    EXPECT_EQ(fieldText(&dict, "NumSig", "1"), "3");
    EXPECT_EQ(fieldText(&dict, "Timer", "01:45"), "01:45");
    EXPECT_EQ(fieldText(nullptr, "NumSig", "1"), "1");
}

TEST(SettingsModel, ListsAndMappings)
{
    const QStringList timer = pollingTimerRows();
    ASSERT_EQ(timer.size(), 16);
    EXPECT_EQ(timer[2], "00:45");
    EXPECT_EQ(timer[6], "01:45");
    EXPECT_EQ(timer.last(), "04:00");
    EXPECT_EQ(cmsVersionRows().size(), 6);

    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(participationRow(participationCode(row)), row);
        EXPECT_EQ(frequencyAlertRow(frequencyAlertCode(row)), row);
    }
    EXPECT_EQ(participationRow("1"), 2);
    EXPECT_EQ(participationRow("7"), 0);
    EXPECT_EQ(participationRow(""), 0);
    EXPECT_EQ(frequencyAlertRow("5"), std::nullopt);
    EXPECT_EQ(frequencyAlertRow("-1"), 4);

    const auto bb = blackboardVersion(" bb73 ");
    ASSERT_TRUE(bb);
    EXPECT_EQ(bb->row, 2);
    EXPECT_EQ(bb->code, "BB73");
    EXPECT_EQ(blackboardVersion("web ct v")->code, "Web CT V");
    EXPECT_FALSE(blackboardVersion("Moodle"));
    EXPECT_EQ(blackboardCode(0), "");

    EXPECT_EQ(shownCourseName(QString(70, 'x')), QString(70, 'x'));
    EXPECT_EQ(shownCourseName(QString(71, 'x')), QString(70, 'x') + "...");

    // Stored positions: no row for empty or non-numbers; others kept within the list.
    struct Pos { const char *text; std::optional<int> row; };
    for (const Pos &p : {Pos{"3", 3}, Pos{" 3 ", 3}, Pos{"abc", std::nullopt}, Pos{"", std::nullopt},
                         Pos{"20", 7}, Pos{"-2", 0}, Pos{"2.7", 2}, Pos{"1e1", 7}})
        EXPECT_EQ(storedPosition(p.text, 8), p.row) << p.text;
    EXPECT_EQ(positionToStore(-1), std::nullopt);
    EXPECT_EQ(positionToStore(2), "2");

    EXPECT_EQ(advanceSettingsRow(fw::Variant("2")), 2);
    EXPECT_EQ(advanceSettingsRow(fw::Variant("7")), 3);
    EXPECT_EQ(advanceSettingsRow(fw::Variant("x")), 0);
    EXPECT_EQ(advanceSettingsRow(fw::Variant()), 0);
}

TEST(SettingsModel, SyncProgramNeedsBothFiles)
{
    fw::testing::TempDir dir;
    const fw::FolderItem folder(dir.path());
    EXPECT_FALSE(syncProgramPresent(folder));
    dir.write("Pontivo", "#!/bin/sh\n");
    EXPECT_FALSE(syncProgramPresent(folder));
    dir.write("Pontivo.xml", "<x/>");
    EXPECT_TRUE(syncProgramPresent(folder));
    EXPECT_FALSE(syncProgramPresent(fw::FolderItem(dir.file("Pontivo.xml"))));
}

TEST(SettingsModel, ChecksAndFrequencyDecision)
{
    const QString valid = QStringLiteral("00000000");
    struct Case { Button button; const char *remote; bool bb; int version; const char *focus; };
    for (const Case &c : {Case{Button::SetForCourse, "", false, 0, nullptr},
                          Case{Button::SetForCourse, "  ", false, 0, "txtPref8"},
                          Case{Button::SetForCourse, "zz", true, 0, "txtPref8"},
                          Case{Button::SetForCourse, "00000000", true, 0, "pCmsOptions"},
                          Case{Button::SetForCourse, "00000000", true, 2, nullptr},
                          Case{Button::SetForSession, "", true, 0, nullptr},
                          Case{Button::SetForSession, "bad", false, 0, "txtPref8"},
                          Case{Button::Cancel, "bad", true, 0, nullptr}}) {
        const auto failure = checkBeforeApply(c.button, c.remote, c.bb, c.version);
        EXPECT_EQ(failure.has_value(), c.focus != nullptr) << c.remote << " " << int(c.button);
        if (failure && c.focus) {
            EXPECT_EQ(failure->focus, c.focus);
            EXPECT_EQ(failure->message, QLatin1String(c.focus == QLatin1String("txtPref8") ? InvalidRemoteMessage
                                                                                           : BlackboardVersionMessage));
        }
    }
    EXPECT_EQ(frequencyAction(true, "AC", "AB", false), FrequencyAction::Search);
    EXPECT_EQ(frequencyAction(true, "AB", "ab", false), FrequencyAction::None);
    EXPECT_EQ(frequencyAction(true, "AC", "AB", true), FrequencyAction::None);
    EXPECT_EQ(frequencyAction(false, "AC", "AB", false), FrequencyAction::ResetBase);
    EXPECT_EQ(frequencyAction(false, "AB", "AB", false), FrequencyAction::None);
    EXPECT_TRUE(baseFoundExplanation().contains("\r\nWould you like"));
}

class ApplyTest : public ::testing::Test
{
protected:
    fw::testing::TempDir dir;
    fw::FolderItem config{dir.file("SessionData/Config.csv")};
    std::unique_ptr<SettingsStore> store;

    void SetUp() override
    {
        dir.write("SessionData/Config.csv", "\"CMS\",\"Moodle\"\r\n\"NumSig\",\"3\"\r\n\"Frequency1\",\"A\"\r\n");
        store = std::make_unique<SettingsStore>(Preferences::SettingsProfile::instructor([] { return QStringLiteral("Bio"); }),
                                                [this] { return config; });
    }
    QByteArray file() const { return dir.read("SessionData/Config.csv"); }
    ApplyInput input(Button button)
    {
        ApplyInput in;
        in.button = button;
        in.cmsAtOpening = "MOODLE";
        in.generalChosen = false;
        in.cancelCopy = store->PrefsDictionary();
        in.controls.transparencyText = "Medium";
        in.controls.autoAdvance = true;
        in.controls.registrationLast = true;
        in.controls.sessionPoints = false;
        return in;
    }
};

TEST_F(ApplyTest, SetForCourseWritesEverythingAndReadsItBack)
{
    const ApplyInput in = input(Button::SetForCourse);
    store->PrefsDictionary().setValue("NumSig", "5"); // a bound control's edit
    const ApplyResult result = apply(*store, in);
    EXPECT_TRUE(result.closed);
    const QByteArray bytes = file();
    for (const char *line : {"\"NumSig\",\"5\"", "\"Transparency\",\"MEDIUM\"", "\"AutoAdvanceCheck\",\"True\"",
                             "\"CLASSREGISTRATIONLast\",True\r\n", "\"ShowStandardDeviation\",\"FALSE\""})
        EXPECT_TRUE(bytes.contains(line)) << line << "\n" << bytes.constData();
    EXPECT_EQ(store->PrefsString("NumSig"), "5");
    EXPECT_EQ(store->PrefsString("SessionPoints").toUpper(), "SUM");
    EXPECT_FALSE(store->DontSavePrefs);
}

TEST_F(ApplyTest, SetForSessionHoldsAndCancelRestores)
{
    const QByteArray before = file();
    ApplyInput in = input(Button::SetForSession);
    store->PrefsDictionary().setValue("NumSig", "5");
    store->PrefsDictionary().setValue("ParticipationRequirement", "2");
    const ApplyResult session = apply(*store, in);
    EXPECT_EQ(file(), before);
    EXPECT_EQ(store->PrefsString("Transparency"), "MEDIUM");
    EXPECT_EQ(session.participationRequirement, 2);
    EXPECT_EQ(session.participationPoints, 1);
    EXPECT_FALSE(store->DontSavePrefs);

    // Cancel: the copy comes back, CMS as it was at opening; the unbound controls are not stored.
    ApplyInput cancel = input(Button::Cancel);
    store->PrefsDictionary().setValue("NumSig", "7");
    store->PrefsDictionary().setValue("CMS", "General"); // a version left open
    cancel.controls.transparencyText = "High";
    apply(*store, cancel);
    EXPECT_EQ(store->PrefsString("NumSig"), "5");
    EXPECT_EQ(store->PrefsString("Transparency"), "MEDIUM");
    EXPECT_EQ(store->PrefsString("CMS").toUpper(), "MOODLE");
    EXPECT_TRUE(file().contains("\"CMS\",\"MOODLE\""));
    EXPECT_FALSE(file().contains("NumSig\",\"7"));
}

TEST_F(ApplyTest, FailedWriteKeepsTheWindowAndTheEdits)
{
    store->PrefsDictionary().setValue("NumSig", "6");
    const ApplyInput in = input(Button::SetForCourse);
    fw::ScopedIoFault fault(config, fw::IoFault::Write);
    const ApplyResult result = apply(*store, in);
    EXPECT_FALSE(result.closed);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(store->PrefsString("NumSig"), "6");
    EXPECT_EQ(store->PrefsString("Transparency"), "MEDIUM");
}

// The "Edit" button follows the name: 12 pixels a character from the label's left, at most 600.
TEST(SettingsModel, CourseNameRowFollowsTheShownName)
{
    const struct { int characters, editLeft, labelWidth; } cases[] = {
        {3, 175, 26}, {38, 595, 446}, {39, 600, 451}, {73, 600, 451}, {0, 139, 0},
    };
    for (const auto &c : cases) {
        const CourseNameRow row = courseNameRow(139, c.characters);
        EXPECT_EQ(row.editLeft, c.editLeft) << c.characters;
        EXPECT_EQ(row.labelWidth, c.labelWidth) << c.characters;
    }
    EXPECT_EQ(shownCourseName(QString(80, 'n')).size(), 73);
}

// Leaving the instructor-remote field: which leavings report the ID, and what the check leaves.
TEST(SettingsModel, RemoteIdCheckOnLeavingTheField)
{
    const struct {
        const char *text;
        std::int32_t now, tick;
        int key;
        bool cancel, reports;
        std::int32_t tickAfter;
        int keyAfter;
    } cases[] = {
        {"", 1000, 0, 0, false, false, 0, 0},             // empty is allowed
        {"  ", 1000, 0, 0, false, true, 1000, 0},         // blanks count as filled
        {"#1234567", 1000, 0, 0, false, true, 1000, 0},   // "#" and seven characters
        {"0a1b2c3d", 1000, 0, 0, false, false, 1000, 0},  // lower-case hex, matching check digits
        {"ZZ", 1000, 900, 0, false, false, 900, 0},       // within 2 seconds: no check
        {"ZZ", 1020, 900, 0, false, true, 1020, 0},       // 120 ticks later
        {"ZZ", 1000, 0, 13, false, false, 1000, 0},       // after Return: skipped once, mark cleared
        {"ZZ", 1000, 0, 65, true, false, 1000, 65},       // pointer over Cancel
    };
    for (const auto &c : cases) {
        std::int32_t tick = c.tick;
        int key = c.key;
        EXPECT_EQ(remoteIdCheckReports(QString::fromLatin1(c.text), c.now, tick, key, c.cancel), c.reports) << c.text << c.now;
        EXPECT_EQ(tick, c.tickAfter) << c.text << c.now;
        EXPECT_EQ(key, c.keyAfter) << c.text << c.now;
    }
}

} // namespace
