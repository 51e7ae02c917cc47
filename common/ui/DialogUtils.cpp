/*
 * Asks the user questions through the program's own alert window, the framework's message dialog
 * or a small entry window. The panel and sheet calls all end in runAlert, which takes looks and
 * hooks from the current profile and returns the clicked button's number. ShowMessage and the
 * ShowMessageResult pair use the framework dialog instead and turn its button into a number where
 * one is wanted. The profile and the alert icon are shared by the whole program, so set them
 * before the first alert that depends on them.
 */
#include "common/ui/DialogUtils.h"

#include "common/ui/AlertWindow.h"
#include "common/ui/UIUtils.h"
#include "common/ui/winGenDataEntry.h"
#include "framework/core/Text.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Screen.h"

using fw::ui::Window;

namespace DialogUtils {

namespace {

// Created on first use and handed out by reference, which lets setProfile assign through it.
DialogProfile &current()
{
    static DialogProfile p;
    return p;
}

fw::ui::Picture &sharedIcon()
{
    static fw::ui::Picture icon;
    return icon;
}

// Runs a panel or sheet; escapeButton is the button Escape presses.
int runAlert(bool sheet, const QString &title, const QString &message, const QString &c1, const QString &c2,
             const QString &c3, Window *parent, int escapeButton)
{
    const DialogProfile &p = current();
    std::unique_ptr<AlertWindow> w;
    if (sheet)
        w = Window::create<winAlertSheet>(p.sheet);
    else
        w = Window::create<winAlertPanel>(p.panel);
    w->setTitle(title);
    // The message comes before the placing below because it sets the window's height.
    w->setMessage(message);
    w->setButtons(c1, c2, c3);
    // Replaces the constructor's choice of button 2.
    w->setEscapeButton(escapeButton);
    // Panels are placed above the pointer, and a negative gap turns this off. With the pointer at
    // 500, a height of 126 and a gap of 10 the top is 364; near the screen's upper edge the clamp
    // brings the window back in.
    if (!sheet && p.pointerGap >= 0) {
        w->setTop(fw::ui::pointerPosition().y() - w->height() - p.pointerGap);
        UIUtils::clampToScreenBounds(*w);
    }
    if (p.beep)
        fw::ui::beep();
    // The hook gets the window with its text, buttons and place set, and can still change it
    // before it shows.
    if (p.beforeRun)
        p.beforeRun(*w, sheet, parent);
    // A sheet without a parent runs as a modal window of its own.
    if (sheet && parent)
        w->showModalWithin(parent);
    else
        w->showModal();
    // Called while the window still exists; w destroys it when this function returns.
    if (p.afterRun)
        p.afterRun(*w, sheet);
    // Stays 0 when the window closed without a button click.
    return w->ButtonClicked;
}

fw::ui::MessageDialog::Icon iconFor(int icon)
{
    // Callers come here with numbers above 0, so 4 and up give the note icon; for 0 they leave the
    // dialog's own icon alone.
    switch (icon) {
    case 1: return fw::ui::MessageDialog::Icon::Caution;
    case 2: return fw::ui::MessageDialog::Icon::Stop;
    case 3: return fw::ui::MessageDialog::Icon::Question;
    default: return fw::ui::MessageDialog::Icon::Note;
    }
}

// Blanks at the ends and case do not count, so " ok " matches "OK". A blank default matches
// nothing, which leaves the dialog's own default in place.
bool matches(const QString &defaultCaption, const QString &caption)
{
    const QString d = defaultCaption.trimmed();
    return !d.isEmpty() && d.compare(caption.trimmed(), Qt::CaseInsensitive) == 0;
}

void makeDefault(fw::ui::MessageDialog &d, fw::ui::MessageDialogButton &b)
{
    // All three are cleared first so that one button at most is the default.
    d.actionButton.isDefault = false;
    d.cancelButton.isDefault = false;
    d.alternateButton.isDefault = false;
    b.isDefault = true;
}

fw::ui::MessageDialogButton *runDialog(fw::ui::MessageDialog &d, Window *parent)
{
    return parent ? d.showModalWithin(parent) : d.showModal();
}

} // namespace

void setProfile(const DialogProfile &profile) { current() = profile; }
const DialogProfile &profile() { return current(); }

void ShowMessage(const QString &message, const QString &title, Window *parent, const QString &explanation)
{
    // Trimming is the profile's choice here, whereas the ShowMessageResult functions trim in any
    // case.
    const bool trim = current().trimTexts;
    fw::ui::MessageDialog d;
    d.title = trim ? fw::trim(title) : title;
    d.cancelButton.visible = false;
    d.actionButton.caption = QStringLiteral("OK");
    d.message = trim ? fw::trim(message) : message;
    d.explanation = trim ? fw::trim(explanation) : explanation;
    if (parent)
        d.showModalWithin(parent);
    else
        d.showModal();
}

void MsgBox(const QString &message, Window *parent)
{
    if (parent)
        RunAlertSheet(QString(), message, QStringLiteral("OK"), parent);
    else
        RunAlertPanel(QString(), message, QStringLiteral("OK"));
}

void FMsgBox(const QString &message, Window *parent) { MsgBox(message, parent); }

bool AnsweredOK(const QString &message, Window *parent)
{
    // "Cancel" is button 2 and so is Escape; that and a result of 0 both come out as false.
    return runAlert(parent != nullptr, QString(), message, QStringLiteral("OK"), QStringLiteral("Cancel"), QString(),
                    parent, 2)
           == 1;
}

bool AnsweredCancel(const QString &message, Window *parent)
{
    // "Cancel" is the default; Escape must back out as well, not press "OK".
    return runAlert(parent != nullptr, QString(), message, QStringLiteral("Cancel"), QStringLiteral("OK"),
                    QString(), parent, 1)
           == 1;
}

int RunAlertPanel(const QString &title, const QString &message, const QString &caption1, const QString &caption2,
                  const QString &caption3)
{
    return runAlert(false, title, message, caption1, caption2, caption3, nullptr, 2);
}

int RunAlertSheet(const QString &title, const QString &message, const QString &caption1, Window *parent)
{
    // The shorter forms pass empty captions on, and setButtons hides a button whose caption is
    // empty.
    return RunAlertSheet(title, message, caption1, QString(), QString(), parent);
}

int RunAlertSheet(const QString &title, const QString &message, const QString &caption1, const QString &caption2,
                  Window *parent)
{
    return RunAlertSheet(title, message, caption1, caption2, QString(), parent);
}

int RunAlertSheet(const QString &title, const QString &message, const QString &caption1, const QString &caption2,
                  const QString &caption3, Window *parent)
{
    return runAlert(true, title, message, caption1, caption2, caption3, parent, 2);
}

int RunAlert(bool sheet, const QString &title, const QString &message, const QString &caption1,
             const QString &caption2, const QString &caption3, Window *parent, int escapeButton)
{
    return runAlert(sheet, title, message, caption1, caption2, caption3, parent, escapeButton);
}

// value goes in as the suggested text and comes out as the response.
bool GotDataFor(const QString &prompt, QString &value, bool password)
{
    auto w = Window::create<winGenDataEntry>();
    w->txtResponse->setPassword(password);
    w->txtResponse->setText(value);
    // The suggestion is selected in full, so typing replaces it.
    if (!value.isEmpty()) {
        w->txtResponse->setSelStart(0);
        w->txtResponse->setSelLength(int(value.size()));
    }
    // An empty prompt keeps the window's own label text.
    if (!prompt.isEmpty())
        w->lblPrompt->setText(prompt);
    w->showModal();
    // Written before the answer is known, so the caller has to go by the returned flag before
    // using it.
    value = w->responseText();
    return w->clickedOK();
}

// Read by AlertWindow::Open for a window that has no icon and whose layout takes the shared one.
fw::ui::Picture alertIcon() { return sharedIcon(); }
void setAlertIcon(const fw::ui::Picture &icon) { sharedIcon() = icon; }

QString notAvailableYet(const QString &what) { return fw::trim(what) + QStringLiteral(" is not available yet."); }

// Returns 1 for the action button, 2 for the alternate and 0 for cancel or any other end.
int ShowMessageResult(const QString &message, const QString &title, Window *parent, const QString &explanation,
                      const QString &cancelCaption, const QString &actionCaption, int icon,
                      const QString &alternateCaption, const QString &defaultCaption)
{
    fw::ui::MessageDialog d;
    if (icon > 0)
        d.icon = iconFor(icon);
    d.title = title.trimmed();
    d.cancelButton.visible = true;
    d.cancelButton.caption = cancelCaption.trimmed();
    // The captions are tested in the order cancel, action, alternate, and makeDefault clears
    // earlier choices. If two captions equal the default, the later one wins.
    if (matches(defaultCaption, d.cancelButton.caption))
        makeDefault(d, d.cancelButton);
    d.actionButton.caption = actionCaption.trimmed();
    if (matches(defaultCaption, d.actionButton.caption))
        makeDefault(d, d.actionButton);
    const QString alternate = alternateCaption.trimmed();
    if (!alternate.isEmpty()) {
        d.alternateButton.visible = true;
        d.alternateButton.caption = alternate;
        if (matches(defaultCaption, alternate))
            makeDefault(d, d.alternateButton);
    } else {
        d.alternateButton.visible = false;
    }
    d.message = message.trimmed();
    d.explanation = explanation.trimmed();
    fw::ui::MessageDialogButton *b = runDialog(d, parent);
    // The dialog hands back a pointer to one of its own buttons, so the addresses are compared
    // while d is still alive.
    if (b == &d.actionButton)
        return 1;
    if (b == &d.alternateButton)
        return 2;
    return 0;
}

int ShowMessageResultSingleButton(const QString &message, const QString &title, Window *parent,
                                  const QString &explanation, const QString &buttonCaption, int icon,
                                  const QString &alternateCaption)
{
    fw::ui::MessageDialog d;
    if (icon > 0)
        d.icon = iconFor(icon);
    d.title = title.trimmed();
    d.cancelButton.visible = false;
    d.actionButton.caption = buttonCaption.trimmed();
    const QString alternate = alternateCaption.trimmed();
    // Shown when it has a caption after trimming, so blanks alone keep it hidden.
    d.alternateButton.visible = !alternate.isEmpty();
    d.alternateButton.caption = alternate;
    d.message = message.trimmed();
    d.explanation = explanation.trimmed();
    // The alternate button gives 0 here, not 2 as in ShowMessageResult; the caller learns just
    // whether the main button was pressed.
    return runDialog(d, parent) == &d.actionButton ? 1 : 0;
}

} // namespace DialogUtils
