#include "common/base/CourseFileLock.h"
#include "common/base/Preferences.h"

#include "framework/core/Text.h"
#include "framework/io/IoFault.h"
#include "framework/io/TextCodec.h"
#include "framework/testing/OtherProgramSave.h"
#include "framework/testing/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <random>
#include <gtest/gtest.h>

using Preferences::SettingsProfile;
using Preferences::SettingsStore;
using fw::Variant;

namespace {

// ^ stands for a double quote; lines are joined with CR LF.
QByteArray configText(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *line : lines) {
        QByteArray l(line);
        l.replace('^', '"');
        out += l + "\r\n";
    }
    return out;
}

class PreferencesTest : public ::testing::Test
{
protected:
    fw::testing::TempDir dir;
    QString configPath() const { return dir.file(QStringLiteral("SessionData/Config.csv")); }
    fw::FolderItem configFile() const { return fw::FolderItem(configPath()); }
    void writeConfig(const QByteArray &bytes) { dir.write(QStringLiteral("SessionData/Config.csv"), bytes); }
    QByteArray readConfig() const { return dir.read(QStringLiteral("SessionData/Config.csv")); }

    std::unique_ptr<SettingsStore> makeStore(SettingsProfile profile)
    {
        const fw::FolderItem file = configFile();
        return std::make_unique<SettingsStore>(std::move(profile), [file] { return file; });
    }
    std::unique_ptr<SettingsStore> gradebook() { return makeStore(SettingsProfile::gradebook()); }
    std::unique_ptr<SettingsStore> instructor()
    {
        return makeStore(SettingsProfile::instructor([] { return QStringLiteral("Physics 101"); }));
    }
};

} // namespace

TEST_F(PreferencesTest, MissingFileReadsDefaultsAndIsNotCreated)
{
    auto s = gradebook();
    EXPECT_EQ(s->PrefsValue(QStringLiteral("CMS"), Variant("General")).toText(), QStringLiteral("General"));
    EXPECT_EQ(s->PrefsValue(QStringLiteral("SessionPoints"), Variant("Max")).toText(), QStringLiteral("Sum"));
    EXPECT_EQ(s->loadState(), SettingsStore::LoadState::Loaded);
    EXPECT_FALSE(QFileInfo::exists(configPath()));
    // The first save creates the file, folders included.
    EXPECT_TRUE(s->PrefsSave());
    EXPECT_TRUE(QFileInfo::exists(configPath()));
}

TEST_F(PreferencesTest, TypesFromTheFile)
{
    writeConfig(configText({"^ChartType^,1", "^CMS^,^BB^", "^Dup^,1", "^DUP^,2", "^Nil^,NULL", "onlykey"}));
    auto s = gradebook();
    EXPECT_EQ(s->PrefsValue(QStringLiteral("ChartType"), Variant("x")).type(), Variant::Type::Int32);
    EXPECT_EQ(s->PrefsValue(QStringLiteral("cms"), Variant()).toText(), QStringLiteral("BB"));
    EXPECT_EQ(s->PrefsValue(QStringLiteral("Dup"), Variant()).toInt32(), 2);
    EXPECT_TRUE(s->PrefsValue(QStringLiteral("Nil"), Variant("default")).isNil());
    EXPECT_EQ(s->PrefsString(QStringLiteral("Absent")), QString());
    EXPECT_FALSE(s->PrefsDictionary().hasKey(Variant("onlykey")));
}

TEST_F(PreferencesTest, GradebookWholeSaveWritesBothFormsOfTheMemoryOnlySettings)
{
    writeConfig(configText({"^CourseName^,^Bio^", "^Timer^,0"}));
    auto s = gradebook();
    s->PrefsSetValue(QStringLiteral("ShowSessionSummaryHelp"), Variant("False"));
    ASSERT_TRUE(s->PrefsSave());
    const QByteArray file = readConfig();
    EXPECT_TRUE(file.contains("\"ShowSessionSummaryHelp\",\"False\"\r\n"));
    EXPECT_TRUE(file.contains("\"PerformanceMaxPoints\",-1\r\n"));
    EXPECT_TRUE(file.contains("\"Timer\",0\r\n"));
    EXPECT_TRUE(file.contains("\"SessionPoints\",\"Sum\"\r\n"));
    EXPECT_TRUE(file.contains("\"TimerMode\",\"Up\"\r\n"));
    // Memory is as before the save.
    EXPECT_FALSE(s->PrefsDictionary().hasKey(Variant("PerformanceMaxPoints")));
}

