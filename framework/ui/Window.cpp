/*
 * Runs a window's life: opening, showing, modal runs, closing and delayed deletion. Native events
 * come in through a QWidget subclass that hands them to its Window, while calls from code write to
 * that widget. Geometry is therefore held twice, in the fields and in the widget, and syncing_
 * keeps the echo of a change made by code from being taken for the user's. Two process-wide lists,
 * one in creation order and one in stacking order, serve the lookups across windows. A modal run
 * waits in a loop that hide() quits, and close() ends in hide().
 */
#include "framework/ui/Window.h"

#include "framework/rt/Thread.h"
#include "framework/ui/ApplicationEnd.h"

#include "framework/core/Text.h"

#include "framework/ui/Control.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace fw::ui {

namespace detail {

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window *owner) : owner_(owner)
    {
        // The Window holds this widget in a unique_ptr, so Qt must not delete it as well.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Help tags show over every window, also one that never takes the focus (a floating
        // bar): Qt otherwise shows tool tips only over the active window.
        setAttribute(Qt::WA_AlwaysShowToolTips, true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Graphics g(&p, width(), height());
        owner_->paintWindow(g);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Qt brings a key here after the focused child has ignored it, so this enters at the
        // window's step and does not offer the key to the control again.
        const QString key = keyText(e);
        if (!key.isEmpty() && owner_->handleWindowKey(key)) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // The window decides itself (CancelClose, Close); Qt must not hide it behind its back.
        e->ignore();
        owner_->widgetCloseRequested();
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        owner_->syncFromWidget();
    }
    void moveEvent(QMoveEvent *e) override
    {
        QWidget::moveEvent(e);
        owner_->syncFromWidget();
    }
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::ActivationChange)
            owner_->widgetActivated(isActiveWindow());
        QWidget::changeEvent(e);
    }

public:
    Window *owner() const { return owner_; }

private:
    Window *owner_;
};

} // namespace detail

namespace {
// The registries are never destroyed: a window held in a static (a program's one instance of
// a window) is destroyed at exit, possibly after these lists would have been.
std::vector<Window *> &allWindows()
{
    static auto *list = new std::vector<Window *>;
    return *list;
}
std::vector<Window *> &zOrder()
{
    static auto *list = new std::vector<Window *>; // front last
    return *list;
}
std::function<void()> &lastWindowClosedAction()
{
    static auto *action = new std::function<void()>;
    return *action;
}
// Removing the old entry first keeps each window in the list at most once.
void bringToFront(Window *w)
{
    auto &z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), w), z.end());
    z.push_back(w);
}
} // namespace

Window::Window(FrameKind frame, int width, int height)
    : frame_(frame), widget_(std::make_unique<detail::WindowWidget>(this)), width_(width), height_(height)
{
    // Centres the window in the free area of the first screen: 300 by 300 in an area of 1024 by
    // 768 at 0, 0 gives left (1024 - 300) / 2 = 362 and top (768 - 300) / 2 = 234.
    const ScreenInfo s = screen(0);
    left_ = s.availableLeft + (s.availableWidth - width) / 2;
    top_ = s.availableTop + (s.availableHeight - height) / 2;
    // Has to come before applyFlags, which turns these two fields into window flags.
    if (frame == FrameKind::MovableModal || frame == FrameKind::Modal || frame == FrameKind::Sheet) {
        minimizeBox_ = false;
        zoomBox_ = false;
    }
    applyFlags();
    widget_->setGeometry(left_, top_, width_, height_);
    allWindows().push_back(this);
}

Window::~Window()
{
    // The loop lives on runModal's stack. Quitting it lets exec return there, where a guarded
    // pointer shows that the window is gone.
    if (modalLoop_)
        modalLoop_->quit();
    auto &all = allWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    auto &z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    // These raw pointers go before the controls they point to, so a lookup made while the controls
    // are being destroyed finds an empty list, not a dead control.
    controlOrder_.clear();
    // Past the application object's end (a window kept by a static) its widgets stay: the
    // controls leave theirs, which are children of the window's.
    owned_.clear();
    // release() leaves widget_ null, so the reset below then has nothing to delete.
    if (detail::applicationEnded())
        detail::keepToProcessEnd(widget_.release());
    widget_.reset();
}

QWidget *Window::widget() const { return widget_.get(); }

Window::CallGuard::CallGuard(Window *window) : window_(window)
{
    if (window)
        ++window->callsInProgress_;
}

