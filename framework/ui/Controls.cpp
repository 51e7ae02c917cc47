#include "framework/ui/Controls.h"

#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace fw::ui {

namespace {
Qt::Alignment horizontal(TextAlign a)
{
    switch (a) {
    case TextAlign::Center: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}
} // namespace

// ---- Label

Label::Label(Window *window) : Control(window, new QLabel(window->widget()))
{
    label()->setTextFormat(Qt::PlainText);
    label()->setTextInteractionFlags(Qt::NoTextInteraction);
    label()->setFocusPolicy(Qt::NoFocus);
    update();
}

QLabel *Label::label() const { return static_cast<QLabel *>(widget()); }

void Label::setText(const QString &t)
{
    text_ = t;
    update();
}

void Label::setMultiline(bool m)
{
    multiline_ = m;
    update();
}

void Label::setAlignment(TextAlign a)
{
    align_ = a;
    update();
}

void Label::update()
{
    if (!label())
        return;
    QString shown = text_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label()->setWordWrap(multiline_);
    label()->setAlignment(horizontal(align_) | Qt::AlignTop);
    label()->setText(shown);
}

// ---- PushButton

PushButton::PushButton(Window *window) : Control(window, new QPushButton(window->widget()))
{
    auto *b = static_cast<QPushButton *>(widget());
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, this, [this] { Action(); });
}

void PushButton::setCaption(const QString &c)
{
    caption_ = c;
    if (auto *b = static_cast<QPushButton *>(widget()))
        b->setText(mnemonic_ ? c : literalCaption(c));
}

void PushButton::setMnemonic(bool m)
{
    mnemonic_ = m;
    setCaption(caption_);
}

void PushButton::setDefault(bool d)
{
    default_ = d;
    if (auto *b = static_cast<QPushButton *>(widget()))
        b->setDefault(d);
}

void PushButton::push()
{
    if (enabled())
        Action();
}

// ---- TextField

TextField::TextField(Window *window) : Control(window, new QLineEdit(window->widget()))
{
    // textEdited (user edits only) comes before textChanged, so shown_ still holds the text
    // from before the edit when userEdited runs.
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &now) { userEdited(now); });
    QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        shown_ = lineEdit()->text();
        TextChange();
    });
}

void TextField::setInsertFilter(std::function<bool(QChar)> refuse) { insertFilter_ = std::move(refuse); }

void TextField::userEdited(const QString &now)
{
    if (!insertFilter_)
        return;
    const QString &before = shown_;
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before.at(head) == now.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < now.size() - head
           && before.at(before.size() - 1 - tail) == now.at(now.size() - 1 - tail))
        ++tail;
    const QString inserted = now.mid(head, now.size() - head - tail);
    QString kept;
    for (QChar ch : inserted)
        if (!insertFilter_(ch))
            kept += ch;
    if (kept.size() == inserted.size())
        return;
    const QString cleaned = now.left(head) + kept + now.right(tail);
    lineEdit()->setText(cleaned);
    lineEdit()->setCursorPosition(int(head + kept.size()));
}

QLineEdit *TextField::lineEdit() const { return static_cast<QLineEdit *>(widget()); }

QString TextField::text() const { return lineEdit() ? lineEdit()->text() : QString(); }

void TextField::setText(const QString &t)
{
    if (lineEdit())
        lineEdit()->setText(t);
}

void TextField::setPassword(bool p)
{
    password_ = p;
    lineEdit()->setEchoMode(p ? QLineEdit::Password : QLineEdit::Normal);
}

int TextField::selStart() const
{
    const int s = lineEdit()->selectionStart();
    return s >= 0 ? s : lineEdit()->cursorPosition();
}

void TextField::setSelStart(int s) { lineEdit()->setCursorPosition(std::clamp(s, 0, int(text().size()))); }

int TextField::selLength() const { return int(lineEdit()->selectedText().size()); }

void TextField::setSelLength(int n)
{
    const int start = selStart();
    lineEdit()->setSelection(start, std::clamp(n, 0, int(text().size()) - start));
}

QString TextField::selText() const { return lineEdit()->selectedText(); }

void TextField::selectAll() { lineEdit()->selectAll(); }

void TextField::setAlignment(TextAlign a)
{
    align_ = a;
    lineEdit()->setAlignment(horizontal(a) | Qt::AlignVCenter);
}

void TextField::setLimitText(int n)
{
    limit_ = n;
    lineEdit()->setMaxLength(n > 0 ? n : 32767);
}

bool TextField::readOnly() const { return lineEdit()->isReadOnly(); }
void TextField::setReadOnly(bool r) { lineEdit()->setReadOnly(r); }

void TextField::setBackColor(const QColor &c)
{
    backColor_ = c;
    applyTextStyle();
}

void TextField::applyTextStyle()
{
    Control::applyTextStyle();
    if (!widget())
        return;
    QPalette pal = widget()->palette();
    pal.setColor(QPalette::Base, backColor_);
    widget()->setPalette(pal);
}

