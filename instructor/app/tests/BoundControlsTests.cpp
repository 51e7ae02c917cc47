/*
 * Checks controls and helpers that work on an fw::Dictionary: radio buttons that show and store
 * one key's value, shallow copying, and the single debug window. Small test windows bind their
 * buttons to a dictionary owned by the test, so a change on either side can be compared with the
 * other. The dictionary is passed as a plain pointer and must outlive the window.
 */
#include "ShellTestSupport.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"
#include "instructor/app/DictionaryRadioButton.h"
#include "instructor/app/DictionaryUtils.h"
#include "instructor/app/winDebug.h"

#include <gtest/gtest.h>

using namespace fw::ui;

namespace {
// Two buttons share one key, so the stored value decides which of them is on. They set no
// DictionaryValue and therefore stand for their captions.
struct winPoints : Window {
    explicit winPoints(fw::Dictionary *dict)
    {
        optSum = add<DictionaryRadioButton>("optSum", 10, 10, 100, 20);
        optSum->setCaption("Sum");
        optMax = add<DictionaryRadioButton>("optMax", 10, 40, 100, 20);
        optMax->setCaption("Max");
        for (DictionaryRadioButton *b : {optSum, optMax}) {
            b->DictionaryKey = "SessionPoints";
            b->DictionaryDefault = "Max";
            // The dictionary is reachable only through this function, so a button cannot show its
            // value before the constructor has set it.
            b->sourceDictionary = [dict] { return dict; };
            b->Action = [this, b] { actions << b->name(); };
        }
    }
    DictionaryRadioButton *optSum, *optMax;
    QStringList actions;
};

// The buttons of one window are one group; another key's buttons live in another window.
struct winRule : Window {
    explicit winRule(fw::Dictionary *dict)
    {
        optTwo = add<DictionaryRadioButton>("optTwo", 10, 70, 100, 20);
        optTwo->setCaption("Lenient");
        // The caption is not what is stored here, so the value is given explicitly.
        optTwo->DictionaryValue = "2";
        optTwo->DictionaryKey = "ParticipationRequirement";
        optTwo->sourceDictionary = [dict] { return dict; };
    }
    DictionaryRadioButton *optTwo;
};
} // namespace

// Keys and values are found whatever their case: "sessionpoints" with "sum" turns on the button
// "Sum" bound to "SessionPoints".
TEST(DictionaryRadioButton, ShowsTheStoredValueAndStoresTheChoice)
{
    fw::Dictionary d;
    d.setValue("sessionpoints", "sum");
    d.setValue("ParticipationRequirement", 2);
    auto w = Window::create<winPoints>(&d);
    auto rule = Window::create<winRule>(&d);
    EXPECT_EQ(w->optSum->DictionaryValue, "Sum"); // the caption
    EXPECT_TRUE(w->optSum->value());
    EXPECT_FALSE(w->optMax->value());
    EXPECT_TRUE(rule->optTwo->value()); // the integer 2
    EXPECT_TRUE(w->actions.isEmpty()); // showing is no choice
    // Showing the value must not write it back, which would have turned the integer into text.
    EXPECT_EQ(d.value("ParticipationRequirement").type(), fw::Variant::Type::Int32);

    w->optMax->setValue(true);
    EXPECT_EQ(d.value("SessionPoints").toText(), "Max");
    EXPECT_EQ(w->actions, QStringList{"optMax"});
    // The button is already on, so it is switched off and on again to make a fresh choice, which
    // stores the text "2" in place of the integer.
    rule->optTwo->setValue(false);
    rule->optTwo->setValue(true);
    EXPECT_EQ(d.value("ParticipationRequirement"), fw::Variant("2"));

    // A value that matches no button clears them all.
    d.setValue("SessionPoints", "Other");
    // A change made directly in the dictionary reaches the buttons when load is called.
    w->optSum->load();
    w->optMax->load();
    EXPECT_FALSE(w->optSum->value());
    EXPECT_FALSE(w->optMax->value());
}

// With a null dictionary the default "Max" decides which button is on, and a choice does not run
// Action either.
TEST(DictionaryRadioButton, WithoutADictionaryComparesTheDefaultAndStoresNothing)
{
    auto w = Window::create<winPoints>(nullptr);
    EXPECT_FALSE(w->optSum->value());
    EXPECT_TRUE(w->optMax->value()); // DictionaryDefault "Max"
    w->optSum->setValue(true);
    EXPECT_TRUE(w->actions.isEmpty());
}

// The target is emptied before it is filled, so "old" disappears and an empty source leaves an
// empty target.
TEST(DictionaryUtils, ShallowCopies)
{
    auto nested = std::make_shared<fw::Dictionary>();
    fw::Dictionary source;
    source.setValue("b", 1);
    source.setValue("a", fw::Variant(nested));
    fw::Dictionary dest;
    dest.setValue("old", true);

    DictionaryUtils::dictionaryCopy(nullptr, &dest);
    EXPECT_TRUE(dest.hasKey("old")); // a null source leaves it alone
    DictionaryUtils::dictionaryCopy(&source, &dest);
    EXPECT_FALSE(dest.hasKey("old"));
    ASSERT_EQ(dest.count(), 2);
    EXPECT_EQ(dest.key(0), fw::Variant("b")); // the source's order
    // Written through the copy and read through the original: both hold the same nested
    // dictionary, as only the reference is copied.
    dest.value("a").objectAs<fw::Dictionary>()->setValue("shared", 1);
    EXPECT_TRUE(nested->hasKey("shared"));

    fw::Dictionary empty;
    DictionaryUtils::dictionaryCopy(&empty, &dest);
    EXPECT_TRUE(dest.isEmpty());
    // The form with one argument returns a new dictionary, an empty one for a null source.
    EXPECT_EQ(DictionaryUtils::dictionaryCopy(&source)->count(), 2);
    EXPECT_TRUE(DictionaryUtils::dictionaryCopy(nullptr)->isEmpty());
}

// instance() returns the same window while it is open and builds a new, empty one after close, so
// a reference must not be used past close.
TEST(winDebug, OneWindowCopiesTheSelectedRowAndIsRenewedAfterClose)
{
    winDebug &w = winDebug::instance();
    EXPECT_EQ(w.title(), "Received");
    EXPECT_EQ(&winDebug::instance(), &w);
    w.lstVotes->addRow("first");
    w.lstVotes->addRow("second");
    w.txtSelected->setText("keep");
    // The handler is called directly with row 1; the outcome depends on the list's selection
    // alone.
    EXPECT_FALSE(w.lstVotes_CellClick(1, 0, 0, 0)); // nothing selected: the field keeps its text
    EXPECT_EQ(w.txtSelected->text(), "keep");
    w.lstVotes->setListIndex(0);
    EXPECT_FALSE(w.lstVotes_CellClick(1, 0, 0, 0)); // the selected row, not the clicked one
    EXPECT_EQ(w.txtSelected->text(), "first");

    const int listWidth = w.lstVotes->width();
    // Enlarging the window leaves the list at its width.
    w.setBounds(w.left(), w.top(), 1500, 900);
    EXPECT_EQ(w.lstVotes->width(), listWidth);

    w.close();
    EXPECT_FALSE(winDebug::isOpen());
    winDebug &again = winDebug::instance();
    EXPECT_EQ(again.lstVotes->listCount(), 0);
    again.close();
}