TEST_F(PreferencesTest, MaxAndDownReadBackTheSame)
{
    // "Max" without a positive cap and "Down" without a "Timer" used to come back as "Sum"
    // and as nothing after a save.
    writeConfig(configText({"^SessionPoints^,^Max^", "^TimerMode^,^Down^"}));
    {
        auto s = gradebook();
        EXPECT_EQ(s->PrefsString(QStringLiteral("SessionPoints")), QStringLiteral("Max"));
        s->PrefsSetValue(QStringLiteral("ShowSessionSummaryHelp"), Variant("False"));
        ASSERT_TRUE(s->PrefsSave());
        EXPECT_EQ(s->PrefsString(QStringLiteral("SessionPoints")), QStringLiteral("Max"));
    }
    for (SettingsProfile profile : {SettingsProfile::gradebook(), SettingsProfile::instructor()}) {
        auto s = makeStore(profile);
        EXPECT_EQ(s->PrefsString(QStringLiteral("SessionPoints")), QStringLiteral("Max"));
        EXPECT_EQ(s->PrefsString(QStringLiteral("TimerMode")), QStringLiteral("Down"));
    }
}

TEST_F(PreferencesTest, SaveThenLoadGivesTheSameSettings)
{
    writeConfig(configText({"^CMS^,^Moodle^", "^ChartType^,2", "^PerformanceMaxPoints^,10",
                            "^Timer^,^01:30^", "^Rate^,2.5", "^Stamp^,2012-03-05 14:07:09"}));
    auto s = gradebook();
    s->PrefsSetValue(QStringLiteral("Quote"), Variant(QStringLiteral("a \"b\", c")));
    s->PrefsSetValue(QStringLiteral("Lines"), Variant(QStringLiteral("one\r\n\"Inject\",1\ntwo")));
    ASSERT_TRUE(s->PrefsSave());
    fw::Dictionary before = s->PrefsDictionary();
    auto again = gradebook();
    const fw::Dictionary &after = again->PrefsDictionary();
    EXPECT_EQ(after.count(), before.count());
    for (qsizetype i = 0; i < before.count(); ++i) {
        EXPECT_EQ(after.value(before.key(i)).type(), before.valueAt(i).type()) << before.key(i).toText().toStdString();
        EXPECT_TRUE(after.value(before.key(i)) == before.valueAt(i)) << before.key(i).toText().toStdString();
    }
    EXPECT_FALSE(after.hasKey(Variant("Inject")));
    EXPECT_EQ(after.value(Variant("TimerMode")).toText(), QStringLiteral("Down"));
    EXPECT_EQ(after.value(Variant("SessionPoints")).toText(), QStringLiteral("Max"));
}

TEST_F(PreferencesTest, WholeSaveKeepsWhatAnotherProgramWroteMeanwhile)
{
    writeConfig(configText({"^CourseName^,^Bio^", "^Frequency1^,^A^", "^Old^,1", "^PerformanceMaxPoints^,-1"}));
    auto s = instructor();
    s->PrefsDictionary(); // loaded
    // Another program rewrites the file.
    writeConfig(configText({"^CourseName^,^Biology^", "^Frequency1^,^A^", "^Old^,1",
                            "^EnableWebVoting^,^TRUE^", "^PerformanceMaxPoints^,-1"}));
    s->PrefsSetValue(QStringLiteral("Frequency1"), Variant("B"));
    s->PrefsDictionary().remove(Variant("Old"));
    ASSERT_TRUE(s->PrefsSave());
    auto check = makeStore(SettingsProfile::instructor());
    EXPECT_EQ(check->PrefsString(QStringLiteral("CourseName")), QStringLiteral("Biology"));
    EXPECT_EQ(check->PrefsString(QStringLiteral("EnableWebVoting")), QStringLiteral("TRUE"));
    EXPECT_EQ(check->PrefsString(QStringLiteral("Frequency1")), QStringLiteral("B"));
    EXPECT_FALSE(check->PrefsDictionary().hasKey(Variant("Old")));
    // The migration's own results reach the file too.
    EXPECT_TRUE(readConfig().contains("\"ChartType\",1\r\n"));
    EXPECT_TRUE(readConfig().contains("\"SessionPoints\",\"Sum\""));
}

