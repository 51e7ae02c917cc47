#pragma once
// The unregistered IDs window: on its first tab the remotes that voted for no student, with
// their term total and average, to be marked (by hand, Select All, Deselect All or Search)
// and have their votes deleted (Delete Log(s)); on its second tab the roster students without
// a registered remote. Both lists export to files. Exit is the only way out; a window-manager
// close acts as Exit, except while a deletion runs.
#include "gradebook/registration/RegistrationServices.h"
#include "gradebook/registration/winAdvancedFind.h"

#include "framework/core/Dictionary.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <functional>
#include <memory>

class winProgress;

namespace gradebook {

class winUnregistered : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winUnregistered(RegistrationServices services);
    ~winUnregistered() override;

    QStringList rID;
    QStringList sID;
    std::shared_ptr<fw::Dictionary> queryDict;
    winAdvancedFind *winAdv = nullptr;

    fw::ui::TabPanel *TabPanel1 = nullptr;
    fw::ui::ListBox *lstRemotes = nullptr;
    fw::ui::BevelButton *cmdSelectAll = nullptr;
    fw::ui::BevelButton *cmdSelectNone = nullptr;
    fw::ui::BevelButton *cmdDeleteLogs = nullptr;
    fw::ui::BevelButton *cmdAdvanced = nullptr;
    fw::ui::ListBox *lstStudents = nullptr;
    fw::ui::BevelButton *cmdExport[3] = {};
    fw::ui::BevelButton *cmdExportRemotes = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;

    void buildLists();
    void loadTables();

    bool marked(int row) const;
    void setMarked(int row, bool marked);

    void TabPanel1_Change();
    bool lstRemotes_CellClick(int row, int column, int x, int y);
    bool list_CellTextPaint(fw::ui::ListBox &list, fw::ui::Graphics &g, int row, int column, int x, int y);
    void cmdSelectAll_Action();
    void cmdSelectNone_Action();
    void cmdDeleteLogs_Action();
    void cmdAdvanced_Action();
    void cmdExport_Action(int index);
    void cmdExportRemotes_Action();
    void cmdExit_Action() { close(); }
    // The Help menu's items while this window is in front.
    void mnuRef_Action();
    void mnuUserGuide_Action();
    void mnuOnlineSuport_Action();

    // Runs the search dialog modally (tests replace it to answer the dialog).
    std::function<void(winAdvancedFind &dialog)> runSearch;
    // Lets the event loop run for the given milliseconds after each deleted remote (tests
    // replace it to press the progress window's cancel).
    std::function<void(int ms)> pause;
    // The deletion's progress window while it runs.
    winProgress *deleting() const { return m_progress.get(); }
    bool deletionRunning() const { return m_deleting; }

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;
    bool CancelClose(bool appQuitting) override;

private:
    void setBusy(bool busy);
    bool writeExport(const std::optional<fw::FolderItem> &file, const QByteArray &bytes, int rows);

    RegistrationServices m_services;
    std::unique_ptr<winProgress> m_progress;
    bool m_deleting = false;
};

} // namespace gradebook
