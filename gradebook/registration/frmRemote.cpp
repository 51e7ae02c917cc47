/*
 * Lets the teacher assign a remote to a roster student or delete the votes recorded with it. The
 * visible buttons push hidden canvases, whose index reaches clkClose_Action: 0 cancels, 1 saves, 3
 * removes. A save writes the registration table before the window closes, so a failure can keep it
 * open; a removal is only confirmed there and carried out in Event_Close. Event_Close also reloads
 * the sessions and refills the main window. originalRemote and originalStudent, taken in the
 * constructor, decide what a save changes.
 */
#include "gradebook/registration/frmRemote.h"

#include "common/base/MoreStringStuff.h"
#include "common/roster/DaviderChecksum.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/Resources.h"

#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"

#include <algorithm>

using namespace fw::ui;

namespace gradebook {

namespace {

const QString kTitle = QStringLiteral("Scorva");

} // namespace

// The ID must stay last: the constructor reads it back as the piece after the last comma, so "Doe,
// Jr., Ann, 1042" still yields 1042.
QString frmRemote::rowText(const QString &last, const QString &first, const QString &id)
{
    return fw::trim(last + QStringLiteral(", ") + first + QStringLiteral(", ") + id);
}

// The index is captured by value, so each canvas reports its own number to clkClose_Action long
// after this call has returned.
ClickCanvas *frmRemote::closeControl(int index, const QString &picture, int left, int top)
{
    auto *c = add<ClickCanvas>(QStringLiteral("clkClose"), left, top, 60, 21, index);
    c->setIcon(picture);
    c->hasBorder = true;
    c->mode = 0;
    c->Action = [this, index] { clkClose_Action(index); };
    return c;
}

frmRemote::frmRemote(RegistrationServices services, const QString &tag)
    : Window(FrameKind::MovableModal, 446, 166), m_services(std::move(services))
{
    setTitle(QStringLiteral("Unregistered Davider"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    // The canvases and the two text fields lie outside the 446 by 166 frame, such as left 722
    // here. They carry state and actions for the visible controls.
    cvsBorder0 = add<Canvas>(QStringLiteral("cvsBorder"), 722, 442, 132, 22, 0);
    cvsBorder1 = add<Canvas>(QStringLiteral("cvsBorder"), 668, 509, 124, 22, 1);
    // The pointer c is captured by value, since the loop variable is gone when painting happens.
    for (Canvas *c : {cvsBorder0, cvsBorder1})
        c->Paint = [this, c](Graphics &g) { cvsBorder_Paint(g, *c); };
    clkClose1 = closeControl(1, QStringLiteral("Save"), 827, 223);
    clkClose0 = closeControl(0, QStringLiteral("Cancel"), 755, 223);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 60, 144, 20);
    StaticText1->setText(QStringLiteral("Assign to student ID:"));
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, 16, 144, 20);
    StaticText2->setText(QStringLiteral("Unregistered Davider:"));
    clkClose3 = closeControl(3, QStringLiteral("Remove"), 755, 264);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 346, 126, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdSave = add<PushButton>(QStringLiteral("cmdSave"), 112, 126, 80, 20);
    cmdSave->setCaption(QStringLiteral("Save"));
    cmdRemove = add<PushButton>(QStringLiteral("cmdRemove"), 20, 126, 80, 20);
    cmdRemove->setCaption(QStringLiteral("Remove"));
    txtStudent = add<TextField>(QStringLiteral("txtStudent"), 569, 331, 250, 21);
    txtStudent->setText(QStringLiteral("A"));
    txtDavider = add<TextField>(QStringLiteral("txtDavider"), 569, 264, 250, 22);
    txtDavider->setText(QStringLiteral("A"));
    lblDaviderId = add<Label>(QStringLiteral("lblDaviderId"), 165, 16, 261, 20);
    lblDaviderId->setText(QStringLiteral("Untitled"));
    cmbPop = add<PopupMenuControl>(QStringLiteral("cmbPop"), 165, 59, 261, 20);

    cmdCancel->Action.connect(this, &frmRemote::cmdCancel_Action);
    cmdSave->Action.connect(this, &frmRemote::cmdSave_Action);
    cmdRemove->Action.connect(this, &frmRemote::cmdRemove_Action);
    txtDavider->KeyDown.connect(this, &frmRemote::txtDavider_KeyDown);

    // The roster's students, sorted by their row text.
    cmbPop->deleteAllRows();
    GradebookContext &c = m_services.context();
    QStringList texts;
    for (const QString &id : c.rosterStudentIDs())
        texts << rowText(c.studentLastName(id), c.studentFirstName(id), id);
    // Comparing whole row texts orders by last name first; rows that compare equal keep their
    // roster order.
    std::stable_sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return fw::compare(a, b) < 0; });
    // The tag is compared whole, first character included, and regardless of case.
    const QString wanted = fw::upper(fw::trim(tag));
    for (const QString &text : texts) {
        const QStringList pieces = text.split(QLatin1Char(','));
        const QString rowTag = fw::trim(pieces.last());
        cmbPop->addRow(text, rowTag);
        // The row just added is the last one, hence listCount() - 1. A match here becomes
        // originalStudent below.
        if (wanted == fw::upper(rowTag))
            cmbPop->setListIndex(cmbPop->listCount() - 1);
    }
    // Drops the leading mark: "#1A2B" shows as "1A2B".
    lblDaviderId->setText(tag.mid(1));
    originalRemote = fw::trim(lblDaviderId->text());
    // An empty remote stays empty and is not passed to the normaliser; saveRegistration tests for
    // it.
    if (!originalRemote.isEmpty())
        originalRemote = DaviderChecksum::normalisedRemoteID(originalRemote);
    // Taken before the teacher can choose another row, so saveRegistration can tell a changed
    // assignment from an untouched one.
    originalStudent = cmbPop->listIndex() >= 0 ? fw::trim(cmbPop->rowTag(cmbPop->listIndex())) : QString();
}