// Another program's save in another process at the same moment: each waits for the other's
// reading and write, and both keys are in the file.
TEST_F(PreferencesTest, TwoWholeSavesAtOnceInTwoProcessesLoseNeither)
{
    writeConfig(configText({"^CourseName^,^Bio^"}));
    auto s = gradebook();
    s->PrefsSetValue(QStringLiteral("Frequency1"), Variant("B"));
    fw::testing::OtherProgramSave other(CourseFileLock::courseFolderOf(configFile()), configFile(),
                                        "\"EnableWebVoting\",\"TRUE\"\r\n");
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(s->PrefsSave());
    ASSERT_TRUE(other.finished());
    auto check = gradebook();
    EXPECT_EQ(check->PrefsString(QStringLiteral("EnableWebVoting")), QStringLiteral("TRUE"));
    EXPECT_EQ(check->PrefsString(QStringLiteral("Frequency1")), QStringLiteral("B"));
    EXPECT_EQ(check->PrefsString(QStringLiteral("CourseName")), QStringLiteral("Bio"));
}

TEST_F(PreferencesTest, UnreadableFileIsNeverWrittenBack)
{
    // A folder where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(configPath()));
    QStringList failures;
    SettingsProfile profile = SettingsProfile::instructor();
    profile.reportFailure = [&](const QString &m) { failures << m; };
    auto s = makeStore(profile);
    EXPECT_EQ(s->PrefsValue(QStringLiteral("CMS"), Variant("General")).toText(), QStringLiteral("General"));
    EXPECT_EQ(s->loadState(), SettingsStore::LoadState::LoadFailed);
    s->PrefsSetValue(QStringLiteral("A"), Variant(1));
    EXPECT_FALSE(s->PrefsSave());
    EXPECT_FALSE(s->PrefsSaveSingleValue(QStringLiteral("B"), Variant(2)));
    EXPECT_FALSE(s->PrefsSaveSingleValue(QStringLiteral("B"), Variant(3)));
    EXPECT_TRUE(QFileInfo(configPath()).isDir());
    EXPECT_FALSE(s->lastError().isEmpty());
    // Told once per run of the same failure (the second "B" repeats the first).
    EXPECT_EQ(failures.size(), 2);
    EXPECT_FALSE(s->PrefsSave());
    EXPECT_FALSE(s->PrefsSave());
    EXPECT_EQ(failures.size(), 3);
}

TEST_F(PreferencesTest, OnlyAMissingFileReadsAsEmpty)
{
    // "SessionData" is a file, so Config.csv cannot even be looked at: that is a failed read,
    // not a course without settings, and nothing may be written on the strength of it.
    dir.write(QStringLiteral("SessionData"), QByteArray("not a folder"));
    auto s = gradebook();
    EXPECT_EQ(s->PrefsValue(QStringLiteral("CMS"), Variant("General")).toText(), QStringLiteral("General"));
    EXPECT_EQ(s->loadState(), SettingsStore::LoadState::LoadFailed);
    EXPECT_FALSE(s->PrefsSave());
    EXPECT_EQ(dir.read(QStringLiteral("SessionData")), QByteArray("not a folder"));
}

TEST_F(PreferencesTest, SaveAfterAFailedReReadOrWriteLeavesTheFileWhole)
{
    writeConfig(configText({"^CMS^,^BB^", "^Kept^,1"}));
    auto s = gradebook();
    s->PrefsSetValue(QStringLiteral("CMS"), Variant("D2L"));
    const QByteArray original = readConfig();
    {
        // The file went unreadable after the load: nothing may be written on a partial view.
        fw::ScopedIoFault fault(configFile(), fw::IoFault::Read, EIO);
        EXPECT_FALSE(s->PrefsSave());
        EXPECT_FALSE(s->PrefsSaveSingleValue(QStringLiteral("Other"), Variant(2)));
    }
    EXPECT_EQ(readConfig(), original);
    {
        fw::ScopedIoFault fault(configFile(), fw::IoFault::Write);
        EXPECT_FALSE(s->PrefsSave());
    }
    EXPECT_EQ(readConfig(), original);
    // Once the file can be written again, the change goes in and the rest stays.
    ASSERT_TRUE(s->PrefsSave());
    EXPECT_TRUE(readConfig().contains("\"CMS\",\"D2L\"\r\n"));
    EXPECT_TRUE(readConfig().contains("\"Kept\",1\r\n"));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("SessionData"))).entryList(QDir::Files), QStringList{"Config.csv"});
}

