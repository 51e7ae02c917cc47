// The list box's cell tags, double click, keys, scrolling and cell backgrounds; the text
// field's insert filter; the focus ring of canvases.
#include "framework/ui/Controls.h"
#include "framework/ui/ListDrag.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Window.h"

#include <QApplication>
#include <QTabBar>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QTreeWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <gtest/gtest.h>

#include <map>

using namespace fw::ui;

namespace {

struct ListWindow : Window {
    ListWindow() : Window(FrameKind::Document, 200, 200)
    {
        list = add<ListBox>("lstRows", 0, 0, 200, 120);
    }
    ListBox *list;
};

TEST(ListBox, TagsMoveWithTheirRowsAndSetRowsFillsInOneStep)
{
    auto w = Window::create<ListWindow>();
    w->list->setRows({{"a"}, {"b"}, {"c"}}, {std::any(1), std::any(2), std::any(3)});
    ASSERT_EQ(w->list->listCount(), 3);
    EXPECT_EQ(std::any_cast<int>(w->list->cellTag(2, 0)), 3);
    w->list->removeRow(0);
    w->list->insertRow(0, {"z"});
    EXPECT_FALSE(w->list->cellTag(0, 0).has_value());
    EXPECT_EQ(std::any_cast<int>(w->list->cellTag(1, 0)), 2);
    w->list->setCellTag(1, 2, std::any(QString("x")));
    EXPECT_EQ(std::any_cast<QString>(w->list->cellTag(1, 2)), "x");
    EXPECT_FALSE(w->list->cellTag(7, 0).has_value());
    w->list->deleteAllRows();
    w->list->addRow("new");
    EXPECT_FALSE(w->list->cellTag(0, 0).has_value());
}

TEST(ListBox, FewerColumnsLeaveNoOldHeadingBehind)
{
    auto w = Window::create<ListWindow>();
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());
    w->list->setColumnCount(4);
    for (int c = 0; c < 4; ++c) {
        w->list->setHeading(c, QStringLiteral("H%1").arg(c));
        w->list->setColumnAlignment(c, TextAlign::Center);
    }
    w->list->setColumnCount(3);
    w->list->setHeading(0, QStringLiteral("Name"));
    EXPECT_EQ(tree->columnCount(), 3);
    EXPECT_EQ(w->list->heading(3), QString());
    EXPECT_EQ(w->list->heading(2), QStringLiteral("H2"));
}

TEST(ListBox, DoubleClickKeysAndScrolling)
{
    auto w = Window::create<ListWindow>();
    std::vector<QStringList> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({QString::number(i)});
    w->list->setRows(rows);
    w->show();
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());

    int doubles = 0;
    w->list->DoubleClick = [&] { ++doubles; };
    emit tree->itemDoubleClicked(tree->topLevelItem(3), 0);
    EXPECT_EQ(doubles, 1);

    w->list->setScrollPosition(40);
    EXPECT_EQ(w->list->scrollPosition(), 40);

    // A handled key never reaches the list; an unhandled arrow moves the selection.
    w->list->setListIndex(0);
    QString seen;
    w->list->KeyDown = [&](const QString &key) {
        seen += key;
        return key == "x";
    };
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(tree, &x);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(tree, &down);
    EXPECT_EQ(seen, QString("x") + QChar(31));
    EXPECT_EQ(w->list->listIndex(), 1);
}

TEST(ListBox, CellBackgroundIsPaintedBehindTheText)
{
    auto w = Window::create<ListWindow>();
    w->list->setRows({{""}, {""}});
    w->list->CellBackgroundPaint = [](Graphics &g, int row, int) {
        if (row % 2 == 1) {
            g.setForeColor(QColor(239, 243, 245));
            g.fillRect(0, 0, g.width(), g.height());
        }
        return false;
    };
    w->show();
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());
    const QRect second = tree->visualItemRect(tree->topLevelItem(1));
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    const QImage shot = tree->viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(second.center().x(), second.center().y())), QColor(239, 243, 245));
    EXPECT_NE(QColor(shot.pixel(first.center().x(), first.center().y())), QColor(239, 243, 245));
}

