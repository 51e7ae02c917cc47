#pragma once
// How the course windows reach windows that other parts of the program build, without
// depending on their classes: the start window registers its three calls; the course edit
// dialog, the web answering (registration) window and the join window register a call that
// shows them modally. Until one is registered, its stand-in acts as if the teacher had
// cancelled it (and the start window does nothing).
#include "framework/io/FolderItem.h"

#include <QString>
#include <functional>

namespace fw::ui {
class Window;
}

namespace WindowLinks {

// The program's start window (winWelcome): refresh it for the current course, show it
// modally, close it, show it (made anew when none is open: the end of a session). Each may
// be left empty.
struct StartWindow {
    std::function<void()> FireOnOpen;
    std::function<void()> showModal;
    std::function<void()> close;
    std::function<void()> show;
};
void setStartWindow(StartWindow link);
const StartWindow &startWindow();

// The course edit dialog: loaded with the "Classes" folder and the course's name, shown
// modally; returns the course's new folder name, or "" when cancelled.
using EditCourse = std::function<QString(const fw::FolderItem &classes, const QString &courseName)>;
void setEditCourse(EditCourse dialog);
QString editCourse(const fw::FolderItem &classes, const QString &courseName);

// The web answering window of a course, shown modally with its settings file and whether
// web answering is on.
using WebAnswering = std::function<void(const fw::FolderItem &configFile, bool enabled)>;
void setWebAnswering(WebAnswering window);
void webAnswering(const fw::FolderItem &configFile, bool enabled);

// The window that joins a host course as a satellite station, shown modally.
void setJoinHostCourse(std::function<void()> window);
void joinHostCourse();

} // namespace WindowLinks
