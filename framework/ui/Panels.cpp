#include "framework/ui/Panels.h"

#include "framework/ui/Window.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fw::ui {

namespace {
QWidget *transparentWidget(Window *window)
{
    auto *w = new QWidget(window->widget());
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}
} // namespace

PagePanel::PagePanel(Window *window) : Control(window, transparentWidget(window)) {}

void PagePanel::setPanelCount(int n)
{
    panelCount_ = std::max(1, n);
    if (value_ >= panelCount_)
        setValue(panelCount_ - 1);
}

void PagePanel::setValue(int page)
{
    if (page < 0 || page >= panelCount_ || page == value_)
        return;
    value_ = page;
    updateMembers();
    Change();
}

bool PagePanel::showsMember(const Control &member) const
{
    return isShown() && (member.containerPanel() < 0 || member.containerPanel() == value_);
}

GroupBox::GroupBox(Window *window) : Control(window, new QGroupBox(window->widget()))
{
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupBox::setCaption(const QString &c)
{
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
    layout->addStretch();
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int page) { setValue(page); });
}

int TabPanel::panelCount() const { return tabs_->count(); }

void TabPanel::appendPanel(const QString &caption)
{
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
    place();
}

void Line::place()
{
    const int left = std::min(x1_, x2_), top = std::min(y1_, y2_);
    setBounds(left, top, std::abs(x2_ - x1_) + lineWidth_, std::abs(y2_ - y1_) + lineWidth_);
    refresh();
}

} // namespace fw::ui
