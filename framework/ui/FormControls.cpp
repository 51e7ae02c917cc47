#include "framework/ui/FormControls.h"

#include "framework/ui/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

namespace fw::ui {

// ---- CheckBox

namespace {

// The box asks MouseDown before a press can become a click; a vetoed press is swallowed whole,
// so its release toggles nothing.
class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(CheckBox *owner, QWidget *parent) : QCheckBox(parent), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        vetoed_ = false;
        if (event->button() == Qt::LeftButton && owner_->MouseDown(int(event->position().x()), int(event->position().y()))) {
            vetoed_ = true;
            event->accept();
            return;
        }
        QCheckBox::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (vetoed_) {
            vetoed_ = false;
            event->accept();
            return;
        }
        QCheckBox::mouseReleaseEvent(event);
    }

private:
    CheckBox *owner_;
    bool vetoed_ = false;
};

} // namespace

CheckBox::CheckBox(Window *window) : Control(window, new CheckBoxWidget(this, window->widget()))
{
    QObject::connect(checkBox(), &QCheckBox::toggled, this, [this](bool on) {
        if (on == value_)
            return;
        value_ = on;
        Action();
    });
}

QCheckBox *CheckBox::checkBox() const { return static_cast<QCheckBox *>(widget()); }

void CheckBox::setCaption(const QString &c)
{
    caption_ = c;
    checkBox()->setText(literalCaption(c));
}

void CheckBox::setValue(bool v)
{
    if (v == value_)
        return;
    value_ = v;
    {
        const QSignalBlocker block(checkBox());
        checkBox()->setChecked(v);
    }
    Action();
}

void CheckBox::push()
{
    if (!enabled() || MouseDown(0, 0))
        return;
    setValue(!value_);
}

// ---- PopupMenuControl

PopupMenuControl::PopupMenuControl(Window *window) : Control(window, new QComboBox(window->widget()))
{
    // Rows are drawn as plain items: the style's menu-like drawing would take a row's "&" for
    // a keyboard mnemonic and leave it out ("Biology & Ecology" shown as "Biology  Ecology").
    comboBox()->setItemDelegate(new QStyledItemDelegate(comboBox()));
    QObject::connect(comboBox(), &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_)
            setListIndex(i);
    });
}

QComboBox *PopupMenuControl::comboBox() const { return static_cast<QComboBox *>(widget()); }

void PopupMenuControl::addRow(const QString &text, const QString &tag)
{
    rows_ << text;
    tags_ << tag;
    filling_ = true;
    // A row's "&&" shows as one "&", as the framework's popup menus show it.
    QString shown = text;
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    comboBox()->addItem(shown);
    comboBox()->setCurrentIndex(index_);
    filling_ = false;
}

void PopupMenuControl::deleteAllRows()
{
    rows_.clear();
    tags_.clear();
    filling_ = true;
    comboBox()->clear();
    filling_ = false;
    if (index_ != -1) {
        index_ = -1;
        Change();
    }
}

QString PopupMenuControl::list(int row) const { return row >= 0 && row < rows_.size() ? rows_[row] : QString(); }

QString PopupMenuControl::rowTag(int row) const { return row >= 0 && row < tags_.size() ? tags_[row] : QString(); }

void PopupMenuControl::setRowTag(int row, const QString &tag)
{
    if (row >= 0 && row < tags_.size())
        tags_[row] = tag;
}

void PopupMenuControl::setListIndex(int i)
{
    if (i < -1 || i >= rows_.size())
        i = -1;
    if (comboBox()->currentIndex() != i) {
        filling_ = true;
        comboBox()->setCurrentIndex(i);
        filling_ = false;
    }
    if (i == index_)
        return;
    index_ = i;
    Change();
}

// ---- ComboBox

ComboBox::ComboBox(Window *window) : PopupMenuControl(window)
{
    QComboBox *box = comboBox();
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this] { TextChange(); });
}

