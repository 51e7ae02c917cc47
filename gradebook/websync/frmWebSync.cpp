/*
 * Runs the one-by-one sync as a chain of timer steps, each handling one participant: fetch the
 * reply, match it, then register the remote, ask the teacher or go on. cmdContinue_Action takes a
 * snapshot of the table and starts the chain; curStudent marks the place in the participant list,
 * and whoever finishes a participant advances it and arms the timer again. Registrations go into
 * the shared table during the run and are saved only by cmdDone_Action. Closing the window any
 * other way puts the snapshot back. setViewState shows the stage reached and, when all questions
 * are being ignored, also moves the run on.
 */
#include "gradebook/websync/frmWebSync.h"

#include "gradebook/registration/RegistrationServices.h"

#include "common/ui/modGraphics.h"
#include "common/roster/DaviderChecksum.h"
#include "common/ui/DialogUtils.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/ui/Graphics.h"

#include <QPointer>
#include <QUrl>

using namespace fw::ui;

namespace gradebook {

namespace {

// Begins with "Error:" so that a missing host takes the path of a failed lookup: isError sees it
// and the run stops in state 4.
const QString kNoHost = QStringLiteral("Error: No registration host is set");
const QString kHyphens = QString(65, QLatin1Char('-'));

// Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing. A "/" in the value
// becomes %2F and cannot split the path.
QString encoded(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

// The context is reached through the sessions pointer, which must therefore be set before the
// window is made.
frmWebSync::frmWebSync(WebSyncServices services)
    : Window(FrameKind::MovableModal, 653, 255), match(services.context()), m_services(std::move(services))
{
    setTitle(QStringLiteral("Synchronize Web Registrations"));
    setCloseBox(true);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    lblDetail = add<Label>(QStringLiteral("lblDetail"), 20, 14, 613, 56);
    lblDetail->setMultiline(true);
    lblDetail->setTextSize(13);
    ppMain = add<PagePanel>(QStringLiteral("ppMain"), 20, 78, 613, 116);
    // Page 0 holds the progress controls, page 1 the two lists; page 2 has no controls of its own
    // and is shown when the run is complete.
    ppMain->setPanelCount(3);
    lblStatus = add<Label>(QStringLiteral("lblStatus"), 74, 88, 521, 22);
    lblStatus->setMultiline(true);
    lblStatus->setTextSize(12);
    lblStatus->setTextColor(QColor(64, 64, 64));
    lblStatus->setContainer(ppMain, 0);
    pbMain = add<ProgressBar>(QStringLiteral("pbMain"), 74, 122, 521, 20);
    pbMain->setVisible(false);
    pbMain->setContainer(ppMain, 0);
    lblCount = add<Label>(QStringLiteral("lblCount"), 193, 154, 282, 20);
    lblCount->setAlignment(TextAlign::Center);
    lblCount->setTextColor(QColor(64, 64, 64));
    lblCount->setVisible(false);
    lblCount->setContainer(ppMain, 0);
    lstWeb = add<ListBox>(QStringLiteral("lstWeb"), 30, 82, 279, 101);
    // The registrations are only there to be read; the choice is made in the roster list.
    lstWeb->setEnabled(false);
    lstWeb->setContainer(ppMain, 1);
    lstRoster = add<ListBox>(QStringLiteral("lstRoster"), 341, 82, 279, 101);
    lstRoster->setContainer(ppMain, 1);
    const auto button = [this](const QString &name, const QString &caption, int left) {
        auto *b = add<PushButton>(name, left, 215, 76, 20);
        b->setCaption(caption);
        b->setVisible(false);
        return b;
    };
    cmdAccept = button(QStringLiteral("cmdAccept"), QStringLiteral("Accept"), 291);
    cmdIgnoreAll = button(QStringLiteral("cmdIgnoreAll"), QStringLiteral("Ignore All"), 381);
    cmdIgnore = button(QStringLiteral("cmdIgnore"), QStringLiteral("Ignore"), 469);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), 557);
    cmdDone = button(QStringLiteral("cmdDone"), QStringLiteral("Done"), 557);
    cmdContinue = button(QStringLiteral("cmdContinue"), QStringLiteral("Continue"), 469);

