/*
 * Positions windows on the main screen, derives lighter and darker colours and paints watermarks.
 * ShowByScaling() lets clampToScreenBounds() settle the end position while the window has its full
 * size, and only then shrinks it and hands the saved bounds to SmoothMovement(). drawWatermark()
 * composes in one static picture that maskPic() also hands out, so a later watermark overwrites
 * the earlier one there.
 */
#include "common/ui/UIUtils.h"

#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using fw::ui::Window;

namespace UIUtils {

int SetLevel(Window &window, int level)
{
    // Linux has no window groups: a raised level keeps the window above the others. Setting
    // the flag cannot fail, so there is never a failure to report.
    QWidget *w = window.widget();
    // Qt hides a widget when its window flags change, so a window that was visible must be shown
    // again, while a hidden one stays hidden.
    const bool wasVisible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, level > 0);
    if (wasVisible)
        w->show();
    return 0;
}

void SetAlpha(Window &window, float alpha) { window.setAlpha(alpha); }

void SmoothMovement(Window &window, int top, int left, int width, int height)
{
    // The window manager animates the change of bounds (if it animates at all); the end
    // bounds are set here whatever it did.
    window.setTop(top);
    window.setLeft(left);
    window.setWidth(width);
    window.setHeight(height);
    window.refresh(true);
}

void ShowByScaling(Window &window, bool centre)
{
    const int height = window.height();
    const int width = window.width();
    const QPoint pointer = fw::ui::pointerPosition();
    window.setLeft(pointer.x());
    window.setTop(pointer.y());
    if (centre) {
        const fw::ui::ScreenInfo s = fw::ui::screen(0);
        window.setLeft(int(s.width / 2.0 - width / 2.0));
        window.setTop(int(s.height / 2.0 - height / 2.0));
    }
    clampToScreenBounds(window);
    const int endLeft = window.left();
    const int endTop = window.top();
    // Both end coordinates were read back before this line, because it overwrites them with the 1
    // by 1 start at the pointer.
    window.setBounds(pointer.x(), pointer.y(), 1, 1);
    window.show();
    fw::ui::doEvents(10);
    SmoothMovement(window, endTop, endLeft, width, height);
}

void clampToScreenBounds(Window &window)
{
    const fw::ui::ScreenInfo s = fw::ui::screen(0);
    if (window.left() < s.left)
        window.setLeft(s.left);
    if (window.top() < s.availableTop)
        window.setTop(s.availableTop);
    // A window at left 1200 and 400 wide on a screen 1440 wide would end at 1600, so left becomes
    // 1040.
    if (s.width < window.left() + window.width())
        window.setLeft(s.width - window.width());
    if (s.height < window.top() + window.height())
        window.setTop(s.height - window.height());
}

} // namespace UIUtils

namespace WindowExtensions {
void setTopmost(Window &, bool) {}
} // namespace WindowExtensions

namespace ColourExtensions {

QColor highlight(const QColor &c)
{
    // For 100 this gives 100 + 77.5, cut to 177; 255 stays 255.
    auto h = [](int x) { return int(x + (255 - x) / 2.0); };
    return QColor(h(c.red()), h(c.green()), h(c.blue()));
}

QColor halfBright(const QColor &c) { return QColor(c.red() / 2, c.green() / 2, c.blue() / 2); }

} // namespace ColourExtensions

namespace GraphicsExtensions {

namespace {
fw::ui::Picture &sharedMaskPic()
{
    static fw::ui::Picture pic;
    return pic;
}
} // namespace

fw::ui::Picture maskPic() { return sharedMaskPic(); }

void drawWatermark(fw::ui::Graphics &g, const QString &text, int x, int y, double opacity, double rotation,
                   double scale)
{
    fw::ui::Picture &pic = sharedMaskPic();
    if (pic.isNull() || pic.width() != g.width() || pic.height() != g.height())
        pic = fw::ui::Picture(std::max(1, g.width()), std::max(1, g.height()), 32);
    pic.graphics().setForeColor(g.foreColor());
    pic.graphics().fillRect(0, 0, g.width(), g.height());
    fw::ui::Picture mask = pic.mask(true);
    mask.graphics().setForeColor(Qt::white);
    mask.graphics().fillRect(0, 0, g.width(), g.height());
    // In the mask white hides and darker shades show more of the fore colour: opacity 0.25 gives
    // 191, opacity 1 gives 0.
    const int v = int(255 - opacity * 255);
    if (x < 0)
        x = g.width() / 2;
    if (y < 0)
        y = g.height() / 2;
    const QFont font = g.font();
    mask.graphics().paint([&](QPainter &p) {
        QPainterPath path;
        path.addText(0, 0, font, text);
        // The shape is centred on (x, y), tilted by the rotation.
        const QRectF r = path.boundingRect();
        p.translate(x, y);
        p.rotate(rotation * 180.0 / M_PI);
        p.scale(scale, scale);
        // The painter applies these calls to the path in reverse order: centre to the origin,
        // scale, rotate, then move to (x, y). Without this centring the text would turn around its
        // start point.
        p.translate(-r.center());
        p.setPen(QPen(QColor(v, v, v), 1));
        p.setBrush(QColor(v, v, v));
        p.drawPath(path);
    });
    g.drawPicture(pic, 0, 0);
}

} // namespace GraphicsExtensions