TEST_F(PreferencesTest, NoCourseFolderAnswersDefaults)
{
    SettingsStore s(SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
    EXPECT_EQ(s.PrefsValue(QStringLiteral("CMS"), Variant("General")).toText(), QStringLiteral("General"));
    EXPECT_FALSE(s.PrefsSave());
}

TEST_F(PreferencesTest, SingleValueSave)
{
    writeConfig(configText({"^EnableWebVoting^,^TRUE^", "^MaxPoints^,10", "^Kept^,1"}));
    auto s = instructor();
    const QByteArray original = readConfig();

    // Equal value (case-blind): nothing is written.
    EXPECT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("EnableWebVoting"), Variant("true")));
    EXPECT_EQ(readConfig(), original);

    // A value only set in memory stays out of the file; the saved key goes in; the file's
    // unmigrated content is kept.
    s->PrefsSetValue(QStringLiteral("MemoryOnly"), Variant(5));
    EXPECT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("WinLeft"), Variant(40)));
    QByteArray file = readConfig();
    EXPECT_TRUE(file.contains("\"WinLeft\",40\r\n"));
    EXPECT_TRUE(file.contains("\"MaxPoints\",10\r\n"));
    EXPECT_FALSE(file.contains("MemoryOnly"));

    // Compared with memory, not with the file.
    EXPECT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("MemoryOnly"), Variant(5)));
    EXPECT_FALSE(readConfig().contains("MemoryOnly"));

    // While suppressed: memory only; a later whole save writes it.
    s->DontSavePrefs = true;
    EXPECT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("Suppressed"), Variant("x")));
    EXPECT_FALSE(readConfig().contains("Suppressed"));
    s->DontSavePrefs = false;
    ASSERT_TRUE(s->PrefsSave());
    file = readConfig();
    EXPECT_TRUE(file.contains("\"Suppressed\",\"x\""));
    EXPECT_TRUE(file.contains("\"MemoryOnly\",5"));
    EXPECT_FALSE(file.contains("\"MaxPoints\""));
}

TEST_F(PreferencesTest, SingleValueIntoAnotherCoursesFileLeavesTheCacheAlone)
{
    writeConfig(configText({"^EnableWebVoting^,^TRUE^"}));
    dir.write(QStringLiteral("Other/SessionData/Config.csv"), configText({"^EnableWebVoting^,^TRUE^", "^X^,1"}));
    auto s = instructor();
    const fw::FolderItem other(dir.file(QStringLiteral("Other/SessionData/Config.csv")));
    ASSERT_TRUE(s->PrefsSaveSingleValueGivenFile(QStringLiteral("EnableWebVoting"), Variant("FALSE"), other));
    EXPECT_EQ(s->PrefsString(QStringLiteral("EnableWebVoting")), QStringLiteral("TRUE"));
    const QByteArray otherBytes = dir.read(QStringLiteral("Other/SessionData/Config.csv"));
    EXPECT_EQ(otherBytes, configText({"^EnableWebVoting^,^FALSE^", "^X^,1"}));
    // The current course's own file: the cache follows.
    ASSERT_TRUE(s->PrefsSaveSingleValueGivenFile(QStringLiteral("ShowQuestionListAlert"), Variant("False"),
                                                 configFile()));
    EXPECT_EQ(s->PrefsString(QStringLiteral("ShowQuestionListAlert")), QStringLiteral("False"));
}

TEST_F(PreferencesTest, InstructorWholeSaveForms)
{
    writeConfig(configText({"^SessionPoints^,^SUM^", "^PerformanceMaxPoints^,7", "^TimerMode^,^up^",
                            "^Timer^,^00:30^"}));
    auto s = instructor();
    s->PrefsSetValue(QStringLiteral("Touched"), Variant(1));
    ASSERT_TRUE(s->PrefsSave());
    const QByteArray file = readConfig();
    EXPECT_TRUE(file.contains("\"PerformanceMaxPoints\",-1\r\n"));
    EXPECT_TRUE(file.contains("\"Timer\",\"\"\r\n"));
    EXPECT_EQ(s->PrefsValue(QStringLiteral("PerformanceMaxPoints"), Variant()).toInt32(), 7);
}

