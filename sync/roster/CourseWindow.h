// What the roster code needs of the course window: a parent for its messages, the progress
// bar, the status line, the chosen course's text, the relaunch timer and ending the program.
// The course window implements it; tests give a fake.
#pragma once

#include <QString>

namespace fw::ui {
class Window;
}

namespace pontivo {

class CourseWindow
{
public:
    virtual ~CourseWindow() = default;

    virtual bool isVisible() const = 0;
    virtual fw::ui::Window *window() = 0;     // parent of the messages (may be null)

    virtual int progressValue() const = 0;
    virtual void setProgressValue(int value) = 0;
    virtual int progressMaximum() const = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressVisible(bool visible) = 0;

    // "Synchronizing data... please wait." and the text on a second line; blank empties it.
    virtual void updateMessage(const QString &text) = 0;
    // The status line's text as it is, shown at once.
    virtual void setStatusText(const QString &text) { (void)text; }
    // The text of the course popup.
    virtual QString courseText() const = 0;
    // Starts the timer that waits for the gradebook to quit, restarts it and ends the program.
    virtual void startRelaunchTimer() = 0;
    // Ends the program at once.
    virtual void endProgram() = 0;
};

} // namespace pontivo
