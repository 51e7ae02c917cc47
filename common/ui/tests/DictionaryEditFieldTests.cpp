/*
 * Checks edit fields that show one entry of a dictionary and write each change back to it. A field
 * gets the dictionary from a callback and its text is loaded while the window is created, so the
 * key, default and callback are set in the window's constructor. Without a callback the field just
 * shows its default.
 */
#include "common/ui/DictionaryEditField.h"
#include "framework/ui/Window.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {
struct winFind : Window {
    explicit winFind(fw::Dictionary *dict, bool answer = true)
    {
        txtName = add<DictionaryEditField>("txtName", 10, 10, 200, 22);
        txtName->DictionaryKey = "Name";
        txtName->DictionaryDefault = "anyone";
        txtCount = add<DictionaryEditField>("txtCount", 10, 40, 200, 22);
        txtCount->DictionaryKey = "Count";
        if (answer) {
            txtName->sourceDictionary = [dict] { return dict; };
            txtCount->sourceDictionary = [dict] { return dict; };
        }
    }
    DictionaryEditField *txtName;
    DictionaryEditField *txtCount;
};
} // namespace

TEST(DictionaryEditField, UnboundFieldShowsTheDefaultAndChangesNothing)
{
    fw::Dictionary d;
    auto w = Window::create<winFind>(&d, false);
    EXPECT_EQ(w->txtName->text(), "anyone");
    w->txtName->type("x");
    EXPECT_TRUE(d.isEmpty());
}

TEST(DictionaryEditField, ShowsTheValueAndStoresEveryChangeAsText)
{
    fw::Dictionary d;
    // Stored as "count" but read through the key "Count", so the lookup ignores case.
    d.setValue("count", 5);
    auto w = Window::create<winFind>(&d);
    EXPECT_EQ(w->txtName->text(), "anyone"); // absent key
    EXPECT_FALSE(d.hasKey("Name"));          // loading stores nothing
    EXPECT_EQ(w->txtCount->text(), "5");
    // Moves the cursor to the end without selecting, so typing 6 gives 56 instead of replacing the
    // 5. The number in the dictionary becomes text.
    w->txtCount->lineEdit()->end(false);
    w->txtCount->type("6");
    EXPECT_EQ(d.value("Count").type(), fw::Variant::Type::Text);
    EXPECT_EQ(d.value("Count").toText(), "56");
    w->txtCount->setText("");
    // Emptying the field stores an empty text; it does not remove the key.
    EXPECT_TRUE(d.hasKey("Count"));
    EXPECT_EQ(d.value("Count").toText(), "");
}
