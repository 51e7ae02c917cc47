/*
 * Implements the framework's text, drawing, list and scroll controls over Qt widgets. Values set
 * from code are pushed to the widget, and user input comes back through Qt signals or event
 * filters and is turned into the control's own events. The list box is the largest: rows, tags,
 * row tags and checks are parallel vectors that must change together, the tree widget mirrors
 * them, and a single line editor is moved from cell to cell. Updates from code block Qt's signals
 * or compare with the stored value, so that one change is not reported twice.
 */
#include "framework/ui/Controls.h"

#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QApplication>
#include <QTimer>
#include <QWheelEvent>

#include "framework/core/Text.h"

#include <algorithm>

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
    // The pair CR LF must go first; with the single CR replaced before it, each pair would become
    // two line breaks. The text a, CR LF, b, CR, c is shown as three lines, while text_ keeps its
    // breaks as given.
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
    // In a dialog, Qt makes a focused auto-default button the one that Enter presses. With this
    // off, only setDefault decides it.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, this, [this] { Action(); });
}

bool PushButton::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Leave are only reported. The event still goes on to Control's filter, which
    // handles focus and keys of the same widget.
    if (watched == widget()) {
        if (event->type() == QEvent::Enter)
            mouseEnter();
        else if (event->type() == QEvent::Leave)
            mouseExit();
    }
    return Control::eventFilter(watched, event);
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
    // Whether each & is doubled depends on the flag just changed, so the stored caption is put on
    // the button again.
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
    // Code can call this at any time, so the enabled state is tested here; for real clicks Qt does
    // that itself.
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
        // Reads the field, not the signal's argument: when userEdited has replaced the text, the
        // signal that follows still carries the text from before the replacement.
        shown_ = lineEdit()->text();
        TextChange();
    });
}

// The function returns true for a character to leave out. It is asked only about what the user
// inserts, not about text given to setText; an empty function turns the filter off.
void TextField::setInsertFilter(std::function<bool(QChar)> refuse) { insertFilter_ = std::move(refuse); }

// Checks a whole text against a mask by counting places: each 9 on a side of the point allows one
// digit there, and fewer digits also fit. With 999.99, 123.4 passes, 1234 fails on its four whole
// digits and 1.234 on its three decimals. An empty text passes, so the field can be cleared.
bool TextField::maskAccepts(const QString &mask, const QString &text)
{
    const qsizetype maskPoint = mask.indexOf(QLatin1Char('.'));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // A point needs one in the mask, and a second point is refused in any case.
    if (point >= 0 && (maskPoint < 0 || text.indexOf(QLatin1Char('.'), point + 1) >= 0))
        return false;
    const auto fits = [](QStringView part, QStringView places) {
        if (part.size() > places.count(QLatin1Char('9')))
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView maskWhole = maskPoint < 0 ? QStringView(mask) : QStringView(mask).left(maskPoint);
    if (!fits(whole, maskWhole))
        return false;
    return point < 0 || fits(QStringView(text).mid(point + 1), QStringView(mask).mid(maskPoint + 1));
}

void TextField::userEdited(const QString &now)
{
    // Without a filter or a mask there is nothing to check, and the edit stands as Qt made it.
    if (!insertFilter_ && mask_.isEmpty())
        return;
    // Qt reports only the new text, so the insertion is found by comparing it with the old one:
    // what remains between the common start and the common end was inserted. From 12 to 1x2, head
    // is 1, tail is 1 and inserted is x. A pure deletion leaves inserted empty.
    const QString before = shown_;
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before.at(head) == now.at(head))
        ++head;
    qsizetype tail = 0;
    // The end is compared only beyond the common start, so no character counts twice. From aa to
    // aaa, head is 2, tail stays 0 and one a is inserted; without the limit the length passed to
    // mid would be negative.
    while (tail < before.size() - head && tail < now.size() - head
           && before.at(before.size() - 1 - tail) == now.at(now.size() - 1 - tail))
        ++tail;
    const QString inserted = now.mid(head, now.size() - head - tail);
    // A comma typed into a mask with a decimal point is that point: "1,5" is one and a half,
    // never fifteen.
    const bool commaIsPoint = mask_.contains(QLatin1Char('.'));
    QString kept;
    for (QChar ch : inserted) {
        // The comma is turned into a point before the filter sees it, so a filter used with such a
        // mask must let the point through.
        if (commaIsPoint && ch == QLatin1Char(','))
            ch = QLatin1Char('.');
        if (!insertFilter_ || !insertFilter_(ch))
            kept += ch;
    }
    const QString cleaned = now.left(head) + kept + now.right(tail);
    // A refused edit is undone whole, deletions included. With mask 99.99 and the text 12.34,
    // deleting the point would give 1234, four digits for two places, so 12.34 returns with the
    // cursor at 2. setText does not emit textEdited, so this method is not entered again.
    if (!mask_.isEmpty() && !maskAccepts(mask_, cleaned)) {
        lineEdit()->setText(before);
        lineEdit()->setCursorPosition(int(head));
        return;
    }
    // Leaves early when nothing was changed, because setText would clear the line edit's undo
    // history and move the cursor.
    if (kept == inserted)
        return;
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
    // Qt answers -1 when nothing is selected; the cursor position then stands for an empty
    // selection.
    return s >= 0 ? s : lineEdit()->cursorPosition();
}

// Moving the cursor drops the selection, so callers set the start first and the length after it.
void TextField::setSelStart(int s) { lineEdit()->setCursorPosition(std::clamp(s, 0, int(text().size()))); }

int TextField::selLength() const { return int(lineEdit()->selectedText().size()); }