// A handler that draws a cell's text gets a place past the check box of a check-box column.
TEST(ListBox, TextPaintedByAHandlerStartsPastTheCheckBox)
{
    auto w = Window::create<ListWindow>();
    w->list->setColumnCount(2);
    w->list->setColumnType(0, ListBox::CellType::CheckBox);
    w->list->setRows({{QStringLiteral("#00000101"), QStringLiteral("1.00")}});
    std::map<int, int> textLeft;
    w->list->CellTextPaint = [&textLeft](Graphics &, int, int column, int x, int) {
        textLeft[column] = x;
        return false;
    };
    w->show();
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());
    (void)tree->viewport()->grab();
    ASSERT_EQ(textLeft.size(), 2u);
    EXPECT_EQ(textLeft[1], 4);
    EXPECT_GT(textLeft[0], 4 + 8); // the box is wider than a few pixels in every style
}

TEST(ListBox, WidthNotationAndHeadingsThatSort)
{
    auto w = Window::create<ListWindow>();
    w->show();
    w->list->setColumnCount(4);
    w->list->setColumnWidths("50%,*,0,30");
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());
    const int total = tree->viewport()->width();
    EXPECT_EQ(w->list->columnWidthActual(0), total / 2);
    EXPECT_EQ(w->list->columnWidthActual(1), total - total / 2 - 30);
    EXPECT_EQ(w->list->columnWidthActual(2), 0); // hidden
    EXPECT_EQ(w->list->columnWidthActual(3), 30);

    // A pressed heading sorts (texts without regard to case, equal rows in their order), the
    // same heading again turns the direction; CompareRows decides where it answers.
    w->list->setRows({{"b", "2"}, {"A", "10"}, {"a", "1"}}, {});
    for (int r = 0; r < 3; ++r)
        w->list->setRowTag(r, r);
    const auto tags = [&] {
        QList<int> t;
        for (int r = 0; r < w->list->listCount(); ++r)
            t << std::any_cast<int>(w->list->rowTag(r));
        return t;
    };
    w->list->pressHeader(0);
    EXPECT_EQ(tags(), (QList<int>{1, 2, 0}));
    w->list->pressHeader(0);
    EXPECT_EQ(w->list->columnSortDirection(0), -1);
    EXPECT_EQ(tags(), (QList<int>{0, 1, 2}));
    w->list->CompareRows = [&](int a, int b, int column, int &result) {
        const double x = w->list->cell(a, column).toDouble(), y = w->list->cell(b, column).toDouble();
        result = x < y ? -1 : (x > y ? 1 : 0);
        return column == 1;
    };
    w->list->pressHeader(1);
    EXPECT_EQ(tags(), (QList<int>{2, 0, 1})); // 1, 2, 10 as numbers
    // A handled heading leaves the order alone.
    w->list->HeaderPressed = [](int) { return true; };
    w->list->pressHeader(1);
    EXPECT_EQ(tags(), (QList<int>{2, 0, 1}));
}

