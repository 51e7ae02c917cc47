/*
 * Keeps a text field and one dictionary entry in step. Typed text goes straight to the dictionary
 * through the change handler, while load raises loading_ so that its own setText does not store
 * the text back.
 */
#include "common/ui/DictionaryEditField.h"

using namespace fw::ui;

DictionaryEditField::DictionaryEditField(Window *window) : TextField(window)
{
    TextChange = [this] {
        if (!loading_)
            save();
    };
}

QString DictionaryEditField::dictionaryValue()
{
    if (fw::Dictionary *d = sourceDictionary())
        return d->value(DictionaryKey, DictionaryDefault).toText();
    return DictionaryDefault;
}

void DictionaryEditField::load()
{
    const QString v = dictionaryValue();
    // Compared before setText: afterwards the field already shows v and no difference would be
    // left to find.
    const bool changes = v != text();
    loading_ = true;
    setText(v);
    loading_ = false;
    if (StoresWhenLoaded && changes)
        save();
}

void DictionaryEditField::save()
{
    if (fw::Dictionary *d = sourceDictionary())
        d->setValue(DictionaryKey, text());
}

void DictionaryEditField::open()
{
    applyTextStyle();
    load();
    Open();
}
