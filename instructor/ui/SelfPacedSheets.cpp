/*
 * Runs two modal sheets for self-paced polling: a warning before student data is displayed and a
 * confirmation before a session ends. Each runner creates the sheet, sets its texts, which re-fits
 * the layout, and runs it modally; a button handler stores ButtonClicked and closes the sheet, and
 * the runner then reads that number. The progress window is reached through hooks held in one
 * shared static, set by setSelfPacedProgressWindow. The confirmation's Yes handler shows or closes
 * that window to match the check box.
 */
#include "instructor/ui/SelfPacedSheets.h"

#include "common/base/Preferences.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/ui/CommandBarLink.h"
#include "framework/ui/FormControls.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

#include <QFontMetrics>

#include <algorithm>

using namespace fw::ui;

namespace {

SelfPacedProgressWindow &progress()
{
    static SelfPacedProgressWindow p;
    return p;
}

// Uses the installed pause hook, or processes events for that time when none is set.
void pause(int ms)
{
    if (progress().pause)
        progress().pause(ms);
    else
        fw::ui::doEvents(ms);
}

// The text before the first blank line.
QString firstParagraph(const QString &message)
{
    // Without a blank line the whole message stays; a message that starts with one gives an empty
    // label.
    const qsizetype at = message.indexOf(QStringLiteral("\n\n"));
    return at < 0 ? message : message.left(at);
}

Label *makeMessageLabel(Window *w, const QString &text)
{
    auto *l = w->add<Label>(QStringLiteral("lblMessage"), 102, 14, 386, 39, 1);
    l->setMultiline(true);
    // The font is set before fitMessage measures the text with it; a later change would need a new
    // fit.
    l->setBold(true);
    l->setTextSize(12);
    l->setText(text);
    return l;
}

// The message label is laid out for two lines; where this desktop's font wraps the message
// onto more, the label grows and what lies below it moves down with the window's bottom, so
// no line is cut or hidden under the check box. Laid out from the original places each time.
struct Below
{
    Control *control;
    int top;
};
void fitMessage(Window &w, Label *label, int windowHeight, std::initializer_list<Below> below)
{
    constexpr int kLabelHeight = 39;
    const QFontMetrics metrics(label->widget()->font());
    // Wraps at the label's width in a rectangle 10000 high, so the height is in practice
    // unbounded, and adds 2 pixels.
    const int needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text()).height() + 2;
    // A needed height of 62 gives 62 - 39 = 23: the warning's check box moves from 51 to 74, its
    // button from 72 to 95 and the window grows from 105 to 128. A shorter text gives 0, which
    // restores the original places.
    const int grow = std::max(0, needed - kLabelHeight);
    label->setHeight(kLabelHeight + grow);
    for (const Below &b : below)
        b.control->setTop(b.top + grow);
    w.setHeight(windowHeight + grow);
}

Canvas *makeIconSquare(Window *w)
{
    auto *c = w->add<Canvas>(QStringLiteral("Canvas1"), 20, 14, 49, 46);
    c->setBackdrop(Picture::named(QStringLiteral("error.png")));
    c->setAcceptFocus(false);
    return c;
}

void drawIcon(const Picture &icon, Canvas *canvas, Graphics &g)
{
    // Without an icon nothing is drawn; otherwise the whole icon is stretched to the canvas,
    // whatever its proportions.
    if (!icon.isNull())
        g.drawPicture(icon, 0, 0, canvas->width(), canvas->height(), 0, 0, icon.width(), icon.height());
}

void clearCommandBarSheet(Window *from)
{
    if (CommandBarLink::isCommandBar(from))
        CommandBarLink::setAlertSheet(nullptr);
}

template <class W> int runSheet(W &w, Window *parent)
{
    if (parent)
        w.showModalWithin(parent);
    else
        w.showModal();
    // Read after the modal run ends; the caller still owns the window, so the object exists.
    return w.ButtonClicked;
}

} // namespace

void setSelfPacedProgressWindow(SelfPacedProgressWindow hooks) { progress() = std::move(hooks); }

