/*
 * Wraps Qt's tab bar, check box and combo box as controls with a value and an event. The tab panel
 * and the pop-up list keep their own index; user and code changes both pass through one setter,
 * which updates Qt with its signals blocked and raises Change when the index differs. The check
 * box keeps no copy of its state and lets Qt's toggled signal raise Action for both. A new page
 * also makes the panel's members work out again whether they are shown.
 */
#include "framework/ui/Choices.h"

#include "framework/ui/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace fw::ui {

namespace {

// The panel's frame below its tabs; the pages' controls lie above it.
class TabFrame : public QWidget {
public:
    explicit TabFrame(QWidget *parent) : QWidget(parent) {}
    QTabBar *bar = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        // The frame starts one pixel above the bar's lower edge, so the two overlap: a bar 24
        // pixels high gives top 23. Without a bar the frame fills the widget.
        const int top = bar ? bar->sizeHint().height() - 1 : 0;
        option.rect = QRect(0, top, width(), height() - top);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p, this);
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (bar) {
            const int w = std::min(bar->sizeHint().width(), width());
            bar->setGeometry((width() - w) / 2, 0, w, bar->sizeHint().height());
        }
    }
};

} // namespace

TabPanel::TabPanel(Window *window) : Control(window, new TabFrame(window->widget()))
{
    auto *frame = static_cast<TabFrame *>(widget());
    bar_ = new QTabBar(frame);
    bar_->setDrawBase(false);
    bar_->setFocusPolicy(Qt::NoFocus);
    // Small tabs, all in view.
    bar_->setUsesScrollButtons(false);
    bar_->setElideMode(Qt::ElideNone);
    QFont small = bar_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    bar_->setFont(small);
    frame->bar = bar_;
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int page) {
        if (page >= 0)
            setValue(page);
    });
}

void TabPanel::setCaptions(const QStringList &captions)
{
    captions_ = captions;
    const QSignalBlocker block(bar_);
    while (bar_->count() > 0)
        bar_->removeTab(0);
    for (const QString &c : captions)
        bar_->addTab(literalCaption(c));
    // Fewer captions pull the page back without raising Change: page 4 with three captions becomes
    // 2, and with no captions it becomes 0.
    value_ = std::clamp(value_, 0, std::max(0, int(captions.size()) - 1));
    bar_->setCurrentIndex(value_);
    widget()->resize(widget()->size() + QSize(0, 1)); // lays the bar out again
    widget()->resize(widget()->size() - QSize(0, 1));
    updateMembers();
}

void TabPanel::setValue(int page)
{
    if (page < 0 || page >= panelCount() || page == value_)
        return;
    value_ = page;
    {
        const QSignalBlocker block(bar_);
        bar_->setCurrentIndex(page);
    }
    updateMembers();
    Change();
}

bool TabPanel::showsMember(const Control &member) const
{
    // A member whose page is negative shows on whichever page is chosen.
    return isShown() && (member.containerPanel() < 0 || member.containerPanel() == value_);
}

CheckBox::CheckBox(Window *window) : Control(window, new QCheckBox(window->widget()))
{
    QObject::connect(box(), &QCheckBox::toggled, this, [this](bool) { Action(); });
}

QCheckBox *CheckBox::box() const { return static_cast<QCheckBox *>(widget()); }

void CheckBox::setCaption(const QString &c)
{
    caption_ = c;
    box()->setText(literalCaption(c));
}

bool CheckBox::value() const { return box()->isChecked(); }

void CheckBox::setValue(bool v) { box()->setChecked(v); }

PopupList::PopupList(Window *window) : Control(window, new QComboBox(window->widget()))
{
    QObject::connect(combo(), &QComboBox::currentIndexChanged, this, [this](int row) { setListIndex(row); });
}

QComboBox *PopupList::combo() const { return static_cast<QComboBox *>(widget()); }

void PopupList::addRow(const QString &text, const QString &tag)
{
    const QSignalBlocker block(combo());
    combo()->addItem(text);
    tags_ << tag;
    // Qt selects the first row added to an empty combo box by itself; this puts the list's own
    // choice back, -1 included.
    combo()->setCurrentIndex(index_);
}

void PopupList::deleteAllRows()
{
    {
        const QSignalBlocker block(combo());
        combo()->clear();
        tags_.clear();
    }
    // Runs after the rows are gone, so a Change handler finds an empty list. It fires only if a
    // row was chosen.
    setListIndex(-1);
}

int PopupList::listCount() const { return combo()->count(); }

QString PopupList::list(int row) const { return combo()->itemText(row); }

QString PopupList::rowTag(int row) const { return row >= 0 && row < tags_.size() ? tags_[row] : QString(); }

void PopupList::setListIndex(int row)
{
    // -1 passes and clears the choice; any other row outside the list leaves it as it was.
    if (row < -1 || row >= listCount())
        return;
    {
        const QSignalBlocker block(combo());
        combo()->setCurrentIndex(row);
    }
    if (row == index_)
        return;
    index_ = row;
    Change();
}

QString PopupList::text() const { return index_ >= 0 ? list(index_) : QString(); }

} // namespace fw::ui
