/*
 * Takes WriteToFile through its outcomes: the choice of file by type code, the overwrite question,
 * the write, the merge into RemoteID.csv and the closing message or restart. Message boxes are
 * answered from a script in the order they appear, so each test queues its answers before the call
 * and then checks what was shown. The outcomes build on each other: a declined or failed write
 * must leave the registrations untouched, and the gradebook's mutex decides between a plain
 * completion and the restart question.
 */
#include "RosterTestSupport.h"

#include "framework/core/Clock.h"
#include "framework/io/IoFault.h"
#include "framework/io/Markers.h"
#include "framework/rt/NamedMutex.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace pontivo;
using fw::ui::ScriptedAnswers;
using Outcome = ModGeneralDeclarations::WriteOutcome;
using rostertest::Course;

namespace {

class WriteToFile : public ::testing::Test
{
protected:
    // Ann's remote makes the merge visible as a line in RemoteID.csv; Bob has none and must add no
    // line.
    void SetUp() override { c.state.Roster = {{"Ann", "Smith", "as1", "A1B2C3", ""}, {"Bob", "Jones", "bj2", "", ""}}; }

    // Declared before the course, so the virtual clock is in place when the course is built and is
    // removed only after it is gone.
    fw::ScopedVirtualClock clock;
    Course c;
};

} // namespace

TEST_F(WriteToFile, WritesTheTypesFileMergesAndReportsWhenTheGradebookIsClosed)
{
    c.setType(" moodle ");
    ScriptedAnswers answers;
    answers.then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::Completed);
    // The writer ends each row with a line feed, but the stored file has none after the last row
    // because the text is trimmed.
    EXPECT_EQ(c.read("base/Classes/Biology/MoodleRoster.txt"),
              "First Name\tSurname\tEmail address\nAnn\tSmith\tas1\nBob\tJones\tbj2");
    // A1B2C3 is filled to 00A1B2C3, its first six digits are kept, and the last two become the
    // exclusive-or of the three bytes: 00 ^ A1 ^ B2 = 13.
    EXPECT_EQ(c.read("base/Classes/Biology/SessionData/RemoteID.csv"), "#00A1B213,as1\r\n"); // the programs' form of the remote
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Download Complete");
    EXPECT_EQ(answers.shown()[0].explanation,
              "Your course roster was saved in '" + c.coursePath("MoodleRoster.txt")
                  + "'.\r\rIf you have Scorva open, please re-start Scorva in order to view course roster.");
    // From here on SaveRosterValues updates students already in the roster instead of appending
    // them again.
    EXPECT_TRUE(c.state.blnFirstRun);
    EXPECT_FALSE(fw::markers::exists("restart.socket"));
    EXPECT_FALSE(c.window.relaunchStarted);
}

TEST_F(WriteToFile, TypeCodesPickTheirFiles)
{
    const struct { const char *type; const char *file; } cases[] = {
        {"BB63", "gb_export.csv"}, {"bb91", "gb_export.csv"}, {"ANGEL7.2", "gradebook.csv"}, {"WebCtVista", "class.txt"},
        {"Sakai", "sakaigradebook.csv"}, {"D2L", "gradesexport.csv"}, {"Canvas", "roster_canvas.csv"}};
    for (const auto &k : cases) {
        c.setType(k.type);
        ScriptedAnswers answers;
        // The answer to the overwrite question has to be queued ahead of the "OK" for the closing
        // message.
        if (c.exists(QStringLiteral("base/Classes/Biology/") + k.file))
            answers.then("Yes"); // the two Blackboard codes share one file
        answers.then("OK");
        EXPECT_EQ(c.state.WriteToFile(), Outcome::Completed) << k.type;
        EXPECT_TRUE(c.exists(QStringLiteral("base/Classes/Biology/") + k.file)) << k.type;
    }
}

TEST_F(WriteToFile, NoStudentsOrUnknownTypeWritesNothing)
{
    // The roster holds two students, but no writer belongs to this code, so the outcome is the
    // same as for an empty course.
    c.setType("BB99");
    ScriptedAnswers answers;
    answers.then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::NoStudents);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "No students found or enrolled in the selected course");
    EXPECT_EQ(answers.shown()[0].title, "Pontivo");
    EXPECT_FALSE(c.exists("base/Classes/Biology/SessionData/RemoteID.csv"));
}

TEST_F(WriteToFile, ExistingFileIsKeptOnNoAndReplacedWholeOnYes)
{
    // The existing file is found whatever its letter case, and its own spelling is used in the
    // question and for the replacement, so no second file appears beside it.
    c.dir.write("base/Classes/Biology/moodleroster.TXT", "old");
    {
        ScriptedAnswers answers;
        answers.then("No");
        EXPECT_EQ(c.state.WriteToFile(), Outcome::Declined);
        EXPECT_EQ(answers.shown()[0].message, "moodleroster.TXT Already exists do you want to overwrite?");
        EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Yes", "No"}));
        EXPECT_EQ(c.read("base/Classes/Biology/moodleroster.TXT"), "old");
        EXPECT_FALSE(c.exists("base/Classes/Biology/SessionData/RemoteID.csv"));
        // The flag is set even when the teacher declines, so it does not tell whether a roster was
        // stored.
        EXPECT_TRUE(c.state.blnFirstRun);
    }
    {
        ScriptedAnswers answers;
        // Closing the question with Escape counts as "No".
        answers.then(ScriptedAnswers::Escape);
        EXPECT_EQ(c.state.WriteToFile(), Outcome::Declined);
    }
    ScriptedAnswers answers;
    answers.then("Yes").then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::Completed);
    EXPECT_TRUE(c.read("base/Classes/Biology/moodleroster.TXT").startsWith("First Name"));
}

