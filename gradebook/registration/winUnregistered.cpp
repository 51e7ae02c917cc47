/*
 * Sorts the known IDs into unregistered remotes and students without a remote, shows both as
 * tables, and deletes, searches or exports them. buildLists fills rID and sID, loadTables turns
 * them into rows, and the exports are made from the two lists, not from the rows. Opening and
 * deleting both run these two steps in that order. Deletion and search work on the rows of
 * lstRemotes and take the ID from column 0. Events still run during a deletion, so m_deleting and
 * the disabled controls hold the lists and the window in place until it ends.
 */
#include "gradebook/registration/winUnregistered.h"

#include "gradebook/registration/UnregisteredExport.h"
#include "gradebook/reports/Unregistered.h"

#include "common/ui/modGraphics.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/Resources.h"
#include "common/ui/winProgress.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"

using namespace fw::ui;

namespace gradebook {

namespace {

const QString kTitle = QStringLiteral("Scorva");
constexpr int kHelpKey = 200;
const QString kFirstTabTitle = QStringLiteral("View and Select Unregistered Vottle(s) to be deleted");
const QString kSecondTabTitle = QStringLiteral("View and Export Unregisterd Student(s)");

} // namespace

// Only builds and wires the controls; the tables stay empty until Open() reads the data.
winUnregistered::winUnregistered(RegistrationServices services)
    : Window(FrameKind::Document, 604, 541), m_services(std::move(services))
{
    setTitle(QStringLiteral("Unregisterd IDs"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    TabPanel1 = add<TabPanel>(QStringLiteral("TabPanel1"), 20, 14, 564, 475);
    TabPanel1->appendPanel(QStringLiteral("Unregistered Vottle(s)"));
    TabPanel1->appendPanel(QStringLiteral("Unregistered student(s)"));

    // Both tables share one position and one look and differ in their tab page and headings.
    // Exactly three headings are needed, since the loop reads indexes 0 to 2.
    const auto list = [this](const QString &name, int page, const QStringList &headings) {
        auto *l = add<ListBox>(name, 40, 52, 380, 423);
        l->setContainer(TabPanel1, page);
        l->setColumnCount(3);
        l->setHasHeading(true);
        for (int c = 0; c < 3; ++c) {
            l->setHeading(c, headings.at(c));
            l->setColumnResizable(c, false);
        }
        l->setRowHeight(20);
        l->setTextFont(QStringLiteral("Trebuchet MS"));
        l->setTextSize(13);
        l->setScrollBars(false, true);
        l->CellBackgroundPaint = [l](Graphics &g, int row, int) { return modGraphics::listCellBackgroundPaint(*l, g, row, 0, modGraphics::SelectedRow::Plain); };
        l->CellTextPaint = [this, l](Graphics &g, int row, int column, int x, int y) {
            return list_CellTextPaint(*l, g, row, column, x, y);
        };
        return l;
    };
    // Only the cmdExport buttons pass an index; the others keep -1.
    const auto bevel = [this](const QString &name, const QString &caption, int top, int page, int index = -1) {
        auto *b = add<BevelButton>(name, 432, top, 134, 24, index);
        b->setCaption(caption);
        b->setTextFont(QStringLiteral("Trebuchet MS"));
        b->setTextSize(13);
        b->setContainer(TabPanel1, page);
        return b;
    };
    lstRemotes = list(QStringLiteral("lstRemotes"), 0,
                      {QStringLiteral("Remote ID"), QStringLiteral("Total"), QStringLiteral("Average")});
    lstRemotes->setColumnWidths(QStringLiteral("40%,*,*"));
    lstRemotes->setColumnType(0, ListBox::CellType::CheckBox);
    cmdSelectAll = bevel(QStringLiteral("cmdSelectAll"), QStringLiteral("Select All"), 52, 0);
    cmdSelectNone = bevel(QStringLiteral("cmdSelectNone"), QStringLiteral("Deselect All"), 86, 0);
    cmdDeleteLogs = bevel(QStringLiteral("cmdDeleteLogs"), QStringLiteral("Delete Log(s)"), 236, 0);
    cmdAdvanced = bevel(QStringLiteral("cmdAdvanced"), QStringLiteral("Search"), 120, 0);
    lstStudents = list(QStringLiteral("lstStudents"), 1,
                       {QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Student ID")});
    cmdExport[0] = bevel(QStringLiteral("cmdExport"), QStringLiteral("Export to CSV"), 52, 1, 0);
    cmdExport[1] = bevel(QStringLiteral("cmdExport"), QStringLiteral("Export to Text"), 86, 1, 1);
    cmdExport[2] = bevel(QStringLiteral("cmdExport"), QStringLiteral("Export to Excel"), 120, 1, 2);
    // The hidden button still fills slot 2, so the wiring loop below can treat the three slots
    // alike without a null test.
    cmdExport[2]->setVisible(false);
    cmdExportRemotes = bevel(QStringLiteral("cmdExportRemotes"), QStringLiteral("Export to CSV"), 156, 0);
    cmdExportRemotes->setHeight(22);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 504, 501, 80, 20);
    cmdExit->setCaption(QStringLiteral("Exit"));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 499, 22, 22);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("help2_22.png")));
    Canvas1->setLocks(true, false, false, true);

    TabPanel1->Change.connect(this, &winUnregistered::TabPanel1_Change);
    lstRemotes->CellClick.connect(this, &winUnregistered::lstRemotes_CellClick);
    cmdSelectAll->Action.connect(this, &winUnregistered::cmdSelectAll_Action);
    cmdSelectNone->Action.connect(this, &winUnregistered::cmdSelectNone_Action);
    cmdDeleteLogs->Action.connect(this, &winUnregistered::cmdDeleteLogs_Action);
    cmdAdvanced->Action.connect(this, &winUnregistered::cmdAdvanced_Action);
    // i is captured by value, so each button keeps its own number; a reference would dangle once
    // the loop is over.
    for (int i = 0; i < 3; ++i)
        cmdExport[i]->Action = [this, i] { cmdExport_Action(i); };
    cmdExportRemotes->Action.connect(this, &winUnregistered::cmdExportRemotes_Action);
    cmdExit->Action.connect(this, &winUnregistered::cmdExit_Action);
    Canvas1->MouseDown = [this](int, int) {
        m_services.help(QStringLiteral("winUnregistered"));
        return false;
    };
    Canvas1->MouseEnter = [this] {
        Canvas1->setMouseCursor(MouseCursor::Finger);
        Canvas1->invalidate();
    };
    Canvas1->MouseExit = [this] {
        Canvas1->setMouseCursor(MouseCursor::Arrow);
        Canvas1->invalidate();
    };

    // Defaults for the two replaceable hooks. Both are called without a test for empty, so a
    // replacement must be callable.
    runSearch = [this](winAdvancedFind &dialog) { dialog.showModalWithin(this); };
    pause = [](int ms) { fw::ui::doEvents(ms); };
}

// Defined here and not in the header, because the header only declares winProgress and the
// unique_ptr needs the complete type to delete it.
winUnregistered::~winUnregistered() = default;

// Each opening starts with an empty query; later searches in the same window get this dictionary
// again and so keep their criteria. buildLists has to come before loadTables, which reads rID and
// sID.
void winUnregistered::Open()
{
    TabPanel1->setValue(0);
    queryDict = std::make_shared<fw::Dictionary>();
    buildLists();
    loadTables();
    modGraphics::MoveToCenter(*this);
}

bool winUnregistered::KeyDown(const QString &key)
{
    if (!key.isEmpty() && key.at(0).unicode() == kHelpKey)
        m_services.help(QStringLiteral("winUnregistered"));
    return false;
}

bool winUnregistered::CancelClose(bool appQuitting)
{
    (void)appQuitting;
    // A deletion under way finishes first (its saves and reload), whatever asks to close.
    return m_deleting;
}

void winUnregistered::TabPanel1_Change()
{
    setTitle(TabPanel1->value() == 0 ? kFirstTabTitle : kSecondTabTitle);
}

// Splits the session participants, or the whole roster when there are none. An ID starting with #
// is a remote that belongs to no student and goes to rID; any other goes to sID only if the table
// holds no remote for it. So "#1A2B" is listed as a remote, and a student with a registered remote
// appears in neither list.
void winUnregistered::buildLists()
{
    Sessions &sessions = *m_services.sessions;
    GradebookContext &c = m_services.context();
    const QStringList ids = sessions.participants.isEmpty() ? c.rosterStudentIDs() : sessions.participants;
    rID.clear();
    sID.clear();
    for (const QString &id : ids) {
        // Trimmed for the test only; the ID is stored unchanged, because the scores, the names and
        // the deletion are looked up with it.
        if (fw::trim(id).startsWith(QLatin1Char('#')))
            rID << id;
        else if (m_services.table->remotesForStudent(id).isEmpty())
            sID << id;
        c.yield();
    }
}

// Shows rID and sID as they stand, so buildLists must have run after any change to the sessions.
// The rows are gathered in full before the old ones are dropped, so a table is never left half
// filled while c.yield() runs.
void winUnregistered::loadTables()
{
    Sessions &sessions = *m_services.sessions;
    GradebookContext &c = m_services.context();
    std::vector<QStringList> remoteRows;
    remoteRows.reserve(size_t(rID.size()));
    for (const QString &id : rID) {
        // The ID goes in column 0, where deletion and search read it back. Total and average are
        // formatted to two decimals, so 3.5 shows as 3.50.
        remoteRows.push_back({id, fw::format(sessions.scores().termTotal(id), QStringLiteral("0.00")),
                              fw::format(sessions.scores().termAverage(id), QStringLiteral("0.00"))});
        c.yield();
    }
    // The marks are held by the rows, so they go with them: after a reload nothing is marked.
    lstRemotes->deleteAllRows();
    lstRemotes->setRows(remoteRows);
    std::vector<QStringList> studentRows;
    studentRows.reserve(size_t(sID.size()));
    for (const QString &id : sID) {
        studentRows.push_back({c.studentLastName(id), c.studentFirstName(id), id});
        c.yield();
    }
    lstStudents->deleteAllRows();
    lstStudents->setRows(studentRows);
}

// The check box in column 0 is the only record of a mark; there is no separate list to keep in
// step.
bool winUnregistered::marked(int row) const { return lstRemotes->cellCheck(row, 0); }

void winUnregistered::setMarked(int row, bool on) { lstRemotes->setCellCheck(row, 0, on); }


// Draws the text of the selected row in white and returns true to say so; for other rows it
// returns false and leaves the drawing to the list.
bool winUnregistered::list_CellTextPaint(ListBox &list, Graphics &g, int row, int column, int x, int y)
{
    if (row != list.listIndex())
        return false;
    g.setForeColor(QColor(255, 255, 255));
    g.drawString(fw::trim(list.cell(row, column)), x, y);
    return true;
}

// A click beyond x = 16 toggles the mark, whatever the column, and selects the row. At 16 or less
// it changes nothing and returns false, leaving the click to the list: x = 16 is passed on, x = 17
// toggles.
bool winUnregistered::lstRemotes_CellClick(int row, int column, int x, int y)
{
    (void)column;
    (void)y;
    if (x <= 16)
        return false;
    setMarked(row, !marked(row));
    lstRemotes->setListIndex(row);
    return true;
}

void winUnregistered::cmdSelectAll_Action()
{
    for (int r = 0; r < lstRemotes->listCount(); ++r)
        setMarked(r, true);
}

void winUnregistered::cmdSelectNone_Action()
{
    for (int r = 0; r < lstRemotes->listCount(); ++r)
        setMarked(r, false);
}

// Applies to every control of the window and remembers no earlier state: setBusy(false) enables
// them all.
void winUnregistered::setBusy(bool busy)
{
    for (Control *c : controls())
        c->setEnabled(!busy);
}

// Counts the marked rows, asks for confirmation, removes the votes in batches while events run,
// then saves and rebuilds both tables. A cancel stops the loop but undoes nothing: what was
// removed up to then is saved too.
void winUnregistered::cmdDeleteLogs_Action()
{
    // pause() lets events in during the loop, so this method could be entered a second time before
    // the first run ends.
    if (m_deleting)
        return;
    const QString explanation =
        QStringLiteral("You are about to delete all of the voting data for the selected clicker ID(s). This data includes the "
                       "votes recorded while a remote was loaned to a student. It will be deleted for good and cannot be "
                       "retrieved. Please make sure that these remotes were never loaned to students and that all of your "
                       "students are registered before going on.")
        + QStringLiteral("\r\r") + QStringLiteral("Are you sure you want to delete the remote ID log(s)?");
    // total is also the end mark of the loop below: counter == total forces the last redraw and
    // the last batch. It stays right only because the marks cannot change in between.
    int total = 0;
    for (int r = 0; r < lstRemotes->listCount(); ++r)
        total += marked(r) ? 1 : 0;
    if (total == 0) {
        DialogUtils::ShowMessage(QStringLiteral("No remote ID(s) selected"), kTitle, this, QString());
        return;
    }
    refresh();
    // Any result but 1 leaves here, before anything has been changed.
    if (DialogUtils::ShowMessageResult(QStringLiteral("Warning!"), kTitle, this, explanation, QStringLiteral("No"), QStringLiteral("Yes"), 3, QString(), QString()) != 1)
        return;

    // While the votes go, nothing else of this window may change the list or close it.
    m_deleting = true;
    setBusy(true);
    GradebookContext &c = m_services.context();
    Sessions &sessions = *m_services.sessions;
    m_progress = std::make_unique<winProgress>();
    m_progress->open();
    m_progress->update(QString(), 0, 0);
    m_progress->cmdCancelProcess->setVisible(true);
    m_progress->cmdCancelProcess->setEnabled(true);
    m_progress->show();
    m_progress->refresh();
    // Cleared before the loop, as a cancel left over from an earlier process would stop this one
    // after its first remote.
    c.abortProcess = false;
    int counter = 0;
    bool cancelled = false;
    double lastDrawn = 0;
    // Starts at the present time and not at 0, so the first batch can gather for a tenth of a
    // second too; with 0 it would hold a single remote.
    double lastRemoved = fw::microseconds();
    QStringList batch;
    // Going by row index is sound because the table is not reloaded until after the loop: removing
    // votes changes the sessions, not the rows.
    for (int r = 0; r < lstRemotes->listCount(); ++r) {
        if (!marked(r))
            continue;
        ++counter;
        const QString id = lstRemotes->cell(r, 0);
        // The progress is drawn for the first and the last remote and a few times a second
        // between: a redraw for every one of a thousand remotes would cost more than the save.
        const double now = fw::microseconds();
        if (counter == 1 || counter == total || now - lastDrawn >= 50000) {
            m_progress->update(QStringLiteral("Deleting ") + id, counter, total);
            lastDrawn = now;
        }
        // The remotes go from the sessions in batches (one pass over each poll per batch);
        // a batch ends with the last remote, a cancel, or every tenth of a second.
        batch << id;
        if (counter == total || now - lastRemoved >= 100000) {
            sessions.remove(batch);
            batch.clear();
            lastRemoved = fw::microseconds();
        }
        // Pending events (a click on the cancel area) are handled after each remote; waiting
        // on top of that would make a long deletion many times slower than the save after it.
        pause(0);
        // Tested after the remote has joined the batch and been counted, so counter includes it.
        // With 5 marked and a cancel during the third, the loop ends with counter at 3.
        if (c.abortProcess) {
            cancelled = true;
            break;
        }
    }
    // Needed after a cancel, when the batch may still hold remotes already counted. After a full
    // run the batch is empty, since the last remote has flushed it.
    sessions.remove(batch); // every remote processed so far loses its votes
    m_progress->close();
    m_progress.reset();
    // The order matters: the removal is saved, the sessions are reloaded, and only then are the
    // lists built again from them. The controls stay disabled and m_deleting stays set until the
    // new rows are in place.
    sessions.save();
    sessions.reloadAfterRemoval();
    m_services.refill();
    buildLists();
    loadTables();
    setBusy(false);
    m_deleting = false;
    // Shown last, when the window is usable again. In the example above it reports the votes of 3
    // of the 5 selected remotes.
    if (cancelled)
        DialogUtils::ShowMessage(QStringLiteral("Deletion cancelled."), kTitle, this,
                                 QStringLiteral("The votes of ") + QString::number(counter) + QStringLiteral(" of the ")
                                     + QString::number(total) + QStringLiteral(" selected remote(s) were deleted."));
}

// Runs the search dialog and, unless it was cancelled, sets the mark of every row to whether its
// ID matches. Marks set by hand are therefore replaced, not added to.
void winUnregistered::cmdAdvanced_Action()
{
    if (!winAdv)
        winAdv = new winAdvancedFind(queryDict, m_services.showHelp);
    // Takes over ownership, so the dialog is deleted on each way out; winAdv is set to null below
    // so that it does not point to the deleted dialog.
    std::unique_ptr<winAdvancedFind> dialog(winAdv);
    dialog->open();
    runSearch(*dialog);
    // Read while the dialog still exists. It is normally the same dictionary, but the dialog makes
    // its own if it was given none.
    queryDict = dialog->queryDict;
    dialog->close();
    dialog.reset();
    winAdv = nullptr;
    if (winAdvancedFind::blnAdvanceClose) {
        // Reset at once, or the next search would look cancelled as well.
        winAdvancedFind::blnAdvanceClose = false;
        return;
    }
    for (int r = 0; r < lstRemotes->listCount(); ++r)
        setMarked(r, Unregistered::IDMatchesDict(*m_services.sessions, lstRemotes->cell(r, 0), queryDict.get()));
}

// Expects a file that holds a value, as both callers check. The bytes are complete on entry, and
// rows only drives the progress: 3 rows give the values 0, 1 and 2 out of 2, and 0 rows skip the
// loop.
bool winUnregistered::writeExport(const std::optional<fw::FolderItem> &file, const QByteArray &bytes, int rows)
{
    GradebookContext &c = m_services.context();
    c.progressShow();
    for (int i = 0; i < rows; ++i)
        c.progressValue(QStringLiteral("Processing Session Data..."), i, rows - 1);
    const fw::IoStatus written = fw::writeBytes(file.value(), bytes);
    // Closed before either message, so the progress is gone whether the write worked or failed.
    c.progressClose();
    if (!written) {
        DialogUtils::ShowMessage(QStringLiteral("Permission Denied."), kTitle, this, written.message());
        return false;
    }
    c.msgBox(QStringLiteral("Exported Sucessfully '") + fw::trim(file->path()) + QStringLiteral("'"));
    return true;
}

// Index 0 writes commas to a .csv file; any other index writes tabs to a .txt file.
void winUnregistered::cmdExport_Action(int index)
{
    GradebookContext &c = m_services.context();
    if (!c.ui.saveFileDialog)
        return;
    const bool csv = index == 0;
    const std::optional<fw::FolderItem> file =
        csv ? c.ui.saveFileDialog(QStringLiteral("csv"), QStringLiteral("Comma Seperated Values"),
                                  QStringLiteral("Unregistered Student List.csv"), QStringLiteral("Save file location:"), QString())
            : c.ui.saveFileDialog(QStringLiteral("txt"), QStringLiteral("Tab Seperated Values"),
                                  QStringLiteral("Unregistered Student List.txt"), QStringLiteral("Save file location:"), QString());
    // No file chosen, or a null one: leaves quietly, with no message and nothing written.
    if (!file || file->isNull())
        return;
    // (writeExport tells a failed write itself.)
    (void)writeExport(file, UnregisteredExport::studentList(c, sID, csv ? QLatin1Char(',') : QLatin1Char('\t')),
                      int(sID.size()));
}

// Exports every remote in rID, whether marked or not.
void winUnregistered::cmdExportRemotes_Action()
{
    GradebookContext &c = m_services.context();
    if (!c.ui.saveFileDialog)
        return;
    const std::optional<fw::FolderItem> file =
        c.ui.saveFileDialog(QStringLiteral("csv"), QStringLiteral("Comma Seperated Values"),
                            QStringLiteral("Unregistered_remotes.csv"), QStringLiteral("Save file location:"), QString());
    if (!file || file->isNull())
        return;
    (void)writeExport(file, UnregisteredExport::remoteList(rID), int(rID.size())); // told inside
}

// The help topic follows the visible tab: value 0 is the remotes, anything else the students.
void winUnregistered::mnuRef_Action()
{
    m_services.help(TabPanel1->value() == 0 ? QStringLiteral("winUnregistered") : QStringLiteral("winUnregisteredStudents"));
}

// launchDoc is optional; without it this item and the support item below do nothing.
void winUnregistered::mnuUserGuide_Action()
{
    if (m_services.launchDoc)
        m_services.launchDoc(QStringLiteral("User"));
}

void winUnregistered::mnuOnlineSuport_Action()
{
    if (m_services.launchDoc)
        m_services.launchDoc(QStringLiteral("Support"));
}

} // namespace gradebook