// ---- the warning --------------------------------------------------------------------------

winAlertSheetSelfPacedWarning::winAlertSheetSelfPacedWarning() : Window(FrameKind::Modal, 516, 105)
{
    setTitle(QStringLiteral("Vottle"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setCloseBox(false);
    setResizable(false);
    lblMessage = makeMessageLabel(this, QStringLiteral("You are about to display student data.  Make sure that your "
                                                       "screen is not viewable by student before continuing."));
    cmdButton = add<PushButton>(QStringLiteral("cmdButton"), 396, 72, 100, 20, 1);
    cmdButton->setCaption(QStringLiteral("OK"));
    cmdButton->setDefault(true);
    cmdButton->setTextSize(12);
    cmdButton->setLocks(false, true, true, false);
    CheckBox1 = add<fw::ui::CheckBox>(QStringLiteral("CheckBox1"), 102, 51, 276, 20);
    CheckBox1->setCaption(QStringLiteral("Don't show this message again."));
    Canvas1 = makeIconSquare(this);
    // Needs the label, check box and button, so it comes after their creation.
    fitLayout();

    cmdButton->Action.connect(this, &winAlertSheetSelfPacedWarning::cmdButton_Action);
    Canvas1->Paint.connect(this, &winAlertSheetSelfPacedWarning::Canvas1_Paint);
}

void winAlertSheetSelfPacedWarning::Open()
{
    modGraphics::MoveToCenter(*this);
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

void winAlertSheetSelfPacedWarning::Close() { clearCommandBarSheet(from); }

void winAlertSheetSelfPacedWarning::setButtons(const QString &captions)
{
    // An empty caption falls back to "OK", so the button is not left blank.
    cmdButton->setCaption(captions.isEmpty() ? QStringLiteral("OK") : captions);
    cmdButton->setVisible(true);
}

void winAlertSheetSelfPacedWarning::setMessage(const QString &message)
{
    lblMessage->setText(firstParagraph(message));
    fitLayout();
}

void winAlertSheetSelfPacedWarning::fitLayout()
{
    fitMessage(*this, lblMessage, 105, {{CheckBox1, 51}, {cmdButton, 72}});
}

void winAlertSheetSelfPacedWarning::cmdButton_Action()
{
    ButtonClicked = 1;
    // The choice is saved when the button is pressed; an unticked box leaves the stored preference
    // as it is.
    if (CheckBox1->value())
        Preferences::PrefsSaveSingleValue(QStringLiteral("SelfPacedStatsAlertShow"), QStringLiteral("FALSE"));
    close();
}

void winAlertSheetSelfPacedWarning::Canvas1_Paint(Graphics &g) { drawIcon(Icon, Canvas1, g); }

// ---- the confirmation ---------------------------------------------------------------------

winAlertSheetSelfPacedWarningStop::winAlertSheetSelfPacedWarningStop() : Window(FrameKind::Modal, 516, 132)
{
    setTitle(QStringLiteral("Confirm End Session"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setCloseBox(false);
    setResizable(false);
    lblMessage = makeMessageLabel(this, QStringLiteral("Once ended, a Self-Paced Polling session cannot be resumed. "
                                                       "Do you want to end this session?"));
    cmdYes = add<PushButton>(QStringLiteral("cmdYes"), 314, 95, 85, 20);
    cmdYes->setCaption(QStringLiteral("Yes"));
    cmdYes->setTextSize(12);
    cmdYes->setLocks(false, true, true, false);
    CheckBox1 = add<fw::ui::CheckBox>(QStringLiteral("CheckBox1"), 102, 51, 394, 29);
    CheckBox1->setCaption(QStringLiteral("Show the progress window after the session has ended."));
    Canvas1 = makeIconSquare(this);
    cmdNo = add<PushButton>(QStringLiteral("cmdNo"), 411, 95, 85, 20);
    cmdNo->setCaption(QStringLiteral("No"));
    cmdNo->setDefault(true);
    // Backing out with Escape keeps the session going, as No does.
    cmdNo->setCancel(true);
    cmdNo->setTextSize(12);
    cmdNo->setLocks(false, true, true, false);
    fitLayout();

    cmdYes->Action.connect(this, &winAlertSheetSelfPacedWarningStop::cmdYes_Action);
    cmdNo->Action.connect(this, &winAlertSheetSelfPacedWarningStop::cmdNo_Action);
    Canvas1->Paint.connect(this, &winAlertSheetSelfPacedWarningStop::Canvas1_Paint);
}

void winAlertSheetSelfPacedWarningStop::Open()
{
    modGraphics::MoveToCenter(*this);
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
    // Starts ticked while statistics are showing, so pressing Yes without touching the box leaves
    // the progress window as it is.
    if (App::instance().ShowingStatistics)
        CheckBox1->setValue(true);
    cmdNo->setFocus();
}

void winAlertSheetSelfPacedWarningStop::Close() { clearCommandBarSheet(from); }

void winAlertSheetSelfPacedWarningStop::setMessage(const QString &message)
{
    lblMessage->setText(firstParagraph(message));
    fitLayout();
}

void winAlertSheetSelfPacedWarningStop::fitLayout()
{
    fitMessage(*this, lblMessage, 132, {{CheckBox1, 51}, {cmdYes, 95}, {cmdNo, 95}});
}

void winAlertSheetSelfPacedWarningStop::cmdYes_Action()
{
    // Yes is 0 and No is 1 here, unlike the warning sheet, whose button gives 1.
    ButtonClicked = 0;
    const bool showing = App::instance().ShowingStatistics;
    // Acts when the box and the present state differ: ticked and not showing opens the window,
    // unticked and showing closes it, and the two matching cases go straight to close(). The pause
    // runs even when the hook is unset.
    if (CheckBox1->value() && !showing) {
        if (progress().showAndFill)
            progress().showAndFill();
        pause(1000);
    } else if (!CheckBox1->value() && showing) {
        if (progress().close)
            progress().close();
        pause(500);
    }
    close();
}

void winAlertSheetSelfPacedWarningStop::cmdNo_Action()
{
    ButtonClicked = 1;
    close();
}

void winAlertSheetSelfPacedWarningStop::Canvas1_Paint(Graphics &g) { drawIcon(Icon, Canvas1, g); }

// ---- runners ------------------------------------------------------------------------------

namespace DialogUtils {

int RunAlertSheetSelfPacedWarning(const QString &title, const QString &message, const QString &caption,
                                  Window *parent, bool)
{
    auto w = Window::create<winAlertSheetSelfPacedWarning>();
    w->setTitle(title);
    w->setMessage(message);
    w->setButtons(caption);
    modGraphics::MoveToCenter(*w);
    Window *bar = CommandBarLink::existingCommandBar();
    if (fw::ui::screenCount() > 1 && bar) {
        const ScreenInfo s0 = fw::ui::screen(0);
        // With the first screen 1440 wide, a bar at left 1500 is taken to be on the second.
        const ScreenInfo s = s0.availableWidth < bar->left() ? fw::ui::screen(1) : s0;
        // On a screen 900 high, a bar 60 high and a sheet 105 high give 735. A bar at top 800 is
        // below that, so the sheet's top is set to 800 - 105 = 695, just above the bar; a bar at
        // 735 or higher up leaves the top alone.
        const int limit = s.availableHeight - bar->height() - w->height();
        if (limit < bar->top())
            w->setTop(bar->top() - w->height());
    }
    return runSheet(*w, parent);
}

int RunAlertSheetSelfPacedWarningStop(const QString &title, const QString &message, const QString &caption,
                                      Window *parent, bool)
{
    auto w = Window::create<winAlertSheetSelfPacedWarningStop>();
    w->setTitle(title);
    w->setMessage(message);
    w->setButtons(caption);
    const int answer = runSheet(*w, parent);
    // Any number other than 0 is reported as 1, the answer for No.
    return answer == 0 ? 0 : 1;
}

} // namespace DialogUtils
