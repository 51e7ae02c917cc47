#include "RosterTestSupport.h"

#include "sync/roster/CourseFolders.h"

#include "common/base/CourseOptions.h"

#include "framework/io/IoFault.h"
#include "framework/ui/ModalHook.h"

#include <QDir>

#include <gtest/gtest.h>

#include <utility>

using namespace pontivo;
using rostertest::Course;
using Merge = ModGeneralDeclarations::MergeOutcome;

TEST(CourseFolders, OptionsLineNamesTheCourse)
{
    fw::testing::TempDir dir;
    const fw::FolderItem base(dir.file("base"));
    QDir().mkpath(dir.file("base/Classes/Biology"));
    QDir().mkpath(dir.file("base/Classes/Chem 1"));
    // A course entry that is a link leads outside "Classes": never the course folder, and
    // its settings are not read.
    dir.write("elsewhere/SessionData/Config.csv", "CMS,BB80\r\n");
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("base/Classes/Linked")));
    dir.write("base/Classes/Notes", "a file, no folder");
    const struct { QByteArray options; const char *name; const char *folder; } cases[] = {
        {"\"SelectedClass\",\"Biology\"\r\n", "\"Biology\"", "base/Classes/Biology"},
        {"SelectedClass,Biology (*)\r\n", "Biology", "base/Classes/Biology"},
        {"\"SelectedClass\",\"Biology (*)\"\r\n", "\"Biology \"", "base/Classes/Biology"},
        {"\"SelectedClass\",\"Chem 1\"", "\"Chem 1\"", "base/Classes/Chem 1"},
        {"  \r\nSelectedClass,Biology\r\n", "", "base"},
        {"SelectedClass\r\n", "", "base"},
        {"SelectedClass,Gone\r\n", "Gone", "base"},
        {"SelectedClass,..\r\n", "..", "base"},
        {"SelectedClass,../../etc\r\n", "../../etc", "base"},
        {"SelectedClass,/etc\r\n", "/etc", "base"},
        {"SelectedClass,Linked\r\n", "Linked", "base"},
        {"SelectedClass,notes\r\n", "notes", "base"},
    };
    for (const auto &k : cases) {
        dir.write("base/Classes/Options.csv", k.options);
        EXPECT_EQ(ModDataUpload::GetOptions(base), k.name) << k.options.constData();
        EXPECT_EQ(courseFolder(base).path(), dir.file(k.folder)) << k.options.constData();
        EXPECT_EQ(GetConfigCmsType(base), "BB70") << k.options.constData();
    }
    QFile::remove(dir.file("base/Classes/Options.csv"));
    EXPECT_EQ(ModDataUpload::GetOptions(base), "");
    EXPECT_EQ(CheckSessionDataFolder(base).path(), dir.file("base/SessionData"));
    EXPECT_TRUE(QFileInfo(dir.file("base/SessionData")).isDir());
}

TEST(CourseFolders, LayoutWithoutClassesReadsTheBaseFoldersSettings)
{
    fw::testing::TempDir dir;
    const fw::FolderItem base(dir.file("base"));
    dir.write("base/SessionData/config.CSV", "CMS,bb80\r\n");
    EXPECT_EQ(GetConfigCmsType(base), "BB80");
    QDir().mkpath(dir.file("base/Classes"));
    EXPECT_EQ(GetConfigCmsType(base), "BB70"); // Classes without Options.csv: no settings file
}

namespace {

QByteArray merge(Course &c, const QByteArray &table, std::vector<clsRoster> roster, Merge expected = Merge::Written)
{
    if (!table.isNull())
        c.dir.write("base/Classes/Biology/SessionData/RemoteID.csv", table);
    else
        QFile::remove(c.coursePath("SessionData/RemoteID.csv"));
    c.state.Roster = std::move(roster);
    EXPECT_EQ(c.state.WriteToRemoteID(), expected);
    return c.read("base/Classes/Biology/SessionData/RemoteID.csv");
}

} // namespace