// Another program saves the roster while the teacher is asked whether to replace it: the download
// does not write over that save, and says so; asked again, it replaces it.
TEST_F(WriteToFile, ARosterSavedWhileTheTeacherIsAskedIsNotWrittenOver)
{
    c.dir.write("base/Classes/Biology/MoodleRoster.txt", "old");
    ScriptedAnswers answers;
    // The other program's save lands while the question is open, after the existing file was found
    // and before "Yes" is pressed. The answer was given for the old content, so it does not cover
    // the new one.
    answers.then([this](fw::ui::ModalRun &run) {
        c.dir.write("base/Classes/Biology/MoodleRoster.txt", "newer");
        run.press(QStringLiteral("Yes"));
    });
    answers.then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::WriteFailed);
    EXPECT_EQ(c.read("base/Classes/Biology/MoodleRoster.txt"), "newer");
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].message, "Roster Not Saved");
    EXPECT_EQ(answers.shown()[1].explanation,
              "Another program changed '" + c.coursePath("MoodleRoster.txt")
                  + "' while the roster was being downloaded; it was left as it is. Please import the roster again.");
    EXPECT_FALSE(c.exists("base/Classes/Biology/SessionData/RemoteID.csv"));

    // The second call meets "newer" from the start, so this time "Yes" applies to the content that
    // gets replaced.
    answers.then("Yes").then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::Completed);
    EXPECT_TRUE(c.read("base/Classes/Biology/MoodleRoster.txt").startsWith("First Name"));
}

TEST_F(WriteToFile, FailedWriteKeepsTheOldFileAndStopsBeforeMergeAndRestart)
{
    c.dir.write("base/Classes/Biology/MoodleRoster.txt", "old");
    // Only writing this one file fails, as on a full disk. The old content must survive whole,
    // which rules out emptying the file before the new text is stored.
    fw::ScopedIoFault fault(fw::FolderItem(c.coursePath("MoodleRoster.txt")), fw::IoFault::Write, ENOSPC);
    ScriptedAnswers answers;
    answers.then("Yes").then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::WriteFailed);
    EXPECT_EQ(c.read("base/Classes/Biology/MoodleRoster.txt"), "old");
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].message, "Roster Not Saved");
    EXPECT_TRUE(answers.shown()[1].explanation.contains(c.coursePath("MoodleRoster.txt")));
    EXPECT_FALSE(c.exists("base/Classes/Biology/SessionData/RemoteID.csv"));
}

TEST_F(WriteToFile, RunningGradebookIsRestartedOrKept)
{
    // Holding the mutex named in Links::gradebookMutex makes the gradebook count as running.
    fw::NamedMutex gradebook("Muteckssv");
    ASSERT_TRUE(gradebook.tryEnter());
    // The marker already exists before either call, and the restart below must go through all the
    // same.
    ASSERT_TRUE(fw::markers::create("restart.socket").ok());
    {
        ScriptedAnswers answers;
        // No roster file exists yet, so the restart question is the first one shown. "Cancel" ends
        // the program without starting the relaunch timer.
        answers.then("Cancel");
        EXPECT_EQ(c.state.WriteToFile(), Outcome::GradebookKept);
        EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Restart Scorva", "Cancel"}));
        EXPECT_TRUE(c.window.ended);
        EXPECT_FALSE(c.window.relaunchStarted);
    }
    ScriptedAnswers answers;
    // The cancelled run had already stored the roster, so the overwrite question now comes before
    // the restart question.
    answers.then("Yes").then("Restart Scorva");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::RestartStarted);
    EXPECT_TRUE(fw::markers::exists("restart.socket"));
    EXPECT_TRUE(c.window.relaunchStarted);
    EXPECT_TRUE(gradebook.isHeld()); // the test never took the gradebook's mutex from it
}

TEST_F(WriteToFile, MissingCourseFolderSendsTheRosterToTheBaseFolder)
{
    // The remembered course has no folder, so the roster goes to the base folder instead of a new
    // "Gone" folder being made.
    c.dir.write("base/Classes/Options.csv", "\"SelectedClass\",\"Gone\"\r\n");
    ScriptedAnswers answers;
    answers.then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::Completed);
    EXPECT_TRUE(c.exists("base/MoodleRoster.txt"));
    EXPECT_TRUE(answers.shown()[0].explanation.contains(c.dir.file("base/MoodleRoster.txt")));
}

TEST_F(WriteToFile, AFirstRunWithoutADataFolderMakesItForTheRoster)
{
    // This removes Options.csv and the course folder too, so no course is known and the base
    // folder itself has to be created.
    ASSERT_TRUE(QDir(c.dir.file("base")).removeRecursively());
    ScriptedAnswers answers;
    answers.then("OK");
    EXPECT_EQ(c.state.WriteToFile(), Outcome::Completed);
    EXPECT_TRUE(c.exists("base/MoodleRoster.txt"));
    // Qt's permission flags use one hex digit per class of user, so 0x0077 covers read, write and
    // execute for group and others.
    EXPECT_EQ(QFileInfo(c.dir.file("base")).permissions() & 0x0077, 0); // private to the user
}