TEST_F(PreferencesTest, CourseChangeReloads)
{
    fw::FolderItem current = configFile();
    SettingsStore s(SettingsProfile::instructor(), [&] { return current; });
    writeConfig(configText({"^CMS^,^BB^"}));
    dir.write(QStringLiteral("B/SessionData/Config.csv"), configText({"^CMS^,^SAKAI^"}));
    EXPECT_EQ(s.PrefsString(QStringLiteral("CMS")), QStringLiteral("BB"));
    s.PrefsSetValue(QStringLiteral("Welcome"), Variant("only A's, in memory"));
    // Another course open: its file is read at the next use, and A's cache never reaches it.
    current = fw::FolderItem(dir.file(QStringLiteral("B/SessionData/Config.csv")));
    EXPECT_EQ(s.PrefsString(QStringLiteral("CMS")), QStringLiteral("SAKAI"));
    EXPECT_EQ(s.PrefsString(QStringLiteral("Welcome")), QString());
    EXPECT_TRUE(s.PrefsSaveSingleValue(QStringLiteral("CourseName"), Variant("B")));
    EXPECT_FALSE(dir.read(QStringLiteral("B/SessionData/Config.csv")).contains("BB"));
    EXPECT_FALSE(readConfig().contains("CourseName"));
    s.PrefsClose();
    EXPECT_EQ(s.PrefsString(QStringLiteral("CMS")), QStringLiteral("SAKAI"));
}

TEST_F(PreferencesTest, ProgramStoreModuleFunctions)
{
    writeConfig(configText({"^CMS^,^BB^"}));
    const fw::FolderItem file = configFile();
    Preferences::configure(SettingsProfile::gradebook(), [file] { return file; });
    EXPECT_EQ(Preferences::PrefsString(QStringLiteral("CMS")), QStringLiteral("BB"));
    Preferences::PrefsSetValue(QStringLiteral("CMS"), Variant("D2L"));
    EXPECT_TRUE(Preferences::PrefsSave());
    EXPECT_TRUE(readConfig().contains("\"CMS\",\"D2L\""));
    Preferences::configure(SettingsProfile::gradebook(), {});
}

namespace {

// The file's own entries, unmigrated.
fw::Dictionary rawSettings(const QByteArray &bytes)
{
    fw::Dictionary d;
    CSV::setCSVString(d, QString::fromUtf8(bytes), SettingsProfile::instructor().dialect);
    return d;
}

} // namespace

TEST_F(PreferencesTest, SecondWholeSaveWritesTheValuesChangedBack)
{
    writeConfig(configText({"^SessionPoints^,^Max^", "^PerformanceMaxPoints^,5", "^TimerMode^,^Down^",
                            "^Timer^,^00:30^"}));
    auto s = instructor();
    s->PrefsSetValue(QStringLiteral("SessionPoints"), Variant("Sum"));
    s->PrefsSetValue(QStringLiteral("TimerMode"), Variant("Up"));
    ASSERT_TRUE(s->PrefsSave());
    s->PrefsSetValue(QStringLiteral("SessionPoints"), Variant("Max"));
    s->PrefsSetValue(QStringLiteral("TimerMode"), Variant("Down"));
    ASSERT_TRUE(s->PrefsSave());
    const fw::Dictionary file = rawSettings(readConfig());
    EXPECT_EQ(file.value(Variant("PerformanceMaxPoints")).toInt32(), 5);
    EXPECT_EQ(file.value(Variant("Timer")).toText(), QStringLiteral("00:30"));
    auto next = instructor();
    EXPECT_EQ(SettingsStore::timerLengthSeconds(next->PrefsValue(QStringLiteral("Timer"), Variant())), 30);
}

