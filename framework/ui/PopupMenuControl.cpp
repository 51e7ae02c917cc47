/*
 * Wraps a QComboBox and keeps its own copy of the chosen index. User choices and changes by code
 * both end in chosen(), which raises Change only when the index differs from that copy.
 */
#include "framework/ui/PopupMenuControl.h"

#include "framework/ui/Window.h"

#include <QComboBox>

namespace fw::ui {

PopupMenuControl::PopupMenuControl(Window *window) : Control(window, new QComboBox(window->widget()))
{
    QObject::connect(comboBox(), &QComboBox::currentIndexChanged, this, [this](int index) { chosen(index); });
}

QComboBox *PopupMenuControl::comboBox() const { return static_cast<QComboBox *>(widget()); }

void PopupMenuControl::chosen(int index)
{
    if (index == index_)
        return;
    index_ = index;
    Change();
}

void PopupMenuControl::addRow(const QString &text)
{
    // Adding the first row would choose it: a new row leaves the choice as it is.
    const QSignalBlocker quiet(comboBox());
    comboBox()->addItem(text);
    comboBox()->setCurrentIndex(index_);
}

void PopupMenuControl::deleteAllRows()
{
    {
        // The combo box's own signals are held while it empties, so Change comes once, with the
        // list already empty, and not at all if no row was chosen.
        const QSignalBlocker quiet(comboBox());
        comboBox()->clear();
    }
    chosen(-1);
}

int PopupMenuControl::listCount() const { return comboBox()->count(); }

QString PopupMenuControl::list(int index) const
{
    return index >= 0 && index < comboBox()->count() ? comboBox()->itemText(index) : QString();
}

void PopupMenuControl::setListIndex(int index)
{
    if (index < -1 || index >= comboBox()->count())
        index = -1;
    comboBox()->setCurrentIndex(index);
    // If the combo box has already signalled, index_ matches and this call does nothing.
    chosen(index);
}

} // namespace fw::ui
