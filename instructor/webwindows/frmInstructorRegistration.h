#pragma once
// "Vottle GO Settings": the teacher's web account and the current course's registration with
// the web polling service. Opens with the saved account (and, when both are saved, the
// account's details from the service); Lookup finds the school by its ZIP/postal code; Submit
// registers the course (the switch in ConfigFile changes only once the service took it).
#include "framework/io/FolderItem.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

namespace fw::ui {
class BevelButton;
class Label;
class PopupMenuControl;
class PushButton;
class RadioButton;
class TextField;
}

class frmInstructorRegistration : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    frmInstructorRegistration();

    fw::FolderItem ConfigFile;

    fw::ui::TextField *txtEmailID, *txtConfirmEmail, *txtPwd, *txtConfirmPwd, *txtFirstName, *txtMiddleName,
        *txtLastName, *txtZipCode;
    fw::ui::BevelButton *cmdGetUniv, *cmdEdit;
    fw::ui::PopupMenuControl *cmbUnivName;
    fw::ui::RadioButton *rdbAllowed, *rdbNotAllowed;
    fw::ui::PushButton *cmdSyncData, *cmdCancel;

    void cmdSyncData_Action();
    void cmdGetUniv_Action();
    bool cmbUnivName_KeyDown(const QString &key);
    void cmdEdit_Action();
    void handle_CancelEvent();
    // Fills the names, the ZIP code and the school list from a course-details text.
    void FillCourseDetails(const QString &details);

protected:
    void Open() override;

private:
    void message(const QString &text, const QString &explanation);
    // Fills cmbUnivName from a lookup's answer; selects the row equal to `select`.
    bool fillUniversities(const QString &answer, const QString &select);
};