TEST_F(PreferencesTest, WholeSavesKeepTheFileEqualToMemoryForThisRunsKeys)
{
    // Random runs of changes, saves and another program's writes, checked against a model:
    // after every save the file holds memory's entry for each key this run changed (the
    // older forms of "Sum" and "Up" aside), and the other program's key as it wrote it.
    struct Choice
    {
        const char *key;
        std::vector<Variant> values; // nil: remove the key
    };
    const std::vector<Choice> choices = {
        {"SessionPoints", {Variant("Sum"), Variant("Max")}},
        {"TimerMode", {Variant("Up"), Variant("Down")}},
        {"PerformanceMaxPoints", {Variant(5), Variant(12), Variant()}},
        {"Timer", {Variant("00:30"), Variant("01:00"), Variant()}},
        {"Frequency1", {Variant("A"), Variant("B")}},
    };
    std::mt19937 random(20261217);
    for (int run = 0; run < 60; ++run) {
        writeConfig(configText({"^SessionPoints^,^Max^", "^PerformanceMaxPoints^,5", "^TimerMode^,^Down^",
                                "^Timer^,^00:30^", "^Frequency1^,^A^"}));
        for (const SettingsProfile &profile : {SettingsProfile::instructor(), SettingsProfile::gradebook()}) {
            auto s = makeStore(profile);
            const fw::Dictionary loaded = s->PrefsDictionary();
            fw::Dictionary changed; // the model's set of this run's keys
            QString foreign;
            for (int step = 0; step < 12; ++step) {
                const int op = int(random() % 4);
                if (op < 2) {
                    const Choice &c = choices[random() % choices.size()];
                    const Variant v = c.values[random() % c.values.size()];
                    if (v.isNil())
                        s->PrefsDictionary().remove(Variant(c.key));
                    else
                        s->PrefsSetValue(QString::fromLatin1(c.key), v);
                    continue;
                }
                if (op == 2) { // another program adds a key of its own
                    foreign = QString::number(random() % 1000);
                    fw::Dictionary other = rawSettings(readConfig());
                    other.setValue(Variant("Foreign"), Variant(foreign));
                    writeConfig(CSV::CSVString(other, profile.dialect).toUtf8());
                    continue;
                }
                ASSERT_TRUE(s->PrefsSave());
                const fw::Dictionary &memory = s->PrefsDictionary();
                for (const Choice &c : choices) {
                    const Variant k(c.key);
                    if (memory.hasKey(k) != loaded.hasKey(k)
                        || (memory.hasKey(k) && !(memory.value(k) == loaded.value(k))))
                        changed.setValue(k, Variant());
                }
                const fw::Dictionary file = rawSettings(readConfig());
                const bool sum = fw::equals(memory.value(Variant("SessionPoints")).toText(), QStringLiteral("Sum"));
                const bool up = fw::equals(memory.value(Variant("TimerMode")).toText(), QStringLiteral("Up"));
                for (qsizetype i = 0; i < changed.count(); ++i) {
                    const Variant k = changed.key(i);
                    const std::string name = k.toText().toStdString();
                    std::optional<Variant> expected;
                    if (fw::equals(k.toText(), QStringLiteral("PerformanceMaxPoints")) && sum)
                        expected = Variant(-1);
                    else if (fw::equals(k.toText(), QStringLiteral("Timer")) && up)
                        expected = profile.countUpTimerValue;
                    else if (memory.hasKey(k))
                        expected = memory.value(k);
                    ASSERT_EQ(file.hasKey(k), expected.has_value()) << "run " << run << " key " << name;
                    if (expected) {
                        EXPECT_TRUE(file.value(k) == *expected)
                            << "run " << run << " key " << name << ": " << file.value(k).toText().toStdString()
                            << " in the file, " << expected->toText().toStdString() << " expected";
                    }
                }
                if (!foreign.isEmpty()) {
                    EXPECT_EQ(file.value(Variant("Foreign")).toText(), foreign) << "run " << run;
                }
            }
        }
    }
}

TEST_F(PreferencesTest, WholeSaveDerivesNothingFromAFileThatChangedMeanwhile)
{
    // No cap at the load, so the point rule in memory is the derived "Sum"; another program
    // then sets a cap. The next whole save may not turn that cap into -1.
    for (const char *before : {"^CourseName^,^Bio^", "^PerformanceMaxPoints^,0"}) {
        writeConfig(configText({before}));
        auto s = instructor();
        EXPECT_EQ(s->PrefsString(QStringLiteral("SessionPoints")), QStringLiteral("Sum"));
        writeConfig(configText({before, "^PerformanceMaxPoints^,10"}));
        s->PrefsSetValue(QStringLiteral("Frequency1"), Variant("B"));
        ASSERT_TRUE(s->PrefsSave());
        auto check = instructor();
        EXPECT_EQ(check->PrefsValue(QStringLiteral("PerformanceMaxPoints"), Variant()).toInt32(), 10) << before;
        EXPECT_EQ(check->PrefsString(QStringLiteral("SessionPoints")), QStringLiteral("Max")) << before;
        EXPECT_EQ(check->PrefsString(QStringLiteral("Frequency1")), QStringLiteral("B"));
    }
}

TEST_F(PreferencesTest, FailedLoadAnswersTheCallersDefaultsAndNeverWrites)
{
    writeConfig(configText({"^CMS^,^BB^", "^PerformanceMaxPoints^,10"}));
    const QByteArray original = readConfig();
    auto s = instructor();
    {
        fw::ScopedIoFault fault(configFile(), fw::IoFault::Read, EIO);
        EXPECT_EQ(s->PrefsValue(QStringLiteral("ChartType"), Variant(7)).toInt32(), 7);
        EXPECT_EQ(s->PrefsValue(QStringLiteral("SessionPoints"), Variant("MAX")).toText(), QStringLiteral("MAX"));
        EXPECT_EQ(s->PrefsString(QStringLiteral("CourseName")), QString());
    }
    // The file reads again, but this run's view of it is still empty: saving it would put
    // the defaults over the teacher's settings.
    s->PrefsSetValue(QStringLiteral("Frequency1"), Variant("B"));
    EXPECT_FALSE(s->PrefsSave());
    EXPECT_FALSE(s->PrefsSaveSingleValue(QStringLiteral("WinLeft"), Variant(3)));
    EXPECT_EQ(readConfig(), original);
    // A reload reads it.
    s->PrefsRevert();
    EXPECT_EQ(s->PrefsString(QStringLiteral("CMS")), QStringLiteral("BB"));
    EXPECT_TRUE(s->PrefsSave());
}

