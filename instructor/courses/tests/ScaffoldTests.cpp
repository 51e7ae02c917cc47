/*
 * Runs CourseScaffold::CreateDefaultSettings on course folders under the fixture's path and
 * compares what it leaves on disk byte for byte. The scaffold() helper makes the folder and starts
 * the run; kRoster and builtIn() hold the expected text of the two files made without a seed. The
 * tests go from a plain new course, through seed files placed in Resources and a course that
 * already has files, to a fault at single steps. Together they pin the order of the steps: roster,
 * subfolders, settings, demographics. The written settings are also read back through Preferences,
 * so the writer and the reader have to agree on the format.
 */
#include "CoursesFixture.h"

#include "common/base/Preferences.h"
#include "common/roster/StudentRoster.h"
#include "framework/io/IoFault.h"
#include "framework/io/Places.h"
#include "framework/testing/SystemReason.h"
#include "instructor/courses/CourseScaffold.h"

namespace {

using Scaffold = CoursesTest;

// Compared as bytes, so each CRLF counts as much as the words. The last line has no leading "!"
// and is therefore no comment to a reader of the format; the first test checks that it still
// yields no student.
const QByteArray kRoster = "!\r\n"
                           "! This file is used ONLY if you use the GENERAL CMS option.\r\n"
                           "! If you are using Angel, Blackboard or WebCT see instructions\r\n"
                           "! for downloading your class roster.\r\n"
                           "! Lines beginning with ! are comments\r\n"
                           "! There should be one student listed on each line with the format\r\n"
                           "! Lastname, Firstname, StudentID\r\n"
                           "! The StudentID is the unique student identifier used for grading\r\n"
                           "! An example line is listed below for the student Ysolde Quennet with\r\n"
                           "! unique id yquennet.\r\n"
                           "!\r\n"
                           "Quennet, Ysolde, yquennet\r\n";

// Gives the whole expected Config.csv of a course without a usable seed. The name goes into the
// "CourseName" row, and k12 flips the last two rows: false gives ACCEPTUNREGISTEREDVOTES "TRUE"
// and DISPLAYSTUDENTID "FALSE", true gives "FALSE" and "TRUE".
QByteArray builtIn(const char *name, bool k12)
{
    return QByteArray("\"Raduvavuv\",\"0\"\r\n\"ParticipationRequirement\",\"1\"\r\n\"ChartType\",\"1\"\r\n"
                      "\"Frequency2\",\"A\"\r\n\"FREQUENCYALERT\",\"0\"\r\n\"InstructorRemote\",\"\"\r\n"
                      "\"Frequency1\",\"A\"\r\n\"ShowQuestionBox\",\"False\"\r\n\"CourseName\",\"")
        + name
        + "\"\r\n\"ShowGridVotes\",\"False\"\r\n\"WebCode\",\"\"\r\n\"CMS\",\"General\"\r\n"
          "\"CommandBarSize\",\"Normal\"\r\n\"PerformanceCorrectChoice\",\"1\"\r\n\"Timer\",\"00:30\"\r\n"
          "\"TimerMode\",\"Up\"\r\n\"CLASSREGISTRATION\",\"2\"\r\n\"ShowGrid\",\"False\"\r\n"
          "\"ParticipationPoints\",\"1\"\r\n\"PerformanceMaxPoints\",\"-1\"\r\n\"PerformanceAnyChoice\",\"0\"\r\n"
          "\"EnableWebVoting\",\"\"\r\n\"ShowQuestionListAlert\",\"True\"\r\n\"basenum\",\"perc\"\r\n"
          "\"BaseNum1\",\"2\"\r\n\"BaseNum2\",\"1\"\r\n\"basemc\",\"perc\"\r\n\"BaseMultiple\",\"1\"\r\n"
          "\"basealpha\",\"perc\"\r\n\"BaseAlpha1\",\"1\"\r\n\"BaseAlpha2\",\"1\"\r\n\"ResultsMC\",\"color\"\r\n"
          "\"ResultsNum\",\"categorized\"\r\n\"NumSig\",\"7\"\r\n\"NumBins\",\"2\"\r\n\"AlphaSig\",\"15\"\r\n"
          "\"ACCEPTUNREGISTEREDVOTES\",\""
        + (k12 ? "FALSE" : "TRUE") + "\"\r\n\"DISPLAYSTUDENTID\",\"" + (k12 ? "TRUE" : "FALSE") + "\"\r\n";
}

// An empty result means success, which is why the tests write EXPECT_FALSE(scaffold(...)) for a
// run that worked. The course folder is made first, so a run starts with the folder there; an
// existing folder and its contents are left alone by mkpath. The default program name selects the
// settings that are not K12.
std::optional<CourseScaffold::Failure> scaffold(Scaffold &t, const QString &name, const QString &program = "Vottle")
{
    QDir().mkpath(t.path("Classes/" + name));
    return CourseScaffold::CreateDefaultSettings(fw::FolderItem(t.path("Classes/" + name)), name,
                                                 fw::places::resourcesFolder(), program);
}

TEST_F(Scaffold, NewCourseFilesByteForByteInBothEditionsAndReadBackByTheSettingsStore)
{
    EXPECT_FALSE(scaffold(*this, "Physics 101-2-A"));
    EXPECT_EQ(read("Classes/Physics 101-2-A/Roster.txt"), kRoster);
    // The template's example is no student in either program's reading; a student added below it is.
    for (const RosterOptions &options : {RosterOptions::gradebook(), RosterOptions::instructor()}) {
        const QString text = QString::fromUtf8(kRoster);
        EXPECT_TRUE(StudentRoster::readRoster(text, StudentRoster::General, options).entries.isEmpty());
        // The text now has two lines without "!", the example and Smith, yet one entry is
        // expected, so the example has to be dropped and not merely counted as the first student.
        const RosterReadResult added =
            StudentRoster::readRoster(text + "Smith, John, js1\r\n", StudentRoster::General, options);
        ASSERT_EQ(added.entries.size(), 1);
        EXPECT_EQ(added.entries.front().id, "js1");
    }
    EXPECT_EQ(read("Classes/Physics 101-2-A/SessionData/Config.csv"), builtIn("Physics 101-2-A", false));
    for (const char *f : {"SessionData", "Images", "Reports"})
        EXPECT_TRUE(QFileInfo(path(QString("Classes/Physics 101-2-A/") + f)).isDir()) << f;
    // No demographics seed was put in Resources here, and without one the course gets no such
    // file.
    EXPECT_FALSE(exists("Classes/Physics 101-2-A/Demographics.xml"));

    // The program's file name picks the edition: lower case and an extra ".debug" part still count
    // as K12. The checks below add that outer blanks are ignored, while " copy" after the marker
    // makes the name an ordinary one.
    EXPECT_FALSE(scaffold(*this, "K", "vottle_k12.debug.app"));
    EXPECT_EQ(read("Classes/K/SessionData/Config.csv"), builtIn("K", true));
    EXPECT_TRUE(CourseScaffold::isK12Edition(" VOTTLE_K12.app "));
    EXPECT_FALSE(CourseScaffold::isK12Edition("VOTTLE_K12 copy.app"));

    // The settings store reads what was written.
    env->app->RootFolder = fw::FolderItem(path("Classes/Physics 101-2-A"));
    // RootFolder is set before the store is closed, so the reads that follow have to come from
    // this course's file. The key "timermode" finds the row written as "TimerMode": case does not
    // matter in a lookup.
    Preferences::PrefsClose();
    EXPECT_EQ(Preferences::PrefsString("CourseName"), "Physics 101-2-A");
    EXPECT_EQ(Preferences::PrefsString("timermode"), "Up");
    EXPECT_EQ(Preferences::PrefsString("ACCEPTUNREGISTEREDVOTES"), "TRUE");
}

TEST_F(Scaffold, SeededSettingsAndDemographics)
{
    // The seed mixes the cases that matter: blank lines at the top and in the middle, a key
    // without quotes and with blanks around it, keys in another case, and "TimerModeX", which
    // merely begins like a key that is replaced.
    env->dir.write("Resources/Seed_Config.Csv", "\r\n  \r\n\"CourseName\",\"Seeded title\"\r\n"
                                                "\"CMS\",\"Blackboard\"\r\n\r\n"
                                                " timermode ,Down\r\n\"PARTICIPATIONPOINTS\",\"5\"\r\n"
                                                "\"ACCEPTUNREGISTEREDVOTES\",\"FALSE\"\r\n\"TimerModeX\",\"Down\"\r\n");
    env->dir.write("Resources/Seed_Demographics.xml", "<Demographics/>\n");
    EXPECT_FALSE(scaffold(*this, "Bio"));
    // The leading blank lines are gone and the middle one stays. The rows for course name, timer
    // mode and participation points are rewritten with an upper-case key, three fields and a blank
    // line after them, so "Seeded title", Down and "5" are lost. Other rows pass unchanged,
    // "TimerModeX" among them, because the whole key has to match.
    EXPECT_EQ(read("Classes/Bio/SessionData/Config.csv"),
              "\"COURSENAME\",\"\",\"\"\r\n\r\n"
              "\"CMS\",\"Blackboard\"\r\n"
              "\r\n"
              "\"TIMERMODE\",\"UP\",\"\"\r\n\r\n"
              "\"PARTICIPATIONPOINTS\",\"\",\"\"\r\n\r\n"
              "\"ACCEPTUNREGISTEREDVOTES\",\"FALSE\"\r\n"
              "\"TimerModeX\",\"Down\"\r\n");
    EXPECT_EQ(read("Classes/Bio/Demographics.xml"), "<Demographics/>\n");
    env->app->RootFolder = fw::FolderItem(path("Classes/Bio"));
    env->app->strCurrentCourseName = "Bio";
    Preferences::PrefsClose();
    EXPECT_EQ(Preferences::PrefsString("AcceptUnregisteredVotes"), "FALSE");
    // The value is the second field of the rewritten three-field row, so the seed's Down does not
    // come back.
    EXPECT_EQ(Preferences::PrefsString("TimerMode"), "UP");

    // A seed of blank lines, or one that cannot be read, gives the built-in settings.
    env->dir.write("Resources/Seed_Config.Csv", " \r\n\t\r\n");
    EXPECT_FALSE(scaffold(*this, "Blank"));
    EXPECT_EQ(read("Classes/Blank/SessionData/Config.csv"), builtIn("Blank", false));
    env->dir.write("Resources/Seed_Config.Csv", "\"CMS\",\"Moodle\"\r\n");
    {
        // The fault covers the seed alone and ends with this block, before the result is read. The
        // run still reports success, and the seed's "Moodle" must not appear in the settings.
        fw::ScopedIoFault unreadable(fw::FolderItem(path("Resources/Seed_Config.Csv")), fw::IoFault::Read);
        EXPECT_FALSE(scaffold(*this, "Unreadable"));
    }
    EXPECT_EQ(read("Classes/Unreadable/SessionData/Config.csv"), builtIn("Unreadable", false));
}

TEST_F(Scaffold, ExistingFilesAreKeptAndASecondRunChangesNothing)
{
    env->dir.write("Resources/Seed_Demographics.xml", "<seed/>");
    env->dir.write("Classes/Old/Roster.txt", "Mine, Own, id\n");
    env->dir.write("Classes/Old/SessionData/Config.csv", "\"CMS\",\"Canvas\"\r\n");
    env->dir.write("Classes/Old/demographics.XML", "<own/>");
    // A plain file sits where a folder belongs. It has to stay a file and must not fail the run or
    // keep "Reports" from being made.
    env->dir.write("Classes/Old/Images", "a file named like the folder");
    EXPECT_FALSE(scaffold(*this, "Old"));
    EXPECT_EQ(read("Classes/Old/Roster.txt"), "Mine, Own, id\n");
    EXPECT_EQ(read("Classes/Old/SessionData/Config.csv"), "\"CMS\",\"Canvas\"\r\n");
    EXPECT_EQ(read("Classes/Old/demographics.XML"), "<own/>");
    EXPECT_FALSE(QFileInfo::exists(path("Classes/Old/Demographics.xml"))); // the course's own, in other letters
    EXPECT_TRUE(QFileInfo(path("Classes/Old/Images")).isFile());
    EXPECT_TRUE(QFileInfo(path("Classes/Old/Reports")).isDir());
}

// Each block uses a course folder of its own and a fault that ends at its closing brace, so no
// block sees another's files or faults.
TEST_F(Scaffold, AFaultAtEachStepNamesTheItemAndKeepsWhatWasMade)
{
    env->dir.write("Resources/Seed_Demographics.xml", "<seed/>");
    {
        QDir().mkpath(path("Classes/R"));
        fw::ScopedIoFault fault(fw::FolderItem(path("Classes/R/Roster.txt")), fw::IoFault::Write);
        const auto failure = scaffold(*this, "R");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->item, path("Classes/R/Roster.txt"));
        EXPECT_FALSE(failure->reason.isEmpty());
        EXPECT_FALSE(exists("Classes/R/SessionData")); // the later steps did not run
    }
    {
        // "SessionData" exists beforehand, so the write of the settings file is the step that
        // fails. The roster and "Reports" are there by then and the demographics are not, which
        // fixes where the settings come in the order.
        QDir().mkpath(path("Classes/C/SessionData"));
        fw::ScopedIoFault fault(fw::FolderItem(path("Classes/C/SessionData/Config.csv")), fw::IoFault::Write);
        const auto failure = scaffold(*this, "C");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->item, path("Classes/C/SessionData/Config.csv"));
        EXPECT_EQ(read("Classes/C/Roster.txt"), kRoster);
        EXPECT_TRUE(QFileInfo(path("Classes/C/Reports")).isDir());
        EXPECT_FALSE(exists("Classes/C/Demographics.xml"));
    }
    {
        // A "SessionData" not made (a full disk) is named with its own reason, not the
        // settings file's "No such file or directory".
        QDir().mkpath(path("Classes/S"));
        fw::ScopedIoFault fault(fw::FolderItem(path("Classes/S/SessionData")), fw::IoFault::MakeFolder, ENOSPC);
        const auto failure = scaffold(*this, "S");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->item, path("Classes/S/SessionData"));
        EXPECT_TRUE(failure->reason.endsWith(fw::testing::systemReason(ENOSPC))) << failure->reason.toStdString();
        // One subfolder that cannot be made does not cost the course the others.
        EXPECT_TRUE(QFileInfo(path("Classes/S/Reports")).isDir());
    }
    {
        // The demographics copy, the last step, is named with the system's reason: nothing
        // makes it later.
        QDir().mkpath(path("Classes/D"));
        fw::ScopedIoFault fault(fw::FolderItem(path("Classes/D/Demographics.xml")), fw::IoFault::Write, ENOSPC);
        const auto failure = scaffold(*this, "D");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->item, path("Classes/D/Demographics.xml"));
        EXPECT_TRUE(failure->reason.endsWith(fw::testing::systemReason(ENOSPC))) << failure->reason.toStdString();
        // The settings written before the failing copy stay, and no partial demographics file is
        // left behind.
        EXPECT_TRUE(exists("Classes/D/SessionData/Config.csv"));
        EXPECT_FALSE(exists("Classes/D/Demographics.xml"));
    }
}

} // namespace
