/*
 * Wraps a QCheckBox and keeps its own copy of the ticked state, which a click and a call from code
 * both compare against.
 */
#include "instructor/ui/SheetCheckBox.h"

#include "framework/ui/Window.h"

#include <QCheckBox>

SheetCheckBox::SheetCheckBox(fw::ui::Window *window) : Control(window, new QCheckBox(window->widget()))
{
    QObject::connect(box(), &QCheckBox::toggled, this, [this](bool on) {
        if (on == value_)
            return;
        value_ = on;
        Action();
    });
}

QCheckBox *SheetCheckBox::box() const { return static_cast<QCheckBox *>(widget()); }

void SheetCheckBox::setCaption(const QString &c)
{
    caption_ = c;
    QString shown = c;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    box()->setText(shown);
}

void SheetCheckBox::setValue(bool v)
{
    if (v == value_)
        return;
    // Stored before setChecked, so the toggled handler finds nothing changed and Action fires
    // once, not twice.
    value_ = v;
    box()->setChecked(v);
    Action();
}
