/*
 * Shows a modal floating notice that a two-character base frequency was set, with instructions, an
 * optional countdown and a check box whose state is handed back to the caller. run() builds the
 * window, records it in a file-wide pointer and blocks in showModal() until it closes. The Close
 * button, the one-shot timer and closeOpen() all lead to close(), and Close() then saves the
 * answer that run() returns.
 */
#include "instructor/commandbar/winBaseFrequency.h"

#include "common/ui/modGraphics.h"
#include "framework/core/Clock.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/ui/UIDeclares.h"

#include <cmath>

using namespace fw::ui;

namespace {
// Borrowed pointer to the notice now up, or null; run() holds the owning handle, so this must be
// cleared before the window goes away.
winBaseFrequency *&onScreen()
{
    static winBaseFrequency *notice = nullptr;
    return notice;
}
} // namespace

QString winBaseFrequency::instructions(const QString &first, const QString &second)
{
    QString text = QStringLiteral("1. Hold your On/Off button for 2 seconds (your current frequency will flash).\r\r"
                                  "2. Press *, then $.\r\r"
                                  "3. Your selected frequency will display on the remote display.");
    // Each call replaces one character at the first match, so the template must hold both marks.
    // An empty argument simply removes its mark.
    text.replace(text.indexOf(QLatin1Char('*')), 1, first);
    text.replace(text.indexOf(QLatin1Char('$')), 1, second);
    return text;
}

QString winBaseFrequency::countdownText(std::int32_t ticksLeft)
{
    // Ticks run at 60 a second and are rounded to the nearest second: 90 ticks give "0:02", 30
    // give "0:01", and 29 or fewer, negatives included, give an empty string.
    const auto seconds = static_cast<long long>(std::floor(ticksLeft / 60.0 + 0.5));
    if (seconds <= 0)
        return {};
    return (seconds < 10 ? QStringLiteral("0:0") : QStringLiteral("0:")) + QString::number(seconds);
}

winBaseFrequency::winBaseFrequency(const QString &first, const QString &second, int closeAfterSeconds)
    : Window(FrameKind::GlobalFloating, 363, 298)
{
    setTitle(QStringLiteral("Base Frequency"));
    setMinimumSize(363, 298);
    setMaximumSize(363, 298);
    setResizable(false);
    setCloseBox(true);
    setMinimizeBox(true);
    setZoomBox(false);

    txtTitle = add<Label>(QStringLiteral("txtTitle"), 20, 14, 323, 20);
    txtTitle->setBold(true);
    txtTitle->setTextSize(14);
    Rectangle1 = add<Rectangle>(QStringLiteral("Rectangle1"), 20, 46, 323, 194);
    txtMain = add<Label>(QStringLiteral("txtMain"), 31, 54, 301, 156);
    txtMain->setMultiline(true);
    txtMain->setTextSize(14);
    lblCloseTime = add<Label>(QStringLiteral("lblCloseTime"), 131, 214, 100, 20);
    lblCloseTime->setTextSize(14);
    lblCloseTime->setTextColor(QColor(0xFF, 0, 0));
    lblCloseTime->setAlignment(TextAlign::Center);
    chkWarn = add<CheckBox>(QStringLiteral("chkWarn"), 20, 258, 222, 20);
    chkWarn->setCaption(QStringLiteral("Warn again on next question"));
    chkWarn->setValue(true);
    clkClose = add<PushButton>(QStringLiteral("clkClose"), 263, 258, 80, 20);
    clkClose->setCaption(QStringLiteral("Close"));
    clkClose->Action.connect(this, &winBaseFrequency::clkClose_Action);

    // The open step: the pair in the title and the instructions, then the countdown.
    txtTitle->setText(QStringLiteral("Base frequency set to ") + first + second);
    txtMain->setText(instructions(first, second));
    tmrUpdate.setMode(fw::Timer::Mode::Off);
    tmrClose.setMode(fw::Timer::Mode::Off);
    tmrUpdate.setAction([this] { tmrUpdate_Action(); });
    // Pushing the button sends a timeout down the same path as a user's click.
    tmrClose.setAction([this] { clkClose->push(); });
    // Zero or a negative length means no automatic close: tmrClose stays off and the countdown
    // label stays blank.
    const int length = closeAfterSeconds > 0 ? closeAfterSeconds : 0;
    // The deadline is in ticks while the timer period is in milliseconds, so 10 seconds becomes
    // 600 here and 10000 below.
    closeTime = fw::ticks() + length * 60;
    if (length > 0) {
        tmrClose.setPeriod(length * 1000);
        tmrClose.setMode(fw::Timer::Mode::Single);
    }
    // The label is first filled when this timer fires, about a second after opening.
    tmrUpdate.setPeriod(1000);
    tmrUpdate.setMode(fw::Timer::Mode::Multiple);
    UIDeclares::MakeFloat(*this, false);
    // Over the bar: centred on the second screen when the bar stands there.
    if (App::exists() && App::instance().blnDisplayedOnSecondScreen && screenCount() > 1) {
        // Screen indexes start at 0, so the count check above must come before this call.
        const ScreenInfo s = screen(1);
        setBounds(s.availableLeft + (s.availableWidth - width()) / 2, s.availableTop + (s.availableHeight - height()) / 2,
                  width(), height());
    } else {
        modGraphics::MoveToCenter(*this);
    }
}

winBaseFrequency::~winBaseFrequency()
{
    // The comparison keeps a dying notice from clearing the pointer to a newer one.
    if (onScreen() == this)
        onScreen() = nullptr;
}

void winBaseFrequency::tmrUpdate_Action()
{
    if (closeTime == 0)
        tmrUpdate.setMode(fw::Timer::Mode::Off);
    lblCloseTime->setText(countdownText(closeTime - fw::ticks()));
}

void winBaseFrequency::clkClose_Action()
{
    close();
}

// Every way of closing ends here once: the timers stop and the answer is kept.
void winBaseFrequency::Close()
{
    if (onScreen() == this)
        onScreen() = nullptr;
    // Copied to a member because run() reads the answer after the window has closed.
    warnAgain = chkWarn->value();
    tmrUpdate.setMode(fw::Timer::Mode::Off);
    tmrClose.setMode(fw::Timer::Mode::Off);
}

// Splits the pair into its first two characters, so "AB" gives "A" and "B"; a one-character string
// leaves the second empty.
bool winBaseFrequency::run(const QString &frequencyPair, int closeAfterSeconds)
{
    auto notice = Window::create<winBaseFrequency>(frequencyPair.left(1), frequencyPair.mid(1, 1), closeAfterSeconds);
    // Must be set before showModal(), which blocks, or closeOpen() could not find the notice while
    // it is up.
    onScreen() = notice.get();
    notice->showModal();
    // Covers a modal loop that ends with the window still open, so that Close() has stored the
    // answer before it is returned.
    if (!notice->isClosed())
        notice->close();
    return notice->warnAgain;
}

// Does nothing when no notice is up; otherwise run() still returns the check box state as it
// stood.
void winBaseFrequency::closeOpen()
{
    if (winBaseFrequency *notice = onScreen())
        notice->close();
}

// The caller borrows the result, which may be null, and must not keep it past the notice's
// closing.
winBaseFrequency *winBaseFrequency::displayed()
{
    return onScreen();
}
