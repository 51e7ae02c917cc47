#pragma once
// Form controls: the check box (whose press may keep it as it is), the popup menu control (a
// list of rows with tags, one chosen), the progress wheel, and a label that acts as a link
// (mouse enter, exit and press).
//
// As everywhere in the framework, the change events fire when code sets a value too.
#include "framework/ui/Control.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Event.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace fw::ui {

// A caption and a ticked state. MouseDown(x, y) runs when the box is pressed, before the press
// can toggle it; returning true keeps the box as it is (the press and its release are
// swallowed). Action fires whenever the state really changes, by the user or by code.
class CheckBox : public Control {
    Q_OBJECT
public:
    explicit CheckBox(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    bool value() const { return value_; }
    void setValue(bool v);
    // A press made by code, as the user's: nothing while the box is disabled, else MouseDown
    // first and the toggle unless it says to keep the box.
    void push();
    QCheckBox *checkBox() const;

    Event<bool(int x, int y)> MouseDown;
    Event<void()> Action;

private:
    QString caption_;
    bool value_ = false;
};

// The popup menu control: rows of text, each with a text tag; ListIndex is the chosen row
// (-1 none), Text the chosen row's text ("" while none). Change fires whenever ListIndex really
// changes, by the user or by code; adding rows leaves the choice as it is. A row's text keeps
// "&&" where it shows one "&".
class PopupMenuControl : public Control {
    Q_OBJECT
public:
    explicit PopupMenuControl(Window *window);
    int listCount() const { return int(rows_.size()); }
    // Adds a row at the end, with its tag.
    void addRow(const QString &text, const QString &tag = QString());
    void deleteAllRows();
    QString list(int row) const;
    QString rowTag(int row) const;
    void setRowTag(int row, const QString &tag);
    int listIndex() const { return index_; }
    void setListIndex(int i);
    QString text() const { return list(index_); }
    QComboBox *comboBox() const;

    Event<void()> Change;

private:
    QStringList rows_;
    QStringList tags_;
    int index_ = -1;
    bool filling_ = false;
};

// The combo box: a popup menu control whose text may also be typed. Its rows, tags, ListIndex
// and Change are the popup's (Change fires for the user's choice, the up and down arrow keys and
// code alike); Text is the text in its edit field, which choosing a row replaces with the row's
// text and which typing changes without choosing a row. TextChange fires on every change of
// the text, by the user or by code. KeyDown (of Control) sees each key first, typed into the
// field or pressed on the box; true swallows it, so a list-only box answers true for all but
// Tab, Return and the two arrows. Typed text is never added to the rows.
class ComboBox : public PopupMenuControl {
    Q_OBJECT
public:
    explicit ComboBox(Window *window);
    QString text() const;
    void setText(const QString &t);
    // Completing typed text from the rows (on by default).
    bool autoComplete() const { return autoComplete_; }
    void setAutoComplete(bool on);
    // Types keys as the user would: each passes KeyDown first; the up and down arrows (30, 31)
    // move the chosen row, Backspace, Delete and the left and right arrows edit the field,
    // other control keys go to the window.
    void type(const QString &keys);
    QLineEdit *lineEdit() const;

    Event<void()> TextChange;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool autoComplete_ = true;
};

// The spinning wheel of a busy control: turns while visible.
class ProgressWheel : public Control {
    Q_OBJECT
public:
    explicit ProgressWheel(Window *window);
};

// A label that acts as a link: MouseEnter and MouseExit as the pointer comes and goes,
// MouseDown for a press (x, y in the label); a disabled label raises none of them. With hover
// colours set, the text takes the hover colour while the pointer is over the label and the
// normal colour when it leaves (before the events run).
class LinkLabel : public Label {
    Q_OBJECT
public:
    explicit LinkLabel(Window *window);
    // A press made by code.
    void click(int x = 1, int y = 1);
    void setHoverColors(const QColor &normal, const QColor &hover);
    // The pointer coming onto or leaving the label, as made by code.
    void enter();
    void exit();

    Event<void()> MouseEnter;
    Event<void()> MouseExit;
    Event<bool(int x, int y)> MouseDown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor normal_, hover_;
};

} // namespace fw::ui
