#pragma once
// The framework's window. A window class derives from Window, builds its controls in its
// constructor (add<Label>(...)), wires their events to its own methods named
// control_Event, and overrides the event methods it handles (Open, Close, KeyDown, ...).
//
// Semantics kept from the framework:
// - Left/Top/Width/Height are the content area in global screen coordinates.
// - Open runs once, controls first (in creation order), the window last; create<T>() runs it
//   right after construction, and show() runs it if nobody did.
// - A modal run (showModal, showModalWithin) ends when the window hides or closes; the
//   object stays alive, so its properties can be read afterwards. Every modal run passes
//   through ModalHook, which tests use to answer it.
// - Return presses the visible, enabled default button; Escape the cancel button.
// - A window that deletes itself once closed (createReleased, setDeleteWhenClosed) is not
//   deleted while one of its calls is in progress (CallGuard): its Open, a close, its modal
//   run, an event handed to it or its controls (fw::ui::Application), however deep the
//   nested wait inside that call that would hand out the deletion; it goes once the last of
//   them has returned.
#include "framework/ui/Event.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QEventLoop;
class QKeyEvent;

namespace fw::ui {

class Control;
class Graphics;
class PushButton;
namespace detail { class WindowWidget; }

enum class FrameKind {
    Document,       // ordinary document window
    MovableModal,   // movable modal dialog (title bar)
    Modal,          // modal dialog without a title bar
    Sheet,          // attached to a parent; a window-modal dialog over it on Linux
    Floating,       // tool window above the program's document windows
    GlobalFloating, // tool window above every window
    PlainBox,       // frameless
};

class Window : public QObject {
    Q_OBJECT
public:
    explicit Window(FrameKind frame = FrameKind::Document, int width = 300, int height = 300);
    ~Window() override;

    // Constructs a window and runs its Open events, as the framework does on creation.
    template <class T, class... A> static std::unique_ptr<T> create(A &&...args)
    {
        auto w = std::make_unique<T>(std::forward<A>(args)...);
        w->open();
        return w;
    }

    // The same for a window that nobody keeps: it deletes itself once it has closed (one
    // that closes already in its Open goes once that has returned; the pointer given back is
    // good until the events run next).
    template <class T, class... A> static T *createReleased(A &&...args)
    {
        auto *w = new T(std::forward<A>(args)...);
        w->deleteWhenClosed_ = true;
        w->open();
        return w;
    }

    // A call of the window in progress, held by the framework around every call it makes into
    // a window (Open, close, a modal run, an event for the window or one of its controls) and
    // by a window's own long code (a thread's body, a timer's action). While one is held, a
    // deferred delete of the window (its close with delete-when-closed, deleteLater) waits:
    // the window is deleted once the last guard is gone. The guard outlives the window safely
    // (a window deleted directly meanwhile).
    class CallGuard {
    public:
        explicit CallGuard(Window *window);
        ~CallGuard();
        CallGuard(const CallGuard &) = delete;
        CallGuard &operator=(const CallGuard &) = delete;

    private:
        QPointer<Window> window_;
    };
    int callsInProgress() const { return callsInProgress_; }
    // The window whose call an object's event is: the window itself, a control's window, a
    // widget inside a window (also a child object of one of these); null for none.
    static Window *owning(QObject *object);

    void open();
    bool isOpened() const { return opened_; }
    // A window that nobody keeps deletes itself once it has closed.
    void setDeleteWhenClosed(bool d) { deleteWhenClosed_ = d; }
    bool isClosed() const { return closed_; }

    FrameKind frame() const { return frame_; }
    void setFrame(FrameKind f);
    QString title() const;
    void setTitle(const QString &t);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    void setBounds(int left, int top, int width, int height);
    void setMinimumSize(int w, int h);
    void setMaximumSize(int w, int h);
    int minWidth() const { return minW_; }
    int minHeight() const { return minH_; }
    int maxWidth() const { return maxW_; }
    int maxHeight() const { return maxH_; }

    QColor backColor() const { return backColor_; }
    bool hasBackColor() const { return hasBackColor_; }
    void setBackColor(const QColor &c);
    void setHasBackColor(bool b);
    bool closeBox() const { return closeBox_; }
    void setCloseBox(bool b);
    bool resizable() const { return resizable_; }
    void setResizable(bool b);
    bool minimizeBox() const { return minimizeBox_; }
    void setMinimizeBox(bool b);
    bool zoomBox() const { return zoomBox_; }
    // Off: the window asks the window manager for a border only, no title bar, so that no
    // window manager draws title-bar buttons the window does not have (some draw a close
    // button whatever the window asks). For windows that carry their own title and boxes.
    bool titleBar() const { return titleBar_; }
    void setTitleBar(bool b);
    void setZoomBox(bool b);
    bool composite() const { return composite_; }
    void setComposite(bool b) { composite_ = b; }
    // Overall opacity, 1 opaque.
    void setAlpha(double alpha);
    double alpha() const;

