#pragma once
// "Manage Other Vottle GO Courses": the account's other web-enabled courses (every one but
// the open course), fetched when the window opens; Disable withdraws the ticked ones from the
// service, one after the other, and names in one message those the service did not disable.
// A course list that cannot be read leaves the list empty and the window usable.
#include "framework/ui/Window.h"

namespace fw::ui {
class Label;
class ListBox;
class PushButton;
}

class winInstructorCourses : public fw::ui::Window {
    Q_OBJECT
public:
    winInstructorCourses();

    fw::ui::Label *StaticText1;
    fw::ui::ListBox *lstCourses;
    fw::ui::PushButton *cmdDisable, *cmdCancel;

    void cmdDisable_Action();
    void cmdCancel_Action();

protected:
    void Open() override;
};
