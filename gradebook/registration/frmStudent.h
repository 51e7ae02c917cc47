#pragma once
// "Student Details": one roster student with the remotes registered to it. Add (through the
// "Add Davider ID" prompt) and Remove change only the window's list; Save compares the list
// with the registration table, asks a final confirmation with a summary, writes the table,
// reloads the sessions and refills the main window; a table that could not be written leaves
// the window open with the list, and the table as the file holds it. Cancel drops every change.
#include "gradebook/registration/RegistrationServices.h"
#include "gradebook/registration/winDaviderAlert.h"

#include "common/ui/ClickCanvas.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

#include <functional>
#include <memory>

namespace gradebook {

class frmStudent : public fw::ui::Window
{
    Q_OBJECT
public:
    frmStudent(RegistrationServices services, const QString &studentID);

    // Whether the list was changed (a removal or an added row); never cleared.
    bool detailsModified() const { return blnDetailsModified; }
    // The prompt while Add shows it.
    winDaviderAlert *winCAlert = nullptr;

    ClickCanvas *clkCancel = nullptr;
    ClickCanvas *clkRemove = nullptr;
    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::Label *lblStudentID = nullptr;
    fw::ui::Label *StaticText3 = nullptr;
    fw::ui::Label *lblStudentName = nullptr;
    fw::ui::ListBox *lstDaviders = nullptr;
    fw::ui::Label *StaticText4 = nullptr;
    ClickCanvas *clkAdd = nullptr;
    ClickCanvas *clkSave = nullptr;
    fw::ui::PushButton *cmdRemove = nullptr;
    fw::ui::PushButton *cmdAdd = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;
    fw::ui::PushButton *cmdSave = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;

    void cmdAdd_Action() { clkAdd->push(); }
    void cmdRemove_Action() { clkRemove->push(); }
    void cmdCancel_Action() { clkCancel->push(); }
    void clkCancel_Action() { close(); }
    void cmdSave_Action();
    void clkRemove_Action();
    void clkAdd_Action();
    void clkSave_Action();
    bool lstDaviders_CellBackgroundPaint(fw::ui::Graphics &g, int row, int column);
    bool Canvas1_MouseDown(int x, int y);

    // How a registered remote shows in the list: a web ID as its 12 characters, any other ID
    // as the last eight characters of its normalised form.
    static QString displayForm(const QString &remote);
    // The form the table is given: "#" and a web ID's 12 characters, else the normalised ID.
    static QString tableForm(const QString &row);

    // Runs a prompt modally and returns it (tests replace it to answer the prompt).
    std::function<void(winDaviderAlert &prompt)> runPrompt;

private:
    QString studentID() const;

    RegistrationServices m_services;
    bool blnDetailsModified = false;
};

} // namespace gradebook
