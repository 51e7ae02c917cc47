#pragma once
// The pop-up menu control: a list of rows, one chosen (list index from 0, -1 for none), shown
// closed as the chosen row's text. Change fires whenever the chosen row really changes, by the
// user or by code.
#include "framework/ui/Control.h"
#include "framework/ui/Event.h"

#include <QStringList>

class QComboBox;

namespace fw::ui {

class PopupMenuControl : public Control {
    Q_OBJECT
public:
    explicit PopupMenuControl(Window *window);
    void addRow(const QString &text);
    void deleteAllRows();
    int listCount() const;
    QString list(int index) const;
    int listIndex() const { return index_; }
    // Chooses a row (-1: none); an index outside the rows chooses none.
    void setListIndex(int index);
    // The chosen row's text, "" with none.
    QString text() const { return list(index_); }
    QComboBox *comboBox() const;

    Event<void()> Change;

private:
    void chosen(int index);
    int index_ = -1;
};

} // namespace fw::ui