// Raw bytes that a quote kept apart in the file stand side by side once read, where a save
// writes them as one character: a key and a value are read as the file will hold them, so
// that the next load gives the same settings back.
TEST_F(PreferencesTest, BytesAQuoteKeptApartReadAsTheyWillOnceSaved)
{
    const QString key = QStringLiteral("Jos\u00E9"), value = QStringLiteral("Caf\u00E9");
    for (const bool instructorProgram : {false, true}) {
        writeConfig(QByteArray("Jos\xC3\"\xA9\",Caf\xC3\"\xA9\"\r\n^CMS^,^BB^\r\n").replace('^', '"'));
        auto s = instructorProgram ? instructor() : gradebook();
        EXPECT_EQ(s->PrefsDictionary().value(Variant(key)).toText(), value) << instructorProgram;
        s->PrefsSetValue(QStringLiteral("CMS"), Variant("D2L"));
        ASSERT_TRUE(s->PrefsSave());
        auto again = instructorProgram ? instructor() : gradebook();
        EXPECT_EQ(again->PrefsDictionary().value(Variant(key)).toText(), value) << instructorProgram;
        EXPECT_EQ(readConfig().count("Jos\xC3\xA9"), 1) << instructorProgram;
    }
}

TEST_F(PreferencesTest, ByteOrderMarkIsNoPartOfTheFirstKey)
{
    writeConfig("\xEF\xBB\xBF" + configText({"^PerformanceMaxPoints^,10", "^CMS^,^BB^"}));
    auto s = instructor();
    EXPECT_EQ(s->PrefsValue(QStringLiteral("PerformanceMaxPoints"), Variant()).toInt32(), 10);
    EXPECT_EQ(s->PrefsString(QStringLiteral("SessionPoints")), QStringLiteral("Max"));
    s->PrefsSetValue(QStringLiteral("CMS"), Variant("D2L"));
    ASSERT_TRUE(s->PrefsSave());
    const QByteArray file = readConfig();
    EXPECT_FALSE(file.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(file.count("PerformanceMaxPoints"), 1);
}

TEST_F(PreferencesTest, EveryKindKeepsItsFormAndKindThroughAnyNumberOfSaves)
{
    // A single-value save marks its key as loaded; whole saves then write the file's own
    // value for it, read back afresh: it must be the kind that was written, however often
    // the file is saved, by either program, in this run or a later one.
    struct Case
    {
        Variant value;
        const char *line;
        Variant::Type kindOnReload;
    };
    const Case cases[] = {
        {Variant("Moodle"), "^K^,^Moodle^", Variant::Type::Text},
        {Variant("12"), "^K^,^12^", Variant::Type::Text},
        {Variant("True"), "^K^,^True^", Variant::Type::Text},
        {Variant(-7), "^K^,-7", Variant::Type::Int32},
        {Variant(std::int64_t(5000000000)), "^K^,5000000000", Variant::Type::Int64},
        {Variant(2.5), "^K^,2.5", Variant::Type::Double},
        {Variant(true), "^K^,True", Variant::Type::Bool},
        {Variant(false), "^K^,False", Variant::Type::Bool},
        {Variant(), "^K^,NULL", Variant::Type::Nil},
        {Variant(*fw::Date::fromSqlDateTime(QStringLiteral("2012-03-05 14:07:09"))), "^K^,2012-03-05 14:07:09",
         Variant::Type::Date},
    };
    for (const Case &c : cases) {
        const QByteArray line = configText({c.line});
        writeConfig(configText({"^CMS^,^BB^"}));
        {
            auto s = instructor();
            ASSERT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("K"), c.value));
            for (int save = 0; save < 3; ++save) {
                s->PrefsSetValue(QStringLiteral("Other"), Variant(save));
                ASSERT_TRUE(s->PrefsSave());
                EXPECT_TRUE(readConfig().contains(line)) << c.line << " after save " << save << ":\n"
                                                         << readConfig().constData();
            }
        }
        for (const SettingsProfile &profile : {SettingsProfile::instructor(), SettingsProfile::gradebook()}) {
            auto s = makeStore(profile);
            EXPECT_EQ(s->PrefsValue(QStringLiteral("K"), Variant("absent")).type(), c.kindOnReload) << c.line;
            s->PrefsSetValue(QStringLiteral("Other"), Variant("x"));
            ASSERT_TRUE(s->PrefsSave());
            EXPECT_TRUE(readConfig().contains(line)) << c.line << " after a later run's save:\n"
                                                     << readConfig().constData();
        }
    }
}

