#pragma once
// The instructor program's message operations, over the shared DialogUtils (common/ui):
// the framework's message dialog with free captions (ShowMessage with a cancel caption,
// ShowMessageResult, ShowMessageResultSingleButton) and the program's alert windows in
// their instructor form (the alert panel hidden-window case, the sheet linked to the command
// bar, the demographics sheet). MsgBox, FMsgBox, AnsweredCancel, RunAlertPanel and
// RunAlertSheet are the shared ones; useInstructorDialogs() gives them the instructor's
// layouts and behaviour.
//
// Button numbers: the alert runners give 1, 2 or 3 for the first, second or third caption;
// ShowMessageResult gives 1 for the action button, 2 for the alternate button and 0 for the
// cancel button or any other close; ShowMessageResultSingleButton 1 for its button, else 0.
#include "common/ui/DialogUtils.h"

#include <QString>
#include <functional>
#include <memory>

class winAlertSheet;
namespace fw::ui {
class Window;
}

namespace DialogUtils {

// Installs the instructor's dialog profile (layouts, no beep, default placement) with the
// program's hooks: the panel shown by MsgBoxHideOriginatingWindow hides and centres over
// its window; a sheet run over the command bar records it in `from` and clears the command
// bar's open sheet when it ends.
void useInstructorDialogs();

// The message dialog with "OK" and, when the cancel caption (trimmed) is not empty, a cancel
// button; either closes it.
void ShowMessage(const QString &message, const QString &title, fw::ui::Window *parent, const QString &explanation,
                 const QString &cancelCaption);
// ShowMessageResult and ShowMessageResultSingleButton are the shared ones (DialogUtils.h).

// An "OK" panel centred over the window, which it hides (the caller shows it again).
int MsgBoxHideOriginatingWindow(const QString &message, fw::ui::Window *window);
bool HideOriginatingWindow();
fw::ui::Window *inWindow();

// The one-button sheet between demographic questions.
int MsgBoxDemographics(const QString &message, fw::ui::Window *parent);
int RunAlertSheetDemographics(const QString &title, const QString &message, const QString &caption,
                              fw::ui::Window *parent, bool link);
// The demographics sheet's window is made by its owner; without a factory a plain
// instructor alert sheet is used.
void setDemographicsSheetFactory(std::function<std::unique_ptr<winAlertSheet>()> factory);

} // namespace DialogUtils
