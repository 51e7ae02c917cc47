#pragma once
// A check box: a caption and a ticked state. MouseDown runs when the mouse is pressed on it,
// before the click changes the box; returning true keeps the box as it is. Action fires
// whenever the state really changes, also when code sets it.
#include "framework/ui/Control.h"

class QCheckBox;

namespace fw::ui {

class CheckBox : public Control {
    Q_OBJECT
public:
    explicit CheckBox(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    bool value() const { return value_; }
    void setValue(bool v);
    QCheckBox *checkBox() const;
    // Presses the box as the user would: MouseDown first, then the toggle unless vetoed.
    void click();

    Event<bool(int x, int y)> MouseDown;
    Event<void()> Action;

private:
    friend class CheckBoxWidget;
    QString caption_;
    bool value_ = false;
};

} // namespace fw::ui