QLineEdit *ComboBox::lineEdit() const { return comboBox()->lineEdit(); }

QString ComboBox::text() const { return lineEdit()->text(); }

void ComboBox::setText(const QString &t) { lineEdit()->setText(t); }

void ComboBox::setAutoComplete(bool on)
{
    autoComplete_ = on;
    comboBox()->setCompleter(nullptr);
    if (on) {
        // Setting no completer drops the box's own; a fresh one over the rows takes its place.
        auto *completer = new QCompleter(comboBox()->model(), comboBox());
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        comboBox()->setCompleter(completer);
    }
}

void ComboBox::type(const QString &keys)
{
    for (QChar ch : keys) {
        const QString key(ch);
        if (keyDown(key))
            continue;
        switch (ch.unicode()) {
        case 30: setListIndex(std::max(0, listIndex() - 1)); break;
        case 31: setListIndex(std::min(listCount() - 1, listIndex() + 1)); break;
        case 28: lineEdit()->cursorBackward(false); break;
        case 29: lineEdit()->cursorForward(false); break;
        case 8: lineEdit()->backspace(); break;
        case 127: lineEdit()->del(); break;
        default:
            if (ch.unicode() >= 32)
                lineEdit()->insert(key);
            else
                window()->handleWindowKey(key);
        }
    }
}

bool ComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        // A key typed into the field: KeyDown, then the box's own handling (the arrows move
        // the row, the rest goes to the field), as for a key pressed on the box itself.
        const QString key = keyText(static_cast<QKeyEvent *>(event));
        if (!key.isEmpty() && keyDown(key))
            return true;
        static_cast<QObject *>(comboBox())->event(event);
        return true;
    }
    return PopupMenuControl::eventFilter(watched, event);
}

// ---- ProgressWheel

namespace {

// Twelve spokes, the darkest one moving round while the wheel is shown.
class WheelWidget : public QWidget {
public:
    explicit WheelWidget(QWidget *parent) : QWidget(parent)
    {
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { timer_.start(); }
    void hideEvent(QHideEvent *) override { timer_.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        const double r = std::min(width(), height()) / 2.0;
        for (int i = 0; i < 12; ++i) {
            const double a = (i * 30.0) * M_PI / 180.0;
            const int shade = (i - step_ + 12) % 12;
            QColor col(60, 60, 60);
            col.setAlphaF(0.15 + 0.85 * (1.0 - shade / 11.0));
            p.setPen(QPen(col, std::max(1.5, r / 5.0), Qt::SolidLine, Qt::RoundCap));
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * r * 0.45, c + d * r * 0.9);
        }
    }

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace

ProgressWheel::ProgressWheel(Window *window) : Control(window, new WheelWidget(window->widget())) {}

// ---- LinkLabel

LinkLabel::LinkLabel(Window *window) : Label(window)
{
    label()->setAttribute(Qt::WA_Hover);
}

void LinkLabel::click(int x, int y)
{
    if (enabled())
        (void)MouseDown(x, y);
}

void LinkLabel::setHoverColors(const QColor &normal, const QColor &hover)
{
    normal_ = normal;
    hover_ = hover;
    setTextColor(normal);
}

void LinkLabel::enter()
{
    if (!enabled())
        return;
    if (hover_.isValid())
        setTextColor(hover_);
    MouseEnter();
}

void LinkLabel::exit()
{
    if (!enabled())
        return;
    if (normal_.isValid())
        setTextColor(normal_);
    MouseExit();
}

bool LinkLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && enabled()) {
        switch (event->type()) {
        case QEvent::Enter: enter(); break;
        case QEvent::Leave: exit(); break;
        case QEvent::MouseButtonPress: {
            const auto *m = static_cast<QMouseEvent *>(event);
            (void)MouseDown(int(m->position().x()), int(m->position().y()));
            return true;
        }
        default: break;
        }
    }
    return Label::eventFilter(watched, event);
}

} // namespace fw::ui
