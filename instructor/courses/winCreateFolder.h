#pragma once
// The "New Course" dialog: asks for a course's name, number and section and hands back the
// course folder's name in cName (empty when cancelled). It makes nothing on disk.
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

namespace fw::ui {
class Canvas;
class Label;
class PushButton;
class TextField;
}

class winCreateFolder : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    winCreateFolder();

    QString cName;

    fw::ui::Label *StaticText4, *StaticText5, *StaticText1, *StaticText2, *StaticText3;
    fw::ui::TextField *txtCourseName, *txtCourseNumber, *txtSectionNumber;
    fw::ui::Canvas *Canvas1;
    fw::ui::PushButton *cmdCreate, *cmdCancel;

    void cmdCreate_Action();
    void cmdCancel_Action();

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;

private:
    void showMessage(const QString &message);
    // Cleans one field; true when its text changed (the field then shows the cleaned text).
    bool cleanField(fw::ui::TextField *field, int limit);
};
