#include "framework/ui/RadioButton.h"

#include "framework/ui/Window.h"

#include <QRadioButton>

namespace fw::ui {

RadioButton::RadioButton(Window *window) : Control(window, new QRadioButton(window->widget()))
{
    QObject::connect(radioButton(), &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Action();
    });
}

QRadioButton *RadioButton::radioButton() const { return static_cast<QRadioButton *>(widget()); }

void RadioButton::setCaption(const QString &c)
{
    caption_ = c;
    radioButton()->setText(literalCaption(c));
}

bool RadioButton::value() const { return radioButton()->isChecked(); }

void RadioButton::setValue(bool v)
{
    QRadioButton *b = radioButton();
    if (v) {
        b->setChecked(true);
        return;
    }
    // An exclusive group never clears its selected button by itself.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

} // namespace fw::ui
