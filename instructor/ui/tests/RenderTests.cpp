// Renders the alert panel and the error report to PNG files for a visual check, when
// VOTTLE_RENDER_DIR names a folder (skipped otherwise).
#include "Fixture.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/ui/BugReporting.h"
#include "instructor/ui/InstructorDialogs.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

using namespace fw::ui;

using RenderTest = InstructorUiTest;

TEST_F(RenderTest, AlertAndErrorReport)
{
    const QString out = qEnvironmentVariable("VOTTLE_RENDER_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VOTTLE_RENDER_DIR not set";
    auto grab = [&](const QString &name) {
        // The name and folder are captured by value because the returned function runs later, when
        // the dialog opens, and the name parameter is gone by then.
        return [name, out](ModalRun &run) {
            EXPECT_TRUE(run.window->widget()->grab().save(QDir(out).filePath(name)));
            // Return closes the dialog, so the blocking call below can come back. The picture has
            // to be taken before that.
            run.pressReturn();
        };
    };
    ScriptedAnswers answers;
    // Answers are used in the order queued, so the first picture belongs to the alert panel and
    // the second to the error box.
    answers.then(grab("instrui-alert-panel.png")).then(grab("instrui-ferrbox.png"));
    DialogUtils::RunAlertPanel("", "Do you want to save the changes to this question list?\n\nYour changes will be "
                               "lost if you don't save them.",
                               "Save", "Cancel", "Don't Save");
    DialogUtils::FErrBox("An error occurred: NilObjectException in frmCommand.UIUpdate.\n\nVottle will save the "
                         "current session and quit.",
                         nullptr);
    // Nothing pending means both dialogs really opened and were saved.
    EXPECT_EQ(answers.pending(), 0);
}
