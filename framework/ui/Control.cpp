/*
 * Joins a logical control to its Qt widget: position, visibility, text style and enabled state are
 * stored here and pushed to the widget. What is on screen is decided in applyShown, from the
 * control's own flag, its chain of containers and its area, and a change runs down to the members.
 * The text setters all end in applyTextStyle, which open also runs before raising Open. The widget
 * is held by a guarded pointer because Qt deletes it along with its parent, so the methods that
 * use it test it first.
 */
#include "framework/ui/Control.h"
#include "framework/ui/ApplicationEnd.h"

#include "framework/ui/Graphics.h"
#include "framework/ui/Window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QWidget>

namespace fw::ui {

Qt::CursorShape cursorShape(MouseCursor c)
{
    switch (c) {
    case MouseCursor::Arrow: break;
    case MouseCursor::Wait: return Qt::WaitCursor;
    case MouseCursor::IBeam: return Qt::IBeamCursor;
    case MouseCursor::Finger: return Qt::PointingHandCursor;
    case MouseCursor::Cross: return Qt::CrossCursor;
    case MouseCursor::SplitHorizontal: return Qt::SplitHCursor;
    case MouseCursor::SplitVertical: return Qt::SplitVCursor;
    case MouseCursor::Hidden: return Qt::BlankCursor;
    }
    return Qt::ArrowCursor;
}

QString literalCaption(const QString &caption)
{
    QString shown = caption;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

QString plainToolTip(const QString &text)
{
    // Qt renders a tip as rich text when it looks like markup; such a text is escaped inside
    // an explicit paragraph, so it reads exactly as written. Any other text is already shown
    // as it is.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

Control::Control(Window *window, QWidget *widget) : window_(window), widget_(widget)
{
    if (widget_) {
        if (!widget_->parent())
            widget_->setParent(window->widget());
        widget_->installEventFilter(this);
        // setParent hides a widget, so one that was just given its parent has to be shown again.
        widget_->show();
    }
}

Control::~Control()
{
    if (widget_ && detail::applicationEnded()) {
        // The application object has ended (ApplicationEnd.h): the widget stays.
        if (!widget_->parent())
            detail::keepToProcessEnd(widget_.data());
    } else if (widget_) {
        // The filter goes first, so that events Qt sends while the widget is being deleted do not
        // reach this half-destroyed control.
        widget_->removeEventFilter(this);
        delete widget_.data();
    }
}

void Control::setBounds(int left, int top, int width, int height)
{
    // Only a step between some area and none changes what is shown. Width 40 to -5 hides the
    // widget at size 0; back to 40 shows it again.
    const bool hadArea = width_ > 0 && height_ > 0;
    left_ = left;
    top_ = top;
    // The logical size is kept as given, 0 or below included (a splitter may shrink a control
    // past nothing and bring it back); such a control shows no widget.
    width_ = width;
    height_ = height;
    if (widget_)
        widget_->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
    if (hadArea != (width_ > 0 && height_ > 0))
        applyShown();
}

void Control::setLocks(bool left, bool top, bool right, bool bottom)
{
    lockLeft_ = left;
    lockTop_ = top;
    lockRight_ = right;
    lockBottom_ = bottom;
}

void Control::windowResized(int dw, int dh)
{
    // Locked on both sides a control grows, locked on the far side alone it moves, otherwise it
    // stays. With dw 20, left 50 and width 100: both locks give width 120, the right lock alone
    // gives left 70.
    int l = left_, t = top_, w = width_, h = height_;
    if (lockRight_) {
        if (lockLeft_)
            w += dw;
        else
            l += dw;
    }
    if (lockBottom_) {
        if (lockTop_)
            h += dh;
        else
            t += dh;
    }
    if (l != left_ || t != top_ || w != width_ || h != height_)
        setBounds(l, t, w, h);
}

void Control::setVisible(bool v)
{
    visible_ = v;
    applyShown();
}

void Control::setContainer(Control *container, int panel)
{
    // Leaves the old container's list first, so a control is listed by one container at a time and
    // is not updated by one it has left.
    if (container_)
        std::erase_if(container_->members_, [this](const QPointer<Control> &m) { return m == this; });
    container_ = container;
    containerPanel_ = container ? panel : -1;
    if (container)
        container->members_.push_back(this);
    applyShown();
}

bool Control::isShown() const
{
    if (!visible_)
        return false;
    // This climbs the chain: the container's showsMember asks its own isShown, which asks the next
    // container, until one has none or is hidden.
    return !container_ || container_->showsMember(*this);
}

bool Control::showsMember(const Control &) const
{
    return isShown();
}

void Control::updateMembers()
{
    for (const QPointer<Control> &m : members_)
        if (m)
            m->applyShown();
}

std::vector<Control *> Control::containerMembers() const
{
    std::vector<Control *> out;
    for (const QPointer<Control> &m : members_)
        if (m)
            out.push_back(m.data());
    return out;
}

void Control::applyShown()
{
    // A control without area hides only its own widget. isShown does not look at the size, so its
    // members stay on screen.
    if (widget_)
        widget_->setVisible(isShown() && (width_ > 0 && height_ > 0));
    updateMembers();
}

void Control::setEnabled(bool e)
{
    enabled_ = e;
    if (widget_)
        widget_->setEnabled(e);
}

void Control::setHelpTag(const QString &t)
{
    helpTag_ = t;
    if (widget_)
        widget_->setToolTip(plainToolTip(t));
}

void Control::setMouseCursor(MouseCursor c)
{
    if (!widget_)
        return;
    // Unsetting lets the widget take its parent's cursor again, where setting an arrow would
    // override it.
    if (c == MouseCursor::Arrow)
        widget_->unsetCursor();
    else
        widget_->setCursor(cursorShape(c));
}

void Control::setTextFont(const QString &f)
{
    textFont_ = f;
    applyTextStyle();
}
void Control::setTextSize(double s)
{
    textSize_ = s;
    applyTextStyle();
}
void Control::setBold(bool b)
{
    bold_ = b;
    applyTextStyle();
}
void Control::setItalic(bool b)
{
    italic_ = b;
    applyTextStyle();
}
void Control::setUnderline(bool b)
{
    underline_ = b;
    applyTextStyle();
}
void Control::setTextColor(const QColor &c)
{
    textColor_ = c;
    applyTextStyle();
}

void Control::applyTextStyle()
{
    if (!widget_)
        return;
    widget_->setFont(Graphics::makeFont(textFont_, textSize_, bold_, italic_, underline_));
    // The colour of the enabled control; a disabled one keeps the style's greyed text.
    QPalette pal = widget_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, textColor_);
        pal.setColor(group, QPalette::Text, textColor_);
        pal.setColor(group, QPalette::ButtonText, textColor_);
    }
    widget_->setPalette(pal);
}

bool Control::takesFocus() const { return widget_ && widget_->focusPolicy() != Qt::NoFocus; }

void Control::setFocus()
{
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

// Asks the window's widget, not the application, so the answer stays true while another window is
// active.
bool Control::hasFocus() const { return widget_ && window_->widget()->focusWidget() == widget_; }

void Control::refresh(bool eraseBackground)
{
    (void)eraseBackground;
    if (widget_)
        widget_->update();
}

void Control::open()
{
    applyTextStyle();
    Open();
}

void Control::close() { Close(); }

bool Control::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::FocusIn: focusIn(); break;
        case QEvent::FocusOut: focusOut(); break;
        // A key that keyDown takes stops here; others go on to the widget. Keys without a text are
        // not offered, and focus changes are reported but never held back.
        case QEvent::KeyPress: {
            const QString key = keyText(static_cast<QKeyEvent *>(event));
            if (!key.isEmpty() && keyDown(key))
                return true;
            break;
        }
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace fw::ui
