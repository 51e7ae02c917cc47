// The option dialogs' checks, their buttons and every way out, a window-manager close
// included (it counts as Cancel).
#include "gradebook/sidewindows/SideServices.h"
#include "gradebook/sidewindows/winChooseSession.h"
#include "gradebook/sidewindows/winExportOptions.h"
#include "gradebook/sidewindows/winNewExportOptions.h"
#include "gradebook/sidewindows/winSearch.h"

#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/Sessions.h"
#include "gradebook/reports/Reports_General.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Panels.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

using namespace gradebook;
using fw::ui::ModalRun;
using fw::ui::ScriptedAnswers;

namespace {

// Each failed check ticks a box again, so pressing Export three times walks through the student
// check, the session check and the successful exit.
TEST(winNewExportOptions, ChecksStudentsFirstThenSessionsAndEveryOtherExitCancels)
{
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) {
        auto *w = dynamic_cast<winNewExportOptions *>(run.window);
        ASSERT_NE(w, nullptr);
        w->cmdSelectAll->push();
        EXPECT_TRUE(w->chkRemoteId->value());
        w->cmdDeselectAll->push();
        // Deselecting returns to three ticked columns, not to none; the sum counts the true flags.
        EXPECT_EQ(w->choices().studentID + w->choices().total + w->choices().aggTotal + w->choices().remoteID, 3);
        for (fw::ui::CheckBox *c : {w->chkStudentID, w->chkTotal, w->chkAggTotal})
            c->setValue(false);
        run.press(QStringLiteral("Export")); // student message
        // The student message has put this tick back but left the session boxes alone, so the next
        // Export gets as far as the session check.
        EXPECT_TRUE(w->chkStudentID->value());
        EXPECT_FALSE(w->chkTotal->value());
        run.press(QStringLiteral("Export")); // session message
        EXPECT_TRUE(w->chkTotal->value());
        EXPECT_TRUE(w->visible());
        run.press(QStringLiteral("Export")); // passes with no aggregate column
    });
    // These answer the two message boxes raised from inside the script. They are queued before
    // runExportOptions, which blocks until the dialog ends.
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    const std::optional<ExportChoices> chosen = runExportOptions();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->aggTotal);
    EXPECT_TRUE(chosen->studentID && chosen->total);
    // The dialog itself is entry 0, so the messages are entries 1 and 2.
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[1].message, QStringLiteral("No student data selected."));
    EXPECT_EQ(answers.shown()[2].message, QStringLiteral("No session data selected."));

    // Cancel, Escape and the window manager's close all give no choice.
    answers.then(QStringLiteral("Cancel")).then(ScriptedAnswers::Escape).then([](ModalRun &run) { run.window->close(); });
    // Each call uses up one of the three queued exits, in order.
    EXPECT_FALSE(runExportOptions().has_value());
    EXPECT_FALSE(runExportOptions().has_value());
    EXPECT_FALSE(runExportOptions().has_value());
}

