/*
 * Binds a two-state box to a Qt check box and keeps its own copy of the state. A user's toggle
 * arrives through Qt's signal and a change from code through setValue; both compare with value_
 * first, so one change raises Action once.
 */
#include "framework/ui/CheckBox.h"

#include "framework/ui/Window.h"

#include <QCheckBox>
#include <QMouseEvent>

namespace fw::ui {

// The box asks MouseDown before a press can become a click; a vetoed press is swallowed
// whole, so its release toggles nothing.
class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(CheckBox *owner, QWidget *parent) : QCheckBox(parent), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Cleared at each press, so a veto whose release never arrived does not swallow a later
        // click.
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
    // Set before setChecked: the toggled handler then finds both equal and leaves, and Action runs
    // only below.
    value_ = v;
    checkBox()->setChecked(v);
    Action();
}

void CheckBox::click()
{
    if (MouseDown(0, 0))
        return;
    setValue(!value_);
}

} // namespace fw::ui