void TextField::type(const QString &text)
{
    for (QChar ch : text) {
        const QString key(ch);
        if (keyDown(key))
            continue;
        if (ch.unicode() == 8)
            lineEdit()->backspace();
        else if (ch.unicode() == 127)
            lineEdit()->del();
        else if (ch.unicode() >= 32)
            lineEdit()->insert(key);
        else
            window()->handleWindowKey(key);
    }
}

// ---- Canvas

namespace {

class CanvasWidget : public QWidget {
public:
    CanvasWidget(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }
    Canvas *canvas = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!canvas)
            return;
        QPainter p(this);
        Graphics g(&p, width(), height());
        if (!canvas->backdrop().isNull())
            g.drawPicture(canvas->backdrop(), 0, 0);
        canvas->paint(g);
        // A canvas that takes the focus shows where the keyboard is.
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            QColor ring = palette().color(QPalette::Highlight);
            ring.setAlpha(200);
            p.setPen(QPen(ring, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
    void focusInEvent(QFocusEvent *e) override
    {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        canvas->setContextualClick(e->button() == Qt::RightButton
                                   || (e->button() == Qt::LeftButton && (e->modifiers() & Qt::MetaModifier)));
        const QPoint pt = e->position().toPoint();
        taken_ = canvas->enabled() && canvas->mouseDown(pt.x(), pt.y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint pt = e->position().toPoint();
        if (e->buttons() != Qt::NoButton) {
            if (taken_)
                canvas->mouseDrag(pt.x(), pt.y());
        } else {
            canvas->mouseMove(pt.x(), pt.y());
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!taken_)
            return;
        taken_ = false;
        const QPoint pt = e->position().toPoint();
        canvas->mouseUp(pt.x(), pt.y());
    }
    void enterEvent(QEnterEvent *) override { canvas->mouseEnter(); }
    void leaveEvent(QEvent *) override { canvas->mouseExit(); }

private:
    bool taken_ = false;
};

} // namespace

Canvas::Canvas(Window *window) : Control(window, new CanvasWidget(window->widget()))
{
    static_cast<CanvasWidget *>(widget())->canvas = this;
    widget()->setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const Picture &p)
{
    backdrop_ = p;
    invalidate();
}

bool Canvas::acceptFocus() const { return widget()->focusPolicy() != Qt::NoFocus; }
void Canvas::setAcceptFocus(bool a) { widget()->setFocusPolicy(a ? Qt::StrongFocus : Qt::NoFocus); }

void Canvas::invalidate(bool eraseBackground)
{
    (void)eraseBackground;
    if (widget())
        widget()->update();
}

Picture Canvas::render()
{
    Picture pic(std::max(1, width()), std::max(1, height()));
    pic.graphics().clearRect(0, 0, pic.width(), pic.height());
    pic.graphics().paint([&](QPainter &p) {
        Graphics g(&p, width(), height());
        if (!backdrop_.isNull())
            g.drawPicture(backdrop_, 0, 0);
        paint(g);
    });
    return pic;
}

bool Canvas::mouseIsOver() const
{
    if (!widget())
        return false;
    const QPoint local = widget()->mapFromGlobal(pointerPosition());
    return widget()->rect().contains(local);
}

// ---- ProgressBar

ProgressBar::ProgressBar(Window *window) : Control(window, new QProgressBar(window->widget()))
{
    static_cast<QProgressBar *>(widget())->setTextVisible(false);
    update();
}

void ProgressBar::setValue(int v)
{
    value_ = v;
    update();
}

void ProgressBar::setMaximum(int m)
{
    maximum_ = m;
    update();
}

void ProgressBar::update()
{
    auto *b = static_cast<QProgressBar *>(widget());
    b->setRange(0, std::max(0, maximum_));
    b->setValue(std::clamp(value_, 0, std::max(0, maximum_)));
}

// ---- ListBox

namespace {

// Lets the list box paint a cell's background before the cell's own drawing.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(ListBox *list, QObject *parent) : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (list_->CellBackgroundPaint.isHandled()) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
            Graphics g(painter, option.rect.width(), option.rect.height());
            (void)list_->CellBackgroundPaint(g, index.row(), index.column());
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    ListBox *list_;
};

} // namespace

ListBox::ListBox(Window *window) : Control(window, new QTreeWidget(window->widget()))
{
    auto *t = static_cast<QTreeWidget *>(widget());
    t->setItemDelegate(new CellDelegate(this, t));
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, this, [this] { DoubleClick(); });
    t->setRootIsDecorated(false);
    t->setHeaderHidden(true);
    t->setColumnCount(columns_);
    QObject::connect(t, &QTreeWidget::currentItemChanged, this, [this, t] {
        const int i = t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
        if (i != listIndex_) {
            listIndex_ = i;
            Change();
        }
    });
}

