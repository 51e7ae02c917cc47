/*
 * Checks a search field that shows a grey cue word until it is used and filters a list box by the
 * typed text. The field has two states, told apart by its alignment: centred while it shows the
 * cue, left while it takes input. A search may first ask the owner to refill the list and then
 * removes the rows that do not match. The test window supplies a three-row list and records each
 * refill request with its text.
 */
#include "common/ui/SearchField.h"
#include "framework/ui/Window.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

struct winSearch : Window {
    winSearch()
    {
        txtSearch = add<SearchField>("txtSearch", 10, 10, 200, 22);
        lstResults = add<ListBox>("lstResults", 10, 40, 200, 200);
        lstResults->setColumnCount(2);
        // Recording the text shows whether a refill was asked for, and filling again brings back
        // the rows an earlier search removed.
        txtSearch->ReloadTargetForSearch = [this](const QString &t) {
            reloads << t;
            fill();
        };
        fill();
    }
    void fill()
    {
        lstResults->deleteAllRows();
        lstResults->addRow(QStringList{"Smith", "1"});
        lstResults->addRow(QStringList{"Jones", "2"});
        lstResults->addRow(QStringList{"Smithers", "3"});
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < lstResults->listCount(); ++i)
            out << lstResults->cell(i, 0);
        return out;
    }
    // Types as the user would, from the input state.
    void enter(const QString &t)
    {
        txtSearch->setText(t);
    }
    SearchField *txtSearch;
    ListBox *lstResults;
    QStringList reloads;
};

} // namespace

TEST(SearchField, ShowsTheCueUntilFocusedAndAfterLeavingEmpty)
{
    auto w = Window::create<winSearch>();
    SearchField *f = w->txtSearch;
    EXPECT_EQ(f->text(), "Search");
    EXPECT_EQ(f->alignment(), TextAlign::Center);
    EXPECT_TRUE(f->italic());
    // The cue word is on display but does not count as search text.
    EXPECT_EQ(f->searchText(), "");
    // Offscreen windows take no real focus: the field gets the focus events directly.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(f->widget(), &in);
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(f->alignment(), TextAlign::Left);
    EXPECT_FALSE(f->italic());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(f->widget(), &out);
    EXPECT_EQ(f->text(), "Search");
    EXPECT_EQ(f->textColor(), QColor(144, 144, 144));
    EXPECT_TRUE(f->italic());
    // The second round leaves with text in the field, so the cue must not come back.
    QCoreApplication::sendEvent(f->widget(), &in);
    f->setText("Smith");
    QCoreApplication::sendEvent(f->widget(), &out);
    EXPECT_EQ(f->text(), "Smith");
    EXPECT_EQ(f->alignment(), TextAlign::Left);
}

TEST(SearchField, FiltersTheListAndAsksForARefillUnlessNarrowing)
{
    auto w = Window::create<winSearch>();
    SearchField *f = w->txtSearch;
    // Stands in for taking focus; in the cue state the text would not be used for searching.
    f->setAlignment(TextAlign::Left); // input state
    w->enter("smi");
    EXPECT_EQ(w->rows().size(), 3); // typing filters nothing
    // Setting the target with text present searches at once. The lower-case smi matches Smith and
    // Smithers, so case is ignored.
    f->setSearchTarget(w->lstResults);
    EXPECT_EQ(w->rows(), (QStringList{"Smith", "Smithers"}));
    EXPECT_TRUE(w->lstResults->visible());
    EXPECT_EQ(f->lastSearch, "smi");

    w->reloads.clear();
    // Extends the last search, smi, so rows already removed could not match and the list is
    // narrowed without a refill.
    w->enter("smit");
    f->Search();
    EXPECT_TRUE(w->reloads.isEmpty());
    // Does not extend smit, so a refill must come first: Jones was removed by the earlier search
    // and would otherwise not be found.
    w->enter("jo");
    f->Search();
    EXPECT_EQ(w->reloads, QStringList{"jo"});
    EXPECT_EQ(w->rows(), QStringList{"Jones"});
}

TEST(SearchField, EmptyTextAsksForRefillOnlyAndKeepsLastSearch)
{
    auto w = Window::create<winSearch>();
    SearchField *f = w->txtSearch;
    f->setAlignment(TextAlign::Left);
    w->enter("jones");
    f->setSearchTarget(w->lstResults);
    w->enter("");
    w->reloads.clear();
    // An empty search asks for the full list with an empty text but leaves the last search at
    // jones.
    f->Search();
    EXPECT_EQ(w->reloads, QStringList{""});
    EXPECT_EQ(f->lastSearch, "jones");
    w->reloads.clear();
    f->setSearchTarget(w->lstResults); // no search at all with empty text
    EXPECT_TRUE(w->reloads.isEmpty());
}

TEST(SearchField, OwnerFilteringAndHiddenColumnsAndInvisibleList)
{
    auto w = Window::create<winSearch>();
    SearchField *f = w->txtSearch;
    f->setAlignment(TextAlign::Left);
    // Returning true tells the field that the owner did the filtering, so all three rows stay, yet
    // the text is still remembered as the last search.
    f->DoSearch = [](const QString &) { return true; };
    w->enter("smi");
    f->setSearchTarget(w->lstResults);
    EXPECT_EQ(w->rows().size(), 3);
    EXPECT_EQ(f->lastSearch, "smi");

    // With the handler gone the field filters by itself again.
    f->DoSearch.disconnect();
    // Hidden on purpose: the search must make the list visible again.
    w->lstResults->setVisible(false);
    w->enter("2");
    f->Search();
    EXPECT_EQ(w->rows(), QStringList{"Jones"}); // matched in the second column
    EXPECT_TRUE(w->lstResults->visible());
}

TEST(SearchField, ClearSetsTheCueMarkerWithoutTheWord)
{
    auto w = Window::create<winSearch>();
    SearchField *f = w->txtSearch;
    f->setAlignment(TextAlign::Left);
    w->enter("smi");
    // Empties the field and puts it back in the cue state, so the search below removes no rows.
    f->Clear();
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(f->searchText(), "");
    f->setSearchTarget(w->lstResults);
    f->Search();
    EXPECT_EQ(w->rows().size(), 3);
}
