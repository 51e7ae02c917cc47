#pragma once
// A radio button that stands for one value of one key of a dictionary. When it opens it
// selects itself when the key holds its value (compared without regard to case; the key's
// absence counts as DictionaryDefault); when the user selects it, it stores its value under
// the key, as text, and raises Action. An empty DictionaryValue takes the button's caption.
// The dictionary comes from the owner through sourceDictionary; without one the button
// compares with DictionaryDefault and stores nothing.
#include "framework/core/Dictionary.h"
#include "framework/ui/Event.h"
#include "framework/ui/RadioButton.h"

class DictionaryRadioButton : public fw::ui::RadioButton {
    Q_OBJECT
public:
    explicit DictionaryRadioButton(fw::ui::Window *window);

    QString DictionaryKey;
    QString DictionaryDefault;
    QString DictionaryValue;

    fw::ui::Event<fw::Dictionary *()> sourceDictionary;
    // Raised after the button has stored its value.
    fw::ui::Event<void()> Action;

    void load();
    void open() override;

private:
    void Event_Action();
    bool loading_ = false;
};
