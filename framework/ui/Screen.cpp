/*
 * Answers questions about screens and the pointer, from Qt or from a replacement value when one is
 * set, and handles the beep and the application cursor. The replacements and the beep count are
 * function-local statics, shared by the whole process and kept until they are set again.
 */
#include "framework/ui/Screen.h"

#include "framework/rt/Events.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace fw::ui {

namespace {
std::optional<std::vector<ScreenInfo>> &screensOverride()
{
    static std::optional<std::vector<ScreenInfo>> s;
    return s;
}
std::optional<QPoint> &pointerOverride()
{
    static std::optional<QPoint> p;
    return p;
}
int &beeps()
{
    static int n = 0;
    return n;
}
// Puts the primary screen at index 0 whatever its place in Qt's list; the loop skips it so that it
// is not listed twice.
std::vector<QScreen *> orderedScreens()
{
    std::vector<QScreen *> out;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        out.push_back(primary);
    for (QScreen *s : QGuiApplication::screens())
        if (s != primary)
            out.push_back(s);
    return out;
}
} // namespace

int screenCount()
{
    if (screensOverride())
        return int(screensOverride()->size());
    return int(orderedScreens().size());
}

ScreenInfo screen(int index)
{
    if (screensOverride()) {
        const auto &s = *screensOverride();
        // With replaced screens the 1024 by 768 fallback below is out of reach: an empty list
        // gives zeros even for index 0.
        return index >= 0 && index < int(s.size()) ? s[index] : ScreenInfo{};
    }
    const auto s = orderedScreens();
    if (index < 0 || index >= int(s.size())) {
        // Without any screen, a plain 1024 by 768 area keeps arithmetic sane.
        if (s.empty() && index == 0)
            return {0, 0, 1024, 768, 0, 0, 1024, 768};
        return {};
    }
    const QRect g = s[index]->geometry();
    const QRect a = s[index]->availableGeometry();
    return {g.x(), g.y(), g.width(), g.height(), a.x(), a.y(), a.width(), a.height()};
}

void setScreensOverride(std::optional<std::vector<ScreenInfo>> screens) { screensOverride() = std::move(screens); }

QPoint pointerPosition() { return pointerOverride() ? *pointerOverride() : QCursor::pos(); }

void setPointerOverride(std::optional<QPoint> position) { pointerOverride() = position; }

void beep()
{
    ++beeps();
    QApplication::beep();
}

int beepCount() { return beeps(); }

void setApplicationCursor(MouseCursor c)
{
    // Qt stacks override cursors. Emptying the stack first makes a new cursor replace the last one
    // instead of covering it.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (c != MouseCursor::Arrow)
        QGuiApplication::setOverrideCursor(cursorShape(c));
}

void doEvents(int ms)
{
    fw::doEvents(ms);
}

} // namespace fw::ui
