#pragma once
// The gradebook's general routines: the web-answering test of a course's settings file, the
// course system's display caption with the roster-missing question, the save dialog with a
// file type, the two-button question, and module-wide flags that windows of several parts
// share (ModGeneralFlags.h). The roster hand-off's marker files are the main window's (createRosterSocketFile).
#include "gradebook/course/ModGeneralFlags.h"

#include "framework/io/FolderItem.h"
#include "gradebook/course/ModGeneralFlags.h"

#include <QString>
#include <functional>
#include <optional>

namespace fw::ui {
class Window;
}

namespace gradebook::ModGeneral {

inline bool blnAdvanceClose = false;
inline double dblCurrentPartPoints = 0;
inline const QString strCmsGeneralMessage = QStringLiteral(
    "Exporting session data for [Canvas] requires a [Canvas] roster file. Please export your gradebook roster from "
    "[Canvas], rename the file [roster_canvas.csv], and then place this file in your Vottle course folder.");

// True when a line of the settings file gives "ENABLEWEBVOTING" (quotes dropped, trimmed,
// case-blind) the value TRUE; a missing or unreadable file gives false.
bool CheckConfigFile(const fw::FolderItem &file);
bool CheckConfigText(const QString &text);

// The caption of a "CMS" setting and the roster file its exporter looks for ("" for General).
struct CmsCaption {
    QString caption;
    QString rosterFile;
};
CmsCaption captionFor(const QString &cmsSetting);

// What GetDisplayCaption asks of the program.
struct CaptionServices {
    QString cmsSetting;          // the course setting "CMS" (default "General")
    fw::FolderItem courseFolder; // where the roster file is looked for
    fw::FolderItem syncProgram;  // the sync program beside the gradebook or in its Resources; null: none
    fw::ui::Window *parent = nullptr;
    std::function<void()> createRosterSocketFile;
    std::function<bool(const fw::FolderItem &program)> launch;
};
// The caption; for a course system whose roster file is missing, asks to download the roster
// through the sync program (or says where the file belongs when that program is absent).
QString GetDisplayCaption(const CaptionServices &s);

// The save dialog: all texts trimmed; extension lower-cased for the filter; starts in the
// folder of the last saved file, else in the course folder; the chosen file is remembered.
std::optional<fw::FolderItem> ShowFileSaveAsDialog(const QString &extension, const QString &typeName,
                                                   const QString &suggested, const QString &title,
                                                   const QString &prompt, std::optional<fw::FolderItem> &lastSaved,
                                                   const fw::FolderItem &courseFolder);

// The question dialog: question icon, cancel and action (default) buttons; 1 for the action
// button, else 0.
int ShowMessageResult(const QString &message, const QString &title, fw::ui::Window *parent, const QString &explanation,
                      const QString &cancelCaption, const QString &actionCaption);

} // namespace gradebook::ModGeneral
