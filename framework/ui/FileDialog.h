#pragma once
// The open-file and save-file dialogs: a start folder, a prompt, a suggested name, a title and
// a filter of file types. Their runs pass through ModalHook (kind FileDialog, buttons "Open"
// or "Save", then "Cancel"); a test answers one by typing a path (ModalRun::type) and pressing
// "Open"/"Save" or Return, or by pressing "Cancel" or Escape. A path typed without a folder is
// taken in the start folder. The save dialog takes its suggested name when nothing is typed.
#include "framework/io/FolderItem.h"

#include <QString>
#include <vector>

namespace fw::ui {

class Window;

// One file type of the filter: its name and its extension without the dot ("csv").
struct FileType {
    QString name;
    QString extension;
};

// What the open-file and save-file dialogs share: their fields and the one run of the system
// dialog (or of a test's hook) in either mode.
class FileDialog {
public:
    FolderItem initialFolder;
    QString promptText;
    QString suggestedFileName;
    QString title;
    std::vector<FileType> filter;
    // Where the dialog stands (screen coordinates); -1 leaves it to the system.
    int left = -1;
    int top = -1;

    // The filter in the form the system dialog reads ("Name (*.ext)", one per line).
    QString filterText() const;

protected:
    enum class Mode { Open, Save };
    FolderItem run(Window *parent, Mode mode) const;
};

class OpenFileDialog : public FileDialog {
public:
    // The chosen file, or a null item when the dialog was cancelled.
    FolderItem showModal() { return run(nullptr, Mode::Open); }
    FolderItem showModalWithin(Window *parent) { return run(parent, Mode::Open); }
};

// The save-file dialog: the same fields; the chosen file need not exist. The system dialog
// asks before an existing file is replaced; a test's answer is taken as given.
class SaveFileDialog : public FileDialog {
public:
    // The file to write, or a null item when the dialog was cancelled.
    FolderItem showModal() { return run(nullptr, Mode::Save); }
    FolderItem showModalWithin(Window *parent) { return run(parent, Mode::Save); }
};

// The folder chooser: a start folder, a prompt and a title. Through ModalHook its buttons are
// "Choose" and "Cancel"; the typed path is the folder (taken in the start folder when it has
// no folder of its own).
class SelectFolderDialog {
public:
    FolderItem initialFolder;
    QString promptText;
    QString title;

    // The chosen folder, or a null item when the dialog was cancelled.
    FolderItem showModal();
    FolderItem showModalWithin(Window *parent);

private:
    FolderItem run(Window *parent);
};

} // namespace fw::ui
