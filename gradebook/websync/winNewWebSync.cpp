/*
 * Downloads web registrations in batches, matches them to the roster and keeps the result only
 * once Done has saved it. Continue takes a snapshot of the table and starts Thread1, which builds
 * the batches, fetches them and then matches record by record, opening winConfirm where only a
 * name fits. The steps share strDaviderBulk: a slot first holds the text to request and later the
 * cleaned reply. They must therefore run in that order. Cancelling or closing before a save stops
 * the worker and puts the snapshot back.
 */
#include "gradebook/websync/winNewWebSync.h"

#include "gradebook/registration/RegistrationServices.h"
#include "gradebook/websync/BulkSync.h"
#include "gradebook/websync/winConfirm.h"

#include "common/ui/modGraphics.h"
#include "common/net/PageFetch.h"

#include "framework/core/Text.h"

#include <QUrl>

using namespace fw::ui;

namespace gradebook {

winNewWebSync::winNewWebSync(WebSyncServices services) : Window(FrameKind::Document, 460, 170), m_services(std::move(services))
{
    setTitle(QStringLiteral("Synchronize Web Registrations"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    lblDetail = add<Label>(QStringLiteral("lblDetail"), 20, 14, 420, 40);
    lblDetail->setMultiline(true);
    lblDetail->setTextSize(13);
    lblDetail->setText(QStringLiteral(
        "Click Continue to download and synchronize Vottle Web and Vottle GO registrations with your course roster."));
    PagePanel1 = add<PagePanel>(QStringLiteral("PagePanel1"), 0, 57, 460, 61);
    PagePanel1->setPanelCount(2);
    lblStatus = add<Label>(QStringLiteral("lblStatus"), 51, 67, 358, 18);
    lblStatus->setTextSize(12);
    lblStatus->setText(QStringLiteral("Status"));
    lblStatus->setVisible(false);
    // Page 0 of the panel shows status and progress during the run; page 1 holds the two result
    // counts and is turned to on success.
    lblStatus->setContainer(PagePanel1, 0);
    ProgressBar1 = add<ProgressBar>(QStringLiteral("ProgressBar1"), 51, 87, 358, 20);
    ProgressBar1->setMaximum(100);
    ProgressBar1->setVisible(false);
    ProgressBar1->setContainer(PagePanel1, 0);
    const auto label = [this](const QString &name, const QString &text, int top, int left, int width) {
        auto *l = add<Label>(name, left, top, width, 20);
        l->setText(text);
        l->setContainer(PagePanel1, 1);
        return l;
    };
    label(QStringLiteral("StaticText1"), QStringLiteral("Records updated:"), 66, 93, 115);
    lblRecordsUpdated = label(QStringLiteral("lblRecordsUpdated"), QStringLiteral("999"), 66, 220, 100);
    label(QStringLiteral("StaticText3"), QStringLiteral("Records Ignored:"), 91, 93, 115);
    lblRecordsIgnored = label(QStringLiteral("lblRecordsIgnored"), QStringLiteral("999"), 91, 220, 100);
    cmdStart = add<PushButton>(QStringLiteral("cmdStart"), 254, 130, 87, 20);
    cmdStart->setCaption(QStringLiteral("Continue"));
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 353, 130, 87, 20);
    cmdExit->setCaption(QStringLiteral("Cancel"));
    // Placed outside the 460 by 170 window and hidden; Thread1_Run moves it onto the Cancel
    // button's spot when there is something to save.
    cmdDone = add<PushButton>(QStringLiteral("cmdDone"), 547, 229, 80, 20);
    cmdDone->setCaption(QStringLiteral("Done"));
    cmdDone->setVisible(false);

    cmdStart->Action.connect(this, &winNewWebSync::cmdStart_Action);
    cmdExit->Action.connect(this, &winNewWebSync::cmdExit_Action);
    cmdDone->Action.connect(this, &winNewWebSync::cmdDone_Action);
    Thread1.setRunAction([this] { Thread1_Run(); });
    // SyncWebStudents shows each winConfirm through this member, so replacing it changes how the
    // question is answered without touching the matching.
    runConfirm = [this](winConfirm &w) { w.showModalWithin(this); };
}

// The run action captures this, so the worker has to end before the members it uses are destroyed.
winNewWebSync::~winNewWebSync() { Thread1.kill(); }

void winNewWebSync::Open()
{
    PagePanel1->setValue(0);
    modGraphics::MoveToCenter(*this);
}

void winNewWebSync::Close()
{
    // Closed any way but Done (Cancel, the window manager): the worker stops and the table is
    // back as it was when Continue was pressed.
    Thread1.kill();
    // m_saved is set in cmdDone_Action alone, so closing after Done leaves the new registrations
    // in place. After Cancel the same snapshot is simply restored a second time.
    if (!m_saved)
        m_services.table->restore(m_snapshot);
}

// An empty result means that no bulk download is possible, either for lack of a host or because of
// the version. Otherwise the address ends in "c=", ready for a batch's encoded text to be
// appended.
QString winNewWebSync::BulkRegistrationURL() const
{
    if (!BulkSync::versionHasBulk(m_services.versionMajor, m_services.versionMinor) || fw::trim(m_services.registrationHost).isEmpty())
        return QString();
    return QStringLiteral("https://") + fw::trim(m_services.registrationHost) + QStringLiteral("/getRegisteredBulk.aspx?c=");
}

// Meaningful only after BulkRegistrationURL() came back empty: with a host set, the version is
// then the one cause left. The host is tested first, so a missing host is named even if the
// version is too old as well.
QString winNewWebSync::noAddressReason() const
{
    if (fw::trim(m_services.registrationHost).isEmpty())
        return QStringLiteral("Error: No registration host is set");
    return QStringLiteral("Error: This version (%1.%2) cannot download registrations in bulk; 6.3 or later can")
        .arg(m_services.versionMajor)
        .arg(m_services.versionMinor);
}

void winNewWebSync::DisplayMessage(const QString &detail, const QString &status)
{
    lblDetail->setText(fw::trim(detail));
    lblStatus->setText(fw::trim(status));
    refresh();
}

// Appends, so it relies on an empty list. That holds for one run per window: the run disables
// Continue and nothing here enables it again.
void winNewWebSync::CreateGroups() { strDaviderBulk += BulkSync::createGroups(m_services.sessions->participants); }

void winNewWebSync::FetchDataForGroups()
{
    const int last = int(strDaviderBulk.size()) - 1;
    ProgressBar1->setMaximum(last);
    const QString base = BulkRegistrationURL();
    for (int i = 0; i <= last; ++i) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        refresh();
        DisplayMessage(QStringLiteral("Web synchronization in progress."),
                       QStringLiteral("Downloading registrations, batch: ") + QString::number(i) + QStringLiteral(" Of ")
                           + QString::number(last));
        // A blank batch is neither requested nor counted as failed.
        if (fw::trim(strDaviderBulk.at(i)).isEmpty())
            continue;
        // The comma is exempt from percent-encoding, so "A1,B2" is sent as it stands while other
        // reserved characters are escaped. Without a base address nothing is sent, and the reason
        // text takes the reply's place and goes through the same error check.
        const QString reply = base.isEmpty() ? noAddressReason()
                                             : QString::fromUtf8(m_services.get(base + QString::fromLatin1(QUrl::toPercentEncoding(
                                                                                           fw::trim(strDaviderBulk.at(i)), ",")),
                                                                                WebSyncServices::kBatchCap));
        if (PageFetch::isError(reply.toUtf8())) {
            // A failed batch holds no registration: it is counted and said at the end.
            ++failedBatches;
            // Only the first reason is kept, to stand for all failed batches in the closing
            // message.
            if (firstFailure.isEmpty())
                firstFailure = fw::trim(reply);
            // The slot is blanked, not removed: SyncWebStudents skips it, and the list's size
            // still gives the total for "1 of 4 batches".
            strDaviderBulk[i] = QString();
        } else {
            strDaviderBulk[i] = BulkSync::cleanReply(reply);
        }
        fw::yield();
    }
}

void winNewWebSync::SyncWebStudents()
{
    const BulkSync::Matcher matcher(m_services.context(), m_services.sessions->participants);
    int automatic = 0;
    iStudentsSyncd = 0;
    const int last = int(strDaviderBulk.size()) - 1;
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(last);
    BulkSync::Hooks hooks;
    hooks.yield = [] { fw::yield(); };
    // Called for matches that need no question. It captures the local counter by reference, so the
    // hooks must not outlive this function.
    hooks.registerRemote = [this, &automatic](const QString &remote, const QString &student) {
        m_services.table->updateRemote(remote, student);
        ++automatic;
    };
    // Handles a record that fits by name only. The worker waits here while winConfirm is open, and
    // the return value is true only if Ignore was pressed.
    hooks.nameCandidate = [this](const QStringList &fields, const QString &) {
        if (bIgnoreAll) {
            ++iStudentsIgnored;
            return false;
        }
        // Cleared before the window opens, so that an earlier Ignore cannot answer for this
        // record.
        MoveNext = false;
        winConfirm w(fields, *this, m_services.context(), *m_services.table);
        w.open();
        runConfirm(w);
        const bool ends = MoveNext;
        MoveNext = false;
        return ends;
    };
    for (int i = 0; i <= last; ++i) {
        DisplayMessage(QStringLiteral("Synchronizing web registrations..!"),
                       QStringLiteral("Verifying student info: ") + QString::number(i) + QStringLiteral(" Of ") + QString::number(last));
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        if (fw::trim(strDaviderBulk.at(i)).isEmpty())
            continue;
        // A cleaned reply holds its records separated by "|"; those that yield no fields are
        // passed over.
        for (const QString &record : strDaviderBulk.at(i).split(QLatin1Char('|'))) {
            const QStringList fields = BulkSync::recordFields(record);
            if (!fields.isEmpty())
                (void)matcher.matchRecord(fields, hooks);
            fw::yield();
        }
        fw::yield();
    }
    // Published only when all batches are through; a run stopped earlier leaves the count at 0.
    iStudentsSyncd = automatic;
    DisplayMessage(QString(), QString());
}

void winNewWebSync::Thread1_Run()
{
    cmdStart->setEnabled(false);
    lblStatus->setVisible(true);
    ProgressBar1->setVisible(true);
    CreateGroups();
    FetchDataForGroups();
    SyncWebStudents();
    // The emptiness test matters: with no batches at all, 0 failures would equal 0 batches and be
    // reported as a failed sync.
    if (!strDaviderBulk.isEmpty() && failedBatches == int(strDaviderBulk.size())) {
        DisplayMessage(QStringLiteral("Web synchronization failed."), firstFailure);
        return;
    }
    // With 1 failure in 4 batches this reads "1 of 4 batches could not be downloaded: " followed
    // by the first reason. It is a note beside the result, since the other batches were still
    // matched.
    const QString failures = failedBatches == 0 ? QString()
                                                : QString::number(failedBatches) + QStringLiteral(" of ")
                                                      + QString::number(strDaviderBulk.size())
                                                      + QStringLiteral(" batches could not be downloaded: ") + firstFailure;
    // Ignored records do not count here. If nothing was registered, Done stays hidden and Cancel
    // is the button left to leave by.
    if (iStudentsSyncd + iStudentsMatched < 1) {
        DisplayMessage(QStringLiteral("No matching students found in web registrations"), failures);
        return;
    }
    cmdStart->setVisible(false);
    cmdDone->setVisible(true);
    cmdExit->setVisible(false);
    cmdDone->setTop(cmdExit->top());
    cmdDone->setLeft(cmdExit->left());
    PagePanel1->setValue(1);
    lblRecordsIgnored->setText(QString::number(iStudentsIgnored));
    lblRecordsUpdated->setText(QString::number(iStudentsSyncd + iStudentsMatched));
    lblDetail->setText(QStringLiteral("Web synchronization complete."));
    lblStatus->setText(failures);
    refresh();
}

void winNewWebSync::cmdStart_Action()
{
    // Must precede the run, because this is the state that Cancel and Close go back to.
    m_snapshot = m_services.table->snapshot();
    Thread1.run();
}

void winNewWebSync::cmdExit_Action()
{
    hide();
    // The worker is stopped before the restore; otherwise it could still register a remote in the
    // table just put back.
    Thread1.kill();
    m_services.table->restore(m_snapshot);
    close();
}

void winNewWebSync::cmdDone_Action()
{
    hide();
    const fw::IoStatus saved = m_services.table->saveRemotes();
    if (!saved) {
        m_services.context().msgBox(QStringLiteral("The registrations could not be saved: ") + saved.message());
        // Not written: the window comes back with the run's registrations, to close again once
        // there is room, or to cancel. (Refused over another program's registrations, the
        // table is already the file: nothing is left to keep.)
        if (!m_services.table->lastSaveConflicted()) {
            // m_saved is still false on this path, so closing the reshown window by other means
            // than Done restores the snapshot.
            show();
            return;
        }
    }
    // Reached after a save and also after a conflict, where the table already matches the file. It
    // has to be set before close(), or Close() would put the old snapshot over those
    // registrations.
    m_saved = true;
    m_services.sessions->forceReload();
    // The callback is optional. It runs after the sessions' reload, so what it fills in can draw
    // on the reloaded state.
    if (m_services.fillData)
        m_services.fillData();
    close();
}

} // namespace gradebook
