#pragma once
// "Answer Key": the answer key editor over AnswerKeyGrid. Cells open only by the window's code:
// a click on an answer or points cell, Tab and the arrows; the key filter keeps punctuation
// out of cells while typing, pasting and leaving a cell. Save checks the grid, asks for a file
// for a new key (never replacing one unasked) and closes only once the file is written.
#include "instructor/selfpaced/AnswerKeyGrid.h"

#include "framework/ui/Window.h"

namespace fw::ui {
class BevelButton;
class Canvas;
class ListBox;
class PushButton;
class TextField;
class UpDownArrows;
} // namespace fw::ui

class winCreateAnswerKeyPart2 : public fw::ui::Window
{
    Q_OBJECT
public:
    winCreateAnswerKeyPart2();

    instructor::AnswerKeyGrid grid;
    bool celltextchanging = false;
    int clickedrow = -1, clickedcolumn = -1;

    fw::ui::TextField *txtNumOfQuestions;
    fw::ui::UpDownArrows *arrowQuestions;
    fw::ui::ListBox *lstResults;
    fw::ui::BevelButton *cmdMoveUp, *cmdMoveDown;
    fw::ui::Canvas *Canvas1;
    fw::ui::PushButton *btnSave, *btnClose;

    // Reads a key chosen in the open dialog (attached to parent); false when cancelled or
    // refused (with its message).
    bool LoadAnswerKey(fw::ui::Window *parent);
    bool HandleKeyPress(const QString &key);
    void btnSave_Action();

protected:
    void Open() override;

private:
    bool cellKeyDown(int row, int column, const QString &key);
    void cellTextChange(int row, int column);
    void cellGotFocus(int row, int column);
    void cellLostFocus(int row, int column);
    void showGrid();
    void moveSelected(bool up);
    double defaultPoints() const;
    void message(const QString &text);
};
