/*
 * Keeps one shared progress window and redraws its parts only when their values change. The update
 * overloads feed one another: value and maximum become a fraction, setProgress clamps and stores
 * it, and the resulting percent text goes to the overload that sets the labels. The bar is painted
 * from the stored fraction. Cancelling only sets a flag, which the running task must read for
 * itself.
 */
#include "common/ui/winProgress.h"

#include "common/ui/UIUtils.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"

#include <QPointer>
#include <cmath>

using namespace fw::ui;

namespace {

// The shared window once made; replaced (and deleted) when a closed one is asked for again.
// The last one is left to the end of the program, after the widgets are gone. The guarded
// pointer turns null should the window be deleted elsewhere, so it is never deleted twice.
QPointer<winProgress> &sharedWindow()
{
    static QPointer<winProgress> w;
    return w;
}

// The abort flag until the application binds its own.
bool &internalFlag()
{
    static bool internal = false;
    return internal;
}

// Returns the pointer itself by reference, so that bindAbortFlag can redirect it. It is never
// null: it starts at the internal flag, and a null binding leads back there.
bool *&boundFlag()
{
    static bool *flag = &internalFlag();
    return flag;
}

// Centres a window on the main screen, the whole screen area counting.
void moveToCenter(Window &w)
{
    const ScreenInfo s = screen(0);
    w.setTop(int(s.height / 2.0 - w.height() / 2.0));
    w.setLeft(int(s.width / 2.0 - w.width() / 2.0));
}

} // namespace

winProgress::winProgress() : Window(FrameKind::Document, 328, 108)
{
    setTitle(QStringLiteral("Progress"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    lblTask = add<Label>(QStringLiteral("lblTask"), 20, 14, 260, 20);
    lblTask->setBold(true);
    lblTask->setText(QStringLiteral("Loading Session Data..."));

    lblPercent = add<Label>(QStringLiteral("lblPercent"), 20, 68, 260, 20);
    lblPercent->setBold(true);
    lblPercent->setAlignment(TextAlign::Center);
    lblPercent->setText(QStringLiteral("75% complete"));

    cvsProgress = add<Canvas>(QStringLiteral("cvsProgress"), 20, 40, 260, 24);
    cvsProgress->setAcceptFocus(false);
    cvsProgress->setDoubleBuffer(false);

    cmdCancelProcess = add<Canvas>(QStringLiteral("cmdCancelProcess"), 292, 40, 24, 24);
    cmdCancelProcess->setAcceptFocus(false);
    cmdCancelProcess->setVisible(false);
    cmdCancelProcess->setBackdrop(Picture::named(QStringLiteral("delete.png")));

    cvsProgress->Paint.connect(this, &winProgress::cvsProgress_Paint);
    cmdCancelProcess->MouseDown.connect(this, &winProgress::cmdCancelProcess_MouseDown);
    cmdCancelProcess->Open.connect(this, &winProgress::cmdCancelProcess_Open);
}

winProgress::~winProgress() = default;

winProgress &winProgress::shared()
{
    QPointer<winProgress> &w = sharedWindow();
    if (!w || w->isClosed()) {
        // A closed window is still held and is freed before the pointer is replaced; deleting null
        // does nothing. After release() no smart pointer owns the new window, so this delete is
        // what frees it later.
        delete w.data();
        w = Window::create<winProgress>().release();
        w->show();
    }
    return *w;
}

// The flag is used in place and not copied, so it must live as long as it is bound.
void winProgress::bindAbortFlag(bool *flag)
{
    boundFlag() = flag ? flag : &internalFlag();
}

bool &winProgress::abortFlag() { return *boundFlag(); }

void winProgress::Open()
{
    UIUtils::SetAlpha(*this, 0.9f);
    moveToCenter(*this);
}

void winProgress::update(const QString &task, double fraction)
{
    setProgress(fraction);
    // Uses the stored progress and not the argument, so a fraction of 1.2 is shown as 1.
    const QString percent = fw::format(mprogress, QStringLiteral("0%")) + QStringLiteral(" complete");
    update(task, percent);
}

void winProgress::update(const QString &task, double value, double maximum)
{
    // Avoids a division by zero: the empty text blanks the percent label and sets the bar to 0.
    if (maximum == 0)
        update(task, QString());
    else
        update(task, value / maximum);
}

void winProgress::update(const QString &task, const QString &percent)
{
    if (percent.isEmpty())
        setProgress(0);
    if (!fw::equals(task, lblTask->text())) {
        lblTask->setText(task);
        lblTask->refresh(true);
        ++labelRedraws;
    }
    if (!fw::equals(percent, lblPercent->text())) {
        lblPercent->setText(percent);
        lblPercent->refresh(true);
        ++labelRedraws;
    }
}

void winProgress::setProgress(double value)
{
    if (value < 0)
        value = 0;
    if (value > 1)
        value = 1;
    // Compared after clamping, so 1.2 following 1 causes no redraw.
    if (value == mprogress)
        return;
    mprogress = value;
    cvsProgress->invalidate(true);
    ++barRedraws;
}

void winProgress::cvsProgress_Paint(Graphics &g)
{
    if (mprogress == 0)
        return;
    const int w = cvsProgress->width();
    const int h = cvsProgress->height();
    g.setForeColor(lblTask->textColor());
    // Half of a bar 260 wide fills 130. A fraction of 0.001 rounds from 0.26 to 0 and is raised to
    // 1, so work that has begun shows.
    int filled = std::min(w, int(std::lround(w * mprogress)));
    if (filled == 0)
        filled = 1;
    g.fillRoundRect(0, 0, filled, h, h, h);
    g.drawRoundRect(0, 0, w, h, h, h);
}

bool winProgress::cmdCancelProcess_MouseDown(int, int)
{
    // Nothing in this class sets the flag back, so whoever starts the next run must clear it. The
    // window is hidden and not closed, so the task can go on calling update until it sees the
    // flag.
    abortFlag() = true;
    hide();
    return false;
}
