#pragma once
// A plain diagnostic window titled "Received": a list of lines, and a field into which a
// clicked line is copied. One instance, created and shown on first use; after the user closes
// it, the next use creates a new one with an empty list.
#include "framework/ui/Window.h"

namespace fw::ui {
class ListBox;
class TextField;
}

class winDebug : public fw::ui::Window {
    Q_OBJECT
public:
    winDebug();
    // The open window, or a new one (shown at once).
    static winDebug &instance();
    // Whether the window is open now (without creating it).
    static bool isOpen();

    fw::ui::ListBox *lstVotes;
    fw::ui::TextField *txtSelected;

    // A click on a cell: copies the selected row's text below the list. Always false, so the
    // list goes on with the click.
    bool lstVotes_CellClick(int row, int column, int x, int y);
};
