#pragma once
// The program's own alert window: an optional icon, a message split into a bold head and a
// smaller detail, and up to three buttons numbered 1 (rightmost, default, Return),
// 2 (left of it, cancel, Escape) and 3 (leftmost). The window sizes itself to the message
// and records in ButtonClicked which button closed it. winAlertPanel runs on its own,
// winAlertSheet within a parent window; both take their layout from an AlertLayout.
#include "common/ui/AlertLayout.h"
#include "framework/ui/ControlArray.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"

class AlertWindow : public fw::ui::Window {
    Q_OBJECT
public:
    explicit AlertWindow(const AlertLayout &layout);
    ~AlertWindow() override = default;

    int ButtonClicked = 0;
    fw::ui::Picture Icon;

    // An alert of fixed layout shows its message and buttons its own way.
    virtual void setButtons(const QString &caption1, const QString &caption2, const QString &caption3);
    void setIcon(const fw::ui::Picture &picture) { Icon = picture; }
    virtual void setMessage(const QString &message);
    // Which button Escape presses (2 by design; 0 for none).
    void setEscapeButton(int index);

    fw::ui::ControlArray<fw::ui::Label> lblMessage{QStringLiteral("lblMessage")};
    fw::ui::ControlArray<fw::ui::PushButton> cmdButton{QStringLiteral("cmdButton")};
    fw::ui::Canvas *Canvas1 = nullptr;

    const AlertLayout &layout() const { return layout_; }

protected:
    void Open() override;
    bool CancelClose(bool) override { return false; }
    void cmdButton_Action(int index);
    void Canvas1_Paint(fw::ui::Graphics &g);

private:
    AlertLayout layout_;
};

class winAlertPanel : public AlertWindow {
    Q_OBJECT
public:
    explicit winAlertPanel(const AlertLayout &layout = AlertLayout::gradebookPanel()) : AlertWindow(layout) {}
};

class winAlertSheet : public AlertWindow {
    Q_OBJECT
public:
    explicit winAlertSheet(const AlertLayout &layout = AlertLayout::gradebookSheet()) : AlertWindow(layout) {}
    // The window the sheet was run over, when the runner records it.
    fw::ui::Window *from = nullptr;
};
