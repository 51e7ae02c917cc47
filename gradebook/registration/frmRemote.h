#pragma once
// "Unregistered Davider": one remote that votes in the course's sessions but belongs to no
// student. The teacher registers it to a roster student (Save), deletes its votes from every
// session (Remove) or leaves (Cancel). The visible buttons press hidden picture buttons
// (clkClose 0, 1 and 3) whose one handler checks, sets `result` and closes. Save writes the
// registration before the window closes; a save that fails leaves the window open with the
// teacher's choice and the table as the file holds it. Remove is applied as the window closes.
// Any other close (the window manager's, the main window opening the next detail window)
// changes nothing.
#include "gradebook/registration/RegistrationServices.h"

#include "common/ui/ClickCanvas.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"

namespace gradebook {

class frmRemote : public fw::ui::Window
{
    Q_OBJECT
public:
    // tag: the grade grid's row tag, "#" and the remote ID.
    frmRemote(RegistrationServices services, const QString &tag);

    QString originalRemote;
    QString originalStudent;
    int result = 0;

    fw::ui::Canvas *cvsBorder0 = nullptr;
    fw::ui::Canvas *cvsBorder1 = nullptr;
    ClickCanvas *clkClose1 = nullptr;
    ClickCanvas *clkClose0 = nullptr;
    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::Label *StaticText2 = nullptr;
    ClickCanvas *clkClose3 = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;
    fw::ui::PushButton *cmdSave = nullptr;
    fw::ui::PushButton *cmdRemove = nullptr;
    fw::ui::TextField *txtStudent = nullptr;
    fw::ui::TextField *txtDavider = nullptr;
    fw::ui::Label *lblDaviderId = nullptr;
    fw::ui::PopupMenuControl *cmbPop = nullptr;

    void cvsBorder_Paint(fw::ui::Graphics &g, fw::ui::Canvas &canvas);
    void clkClose_Action(int index);
    void cmdCancel_Action();
    void cmdSave_Action();
    void cmdRemove_Action();
    bool txtDavider_KeyDown(const QString &key);
    void Event_Close();

    bool clickedCancel() const { return result == 0; }
    bool clickedSave() const { return result == 1; }
    bool clickedRemoveRemote() const { return result == 3; }
    bool clickedRemoveStudent() const { return result == 2; }

    // The popup's row text of a student: "last, first, ID", trimmed.
    static QString rowText(const QString &last, const QString &first, const QString &id);

protected:
    void Close() override;

private:
    ClickCanvas *closeControl(int index, const QString &picture, int left, int top);
    QString chosenStudent() const;
    enum class Saved { None, Unchanged, Declined, Written, Failed };
    // Registers the remote to the chosen student and writes the table (the sessions' loans
    // follow once it is written). Failed: not written, the teacher told.
    Saved saveRegistration();

    RegistrationServices m_services;
    bool m_applied = false;
    Saved m_saved = Saved::None;
};

} // namespace gradebook