void frmRemote::cvsBorder_Paint(Graphics &g, Canvas &canvas)
{
    g.setForeColor(Resources::ThemeColour(QString(), QStringLiteral("ControlBorder")));
    g.drawRoundRect(0, 0, canvas.width(), canvas.height(), 8, 8);
}

// Empty when no row is chosen; the callers treat that as no student.
QString frmRemote::chosenStudent() const
{
    const int i = cmbPop->listIndex();
    return i >= 0 ? fw::trim(cmbPop->rowTag(i)) : QString();
}

void frmRemote::cmdCancel_Action() { clkClose0->push(); }

void frmRemote::cmdRemove_Action() { clkClose3->push(); }

void frmRemote::cmdSave_Action()
{
    // The hidden fields are refreshed from the visible controls first, replacing their starting
    // "A", because the check below reads txtStudent.
    txtDavider->setText(fw::trim(lblDaviderId->text()));
    txtStudent->setText(chosenStudent());
    if (fw::trim(txtStudent->text()).isEmpty()) {
        DialogUtils::ShowMessage(QStringLiteral("Invalid StudentID."), kTitle, this,
                                 QStringLiteral("Please select a student form the drop down and then try again."));
        cmbPop->setFocus();
        return;
    }
    clkClose1->push();
}

// Each early return leaves the window open with result untouched. Cancel (0) passes both branches
// and closes at once.
void frmRemote::clkClose_Action(int index)
{
    if (index == 1) {
        // Upper case and normalising come before the check, so the ID is judged, and quoted in the
        // message, in its normalised form.
        const QString remote = DaviderChecksum::normalisedRemoteID(fw::upper(fw::trim(lblDaviderId->text())));
        if (!DaviderChecksum::isValidRemoteID(remote)) {
            DialogUtils::FMsgBox(QStringLiteral("'") + remote + QStringLiteral("' is not a valid Remote ID\n\n")
                                 + QStringLiteral("Please check ID on remote and try again, or cancel."));
            return;
        }
        // The chosen row's tag is the student ID, as the write takes it: a last name with a
        // comma in it does not move the ID to another field.
        const QString student = chosenStudent();
        const QStringList &ids = m_services.context().rosterStudentIDs();
        if (!std::any_of(ids.begin(), ids.end(), [&](const QString &id) { return fw::equals(id, student); })) {
            DialogUtils::FMsgBox(QStringLiteral("'") + student + QStringLiteral("' is not in your roster\n\n")
                                 + QStringLiteral("Please check the student ID and try again, or cancel."));
            return;
        }
        // The registration is written before the window closes: one that could not be written
        // keeps the window open with the teacher's choice.
        m_saved = saveRegistration();
        // Only Failed keeps the window open; Unchanged, Declined and Written all go on to close.
        if (m_saved == Saved::Failed)
            return;
    } else if (index == 3) {
        const QString warning = QStringLiteral(
            "You are about to delete all of the voting data for the selected clicker ID(s). This data includes the votes "
            "recorded while the clicker was loaned to a student. It will be permanently deleted and cannot be retrieved. "
            "Please make sure that these clickers were never loaned to any student and that all of your students are "
            "registered before proceeding.");
        // Only the answer 1 goes on. Nothing is deleted yet: Event_Close does that once the window
        // closes.
        if (DialogUtils::ShowMessageResult(QStringLiteral("Confirm Delete."), kTitle, this, warning, QStringLiteral("No"), QStringLiteral("Yes"), 3, QString(), QString())
            != 1)
            return;
    }
    // Set before close(), so that code run by the closing finds the button that caused it.
    result = index;
    close();
}

