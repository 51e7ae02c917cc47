#pragma once
// Row drag and text drop for a list box: a drag that starts on a row carries the text that
// dragRow gives (an empty text starts no drag); text dropped on the list, from this program or
// another, goes to drop. The list's own contents are not changed here.
#include <QString>

#include <functional>

namespace fw::ui {

class ListBox;

void enableRowDragAndTextDrop(ListBox &list, std::function<QString(int row)> dragRow,
                              std::function<void(const QString &text)> drop);

} // namespace fw::ui
