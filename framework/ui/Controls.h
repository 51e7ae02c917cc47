#pragma once
// The controls of the first cut: label, push button, text field, canvas, progress bar and a
// plain list box. Further kinds (check box, radio button, pop-up menu, tab and page panels,
// scroll bar) derive from Control the same way.
#include "framework/ui/Control.h"
#include "framework/ui/Picture.h"

#include <QStringList>
#include <any>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QLineEdit;
class QKeyEvent;
class QProgressBar;
class QTreeWidget;

namespace fw::ui {

class Graphics;

enum class TextAlign { Default = 0, Left = 1, Center = 2, Right = 3 };

// Static text, one line or several (Multiline wraps at the width). Text is plain, never
// markup.
class Label : public Control {
    Q_OBJECT
public:
    explicit Label(Window *window);
    QString text() const { return text_; }
    void setText(const QString &t);
    bool multiline() const { return multiline_; }
    void setMultiline(bool m);
    TextAlign alignment() const { return align_; }
    void setAlignment(TextAlign a);
    QLabel *label() const;

private:
    void update();
    QString text_;
    bool multiline_ = false;
    TextAlign align_ = TextAlign::Left;
};

class PushButton : public Control {
    Q_OBJECT
public:
    explicit PushButton(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    // The default button answers Return, the cancel button Escape.
    bool isDefault() const { return default_; }
    void setDefault(bool d);
    bool isCancel() const { return cancel_; }
    void setCancel(bool c) { cancel_ = c; }
    // With a mnemonic, an "&" in the caption marks the letter that pushes the button with Alt
    // (and is not shown); without, the caption is shown as it stands.
    void setMnemonic(bool m);
    // A click made by code: raises Action when the button is enabled.
    void push();
    // The pointer comes onto or leaves the button (raised by the widget, or by code).
    void mouseEnter() { MouseEnter(); }
    void mouseExit() { MouseExit(); }

    Event<void()> Action;
    Event<void()> MouseEnter;
    Event<void()> MouseExit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString caption_;
    bool default_ = false;
    bool cancel_ = false;
    bool mnemonic_ = false;
};

// One-line text field. TextChange fires whenever the text changes, also when code sets it.
class TextField : public Control {
    Q_OBJECT
public:
    explicit TextField(Window *window);
    QString text() const;
    void setText(const QString &t);
    bool password() const { return password_; }
    void setPassword(bool p);
    int selStart() const;
    void setSelStart(int s);
    int selLength() const;
    void setSelLength(int n);
    QString selText() const;
    void selectAll();
    TextAlign alignment() const { return align_; }
    void setAlignment(TextAlign a);
    int limitText() const { return limit_; }
    void setLimitText(int n);
    bool readOnly() const;
    void setReadOnly(bool r);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor &c);
    // Types text as the user would: each character passes KeyDown first.
    void type(const QString &text);
    QLineEdit *lineEdit() const;
    // A filter of what the user puts in, however it comes (typed, pasted, dropped): each
    // inserted character for which it returns true is dropped. Text set by code passes.
    void setInsertFilter(std::function<bool(QChar)> refuse);
    // A number mask over what the user puts in, checked on the whole text after every
    // insertion (typed, pasted, dropped): "9" an optional digit, "." the decimal point
    // ("999.99": up to three digits, then optionally a point and up to two). A comma put in
    // where the mask has a point is taken as the point. An insertion that would break it is
    // refused whole. Text set by code passes. "" for none.
    void setMask(const QString &mask) { mask_ = mask; }
    QString mask() const { return mask_; }
    // Whether a whole text fits a number mask of that kind (the empty text always does).
    static bool maskAccepts(const QString &mask, const QString &text);

