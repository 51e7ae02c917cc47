/*
 * Turns the edits a teacher makes to one student's list of remotes into updates of the
 * registration table. The push buttons push click canvases whose handlers do the work, and the
 * rows of lstDaviders are the only record of pending edits. The constructor fills the rows from
 * the table, Add and Remove change them, and Save reads the table again and applies just the
 * difference. displayForm makes a row from a table ID, tableForm goes the other way, and
 * containsRow compares rows without regard to marks.
 */
#include "gradebook/registration/frmStudent.h"

#include "common/roster/DaviderChecksum.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/modGraphics.h"
#include "common/ui/Resources.h"

#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"

#include <algorithm>

using namespace fw::ui;

namespace gradebook {

namespace {

const QString kTitle = QStringLiteral("Scorva");
const QString kEol = QStringLiteral("\n");

// A row matches when it equals the ID as it stands, or when both are equal once marks and outer
// spaces are gone. Add and Save both decide through this, so a looser or stricter match changes
// what gets written.
bool containsRow(const QStringList &rows, const QString &id)
{
    const QString bare = fw::trim(DaviderChecksum::withoutMarks(id));
    return std::any_of(rows.begin(), rows.end(), [&](const QString &row) {
        return fw::equals(row, id) || fw::equals(fw::trim(DaviderChecksum::withoutMarks(row)), bare);
    });
}

} // namespace

// The length is measured after the marks are removed, so a marked web ID still counts as 12
// characters and is returned without its marks.
QString frmStudent::displayForm(const QString &remote)
{
    const QString bare = fw::trim(DaviderChecksum::withoutMarks(remote));
    if (bare.size() == 12)
        return bare;
    return fw::right(DaviderChecksum::normalisedRemoteID(bare), 8);
}

// A web row that already starts with "#" does not get a second one: "AB12CD34EF56" becomes
// "#AB12CD34EF56", and that form comes back unchanged.
QString frmStudent::tableForm(const QString &row)
{
    if (fw::trim(DaviderChecksum::withoutMarks(row)).size() == 12)
        return fw::startsWith(fw::trim(row), QStringLiteral("#")) ? fw::trim(row) : QStringLiteral("#") + fw::trim(row);
    return DaviderChecksum::normalisedRemoteID(row);
}

frmStudent::frmStudent(RegistrationServices services, const QString &student)
    : Window(FrameKind::MovableModal, 349, 277), m_services(std::move(services))
{
    setTitle(QStringLiteral("Student Details"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    const auto clickCanvas = [this](const QString &name, const QString &picture, int l, int t, int w, int h) {
        auto *c = add<ClickCanvas>(name, l, t, w, h);
        c->setIcon(picture);
        return c;
    };
    // The click canvases lie outside the 349 by 277 window (this one starts at 347 from the top,
    // clkRemove at 636 from the left), so the teacher sees only the push buttons that push them.
    clkCancel = clickCanvas(QStringLiteral("clkCancel"), QStringLiteral("Cancel"), 296, 347, 60, 21);
    clkRemove = clickCanvas(QStringLiteral("clkRemove"), QStringLiteral("Remove"), 636, 474, 50, 18);
    clkRemove->setEnabled(false);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 15, 14, 87, 20);
    StaticText1->setText(QStringLiteral("Student ID:"));
    lblStudentID = add<Label>(QStringLiteral("lblStudentID"), 119, 14, 210, 20);
    lblStudentID->setBold(true);
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 15, 46, 99, 20);
    StaticText3->setText(QStringLiteral("Student Name:"));
    lblStudentName = add<Label>(QStringLiteral("lblStudentName"), 119, 46, 210, 20);
    lblStudentName->setBold(true);
    lstDaviders = add<ListBox>(QStringLiteral("lstDaviders"), 20, 111, 217, 96);
    lstDaviders->setBold(true);
    lstDaviders->setRowHeight(20);
    lstDaviders->setHasHeading(false);
    lstDaviders->setScrollBars(false, true);
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 15, 79, 144, 18);
    StaticText4->setBold(true);
    StaticText4->setText(QStringLiteral("Registered Daviders:"));
    clkAdd = clickCanvas(QStringLiteral("clkAdd"), QStringLiteral("Add"), 636, 492, 50, 18);
    clkSave = clickCanvas(QStringLiteral("clkSave"), QStringLiteral("Save"), 495, 428, 60, 21);
    cmdRemove = add<PushButton>(QStringLiteral("cmdRemove"), 249, 147, 80, 24);
    cmdRemove->setCaption(QStringLiteral("Remove"));
    cmdAdd = add<PushButton>(QStringLiteral("cmdAdd"), 249, 111, 80, 24);
    cmdAdd->setCaption(QStringLiteral("Add"));
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 249, 237, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdSave = add<PushButton>(QStringLiteral("cmdSave"), 157, 237, 80, 20);
    cmdSave->setCaption(QStringLiteral("Save"));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 15, 236, 22, 22);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("help2_22.png")));

    clkCancel->Action.connect(this, &frmStudent::clkCancel_Action);
    clkRemove->Action.connect(this, &frmStudent::clkRemove_Action);
    clkAdd->Action.connect(this, &frmStudent::clkAdd_Action);
    clkSave->Action.connect(this, &frmStudent::clkSave_Action);
    cmdRemove->Action.connect(this, &frmStudent::cmdRemove_Action);
    cmdAdd->Action.connect(this, &frmStudent::cmdAdd_Action);
    cmdCancel->Action.connect(this, &frmStudent::cmdCancel_Action);
    cmdSave->Action.connect(this, &frmStudent::cmdSave_Action);
    lstDaviders->CellBackgroundPaint.connect(this, &frmStudent::lstDaviders_CellBackgroundPaint);
    Canvas1->MouseDown.connect(this, &frmStudent::Canvas1_MouseDown);
    Canvas1->MouseEnter = [this] {
        Canvas1->setMouseCursor(MouseCursor::Finger);
        Canvas1->invalidate();
    };
    Canvas1->MouseExit = [this] {
        Canvas1->setMouseCursor(MouseCursor::Arrow);
        Canvas1->invalidate();
    };

    // The services parameter was moved from in the initialiser list, so everything from here on
    // has to go through m_services.
    GradebookContext &c = m_services.context();
    // This label is where the window keeps the student's ID, so it must be set before the remotes
    // are looked up below.
    lblStudentID->setText(student);
    lblStudentName->setText(c.studentLastName(student) + QStringLiteral(", ") + c.studentFirstName(student));
    lstDaviders->deleteAllRows();
    QStringList remotes = m_services.table->remotesForStudent(lblStudentID->text());
    // Sorting uses the IDs as the table gives them, before displayForm shortens them.
    std::stable_sort(remotes.begin(), remotes.end(), [](const QString &a, const QString &b) { return fw::compare(a, b) < 0; });
    for (const QString &r : remotes)
        lstDaviders->addRow(displayForm(r));
    lstDaviders->setListIndex(-1);

    // Add calls the prompt through this member, so a replacement can answer it without a modal
    // loop.
    runPrompt = [this](winDaviderAlert &prompt) { prompt.showModalWithin(this); };
}