// A list that asks for it shows a cut cell's whole text while the pointer rests on it, wrapped
// and as plain text; a cell that fits, or a list that did not ask, shows none.
TEST(ListBox, ACutCellGivesItsWholeTextAsItsHelpTag)
{
    auto w = Window::create<ListWindow>();
    w->show();
    w->list->setColumnCount(3);
    w->list->setColumnWidths("20,*,0");
    const QString cut = "Scores not sent for <Ana> & Bo: the assignment is graded pass/fail";
    w->list->setRows({{"1", cut, "hidden"}, {"2", "short", ""}});
    EXPECT_EQ(w->list->cellHelpTag(0, 1), ""); // off by default
    w->list->setCutCellHelpTags(true);
    EXPECT_EQ(w->list->cellHelpTag(0, 0), "");
    EXPECT_EQ(w->list->cellHelpTag(1, 1), "");
    EXPECT_EQ(w->list->cellHelpTag(0, 2), ""); // a hidden column shows nothing of it
    w->list->setColumnWidths("20,40,0");
    EXPECT_EQ(w->list->cellHelpTag(0, 1), cut);
    w->list->setColumnWidths("20,2000,0");
    EXPECT_EQ(w->list->cellHelpTag(0, 1), "");

    // The pointer resting on the cut cell shows it.
    w->list->setColumnWidths("20,40,0");
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());
    const QRect cell = tree->visualRect(tree->model()->index(0, 1));
    QHelpEvent rest(QEvent::ToolTip, cell.center(), tree->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(tree->viewport(), &rest);
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.startsWith("<p style=\"white-space:pre\">")) << tip.toStdString();
    EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText().replace('\n', ' ').toStdString(), cut.toStdString());
    QToolTip::hideText();
    // A long text comes in lines of about sixty characters, broken between words.
    const QString words = QString("word ").repeated(40).trimmed();
    w->list->setCell(1, 1, words);
    const QRect second = tree->visualRect(tree->model()->index(1, 1));
    QHelpEvent restOnLong(QEvent::ToolTip, second.center(), tree->viewport()->mapToGlobal(second.center()));
    QApplication::sendEvent(tree->viewport(), &restOnLong);
    const QString lines = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    EXPECT_GE(lines.count('\n'), 2);
    EXPECT_EQ(QString(lines).replace('\n', ' ').toStdString(), words.toStdString());
    QToolTip::hideText();
}

TEST(ListBox, CellClicksAndTheWheelCanBeTaken)
{
    auto w = Window::create<ListWindow>();
    w->list->setRows({{"a", "b"}, {"c", "d"}});
    std::vector<std::pair<int, int>> clicks;
    w->list->CellClick = [&](int row, int column, int, int) {
        clicks.emplace_back(row, column);
        return column == 1;
    };
    w->list->clickCell(1, 1);
    EXPECT_EQ(w->list->listIndex(), -1); // taken: no selection
    w->list->clickCell(1, 0);
    EXPECT_EQ(w->list->listIndex(), 1);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));

    ScrollBar *bar = w->add<ScrollBar>("vScroll", 180, 0, 16, 100);
    int changes = 0;
    bar->ValueChanged = [&] { ++changes; };
    bar->setMaximum(5);
    bar->setValue(9); // clamped
    EXPECT_EQ(bar->value(), 5);
    bar->setValue(5);
    EXPECT_EQ(changes, 1);
}

struct FieldWindow : Window {
    FieldWindow() : Window(FrameKind::Document, 200, 100)
    {
        field = add<TextField>("txtName", 0, 0, 200, 22);
        canvas = add<Canvas>("cvHelp", 0, 40, 24, 24);
    }
    TextField *field;
    Canvas *canvas;
};

TEST(TextField, InsertFilterSeesTypingPasteAndDropsButNotCode)
{
    auto w = Window::create<FieldWindow>();
    w->field->setInsertFilter([](QChar c) { return c == '.' || c == '/' || c.unicode() < 32; });
    w->field->type("a.b");
    EXPECT_EQ(w->field->text(), "ab");
    // A paste or a drop inserts at the cursor as one edit.
    w->field->lineEdit()->setCursorPosition(1);
    w->field->lineEdit()->insert(QString("../x") + QChar(9) + "y");
    EXPECT_EQ(w->field->text(), "axyb");
    EXPECT_EQ(w->field->lineEdit()->cursorPosition(), 3);
    // What code sets is left as it is (the caller checks it).
    w->field->setText("..");
    EXPECT_EQ(w->field->text(), "..");
}

