/*
 * Exercises the course settings on real files in a temporary folder. Each test builds a ShellEnv,
 * points RootFolder at a course folder whose Config.csv it usually writes itself, and then checks
 * values read through PrefsValue, the countdown worked out from them, or the raw bytes on disk.
 * Memory and file are kept apart throughout: PrefsSetValue changes memory, the save calls write,
 * and after PrefsClose or PrefsRevert the tests expect values from the file again.
 */
#include "ShellTestSupport.h"

#include "common/base/Preferences.h"
#include "framework/ui/ModalHook.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using Preferences::PrefsValue;

namespace {
// Returns the raw bytes without text translation, so that tests can check quoting and CRLF line
// ends exactly. A file that does not open gives an empty array, which fails the contains checks.
QByteArray readFile(const fw::FolderItem &f)
{
    QFile file(f.path());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

TEST(InstructorSettings, ReadsAndMigratesAnInstructorFile)
{
    ShellEnv env;
    QFile fixture(QStringLiteral(TEST_DATA_DIR "/config-instructor.csv"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    env.app->RootFolder = env.course("Physics", fixture.readAll());
    // The folder is called "Physics", so the "Physics 101" expected for the empty CourseName below
    // can only come from this name.
    env.app->strCurrentCourseName = "Physics 101";

    EXPECT_EQ(PrefsValue("CMS", "").toText(), "Web CT V");                // " webct vista 8 "
    EXPECT_EQ(PrefsValue("CourseName", "").toText(), "Physics 101");     // was empty
    EXPECT_EQ(PrefsValue("PerformanceMaxPoints", 0).toInt32(), 10);      // from "MaxPoints"
    // The old key must be gone once its value has moved to PerformanceMaxPoints, so that two keys
    // never compete.
    EXPECT_FALSE(Preferences::PrefsDictionary().hasKey("MaxPoints"));
    EXPECT_EQ(PrefsValue("SessionPoints", "").toText(), "Max");
    EXPECT_EQ(PrefsValue("ParticipationRequirement", 0).toInt32(), 2);   // "lenient"
    EXPECT_EQ(PrefsValue("FrequencyAlert", "").toText(), "-1");
    EXPECT_EQ(PrefsValue("ChartType", -1).toInt32(), 0);                 // "Pie"
    EXPECT_EQ(PrefsValue("Welcome", "").toText(), "Hello class");        // trimmed
    EXPECT_EQ(PrefsValue("TimerMode", "").toText(), "Down");
    EXPECT_EQ(PrefsHelpers::countDownTime(), 90);
    EXPECT_TRUE(PrefsValue("Nothing", fw::Variant(7)).toInt32() == 7);
    // A key that is present but null stays nil. The default stands in only for a missing key, as 7
    // does in the line above.
    EXPECT_TRUE(PrefsValue("NullKey", 5).isNil());
}

TEST(InstructorSettings, AFileWrittenByTheGradebookKeepsItsCountdown)
{
    // The gradebook's save leaves "TimerMode" out; the countdown must survive.
    ShellEnv env;
    QFile fixture(QStringLiteral(TEST_DATA_DIR "/config-gradebook.csv"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    env.app->RootFolder = env.course("Chemistry", fixture.readAll());
    // The defaults passed in this test all differ from the expected results, so a pass shows that
    // the values came from the file and not from the fallback.
    EXPECT_EQ(PrefsValue("TimerMode", "Up").toText(), "Down");
    EXPECT_EQ(PrefsHelpers::countDownTime(), 90);
    EXPECT_EQ(PrefsValue("ChartType", -1).toInt32(), 1);
    EXPECT_EQ(PrefsValue("ParticipationRequirement", -1).toInt32(), 1);
    EXPECT_EQ(PrefsValue("SessionPoints", "").toText(), "Sum");
    EXPECT_EQ(PrefsValue("PerformanceMaxPoints", 0).toInt32(), -1);
}

TEST(InstructorSettings, TimerModeIsDerivedOnlyWhenAbsent)
{
    ShellEnv env;
    struct Case { QByteArray file; QString mode; int seconds; };
    // Without a TimerMode, a Timer above zero means counting down ("01:30" is 1 * 60 + 30 = 90),
    // while zero, empty or missing means counting up, for which countDownTime gives -1. A stored
    // TimerMode wins: "Up" beside "01:30" still gives -1. The last row does write a file, because
    // a QByteArray made from "" is empty but not null.
    const Case cases[] = {
        {"\"Timer\",\"01:30\"\r\n", "Down", 90},
        {"\"Timer\",\"00:00\"\r\n", "Up", -1},
        {"\"Timer\",\"\"\r\n", "Up", -1},
        {"\"Timer\",\"01:30\"\r\n\"TimerMode\",\"Up\"\r\n", "Up", -1},
        {"\"Timer\",\"0:45\"\r\n\"TimerMode\",\"Down\"\r\n", "Down", 45},
        {"", "Up", -1},
    };
    int i = 0;
    for (const Case &c : cases) {
        // Each case gets its own folder (c0, c1 and so on), so no case can read a file left by an
        // earlier one.
        env.app->RootFolder = env.course(QStringLiteral("c%1").arg(i++), c.file);
        // Drops the settings held for the previous case, so that the next read loads this one's
        // file.
        Preferences::PrefsClose();
        EXPECT_EQ(PrefsValue("TimerMode", "Up").toText(), c.mode) << c.file.constData();
        EXPECT_EQ(PrefsHelpers::countDownTime(), c.seconds) << c.file.constData();
    }
}

TEST(InstructorSettings, CourseChangeLoadsTheNewCoursesFile)
{
    ShellEnv env;
    const fw::FolderItem a = env.course("A", "\"Welcome\",\"from A\"\r\n");
    const fw::FolderItem b = env.course("B", "\"Welcome\",\"from B\"\r\n");
    fw::FolderItem next = a;
    // The lambda captures next by reference, so assigning next further down changes the course
    // that the second Event_Open receives without installing the service again.
    env.app->services.chooseCourse = [&] { return CourseChoice{false, next, next.name()}; };
    env.app->Event_Open();
    EXPECT_EQ(PrefsValue("Welcome", "").toText(), "from A");
    next = b;
    env.app->Event_Open();
    EXPECT_EQ(PrefsValue("Welcome", "").toText(), "from B");
    // Neither file holds a CourseName, so this value follows from the chosen course, whose folder
    // name is "B".
    EXPECT_EQ(PrefsValue("CourseName", "").toText(), "B");
}

TEST(InstructorSettings, TheGradebooksSaveKeepsTheCountdownForThisProgram)
{
    ShellEnv env;
    env.app->RootFolder = env.course("Shared", "\"TimerMode\",\"Down\"\r\n\"Timer\",\"01:30\"\r\n");
    {
        // A second store with the gradebook's profile plays the other program on the same file. It
        // is scoped so that it is destroyed before this program's store reads the result.
        Preferences::SettingsStore gradebook(Preferences::SettingsProfile::gradebook(),
                                             [&] { return PrefsHelpers::settingsFileOf(env.app->RootFolder); });
        gradebook.PrefsSetValue("ReportTitle", "Week 1");
        ASSERT_TRUE(gradebook.PrefsSave());
    }
    // Makes the reads below come from the file as the gradebook left it, not from anything still
    // in memory.
    Preferences::PrefsClose();
    EXPECT_EQ(PrefsValue("TimerMode", "Up").toText(), "Down");
    EXPECT_EQ(PrefsHelpers::countDownTime(), 90);
    EXPECT_EQ(PrefsValue("ReportTitle", "").toText(), "Week 1");
}

TEST(InstructorSettings, SingleValueSaveNeverErasesAnUnreadableFile)
{
    ShellEnv env;
    // No settings are passed, so course() writes no Config.csv and the name is free for the folder
    // made next.
    env.app->RootFolder = env.course("Locked");
    // "Config.csv" exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(env.dir.file("Classes/Locked/SessionData/Config.csv")));
    // The file inside lets the check further down tell whether a failed save removed or replaced
    // what it could not read.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/config-instructor.csv"),
                            env.dir.file("Classes/Locked/SessionData/Config.csv/keep.csv")));
    fw::ui::ScriptedAnswers answers;
    // One answer for two failing saves: the second must fail without a message.
    answers.then("OK");
    EXPECT_FALSE(Preferences::PrefsSaveSingleValue("WindowLeft", 10));
    EXPECT_FALSE(Preferences::PrefsSaveSingleValue("WindowLeft", 11));
    EXPECT_TRUE(QFileInfo(env.dir.file("Classes/Locked/SessionData/Config.csv/keep.csv")).isFile());
    // Reported once, not on every window move.
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "The course settings could not be saved.");
}

TEST(InstructorSettings, SingleValueSaveChangesOneKeyOnly)
{
    ShellEnv env;
    env.app->RootFolder = env.course("P", "\"Welcome\",\"hi\"\r\n\"WindowLeft\",5\r\n");
    // This change stays in memory. The single-value save below must write WindowLeft and leave the
    // "hi" on disk alone.
    Preferences::PrefsSetValue("Welcome", "changed in memory");
    EXPECT_TRUE(Preferences::PrefsSaveSingleValue("WindowLeft", 20));
    const QByteArray file = readFile(Preferences::PrefsFile());
    EXPECT_TRUE(file.contains("\"Welcome\",\"hi\"\r\n")) << file.constData();
    EXPECT_TRUE(file.contains("\"WindowLeft\",20\r\n")) << file.constData();

    // An equal value (case-blind) writes nothing.
    const QDateTime before = QFileInfo(Preferences::PrefsFile().path()).lastModified();
    // Lets the clock move on, so that a rewrite would show as a later modification time.
    QThread::msleep(20);
    Preferences::PrefsSetValue("Flag", "TRUE");
    // The comparison is with memory, not with the file: Flag was never written to disk, yet saving
    // "true" over the remembered "TRUE" succeeds without touching the file.
    EXPECT_TRUE(Preferences::PrefsSaveSingleValue("Flag", "true"));
    EXPECT_EQ(QFileInfo(Preferences::PrefsFile().path()).lastModified(), before);

    // While DontSavePrefs is set, memory only.
    env.app->setDontSavePrefs(true);
    Preferences::PrefsSaveSingleValue("WindowLeft", 99);
    env.app->setDontSavePrefs(false);
    // Memory has moved on to 99 while the file, checked next, still holds the 20 saved earlier.
    EXPECT_EQ(PrefsValue("WindowLeft", 0).toInt32(), 99);
    EXPECT_TRUE(readFile(Preferences::PrefsFile()).contains("\"WindowLeft\",20\r\n"));
}

TEST(InstructorSettings, SavingIntoAnotherCoursesFileLeavesThisCourseAlone)
{
    ShellEnv env;
    env.app->RootFolder = env.course("Mine", "\"EnableWebVoting\",\"TRUE\"\r\n");
    const fw::FolderItem other = env.course("Other", "\"EnableWebVoting\",\"TRUE\"\r\n");
    // Read first, so that this course's value is already in memory when the other course's file is
    // written.
    ASSERT_EQ(PrefsValue("EnableWebVoting", "").toText(), "TRUE");
    EXPECT_TRUE(Preferences::PrefsSaveSingleValueGivenFile("EnableWebVoting", "FALSE",
                                                           PrefsHelpers::settingsFileOf(other)));
    EXPECT_EQ(PrefsValue("EnableWebVoting", "").toText(), "TRUE");
    EXPECT_TRUE(readFile(PrefsHelpers::settingsFileOf(other)).contains("\"EnableWebVoting\",\"FALSE\""));
    // On this course's own file the cache follows.
    EXPECT_TRUE(Preferences::PrefsSaveSingleValueGivenFile("ShowQuestionListAlert", "No", Preferences::PrefsFile()));
    EXPECT_EQ(PrefsValue("ShowQuestionListAlert", "").toText(), "No");
}

TEST(InstructorSettings, QuotesAndLineBreaksReadBackTheSame)
{
    ShellEnv env;
    env.app->RootFolder = env.course("Q", "\"Welcome\",\"hi\"\r\n");
    // If the quotes were written unescaped, the text after the line break would read back as a
    // record of its own with the key Injected.
    const QString tricky = "Say \"hi\"\r\n\"Injected\",\"yes\"";
    EXPECT_TRUE(Preferences::PrefsSaveSingleValue("Welcome", tricky));
    Preferences::PrefsSetValue("Other", "a \"quoted\" word");
    EXPECT_TRUE(Preferences::PrefsSave());
    // Discards the values in memory, so that the ones checked below have been through the file.
    Preferences::PrefsRevert();
    EXPECT_EQ(PrefsValue("Welcome", "").toText(), tricky.trimmed());
    EXPECT_EQ(PrefsValue("Other", "").toText(), "a \"quoted\" word");
    EXPECT_FALSE(Preferences::PrefsDictionary().hasKey("Injected"));
}

TEST(InstructorSettings, WholeSaveOfACountUpCourseWritesAnEmptyTimer)
{
    ShellEnv env;
    env.app->RootFolder = env.course("U", "\"TimerMode\",\"up\"\r\n\"Timer\",\"01:00\"\r\n\"SessionPoints\",\"Sum\"\r\n");
    EXPECT_TRUE(Preferences::PrefsSave());
    const QByteArray file = readFile(Preferences::PrefsFile());
    EXPECT_TRUE(file.contains("\"Timer\",\"\"\r\n")) << file.constData();
    // The course file held no PerformanceMaxPoints; -1 is what goes with SessionPoints "Sum", as
    // in the gradebook file above.
    EXPECT_TRUE(file.contains("\"PerformanceMaxPoints\",-1\r\n")) << file.constData();
    EXPECT_EQ(PrefsValue("Timer", "").toText(), "01:00"); // memory keeps the teacher's value
}

TEST(PrefsHelpers, CountDownTimeTable)
{
    ShellEnv env;
    env.app->RootFolder = env.course("T", "");
    struct Case { QString mode; QString timer; int seconds; };
    // The result is minutes * 60 + seconds. Minutes may be a fraction or negative: "1.5:10" gives
    // 90 + 10 = 100 and "-1:30" gives -60 + 30 = -30. Negative seconds count as zero, so "1:-5"
    // gives 60, and a third part is ignored, so "2:30:99" gives 150. Text without a colon gives 0,
    // but "false" in any case, even with blanks around it, gives -1.
    const Case cases[] = {
        {"Up", "1:30", -1},     {"Down", "1:30", 90},   {"Down", "0:45", 45},  {"Down", "02:00", 120},
        {"Down", "90", 0},      {"Down", "false", -1},  {"Down", " FALSE ", -1}, {"Down", "1.5:10", 100},
        {"Down", "1:-5", 60},   {"Down", "-1:30", -30}, {"down", "", 0},        {"Down", "2:30:99", 150},
    };
    for (const Case &c : cases) {
        Preferences::PrefsSetValue("TimerMode", c.mode);
        Preferences::PrefsSetValue("Timer", c.timer);
        EXPECT_EQ(PrefsHelpers::countDownTime(), c.seconds) << c.mode.toStdString() << " " << c.timer.toStdString();
    }
    // A satellite station counts down even in count-up mode.
    env.app->services.playAsSat = [] { return true; };
    Preferences::PrefsSetValue("TimerMode", "Up");
    Preferences::PrefsSetValue("Timer", "0:30");
    EXPECT_EQ(PrefsHelpers::countDownTime(), 30);
}

TEST(PrefsHelpers, TimerTextsAndGridSwitch)
{
    struct Case { int index; const char *text; };
    // The rows fit steps of 15 seconds: index 5 is 75 seconds, "01:15", and 16 is "04:00". The
    // indexes 0, -1 and 17 fall back to "02:00", which is also the regular value of index 8.
    for (const Case c : {Case{0, "02:00"}, Case{17, "02:00"}, Case{-1, "02:00"}, Case{8, "02:00"},
                         Case{1, "00:15"}, Case{4, "01:00"}, Case{16, "04:00"}, Case{5, "01:15"}})
        EXPECT_EQ(Preferences::convertIntToActualTime(c.index), c.text) << c.index;

    ShellEnv env;
    env.app->RootFolder = env.course("G", "");
    EXPECT_FALSE(PrefsHelpers::ShowingGrid());
    struct Grid { QString value; bool shown; };
    // Once a value is stored, only "false" in either case hides the grid. Other text shows it,
    // even an empty one, although a missing key hides it.
    for (const Grid &g : {Grid{"False", false}, Grid{"FALSE", false}, Grid{"True", true}, Grid{"TRUE", true},
                         Grid{"maybe", true}, Grid{"", true}}) {
        Preferences::PrefsSetValue("ShowGrid", g.value);
        EXPECT_EQ(PrefsHelpers::ShowingGrid(), g.shown) << g.value.toStdString();
    }
}
