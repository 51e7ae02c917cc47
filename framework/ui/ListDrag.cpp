/*
 * Lets a list's rows be dragged out as text and text be dropped onto the list. An event filter on
 * the tree's viewport turns a press and a long enough move into a drag, asking one callback for
 * the row's text, and hands dropped text to the other callback later, from the event loop. Text
 * from any source is accepted, not just rows of this list.
 */
#include "framework/ui/ListDrag.h"

#include "framework/ui/Controls.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace fw::ui {

namespace {

// The tree is the parent, so the filter is deleted with it and m_tree stays valid for the filter's
// life. Presses and moves are only watched here; the list still handles them until a drag starts.
class RowDragFilter : public QObject
{
public:
    RowDragFilter(QTreeWidget *tree, std::function<QString(int)> dragRow, std::function<void(const QString &)> drop)
        : QObject(tree), m_tree(tree), m_dragRow(std::move(dragRow)), m_drop(std::move(drop))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                m_pressAt = e->position().toPoint();
                m_pressed = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: m_pressed = false; break;
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (!m_pressed || !(e->buttons() & Qt::LeftButton)
                || (e->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
                break;
            // Cleared before the drag, so one press starts at most one drag, and a press on empty
            // space or on a row without text is not tried again at each move.
            m_pressed = false;
            // The row is the one under the press, not under the pointer now, which may have
            // crossed into a neighbour.
            QTreeWidgetItem *item = m_tree->itemAt(m_pressAt);
            if (!item || !m_dragRow)
                break;
            const QString text = m_dragRow(m_tree->indexOfTopLevelItem(item));
            if (text.isEmpty())
                break;
            auto *mime = new QMimeData;
            mime->setText(text);
            auto *drag = new QDrag(m_tree);
            drag->setMimeData(mime);
            // exec() blocks until the drag ends, with events still being handled meanwhile. The
            // drag object owns the mime data.
            drag->exec(Qt::MoveAction | Qt::CopyAction);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag enter and move events derive from QDropEvent, so one cast serves both.
            auto *e = static_cast<QDropEvent *>(event);
            if (e->mimeData() && e->mimeData()->hasText()) {
                e->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            if (e->mimeData() && e->mimeData()->hasText()) {
                e->acceptProposedAction();
                const QString text = e->mimeData()->text();
                // The drop's own work (a question, a dialog) runs once the drag has ended.
                QPointer<QTreeWidget> tree = m_tree;
                // The callback is copied and the tree held by a guarded pointer, because the
                // queued call runs after this event and must not reach into the filter.
                auto drop = m_drop;
                QMetaObject::invokeMethod(
                    m_tree, [tree, drop, text] {
                        if (tree && drop)
                            drop(text);
                    },
                    Qt::QueuedConnection);
                return true;
            }
            break;
        }
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget *m_tree;
    std::function<QString(int)> m_dragRow;
    std::function<void(const QString &)> m_drop;
    QPoint m_pressAt;
    bool m_pressed = false;
};

} // namespace

// Does nothing unless the list's widget is a QTreeWidget. Either callback may be empty: without
// dragRow no drag starts, and without drop the text is accepted but ignored.
void enableRowDragAndTextDrop(ListBox &list, std::function<QString(int row)> dragRow,
                              std::function<void(const QString &text)> drop)
{
    auto *tree = qobject_cast<QTreeWidget *>(list.widget());
    if (!tree)
        return;
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->setDragEnabled(false); // the filter starts the drag itself
    // In a scroll area the viewport receives the mouse and drop events, so the filter goes there
    // and not on the tree.
    tree->viewport()->installEventFilter(new RowDragFilter(tree, std::move(dragRow), std::move(drop)));
}

} // namespace fw::ui
