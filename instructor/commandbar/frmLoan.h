#pragma once
// The "Loan Davider" dialog: a remote bound to a student for the term or lent for this class
// session (LoanModel makes the decisions). While it is open AssigningRemote is set; one opened
// from the start window shows the start window again when it closes.
#include "framework/ui/Window.h"
#include "instructor/commandbar/LoanModel.h"

#include <functional>

namespace fw::ui {
class BevelButton;
class Canvas;
class CheckBox;
class Label;
class PopupMenuControl;
class TextField;
} // namespace fw::ui

class frmLoan : public fw::ui::Window {
    Q_OBJECT
public:
    struct Links {
        commandbar::LoanModel::Services model;
        std::function<void(bool on)> setAssigningRemote;
        std::function<void()> showStartWindow;
        std::function<void(const QString &topic)> showHelp;
    };
    static Links &links();

    explicit frmLoan(bool fromWelcome);
    // The shared dialog: made (fromWelcome false) and opened when none is open.
    static frmLoan &shared();
    static frmLoan *existing();
    // Closes the shared dialog, if one is open.
    static void closeShared();

    bool fromWelcome = false;
    fw::ui::TextField *txtRemoteID = nullptr;
    fw::ui::PopupMenuControl *cmbStudent = nullptr;
    fw::ui::PopupMenuControl *cmbRegisterFor = nullptr;
    fw::ui::BevelButton *bbSave = nullptr;
    fw::ui::BevelButton *bbCancel = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;
    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::Label *StaticText2 = nullptr;
    fw::ui::Label *StaticText3 = nullptr;
    fw::ui::CheckBox *chkLoan = nullptr;

    void bbSave_Action();
    void bbSaveRun();
    void bbCancel_Action() { close(); }

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    void saveBy(commandbar::LoanModel::Path path);
    bool fieldKey(const QString &key, bool list);
};