TEST(RegistrationMerge, ByteExactCases)
{
    Course c;
    // Every remote is written in the programs' own form ("#", six upper-case ID digits and their
    // check digits; a web ID whole), which the gradebook and the instructor program read back
    // as the same remote.
    const struct { QByteArray table; std::vector<clsRoster> roster; QByteArray result; } cases[] = {
        // same pair in another case: nothing added, check digits as the programs compute them
        {"\"A1B2C3D4\",\"u123\"\r\n", {{"", "", "U123", "a1b2c3d4", ""}}, "#A1B2C3D0,u123\r\n"},
        // a short remote reads filled with zeros; its filled twin is a duplicate
        {"A1B2C3,s1\r\n", {{"", "", "s1", "00A1B2C3", ""}}, "#00A1B213,s1\r\n"},
        // a roster remote with "#" or without its leading zero is the same registration
        {"\"#0A1B2C3D\",\"s1\"\r\n", {{"", "", "s1", "#A1B2C3D", ""}, {"", "", "s1", "a1b2c3d", ""}}, "#0A1B2C3D,s1\r\n"},
        // two remotes for one student, in order; another student's remote adds a line after the table's
        {"AAAA1111,s9\r\n", {{"", "", "s1", "BBBB2222, AAAA1111", ""}}, "#AAAA1111,s9\r\n#BBBB2222,s1\r\n#AAAA1111,s1\r\n"},
        // short lines dropped, third fields ignored, "#" leaves student ids, zeros-only remote
        {"single\r\nCCCC3333,s#3,extra\r\n00000000,s0\r\n", {{"", "", "  ", "DDDD4444", ""}, {"", "", "s5", "  ", ""}},
         "#CCCC3333,s3\r\n#00000000,s0\r\n"},
        // the gradebook's quoted table is rewritten in the merge's form, leading zeros kept
        {"\"0000ABAB\",\"s1\"\r\n\"EEEE5555\",\"s2\"\r\n", {}, "#0000ABAB,s1\r\n#EEEE5555,s2\r\n"},
        // no table: created from the roster
        {QByteArray(), {{"", "", "s1", "12345670", ""}}, "#12345670,s1\r\n"},
        // a web answering ID stays whole, its leading zeros and letter case included
        {QByteArray(), {{"", "", "s1", "00ab12CD34ef", ""}, {"", "", "s1", "#00AB12cd34EF", ""}}, "#00ab12CD34ef,s1\r\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(merge(c, k.table, k.roster), k.result) << k.table.constData();

    EXPECT_EQ(merge(c, QByteArray(), {{"", "", "s1", "", ""}}, Merge::NothingToWrite), QByteArray());
    EXPECT_FALSE(QFile::exists(c.coursePath("SessionData/RemoteID.csv")));
}

TEST(RegistrationMerge, UnreadableOrUnwritableTableKeepsItsRegistrations)
{
    Course c;
    const QByteArray table = "\"11112222\",\"s1\"\r\n";
    c.dir.write("base/Classes/Biology/SessionData/RemoteID.csv", table);
    const fw::FolderItem file(c.coursePath("SessionData/RemoteID.csv"));
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("OK");
    {
        fw::ScopedIoFault fault(file, fw::IoFault::Read);
        c.state.Roster = {{"", "", "s2", "33334444", ""}};
        EXPECT_EQ(c.state.WriteToRemoteID(), Merge::ReadFailed);
    }
    EXPECT_EQ(c.read("base/Classes/Biology/SessionData/RemoteID.csv"), table);
    {
        fw::ScopedIoFault fault(file, fw::IoFault::Write);
        EXPECT_EQ(c.state.WriteToRemoteID(), Merge::WriteFailed);
    }
    EXPECT_EQ(c.read("base/Classes/Biology/SessionData/RemoteID.csv"), table);
    ASSERT_GE(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown().back().message, "Registrations Not Merged");
    EXPECT_TRUE(answers.shown().back().explanation.contains(file.path()));
}

// The choosers' "Options.csv" (common/base) keeps the chosen course on its first line, where
// the sync program reads it, whatever other entries the file held before.
// Another program saves the table while the merge reads it (Scorva registers a remote): the
// merge goes onto what it holds then, and both are kept.
TEST(RegistrationMerge, ATableSavedDuringTheMergeKeepsThatSave)
{
    Course c;
    c.dir.write("base/Classes/Biology/SessionData/RemoteID.csv", "\"#00000101\",\"s1\"\r\n");
    bool saved = false;
    c.onYield = [&] {
        if (!std::exchange(saved, true))
            c.dir.write("base/Classes/Biology/SessionData/RemoteID.csv",
                        "\"#00000101\",\"s1\"\r\n\"#00000202\",\"s2\"\r\n");
    };
    c.state.Roster = {{"", "", "s3", "10000111", ""}};
    EXPECT_EQ(c.state.WriteToRemoteID(), Merge::Written);
    EXPECT_TRUE(saved);
    EXPECT_EQ(c.read("base/Classes/Biology/SessionData/RemoteID.csv"), "#00000101,s1\r\n#00000202,s2\r\n#10000111,s3\r\n");
}

TEST(ChooserOptions, TheSyncProgramFindsTheCourseTheChoosersRemembered)
{
    fw::testing::TempDir dir;
    dir.write(QStringLiteral("Classes/Other,1.txt"), "");
    dir.write(QStringLiteral("Classes/Options.csv"), "\"Kept\",\"yes\"\r\n\"SelectedClass\",\"Zoology\"\r\n");
    QDir().mkpath(dir.file(QStringLiteral("Classes/Biology 101")));
    CourseOptions options(fw::FolderItem(dir.file(QStringLiteral("Classes"))));
    options.setSelectedClass(QStringLiteral("Biology 101"));
    ASSERT_TRUE(options.save());
    const fw::FolderItem base(dir.path());
    EXPECT_EQ(courseFolderName(base), QStringLiteral("Biology 101"));
    EXPECT_EQ(courseFolder(base).name(), QStringLiteral("Biology 101"));
}
