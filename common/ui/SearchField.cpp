/*
 * Keeps the cue word and typed text in one field, told apart by alignment, so each focus handler
 * changes text and alignment together. Search() first lets the owner refill the target when
 * needed, then offers the text to DoSearch, and calls PrivateDoSearch() only for an unhandled list
 * box. PrivateDoSearch() deletes rows for good, which is why lastSearch must survive between
 * searches.
 */
#include "common/ui/SearchField.h"

#include "framework/core/Text.h"

using namespace fw::ui;

SearchField::SearchField(Window *window) : TextField(window) {}

void SearchField::open()
{
    applyTextStyle();
    setText(QStringLiteral("Search"));
    setAlignment(TextAlign::Center);
    lastSearch.clear();
    setItalic(true);
    Open();
}

void SearchField::focusIn()
{
    if (cueShowing()) {
        setSelStart(0);
        setText(QString());
        setTextColor(Qt::black);
        setAlignment(TextAlign::Left);
        setItalic(false);
        setFocus();
    }
    GotFocus();
}

void SearchField::focusOut()
{
    if (text().isEmpty()) {
        setAlignment(TextAlign::Center);
        setText(QStringLiteral("Search"));
        setTextColor(QColor(144, 144, 144));
        setItalic(true);
    }
    LostFocus();
}

void SearchField::Clear()
{
    setAlignment(TextAlign::Center);
    setText(QString());
}

QString SearchField::searchText() const { return cueShowing() ? QString() : text(); }

void SearchField::setSearchTarget(Control *target)
{
    msearchTarget = target;
    // Reset before the cast, so a target of another type leaves no pointer to the previous list.
    listBoxTarget = nullptr;
    if (auto *list = dynamic_cast<ListBox *>(target)) {
        listBoxTarget = list;
        if (!fw::trim(text()).isEmpty())
            Search();
    }
}

void SearchField::Search()
{
    const QString t = text();
    if (cueShowing())
        return;
    if (!msearchTarget)
        return;
    // Before the first search there is nothing to narrow: the target holds all its rows.
    if (t.isEmpty() || !fw::contains(t, lastSearch))
        ReloadTargetForSearch(t);
    if (t.isEmpty())
        return;
    const bool handled = DoSearch(t);
    if (!handled && listBoxTarget)
        PrivateDoSearch(t);
    // After "ann", the text "anna" contains it and narrows the remaining rows, while "an" does not
    // and makes the next search reload first.
    lastSearch = t;
}

void SearchField::PrivateDoSearch(const QString &text)
{
    ListBox *list = listBoxTarget;
    if (!list)
        return;
    list->setVisible(false);
    // Counting down keeps the indexes of the unchecked rows valid after a removal.
    for (int row = list->listCount() - 1; row >= 0; --row) {
        bool keep = false;
        const int columns = std::max(list->columnCount(), 1);
        for (int col = 0; col < columns && !keep; ++col)
            keep = fw::contains(list->cell(row, col), text);
        if (!keep)
            list->removeRow(row);
    }
    list->setVisible(true);
}