TEST(TextField, NumberMasksCheckTheWholeTextAfterEveryInsertion)
{
    struct Case
    {
        const char *mask;
        const char *text;
        bool accepted;
    };
    const Case cases[] = {
        {"999.99", "", true},      {"999.99", "123.45", true}, {"999.99", "1.", true},   {"999.99", ".5", true},
        {"999.99", "1234", false}, {"999.99", "1.234", false}, {"999.99", "1.2.", false}, {"999.99", "-1", false},
        {"99", "16", true},        {"99", "1.5", false},       {"999", "100", true},     {"999", "1e3", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextField::maskAccepts(c.mask, c.text), c.accepted) << c.mask << " " << c.text;

    auto w = Window::create<FieldWindow>();
    w->field->setMask("999.99");
    int changes = 0;
    w->field->TextChange = [&] { ++changes; };
    w->field->type("12a.5x67");
    EXPECT_EQ(w->field->text(), "12.56");
    // A paste that would break the mask is refused whole.
    w->field->lineEdit()->setCursorPosition(0);
    w->field->lineEdit()->insert("99");
    EXPECT_EQ(w->field->text(), "12.56");
    EXPECT_EQ(w->field->lineEdit()->cursorPosition(), 0);
    // Code sets what it likes, and an unchanged text raises no event.
    const int before = changes;
    w->field->setText("12.56");
    EXPECT_EQ(changes, before);
    w->field->setText("abc");
    EXPECT_EQ(w->field->text(), "abc");

    // A comma is the decimal point where the mask has one, typed or pasted; never dropped.
    w->field->setText("");
    w->field->type("1,5");
    EXPECT_EQ(w->field->text(), "1.5");
    w->field->setText("");
    w->field->lineEdit()->insert("2,75");
    EXPECT_EQ(w->field->text(), "2.75");
    w->field->type(",");
    EXPECT_EQ(w->field->text(), "2.75"); // a second point is refused
}

TEST(TabPanel, TabsChoosePagesAndShowTheirControls)
{
    auto w = Window::create<FieldWindow>();
    auto *tabs = w->add<TabPanel>("TabPanel1", 0, 200, 300, 200);
    tabs->appendPanel("Question Information");
    tabs->appendPanel("Session Settings");
    auto *onFirst = w->add<Label>("lblA", 10, 240, 80, 20);
    auto *onSecond = w->add<Label>("lblB", 10, 240, 80, 20);
    onFirst->setContainer(tabs, 0);
    onSecond->setContainer(tabs, 1);
    w->show();
    int changes = 0;
    tabs->Change = [&] { ++changes; };
    EXPECT_TRUE(onFirst->widget()->isVisible());
    EXPECT_FALSE(onSecond->widget()->isVisible());
    tabs->tabBar()->setCurrentIndex(1); // as the user clicks the tab
    EXPECT_EQ(tabs->value(), 1);
    EXPECT_FALSE(onFirst->widget()->isVisible());
    EXPECT_TRUE(onSecond->widget()->isVisible());
    tabs->setValue(1);
    tabs->setValue(5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tabs->caption(1), "Session Settings");
}

TEST(PushButton, ADisabledButtonLooksDisabledAndAMnemonicCaptionMarksItsLetter)
{
    auto w = Window::create<FieldWindow>();
    auto *b = w->add<PushButton>("cmdGo", 0, 80, 80, 24);
    b->setCaption("&Go");
    EXPECT_EQ(static_cast<QPushButton *>(b->widget())->text(), "&&Go");
    b->setMnemonic(true);
    EXPECT_EQ(static_cast<QPushButton *>(b->widget())->text(), "&Go");
    EXPECT_EQ(b->caption(), "&Go");
    b->setTextColor(Qt::black);
    EXPECT_NE(b->widget()->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(b->widget()->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
}

TEST(PushButton, ThePointerComingAndGoingRaisesMouseEnterAndExit)
{
    auto w = Window::create<FieldWindow>();
    auto *b = w->add<PushButton>("cmdGo", 0, 80, 80, 24);
    QStringList seen;
    b->MouseEnter = [&] { seen << "enter"; };
    b->MouseExit = [&] { seen << "exit"; };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b->widget(), &enter);
    QApplication::sendEvent(b->widget(), &leave);
    EXPECT_EQ(seen, QStringList({"enter", "exit"}));
}

TEST(Canvas, AFocusedCanvasShowsItsFocusRing)
{
    auto w = Window::create<FieldWindow>();
    w->canvas->setAcceptFocus(true);
    w->show();
    const QImage before = w->canvas->widget()->grab().toImage();
    w->canvas->widget()->setFocus();
    QApplication::processEvents();
    if (!w->canvas->widget()->hasFocus())
        GTEST_SKIP() << "the platform gives no focus here";
    const QImage after = w->canvas->widget()->grab().toImage();
    EXPECT_NE(before, after);
}

} // namespace

TEST(ListBox, CheckBoxCellsMoveWithTheirRowsAndReportEveryRealChange)
{
    auto w = Window::create<ListWindow>();
    std::vector<std::pair<int, int>> actions;
    w->list->CellAction = [&](int row, int column) { actions.emplace_back(row, column); };
    w->list->setColumnType(0, ListBox::CellType::CheckBox);
    for (const char *t : {"c", "a", "b"})
        w->list->addRow(QString::fromLatin1(t));
    auto *tree = static_cast<QTreeWidget *>(w->list->widget());
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);

    w->list->setCellCheck(0, 0, true);
    w->list->setCellCheck(0, 0, true); // no change, no event
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{0, 0}}));

    // The user's tick reaches the model and raises the event.
    tree->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(w->list->cellCheck(2, 0));
    EXPECT_EQ(actions.size(), 2u);

    // Sorting and removing keep each tick with its row; selecting ticks nothing.
    w->list->setSortedColumn(0);
    w->list->sort();
    EXPECT_EQ(w->list->list(0), QStringLiteral("a"));
    EXPECT_FALSE(w->list->cellCheck(0, 0));
    EXPECT_TRUE(w->list->cellCheck(1, 0));
    EXPECT_TRUE(w->list->cellCheck(2, 0));
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::Checked);
    w->list->setListIndex(0);
    EXPECT_FALSE(w->list->cellCheck(0, 0));
    w->list->removeRow(0);
    w->list->insertRow(0, {"new"});
    EXPECT_FALSE(w->list->cellCheck(0, 0));
    EXPECT_TRUE(w->list->cellCheck(1, 0));
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(w->list->cellCheck(7, 0));

    // A normal column shows no box.
    w->list->setColumnType(0, ListBox::CellType::Normal);
    EXPECT_FALSE(tree->topLevelItem(1)->data(0, Qt::CheckStateRole).isValid());
}