// Add and Save take the student from the label's text, so decorating that text would change whom
// remotes are registered to.
QString frmStudent::studentID() const { return lblStudentID->text(); }

bool frmStudent::lstDaviders_CellBackgroundPaint(Graphics &g, int row, int column)
{
    return modGraphics::listCellBackgroundPaint(*lstDaviders, g, row, column, modGraphics::SelectedRow::Plain);
}

bool frmStudent::Canvas1_MouseDown(int, int)
{
    m_services.help(QStringLiteral("Scorva_assignRemote"));
    return false;
}

// The flag says that the list was changed at some point, not that it differs now. A row removed
// and added back still gets past this check, and clkSave_Action then finds no difference.
void frmStudent::cmdSave_Action()
{
    if (blnDetailsModified)
        clkSave->push();
    else
        DialogUtils::ShowMessage(QString(), kTitle, this, QStringLiteral("No changes were made"));
}

void frmStudent::clkRemove_Action()
{
    if (lstDaviders->listIndex() < 0) {
        DialogUtils::ShowMessage(QStringLiteral("Vottle remote id not selected"), kTitle, this,
                                 QStringLiteral("Please select Vottle remote id from the list and then try again."));
        return;
    }
    if (DialogUtils::AnsweredCancel(QStringLiteral("Are you sure you want to unregister the selected clicker?"), this))
        return;
    // Only the row goes; the remote stays registered in the table until Save finds it missing from
    // the list.
    blnDetailsModified = true;
    lstDaviders->removeRow(lstDaviders->listIndex());
    // With the selection cleared, a second Remove asks for a new choice instead of taking the row
    // that moved up into this place.
    lstDaviders->setListIndex(-1);
}

