/*
 * Gives the shared alert runners this program's behaviour through two hooks, and runs the message
 * dialog and the demographics sheet itself. The window to hide reaches beforeRun through two
 * file-level variables, which MsgBoxHideOriginatingWindow sets before RunAlert and resets after
 * it. Sheets belonging to the command bar carry it in `from`, and the clean-up after a run checks
 * that field. The hooks take effect once useInstructorDialogs has installed the profile.
 */
#include "instructor/ui/InstructorDialogs.h"

#include "common/ui/AlertWindow.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Window.h"
#include "instructor/ui/CommandBarLink.h"

#include <QPointer>

using fw::ui::MessageDialog;
using fw::ui::Window;

namespace DialogUtils {

namespace {

bool g_hide = false;
QPointer<Window> g_inWindow;

std::function<std::unique_ptr<winAlertSheet>()> &demographicsFactory()
{
    static std::function<std::unique_ptr<winAlertSheet>()> f;
    return f;
}

void beforeRun(AlertWindow &alert, bool sheet, Window *parent)
{
    // The QPointer turns null if the window is destroyed, so hiding and centring are then skipped.
    if (!sheet && g_hide && g_inWindow) {
        Window *in = g_inWindow;
        alert.show();
        in->setVisible(false);
        // A panel 200 wide over a window at left 100 and 400 wide goes to 100 + (400 - 200) / 2 =
        // 200; a panel wider than the window starts left of it.
        alert.setLeft(in->left() + (in->width() - alert.width()) / 2);
        alert.setTop(in->top() + (in->height() - alert.height()) / 2);
    }
    if (sheet && parent && CommandBarLink::isCommandBar(parent))
        if (auto *s = dynamic_cast<winAlertSheet *>(&alert))
            s->from = parent;
}

void afterRun(AlertWindow &alert, bool sheet)
{
    if (!sheet)
        return;
    if (auto *s = dynamic_cast<winAlertSheet *>(&alert); s && CommandBarLink::isCommandBar(s->from))
        CommandBarLink::setAlertSheet(nullptr);
}

fw::ui::MessageDialogButton *run(MessageDialog &d, Window *parent)
{
    return parent ? d.showModalWithin(parent) : d.showModal();
}

} // namespace

void useInstructorDialogs()
{
    DialogProfile p = DialogProfile::instructor();
    p.beforeRun = beforeRun;
    p.afterRun = afterRun;
    setProfile(p);
}

void ShowMessage(const QString &message, const QString &title, Window *parent, const QString &explanation,
                 const QString &cancelCaption)
{
    MessageDialog d;
    d.title = title.trimmed();
    const QString cancel = cancelCaption.trimmed();
    d.cancelButton.visible = !cancel.isEmpty();
    d.cancelButton.caption = cancel;
    d.actionButton.caption = QStringLiteral("OK");
    d.message = message.trimmed();
    d.explanation = explanation.trimmed();
    run(d, parent);
}


int MsgBoxHideOriginatingWindow(const QString &message, Window *window)
{
    g_hide = true;
    g_inWindow = window;
    const int result = RunAlert(false, QString(), message, QStringLiteral("OK"), QString(), QString(), nullptr, 2);
    g_inWindow = nullptr;
    g_hide = false;
    return result;
}

bool HideOriginatingWindow() { return g_hide; }
Window *inWindow() { return g_inWindow; }

int MsgBoxDemographics(const QString &message, Window *parent)
{
    return RunAlertSheetDemographics(QString(), message, QStringLiteral("OK"), parent, false);
}

int RunAlertSheetDemographics(const QString &title, const QString &message, const QString &caption, Window *parent,
                              bool link)
{
    std::unique_ptr<winAlertSheet> sheet =
        demographicsFactory() ? demographicsFactory()() : Window::create<winAlertSheet>(profile().sheet);
    sheet->setTitle(title);
    sheet->setMessage(message);
    sheet->setButtons(caption, QString(), QString());
    if (parent && CommandBarLink::isCommandBar(parent)) {
        CommandBarLink::setAlertSheet(sheet.get());
        sheet->from = parent;
    }
    // Runs after the parent case, so with link the command bar ends up in `from` even when the
    // parent is null or another window; the parent still decides how the sheet is shown.
    if (link) {
        if (Window *bar = CommandBarLink::commandBar()) {
            CommandBarLink::setAlertSheet(sheet.get());
            sheet->from = bar;
        }
    }
    if (parent)
        sheet->showModalWithin(parent);
    else
        sheet->showModal();
    // Clears the record only while it still points to this sheet, and before the return destroys
    // the sheet, so the bar is not left with a dangling pointer.
    if (CommandBarLink::isCommandBar(sheet->from) && CommandBarLink::alertSheet() == sheet.get())
        CommandBarLink::setAlertSheet(nullptr);
    return sheet->ButtonClicked;
}

void setDemographicsSheetFactory(std::function<std::unique_ptr<winAlertSheet>()> factory)
{
    demographicsFactory() = std::move(factory);
}

} // namespace DialogUtils
