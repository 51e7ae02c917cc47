/*
 * Lets a teacher edit an answer key in a three-column list of question, answer and points. The key
 * itself lives in grid, and the list box is only its view: a cell edit goes to the grid as the
 * text changes, while count changes, moves and loads alter the grid first and then redraw the list
 * through showGrid. Row numbers in the list serve directly as indexes into grid.rows, so both must
 * keep the same order and length. Saving closes the cell editor, takes over the typed count,
 * verifies the grid, settles on a file, writes it and only then closes the window.
 */
#include "instructor/selfpaced/winCreateAnswerKeyPart2.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/modHelp.h"
#include "instructor/app/App.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FileDialog.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"

#include <QGuiApplication>

using namespace fw::ui;
using instructor::AnswerKeyGrid;

namespace {
// Key handlers receive a key as a string, and its first character is compared with these codes.
constexpr ushort kTab = 9, kBackspace = 8, kDelete = 127, kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kPaste = 22;
constexpr int kLastColumn = 2;
const QChar kHelpKey(0xF704);
} // namespace

// Builds the controls and wires their events. The rows come later, from Open or LoadAnswerKey.
winCreateAnswerKeyPart2::winCreateAnswerKeyPart2() : Window(FrameKind::Document, 499, 360)
{
    setTitle(QStringLiteral("Answer Key"));
    setMinimumSize(499, 360);
    setResizable(false);
    add<Label>(QStringLiteral("StaticText5"), 20, 15, 147, 20)->setText(QStringLiteral("Number of Questions:"));
    txtNumOfQuestions = add<TextField>(QStringLiteral("txtNumOfQuestions"), 171, 14, 50, 22);
    txtNumOfQuestions->setMask(QStringLiteral("99"));
    txtNumOfQuestions->setText(QStringLiteral("10"));
    // A typed count takes effect on Return. The grid works from its own countText, so the field's
    // text is copied there before the rows are matched to it.
    txtNumOfQuestions->KeyDown = [this](const QString &key) {
        if (key == QString(QChar(13))) {
            grid.countText = txtNumOfQuestions->text();
            grid.matchCountToRows(defaultPoints());
            showGrid();
        }
        return false;
    };
    arrowQuestions = add<UpDownArrows>(QStringLiteral("arrowQuestions"), 228, 14, 13, 23);
    // The field may hold a number not yet confirmed with Return. Copying it first makes the arrow
    // count from what is shown, for instance from a typed 12 and not from the grid's older 10.
    arrowQuestions->Up = [this] {
        grid.countText = txtNumOfQuestions->text();
        grid.countUp(defaultPoints());
        showGrid();
    };
    arrowQuestions->Down = [this] {
        grid.countText = txtNumOfQuestions->text();
        grid.countDown(defaultPoints());
        showGrid();
    };
    lstResults = add<ListBox>(QStringLiteral("lstResults"), 20, 82, 459, 222);
    lstResults->setColumnCount(3);
    lstResults->setHeading(0, QStringLiteral("Question"));
    lstResults->setHeading(1, QStringLiteral("Correct Answer"));
    lstResults->setHeading(2, QStringLiteral("Points"));
    lstResults->setColumnWidths(QStringLiteral("15%,70%,15%"));
    for (int c = 0; c < 3; ++c)
        lstResults->setColumnResizable(c, false);
    lstResults->setRowHeight(20);
    lstResults->setScrollBars(false, true);
    lstResults->setGridLinesHorizontal(ListBox::GridLines::ThinDotted);
    lstResults->setGridLinesVertical(ListBox::GridLines::ThinDotted);
    // Sorting is suppressed because a list row number is used as an index into grid.rows. A sorted
    // list would send edits to the wrong question.
    lstResults->HeaderPressed = [this](int) {
        lstResults->setSortedColumn(-1);
        return true;
    };
    // A click on an answer or points cell opens it for editing and drops the selection if it was
    // on that row. A click on the question column selects the row, and that selection is what the
    // Move buttons act on.
    lstResults->CellClick = [this](int row, int column, int, int) {
        clickedrow = row;
        clickedcolumn = column;
        if (column == 1 || column == 2) {
            lstResults->editCell(row, column);
            if (lstResults->listIndex() == row)
                lstResults->setListIndex(-1);
        } else {
            lstResults->setListIndex(row);
        }
        return true;
    };
    lstResults->CellKeyDown = [this](int row, int column, const QString &key) { return cellKeyDown(row, column, key); };
    lstResults->CellTextChange = [this](int row, int column) { cellTextChange(row, column); };
    lstResults->CellGotFocus = [this](int row, int column) { cellGotFocus(row, column); };
    lstResults->CellLostFocus = [this](int row, int column) { cellLostFocus(row, column); };
    cmdMoveUp = add<BevelButton>(QStringLiteral("cmdMoveUp"), 20, 316, 24, 24);
    cmdMoveUp->setCaption(QStringLiteral("\u25B2"));
    cmdMoveUp->setHelpTag(QStringLiteral("Move Question Up"));
    cmdMoveUp->Action = [this] { moveSelected(true); };
    cmdMoveDown = add<BevelButton>(QStringLiteral("cmdMoveDown"), 52, 316, 24, 24);
    cmdMoveDown->setCaption(QStringLiteral("\u25BC"));
    cmdMoveDown->setHelpTag(QStringLiteral("Move Question Down"));
    cmdMoveDown->Action = [this] { moveSelected(false); };
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 88, 316, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setHelpTag(QStringLiteral("Help"));
    Canvas1->setAcceptFocus(true);
    Canvas1->MouseDown = [](int, int) {
        modHelp::showHelp(QStringLiteral("AnswerKeyEditor"));
        return false;
    };
    Canvas1->KeyDown = [](const QString &key) {
        if (!key.isEmpty() && key.at(0).unicode() == 32)
            modHelp::showHelp(QStringLiteral("AnswerKeyEditor"));
        return false;
    };
    btnSave = add<PushButton>(QStringLiteral("btnSave"), 307, 327, 80, 20);
    btnSave->setCaption(QStringLiteral("Save"));
    btnSave->Action = [this] { btnSave_Action(); };
    btnClose = add<PushButton>(QStringLiteral("btnClose"), 399, 327, 80, 20);
    btnClose->setCaption(QStringLiteral("Cancel"));
    btnClose->Action = [this] { close(); };
}

