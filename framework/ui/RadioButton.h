#pragma once
// A radio button. The radio buttons of one window form one group: selecting one clears the
// others. Action fires whenever the button becomes selected, also when code selects it.
#include "framework/ui/Control.h"

class QRadioButton;

namespace fw::ui {

class RadioButton : public Control {
    Q_OBJECT
public:
    explicit RadioButton(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    bool value() const;
    // Selecting raises Action; clearing a button leaves the group without a selection.
    void setValue(bool v);
    QRadioButton *radioButton() const;

    Event<void()> Action;

private:
    QString caption_;
};

} // namespace fw::ui