Window::CallGuard::~CallGuard()
{
    // The guarded pointer is null if the window was deleted directly in the meantime; there is no
    // counter left to lower then.
    Window *w = window_.data();
    if (!w)
        return;
    // Guards nest, and the last one out acts. A close() inside a modal run holds the count at 2:
    // its own guard takes it to 1 and nothing happens, then runModal's takes it to 0 and the
    // deletion is posted.
    if (--w->callsInProgress_ == 0 && w->deletionWaiting_) {
        w->deletionWaiting_ = false;
        // The deletion kept meanwhile is asked for again; the next events hand it out.
        QCoreApplication::postEvent(w, new QDeferredDeleteEvent());
    }
}

bool Window::event(QEvent *e)
{
    // Returning true uses the event up, so the flag is all that remembers the deletion until the
    // last CallGuard posts a new one.
    if (e->type() == QEvent::DeferredDelete && callsInProgress_ > 0) {
        deletionWaiting_ = true;
        return true;
    }
    return QObject::event(e);
}

Window *Window::owning(QObject *object)
{
    // Climbs the parent chain, and the first window, control or widget met decides. A plain child
    // object, such as a timer, is passed over and its parent is tried next.
    for (QObject *o = object; o; o = o->parent()) {
        if (auto *w = qobject_cast<Window *>(o))
            return w;
        if (auto *c = qobject_cast<Control *>(o))
            return c->window();
        if (auto *widget = qobject_cast<QWidget *>(o)) {
            // A window's widgets all lie under its own top-level widget (a sheet's too).
            auto *top = dynamic_cast<detail::WindowWidget *>(widget->window());
            return top ? top->owner() : nullptr;
        }
    }
    return nullptr;
}

void Window::open()
{
    if (opened_)
        return;
    const CallGuard inCall(this);
    // Set before any handler runs, so a show() from inside Open does not open the window a second
    // time.
    opened_ = true;
    // Goes by index and reads the size each round, because a control's open may add further
    // controls and so reallocate the vector, which would break iterators.
    for (std::size_t i = 0; i < controlOrder_.size(); ++i)
        controlOrder_[i]->open();
    Open();
}

