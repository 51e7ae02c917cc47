#pragma once
// A one-line text field that filters a target control by the text the user enters. While
// empty and without focus it shows the cue word "Search", centred and in italics (the
// centred alignment is the cue marker). A search runs only on Search() or when a list box is
// assigned as the target while the field holds text. A list box target is filtered by the
// field itself unless the owner's DoSearch says it has done the work; when the new text is
// not a narrowing of the last search, the owner is asked to refill the target first.
#include "framework/ui/Controls.h"

class SearchField : public fw::ui::TextField {
    Q_OBJECT
public:
    explicit SearchField(fw::ui::Window *window);

    QString lastSearch;

    fw::ui::Control *searchTarget() const { return msearchTarget; }
    void setSearchTarget(fw::ui::Control *target);

    void Search();
    QString searchText() const;
    void Clear();
    void PrivateDoSearch(const QString &text);

    // Events for the owner (Open is the control's own, raised at the end of opening).
    fw::ui::Event<bool(const QString &text)> DoSearch;
    fw::ui::Event<void(const QString &text)> ReloadTargetForSearch;

    void open() override;

protected:
    void focusIn() override;
    void focusOut() override;

private:
    bool cueShowing() const { return alignment() == fw::ui::TextAlign::Center; }
    fw::ui::Control *msearchTarget = nullptr;
    fw::ui::ListBox *listBoxTarget = nullptr;
};
