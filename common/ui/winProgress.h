#pragma once
// The progress window: a task line, a bar and a percent line, with an optional cancel
// control. It only shows what the task tells it; a task that may be cancelled shows the
// cancel control, lets the event loop run between steps and stops when the abort flag is
// set (the cancel control sets it and hides the window).
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

class winProgress : public fw::ui::Window {
    Q_OBJECT
public:
    winProgress();
    ~winProgress() override;

    // The shared window: the open one, or a new one.
    static winProgress &shared();
    // The application's abort flag that the cancel control sets (an internal flag until the
    // application binds its own).
    static void bindAbortFlag(bool *flag);
    static bool &abortFlag();

    void update(const QString &task, double fraction);
    void update(const QString &task, double value, double maximum);
    void update(const QString &task, const QString &percent);

    double progress() const { return mprogress; }
    void setProgress(double value);

    fw::ui::Label *lblTask = nullptr;
    fw::ui::Canvas *cvsProgress = nullptr;
    fw::ui::Canvas *cmdCancelProcess = nullptr;
    fw::ui::Label *lblPercent = nullptr;

    // Redraws of the labels and the bar since the window was made (for tests).
    int labelRedraws = 0;
    int barRedraws = 0;

protected:
    void Open() override;
    void cvsProgress_Paint(fw::ui::Graphics &g);
    bool cmdCancelProcess_MouseDown(int x, int y);
    void cmdCancelProcess_Open() {}

private:
    double mprogress = 0;
};
