#pragma once
// The "New Course" dialog: asks for a course's name, number and section and hands back the
// course folder's name in cName (empty when cancelled). It makes nothing on disk.
#include "instructor/courses/CourseDialog.h"


class winCreateFolder : public CourseDialog {
    Q_OBJECT
public:
    winCreateFolder();


    void cmdCreate_Action();
    void cmdCancel_Action();

protected:

private:
    void showMessage(const QString &message);
    // Cleans one field; true when its text changed (the field then shows the cleaned text).
    bool cleanField(fw::ui::TextField *field, int limit);
};
