/*
 * Wraps a QRadioButton and raises Action from its toggled signal. Exclusion comes from one of two
 * places: Qt's auto-exclusive rule, or a QButtonGroup looked up by name under the window's widget.
 * Clearing a button has to suspend whichever of the two holds it.
 */
#include "framework/ui/RadioButton.h"

#include "framework/ui/Window.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace fw::ui {

RadioButton::RadioButton(Window *window) : Control(window, new QRadioButton(window->widget()))
{
    // toggled comes for both directions, so a button cleared by its neighbour is filtered out
    // here.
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

namespace {
QButtonGroup *namedGroup(QWidget *windowWidget, const QString &name)
{
    const QString objectName = QStringLiteral("radio group ") + name;
    for (QButtonGroup *g : windowWidget->findChildren<QButtonGroup *>(objectName, Qt::FindDirectChildrenOnly))
        return g;
    auto *g = new QButtonGroup(windowWidget);
    g->setObjectName(objectName);
    g->setExclusive(true);
    return g;
}
} // namespace

void RadioButton::setGroupName(const QString &name)
{
    QRadioButton *b = radioButton();
    // Needed for the empty name: nothing further down would take the button out of its old group.
    if (QButtonGroup *old = b->group())
        old->removeButton(b);
    group_ = name;
    if (name.isEmpty()) {
        b->setAutoExclusive(true);
        return;
    }
    b->setAutoExclusive(false);
    namedGroup(window()->widget(), name)->addButton(b);
}

void RadioButton::setValue(bool v)
{
    QRadioButton *b = radioButton();
    if (v) {
        b->setChecked(true);
        return;
    }
    // An exclusive group never clears its selected button by itself.
    if (QButtonGroup *g = b->group()) {
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
        return;
    }
    // An auto-exclusive button refuses to be unchecked too, so that rule is lifted for the one
    // call.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

} // namespace fw::ui
