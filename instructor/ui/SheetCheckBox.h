#pragma once
// A check box control for this program's windows (the framework layer has none yet): a
// caption and a ticked state; Action fires whenever the state changes, also when code sets
// it.
#include "framework/ui/Control.h"

class QCheckBox;

class SheetCheckBox : public fw::ui::Control {
    Q_OBJECT
public:
    explicit SheetCheckBox(fw::ui::Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    bool value() const { return value_; }
    void setValue(bool v);

    fw::ui::Event<void()> Action;

private:
    QCheckBox *box() const;
    QString caption_;
    bool value_ = false;
};
