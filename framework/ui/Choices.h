#pragma once
// Controls for choosing: a tab panel (a page panel whose pages are chosen by visible tabs),
// a check box, and a pop-up list (a list of rows of which one, or none, is chosen). As in the
// framework, their events fire when code changes them as well as when the user does.
#include "framework/ui/Control.h"

#include <QStringList>

class QTabBar;
class QCheckBox;
class QComboBox;

namespace fw::ui {

class TabPanel : public Control {
    Q_OBJECT
public:
    explicit TabPanel(Window *window);
    // One page per caption.
    void setCaptions(const QStringList &captions);
    QStringList captions() const { return captions_; }
    int panelCount() const { return int(captions_.size()); }
    int value() const { return value_; }
    // Selects a page; raises Change when it differs. Values outside the pages are ignored.
    void setValue(int page);

    Event<void()> Change;

protected:
    bool showsMember(const Control &member) const override;

private:
    QTabBar *bar_ = nullptr;
    QStringList captions_;
    int value_ = 0;
};

class CheckBox : public Control {
    Q_OBJECT
public:
    explicit CheckBox(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    bool value() const;
    // Raises Action when the state changes.
    void setValue(bool v);

    Event<void()> Action;

private:
    QCheckBox *box() const;
    QString caption_;
};

class PopupList : public Control {
    Q_OBJECT
public:
    explicit PopupList(Window *window);
    void addRow(const QString &text, const QString &tag = QString());
    void deleteAllRows();
    int listCount() const;
    QString list(int row) const;
    QString rowTag(int row) const;
    // The chosen row, -1 for none; choosing raises Change when it differs.
    int listIndex() const { return index_; }
    void setListIndex(int row);
    // The chosen row's text, empty for none.
    QString text() const;

    Event<void()> Change;

private:
    QComboBox *combo() const;
    int index_ = -1;
    QStringList tags_;
};

} // namespace fw::ui
