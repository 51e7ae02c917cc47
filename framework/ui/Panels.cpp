/*
 * Wraps Qt widgets as framework controls: each constructor hands Control a widget parented to the
 * window's own widget. Setters keep their value in the control and then pass it to the widget or
 * ask for a repaint. The two paged containers answer showsMember from their current page, so a
 * page change stores the value, calls updateMembers and then raises Change. Lines and rectangles
 * paint themselves, the line in a widget of its own and the rectangles by filtering their widget's
 * paint event into the virtual paintFrame.
 */
#include "framework/ui/Panels.h"

#include "framework/ui/Window.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace fw::ui {

namespace {
QWidget *transparentWidget(Window *window)
{
    auto *w = new QWidget(window->widget());
    // Mouse events go to whatever lies beneath, so a page panel laid over other controls does not
    // take their clicks.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}
} // namespace

PagePanel::PagePanel(Window *window) : Control(window, transparentWidget(window)) {}

void PagePanel::setPanelCount(int n)
{
    // There is at least one page. If the current page falls off the end, the last one is chosen
    // through setValue, which raises Change: with 5 pages and value 4, setPanelCount(3) selects
    // page 2.
    panelCount_ = std::max(1, n);
    if (value_ >= panelCount_)
        setValue(panelCount_ - 1);
}

void PagePanel::setValue(int page)
{
    // Stopping on an equal page keeps a Change handler that sets the same page again from looping.
    if (page < 0 || page >= panelCount_ || page == value_)
        return;
    value_ = page;
    // Members are shown and hidden before Change, so a handler finds the new page already in
    // place.
    updateMembers();
    Change();
}

bool PagePanel::showsMember(const Control &member) const
{
    // A negative containerPanel means the member belongs to no single page, so it shows on every
    // page while the panel itself is shown.
    return isShown() && (member.containerPanel() < 0 || member.containerPanel() == value_);
}

GroupBox::GroupBox(Window *window) : Control(window, new QGroupBox(window->widget()))
{
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupBox::setCaption(const QString &c)
{
    // The caption is kept as given and only the widget gets the literalCaption form, so caption()
    // returns exactly what was set.
    caption_ = c;
    static_cast<QGroupBox *>(widget())->setTitle(literalCaption(c));
}

std::vector<Control *> GroupBox::members() const { return containerMembers(); }

TabPanel::TabPanel(Window *window) : Control(window, new QWidget(window->widget()))
{
    tabs_ = new QTabBar(widget());
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    QFont small = tabs_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    tabs_->setFont(small);
    auto *layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    // The stretch takes the remaining height and holds the tabs at the top edge.
    layout->addStretch();
    // A click on a tab takes the same path as a value set by code: from page 0, clicking tab 2
    // calls setValue(2), which finds the bar already there, updates the members and raises Change
    // once.
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int page) { setValue(page); });
}

int TabPanel::panelCount() const { return tabs_->count(); }

void TabPanel::appendPanel(const QString &caption)
{
    // QTabBar makes its first tab current by itself and signals it. Signals are held while the bar
    // is put back on value_, so adding pages raises no Change.
    const QSignalBlocker quiet(tabs_);
    tabs_->addTab(caption);
    tabs_->setCurrentIndex(value_);
    updateMembers();
}

QString TabPanel::caption(int page) const { return tabs_->tabText(page); }

void TabPanel::setValue(int page)
{
    if (page < 0 || page >= tabs_->count() || page == value_)
        return;
    value_ = page;
    {
        // Without the blocker the bar would signal back into setValue while the change is still
        // under way.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(page);
    }
    updateMembers();
    Change();
}

bool TabPanel::showsMember(const Control &member) const
{
    return isShown() && (member.containerPanel() < 0 || member.containerPanel() == value_);
}

UpDownArrows::UpDownArrows(Window *window) : Control(window, new QWidget(window->widget()))
{
    auto *layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *up = new QToolButton(widget());
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(widget());
    down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up, down}) {
        // Without focus of their own, the arrows leave the keyboard focus where it was when they
        // are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    QObject::connect(up, &QToolButton::clicked, this, [this] { Up(); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { Down(); });
}

BevelButton::BevelButton(Window *window) : Control(window, new QToolButton(window->widget()))
{
    auto *b = static_cast<QToolButton *>(widget());
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QObject::connect(b, &QToolButton::clicked, this, [this] { Action(); });
}

void BevelButton::setCaption(const QString &c)
{
    caption_ = c;
    if (auto *b = static_cast<QToolButton *>(widget()))
        b->setText(literalCaption(c));
}

void BevelButton::setValue(bool v)
{
    value_ = v;
    if (auto *b = static_cast<QToolButton *>(widget())) {
        // Qt ignores setChecked on a button that is not checkable, so the first true value makes
        // it checkable. It stays so afterwards; a button only ever given false remains a plain
        // push button.
        b->setCheckable(v || b->isCheckable());
        b->setChecked(v);
    }
}

void BevelButton::setIcon(const Picture &p)
{
    icon_ = p;
    if (auto *b = static_cast<QToolButton *>(widget()))
        b->setIcon(p.isNull() ? QIcon() : QIcon(QPixmap::fromImage(p.image())));
}