// Writes the registration table first and touches the sessions only after that succeeded, so a
// failed table write leaves the loans as they were. Unchanged and Declined return before anything
// is altered.
frmRemote::Saved frmRemote::saveRegistration()
{
    Sessions &sessions = *m_services.sessions;
    RemoteTranslation &table = *m_services.table;
    const QString shown = fw::trim(lblDaviderId->text());
    const QString remote = shown.isEmpty() ? QString() : DaviderChecksum::normalisedRemoteID(shown);
    const QString student = chosenStudent();
    if (fw::equals(student, originalStudent))
        return Saved::Unchanged;
    const QString already = table.remoteForStudent(student);
    // A student who already has a remote gets a second one only with the teacher's consent;
    // cancelling gives Declined, which still closes the window.
    if (!already.isEmpty() && !remote.isEmpty()) {
        const QString question = student + QStringLiteral(" is already registered with remote ") + already
                                 + QStringLiteral("\n\nDo you want to add this remote too, so that the student may use either?\n")
                                 + QStringLiteral("Note: Using both remotes in a single session could lead to scoring inconsistencies.");
        if (DialogUtils::AnsweredCancel(question, this))
            return Saved::Declined;
    }
    // The table holds the registration only once the file does.
    const RemoteTranslation::Snapshot before = table.snapshot();
    // With a known original student, the registration moves from that ID to the new one. Otherwise
    // the remote is given its student: originalRemote "1A2B" and choice "1042" call
    // updateRemote("1A2B", "1042").
    if (!originalStudent.isEmpty())
        table.changeStudentID(originalStudent, student);
    else if (!originalRemote.isEmpty())
        table.updateRemote(originalRemote, student);
    if (!m_services.saveTable(before))
        return Saved::Failed;
    // Without an original student there is no earlier ID in the sessions to replace, so they are
    // neither changed nor saved here.
    if (!originalStudent.isEmpty()) {
        sessions.changeStudentID(originalStudent, student);
        // Loans move in every session or in none: this save offers no cancel.
        sessions.save(false);
    }
    return Saved::Written;
}

// Returns true for a printable key that is not hexadecimal, such as "G". Control characters like
// Backspace (8), Delete (127) and an empty key (taken as 0) give false before the hex test.
bool frmRemote::txtDavider_KeyDown(const QString &key)
{
    const int code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (code < 32 || code == 127)
        return false;
    return !MoreStringStuff::isHex(key);
}

void frmRemote::Close()
{
    Event_Close();
}

// Finishes what the closing button began, at most once: m_applied stops a second pass. Cancel
// leaves before the flag is set and reloads nothing.
void frmRemote::Event_Close()
{
    if (m_applied || clickedCancel())
        return;
    m_applied = true;
    Sessions &sessions = *m_services.sessions;
    // Cleared first, so an abort left from earlier work does not carry over into the removal or
    // reload.
    m_services.context().abortProcess = false;
    if (clickedRemoveRemote()) {
        const QString shown = fw::trim(lblDaviderId->text());
        // The normalised remote is passed with an empty student, so the removal is addressed by
        // remote alone.
        sessions.remove(shown.isEmpty() ? QString() : DaviderChecksum::normalisedRemoteID(shown), QString());
        sessions.save();
    } else if (m_saved == Saved::Declined) {
        return;
    }
    // Reached after a removal, a written save and an unchanged one; a declined save has already
    // returned. The reload comes before the refill, so the grid is rebuilt from the new state.
    sessions.forceReload();
    m_services.refill();
}

} // namespace gradebook