    cmdAccept->Action.connect(this, &frmWebSync::cmdAccept_Action);
    cmdIgnore->Action.connect(this, &frmWebSync::cmdIgnore_Action);
    cmdIgnoreAll->Action.connect(this, &frmWebSync::cmdIgnoreAll_Action);
    cmdDone->Action.connect(this, &frmWebSync::cmdDone_Action);
    cmdCancel->Action.connect(this, &frmWebSync::cmdCancel_Action);
    cmdContinue->Action.connect(this, &frmWebSync::cmdContinue_Action);
    lstRoster->Change.connect(this, &frmWebSync::lstRoster_Change);
    // The state 2 text calls this list the yellow box, so colour and text have to change together.
    lstWeb->CellBackgroundPaint = [](Graphics &g, int, int) {
        g.setForeColor(QColor(255, 255, 170));
        g.fillRect(0, 0, g.width(), g.height());
        return false;
    };

    // The timer stays off until Continue is pushed, so no step can change the table before its
    // snapshot is taken.
    tmrFetch.setMode(fw::Timer::Mode::Off);
    tmrFetch.setPeriod(10);
    tmrFetch.setAction([this] { tmrFetch_Action(); });
    // Has to come last, since it uses the controls created above.
    setViewState(0);
}

// The timer's action holds this window, so it must not fire once the window is going away.
frmWebSync::~frmWebSync() { tmrFetch.setMode(fw::Timer::Mode::Off); }

void frmWebSync::Open()
{
    lstWeb->setHasHeading(true);
    lstWeb->setHeading(0, QStringLiteral("Registration"));
    lstRoster->setHasHeading(true);
    lstRoster->setHeading(0, QStringLiteral("Roster"));
    modGraphics::MoveToCenter(*this);
}

void frmWebSync::Close()
{
    // The timer stops before the table is put back; a step running afterwards could register a
    // remote into the restored table.
    tmrFetch.setMode(fw::Timer::Mode::Off);
    // Closed without Close (Cancel, the close box): the table is back as the run found it.
    if (!m_saved)
        m_services.table->restore(m_snapshot);
}

// A hidden window counts as finished too, because cmdDone_Action hides it before saving and a step
// still waiting for its reply must not add to the table then.
bool frmWebSync::finishedHere() const { return isClosed() || !visible(); }

// Arms the timer for one step. Going through the timer instead of a direct call returns to the
// event loop between participants, so the window stays usable and a long list does not build up
// nested calls. A step that does not call this pauses or ends the run.
void frmWebSync::fetchNextRegistration()
{
    tmrFetch.setMode(fw::Timer::Mode::Single);
    tmrFetch.setEnabled(true);
}

QString frmWebSync::registrationAddress(const QString &remote) const
{
    const QString code = m_services.code();
    QString base;
    // A "WebCode" that begins with SQL may carry its own address after those letters, to which the
    // remote is appended. "SQL" alone leaves the base empty and falls back to the registration
    // host.
    if (fw::trim(code).startsWith(QStringLiteral("SQL"), Qt::CaseInsensitive))
        base = fw::trim(fw::trim(code).mid(3));
    if (base.isEmpty()) {
        // An empty address tells the caller that no host is set.
        if (fw::trim(m_services.registrationHost).isEmpty())
            return QString();
        base = QStringLiteral("https://") + fw::trim(m_services.registrationHost) + QStringLiteral("/getRegistered.aspx?c=");
    }
    return base + encoded(remote);
}

QString frmWebSync::WebRegDataForDaviderID(const QString &remote)
{
    const QString code = m_services.code();
    // A 12-character ID belongs to the web answering lookup. Here it gets an empty reply, which
    // the run takes as no registration and passes over.
    if (DaviderChecksum::withoutMarks(remote).size() == 12)
        return QString();
    // No code, or an SQL one, means one request per remote; any other code names a list covering
    // the whole school.
    if (fw::trim(code).isEmpty() || fw::trim(code).startsWith(QStringLiteral("SQL"), Qt::CaseInsensitive)) {
        const QString address = registrationAddress(remote);
        if (address.isEmpty())
            return kNoHost;
        return fw::trim(QString::fromUtf8(m_services.get(address, WebSyncServices::kLookupCap)));
    }
    // The list is loaded at the first remote that needs it and answers the later ones from memory.
    // A failed load leaves it unset.
    if (!webSyncCache)
        WebSyncForSchool(code);
    // A remote absent from a loaded list gives an empty string, so it is skipped; only a list that
    // could not be loaded is an error and stops the run.
    if (webSyncCache)
        return webSyncCache->value(fw::caseKey(remote));
    return QStringLiteral("Error: Can't do local webReg");
}

QString frmWebSync::schoolListAddress(const QString &code) const
{
    // Both tests are needed: a school code that merely starts with "http" has no "://" and is
    // still looked up by name on the web host.
    if (code.left(4).compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 && code.contains(QStringLiteral("://")))
        return code;
    if (fw::trim(m_services.webHost).isEmpty())
        return QString();
    // The code is one path segment on the web host, over TLS.
    return QStringLiteral("https://") + fw::trim(m_services.webHost) + QStringLiteral("/WebReg/") + encoded(code);
}

void frmWebSync::WebSyncForSchool(const QString &code)
{
    QString text;
    if (code.compare(QStringLiteral("local"), Qt::CaseInsensitive) == 0) {
        const fw::FolderItem file = m_services.courseFolder.child(QStringLiteral("WebReg.dat"));
        // A missing file leaves the text empty. schoolList refuses it as too short, so the caller
        // reports an error rather than an empty list.
        if (file.exists()) {
            const auto bytes = fw::readBytes(file);
            if (!bytes) {
                DialogUtils::MsgBox(QStringLiteral("\"WebReg.dat\" could not be read: ") + bytes.status().message(), this);
                return;
            }
            text = QString::fromUtf8(bytes.value());
        }
    } else {
        const QString address = schoolListAddress(code);
        if (address.isEmpty())
            return;
        // The larger limit applies, 16 MiB instead of the 1 MiB of a single lookup, because one
        // body carries the whole list.
        text = QString::fromUtf8(m_services.get(address, WebSyncServices::kBatchCap));
    }
    // The cache is set only from a text accepted as a list, so an error text never stands in for
    // one.
    if (auto list = RegistrationReply::schoolList(text))
        webSyncCache = std::move(list);
}

// One step of the run. It either goes on through next(), or returns without arming the timer: at
// the end, on an error, or while the teacher chooses.
void frmWebSync::tmrFetch_Action()
{
    Sessions &sessions = *m_services.sessions;
    // With no participants at all this is true at once, and the run reports that it is complete.
    if (curStudent >= sessions.participantCount()) {
        setViewState(3);
        return;
    }
    // Shown before the lookup, so the progress display is current while the reply is awaited.
    setViewState(1);
    const QString entry = sessions.participants.at(curStudent);
    const auto next = [this] {
        ++curStudent;
        fetchNextRegistration();
    };
    // Only "#" entries are unregistered remotes; the others need no lookup and still count in the
    // progress.
    if (!entry.startsWith(QLatin1Char('#'))) {
        next();
        return;
    }
    const QString remote = entry.mid(1);
    // Every wait below lets the event loop run: a window closed meanwhile ends the step here.
    const QPointer<frmWebSync> alive(this);
    QString reply;
    // Without web answering a 12-character ID goes to the other branch, which returns nothing for
    // it, so it is skipped without a message.
    if (DaviderChecksum::withoutMarks(remote).size() == 12 && m_services.webAnswering && m_services.webAnswering()) {
        const QString id = fw::trim(DaviderChecksum::withoutMarks(remote));
        QString wsError;
        const QString payload = m_services.getRegisteredStudent ? m_services.getRegisteredStudent(id, wsError) : QString();
        // alive has to be tested first, since finishedHere reads the window, which may already be
        // gone.
        if (!alive || finishedHere())
            return;
        if (!fw::trim(wsError).isEmpty()) {
            DialogUtils::MsgBox(fw::trim(wsError), this);
            if (!alive || finishedHere())
                return;
            lblDetail->setText(fw::trim(wsError));
            lblStatus->setText(QStringLiteral("Error"));
            refresh();
            // No next step is armed: the message stays in the window and the run ends at this
            // participant.
            return;
        }
        const auto lines = RegistrationReply::fromWebAnswerPayload(id, payload);
        // A payload that cannot be parsed is treated as no registration, so one bad answer does
        // not stop the run.
        reply = lines.value_or(QString());
    } else {
        reply = WebRegDataForDaviderID(remote);
        if (!alive || finishedHere())
            return;
    }
    // A web page sent in place of data becomes empty text here and the remote is passed over.
    reply = RegistrationReply::formatWebData(reply);
    if (fw::trim(reply).isEmpty()) {
        next();
        return;
    }
    if (RegistrationReply::isError(reply)) {
        lastError = reply;
        setViewState(4);
        return;
    }
    // This text also goes into the conflict log, so its line ends are made LF before that.
    reply.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    match.process(RegistrationReply::lines(reply));
    // More than one remaining record for a remote is logged as a conflict even if an ID match
    // settles it below.
    if (match.resultCount() >= 2)
        UpdateCheckDavidersFile(reply);
    if (match.matchCount() > 0) {
        // An ID match (4 to 7) is registered without asking, and the last entry is its student. A
        // score of 2 or 3 rests on names alone and waits for the teacher, whose button then
        // advances the run; without candidates the remote is skipped.
        if (match.highScore() >= 4) {
            acceptWebInfo(match.webMatches.last());
        } else if (match.highScore() >= 2) {
            setViewState(2);
            return;
        }
    }
    next();
}

// Must be called before curStudent moves on, as it takes the remote from the current participant.
void frmWebSync::acceptWebInfo(const QString &studentID)
{
    // The remote looked up is the one registered: the participant's own ID, whatever ID the
    // reply's records carry.
    const QString entry = m_services.sessions->participants.value(curStudent);
    m_services.table->updateRemote(RegistrationReply::tableRemote(entry), studentID);
    ++peopleSynced;
}

void frmWebSync::loadListBoxes()
{
    lstWeb->deleteAllRows();
    lstRoster->deleteAllRows();
    for (const RegistrationRecord &r : match.webResults)
        lstWeb->addRow(r.firstName + QLatin1Char(' ') + r.lastName + QStringLiteral(" (") + r.studentID + QLatin1Char(')'));
    QSet<QString> candidates;
    // Read backwards, because the best score stands last: scores 2, 3 are listed as 3, 2, which
    // puts the likeliest student in the row selected below.
    for (qsizetype i = match.webMatches.size() - 1; i >= 0; --i) {
        const QString id = match.webMatches.at(i);
        if (id.isEmpty())
            continue;
        candidates.insert(fw::caseKey(id));
        lstRoster->addRow(match.rosterLine(id));
        // The student ID travels with the row as its tag; acceptSelectedRegistration reads it from
        // there and not from the displayed text.
        lstRoster->setCellTag(lstRoster->listCount() - 1, 0, id);
    }
    // The rest of the roster follows in its own order, so the teacher can also pick a student the
    // matching did not find. Candidates already listed are left out.
    for (const QString &id : m_services.context().rosterStudentIDs()) {
        if (id.isEmpty() || candidates.contains(fw::caseKey(id)))
            continue;
        lstRoster->addRow(match.rosterLine(id));
        lstRoster->setCellTag(lstRoster->listCount() - 1, 0, id);
    }
    if (lstRoster->listCount() > 0)
        lstRoster->setListIndex(0);
    // Called directly so that Accept is also set when the list is empty and no row gets selected.
    lstRoster_Change();
}

void frmWebSync::acceptSelectedRegistration()
{
    const int row = lstRoster->listIndex();
    // With no row selected the run stays at this participant.
    if (row < 0)
        return;
    const std::any tag = lstRoster->cellTag(row, 0);
    // The pointer form of any_cast gives null instead of throwing when the tag holds no string;
    // the participant is then passed over without a registration.
    if (const QString *id = std::any_cast<QString>(&tag))
        acceptWebInfo(*id);
    ++curStudent;
    fetchNextRegistration();
}

// Advancing without touching the table leaves the remote unregistered.
void frmWebSync::ignoreCurrentSelection()
{
    ++curStudent;
    fetchNextRegistration();
}

void frmWebSync::cmdIgnoreAll_Action()
{
    // Holds for the rest of the run. Later name matches are passed over without a question, but ID
    // matches are still registered, since they never reach state 2.
    blnIgnoreAll = true;
    ignoreCurrentSelection();
}

void frmWebSync::lstRoster_Change() { cmdAccept->setEnabled(lstRoster->listIndex() >= 0); }

// States: 0 before the start, 1 fetching, 2 asking the teacher, 3 complete, 4 stopped by an error.
// Callers return after setting 2, 3 or 4, because what follows comes from a button or, in state 2
// with Ignore All, from the timer armed here.
void frmWebSync::setViewState(int state)
{
    viewState = state;
    const int count = m_services.sessions->participantCount();
    lstWeb->setVisible(state == 2);
    lstRoster->setVisible(state == 2);
    // Ignore takes over the place of Continue, and in state 3 Done takes over that of Cancel.
    cmdIgnore->setLeft(cmdContinue->left());
    cmdIgnore->setTop(cmdContinue->top());
    for (PushButton *b : {cmdAccept, cmdIgnore, cmdIgnoreAll})
        b->setVisible(!blnIgnoreAll && state == 2);
    if (state == 3) {
        cmdDone->setVisible(true);
        cmdDone->setLeft(cmdCancel->left());
        cmdDone->setTop(cmdCancel->top());
        cmdDone->setCaption(QStringLiteral("Close"));
    }
    cmdCancel->setVisible(state != 3);
    const auto counter = [&] {
        // curStudent counts from 0, so the first of 30 participants reads "student 1 of 30".
        lblCount->setText(QStringLiteral("student ") + QString::number(curStudent + 1) + QStringLiteral(" of ") + QString::number(count));
    };
    switch (state) {
    case 0:
        lblDetail->setText(QStringLiteral("Click Continue to download the Vottle Web and Vottle GO registrations. Scorva will "
                                          "automatically synchronize these registrations with your course roster."));
        lblStatus->setText(QString());
        break;
    case 1:
        ppMain->setValue(0);
        lblDetail->setText(QStringLiteral("Communicating with server..."));
        lblStatus->setText(QStringLiteral("Processing..."));
        lblCount->setVisible(true);
        pbMain->setVisible(true);
        pbMain->setMaximum(count);
        pbMain->setValue(curStudent + 1);
        counter();
        refresh();
        break;
    case 2:
        // After Ignore All no question is shown: the progress page stays up and the timer is armed
        // for the next participant.
        if (blnIgnoreAll) {
            ppMain->setValue(0);
            refresh();
            ignoreCurrentSelection();
            break;
        }
        ppMain->setValue(1);
        lblDetail->setText(QStringLiteral("The remote ") + m_services.sessions->participants.value(curStudent)
                           + QStringLiteral(" was registered online to the name(s) in the yellow box and may match a student in "
                                            "you roster. Please match the student(s) in the Web Registration (yellow) box below "
                                            "with the correct student in the Your Course Roster list and click Accept."));
        lblStatus->setText(QStringLiteral("Verifying..."));
        counter();
        loadListBoxes();
        refresh();
        break;
    case 3: {
        ppMain->setValue(2);
        QString detail = QStringLiteral("The web synchronization is complete. ");
        if (peopleSynced == 0)
            detail += QStringLiteral("No records were updated.");
        else if (peopleSynced == 1)
            detail += QStringLiteral("1 record have been updated.");
        else
            detail += QString::number(peopleSynced) + QStringLiteral(" records have been updated.");
        lblDetail->setText(detail);
        // The log is removed when a run starts, so one with content normally stems from this run.
        lblStatus->setText(haveConflictFile() ? QStringLiteral("DaviderCheck.txt updated.") : QStringLiteral("No conflicts identified."));
        refresh();
        break;
    }
    // The causes differ by "WebCode": "local" points to the file, no code to the host, and any
    // other code is shown with the error text received.
    case 4: {
        const QString code = m_services.code();
        if (code.compare(QStringLiteral("local"), Qt::CaseInsensitive) == 0) {
            lblDetail->setText(QStringLiteral("There was an error performing local registration."));
            lblStatus->setText(QStringLiteral("Please check that WebReg.dat exists and try again."));
        } else if (code.isEmpty()) {
            lblDetail->setText(QStringLiteral("There was an error communicating with ")
                               + (m_services.webHost.isEmpty() ? QStringLiteral("the registration server") : m_services.webHost)
                               + QStringLiteral("."));
            lblStatus->setText(QStringLiteral("Please check your network connection and try again."));
        } else {
            lblDetail->setText(QStringLiteral("There was an error communicating with the registration server.\n") + code
                               + QLatin1Char('\n') + lastError);
            lblStatus->setText(QStringLiteral("Please check your network connection and try again."));
        }
        break;
    }
    default:
        break;
    }
}

fw::FolderItem frmWebSync::CheckDavidersFile() const { return m_services.sessionData.child(QStringLiteral("DaviderCheck.txt")); }

bool frmWebSync::haveConflictFile() const
{
    const fw::FolderItem f = CheckDavidersFile();
    return f.isFile() && f.length() > 0;
}

// Appends one block per conflict: the candidates, best first, then the reply's records, a line of
// hyphens and a blank line. A failed write is reported, but the run goes on.
void frmWebSync::UpdateCheckDavidersFile(const QString &reply)
{
    QString block;
    for (qsizetype i = match.webMatches.size() - 1; i >= 0; --i)
        block += match.rosterLine(match.webMatches.at(i)) + QLatin1Char('\n');
    block += reply + QLatin1Char('\n') + kHyphens + QStringLiteral("\n\n");
    (void)m_services.sessionData.createFolder(true); // a folder not made fails the append, which is told
    const fw::IoStatus written = fw::appendBytes(CheckDavidersFile(), block.toUtf8());
    if (!written)
        m_services.context().msgBox(QStringLiteral("\"DaviderCheck.txt\" could not be written: ") + written.message());
}

// Looks a remote beginning with 0 up under other first digits. Each try keeps characters 2 to 6
// and computes new check digits: 0A1B2C becomes 2A1B2C plus its check digits, then 3A1B2C, and so
// on. It returns nothing if the feature is off or no "WebCode" is set.
QString frmWebSync::doAlternateIdProcess(const QString &remote)
{
    if (!m_services.runAlternateRemoteIdProcess || !*m_services.runAlternateRemoteIdProcess
        || fw::trim(m_services.code()).isEmpty() || !fw::trim(remote).startsWith(QLatin1Char('0')))
        return QString();
    QString result;
    for (const QChar digit : QStringLiteral("23489")) {
        const QString six = QString(digit) + fw::trim(remote.left(6).mid(1));
        const QString alternate = six + DaviderChecksum::checkDigits(six);
        result = RegistrationReply::formatWebData(WebRegDataForDaviderID(alternate));
        // The reply names the ID that was tried; putting the remote asked for in its place makes
        // the records read as its own.
        result = fw::replaceAll(result, fw::trim(alternate), fw::trim(remote));
        // The first reply with any text ends the search, an "Error:" text included.
        if (!fw::trim(result).isEmpty())
            break;
    }
    return fw::trim(result);
}

void frmWebSync::cmdContinue_Action()
{
    (void)CheckDavidersFile().remove(); // a log that stays is appended to: no conflict is lost
    curStudent = 0;
    peopleSynced = 0;
    // Has to precede the first step: this is the state that Close brings back if the run is not
    // saved.
    m_snapshot = m_services.table->snapshot();
    fetchNextRegistration();
}

void frmWebSync::cmdDone_Action()
{
    // Hidden before the save, so finishedHere ends any step still waiting for a reply.
    hide();
    const fw::IoStatus saved = m_services.table->saveRemotes();
    if (!saved) {
        m_services.context().msgBox(QStringLiteral("The registrations could not be saved: ") + saved.message());
        // Not written: the window comes back with the run's registrations, to close again once
        // there is room, or to cancel. (Refused over another program's registrations, the
        // table is already the file: nothing is left to keep.)
        if (!m_services.table->lastSaveConflicted()) {
            // m_saved is still false on this path, so Cancel can still undo the run.
            show();
            return;
        }
    }
    // Set before close(), or Close would put the old snapshot over the registrations just saved.
    // After a conflicted save it likewise keeps the table as read from the file.
    m_saved = true;
    // The sessions are reloaded before the grid is rebuilt, so that the grid shows the new
    // registrations.
    m_services.sessions->forceReload();
    if (m_services.fillData)
        m_services.fillData();
    blnIgnoreAll = false;
    close();
}

void frmWebSync::cmdCancel_Action()
{
    blnIgnoreAll = false;
    // m_saved is left false, and that is what makes Close undo the run's registrations.
    close();
}

} // namespace gradebook