void TextField::setSelLength(int n)
{
    const int start = selStart();
    // The length is cut at the end of the text: with 10 characters and start 7, a length of 5
    // selects 3.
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
    // A limit of 0 or below means no limit of the control's own, and 32767 is the line edit's
    // default maximum. limit_ keeps the number as given.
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
    // The base step comes first, since it writes the font and the text colours; the background is
    // then added to the palette it left. Unlike the text colours, the background is set for the
    // disabled state too.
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
        // Each character is offered to keyDown first, as a real key would be, and is dropped when
        // taken. Otherwise 8 deletes backwards, 127 forwards, 32 and above is inserted, and the
        // remaining control characters go to the window.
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
    // With tracking on, moves arrive while no button is held; mouseMove depends on them.
    CanvasWidget(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }
    Canvas *canvas = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The widget exists before its canvas is attached, so a paint without one draws nothing.
        if (!canvas)
            return;
        QPainter p(this);
        Graphics g(&p, width(), height());
        if (!canvas->backdrop().isNull())
            g.drawPicture(canvas->backdrop(), 0, 0);
        canvas->paint(g);
        // A canvas that takes the focus shows where the keyboard is.
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            // The ring is drawn after the canvas's own painting, so that cannot cover it. The pen
            // is 2 wide and the rectangle is moved in by 1, which keeps the whole line inside the
            // widget.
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
        // The focus ring is part of the painting, so gaining the focus has to ask for a repaint,
        // as losing it does below.
        update();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Set before mouseDown runs, so the handler can already ask which kind of click this is.
        // On macOS, Qt's Meta modifier is the Control key, so Control with the left button counts
        // as a contextual click there.
        canvas->setContextualClick(e->button() == Qt::RightButton
                                   || (e->button() == Qt::LeftButton && (e->modifiers() & Qt::MetaModifier)));
        const QPoint pt = e->position().toPoint();
        // The press may close the window (its handler runs the events), which then deletes
        // this widget with it before the handler returns.
        const QPointer<CanvasWidget> alive(this);
        // The answer decides the rest of the gesture: mouseDrag and mouseUp follow only a press
        // that mouseDown took. A disabled canvas takes none.
        const bool taken = canvas->enabled() && canvas->mouseDown(pt.x(), pt.y());
        if (alive)
            taken_ = taken;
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
        // Cleared before mouseUp, so the widget's members are not touched after a handler that may
        // close the window.
        taken_ = false;
        const QPoint pt = e->position().toPoint();
        canvas->mouseUp(pt.x(), pt.y());
    }
    void enterEvent(QEnterEvent *) override { canvas->mouseEnter(); }
    void leaveEvent(QEvent *) override { canvas->mouseExit(); }
    void wheelEvent(QWheelEvent *e) override
    {
        // An ordinary wheel reports 120 for each notch, positive when turned away from the user.
        // The sign is reversed for the handler: two notches towards the user arrive as -240 and
        // are passed as 2.
        const QPoint steps = e->angleDelta() / 120;
        const QPoint pt = e->position().toPoint();
        // An event nobody took is ignored explicitly, so Qt offers it to the parent widget.
        if (canvas->enabled() && canvas->MouseWheel(pt.x(), pt.y(), -steps.x(), -steps.y()))
            e->accept();
        else
            e->ignore();
    }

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
    // A canvas may have a size of 0 or below, so the picture is at least 1 by 1. The Graphics
    // below still gets the canvas's own size, and the focus ring is left out, as it belongs to the
    // widget.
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
    // Compares the pointer with the canvas's rectangle alone, so a control lying over the canvas
    // does not change the answer.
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
    // The logical maximum and value are kept as set (a maximum of -1, a value past the
    // maximum); the bar shows them held within its range. A maximum below 1 shows an empty
    // bar, never the toolkit's busy indicator (a range of 0 to 0).
    auto *b = static_cast<QProgressBar *>(widget());
    if (maximum_ < 1) {
        b->setRange(0, 1);
        b->setValue(0);
        return;
    }
    b->setRange(0, maximum_);
    // With maximum 10 and value 15 the bar stands at 10 while value_ remains 15, so raising the
    // maximum to 20 later shows 15.
    b->setValue(std::clamp(value_, 0, maximum_));
}

int ProgressBar::shownValue() const { return static_cast<QProgressBar *>(widget())->value(); }

int ProgressBar::shownMaximum() const { return static_cast<QProgressBar *>(widget())->maximum(); }

// ---- ListBox

namespace {

// Lets the list box paint a cell's background before the cell's own drawing, and its text
// instead of the cell's own text; gives every row the list's row height.
// A long help tag as lines of about sixty characters, broken between words (a tip's own
// wrapping makes a narrow column of it), in a paragraph that keeps those lines, so that
// markup-like text reads as written.
QString wrappedTip(const QString &text, const QFontMetrics &metrics)
{
    const int limit = metrics.averageCharWidth() * 60;
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A word wider than the limit gets a line to itself and is not cut, because an empty
            // line accepts whatever comes. Empty paragraphs leave empty lines.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > limit) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    // Escaped only after the lines are measured, so an & counts as one character and not as its
    // longer escaped form.
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QLatin1Char('\n')).toHtmlEscaped()
           + QStringLiteral("</p>");
}

class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(ListBox *list, QObject *parent) : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Grid lines go over the finished cell, so a background handler cannot hide them. Each
        // cell draws only its bottom and right edge; neighbours thus share one line.
        paintCell(painter, option, index);
        const bool across = list_->gridLinesHorizontal() == ListBox::GridLines::ThinDotted;
        const bool down = list_->gridLinesVertical() == ListBox::GridLines::ThinDotted;
        if (!across && !down)
            return;
        painter->save();
        painter->setPen(QPen(option.palette.mid().color(), 1, Qt::DotLine));
        const QRect r = option.rect;
        if (across)
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        if (down)
            painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->restore();
    }