void ListBox::setColumnCount(int n)
{
    columns_ = std::max(1, n);
    static_cast<QTreeWidget *>(widget())->setColumnCount(columns_);
    rebuild();
}

void ListBox::addRow(const QStringList &cells) { insertRow(listCount(), cells); }

void ListBox::insertRow(int row, const QStringList &cells)
{
    row = std::clamp(row, 0, listCount());
    rows_.insert(rows_.begin() + row, cells);
    tags_.insert(tags_.begin() + row, std::vector<std::any>());
    auto *t = static_cast<QTreeWidget *>(widget());
    t->insertTopLevelItem(row, new QTreeWidgetItem(cells));
    if (listIndex_ >= row)
        ++listIndex_;
}

void ListBox::removeRow(int row)
{
    if (row < 0 || row >= listCount())
        return;
    auto *t = static_cast<QTreeWidget *>(widget());
    const int before = listIndex_;
    listIndex_ = (row == before) ? -1 : (row < before ? before - 1 : before);
    rows_.erase(rows_.begin() + row);
    tags_.erase(tags_.begin() + row);
    const QSignalBlocker block(t);
    delete t->takeTopLevelItem(row);
    if (before == row)
        Change();
}

void ListBox::deleteAllRows()
{
    const bool hadSelection = listIndex_ >= 0;
    rows_.clear();
    tags_.clear();
    listIndex_ = -1;
    auto *t = static_cast<QTreeWidget *>(widget());
    {
        const QSignalBlocker block(t);
        t->clear();
    }
    if (hadSelection)
        Change();
}

QString ListBox::cell(int row, int column) const
{
    if (row < 0 || row >= listCount() || column < 0 || column >= rows_[row].size())
        return {};
    return rows_[row][column];
}

void ListBox::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= listCount() || column < 0)
        return;
    QStringList &r = rows_[row];
    while (r.size() <= column)
        r << QString();
    r[column] = text;
    static_cast<QTreeWidget *>(widget())->topLevelItem(row)->setText(column, text);
}

void ListBox::setListIndex(int i)
{
    if (i < -1 || i >= listCount())
        i = -1;
    if (i == listIndex_)
        return;
    auto *t = static_cast<QTreeWidget *>(widget());
    {
        const QSignalBlocker block(t);
        t->setCurrentItem(i >= 0 ? t->topLevelItem(i) : nullptr);
    }
    listIndex_ = i;
    Change();
}

QString ListBox::heading(int column) const { return column >= 0 && column < headings_.size() ? headings_[column] : QString(); }

void ListBox::setHeading(int column, const QString &text)
{
    while (headings_.size() <= column)
        headings_ << QString();
    headings_[column] = text;
    auto *t = static_cast<QTreeWidget *>(widget());
    t->setHeaderLabels(headings_);
    t->setHeaderHidden(false);
}

void ListBox::setRows(const std::vector<QStringList> &rows, const std::vector<std::any> &firstCellTags)
{
    deleteAllRows();
    rows_ = rows;
    tags_.assign(rows.size(), std::vector<std::any>());
    for (size_t i = 0; i < rows.size() && i < firstCellTags.size(); ++i)
        tags_[i].push_back(firstCellTags[i]);
    auto *t = static_cast<QTreeWidget *>(widget());
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (const QStringList &r : rows)
        items << new QTreeWidgetItem(r);
    const QSignalBlocker block(t);
    t->addTopLevelItems(items);
}

std::any ListBox::cellTag(int row, int column) const
{
    if (row < 0 || row >= listCount() || column < 0 || size_t(column) >= tags_[size_t(row)].size())
        return {};
    return tags_[size_t(row)][size_t(column)];
}

void ListBox::setCellTag(int row, int column, std::any tag)
{
    if (row < 0 || row >= listCount() || column < 0)
        return;
    std::vector<std::any> &r = tags_[size_t(row)];
    if (r.size() <= size_t(column))
        r.resize(size_t(column) + 1);
    r[size_t(column)] = std::move(tag);
}

int ListBox::scrollPosition() const
{
    auto *t = static_cast<QTreeWidget *>(widget());
    QTreeWidgetItem *first = t->itemAt(0, 0);
    return first ? t->indexOfTopLevelItem(first) : 0;
}

void ListBox::setScrollPosition(int row)
{
    auto *t = static_cast<QTreeWidget *>(widget());
    if (row >= 0 && row < listCount())
        t->scrollToItem(t->topLevelItem(row), QAbstractItemView::PositionAtTop);
}

void ListBox::rebuild()
{
    auto *t = static_cast<QTreeWidget *>(widget());
    const QSignalBlocker block(t);
    t->clear();
    for (const QStringList &r : rows_)
        t->addTopLevelItem(new QTreeWidgetItem(r));
    if (listIndex_ >= 0)
        t->setCurrentItem(t->topLevelItem(listIndex_));
}

} // namespace fw::ui
