#pragma once
// A radio button. The radio buttons of one window form one group (unless given a group name):
// selecting one clears the others. Action fires whenever the button becomes selected, also when code selects it.
#include "framework/ui/Control.h"

class QRadioButton;
class QButtonGroup;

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
    // Puts the button into a group of its own choosing (by the group's name, per window):
    // buttons of a named group clear each other only.
    void setGroupName(const QString &name);
    QString groupName() const { return group_; }

    Event<void()> Action;

private:
    QString caption_;
    QString group_;
};

} // namespace fw::ui