// Points for new rows come from the preferences. A missing, zero or negative value gives 0.
double winCreateAnswerKeyPart2::defaultPoints() const
{
    const double p = Preferences::PrefsValue(QStringLiteral("PerformanceCorrectChoice"), fw::Variant(0)).toDouble();
    return p > 0 ? p : 0;
}

void winCreateAnswerKeyPart2::message(const QString &text)
{
    DialogUtils::ShowMessage(text, QStringLiteral("Vottle"), this, QString());
}

// Starts with a new key of ten questions, matching the "10" the constructor puts in the count
// field.
void winCreateAnswerKeyPart2::Open()
{
    grid.newKey(10, defaultPoints());
    showGrid();
}

// Redraws the list and the count field from the grid. The cell editor is closed first because the
// rows beneath it are about to be replaced.
void winCreateAnswerKeyPart2::showGrid()
{
    lstResults->closeCellEditor();
    std::vector<QStringList> rows;
    for (const AnswerKeyGrid::Row &r : grid.rows)
        rows.push_back({r.question, r.answer, r.points});
    lstResults->setRows(rows);
    if (txtNumOfQuestions->text() != grid.countText)
        txtNumOfQuestions->setText(grid.countText);
}

// Returns true to reject a key: the help key because it has been handled here, other keys when the
// grid forbids them in a cell.
bool winCreateAnswerKeyPart2::HandleKeyPress(const QString &key)
{
    if (!key.isEmpty() && key.at(0) == kHelpKey) {
        modHelp::showHelp(QStringLiteral("winCreateFolder"));
        return true;
    }
    return AnswerKeyGrid::isForbidden(key);
}