void frmStudent::clkAdd_Action()
{
    if (!winCAlert)
        winCAlert = new winDaviderAlert(m_services.showHelp);
    // Ownership passes to this call, while winCAlert keeps pointing at the prompt for as long as
    // it runs. A prompt already set in winCAlert is used and deleted here too, so it must have
    // been allocated with new.
    std::unique_ptr<winDaviderAlert> prompt(winCAlert);
    prompt->open();
    prompt->setLeft(left());
    prompt->setTop(top());
    runPrompt(*prompt);
    // The answer is copied out before the prompt is closed and deleted, and winCAlert is cleared
    // afterwards so that it does not point at a deleted window.
    QString text = fw::trim(prompt->answer());
    prompt->close();
    prompt.reset();
    winCAlert = nullptr;

    text = fw::upper(fw::trim(text));
    // A blank answer ends Add without a message and leaves the list and the modified flag alone.
    if (text.isEmpty())
        return;
    const QString bare = DaviderChecksum::withoutMarks(text);
    QString id;
    // Twelve characters without marks make a web ID; any other length takes the clicker checks in
    // the else branch.
    if (bare.size() == 12) {
        // A netvottleEnabled function that was not set counts as switched off, so web IDs are then
        // refused.
        if (!(m_services.netvottleEnabled && m_services.netvottleEnabled())) {
            DialogUtils::ShowMessage(QString(), kTitle, this, QStringLiteral("Please enter a valid Vottle remote ID."));
            return;
        }
        id = bare;
        if (!m_services.table->NetvottleExists(id)) {
            DialogUtils::ShowMessage(QString(), kTitle, this,
                                     QStringLiteral("The remote ") + id
                                         + QStringLiteral(" does not exists in your previous sessions, please make sure the "
                                                          "remote has voted at least once in any of your previous sessions."));
            return;
        }
    } else {
        const QString invalid = QStringLiteral("'") + text + QStringLiteral("' is not a valid clicker ID.");
        // The last eight characters must pass first, then the whole normalised ID is checked
        // below, because that is the form looked up and added.
        if (!DaviderChecksum::isValidRemoteID(fw::right(text, 8))) {
            DialogUtils::ShowMessage(QString(), kTitle, this, invalid);
            return;
        }
        id = DaviderChecksum::normalisedRemoteID(text);
        if (!DaviderChecksum::isValidRemoteID(id)) {
            DialogUtils::ShowMessage(QString(), kTitle, this, invalid);
            return;
        }
    }

    // An empty owner means that the remote is not registered, and it is then added without a
    // question.
    const QString owner = m_services.table->studentForRemote(id);
    if (fw::equals(owner, studentID())) {
        // Already this student's: a row removed in this visit comes back, so that saving does
        // not unregister it.
        QStringList rows;
        for (int i = 0; i < lstDaviders->listCount(); ++i)
            rows << lstDaviders->list(i);
        if (containsRow(rows, displayForm(id)))
            return;
    } else if (!owner.isEmpty()) {
        const QString question = id + QStringLiteral(" is already assigned to ") + owner + kEol + kEol
                                 + QStringLiteral("Reassign this clicker (and all associated scores) to ") + studentID()
                                 + QStringLiteral("?");
        // Agreeing only lets the row be added. The remote stays with its present owner until Save
        // writes the table, so Cancel still leaves it there.
        if (DialogUtils::AnsweredCancel(question, this))
            return;
    }
    lstDaviders->addRow(id);
    blnDetailsModified = true;
}

void frmStudent::clkSave_Action()
{
    // The table is read again here and put in display form, so the comparison is with its present
    // content and not with what the constructor loaded.
    QStringList registered;
    for (const QString &r : m_services.table->remotesForStudent(studentID()))
        registered << displayForm(r);
    QStringList listed;
    for (int i = 0; i < lstDaviders->listCount(); ++i)
        listed << lstDaviders->list(i);
    // For example, with 00000101 and 00000202 registered and 00000202 and 00000303 listed,
    // 00000101 is unregistered, 00000303 is assigned and 00000202 is left alone.
    QStringList toUnregister;
    for (const QString &r : registered) {
        if (!containsRow(listed, r))
            toUnregister << r;
    }
    QStringList toAssign;
    for (const QString &r : listed) {
        if (!containsRow(registered, r))
            toAssign << r;
    }
    // Nothing to assign or unregister (the list is back to the table): close, write nothing.
    if (toAssign.isEmpty() && toUnregister.isEmpty()) {
        close();
        return;
    }

    QString summary = QStringLiteral("Final confirmation!") + kEol + kEol + QStringLiteral("Clicking 'OK' will...") + kEol + kEol;
    if (!toAssign.isEmpty())
        summary += QStringLiteral("    assign ") + toAssign.join(QStringLiteral(", "));
    // The joining "and" appears only when there are both assignments and removals.
    if (!toAssign.isEmpty() && !toUnregister.isEmpty())
        summary += kEol + QStringLiteral("        and") + kEol;
    if (!toUnregister.isEmpty())
        summary += QStringLiteral("    unregister ") + toUnregister.join(QStringLiteral(", "));
    if (!DialogUtils::AnsweredOK(summary))
        return;

    RemoteTranslation &table = *m_services.table;
    const QString student = studentID();
    // The table holds the changes only once the file does: a save that fails leaves the window
    // open with the teacher's list, to save again or cancel.
    const RemoteTranslation::Snapshot before = table.snapshot();
    for (const QString &r : toAssign)
        table.updateRemote(tableForm(r), student);
    // An empty student is what unregisters a remote.
    for (const QString &r : toUnregister)
        table.updateRemote(tableForm(r), QString());
    if (!m_services.saveTable(before))
        return;
    // Reached only once the table is written; a failed save has already returned with the window
    // still open.
    m_services.sessions->forceReload();
    close();
    m_services.sessions->forceReload();
    // The refill comes after the reload request, so that the main window is not filled from
    // sessions loaded under the old registrations.
    m_services.refill();
}

} // namespace gradebook