private:
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const int w = option.rect.width(), h = option.rect.height();
        // The handler draws in the cell's own coordinates from 0, 0 and is clipped to the cell.
        // The painter is shared by the whole list, so its state has to be restored before the next
        // drawing.
        if (list_->CellBackgroundPaint.isHandled()) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
            Graphics g(painter, w, h);
            (void)list_->CellBackgroundPaint(g, index.row(), index.column());
            painter->restore();
        }
        // Without a text handler, Qt draws the complete cell. The steps below are needed only to
        // take the text out of it.
        if (!list_->CellTextPaint.isHandled()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell's own drawing without its text, then the handler's text or the list's.
        QStyleOptionViewItem bare = option;
        // Fills the copy from the model, text included. The text is kept aside for drawText below
        // and then cleared, so the style draws selection, check box and background without it.
        initStyleOption(&bare, index);
        const QString text = bare.text;
        bare.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        const QFontMetrics metrics(option.font);
        const int textWidth = metrics.horizontalAdvance(text);
        const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        int x = 4;
        // A check-box cell's text starts past its box, as the list draws it.
        if (bare.features & QStyleOptionViewItem::HasCheckIndicator)
            x += style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &bare, widget).right() + 1
                 - option.rect.left();
        // Centred and right-aligned text is placed from the full cell width, which replaces the
        // offset worked out for a check box.
        if (align & Qt::AlignHCenter)
            x = (w - textWidth) / 2;
        else if (align & Qt::AlignRight)
            x = w - textWidth - 4;
        // drawText takes the baseline. With height 20, ascent 12 and descent 4 this gives 14, so
        // the text reaches from 2 to 18 with equal space above and below.
        const int y = (h + metrics.ascent() - metrics.descent()) / 2;
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        Graphics g(painter, w, h);
        // The handler may set the text colour and leave the drawing to the list.
        g.setForeColor(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : option.palette.text().color());
        // True means the handler drew the text itself. On false the list draws it at x, y in
        // whatever colour the handler left in g.
        if (!list_->CellTextPaint(g, index.row(), index.column(), x, y)) {
            painter->setPen(g.foreColor());
            painter->setFont(option.font);
            painter->drawText(x, y, text);
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // 0 stands for no height of its own and leaves the height Qt works out.
        if (list_->rowHeight() > 0)
            size.setHeight(list_->rowHeight());
        return size;
    }

    ListBox *list_;
};

} // namespace

