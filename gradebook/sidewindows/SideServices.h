#pragma once
// What the gradebook's side windows take from the program around them, filled by App when a
// course opens (tests fill their own). Every hook may be unset: an unset hook does nothing
// and an unset question answers as if cancelled.
#include "gradebook/summary/winNewSummary.h"

#include "framework/io/FolderItem.h"

#include <QString>
#include <functional>
#include <vector>

class RemoteTranslation;
class StudentRoster;

namespace fw::ui {
class Canvas;
class Window;
} // namespace fw::ui

namespace gradebook {

class Sessions;

struct SideServices {
    // The course folder (App.RootFolder).
    std::function<fw::FolderItem()> rootFolder;
    // Course settings: read, set in memory, write the settings file.
    std::function<QString(const QString &key, const QString &defaultValue)> setting;
    std::function<void(const QString &key, const QString &value)> setSetting;
    std::function<void()> saveSettings;
    // The open course's sessions, roster and registrations (none before a course opens).
    Sessions *sessions = nullptr;
    StudentRoster *roster = nullptr;
    RemoteTranslation *registrations = nullptr;
    // The main window (the parent of messages, its search flag).
    winNewSummary *mainWindow = nullptr;
    // The main window's HandleExport: the chooser's rows and the Sapling choice.
    std::function<void(const std::vector<ChooserRow> &rows, bool sapling)> handleExport;
    // StudentRoster.type of the course ("CMS"; 0 General).
    std::function<int()> cmsType;
    // Opens a document with the desktop's program for it (a report page).
    std::function<bool(const fw::FolderItem &document)> openDocument;
    // App.LaunchDoc ("User", "Support") and App.thisPackageInfo.
    std::function<void(const QString &kind)> launchDoc;
    QString packageInfo;
};

SideServices &sideServices();

// The help key: the framework's F1 code, or the character code 200 (App.rbKeyF1).
bool isHelpKey(const QString &key);
// The framework's plain message box: the text and one "OK" button.
void plainMessage(const QString &text, fw::ui::Window *parent = nullptr);
// The help canvas of a window: the picture "help2_22" as its backdrop, no keyboard focus; a
// press opens the topic (the press is not claimed); the pointing finger while the pointer is
// over it; with keys, Return or the help key delivered to it opens the topic too.
void wireHelpCanvas(fw::ui::Canvas *canvas, const QString &topic, bool keys,
                    const QString &picture = QStringLiteral("help2_22.png"));

} // namespace gradebook