struct GroupWindow : Window {
    GroupWindow() : Window(FrameKind::Document, 300, 200)
    {
        box = add<GroupBox>("GroupBox1", 10, 10, 200, 100);
        box->setCaption("Student && Data");
        inside = add<Label>("lblInside", 20, 30, 100, 20);
        inside->setContainer(box);
    }
    GroupBox *box;
    Label *inside;
};

TEST(GroupBox, ItsMembersShowWithItAndKeepWindowCoordinates)
{
    auto w = Window::create<GroupWindow>();
    w->show();
    EXPECT_EQ(w->box->caption(), QStringLiteral("Student && Data"));
    ASSERT_EQ(w->box->members().size(), 1u);
    EXPECT_EQ(w->box->members()[0], w->inside);
    EXPECT_EQ(w->inside->widget()->geometry(), QRect(20, 30, 100, 20));
    w->box->setVisible(false);
    EXPECT_FALSE(w->inside->isShown());
    w->box->setVisible(true);
    EXPECT_TRUE(w->inside->isShown());
}

namespace {

// Text dropped on a list with row drags enabled reaches the drop handler once the drop has
// ended; text of another kind is refused.
TEST(ListDrag, DroppedTextReachesTheHandler)
{
    auto w = Window::create<ListWindow>();
    ListBox *list = w->list;
    QStringList dropped;
    fw::ui::enableRowDragAndTextDrop(*list, [](int) { return QString(); },
                                     [&dropped](const QString &text) { dropped << text; });
    QWidget *viewport = static_cast<QTreeWidget *>(list->widget())->viewport();
    QMimeData text;
    text.setText(QStringLiteral("Gender|Your gender?|F|M|||"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(dropped.isEmpty()); // not while the drop is in progress
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped, QStringList{QStringLiteral("Gender|Your gender?|F|M|||")});

    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("x"));
    QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    other.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &other);
    EXPECT_FALSE(other.isAccepted());
}