    bool visible() const;
    void setVisible(bool v) { v ? show() : hide(); }
    // Shows the window (opening it first if nobody did); a closed window that deletes itself
    // once closed stays hidden.
    void show();
    void hide();
    // Closes the window unless CancelClose refuses; ends a modal run. The title bar's close
    // button (and the window manager's close) takes the same road.
    bool close();
    // What runs when a window closes and no other window is left visible (nothing by
    // default). A program sets it once its main window stands, so that closing its last
    // window quits as the menus' Quit does; an empty action switches it off.
    static void setLastWindowClosedAction(std::function<void()> action);
    void showModal();
    void showModalWithin(Window *parent);
    bool isModalRunning() const { return modalLoop_ != nullptr; }
    // Whether the last modal run ended as a modal run ends: the window hid or closed during
    // it. False for a run that ended without that: once the program is quitting (its event
    // loops return at once from then on), or when the window did not show at all. A caller
    // that shows a window again until it closes stops there, or it would show it again and
    // again without waiting.
    bool modalRunEndedByHiding() const { return modalRunEndedByHiding_; }
    Window *modalParent() const { return modalParent_; }
    void refresh(bool eraseBackground = true);
    // Brings the window to the front of the program's windows and gives it the keyboard; a
    // minimized window is restored first (a hidden one stays hidden).
    void activate();

    QWidget *widget() const;

    // Controls.
    template <class T>
    T *add(const QString &name, int left, int top, int width, int height, int index = -1)
    {
        auto c = std::make_unique<T>(this);
        T *raw = c.get();
        adopt(std::move(c), name, left, top, width, height, index);
        return raw;
    }
    // The window's controls in window order (creation order), every kind.
    const std::vector<Control *> &controls() const { return controlOrder_; }
    // Closes a control and removes it from the window (the control object is deleted; guarded
    // pointers to it become null).
    void removeControl(Control *control);
    Control *control(const QString &name, int index = -1) const;
    template <class T> T *find(const QString &name, int index = -1) const
    {
        return dynamic_cast<T *>(control(name, index));
    }
    PushButton *defaultButton() const;
    PushButton *cancelButton() const;
    Control *focusControl() const;

    // Handles a key as the framework does: the focused control's KeyDown, then the
    // default/cancel buttons (Return, Enter, Escape), then the window's KeyDown.
    // Returns whether something took the key.
    bool handleKey(const QString &key);
    // The same without the focused control's step (the control has had the key).
    bool handleWindowKey(const QString &key);

    // Every window that is open (not closed), oldest first.
    static std::vector<Window *> windows();
    // The frontmost visible window (last shown or activated).
    static Window *frontmost();

protected:
    // A deferred delete that comes while a call is in progress is kept until it is over.
    bool event(QEvent *e) override;

    // Events, as the framework raises them.
    virtual void Open() {}
    virtual void Close() {}
    virtual bool CancelClose(bool appQuitting)
    {
        (void)appQuitting;
        return false;
    }
    // The window system asked a window without a close box to close (a window manager that
    // draws a close button anyway, Alt+F4): nothing closes unless the window takes it as
    // one of its own ways to close.
    virtual void CloseRequested() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void Moved() {}
    virtual void Resized() {}
    virtual bool KeyDown(const QString &key)
    {
        (void)key;
        return false;
    }
    virtual void Paint(Graphics &g) { (void)g; }

private:
    friend class detail::WindowWidget;
    friend class Control;
    void adopt(std::unique_ptr<Control> c, const QString &name, int left, int top, int width, int height,
               int index);
    void applyFlags();
    void runModal(Window *parent);
    void syncFromWidget();
    void resizeControls(int dw, int dh);
    void paintWindow(Graphics &g);
    void widgetActivated(bool active);
    void widgetCloseRequested();

    FrameKind frame_;
    std::unique_ptr<detail::WindowWidget> widget_;
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control *> controlOrder_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int minW_ = 64, minH_ = 64, maxW_ = 32000, maxH_ = 32000;
    QColor backColor_ = Qt::white;
    bool hasBackColor_ = false;
    bool closeBox_ = true;
    bool resizable_ = true;
    bool minimizeBox_ = true;
    bool zoomBox_ = true;
    bool titleBar_ = true;
    bool composite_ = false;
    bool opened_ = false;
    bool closed_ = false;
    bool syncing_ = false;
    bool deleteWhenClosed_ = false;
    int callsInProgress_ = 0;
    bool deletionWaiting_ = false; // a deferred delete came (or was asked for) during a call
    QEventLoop *modalLoop_ = nullptr;
    int hides_ = 0; // hide() calls, so that a modal run knows whether it was ended by one
    bool modalRunEndedByHiding_ = false;
    QPointer<Window> modalParent_;
};

// The framework's key codes of a Qt key event: Return 13, Enter 3, Escape 27, Tab 9,
// Backspace 8, Delete 127, arrows 28 (left) 29 (right) 30 (up) 31 (down), F1 U+F704; else
// the text.
QString keyText(const QKeyEvent *e);

} // namespace fw::ui