// Decides what a key does in an open cell. True means the key is used up, and false lets it reach
// the cell. The key must hold at least one character, since the first is read at once.
bool winCreateAnswerKeyPart2::cellKeyDown(int row, int column, const QString &key)
{
    const ushort c = key.at(0).unicode();
    const int last = lstResults->listCount() - 1;
    // Question numbers are not typed over, so that column reacts to Tab alone.
    if (column == 0 && c != kTab)
        return true;
    if (c == kTab) {
        // With Shift or Control, Tab goes backwards: from points to the answer in the same row,
        // and from an answer to the points one row up. From row 3, column 1 it opens row 2, column
        // 2. In row 0 the answer cell has nowhere to go and stays open.
        if (QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (column == 2)
                lstResults->editCell(row, 1);
            else if (row > 0)
                lstResults->editCell(row - 1, kLastColumn);
        } else if (column < kLastColumn) {
            // Forward, Tab goes from answer to points and then to the next row's answer, skipping
            // the question column. On the last row's points it does nothing, but is still used up.
            lstResults->editCell(row, column + 1);
        } else if (row < last) {
            lstResults->editCell(row + 1, 1);
        }
        return true;
    }
    if (c == kLeft) {
        if (column == 2)
            lstResults->editCell(row, 1);
        else if (column == 1 && row > 0)
            lstResults->editCell(row - 1, kLastColumn);
    } else if (c == kRight) {
        // Right from points opens column 0 of the next row. cellGotFocus then passes the focus on
        // to that row's answer.
        if (column == 1)
            lstResults->editCell(row, 2);
        else if (column == kLastColumn && row < last)
            lstResults->editCell(row + 1, 0);
    } else if (c == kUp) {
        if (row > 0)
            lstResults->editCell(row - 1, column);
    } else if (c == kDown) {
        if (row < last)
            lstResults->editCell(row + 1, column);
    }
    // The arrow has already moved the editor by now, but row and column still name the cell that
    // was left, so the text read next is that cell's.
    const bool arrow = c == kLeft || c == kRight || c == kUp || c == kDown;
    const QString text = lstResults->cell(row, column);
    if (column == 1 && c != kBackspace && c != kDelete && text.size() > 16) {
        lstResults->setCell(row, column, text.left(16));
        return true;
    }
    if (column == 2) {
        // This is the points text as it stood before the key takes effect.
        grid.lastvalue = text;
        if (c != kBackspace && c != kDelete) {
            if (arrow)
                return true;
            // Only digits and the decimal point get past this line, so control characters such as
            // paste are used up here too.
            if (!key.at(0).isDigit() && key != QStringLiteral("."))
                return true;
            // The key is tried at the end of the text, and the result must still be a number.
            // After "1.5", a 2 gives "1.52" and passes, while a second point gives "1.5." and is
            // refused.
            return !fw::isNumeric(text + key);
        }
    }
    if (arrow)
        return true;
    // Only an answer cell gets here with a paste, because the other two columns have returned
    // above. Pasted text is cleaned when the cell loses focus.
    if (c == kPaste) {
        // The cell's rejected characters go before the paste lands.
        lstResults->setCell(row, column, AnswerKeyGrid::withoutForbidden(lstResults->cell(row, column)));
    }
    return HandleKeyPress(key);
}

// Passes an edit to the grid, then shows what the grid actually kept. The row must exist in
// grid.rows.
void winCreateAnswerKeyPart2::cellTextChange(int row, int column)
{
    if (celltextchanging)
        return;
    // Writing the cell back below can raise this same event. The flag makes the nested call return
    // at once, and stays set while a message is open.
    celltextchanging = true;
    const QString shown = lstResults->cell(row, column);
    const QString result = grid.setCell(row, column, shown);
    const AnswerKeyGrid::Row &stored = grid.rows[size_t(row)];
    // What the grid stored may differ from what was typed, so the stored value, not the typed one,
    // decides what the cell shows.
    const QString kept = column == 0 ? stored.question : column == 1 ? stored.answer : stored.points;
    if (!result.isEmpty())
        message(result);
    if (kept != shown)
        lstResults->setCell(row, column, kept);
    celltextchanging = false;
}