void Window::applyFlags()
{
    Qt::WindowFlags f;
    switch (frame_) {
    case FrameKind::Document: f = Qt::Window; break;
    case FrameKind::MovableModal: f = Qt::Dialog; break;
    case FrameKind::Modal: f = Qt::Dialog; break;
    case FrameKind::Sheet: f = Qt::Sheet; break;
    case FrameKind::Floating: f = Qt::Tool; break;
    case FrameKind::GlobalFloating: f = Qt::Tool | Qt::WindowStaysOnTopHint; break;
    case FrameKind::PlainBox: f = Qt::Window | Qt::FramelessWindowHint; break;
    }
    if (frame_ != FrameKind::PlainBox) {
        // Turns off Qt's default title bar hints, so that the boxes added below are the ones asked
        // for.
        f |= Qt::CustomizeWindowHint;
        if (frame_ != FrameKind::Modal && titleBar_)
            f |= Qt::WindowTitleHint;
        if (closeBox_)
            f |= Qt::WindowCloseButtonHint;
        if (minimizeBox_)
            f |= Qt::WindowMinimizeButtonHint;
        if (zoomBox_)
            f |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags hides a visible widget, so its state is noted first and restored at the end.
    // That goes straight to the widget: Window::show() would also open the window, clear closed_
    // and change the stacking order.
    const bool wasVisible = widget_->isVisible();
    widget_->setWindowFlags(f);
    if (resizable_) {
        // Setting the limits again also undoes an earlier setFixedSize, which had made minimum and
        // maximum equal.
        widget_->setMinimumSize(minW_, minH_);
        widget_->setMaximumSize(maxW_, maxH_);
    } else {
        widget_->setFixedSize(width_, height_);
    }
    if (wasVisible)
        widget_->show();
}

void Window::setFrame(FrameKind f)
{
    frame_ = f;
    applyFlags();
}

QString Window::title() const { return widget_->windowTitle(); }
void Window::setTitle(const QString &t) { widget_->setWindowTitle(t); }

void Window::setBounds(int left, int top, int width, int height)
{
    // std::clamp needs its lower bound not to exceed the upper one, hence the inner min: with
    // minimum 64 and maximum 50 the bounds are 50 and 50, and the maximum wins.
    width = std::clamp(width, std::min(minW_, maxW_), maxW_);
    height = std::clamp(height, std::min(minH_, maxH_), maxH_);
    const int dw = width - width_;
    const int dh = height - height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // setFixedSize can send a resize event while the widget is still at its old position. Without
    // the flag, syncFromWidget would copy that position back into left_ and top_, and the move
    // would be lost.
    syncing_ = true;
    if (!resizable_)
        widget_->setFixedSize(width_, height_);
    widget_->setGeometry(left_, top_, width_, height_);
    syncing_ = false;
    // Controls get the difference, not the new size: from 300 to 340 wide, dw is 40. Neither
    // Resized nor Moved is raised here.
    if (dw || dh)
        resizeControls(dw, dh);
}

void Window::setMinimumSize(int w, int h)
{
    minW_ = w;
    minH_ = h;
    // On a window of fixed size the limit is just stored, since passing it on would loosen that
    // size; applyFlags uses it once the window becomes resizable.
    if (resizable_)
        widget_->setMinimumSize(w, h);
}

void Window::setMaximumSize(int w, int h)
{
    maxW_ = w;
    maxH_ = h;
    if (resizable_)
        widget_->setMaximumSize(w, h);
}

void Window::setBackColor(const QColor &c)
{
    backColor_ = c;
    widget_->update();
}

void Window::setHasBackColor(bool b)
{
    hasBackColor_ = b;
    widget_->update();
}

void Window::setTitleBar(bool b)
{
    titleBar_ = b;
    applyFlags();
}

void Window::setCloseBox(bool b)
{
    closeBox_ = b;
    applyFlags();
}
void Window::setResizable(bool b)
{
    resizable_ = b;
    applyFlags();
}
void Window::setMinimizeBox(bool b)
{
    minimizeBox_ = b;
    applyFlags();
}
void Window::setZoomBox(bool b)
{
    zoomBox_ = b;
    applyFlags();
}

void Window::setAlpha(double alpha) { widget_->setWindowOpacity(std::clamp(alpha, 0.0, 1.0)); }
double Window::alpha() const { return widget_->windowOpacity(); }

bool Window::visible() const { return widget_->isVisible(); }

void Window::show()
{
    // A window that deletes itself once closed is gone once it has closed, also while its
    // deletion still waits for its calls: it shows no more.
    if (closed_ && deleteWhenClosed_)
        return;
    if (!opened_)
        open();
    // A closed window shown again counts as open: windows() lists it and close() runs its events
    // once more. Its Open is not repeated, as opened_ stays set.
    closed_ = false;
    syncing_ = true;
    widget_->setGeometry(left_, top_, width_, height_);
    widget_->show();
    widget_->raise();
    syncing_ = false;
    bringToFront(this);
}

void Window::hide()
{
    // Counted even if the window is already hidden; runModal compares the number before and after
    // its run.
    ++hides_;
    widget_->hide();
    if (modalLoop_)
        modalLoop_->quit();
}

bool Window::close()
{
    if (closed_ && !visible())
        return true;
    const CallGuard inCall(this);
    // Asked before anything changes, so a refusal leaves the window as it was.
    if (CancelClose(false))
        return false;
    closed_ = true;
    Close();
    for (Control *c : controlOrder_)
        c->close();
    hide();
    // Leaves the stacking list but stays in allWindows() until destroyed, so the object can be
    // shown again, and show() puts it back.
    auto &z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    if (deleteWhenClosed_)
        deleteLater(); // kept by event() until the window's calls in progress are over
    const auto &all = allWindows();
    // Hidden windows do not count here: with one window closing and another merely hidden, the
    // action runs.
    const bool othersVisible = std::any_of(all.begin(), all.end(), [this](Window *w) { return w != this && !w->closed_ && w->visible(); });
    if (!othersVisible && lastWindowClosedAction()) {
        const std::function<void()> action = lastWindowClosedAction(); // it may replace itself
        action();
    }
    return true;
}

void Window::setLastWindowClosedAction(std::function<void()> action) { lastWindowClosedAction() = std::move(action); }

void Window::widgetCloseRequested()
{
    // A window without a close box cannot be closed from the window system (a window
    // manager's close or Alt+F4 still reach it on some desktops): only its own buttons,
    // code or quitting close it, or what the window makes of the request.
    if (!closeBox_) {
        CloseRequested();
        return;
    }
    close();
}

void Window::activate()
{
    // Clears the minimized bit alone, so a window that was maximized before comes back maximized.
    if (widget_->isMinimized())
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    widget_->raise();
    widget_->activateWindow();
    bringToFront(this);
}

void Window::refresh(bool eraseBackground)
{
    (void)eraseBackground;
    widget_->update();
}

void Window::showModal() { runModal(nullptr); }
void Window::showModalWithin(Window *parent) { runModal(parent); }

void Window::runModal(Window *parent)
{
    const CallGuard inCall(this);
    const ModalHook::RunScope modalRunOpen;
    // Remembered so that the end of the run can tell whether hide() was called during it.
    const int hidesBefore = hides_;
    modalRunEndedByHiding_ = false;
    if (!opened_)
        open();
    modalParent_ = parent;
    // setParent resets the window flags, which would turn the window into a child area inside its
    // parent, so applyFlags must follow it. The modality is set before show() because Qt does not
    // apply a change to a window already on screen.
    if (parent && parent != this) {
        // A sheet becomes a window-modal dialog over its parent.
        widget_->setParent(parent->widget());
        applyFlags();
        widget_->setWindowModality(Qt::WindowModal);
    } else {
        widget_->setWindowModality(Qt::ApplicationModal);
    }
    show();

    // Describes the window for the hook by what is visible: the captions of its push buttons and
    // its non-empty labels, one per line. Two labels "Delete?" and "This is final." give the
    // message "Delete?\nThis is final.".
    ModalRun run;
    run.kind = ModalRun::Kind::Window;
    run.window = this;
    run.parent = parent;
    run.title = title();
    QStringList texts;
    for (Control *c : controlOrder_) {
        if (!c->visible())
            continue;
        if (auto *b = dynamic_cast<PushButton *>(c))
            run.buttons << b->caption();
        else if (auto *l = dynamic_cast<Label *>(c); l && !l->text().isEmpty())
            texts << l->text();
    }
    run.message = texts.join(QLatin1Char('\n'));

    // The window may be destroyed while it runs (the destructor ends the run); nothing of it
    // may be touched afterwards then.
    const QPointer<Window> alive(this);
    // A thread that waits here and is killed meanwhile has this window closed, and unwinds
    // (or, suspended meanwhile, stops) once the run has ended.
    fw::NestedWait wait([alive] {
        if (alive && !alive->close())
            alive->hide();
    });
    // When dispatch returns true, no event loop is run. A window still showing is closed, and
    // hidden if CancelClose refuses, so the run ends either way.
    if (ModalHook::dispatch(run)) {
        if (!alive) {
            fw::checkpoint();
            return;
        }
        // An unanswered run ends without a button.
        if (visible() && !close())
            hide();
    } else if (visible()) {
        // Reached only if show() really left the window visible; for one that stayed hidden no
        // hide() need ever come to end the wait.
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (!alive) {
            fw::checkpoint();
            return;
        }
        // The loop dies with this block, and a later hide() would otherwise call quit() on it.
        modalLoop_ = nullptr;
    }
    // Undoes the set-up, so that a later plain show() does not block other windows. Giving up the
    // parent resets the flags again, hence the second applyFlags.
    widget_->setWindowModality(Qt::NonModal);
    if (parent && parent != this && widget_->parentWidget()) {
        // Back to a window of its own, so that the parent's end never takes it along.
        widget_->setParent(nullptr);
        applyFlags();
    }
    modalParent_ = nullptr;
    // With hides_ at 3 before and 4 after, the run was ended by hiding. If the loop returned
    // because the program is quitting, the count is unchanged and, unless closed_ is set, the
    // result is false.
    modalRunEndedByHiding_ = hides_ != hidesBefore || closed_;
    // Comes last because it may unwind a killed thread, and modality and parent have to be
    // restored before that.
    fw::checkpoint();
}

void Window::adopt(std::unique_ptr<Control> c, const QString &name, int left, int top, int width, int height,
                   int index)
{
    Control *raw = c.get();
    // Name, index and bounds are in place before the control can open, so its open handler can
    // rely on them.
    raw->setName(name);
    raw->setIndex(index);
    raw->setBounds(left, top, width, height);
    owned_.push_back(std::move(c));
    controlOrder_.push_back(raw);
    // A window that is already open has its opening loop behind it or under way, so a late control
    // is opened here.
    if (opened_)
        raw->open();
}

void Window::removeControl(Control *control)
{
    // Null or another window's control is not found and is ignored.
    auto it = std::find_if(owned_.begin(), owned_.end(), [control](const std::unique_ptr<Control> &c) { return c.get() == control; });
    if (it == owned_.end())
        return;
    control->close();
    std::erase(controlOrder_, control);
    // Ownership moves to a local, so both lists are already without the control when its
    // destructor runs.
    std::unique_ptr<Control> gone = std::move(*it);
    owned_.erase(it);
    gone.reset();
}

Control *Window::control(const QString &name, int index) const
{
    for (Control *c : controlOrder_)
        if (fw::equals(c->name(), name) && (index < 0 || c->index() == index))
            return c;
    return nullptr;
}

PushButton *Window::defaultButton() const
{
    // Hidden or disabled default buttons are passed over, so a later one that is usable can still
    // answer Return.
    for (Control *c : controlOrder_)
        if (auto *b = dynamic_cast<PushButton *>(c); b && b->isDefault() && b->visible() && b->enabled())
            return b;
    return nullptr;
}

PushButton *Window::cancelButton() const
{
    for (Control *c : controlOrder_)
        if (auto *b = dynamic_cast<PushButton *>(c); b && b->isCancel() && b->visible() && b->enabled())
            return b;
    return nullptr;
}

Control *Window::focusControl() const
{
    QWidget *f = widget_->focusWidget();
    if (!f)
        return nullptr;
    // Focus may sit on an inner part of a control's widget, so ancestors count as well as the
    // widget itself.
    for (Control *c : controlOrder_)
        if (c->widget() == f || (c->widget() && c->widget()->isAncestorOf(f)))
            return c;
    return nullptr;
}

bool Window::handleKey(const QString &key)
{
    if (Control *c = focusControl(); c && c->keyDown(key))
        return true;
    return handleWindowKey(key);
}

bool Window::handleWindowKey(const QString &key)
{
    // Text of any length but one gives code 0, matches no button key and goes on to KeyDown. So
    // does Return, Enter or Escape when no usable button is found.
    const ushort code = key.size() == 1 ? key.at(0).unicode() : 0;
    if (code == 13 || code == 3) {
        if (PushButton *b = defaultButton()) {
            b->push();
            return true;
        }
    } else if (code == 27) {
        if (PushButton *b = cancelButton()) {
            b->push();
            return true;
        }
    }
    return KeyDown(key);
}

void Window::syncFromWidget()
{
    if (syncing_)
        return;
    // Differences are taken before the fields are overwritten, and the fields are written before
    // any handler runs, so Resized and Moved read the new values. If a move and a resize event
    // report the same geometry, the second finds no difference and raises nothing.
    const QRect g = widget_->geometry();
    const bool moved = g.x() != left_ || g.y() != top_;
    const bool resized = g.width() != width_ || g.height() != height_;
    const int dw = g.width() - width_;
    const int dh = g.height() - height_;
    left_ = g.x();
    top_ = g.y();
    width_ = g.width();
    height_ = g.height();
    if (resized) {
        // Controls are adjusted first, so Resized sees them in their new places and can correct
        // them.
        resizeControls(dw, dh);
        Resized();
    }
    if (moved)
        Moved();
}

void Window::resizeControls(int dw, int dh)
{
    for (Control *c : controlOrder_)
        c->windowResized(dw, dh);
}

void Window::paintWindow(Graphics &g)
{
    // The background goes on before Paint, which draws over it.
    if (hasBackColor_)
        g.paint([&](QPainter &p) { p.fillRect(0, 0, width_, height_, backColor_); });
    Paint(g);
}

void Window::widgetActivated(bool active)
{
    if (active) {
        // Done before Activate, so that the handler already finds this window last in the stacking
        // list.
        bringToFront(this);
        Activate();
    } else {
        Deactivate();
    }
}

std::vector<Window *> Window::windows()
{
    std::vector<Window *> out;
    // A window built but not yet shown is listed too, as closed_ starts out false.
    for (Window *w : allWindows())
        if (!w->closed_)
            out.push_back(w);
    return out;
}

Window *Window::frontmost()
{
    // Walks from the end, where the front window is. hide() leaves a window in the list, so hidden
    // ones have to be skipped.
    auto &z = zOrder();
    for (auto it = z.rbegin(); it != z.rend(); ++it)
        if ((*it)->visible())
            return *it;
    return nullptr;
}

QString keyText(const QKeyEvent *e)
{
    // Keys without a case return Qt's text, which is empty for a modifier pressed alone;
    // keyPressEvent leaves an empty key to QWidget.
    switch (e->key()) {
    case Qt::Key_Return: return QString(QChar(13));
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Tab: return QString(QChar(9));
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Home: return QString(QChar(1));
    case Qt::Key_End: return QString(QChar(4));
    case Qt::Key_PageUp: return QString(QChar(11));
    case Qt::Key_PageDown: return QString(QChar(12));
    case Qt::Key_F1: return QString(QChar(0xF704)); // the help key, a code no typed character has
    default: return e->text();
    }
}

} // namespace fw::ui
