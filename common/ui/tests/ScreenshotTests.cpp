// Renders the alert panel and the text prompt as the offscreen platform draws them. With
// UI_SCREENSHOT_DIR set, the pictures are saved there as PNG files for a person to look at.
#include "common/ui/DialogUtils.h"
#include "common/ui/winProgress.h"
#include "common/ui/SearchField.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

// Takes the picture from the running modal window, so it must be called from within an answer,
// while that window still exists.
QImage grab(ModalRun &run)
{
    QWidget *w = run.window->widget();
    return w->grab().toImage();
}

void saveIfAsked(const QImage &img, const QString &name)
{
    // Without the variable nothing is written, and the size and ink checks still run.
    const QString dir = qEnvironmentVariable("UI_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name), "PNG");
}

// Rows of the image that hold something darker than the background.
int inkRows(const QImage &img)
{
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                // One dark pixel, grey below 100 on the scale of 0 to 255, is enough, so each row
                // is counted at most once.
                ++rows;
                break;
            }
    return rows;
}

} // namespace

TEST(Screenshot, AlertPanelAndPrompt)
{
    // Each dialog call below blocks until it is answered, so the three answers are queued
    // beforehand, in the order in which the dialogs run: confirmation, three-button panel, name
    // prompt.
    ScriptedAnswers answers;
    QImage panel, panel3, prompt;
    answers.then([&](ModalRun &run) {
        // The picture must be taken before Return is pressed, because Return ends the dialog.
        panel = grab(run);
        run.pressReturn();
    });
    answers.then([&](ModalRun &run) {
        panel3 = grab(run);
        run.pressReturn();
    });
    answers.then([&](ModalRun &run) {
        // Typing comes before the grab so that the saved prompt shows a filled-in field.
        run.type("Biology 101 - Section 2");
        prompt = grab(run);
        run.pressReturn();
    });
    DialogUtils::AnsweredOK("Are you sure you want to unregister the selected clicker?\r\r"
                            "The student will no longer receive credit for the votes of this clicker. "
                            "You can register it again later.");
    DialogUtils::RunAlertPanel("", "The session could not be saved.", "Retry", "Cancel", "Don't Save");
    QString value;
    DialogUtils::GotDataFor("Enter a name for the new class...", value, false);

    // A null picture means that the answer never ran, so its dialog did not appear; this is
    // checked before the sizes are read.
    ASSERT_FALSE(panel.isNull());
    ASSERT_FALSE(prompt.isNull());
    EXPECT_EQ(panel.width(), 385);
    EXPECT_EQ(prompt.size(), QSize(420, 100));
    // Counting inked rows shows that text was really drawn without tying the test to one font's
    // exact pixels.
    EXPECT_GT(inkRows(panel), 30);
    EXPECT_GT(inkRows(prompt), 10);
    saveIfAsked(panel, "alert-panel.png");
    saveIfAsked(panel3, "alert-panel-3-buttons.png");
    saveIfAsked(prompt, "prompt.png");
}

TEST(Screenshot, ProgressWindowAndSearchField)
{
    auto w = Window::create<winProgress>();
    w->cmdCancelProcess->setVisible(true);
    w->update("Saving Session", 1, 3);
    w->show();
    // This window is not modal, so no answer is involved: it is shown and its widget grabbed
    // directly.
    const QImage progress = w->widget()->grab().toImage();
    EXPECT_EQ(progress.size(), QSize(328, 108));
    EXPECT_GT(inkRows(progress), 20);
    saveIfAsked(progress, "progress.png");
    w->close();

    Window s(FrameKind::Document, 240, 44);
    auto *f = s.add<SearchField>("txtSearch", 10, 10, 220, 22);
    s.show();
    (void)f;
    // The search field is only saved for viewing; nothing about its look is asserted.
    saveIfAsked(s.widget()->grab().toImage(), "search-field.png");
    s.close();
}
