#pragma once
// "Join a host course": the ZIP or postal code, a university of that code and one of its web
// courses; Join makes this station a satellite of that course. Names are shown, sent and
// stored decoded once (a list shows "&" as itself).
#include "framework/ui/Window.h"

namespace fw::ui {
class CheckBox;
class ListBox;
class PopupMenuControl;
class PushButton;
class TextField;
}

class winJoin : public fw::ui::Window {
    Q_OBJECT
public:
    winJoin();

    bool IsOpening = false;
    fw::ui::TextField *txtZipCode;
    fw::ui::PopupMenuControl *popUnivName;
    fw::ui::ListBox *lstCourseList;
    fw::ui::PushButton *cmdLookUp, *cmdCourseList, *cmdJoin, *cmdCancel;
    fw::ui::CheckBox *chkSave;

    void cmdLookUp_Action();
    void cmdCourseList_Action();
    void cmdJoin_Action();
    void cmdCancel_Action();

protected:
    void Open() override;

private:
    void GetData();
    void PutData();
};