// A grid whose handlers keep a log of what the list raised.
struct EditGrid : ListWindow {
    EditGrid()
    {
        list->setColumnCount(3);
        for (int r = 0; r < 3; ++r)
            list->addRow(QStringList{QString::number(r + 1), QString(), QString()});
        list->CellGotFocus = [this](int row, int column) {
            log << QStringLiteral("in %1,%2").arg(row).arg(column);
            if (column == 0)
                list->editCell(row, 1);
        };
        list->CellLostFocus = [this](int row, int column) { log << QStringLiteral("out %1,%2").arg(row).arg(column); };
    }
    QStringList log;
};

} // namespace

TEST(ListBoxCellEditing, OnlyCodeOpensACellAndAHandlerMayRedirectIt)
{
    EditGrid w;
    w.show();
    w.list->clickCell(1, 1);
    EXPECT_FALSE(w.list->isEditingCell());

    w.list->editCell(0, 2);
    w.list->editCell(2, 0); // the focus handler passes column 0 on to column 1
    EXPECT_EQ(w.log, (QStringList{"in 0,2", "out 0,2", "in 2,0", "out 2,0", "in 2,1"}));
    EXPECT_EQ(w.list->editRow(), 2);
    EXPECT_EQ(w.list->editColumn(), 1);

    w.list->editCell(7, 1); // no such row: nothing changes
    EXPECT_EQ(w.list->editRow(), 2);
    w.list->removeRow(2);
    EXPECT_FALSE(w.list->isEditingCell());
}

TEST(ListBoxCellEditing, KeysMeetCellKeyDownFirstAndTextChangesAreReportedReentrantly)
{
    EditGrid w;
    w.show();
    int changes = 0;
    bool changing = false;
    w.list->CellKeyDown = [&](int row, int column, const QString &key) {
        if (key == QString(QChar(9))) { // Tab moves to the next cell
            w.list->editCell(row, column + 1);
            return true;
        }
        return !key.at(0).isDigit() && key.at(0).unicode() >= 32;
    };
    w.list->CellTextChange = [&](int row, int column) {
        ++changes;
        if (changing)
            return;
        changing = true;
        // A handler that rewrites the cell raises the event again within itself.
        if (w.list->cell(row, column).size() > 3)
            w.list->setCell(row, column, w.list->cell(row, column).left(3));
        changing = false;
    };

    w.list->editCell(0, 1);
    for (const char *key : {"1", "x", "2"})
        w.list->typeInCell(QString::fromLatin1(key));
    EXPECT_EQ(w.list->cell(0, 1), "12");
    EXPECT_EQ(changes, 2);

    w.list->typeInCell(QString(QChar(9)));
    EXPECT_EQ(w.list->editColumn(), 2);
    EXPECT_EQ(w.list->cell(0, 1), "12"); // the tab was not typed anywhere

    for (const char *key : {"9", "8", "7", "6"})
        w.list->typeInCell(QString::fromLatin1(key));
    EXPECT_EQ(w.list->cell(0, 2), "987"); // the fourth digit was cut by the handler
    changes = 0;
    w.list->setCell(0, 2, "5"); // code changes of the open cell are reported too
    EXPECT_EQ(changes, 1);
    w.list->typeInCell(QString(QChar(8)));
    EXPECT_EQ(w.list->cell(0, 2), "");
    w.list->setCell(1, 2, "4"); // a closed cell raises nothing
    EXPECT_EQ(changes, 2);
}
