/*
 * Builds the "Received" window and keeps its one instance in a holder that instance() and isOpen()
 * share. A click travels from the tree widget's signal through a lambda to lstVotes_CellClick,
 * which fills the text field from the list's selection.
 */
#include "instructor/app/winDebug.h"

#include "framework/ui/Controls.h"

#include <QTreeWidget>
#include <memory>

using namespace fw::ui;

namespace {
// Returns the holder itself by reference, so that instance() can put a new window in it. It starts
// out empty.
std::unique_ptr<winDebug> &theWindow()
{
    static std::unique_ptr<winDebug> w;
    return w;
}
} // namespace

winDebug::winDebug() : Window(FrameKind::Document, 1304, 727)
{
    setTitle(QStringLiteral("Received"));
    setResizable(true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setCloseBox(true);
    setMinimizeBox(true);
    setZoomBox(false);

    lstVotes = add<ListBox>(QStringLiteral("lstVotes"), 20, 14, 1264, 670);
    lstVotes->setColumnCount(1);
    lstVotes->setLocks(true, true, false, false);
    txtSelected = add<TextField>(QStringLiteral("txtSelected"), 20, 696, 604, 22);
    txtSelected->setLocks(true, true, false, false);

    // The click is connected only if the list is really backed by a QTreeWidget. Passing this as
    // context ends the connection together with the window.
    if (auto *tree = qobject_cast<QTreeWidget *>(lstVotes->widget()))
        QObject::connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem *item, int column) {
            const QRect r = tree->visualItemRect(item);
            lstVotes_CellClick(tree->indexOfTopLevelItem(item), column, r.x(), r.y());
        });
}

winDebug &winDebug::instance()
{
    std::unique_ptr<winDebug> &w = theWindow();
    // Replacing the holder's content destroys the closed window, so a reference from an earlier
    // call must not be kept; call instance() again instead.
    if (!w || w->isClosed()) {
        w = Window::create<winDebug>();
        w->show();
    }
    return *w;
}

bool winDebug::isOpen()
{
    const std::unique_ptr<winDebug> &w = theWindow();
    return w && !w->isClosed();
}

bool winDebug::lstVotes_CellClick(int row, int column, int x, int y)
{
    (void)row;
    (void)column;
    (void)x;
    (void)y;
    // The selected row, not the clicked one; without a selection the field keeps its text.
    const int selected = lstVotes->listIndex();
    if (selected >= 0 && selected < lstVotes->listCount())
        txtSelected->setText(lstVotes->cell(selected, 0));
    return false;
}