ListBox::ListBox(Window *window) : Control(window, new QTreeWidget(window->widget()))
{
    auto *t = static_cast<QTreeWidget *>(widget());
    t->setItemDelegate(new CellDelegate(this, t));
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, this, [this] { DoubleClick(); });
    // Brings the user's tick into checks_. Text changes arrive here as well, but setCellCheck
    // raises CellAction only when the tick differs, and applyChecks writes to the item with
    // signals blocked, so the two do not call each other without end.
    QObject::connect(t, &QTreeWidget::itemChanged, this, [this, t](QTreeWidgetItem *item, int column) {
        const int row = t->indexOfTopLevelItem(item);
        if (row < 0 || !isCheckColumn(column))
            return;
        setCellCheck(row, column, item->checkState(column) == Qt::Checked);
    });
    t->setRootIsDecorated(false);
    t->setHeaderHidden(true);
    t->setColumnCount(columns_);
    // Mouse, wheel and tool-tip events go to the viewport inside the tree, not to the tree itself,
    // so the filter from Control's constructor would not see them.
    t->viewport()->installEventFilter(this);
    t->header()->setSectionsClickable(true);
    // A stretched last column would override the widths that applyWidths gives out.
    t->header()->setStretchLastSection(false);
    QObject::connect(t->header(), &QHeaderView::sectionClicked, this, [this](int column) { pressHeader(column); });
    QObject::connect(t, &QTreeWidget::currentItemChanged, this, [this, t] {
        // Follows selection by the user. Calls that come with the index already stored end at the
        // comparison, so Change is raised once.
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
    // Headings of columns that go would bring them back at the next setHeading.
    while (headings_.size() > columns_)
        headings_.removeLast();
    // So are their alignments: setting one on the heading would make the column again.
    if (aligns_.size() > size_t(columns_))
        aligns_.resize(size_t(columns_));
    static_cast<QTreeWidget *>(widget())->setColumnCount(columns_);
    rebuild();
}

void ListBox::addRow(const QStringList &cells) { insertRow(listCount(), cells); }

void ListBox::insertRow(int row, const QStringList &cells)
{
    // An index outside the list goes to the nearest end. The four vectors then grow at the same
    // place; if one were left out, tags and ticks would belong to the wrong rows from here on.
    row = std::clamp(row, 0, listCount());
    rows_.insert(rows_.begin() + row, cells);
    tags_.insert(tags_.begin() + row, std::vector<std::any>());
    rowTags_.insert(rowTags_.begin() + row, std::any());
    checks_.insert(checks_.begin() + row, std::vector<bool>());
    auto *t = static_cast<QTreeWidget *>(widget());
    {
        const QSignalBlocker block(t);
        t->insertTopLevelItem(row, new QTreeWidgetItem(cells));
    }
    applyChecks(row);
    for (int c = 0; c < int(aligns_.size()); ++c)
        t->topLevelItem(row)->setTextAlignment(c, horizontal(aligns_[size_t(c)]) | Qt::AlignVCenter);
    // The selection stays on the same row, whose number has grown: with row 2 selected, inserting
    // at 1 makes it 3. Change is not raised for this.
    if (listIndex_ >= row)
        ++listIndex_;
}

void ListBox::removeRow(int row)
{
    // The editor closes before the index is checked, because its CellLostFocus handler may change
    // the number of rows.
    closeCellEditor();
    if (row < 0 || row >= listCount())
        return;
    auto *t = static_cast<QTreeWidget *>(widget());
    const int before = listIndex_;
    // Removing a row above the selection only renumbers it: 3 becomes 2 and no Change is raised.
    // Removing the selected row leaves -1 and raises it.
    listIndex_ = (row == before) ? -1 : (row < before ? before - 1 : before);
    rows_.erase(rows_.begin() + row);
    tags_.erase(tags_.begin() + row);
    rowTags_.erase(rowTags_.begin() + row);
    checks_.erase(checks_.begin() + row);
    // Qt would pick a neighbouring row as current when the item goes; blocking keeps that choice
    // out of listIndex_.
    const QSignalBlocker block(t);
    delete t->takeTopLevelItem(row);
    if (before == row)
        Change();
}

void ListBox::deleteAllRows()
{
    closeCellEditor();
    const bool hadSelection = listIndex_ >= 0;
    rows_.clear();
    tags_.clear();
    rowTags_.clear();
    checks_.clear();
    // Everything is reset before Change is raised, so its handler already finds an empty list
    // without a selection.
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
    // A row may hold fewer cells than the list has columns; the missing ones read as empty.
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
    // Text set on the cell being edited has to reach the editor too. The flag stops the editor's
    // textChanged handler from raising CellTextChange as well, so it is raised once, below. The
    // flag's former value is put back because calls can be nested.
    if (row == editRow_ && column == editColumn_ && editor_) {
        if (editor_->text() != text) {
            const bool was = settingEditorText_;
            settingEditorText_ = true;
            editor_->setText(text);
            settingEditorText_ = was;
        }
        CellTextChange(row, column);
    }
}

void ListBox::setListIndex(int i)
{
    // An index outside the list clears the selection.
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
    // Fills the gap with empty headings: setting column 2 first gives two empty ones before it.
    while (headings_.size() <= column)
        headings_ << QString();
    headings_[column] = text;
    auto *t = static_cast<QTreeWidget *>(widget());
    t->setHeaderLabels(headings_);
    t->setHeaderHidden(false);
}

void ListBox::setRows(const std::vector<QStringList> &rows, const std::vector<std::any> &firstCellTags)
{
    // Clears through deleteAllRows, so an open editor closes and Change is raised for a lost
    // selection before the new rows arrive.
    deleteAllRows();
    rows_ = rows;
    tags_.assign(rows.size(), std::vector<std::any>());
    rowTags_.assign(rows.size(), std::any());
    checks_.assign(rows.size(), std::vector<bool>());
    // There may be fewer tags than rows; the remaining rows have none.
    for (size_t i = 0; i < rows.size() && i < firstCellTags.size(); ++i)
        tags_[i].push_back(firstCellTags[i]);
    auto *t = static_cast<QTreeWidget *>(widget());
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (const QStringList &r : rows)
        items << new QTreeWidgetItem(r);
    // Adding the items in one call spares a layout step for each row. applyChecks sets a blocker
    // of its own, and when that ends the signals stay blocked, since a blocker restores the state
    // it found.
    const QSignalBlocker block(t);
    t->addTopLevelItems(items);
    for (int c = 0; c < int(aligns_.size()); ++c)
        applyAlignment(c);
    if (!types_.empty())
        for (int r = 0; r < listCount(); ++r)
            applyChecks(r);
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
    // Tag lists grow only as far as the highest column that was set, so cellTag treats a shorter
    // list as having no tag.
    if (r.size() <= size_t(column))
        r.resize(size_t(column) + 1);
    r[size_t(column)] = std::move(tag);
}

int ListBox::scrollPosition() const
{
    auto *t = static_cast<QTreeWidget *>(widget());
    // The item at the viewport's top left corner is the first one in view; an empty list answers
    // 0.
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
    {
        // Clearing the tree makes its current item vanish. Unblocked, that would set listIndex_ to
        // -1 and raise Change, and the selection could not be put back below.
        const QSignalBlocker block(t);
        t->clear();
        for (const QStringList &r : rows_)
            t->addTopLevelItem(new QTreeWidgetItem(r));
        for (int r = 0; r < listCount(); ++r)
            applyChecks(r);
        if (listIndex_ >= 0)
            t->setCurrentItem(t->topLevelItem(listIndex_));
    }
    // New items start with Qt's own alignment, so the stored one is applied to them again.
    for (int c = 0; c < int(aligns_.size()); ++c)
        applyAlignment(c);
    applyWidths();
}

int ListBox::scrollPositionX() const { return static_cast<QTreeWidget *>(widget())->horizontalScrollBar()->value(); }

void ListBox::setScrollPositionX(int x)
{
    QScrollBar *bar = static_cast<QTreeWidget *>(widget())->horizontalScrollBar();
    bar->setValue(std::clamp(x, bar->minimum(), bar->maximum()));
}

std::any ListBox::rowTag(int row) const
{
    return row >= 0 && row < listCount() ? rowTags_[size_t(row)] : std::any();
}

void ListBox::setRowTag(int row, std::any tag)
{
    if (row >= 0 && row < listCount())
        rowTags_[size_t(row)] = std::move(tag);
}

void ListBox::setColumnWidths(const QString &spec)
{
    widthSpec_ = spec;
    applyWidths();
}

void ListBox::applyWidths()
{
    auto *t = static_cast<QTreeWidget *>(widget());
    // Until the viewport has a width, the control's own width less 2 is used.
    const int total = std::max(0, t->viewport()->width() > 0 ? t->viewport()->width() : width() - 2);
    const QStringList entries = widthSpec_.split(QLatin1Char(','));
    // -1 marks a star column, whose share is known only when the fixed ones are added up. Given
    // 400 pixels and the entries 100, 25%, * and *, the first two take 100 each and the stars
    // share the other 200, 100 each.
    std::vector<int> widths(size_t(columns_), -1);
    int used = 0;
    int stars = 0;
    for (int c = 0; c < columns_; ++c) {
        const QString entry = c < entries.size() ? entries.at(c).trimmed() : QStringLiteral("*");
        if (entry.isEmpty() || entry == QLatin1String("*")) {
            ++stars;
            continue;
        }
        int w = 0;
        // A percentage counts from the total width, not from what the earlier columns leave. An
        // entry that is not a number reads as 0, which hides the column.
        if (entry.endsWith(QLatin1Char('%')))
            w = int(total * entry.chopped(1).toDouble() / 100.0);
        else
            w = entry.toInt();
        widths[size_t(c)] = std::max(0, w);
        used += widths[size_t(c)];
    }
    // When the fixed columns fill the width, the stars get 0 and are hidden until there is room
    // again. Pixels left over by the division are not given out.
    const int rest = std::max(0, total - used);
    for (int c = 0; c < columns_; ++c) {
        if (widths[size_t(c)] < 0)
            widths[size_t(c)] = stars > 0 ? rest / stars : 0;
        t->header()->resizeSection(c, widths[size_t(c)]);
        t->setColumnHidden(c, widths[size_t(c)] == 0);
    }
}

int ListBox::columnWidthActual(int column) const
{
    auto *t = static_cast<QTreeWidget *>(widget());
    if (column < 0 || column >= columns_ || t->isColumnHidden(column))
        return 0;
    return t->header()->sectionSize(column);
}

void ListBox::setColumnResizable(int column, bool resizable)
{
    auto *t = static_cast<QTreeWidget *>(widget());
    if (column >= 0 && column < columns_)
        t->header()->setSectionResizeMode(column, resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void ListBox::setColumnAlignment(int column, TextAlign align)
{
    if (column < 0)
        return;
    if (aligns_.size() <= size_t(column))
        aligns_.resize(size_t(column) + 1, TextAlign::Default);
    aligns_[size_t(column)] = align;
    applyAlignment(column);
}

TextAlign ListBox::columnAlignment(int column) const
{
    return column >= 0 && size_t(column) < aligns_.size() ? aligns_[size_t(column)] : TextAlign::Default;
}

void ListBox::applyAlignment(int column)
{
    // An alignment may be stored for a column that does not exist yet; writing it to the heading
    // item now would create that column.
    if (column >= columns_)
        return;
    auto *t = static_cast<QTreeWidget *>(widget());
    const Qt::Alignment a = horizontal(columnAlignment(column)) | Qt::AlignVCenter;
    for (int r = 0; r < t->topLevelItemCount(); ++r)
        t->topLevelItem(r)->setTextAlignment(column, a);
    if (t->headerItem())
        t->headerItem()->setTextAlignment(column, a);
}

void ListBox::setHasHeading(bool shown) { static_cast<QTreeWidget *>(widget())->setHeaderHidden(!shown); }

void ListBox::setRowHeight(int pixels)
{
    rowHeight_ = std::max(0, pixels);
    auto *t = static_cast<QTreeWidget *>(widget());
    t->setUniformRowHeights(true);
    // Makes the tree ask the delegate's sizeHint again, which is where rowHeight_ takes effect.
    t->doItemsLayout();
}

void ListBox::setScrollBars(bool horizontalBar, bool verticalBar)
{
    auto *t = static_cast<QTreeWidget *>(widget());
    t->setHorizontalScrollBarPolicy(horizontalBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(verticalBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ListBox::setGridLinesHorizontal(GridLines g)
{
    gridH_ = g;
    static_cast<QTreeWidget *>(widget())->viewport()->update();
}

void ListBox::setGridLinesVertical(GridLines g)
{
    gridV_ = g;
    static_cast<QTreeWidget *>(widget())->viewport()->update();
}

void ListBox::setSortedColumn(int column)
{
    // Only marks the column and its arrow; the rows move in sort. A column outside the list
    // removes the mark.
    sortedColumn_ = column >= 0 && column < columns_ ? column : -1;
    auto *t = static_cast<QTreeWidget *>(widget());
    t->header()->setSortIndicatorShown(sortedColumn_ >= 0);
    if (sortedColumn_ >= 0)
        t->header()->setSortIndicator(sortedColumn_, columnSortDirection(sortedColumn_) < 0 ? Qt::DescendingOrder
                                                                                           : Qt::AscendingOrder);
}

int ListBox::columnSortDirection(int column) const
{
    // Columns without a stored direction count as ascending, 1.
    return column >= 0 && size_t(column) < directions_.size() && directions_[size_t(column)] < 0 ? -1 : 1;
}

void ListBox::setColumnSortDirection(int column, int direction)
{
    if (column < 0)
        return;
    if (directions_.size() <= size_t(column))
        directions_.resize(size_t(column) + 1, 1);
    directions_[size_t(column)] = direction < 0 ? -1 : 1;
    // The arrow in the heading shows the direction, so it is drawn again when the marked column is
    // the one changed.
    if (column == sortedColumn_)
        setSortedColumn(column);
}

void ListBox::pressHeader(int column)
{
    if (column < 0 || column >= columns_)
        return;
    // True from the handler means it dealt with the press, and neither the mark nor the rows
    // change.
    if (HeaderPressed(column))
        return;
    // Only a second press on the same column reverses it. Another column is first sorted in the
    // direction stored for it, so going back to a column keeps its last direction.
    if (column == sortedColumn_)
        setColumnSortDirection(column, -columnSortDirection(column));
    setSortedColumn(column);
    sort();
}

void ListBox::sort()
{
    if (sortedColumn_ < 0)
        return;
    const int column = sortedColumn_;
    const int direction = columnSortDirection(column);
    // Row numbers are sorted while the rows stay where they are, so CompareRows gets valid numbers
    // throughout. Its handler must not add or remove rows.
    std::vector<int> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = 0;
        // A handler that returns true has put its answer in result; otherwise the cell texts are
        // compared. Descending turns the sign: direction -1 with result 1 gives -1, so a comes
        // first. Equal rows give 0 and keep their order, because the sort is stable.
        if (!CompareRows(a, b, column, result))
            result = fw::compare(cell(a, column), cell(b, column));
        return direction * result < 0;
    });
    moveRows(order);
}

// Each entry of order is the old number of the row that goes there, so it must name every row
// once. With order 2, 0, 1 the selected row 0 becomes row 1.
void ListBox::moveRows(const std::vector<int> &order)
{
    // The editor belongs to a row number, which would mean another row after the move.
    closeCellEditor();
    std::vector<QStringList> rows;
    std::vector<std::vector<std::any>> tags;
    std::vector<std::any> rowTags;
    std::vector<std::vector<bool>> checks;
    int selected = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = size_t(order[i]);
        rows.push_back(rows_[from]);
        tags.push_back(tags_[from]);
        rowTags.push_back(rowTags_[from]);
        checks.push_back(checks_[from]);
        if (int(from) == listIndex_)
            selected = int(i);
    }
    rows_ = std::move(rows);
    tags_ = std::move(tags);
    rowTags_ = std::move(rowTags);
    checks_ = std::move(checks);
    const int before = listIndex_;
    // Must be set before rebuild, which selects the tree's current item from it with signals
    // blocked. Change follows because the number differs, though the selected row is the same one.
    listIndex_ = selected;
    rebuild();
    if (before != listIndex_)
        Change();
}

bool ListBox::isCheckColumn(int column) const
{
    return column >= 0 && size_t(column) < types_.size() && types_[size_t(column)] == CellType::CheckBox;
}

ListBox::CellType ListBox::columnType(int column) const
{
    return column >= 0 && size_t(column) < types_.size() ? types_[size_t(column)] : CellType::Default;
}

void ListBox::setColumnType(int column, CellType type)
{
    if (column < 0)
        return;
    if (types_.size() <= size_t(column))
        types_.resize(size_t(column) + 1, CellType::Default);
    types_[size_t(column)] = type;
    for (int r = 0; r < listCount(); ++r)
        applyChecks(r);
}

// Shows the row's check boxes as the model holds them (no CellAction).
void ListBox::applyChecks(int row)
{
    auto *t = static_cast<QTreeWidget *>(widget());
    QTreeWidgetItem *item = t->topLevelItem(row);
    if (!item)
        return;
    const QSignalBlocker block(t);
    bool anyCheck = false;
    for (int c = 0; c < columns_; ++c) {
        if (isCheckColumn(c)) {
            anyCheck = true;
            item->setCheckState(c, cellCheck(row, c) ? Qt::Checked : Qt::Unchecked);
        } else if (item->data(c, Qt::CheckStateRole).isValid()) {
            // A column that is no longer of the check type would keep drawing its box as long as
            // the item holds a check state.
            item->setData(c, Qt::CheckStateRole, QVariant());
        }
    }
    item->setFlags(anyCheck ? item->flags() | Qt::ItemIsUserCheckable : item->flags() & ~Qt::ItemIsUserCheckable);
}

bool ListBox::cellCheck(int row, int column) const
{
    if (row < 0 || row >= listCount() || column < 0)
        return false;
    const std::vector<bool> &r = checks_[size_t(row)];
    return size_t(column) < r.size() && r[size_t(column)];
}

void ListBox::setCellCheck(int row, int column, bool ticked)
{
    if (row < 0 || row >= listCount() || column < 0)
        return;
    std::vector<bool> &r = checks_[size_t(row)];
    if (r.size() <= size_t(column))
        r.resize(size_t(column) + 1, false);
    // A tick by the user and one set by code both end here, and only a real difference raises
    // CellAction, after the model and the item agree.
    const bool changed = r[size_t(column)] != ticked;
    r[size_t(column)] = ticked;
    applyChecks(row);
    if (changed)
        CellAction(row, column);
}

void ListBox::invalidateCell(int row, int column)
{
    (void)row;
    (void)column;
    // Repaints all visible cells, whichever cell is named.
    static_cast<QTreeWidget *>(widget())->viewport()->update();
}

int ListBox::rowFromXY(int x, int y) const
{
    auto *t = static_cast<QTreeWidget *>(widget());
    const QModelIndex index = t->indexAt(QPoint(x, y));
    return index.isValid() ? index.row() : -1;
}

int ListBox::columnFromXY(int x, int y) const
{
    auto *t = static_cast<QTreeWidget *>(widget());
    (void)y;
    // Uses the heading's sections, so the column is found even below the last row, where rowFromXY
    // answers -1.
    return t->header()->logicalIndexAt(x);
}

void ListBox::placeEditor()
{
    auto *t = static_cast<QTreeWidget *>(widget());
    QTreeWidgetItem *item = t->topLevelItem(editRow_);
    if (!item)
        return;
    // Scrolls first, because the rectangles below are measured from the current scroll position. A
    // row still out of view gives the editor an empty rectangle.
    t->scrollToItem(item);
    editor_->setGeometry(t->visualItemRect(item).intersected(t->viewport()->rect()).isEmpty()
                             ? QRect()
                             : QRect(t->header()->sectionViewportPosition(editColumn_), t->visualItemRect(item).top(),
                                     t->header()->sectionSize(editColumn_), t->visualItemRect(item).height()));
}

void ListBox::editCell(int row, int column)
{
    if (row < 0 || row >= listCount() || column < 0 || column >= columns_)
        return;
    auto *t = static_cast<QTreeWidget *>(widget());
    // Shows whether a handler moved the editor in the meantime. If this call takes 5 and the
    // CellLostFocus handler opens another cell, that call takes 6; back here 5 no longer matches
    // and the outer call gives way. closeCellEditor counts up for the same reason.
    const quint64 generation = ++editGeneration_;
    if (editRow_ >= 0 && (editRow_ != row || editColumn_ != column)) {
        const int oldRow = editRow_, oldColumn = editColumn_;
        CellLostFocus(oldRow, oldColumn);
        if (generation != editGeneration_)
            return; // the handler opened another cell
    }
    if (!editor_) {
        editor_ = new QLineEdit(t->viewport());
        editor_->setFrame(false);
        editor_->installEventFilter(this);
        QObject::connect(editor_, &QLineEdit::textChanged, this, [this](const QString &text) {
            // Typing is written at once to the row and its item, so there is no separate step to
            // accept an edit. Text placed by the list itself is skipped.
            if (settingEditorText_ || editRow_ < 0)
                return;
            rows_[size_t(editRow_)][editColumn_] = text;
            static_cast<QTreeWidget *>(widget())->topLevelItem(editRow_)->setText(editColumn_, text);
            CellTextChange(editRow_, editColumn_);
        });
    }
    QStringList &r = rows_[size_t(row)];
    // The row is padded before editRow_ names it, because the editor's handler writes to this cell
    // without checking that it exists.
    while (r.size() <= column)
        r << QString();
    editRow_ = row;
    editColumn_ = column;
    {
        const bool was = settingEditorText_;
        settingEditorText_ = true;
        editor_->setText(r[column]);
        settingEditorText_ = was;
    }
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->selectAll();
    // Raised last, when the text is in place and selected, so a handler can still change the
    // selection. Opening the cell that is already open raises it again, without a CellLostFocus
    // before it.
    CellGotFocus(row, column);
}

void ListBox::closeCellEditor()
{
    if (editRow_ < 0)
        return;
    ++editGeneration_;
    const int row = editRow_, column = editColumn_;
    // Marked closed before the handler runs, so a handler that closes the cell again returns at
    // the first test.
    editRow_ = editColumn_ = -1;
    if (editor_)
        editor_->hide();
    // The event is left out for a row that is no longer in the list.
    if (row < listCount())
        CellLostFocus(row, column);
}

void ListBox::setCellSelection(int start, int length)
{
    if (editor_ && editRow_ >= 0)
        editor_->setSelection(std::clamp(start, 0, int(editor_->text().size())), std::max(0, length));
}

int ListBox::cellSelectionStart() const
{
    if (!editor_ || editRow_ < 0)
        return 0;
    return editor_->hasSelectedText() ? editor_->selectionStart() : editor_->cursorPosition();
}

int ListBox::cellSelectionLength() const { return editor_ && editRow_ >= 0 ? int(editor_->selectedText().size()) : 0; }

void ListBox::typeInCell(const QString &key)
{
    if (!editor_ || editRow_ < 0 || key.isEmpty())
        return;
    int code = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text = key;
    // The first character picks the key: control codes become the matching Qt keys, and 22 becomes
    // paste. Other characters travel as the event's text.
    switch (key.at(0).unicode()) {
    case 8: code = Qt::Key_Backspace; break;
    case 9: code = Qt::Key_Tab; break;
    case 13: code = Qt::Key_Return; break;
    case 27: code = Qt::Key_Escape; break;
    case 127: code = Qt::Key_Delete; break;
    case 28: code = Qt::Key_Left; break;
    case 29: code = Qt::Key_Right; break;
    case 30: code = Qt::Key_Up; break;
    case 31: code = Qt::Key_Down; break;
    case 22: code = Qt::Key_V; mods = Qt::ControlModifier; break;
    default: break;
    }
    QKeyEvent e(QEvent::KeyPress, code, mods, text);
    // Sent through the event system and not put straight into the editor, so the event filter
    // offers it to CellKeyDown like a typed key.
    QApplication::sendEvent(editor_, &e);
}

bool ListBox::editorKey(QKeyEvent *e)
{
    QString key = keyText(e);
    // Shift with Tab arrives from Qt as a key of its own, and the handler gets it as 9 like Tab.
    // Ctrl and V is passed as 22, the same code that typeInCell understands.
    if (e->key() == Qt::Key_Backtab)
        key = QString(QChar(9));
    else if (e->key() == Qt::Key_V && (e->modifiers() & Qt::ControlModifier))
        key = QString(QChar(22));
    if (key.isEmpty() || editRow_ < 0)
        return false;
    if (CellKeyDown(editRow_, editColumn_, key))
        return true;
    if (editRow_ < 0)
        return true; // the handler closed the cell
    // Tab and the arrows never leave the list on their own.
    const ushort c = key.at(0).unicode();
    // Up and Down stop here, while Left and Right go on to the editor and move its cursor.
    if (c == 9 || (c >= 28 && c <= 31 && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)))
        return true;
    return false;
}

void ListBox::clickCell(int row, int column, int x, int y)
{
    if (row < 0 || row >= listCount())
        return;
    // Does for code what a mouse press does: CellClick is asked first, and true keeps the
    // selection as it is.
    if (!CellClick(row, column, x, y))
        setListIndex(row);
}

bool ListBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *t = static_cast<QTreeWidget *>(widget());
    if (editor_ && watched == editor_ && event->type() == QEvent::KeyPress) {
        // A key the handler lets through goes to the cell open now (the one editor, moved).
        if (editorKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    if (t && watched == t->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *e = static_cast<QMouseEvent *>(event);
            const QPoint p = e->position().toPoint();
            const QModelIndex index = t->indexAt(p);
            if (index.isValid()) {
                const QRect r = t->visualRect(index);
                // The handler gets the position inside the cell. On true the press does not reach
                // the tree, so neither the selection nor a check box changes.
                if (CellClick(index.row(), index.column(), p.x() - r.left(), p.y() - r.top()))
                    return true;
            }
        } else if (event->type() == QEvent::Wheel) {
            const auto *e = static_cast<QWheelEvent *>(event);
            const QPoint steps = e->angleDelta() / 120;
            // Signs are turned as for a canvas, so scrolling down is positive; true keeps the list
            // from scrolling itself.
            if (MouseWheel(-steps.x(), -steps.y()))
                return true;
        } else if (event->type() == QEvent::Resize) {
            // The filter sees the event before the tree has dealt with it, so the widths are
            // worked out once control is back in the event loop. With this as context, Qt drops
            // the call if the list is gone by then.
            QTimer::singleShot(0, this, [this] { applyWidths(); });
        } else if (event->type() == QEvent::ToolTip && cutCellHelpTags_) {
            const auto *e = static_cast<QHelpEvent *>(event);
            const QModelIndex index = t->indexAt(e->pos());
            const QString tag = index.isValid() ? cellHelpTag(index.row(), index.column()) : QString();
            // No tag for this cell: a tip still open from the cell before it has to go.
            if (tag.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(e->globalPos(), wrappedTip(tag, QFontMetrics(QToolTip::font())), t->viewport(),
                                   t->visualRect(index));
            }
            return true;
        }
    }
    return Control::eventFilter(watched, event);
}

QString ListBox::cellHelpTag(int row, int column) const
{
    if (!cutCellHelpTags_ || row < 0 || row >= listCount() || column < 0 || column >= columns_)
        return {};
    const QString text = cell(row, column);
    if (text.isEmpty())
        return {};
    auto *t = static_cast<QTreeWidget *>(widget());
    if (t->isColumnHidden(column))
        return {}; // nothing of it is shown, nor pointed at
    // The text as the list lays it out: a margin on each side (and a check box before it).
    QStyle *style = t->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    int room = t->header()->sectionSize(column) - 2 * margin;
    if (isCheckColumn(column))
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, t) + margin;
    const QFontMetrics metrics(t->font());
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (metrics.horizontalAdvance(line) > room)
            return text;
    return {};
}

// ---- ScrollBar

ScrollBar::ScrollBar(Window *window, bool vertical)
    : Control(window, new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, window->widget()))
{
    auto *b = static_cast<QScrollBar *>(widget());
    b->setRange(minimum_, maximum_);
    QObject::connect(b, &QScrollBar::valueChanged, this, [this](int v) {
        // When setValue has stored the number already, nothing is left to report; this raises the
        // event for changes made by the user or by a new range.
        if (v != value_) {
            value_ = v;
            ValueChanged();
        }
    });
}

