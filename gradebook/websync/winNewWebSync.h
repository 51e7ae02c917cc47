#pragma once
// "Synchronize Web Registrations" in bulk: Continue starts a worker that packs the course's
// unregistered remotes into batches of ten, downloads their registrations, registers every
// record whose student ID is on the roster and shows records that fit only by name in
// "Student IDs not found". Done saves the table and reloads the course; Cancel (or any other
// close) stops the worker and puts back the table as it was when Continue was pressed.
#include "gradebook/websync/WebSyncServices.h"

#include "common/roster/RemoteTranslation.h"

#include "framework/rt/Thread.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <functional>

namespace gradebook {

class winConfirm;

class winNewWebSync : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winNewWebSync(WebSyncServices services);
    ~winNewWebSync() override;

    bool bIgnoreAll = false;
    int iStudentsIgnored = 0;
    int iStudentsSyncd = 0;
    // Matches made by hand in "Student IDs not found".
    int iStudentsMatched = 0;
    bool MoveNext = false;
    QStringList strDaviderBulk;
    // The batches whose download failed, and the first failure text.
    int failedBatches = 0;
    QString firstFailure;

    fw::ui::Label *lblDetail = nullptr;
    fw::ui::PagePanel *PagePanel1 = nullptr;
    fw::ui::Label *lblStatus = nullptr;
    fw::ui::ProgressBar *ProgressBar1 = nullptr;
    fw::ui::Label *lblRecordsUpdated = nullptr;
    fw::ui::Label *lblRecordsIgnored = nullptr;
    fw::ui::PushButton *cmdStart = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;
    fw::ui::PushButton *cmdDone = nullptr;
    fw::Thread Thread1;

    QString BulkRegistrationURL() const;
    void CreateGroups();
    void FetchDataForGroups();
    void SyncWebStudents();
    void DisplayMessage(const QString &detail, const QString &status);
    void Thread1_Run();

    void cmdStart_Action();
    void cmdExit_Action();
    void cmdDone_Action();

    // Shows a "Student IDs not found" window and returns when it has closed (tests replace
    // it to answer the window).
    std::function<void(winConfirm &window)> runConfirm;

protected:
    void Open() override;
    void Close() override;

private:
    // Why there is no bulk address: no host set, or a version before 6.3.
    QString noAddressReason() const;
    WebSyncServices m_services;
    RemoteTranslation::Snapshot m_snapshot;
    bool m_saved = false;
};

} // namespace gradebook
