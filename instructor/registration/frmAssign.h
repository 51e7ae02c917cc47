#pragma once
// "Loan Davider": ties one remote to one roster student, for the term or (from the command bar,
// during a class) as a loan for this session. The remote ID is typed, or filled in by pressing
// "L" on the remote. One window at a time; its decisions are AssignRemoteModel's.
#include "framework/ui/Window.h"
#include "instructor/registration/AssignRemote.h"

#include <functional>
#include <memory>

namespace fw::ui {
class BevelButton;
class Canvas;
class CheckBox;
class Label;
class PopupMenuControl;
class TextField;
} // namespace fw::ui

class frmAssign : public fw::ui::Window {
    Q_OBJECT
public:
    // What the window needs of the program (set once by the program; tests set fakes).
    struct Links
    {
        registration::AssignRemoteModel::Services model;
        // The same over this window (used instead of the model's own when set).
        std::function<void(fw::ui::Window *, const QString &message, const QString &explanation)> showMessageOver;
        std::function<bool(fw::ui::Window *, const QString &question)> askOver;
        std::function<bool(fw::ui::Window *)> checkRemotesFileOver;
        // Hands on what the session's vote queue holds, then empties it.
        std::function<void()> resetVoteQueue;
        std::function<void(bool on)> setAssigningRemote;
        std::function<fw::ui::Window *()> commandBar;
        std::function<void()> showCommandBar;
        std::function<void()> showStartWindow;
        // Cancel from the command bar: the base is looked up afresh and the survey reloaded.
        std::function<void()> resetBase;
        std::function<void()> reloadDemographics;
        std::function<void(const QString &topic)> showHelp;
    };
    static Links &links();

    // The open window, or a new one from the command bar.
    static frmAssign *instance();
    static frmAssign *existing();
    // A new window from the start window (term registrations only), shown.
    static frmAssign *openFromStartWindow();

    explicit frmAssign(bool fromWelcome);
    ~frmAssign() override;

    bool fromWelcome() const { return m_model->fromWelcome(); }
    registration::AssignRemoteModel &model() { return *m_model; }

    // A remote's "L" press fills the field with its ID.
    void takeRemotePress(const QString &normalisedID);
    void cmmStudentsOpen();
    // 0: Save, 2: Cancel.
    void HandleActionButton_Push(int action);

    fw::ui::Window *winFrom = nullptr;

    fw::ui::TextField *txtRemoteID = nullptr;
    fw::ui::PopupMenuControl *cmbStudent = nullptr;
    fw::ui::PopupMenuControl *cmbRegister = nullptr;
    fw::ui::BevelButton *bbSave = nullptr;
    fw::ui::BevelButton *bbCancel = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;
    fw::ui::CheckBox *chkLoan = nullptr;

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    void help();

    std::unique_ptr<registration::AssignRemoteModel> m_model;
};