    Event<void()> TextChange;

protected:
    void applyTextStyle() override;

private:
    void userEdited(const QString &now);
    std::function<bool(QChar)> insertFilter_;
    QString mask_;
    QString shown_;
    bool password_ = false;
    TextAlign align_ = TextAlign::Default;
    int limit_ = 0;
    QColor backColor_ = Qt::white;
};

// A control that draws itself: Paint with a Graphics, mouse events in its own coordinates.
// MouseDown returns whether the canvas takes the click; only then do MouseDrag and MouseUp
// follow.
class Canvas : public Control {
    Q_OBJECT
public:
    explicit Canvas(Window *window);
    Picture backdrop() const { return backdrop_; }
    void setBackdrop(const Picture &p);
    bool eraseBackground() const { return erase_; }
    void setEraseBackground(bool e) { erase_ = e; }
    bool doubleBuffer() const { return doubleBuffer_; }
    void setDoubleBuffer(bool d) { doubleBuffer_ = d; }
    bool acceptFocus() const;
    void setAcceptFocus(bool a);
    // Marks the canvas for repaint.
    void invalidate(bool eraseBackground = true);
    // Paints the canvas into a picture of its size (what the screen would show).
    Picture render();
    // Mouse over the canvas right now (pointer position in its coordinates).
    bool mouseIsOver() const;

    Event<void(Graphics &g)> Paint;
    Event<bool(int x, int y)> MouseDown;
    Event<void(int x, int y)> MouseDrag;
    Event<void(int x, int y)> MouseUp;
    Event<void(int x, int y)> MouseMove;
    Event<void()> MouseEnter;
    Event<void()> MouseExit;
    // The wheel over the canvas: x, y in the canvas, deltas in rows (down positive); true
    // takes the wheel, false passes it on to the window.
    Event<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;

    // The handlers the widget calls; subclasses override to handle an event themselves.
    virtual void paint(Graphics &g) { Paint(g); }
    virtual bool mouseDown(int x, int y) { return MouseDown(x, y); }
    virtual void mouseDrag(int x, int y) { MouseDrag(x, y); }
    virtual void mouseUp(int x, int y) { MouseUp(x, y); }
    virtual void mouseMove(int x, int y) { MouseMove(x, y); }
    virtual void mouseEnter() { MouseEnter(); }
    virtual void mouseExit() { MouseExit(); }
    // Whether the press that started the current click was a contextual (right) click.
    bool contextualClick() const { return contextual_; }
    void setContextualClick(bool c) { contextual_ = c; }

private:
    Picture backdrop_;
    bool erase_ = true;
    bool doubleBuffer_ = false;
    bool contextual_ = false;
};

// A progress bar. It keeps its maximum and value as set, also a maximum of -1 or a value
// past the maximum, and shows them held within its range.
class ProgressBar : public Control {
    Q_OBJECT
public:
    explicit ProgressBar(Window *window);
    int value() const { return value_; }
    void setValue(int v);
    int maximum() const { return maximum_; }
    void setMaximum(int m);
    // What the bar shows: the value held within 0 and the maximum (an empty bar for a
    // maximum below 1). value() and maximum() keep what was set.
    int shownValue() const;
    int shownMaximum() const;

private:
    void update();
    int value_ = 0;
    int maximum_ = 100;
};

// A list of rows of text cells (rows and columns count from 0). Change fires when
// ListIndex changes, also when code sets it. Each cell may carry a tag (any value, an item
// for instance) that moves with its row. KeyDown (of Control) sees keys first; true keeps
// the list from handling them. CellBackgroundPaint draws behind a cell's own text and
// highlight; DoubleClick fires for a double click on a row.
class ListBox : public Control {
    Q_OBJECT
public:
    explicit ListBox(Window *window);
    int columnCount() const { return columns_; }
    void setColumnCount(int n);
    int listCount() const { return int(rows_.size()); }
    void addRow(const QStringList &cells);
    void addRow(const QString &text) { addRow(QStringList{text}); }
    void insertRow(int row, const QStringList &cells);
    void removeRow(int row);
    void deleteAllRows();
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QString list(int row) const { return cell(row, 0); }
    int listIndex() const { return listIndex_; }
    void setListIndex(int i);
    QString heading(int column) const;
    void setHeading(int column, const QString &text);
    // Replaces every row in one step (texts, and tags of the first cell when given).
    void setRows(const std::vector<QStringList> &rows, const std::vector<std::any> &firstCellTags = {});
    std::any cellTag(int row, int column) const;
    void setCellTag(int row, int column, std::any tag);
    // The first visible row; setting it scrolls that row to the top as far as the list can.
    int scrollPosition() const;
    void setScrollPosition(int row);
    // The horizontal scroll position in pixels (clamped to what the list can scroll).
    int scrollPositionX() const;
    void setScrollPositionX(int x);

