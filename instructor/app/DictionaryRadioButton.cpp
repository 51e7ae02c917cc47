#include "instructor/app/DictionaryRadioButton.h"

#include "framework/core/Text.h"

DictionaryRadioButton::DictionaryRadioButton(fw::ui::Window *window) : RadioButton(window)
{
    RadioButton::Action = [this] { Event_Action(); };
}

void DictionaryRadioButton::load()
{
    fw::Dictionary *d = sourceDictionary();
    if (DictionaryValue.isEmpty())
        DictionaryValue = caption();
    const QString current = d ? d->value(DictionaryKey, DictionaryDefault).toText() : DictionaryDefault;
    loading_ = true;
    setValue(fw::equals(current, DictionaryValue));
    loading_ = false;
}

void DictionaryRadioButton::open()
{
    // The button raises no open event of its own.
    applyTextStyle();
    load();
}

void DictionaryRadioButton::Event_Action()
{
    if (loading_)
        return; // showing the stored value is no choice of the user's
    fw::Dictionary *d = sourceDictionary();
    if (!d)
        return;
    d->setValue(DictionaryKey, DictionaryValue);
    Action();
}