void ScrollBar::setMinimum(int m)
{
    minimum_ = m;
    static_cast<QScrollBar *>(widget())->setMinimum(m);
    setValue(value_);
}

void ScrollBar::setMaximum(int m)
{
    maximum_ = m;
    static_cast<QScrollBar *>(widget())->setMaximum(m);
    // Qt has moved its own value into the new range by now: with value 80 and a new maximum of 50,
    // its signal sets value_ to 50 and raises ValueChanged. This call then normally finds nothing
    // to do.
    setValue(value_);
}

void ScrollBar::setValue(int v)
{
    // std::clamp needs its lower bound first, so the two are put in order for the time when one
    // limit is set and the other not yet.
    v = std::clamp(v, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    if (v == value_)
        return;
    value_ = v;
    {
        const QSignalBlocker block(widget());
        static_cast<QScrollBar *>(widget())->setValue(v);
    }
    ValueChanged();
}

void ScrollBar::setLineStep(int s) { static_cast<QScrollBar *>(widget())->setSingleStep(s); }
void ScrollBar::setPageStep(int s) { static_cast<QScrollBar *>(widget())->setPageStep(s); }
// Without live scrolling Qt reports the value only when the handle is released, so ValueChanged
// waits until then.
void ScrollBar::setLiveScroll(bool live) { static_cast<QScrollBar *>(widget())->setTracking(live); }

// ---- Separator

Separator::Separator(Window *window) : Control(window, new QWidget(window->widget()))
{
    widget()->installEventFilter(this);
}

bool Separator::eventFilter(QObject *watched, QEvent *event)
{
    // The plain widget draws nothing of its own, so the whole line is painted here and the event
    // ends.
    if (watched == widget() && event->type() == QEvent::Paint) {
        QPainter p(widget());
        const QRect r = widget()->rect();
        const QPalette pal = widget()->palette();
        // The longer side gives the direction. Two lines next to each other, the darker one first,
        // look engraved: at height 4 they lie at 1 and 2.
        if (r.width() >= r.height()) {
            const int y = r.height() / 2 - 1;
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(0, y, r.width(), y);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(0, y + 1, r.width(), y + 1);
        } else {
            const int x = r.width() / 2 - 1;
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(x, 0, x, r.height());
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(x + 1, 0, x + 1, r.height());
        }
        return true;
    }
    return Control::eventFilter(watched, event);
}

} // namespace fw::ui