TEST(winExportOptions, OkNeedsAFieldSelectAllTogglesAndOnlyOkWritesTheFlags)
{
    session::SessionContext sessionContext;
    GradebookContext context(sessionContext);
    Sessions sessions(context);
    Reports_General reports(sessions);
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) {
        auto *w = dynamic_cast<winExportOptions *>(run.window);
        ASSERT_NE(w, nullptr);
        w->cmdSelectAll->push();
        EXPECT_EQ(w->cmdSelectAll->caption(), QStringLiteral("Unselect All"));
        // Clears all four student fields, so that OK has nothing to accept and shows its message.
        for (fw::ui::CheckBox *c : {w->chkLastName, w->chkFirstName, w->chkStudentID, w->chkRemoteID})
            c->setValue(false);
        run.press(QStringLiteral("OK")); // the message, the dialog stays
        EXPECT_TRUE(w->visible());
        // The caption still says "Unselect All" although the boxes were cleared by hand, so this
        // push restores the opening state, in which the student ID is ticked.
        w->cmdSelectAll->push(); // "Unselect All": the opening state
        EXPECT_EQ(w->cmdSelectAll->caption(), QStringLiteral("Select All"));
        EXPECT_TRUE(w->chkStudentID->value());
        w->chkRemoteID->setValue(true);
        run.press(QStringLiteral("OK"));
    });
    answers.then(QStringLiteral("OK"));
    auto w = fw::ui::Window::create<winExportOptions>(reports);
    w->showModal();
    EXPECT_FALSE(w->clickedCancel);
    EXPECT_EQ(answers.shown()[1].message, QStringLiteral("Please select the student information to include on your report."));
    // The flags follow the boxes at the moment of OK: student ID from the opening state, remote ID
    // from the script, and no last name.
    EXPECT_TRUE(reports.blnStudentID && reports.blnRemoteID && !reports.blnLastName);

    // Return presses nothing; a window-manager close is Cancel and keeps the flags.
    answers.then([](ModalRun &run) {
        auto *d = dynamic_cast<winExportOptions *>(run.window);
        d->chkLastName->setValue(true);
        run.pressReturn();
        EXPECT_TRUE(d->visible());
        d->close();
    });
    // A second dialog over the same reports object. Its last-name tick must not reach the flag,
    // because the dialog is closed without OK.
    auto again = fw::ui::Window::create<winExportOptions>(reports);
    again->showModal();
    EXPECT_TRUE(again->clickedCancel);
    EXPECT_FALSE(reports.blnLastName);
}

TEST(winChooseSession, NextWithNothingTickedSaysSoAndHandsNothingOn)
{
    int handed = 0;
    sideServices().handleExport = [&](const std::vector<ChooserRow> &, bool) { ++handed; };
    sideServices().cmsType = [] { return 4; };
    winChooseSession &c = winChooseSession::accessor();
    // accessor() hands out one shared window; a second call gives the same object.
    EXPECT_EQ(&winChooseSession::accessor(), &c);
    EXPECT_EQ(c.cmdExport->caption(), QStringLiteral("Export"));
    EXPECT_EQ(c.lstSessions->columnType(0), fw::ui::ListBox::CellType::CheckBox);
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    c.cmdExport->push();
    EXPECT_EQ(answers.shown().at(0).message, QStringLiteral("No session selected to export"));
    EXPECT_EQ(handed, 0);
    EXPECT_FALSE(c.isClosed());
    // After this, existing() is null, so c must not be used again.
    c.close(); // a window-manager close: Cancel
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(winChooseSession::existing(), nullptr);
    sideServices() = SideServices();
}

TEST(winSearch, AnExportThatCannotBeWrittenSaysWhyAndNothingClaimsSuccess)
{
    fw::testing::TempDir dir;
    const fw::FolderItem course(dir.path());
    // The folder is captured by value, so the callback does not depend on the local variable.
    sideServices().rootFolder = [course] { return course; };
    auto w = fw::ui::Window::create<winSearch>([] { return QStringList(); });
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    {
        // The fault lasts for this block only: the first push fails with a full disk, and the
        // second, after the block, goes through.
        const fw::ScopedIoFault full(course.child(QStringLiteral("Search_Students.csv")), fw::IoFault::Write, ENOSPC);
        w->cmdExport->push();
    }
    // The failed export must leave no partial file behind.
    EXPECT_FALSE(course.child(QStringLiteral("Search_Students.csv")).exists());
    w->cmdExport->push();
    ASSERT_EQ(answers.shown().size(), 2u);
    // The message has to carry the system's own reason for ENOSPC, not just say that the export
    // failed.
    EXPECT_TRUE(answers.shown()[0].message.contains(fw::testing::systemReason(ENOSPC)))
        << answers.shown()[0].message.toStdString();
    EXPECT_TRUE(answers.shown()[1].message.startsWith(QStringLiteral("Exported Sucessfully")));
    EXPECT_TRUE(course.child(QStringLiteral("Search_Students.csv")).exists());
    w->close();
    // Drops the callback to the temporary folder, so later tests start from default services.
    sideServices() = SideServices();
}

} // namespace
