// The course and action window: the instructor's courses in a popup, Import Roster and
// Upload Scores (each on its own thread, both disabled while either runs), the status line
// and progress bar that the roster and upload code drive, the log-out link, and the timer
// that hands back to the gradebook once it has quit.
//
// The course last used with the gradebook's current course is selected once, when the
// course list is complete (coursesFilled), not at every activation.
#pragma once

#include "sync/roster/SyncWindows.h"

#include "framework/rt/NamedMutex.h"
#include "framework/rt/Thread.h"
#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"

namespace pontivo {

class App;

class winGrades : public fw::ui::Window, public CourseListWindow
{
    Q_OBJECT
public:
    static inline const QString kUpdateHeader = QStringLiteral("Synchronizing data... please wait.");

    explicit winGrades(App &app);
    ~winGrades() override;

    fw::ui::Label *StaticText1;
    fw::ui::Label *StaticText2;
    fw::ui::PopupMenuControl *cmbCourse;
    fw::ui::LinkLabel *StaticText3;
    fw::ui::Separator *Separator1;
    fw::ui::PushButton *cmdImportRoster;
    fw::ui::ProgressWheel *pgImport;
    fw::ui::PushButton *cmdExportGrades;
    fw::ui::ProgressWheel *pg;
    fw::ui::PushButton *cmdCancel;
    fw::ui::Label *StaticText4;
    fw::ui::Label *lblMessage;
    fw::ui::ProgressBar *Pb;
    fw::Thread thImport;
    fw::Thread thExportScores;
    fw::Timer Timer1;
    fw::ui::Label *lblDMsg;

    void updateMessage(const QString &text) override;
    void setStatusText(const QString &text) override
    {
        lblDMsg->setText(text);
        lblDMsg->refresh();
    }
    // Whether an action's thread runs.
    bool actionRunning() const { return thImport.isRunning() || thExportScores.isRunning(); }
    // Shows the buttons and the line of the action the gradebook asked for
    // (blnShowDownloadRoster, blnShowUploadGrades), or both when it asked for none.
    void offerActions();

    // handlers
    void cmbCourse_Change();
    void StaticText3_MouseDown();
    void cmdImportRoster_Action();
    void cmdExportGrades_Action();
    void cmdCancel_Action();
    void thImport_Run();
    void thExportScores_Run();
    void Timer1_Action();

    // CourseListWindow
    bool isVisible() const override { return visible(); }
    fw::ui::Window *window() override { return this; }
    int progressValue() const override { return Pb->value(); }
    void setProgressValue(int value) override { Pb->setValue(value); }
    int progressMaximum() const override { return Pb->maximum(); }
    void setProgressMaximum(int maximum) override { Pb->setMaximum(maximum); }
    void setProgressVisible(bool visible) override { Pb->setVisible(visible); }
    QString courseText() const override { return cmbCourse->text(); }
    void startRelaunchTimer() override { Timer1.setEnabled(true); }
    void endProgram() override;
    void clearCourses() override { cmbCourse->deleteAllRows(); }
    void addCourse(const QString &text, const QString &tag) override;
    int courseCount() const override { return cmbCourse->listCount(); }
    QString courseTextAt(int row) const override { return cmbCourse->list(row); }
    QString courseTagAt(int row) const override { return cmbCourse->rowTag(row); }
    void coursesFilled() override;

protected:
    void Open() override { Event_Open(); }

private:
    void Event_Open();
    void ToggleOptions(bool enabled);
    void selectRememberedCourse();
    void rememberCourse();

    App &m_app;
};

} // namespace pontivo