// A question cell hands its focus to the answer beside it. In the other columns the whole text is
// selected, so typing replaces it.
void winCreateAnswerKeyPart2::cellGotFocus(int row, int column)
{
    if (column == 0) {
        lstResults->editCell(row, 1);
        return;
    }
    lstResults->setCellSelection(0, int(lstResults->cell(row, column).size()));
}

void winCreateAnswerKeyPart2::cellLostFocus(int row, int column)
{
    const QString text = lstResults->cell(row, column);
    const QString clean = AnswerKeyGrid::withoutForbidden(text);
    if (clean != text) {
        // With the flag set, cellTextChange ignores this correction, so the grid has to be updated
        // by hand to match the list.
        celltextchanging = true;
        lstResults->setCell(row, column, clean);
        grid.setCell(row, column, clean);
        celltextchanging = false;
    }
}

// Moves the selected question within the grid. If the grid refuses, nothing is redrawn and the
// selection stays.
void winCreateAnswerKeyPart2::moveSelected(bool up)
{
    int selected = lstResults->listIndex();
    if (!(up ? grid.moveUp(selected) : grid.moveDown(selected)))
        return;
    showGrid();
    // The selection is set after showGrid, because that call replaces the rows. Keeping it lets
    // the button be pressed repeatedly.
    lstResults->setListIndex(selected);
}

bool winCreateAnswerKeyPart2::LoadAnswerKey(Window *parent)
{
    OpenFileDialog dialog;
    dialog.title = QStringLiteral("Open Answer Key File:");
    dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
    dialog.initialFolder = App::instance().RootFolder;
    dialog.filter = {{QStringLiteral("Answer Key"), QStringLiteral("spp")}};
    const fw::FolderItem file = parent ? dialog.showModalWithin(parent) : dialog.showModal();
    if (file.isNull())
        return false;
    QString why;
    // A load can fail without giving a reason, and then no message appears. The list is redrawn
    // only after a successful load.
    if (!grid.load(file, &why)) {
        if (!why.isEmpty())
            message(why);
        return false;
    }
    showGrid();
    return true;
}

// The order matters: the editor is closed and the typed count copied before verify, so the check
// covers what is on screen even if Return was not pressed in the count field.
void winCreateAnswerKeyPart2::btnSave_Action()
{
    lstResults->closeCellEditor();
    grid.countText = txtNumOfQuestions->text();
    const QString refusal = grid.verify();
    if (!refusal.isEmpty()) {
        message(refusal);
        return;
    }
    // A key that already has a file is written back to it without a dialog.
    if (!grid.keyfile) {
        SaveFileDialog dialog;
        dialog.title = QStringLiteral("Save Question List File:");
        dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
        dialog.suggestedFileName = QStringLiteral("answerkey.spp");
        dialog.initialFolder = App::instance().RootFolder;
        dialog.filter = {{QStringLiteral("Answer Key"), QStringLiteral("spp")}};
        fw::FolderItem chosen = dialog.showModalWithin(this);
        if (chosen.isNull())
            return;
        // The comparison ignores case, so "key.SPP" is kept as it is, while "key.txt" becomes
        // "key.txt.spp".
        if (!chosen.path().endsWith(QStringLiteral(".spp"), Qt::CaseInsensitive)) {
            // The dialog asked about the name typed, not this one: ask before replacing it.
            chosen = fw::FolderItem(chosen.path() + QStringLiteral(".spp"));
            // Any result other than 1 leaves before grid.keyfile is set, so the window stays open
            // and the next Save asks for a file again.
            if (chosen.exists()
                && DialogUtils::ShowMessageResult(
                       QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(chosen.name()),
                       QStringLiteral("Vottle"), this, QString(), QStringLiteral("Cancel"), QStringLiteral("Replace"), 1,
                       QString(), QString())
                       != 1)
                return;
        }
        grid.keyfile = chosen;
    }
    const fw::IoStatus written = grid.write();
    // After a failed write the window stays open with the key still in it, so the user can try
    // again.
    if (!written) {
        message(QStringLiteral("The answer key could not be saved: %1").arg(written.message()));
        return;
    }
    close();
}
