#pragma once
// "Synchronize Web Registrations", one remote at a time: each tick of a single-shot timer
// takes the next participant; an unregistered remote is looked up (the web registration
// service, a school list, or the web answering lookup for a 12-character ID), its records
// are matched to the roster, a student-ID match is registered at once and a match by name
// only is put to the teacher. Close saves the table and reloads the course; Cancel and the
// close box put back the table as it was when the run started.
#include "gradebook/websync/RegistrationReply.h"
#include "gradebook/websync/WebSyncServices.h"

#include "common/roster/RemoteTranslation.h"

#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <QHash>

#include <optional>

namespace gradebook {

class frmWebSync : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit frmWebSync(WebSyncServices services);
    ~frmWebSync() override;

    bool blnIgnoreAll = false;
    int curStudent = 0;
    QString lastError;
    int peopleSynced = 0;
    RegistrationMatch match;
    // The school list: remote ID (case-blind) -> its record lines.
    std::optional<QHash<QString, QString>> webSyncCache;
    int viewState = 0;

    fw::ui::Label *lblDetail = nullptr;
    fw::ui::PagePanel *ppMain = nullptr;
    fw::ui::Label *lblStatus = nullptr;
    fw::ui::ProgressBar *pbMain = nullptr;
    fw::ui::Label *lblCount = nullptr;
    fw::ui::ListBox *lstWeb = nullptr;
    fw::ui::ListBox *lstRoster = nullptr;
    fw::ui::PushButton *cmdAccept = nullptr;
    fw::ui::PushButton *cmdIgnoreAll = nullptr;
    fw::ui::PushButton *cmdIgnore = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;
    fw::ui::PushButton *cmdDone = nullptr;
    fw::ui::PushButton *cmdContinue = nullptr;
    fw::Timer tmrFetch;

    void tmrFetch_Action();
    void fetchNextRegistration();
    QString WebRegDataForDaviderID(const QString &remote);
    void setViewState(int state);
    void acceptWebInfo(const QString &studentID);
    void loadListBoxes();
    void acceptSelectedRegistration();
    void ignoreCurrentSelection();
    void WebSyncForSchool(const QString &code);
    fw::FolderItem CheckDavidersFile() const;
    bool haveConflictFile() const;
    void UpdateCheckDavidersFile(const QString &reply);
    QString doAlternateIdProcess(const QString &remote);

    void cmdContinue_Action();
    void cmdAccept_Action() { acceptSelectedRegistration(); }
    void cmdIgnore_Action() { ignoreCurrentSelection(); }
    void cmdIgnoreAll_Action();
    void cmdDone_Action();
    void cmdCancel_Action();
    void lstRoster_Change();

    // The address of the per-remote lookup (the remote percent-encoded), or "" when no host
    // is set.
    QString registrationAddress(const QString &remote) const;
    // The school list's source for a code: an address, or the course's "WebReg.dat".
    QString schoolListAddress(const QString &code) const;

protected:
    void Open() override;
    void Close() override;

private:
    bool finishedHere() const;

    WebSyncServices m_services;
    RemoteTranslation::Snapshot m_snapshot;
    bool m_saved = false;
};

} // namespace gradebook
