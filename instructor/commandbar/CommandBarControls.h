#pragma once
// The command bar's own control classes: its timers and threads, which sit on the window
// through a link back to it and an index, and its three control arrays.
#include "common/ui/ClickCanvas.h"
#include "framework/rt/Thread.h"
#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"

#include <QPointer>
#include <QString>

namespace fw::ui {
class Window;
}

// What a timer or thread needs to sit on a window: the window it belongs to and its index.
// The link is weak: a closed window and its timers and threads never keep one another alive,
// and a link to a window that is gone reads as none.
class PaneChild {
public:
    virtual ~PaneChild() = default;
    void _SetWindow(fw::ui::Window *window) { ownerWindow = window; }
    fw::ui::Window *Window() const { return ownerWindow; }
    int _Index() const { return Index; }
    void _SetIndex(int index) { Index = index; }

    // The name the window registered it under, and its class ("frmCommand.<name>").
    QString name;
    QString className() const { return QStringLiteral("frmCommand.") + name; }

    int Index = 0;

private:
    QPointer<fw::ui::Window> ownerWindow;
};

class CommandBarTimer : public fw::Timer, public PaneChild {
public:
    CommandBarTimer() = default;
};

class CommandBarThread : public fw::Thread, public PaneChild {
public:
    CommandBarThread() = default;
};

// Members of the control arrays: constructed with their index.
class lblQuestionMember : public fw::ui::Label {
    Q_OBJECT
public:
    explicit lblQuestionMember(fw::ui::Window *window) : fw::ui::Label(window) {}
};

class cvsBorderMember : public ClickCanvas {
    Q_OBJECT
public:
    explicit cvsBorderMember(fw::ui::Window *window) : ClickCanvas(window) {}
};

class clkFuncMenuMember : public ClickCanvas {
    Q_OBJECT
public:
    explicit clkFuncMenuMember(fw::ui::Window *window) : ClickCanvas(window) {}
};
