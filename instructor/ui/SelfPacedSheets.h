#pragma once
// The two alert sheets of self-paced polling:
//  - winAlertSheetSelfPacedWarning, shown before the progress window (which lists student
//    data) opens: one OK button and "Don't show this message again.", which switches the
//    warning off for the course ("SelfPacedStatsAlertShow" = "FALSE");
//  - winAlertSheetSelfPacedWarningStop, asked before a self-paced session ends: Yes and No
//    and "Show the progress window after the session has ended.".
// Both show only the first paragraph of their message and keep their size.
//
// The confirmation's result is 0 only after an explicit Yes: it starts out as "no answer"
// and the runner reads anything but Yes as No (1), so closing it any other way never ends a
// session. Return and Escape both answer No.
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"

#include <QString>
#include <functional>

namespace fw::ui {
class Canvas;
class Label;
class PushButton;
} // namespace fw::ui
namespace fw::ui { class CheckBox; }

// What the confirmation needs of the self-paced progress window (made by its owner).
struct SelfPacedProgressWindow {
    // Shows the progress window (made on first use) and fills it with current data.
    std::function<void()> showAndFill;
    std::function<void()> close;
    // Lets pending events run for up to ms milliseconds.
    std::function<void(int ms)> pause;
};
void setSelfPacedProgressWindow(SelfPacedProgressWindow hooks);

class winAlertSheetSelfPacedWarning : public fw::ui::Window {
    Q_OBJECT
public:
    winAlertSheetSelfPacedWarning();

    int ButtonClicked = 0;
    fw::ui::Window *from = nullptr;
    fw::ui::Picture Icon;

    fw::ui::Label *lblMessage = nullptr;
    fw::ui::PushButton *cmdButton = nullptr;
    fw::ui::CheckBox *CheckBox1 = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;

    void setButtons(const QString &captions);
    void setIcon(const fw::ui::Picture &icon) { Icon = icon; }
    void setMessage(const QString &message);

protected:
    void Open() override;
    void Close() override;
    bool CancelClose(bool) override { return false; }

private:
    void fitLayout();
    void cmdButton_Action();
    void Canvas1_Paint(fw::ui::Graphics &g);
};

class winAlertSheetSelfPacedWarningStop : public fw::ui::Window {
    Q_OBJECT
public:
    static constexpr int NoAnswer = -1;

    winAlertSheetSelfPacedWarningStop();

    int ButtonClicked = NoAnswer;
    fw::ui::Window *from = nullptr;
    fw::ui::Picture Icon;

    fw::ui::Label *lblMessage = nullptr;
    fw::ui::PushButton *cmdYes = nullptr;
    fw::ui::PushButton *cmdNo = nullptr;
    fw::ui::CheckBox *CheckBox1 = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;

    void setButtons(const QString &captions) { (void)captions; }
    void setIcon(const fw::ui::Picture &icon) { Icon = icon; }
    void setMessage(const QString &message);

protected:
    void Open() override;
    void Close() override;
    bool CancelClose(bool) override { return false; }

private:
    void fitLayout();
    void cmdYes_Action();
    void cmdNo_Action();
    void Canvas1_Paint(fw::ui::Graphics &g);
};

namespace DialogUtils {
// Shows the warning, centred and, with two screens, moved up to sit right above the command
// bar when it would reach below its top; returns 1.
int RunAlertSheetSelfPacedWarning(const QString &title, const QString &message, const QString &caption,
                                  fw::ui::Window *parent, bool unused);
// 0 only when Yes was pressed; 1 otherwise.
int RunAlertSheetSelfPacedWarningStop(const QString &title, const QString &message, const QString &caption,
                                      fw::ui::Window *parent, bool unused);
} // namespace DialogUtils
