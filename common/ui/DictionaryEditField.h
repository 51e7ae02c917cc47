#pragma once
// A one-line text field bound to one key of a dictionary: it shows the key's value when it
// opens and stores its text back under the key whenever the user changes it. It does not
// know the dictionary: it asks its owner through sourceDictionary at every call, so one
// window can bind any number of fields to a dictionary of its choice. Without an answer the
// field shows DictionaryDefault and its changes go nowhere.
//
// Loading the field does not store the shown text back: only changes after that do, unless
// StoresWhenLoaded is set (the instructor's settings window): then a load that changes the
// text stores it at once, so an absent key holds the field's default from the opening on.
#include "framework/core/Dictionary.h"
#include "framework/ui/Controls.h"

class DictionaryEditField : public fw::ui::TextField {
    Q_OBJECT
public:
    explicit DictionaryEditField(fw::ui::Window *window);

    QString DictionaryKey;
    QString DictionaryDefault;
    bool StoresWhenLoaded = false;

    // Answered by the owner: the dictionary to bind to, or nullptr.
    fw::ui::Event<fw::Dictionary *()> sourceDictionary;

    QString dictionaryValue();
    void load();
    void save();

    void open() override;

private:
    bool loading_ = false;
};