    // A value that belongs to a row (an ID, say) and moves with it.
    std::any rowTag(int row) const;
    void setRowTag(int row, std::any tag);

    // Column widths in the framework's notation, one entry per column, comma-separated: a
    // number of pixels ("0" hides the column), a share of the list's width ("55%") or "*"
    // for what the others leave (shared among the "*" columns). Columns without an entry
    // share the rest as "*" does. Re-applied when the list changes size.
    QString columnWidths() const { return widthSpec_; }
    void setColumnWidths(const QString &spec);
    // A column's width in pixels as shown.
    int columnWidthActual(int column) const;
    // Whether the user may drag a column's edge.
    void setColumnResizable(int column, bool resizable);
    void setColumnAlignment(int column, TextAlign align);
    TextAlign columnAlignment(int column) const;
    void setHasHeading(bool shown);
    void setRowHeight(int pixels);
    int rowHeight() const { return rowHeight_; }
    // On: a cell whose text does not fit its column as shown gives its whole text as its help
    // tag, shown (wrapped, as plain text) while the pointer rests on the cell. Off by default.
    void setCutCellHelpTags(bool on) { cutCellHelpTags_ = on; }
    bool cutCellHelpTags() const { return cutCellHelpTags_; }
    // The help tag the cell shows now: its whole text when that is cut, else "".
    QString cellHelpTag(int row, int column) const;
    // Which scroll bars the list may show (hidden while not needed).
    void setScrollBars(bool horizontal, bool vertical);
    // Grid lines between the rows (horizontal) and between the columns (vertical).
    enum class GridLines { None, ThinDotted };
    GridLines gridLinesHorizontal() const { return gridH_; }
    GridLines gridLinesVertical() const { return gridV_; }
    void setGridLinesHorizontal(GridLines g);
    void setGridLinesVertical(GridLines g);

    // Sorting: the sorted column (-1 none) and each column's direction (1 ascending, -1
    // descending). A pressed heading raises HeaderPressed; unless it returns true the list
    // sorts itself by that column, the direction turning round when the column was already
    // the sorted one. sort() orders the rows by the sorted column: CompareRows decides
    // when it returns true (result < 0, 0, > 0), else the texts compare without regard to
    // case; equal rows keep their order.
    int sortedColumn() const { return sortedColumn_; }
    void setSortedColumn(int column);
    int columnSortDirection(int column) const;
    void setColumnSortDirection(int column, int direction);
    void sort();
    // Presses a heading as the user would.
    void pressHeader(int column);

    // Column types: a check-box column shows a check box before each cell's text. The ticks
    // move with their rows; CellAction fires when a tick really changes, by the user or by code.
    enum class CellType { Default = 0, Normal = 1, CheckBox = 2 };
    CellType columnType(int column) const;
    void setColumnType(int column, CellType type);
    bool cellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool ticked);

    // Marks one cell (or, with -1, every cell) for redrawing.
    void invalidateCell(int row, int column);
    // The row and column at a point of the list (-1 when none).
    int rowFromXY(int x, int y) const;
    int columnFromXY(int x, int y) const;
    // Clicks a cell as the user would (row, column, in the cell's coordinates).
    void clickCell(int row, int column, int x = 1, int y = 1);

