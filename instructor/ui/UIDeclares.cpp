/*
 * Keeps a window's level and attribute bits as dynamic properties of its Qt widget and translates
 * them into window flags. SetLevel also hangs one shared event filter on widgets with a level
 * above 0; when one of these is shown or activated, the filter raises the whole set in the order
 * levelOrder gives. The animated move and the key delivery share none of this state, but both run
 * event handlers before they return, so a caller must expect its windows to have changed.
 */
#include "instructor/ui/UIDeclares.h"

#include "common/base/LogFileUtils.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

using fw::ui::Window;

namespace UIDeclares {

namespace {

const char *const kAttributes = "vottleWindowAttributes";
const char *const kLevel = "vottleWindowLevel";
int g_animationMs = 120;
int g_makeFloatStatus = 0;
bool g_restacking = false;

void restack();

// Raises the levelled windows again whenever one of them comes up.
class LevelWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Raising windows can itself bring on show or activate events; the flag keeps these from
        // starting a second pass inside the first.
        if (!g_restacking && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
            restack();
        return QObject::eventFilter(watched, event);
    }
};

LevelWatcher &watcher()
{
    static LevelWatcher w;
    return w;
}

void restack()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return; // nothing to stack
    g_restacking = true;
    // Each raise puts its window on top of those before it, so going from 51 to 52 leaves 52 in
    // front.
    for (Window *w : levelOrder())
        if (w->visible())
            w->widget()->raise();
    g_restacking = false;
}

void setFlagKeepingVisibility(QWidget *w, Qt::WindowType flag, bool on)
{
    // Changing a window flag makes Qt hide the widget, so an unchanged flag is left alone and a
    // window that was visible is shown again below.
    if (w->windowFlags().testFlag(flag) == on)
        return;
    const bool wasVisible = w->isVisible();
    w->setWindowFlag(flag, on);
    if (wasVisible)
        w->show();
}

} // namespace

unsigned attributes(const Window &window) { return window.widget()->property(kAttributes).toUInt(); }
int level(const Window &window) { return window.widget()->property(kLevel).toInt(); }

std::vector<Window *> levelOrder()
{
    std::vector<Window *> list;
    for (Window *w : Window::windows())
        if (level(*w) > 0)
            list.push_back(w);
    std::stable_sort(list.begin(), list.end(), [](Window *a, Window *b) { return level(*a) < level(*b); });
    return list;
}

void MakeFloat(Window &window, bool floatFlag)
{
    if (g_makeFloatStatus != 0) {
        // Nothing is written or lost: the window keeps the attributes it had, so the log is enough.
        LogFileUtils::LogError(QStringLiteral("SetNoActivates err=") + QString::number(g_makeFloatStatus));
        return;
    }
    unsigned bits = attributes(window);
    if (floatFlag)
        bits |= kNoActivatesAttribute;
    bits &= ~kHidesWhenInactiveAttribute;
    QWidget *w = window.widget();
    w->setProperty(kAttributes, bits);
    // Taken from the stored bits, not from floatFlag: a window that was given 0x200 earlier still
    // refuses focus after a call with false.
    const bool noActivate = bits & kNoActivatesAttribute;
    w->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    setFlagKeepingVisibility(w, Qt::WindowDoesNotAcceptFocus, noActivate);
}

void SetAlpha(Window &window, float alpha) { window.setAlpha(alpha); }

void SetLevel(Window &window, int lvl)
{
    QWidget *w = window.widget();
    // Written before the flag changes, because showing the window again can run the filter, whose
    // restack reads this level.
    w->setProperty(kLevel, lvl);
    w->removeEventFilter(&watcher());
    if (lvl > 0)
        w->installEventFilter(&watcher());
    setFlagKeepingVisibility(w, Qt::WindowStaysOnTopHint, lvl > 0);
    restack();
}

bool SmoothMovement(Window &window, int top, int left, int width, int height)
{
    // The steps let the events run: a click handled there may close the window, and one that
    // is deleted when closed is gone once its deferred delete has run in a later step.
    const QPointer<Window> alive(&window);
    // The default 120 ms gives 8 steps: the loop makes 7 intermediate moves and the exact
    // placement after it is the eighth. A length of 0 skips the loop.
    const int steps = g_animationMs > 0 ? std::max(1, g_animationMs / 15) : 0;
    const int t0 = window.top(), l0 = window.left(), w0 = window.width(), h0 = window.height();
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    for (int i = 1; i < steps; ++i) {
        // Eased, not linear: step 2 of 8 is progress 0.25, which the curve maps to 0.125, so a
        // left edge going from 100 to 300 stands at 125.
        const double f = curve.valueForProgress(double(i) / steps);
        auto at = [f](int a, int b) { return a + int((b - a) * f); };
        window.setBounds(at(l0, left), at(t0, top), at(w0, width), at(h0, height));
        fw::ui::doEvents(15);
        if (!alive)
            return false;
    }
    window.setTop(top);
    window.setLeft(left);
    window.setWidth(width);
    window.setHeight(height);
    window.refresh(true);
    return true;
}

void PostKeyboardEvent(int charCode, int virtualKey, bool keyDown)
{
    int key = 0;
    QString text;
    switch (virtualKey) {
    case 123: key = Qt::Key_Left; break;
    case 124: key = Qt::Key_Right; break;
    case 125: key = Qt::Key_Down; break;
    case 126: key = Qt::Key_Up; break;
    case 36: key = Qt::Key_Return; text = QStringLiteral("\r"); break;
    case 53: key = Qt::Key_Escape; text = QStringLiteral("\x1b"); break;
    case 48: key = Qt::Key_Tab; text = QStringLiteral("\t"); break;
    case 49: key = Qt::Key_Space; text = QStringLiteral(" "); break;
    case 51: key = Qt::Key_Backspace; break;
    default:
        if (charCode > 0) {
            text = QString(QChar(charCode));
            // Qt's codes for Latin letters are those of the capitals: character 97 sends key 65
            // with the text "a". A character code of 0 or less leaves key at 0 and nothing is
            // sent.
            key = QChar(charCode).toUpper().unicode();
        }
        break;
    }
    if (key == 0)
        return;
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    // The event can live on the stack because sendEvent delivers it before returning and does not
    // take ownership.
    QKeyEvent e(keyDown ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &e);
}

void setAnimationDuration(int ms) { g_animationMs = std::max(0, ms); }
void setMakeFloatStatusForTests(int status) { g_makeFloatStatus = status; }

} // namespace UIDeclares

namespace WindowExtensions {
void BringToFront(Window &) {}
void BringToFrontNoFlash(Window &) {}
} // namespace WindowExtensions
