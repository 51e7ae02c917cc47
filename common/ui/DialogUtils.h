#pragma once
// How the programs tell the user something or ask a question: the framework's message dialog
// (ShowMessage), the program's own alert windows (MsgBox, AnsweredOK, AnsweredCancel,
// RunAlertPanel, RunAlertSheet) and the one-line text prompt (GotDataFor).
//
// Button numbers of the alert runners: 1 the first caption (rightmost, default, Return),
// 2 the second (left of it, Escape), 3 the third (leftmost); 0 when the window closed without
// a button.
//
// What differs between the programs is a DialogProfile, set once at start-up.
#include "common/ui/AlertLayout.h"
#include "framework/ui/Picture.h"

#include <QString>
#include <functional>

class AlertWindow;
namespace fw::ui {
class Window;
}

struct DialogProfile {
    AlertLayout panel = AlertLayout::gradebookPanel();
    AlertLayout sheet = AlertLayout::gradebookSheet();
    // The runners sound the alert beep before showing.
    bool beep = true;
    // The panel's bottom edge stands this far above the pointer, kept on the screen; a
    // negative value leaves the window's default placement.
    int pointerGap = 20;
    // ShowMessage trims its texts.
    bool trimTexts = true;
    // Called with the filled-in alert window right before its modal run (the program may
    // place or link it), and once the run has ended. Either may be empty.
    std::function<void(AlertWindow &alert, bool sheet, fw::ui::Window *parent)> beforeRun;
    std::function<void(AlertWindow &alert, bool sheet)> afterRun;

    static DialogProfile gradebook() { return {}; }
    static DialogProfile instructor()
    {
        DialogProfile p;
        p.panel = AlertLayout::instructorPanel();
        p.sheet = AlertLayout::instructorSheet();
        p.beep = false;
        p.pointerGap = -1;
        return p;
    }
};

namespace DialogUtils {

void setProfile(const DialogProfile &profile);
const DialogProfile &profile();

// The framework's message dialog with one "OK" button, modal within the parent (application-
// modal without one). Title, message and explanation are trimmed.
void ShowMessage(const QString &message, const QString &title, fw::ui::Window *parent,
                 const QString &explanation);

// The framework's message dialog with free captions, modal within the parent; texts trimmed.
// icon > 0: 1 caution, 2 stop, 3 question; 0 or less keeps the dialog's own icon. The action
// button is the default unless defaultCaption names another. Result: 1 for the action
// button, 2 for the alternate button (shown only with a caption), 0 for the cancel button or
// any other close. ShowMessageResultSingleButton: 1 for its button, else 0.
int ShowMessageResult(const QString &message, const QString &title, fw::ui::Window *parent,
                      const QString &explanation, const QString &cancelCaption, const QString &actionCaption, int icon,
                      const QString &alternateCaption, const QString &defaultCaption);
int ShowMessageResultSingleButton(const QString &message, const QString &title, fw::ui::Window *parent,
                                  const QString &explanation, const QString &buttonCaption, int icon,
                                  const QString &alternateCaption);

// One "OK" button: a sheet on the parent, the panel without one.
void MsgBox(const QString &message, fw::ui::Window *parent = nullptr);
void FMsgBox(const QString &message, fw::ui::Window *parent = nullptr);
// "OK" (button 1, Return) and "Cancel" (button 2, Escape): true for "OK".
bool AnsweredOK(const QString &message, fw::ui::Window *parent = nullptr);
// "Cancel" (button 1, Return) and "OK" (button 2): true for "Cancel". Escape answers
// "Cancel" too, so backing out never goes ahead.
bool AnsweredCancel(const QString &message, fw::ui::Window *parent = nullptr);

int RunAlertPanel(const QString &title, const QString &message, const QString &caption1,
                  const QString &caption2 = {}, const QString &caption3 = {});
int RunAlertSheet(const QString &title, const QString &message, const QString &caption1, fw::ui::Window *parent);
int RunAlertSheet(const QString &title, const QString &message, const QString &caption1, const QString &caption2,
                  fw::ui::Window *parent);
int RunAlertSheet(const QString &title, const QString &message, const QString &caption1, const QString &caption2,
                  const QString &caption3, fw::ui::Window *parent);

// Asks for one line of text. value is filled in before and read back after, whichever button
// closed the prompt; the result says whether it was "OK".
// The runner behind the forms above, with the button that Escape presses (0 for none): a
// sheet within the parent (on its own without one) or a panel.
int RunAlert(bool sheet, const QString &title, const QString &message, const QString &caption1,
             const QString &caption2, const QString &caption3, fw::ui::Window *parent, int escapeButton);

bool GotDataFor(const QString &prompt, QString &value, bool password);

// What both programs say when a control leads to a window that is not part of them yet:
// "<what> is not available yet." (what names the window, "The search window").
QString notAvailableYet(const QString &what);

fw::ui::Picture alertIcon();
void setAlertIcon(const fw::ui::Picture &icon);

} // namespace DialogUtils