void BevelButton::open()
{
    Control::open();
}

void BevelButton::push()
{
    if (enabled())
        Action();
}

// Draws a Line's segment in the widget's own coordinates. Line's constructor sets the back pointer
// once the base class is built, and nothing is painted before that.
class LineWidget : public QWidget {
public:
    LineWidget(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    Line *line = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!line)
            return;
        QPainter p(this);
        QPen pen(line->borderColor());
        pen.setWidth(line->borderWidth());
        p.setPen(pen);
        // The end points are in window coordinates, so the box's top-left corner is subtracted:
        // (30,10) to (10,50) has origin (10,10) and is drawn from (20,0) to (0,40).
        const QPoint origin(std::min(line->x1(), line->x2()), std::min(line->y1(), line->y2()));
        p.drawLine(QPoint(line->x1(), line->y1()) - origin, QPoint(line->x2(), line->y2()) - origin);
    }
};

Line::Line(Window *window) : Control(window, new LineWidget(window->widget()))
{
    static_cast<LineWidget *>(widget())->line = this;
}

void Line::setPoints(int x1, int y1, int x2, int y2)
{
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    place();
}

void Line::setBorderColor(const QColor &c)
{
    color_ = c;
    refresh();
}

void Line::setBorderWidth(int w)
{
    lineWidth_ = std::max(1, w);
    // The width is part of the bounds, so a new width needs place() and not just a repaint.
    place();
}

void Line::place()
{
    const int left = std::min(x1_, x2_), top = std::min(y1_, y2_);
    // Adding the line width keeps level and upright lines from having an empty box: (10,10) to
    // (50,10) with width 1 gives 41 by 1.
    setBounds(left, top, std::abs(x2_ - x1_) + lineWidth_, std::abs(y2_ - y1_) + lineWidth_);
    // The repaint is needed even when the bounds stay the same: (0,0)-(10,10) and (0,10)-(10,0)
    // share one box but run along different diagonals.
    refresh();
}

// ---- Rectangle

Rectangle::Rectangle(Window *window) : Control(window, new QWidget(window->widget()))
{
    widget()->installEventFilter(this);
}

void Rectangle::setFillColor(const QColor &c)
{
    fill_ = c;
    refresh();
}

void Rectangle::setBorderColor(const QColor &c)
{
    topLeft_ = bottomRight_ = c;
    refresh();
}

void Rectangle::setTopLeftColor(const QColor &c)
{
    topLeft_ = c;
    refresh();
}

void Rectangle::setBottomRightColor(const QColor &c)
{
    bottomRight_ = c;
    refresh();
}

void Rectangle::setBorderWidth(int w)
{
    borderWidth_ = std::max(0, w);
    refresh();
}

void Rectangle::paintFrame(QPainter &p, const QRect &r)
{
    p.fillRect(r, fill_);
    // Each turn draws a one-pixel ring one step further in. The bottom and right edges come
    // second, so the two corners they share with the other edges take bottomRight_. A width of 0
    // leaves just the fill.
    for (int i = 0; i < borderWidth_; ++i) {
        const QRect e = r.adjusted(i, i, -i - 1, -i - 1);
        p.setPen(topLeft_);
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.setPen(bottomRight_);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    }
}

bool Rectangle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        if (event->type() == QEvent::Paint) {
            QPainter p(widget());
            // The virtual call lets RoundRectangle draw its own shape; returning true then keeps
            // the widget's own painting from running.
            paintFrame(p, widget()->rect());
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            const auto *e = static_cast<QWheelEvent *>(event);
            // Qt reports 120 per wheel notch, positive when turned away from the user. The signs
            // are turned below, so one notch towards the user (-120) arrives as deltaY 1.
            const QPoint steps = e->angleDelta() / 120;
            const QPoint at = e->position().toPoint();
            if (MouseWheel(at.x(), at.y(), -steps.x(), -steps.y()))
                return true;
        }
    }
    return Control::eventFilter(watched, event);
}

// ---- RoundRectangle

RoundRectangle::RoundRectangle(Window *window) : Rectangle(window) {}

void RoundRectangle::setOval(int width, int height)
{
    ovalW_ = std::max(0, width);
    ovalH_ = std::max(0, height);
    refresh();
}

// Replaces the base painting entirely: there is no square fill first, so the area outside the
// rounded corners is left unpainted. The border uses topLeft_ alone.
void RoundRectangle::paintFrame(QPainter &p, const QRect &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill_);
    if (borderWidth_ > 0)
        p.setPen(QPen(topLeft_, borderWidth_));
    else
        p.setPen(Qt::NoPen);
    // A pen is centred on its path, so the path moves in by half the width to keep the border
    // inside r: a width of 4 insets by 2. The radii are half the oval, so 16 by 16 gives corners
    // of radius 8.
    const double half = borderWidth_ / 2.0;
    p.drawRoundedRect(QRectF(r).adjusted(half, half, -half, -half), ovalW_ / 2.0, ovalH_ / 2.0);
}

} // namespace fw::ui
