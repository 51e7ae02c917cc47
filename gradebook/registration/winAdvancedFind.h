#pragma once
// "Search Options": eight fields bound to the caller's query dictionary (term average and
// total, exact or by range; an exact remote ID or a part of one). Search checks the remote ID
// and the two ranges and hides the dialog; Cancel sets `blnAdvanceClose` and hides it; Clear
// All empties every field. The dialog matches nothing: its caller does, with the dictionary.
#include "common/ui/DictionaryEditField.h"

#include "framework/core/Dictionary.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <array>
#include <functional>
#include <memory>

namespace gradebook {

class winAdvancedFind : public fw::ui::Window
{
    Q_OBJECT
public:
    // query: the caller's dictionary, kept (not copied); none: a new empty one.
    explicit winAdvancedFind(std::shared_ptr<fw::Dictionary> query, std::function<void(const QString &)> showHelp = {});

    // Set by Cancel; the caller reads and clears it.
    static bool blnAdvanceClose;

    std::shared_ptr<fw::Dictionary> queryDict;

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::BevelButton *cmdClear = nullptr;
    fw::ui::GroupBox *GroupBox1 = nullptr;
    fw::ui::GroupBox *GroupBox2 = nullptr;
    fw::ui::GroupBox *GroupBox3 = nullptr;
    std::array<DictionaryEditField *, 8> txtQuery{};
    fw::ui::PushButton *cmdSearch = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;

    fw::Dictionary *txtQuery_sourceDictionary();
    bool txtQuery_KeyDown(int index, const QString &key);
    void cmdSearch_Action();
    void cmdCancel_Action();
    void cmdClear_Action();

    static const std::array<const char *, 8> kKeys;

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;

private:
    std::function<void(const QString &)> m_showHelp;
};

} // namespace gradebook
