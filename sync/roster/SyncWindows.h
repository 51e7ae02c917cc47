// What the course-system login and course-list code needs of the sync program's windows: the
// login window's fields, status line and closing, and the course window's popup (opened on
// first use). The program's windows implement them; tests give fakes.
#pragma once

#include "sync/roster/CourseWindow.h"

#include <QString>

namespace pontivo {

class LoginWindow
{
public:
    virtual ~LoginWindow() = default;

    virtual QString userNameText() const = 0;  // txtUsername
    virtual QString passwordText() const = 0;  // txtPassword
    virtual bool autoLoginChecked() const = 0; // the auto-login box
    // "Save my login credentials" (chkPassword) is ticked.
    virtual bool saveLoginChecked() const { return false; }
    // The login window's status line (its ShowMessage).
    virtual void showMessage(const QString &text) = 0;
    virtual void closeWindow() = 0;
};

class CourseListWindow : public CourseWindow
{
public:
    // Removes every row of the course popup.
    virtual void clearCourses() = 0;
    // Adds a row (text as shown, "&" already doubled) with its tag, the course's id.
    virtual void addCourse(const QString &text, const QString &tag) = 0;
    virtual int courseCount() const = 0;
    virtual QString courseTextAt(int row) const = 0;
    virtual QString courseTagAt(int row) const = 0;
    // The course list is complete: the window selects the course remembered for the
    // gradebook's current course (once per filling).
    virtual void coursesFilled() {}
};

// How the modules reach the windows: the login window while it stands open (null otherwise),
// and the course window's single instance, created and shown on first use.
struct SyncWindows
{
    virtual ~SyncWindows() = default;
    virtual LoginWindow *loginWindow() = 0;
    virtual CourseListWindow *courseWindow() = 0;
};

} // namespace pontivo