// Values the program sets for itself (a poll's own countdown) are read like the course's but
// never saved: whole and single-value saves write the value they stand in front of, the end
// of the poll brings that value back, and a value given to the key meanwhile is the key's own.
TEST_F(PreferencesTest, PassingValuesAreReadButNeverSaved)
{
    using Preferences::PassingUntil;
    writeConfig(configText({"^Timer^,^00:30^", "^TimerMode^,^Down^"}));
    auto s = instructor();
    s->PrefsSetPassingValue(QStringLiteral("Timer"), Variant(QString()));
    s->PrefsSetPassingValue(QStringLiteral("TimerMode"), Variant("Up"));
    s->PrefsSetPassingValue(QStringLiteral("ShowGridVotes"), Variant("False")); // absent from the file
    s->PrefsSetPassingValue(QStringLiteral("ChartType"), Variant("2"), PassingUntil::CourseCloses);
    EXPECT_EQ(s->PrefsString(QStringLiteral("TimerMode")), QStringLiteral("Up"));
    s->PrefsSetValue(QStringLiteral("Touched"), Variant(1));
    ASSERT_TRUE(s->PrefsSave());
    ASSERT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("Other"), Variant("x")));
    QByteArray file = readConfig();
    EXPECT_TRUE(file.contains("\"Timer\",\"00:30\"\r\n")) << file.constData();
    EXPECT_TRUE(file.contains("\"TimerMode\",\"Down\"\r\n")) << file.constData();
    EXPECT_FALSE(file.contains("ShowGridVotes")) << file.constData();
    EXPECT_TRUE(file.contains("\"ChartType\",1\r\n")) << file.constData(); // the migration's default

    // A reload of the same course keeps them over what the file holds now.
    writeConfig(readConfig().replace("00:30", "00:45"));
    s->PrefsRevert();
    EXPECT_EQ(s->PrefsString(QStringLiteral("Timer")), QString());
    // A value of the key's own ends its passing one; saving the same value again ends nothing.
    s->PrefsSetValue(QStringLiteral("TimerMode"), Variant("Down"));
    ASSERT_TRUE(s->PrefsSaveSingleValue(QStringLiteral("ShowGridVotes"), Variant("False")));
    s->PrefsEndPassingValues();
    EXPECT_EQ(s->PrefsString(QStringLiteral("Timer")), QStringLiteral("00:45"));
    EXPECT_EQ(s->PrefsString(QStringLiteral("TimerMode")), QStringLiteral("Down"));
    EXPECT_FALSE(s->PrefsDictionary().hasKey(Variant("ShowGridVotes")));
    EXPECT_EQ(s->PrefsString(QStringLiteral("ChartType")), QStringLiteral("2")); // until the course closes
    ASSERT_TRUE(s->PrefsSave());
    EXPECT_TRUE(readConfig().contains("\"ChartType\",1\r\n"));

    // A value given to the key while it passes is the one that comes back; a change of course
    // takes none along.
    s->PrefsSetPassingValue(QStringLiteral("Timer"), Variant("01:00"));
    s->PrefsDictionary().setValue(Variant("Timer"), Variant("02:00"));
    s->PrefsSetPassingValue(QStringLiteral("Timer"), Variant("01:15"));
    s->PrefsEndPassingValues();
    EXPECT_EQ(s->PrefsString(QStringLiteral("Timer")), QStringLiteral("02:00"));
    fw::FolderItem current = configFile();
    SettingsStore moving(SettingsProfile::instructor(), [&] { return current; });
    moving.PrefsSetPassingValue(QStringLiteral("Timer"), Variant("01:00"), PassingUntil::CourseCloses);
    dir.write(QStringLiteral("Other/SessionData/Config.csv"), configText({"^Timer^,^00:10^"}));
    current = fw::FolderItem(dir.file(QStringLiteral("Other/SessionData/Config.csv")));
    EXPECT_EQ(moving.PrefsString(QStringLiteral("Timer")), QStringLiteral("00:10"));
}
