#pragma once
// The base of every control. A control is placed by Left/Top/Width/Height in its window's
// coordinates and keeps its distance to the window's edges that it is locked to when the
// window is resized (LockLeft and LockTop by default). A control with an index >= 0 is an
// element of a control array (see ControlArray). Its events fire when code sets a value, as
// in the framework.
//
// A new kind of control derives from Control, creates its Qt widget as a child of the
// window's widget and passes it to the constructor; Window::add<T>() places it.
#include "framework/ui/Event.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QWidget>

#include <vector>

namespace fw::ui {

class Window;

enum class MouseCursor { Arrow, Wait, IBeam, Finger, Cross, SplitHorizontal, SplitVertical, Hidden };
// The Qt cursor of each of them.
Qt::CursorShape cursorShape(MouseCursor c);
// A caption as Qt shows it literally: every "&" doubled, so none is taken for the mark of a
// keyboard shortcut (buttons, radio buttons, message dialog buttons).
QString literalCaption(const QString &caption);
// A help tag as the tool-tip text Qt shows literally: tips are plain text, never markup.
QString plainToolTip(const QString &text);

class Control : public QObject {
    Q_OBJECT
public:
    Control(Window *window, QWidget *widget);
    ~Control() override;

    Window *window() const { return window_; }
    QWidget *widget() const { return widget_; }
    QString name() const { return name_; }
    int index() const { return index_; }
    void setIndex(int i) { index_ = i; }

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    // Sizes of 0 or below are kept as given; the control's widget is hidden while it has no area.
    void setBounds(int left, int top, int width, int height);

    bool lockLeft() const { return lockLeft_; }
    bool lockTop() const { return lockTop_; }
    bool lockRight() const { return lockRight_; }
    bool lockBottom() const { return lockBottom_; }
    void setLocks(bool left, bool top, bool right, bool bottom);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    // A control can sit inside another (a page of a page panel, a canvas): it is on screen
    // only while it is visible and its container shows it. Positions stay in window
    // coordinates. panel: the container's page the control belongs to, -1 for none.
    Control *container() const { return container_; }
    int containerPanel() const { return containerPanel_; }
    void setContainer(Control *container, int panel = -1);
    // Visible, and shown by every container up the chain.
    bool isShown() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    QString helpTag() const { return helpTag_; }
    void setHelpTag(const QString &t);
    void setMouseCursor(MouseCursor c);

    // Text style of controls that show text ("System" and size 0 are the system font).
    QString textFont() const { return textFont_; }
    void setTextFont(const QString &f);
    double textSize() const { return textSize_; }
    void setTextSize(double s);
    bool bold() const { return bold_; }
    void setBold(bool b);
    bool italic() const { return italic_; }
    void setItalic(bool b);
    bool underline() const { return underline_; }
    void setUnderline(bool b);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &c);

    bool takesFocus() const;
    void setFocus();
    bool hasFocus() const;
    void refresh(bool eraseBackground = true);

    // Events common to controls.
    Event<void()> Open;
    Event<void()> Close;
    Event<void()> GotFocus;
    Event<void()> LostFocus;
    // A key for the focused control; true takes the key.
    Event<bool(const QString &key)> KeyDown;

    // Runs the control's opening step and raises Open (the window does this).
    virtual void open();
    virtual void close();

protected:
    // Whether this control, as a container, shows a member now (by default: while it is
    // shown itself). Containers call updateMembers() when that answer may have changed.
    virtual bool showsMember(const Control &member) const;
    void updateMembers();
    // The controls put in this one, in the order they were put there (closed ones left out).
    std::vector<Control *> containerMembers() const;
    // Controls with their own handling of the base events override these.
    virtual void applyTextStyle();
    virtual void focusIn() { GotFocus(); }
    virtual void focusOut() { LostFocus(); }
    virtual bool keyDown(const QString &key) { return KeyDown(key); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class Window;
    void setName(const QString &n) { name_ = n; }
    void windowResized(int dw, int dh);
    void applyShown();

    Window *window_;
    QPointer<QWidget> widget_;
    QString name_;
    int index_ = -1;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool lockLeft_ = true, lockTop_ = true, lockRight_ = false, lockBottom_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    QString helpTag_;
    QString textFont_ = QStringLiteral("System");
    double textSize_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
    QColor textColor_ = Qt::black;
    QPointer<Control> container_;
    int containerPanel_ = -1;
    std::vector<QPointer<Control>> members_;
};

} // namespace fw::ui