    // Cell editing. A cell never opens by itself: only code opens one (editCell), and at most
    // one is open at a time. Opening a cell while another is open stores nothing extra (the
    // open cell's text is the cell's text all along) and raises CellLostFocus for the old cell,
    // then CellGotFocus for the new one. The handlers may open other cells; the call that was
    // overtaken does nothing further. A key pressed in the open cell goes to CellKeyDown
    // before the editor: true keeps it from the editor; otherwise the key goes to the cell
    // that is open once the handler has returned. CellTextChange fires whenever the open
    // cell's text changes, by typing or by code (setCell), also from within its own handler.
    void editCell(int row, int column);
    void closeCellEditor();
    bool isEditingCell() const { return editRow_ >= 0; }
    int editRow() const { return editRow_; }
    int editColumn() const { return editColumn_; }
    void setCellSelection(int start, int length);
    int cellSelectionStart() const;
    int cellSelectionLength() const;
    // Presses a key in the open cell as the user would (a character, or a control code of
    // Window's key texts: 8 Backspace, 9 Tab, 127 Delete, 28 to 31 arrows, 22 Control-V).
    void typeInCell(const QString &key);

    Event<void()> Change;
    Event<void()> DoubleClick;
    Event<bool(int row, int column, const QString &key)> CellKeyDown;
    Event<void(int row, int column)> CellTextChange;
    Event<void(int row, int column)> CellGotFocus;
    Event<void(int row, int column)> CellLostFocus;
    // A cell's background is drawn: the graphics cover the cell. The result is passed on; the
    // list draws the cell's highlight and text afterwards either way.
    Event<bool(Graphics &g, int row, int column)> CellBackgroundPaint;
    // A cell's text is drawn at x, y (its base line) in the cell's graphics; true when the
    // handler drew it, so the list draws no text of its own; false: the list draws the text in
    // the graphics' fore colour (the list's text colour unless the handler changed it).
    Event<bool(Graphics &g, int row, int column, int x, int y)> CellTextPaint;
    // A click on a cell (x, y in the cell); true keeps the list from selecting the row.
    Event<bool(int row, int column, int x, int y)> CellClick;
    // A heading pressed; true keeps the list from sorting itself.
    Event<bool(int column)> HeaderPressed;
    // A cell's check box changed.
    Event<void(int row, int column)> CellAction;
    Event<bool(int row1, int row2, int column, int &result)> CompareRows;
    // The wheel over the list (deltas in rows, down positive); true keeps the list from
    // scrolling.
    Event<bool(int deltaX, int deltaY)> MouseWheel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void applyWidths();
    void applyAlignment(int column);
    void moveRows(const std::vector<int> &order);
    void applyChecks(int row);
    bool isCheckColumn(int column) const;
    void placeEditor();
    bool editorKey(QKeyEvent *e);
    QLineEdit *editor_ = nullptr;
    int editRow_ = -1;
    int editColumn_ = -1;
    quint64 editGeneration_ = 0;
    bool settingEditorText_ = false;
    int columns_ = 1;
    std::vector<CellType> types_;
    std::vector<std::vector<bool>> checks_;
    std::vector<QStringList> rows_;
    std::vector<std::vector<std::any>> tags_;
    std::vector<std::any> rowTags_;
    QStringList headings_;
    int listIndex_ = -1;
    QString widthSpec_;
    std::vector<TextAlign> aligns_;
    std::vector<int> directions_;
    int sortedColumn_ = -1;
    int rowHeight_ = 0;
    GridLines gridH_ = GridLines::None;
    GridLines gridV_ = GridLines::None;
    bool cutCellHelpTags_ = false;
};

// A vertical or horizontal scroll bar. ValueChanged fires whenever the value changes, also
// when code sets it.
class ScrollBar : public Control {
    Q_OBJECT
public:
    explicit ScrollBar(Window *window, bool vertical = true);
    int minimum() const { return minimum_; }
    void setMinimum(int m);
    int maximum() const { return maximum_; }
    void setMaximum(int m);
    // What the bar shows: the value held within 0 and the maximum (an empty bar for a
    // maximum below 1). value() and maximum() keep what was set.
    int shownValue() const;
    int shownMaximum() const;
    int value() const { return value_; }
    void setValue(int v);
    void setLineStep(int s);
    void setPageStep(int s);
    void setLiveScroll(bool live);

    Event<void()> ValueChanged;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
};

// A separator: a sunken line across its rectangle, along the longer side.
class Separator : public Control {
    Q_OBJECT
public:
    explicit Separator(Window *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace fw::ui
