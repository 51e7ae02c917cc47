/*
 * Collects which student, session and aggregate columns an export should contain.
 * runExportOptions() shows the dialog modally, reads the check boxes into an ExportChoices value
 * and returns it, or returns nothing when the dialog was cancelled. Export only hides the window,
 * so the boxes can still be read; Cancel and Back close it and set clickedCancel. Back also opens
 * a new run of the session chooser from within its own handler.
 */
#include "gradebook/sidewindows/winNewExportOptions.h"

#include "common/ui/HelpLinks.h"

#include "gradebook/sidewindows/SideServices.h"
#include "gradebook/sidewindows/winChooseSession.h"

#include "common/ui/DialogUtils.h"
#include "common/ui/HelpButton.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"

using namespace fw::ui;

namespace gradebook {

winNewExportOptions::winNewExportOptions() : Window(FrameKind::MovableModal, 425, 524 + MenuBar::barHeight())
{
    setTitle(QStringLiteral("Export Session Data"));
    const int y = MenuBar::barHeight();
    if (MenuBar::current())
        MenuBar::current()->attach(this);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, y + 14, 224, 20);
    StaticText1->setText(QStringLiteral("Step 3: Select the data to export."));
    StaticText1->setBold(true);
    // Tops are given without the menu bar, and y is added here. GroupBox1 at 38 with height 126
    // spans 38 to 164 and so encloses its boxes, the last of which runs from 138 to 158.
    const auto group = [this, y](const char *name, const char *caption, int top, int height) {
        auto *g = add<GroupBox>(QString::fromLatin1(name), 32, y + top, 373, height);
        g->setCaption(QString::fromLatin1(caption));
        return g;
    };
    const auto box = [this, y](GroupBox *g, const char *name, const char *caption, int top, int width, bool ticked) {
        auto *c = add<CheckBox>(QString::fromLatin1(name), 44, y + top, width, 20);
        c->setCaption(QString::fromLatin1(caption));
        c->setValue(ticked);
        // The box belongs to the group, yet its position is counted from the window, not from the
        // group: left edge 44 against the group's 32.
        c->setContainer(g);
        return c;
    };
    GroupBox1 = group("GroupBox1", "Student Data", 38, 126);
    chkFirstName = box(GroupBox1, "chkFirstName", "First name", 63, 88, false);
    chkLastName = box(GroupBox1, "chkLastName", "Last name", 87, 88, false);
    // Student ID and the two totals are the only boxes ticked at the start, which is enough to
    // pass both checks in CmdExport_Action.
    chkStudentID = box(GroupBox1, "chkStudentID", "Student ID", 113, 88, true);
    chkRemoteId = box(GroupBox1, "chkRemoteId", "Remote ID", 138, 88, false);
    GroupBox2 = group("GroupBox2", "Session Data", 176, 111);
    chkPerfPoints = box(GroupBox2, "chkPerfPoints", "Performance points", 210, 157, false);
    chkPartPoints = box(GroupBox2, "chkPartPoints", "Participation points", 233, 157, false);
    chkTotal = box(GroupBox2, "chkTotal", "Total", 257, 63, true);
    GroupBox3 = group("GroupBox3", "Aggregate Data", 299, 116);
    chkAggPerfPoints = box(GroupBox3, "chkAggPerfPoints", "Performance points", 330, 151, false);
    chkAggPartPoints = box(GroupBox3, "chkAggPartPoints", "Participation points", 356, 151, false);
    chkAggTotal = box(GroupBox3, "chkAggTotal", "Total", 382, 54, true);
    cmdSelectAll = add<BevelButton>(QStringLiteral("cmdSelectAll"), 32, y + 427, 103, 22);
    cmdSelectAll->setCaption(QStringLiteral("Select All"));
    cmdDeselectAll = add<BevelButton>(QStringLiteral("cmdDeselectAll"), 147, y + 427, 103, 22);
    cmdDeselectAll->setCaption(QStringLiteral("Deselect All"));
    add<Separator>(QStringLiteral("Separator4"), 0, y + 461, 425, 12);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, y + 482, 22, 22);
    Canvas1->setLocks(true, false, false, true);
    wireHelpCanvas(Canvas1, helpTopic, false);
    cmdBack = add<PushButton>(QStringLiteral("cmdBack"), 141, y + 485, 80, 20);
    cmdBack->setCaption(QStringLiteral("Back"));
    CmdExport = add<PushButton>(QStringLiteral("CmdExport"), 233, y + 483, 80, 20);
    CmdExport->setCaption(QStringLiteral("Export"));
    CmdExport->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 325, y + 483, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true); // Escape cancels; Back asks for a deliberate press
    for (PushButton *b : {cmdBack, CmdExport, cmdCancel})
        b->setLocks(false, false, true, true);
    // Placed at 440, beyond the window's width of 425, and hidden. It serves as the target that
    // the mnuRef handler pushes to show the help.
    Canvas213 = add<HelpButton>(QStringLiteral("Canvas213"), 440, y + 482, 24, 26);
    Canvas213->setVisible(false);

    cmdSelectAll->Action.connect(this, &winNewExportOptions::cmdSelectAll_Action);
    cmdDeselectAll->Action.connect(this, &winNewExportOptions::cmdDeselectAll_Action);
    CmdExport->Action.connect(this, &winNewExportOptions::CmdExport_Action);
    cmdCancel->Action.connect(this, &winNewExportOptions::cmdCancel_Action);
    cmdBack->Action.connect(this, &winNewExportOptions::cmdBack_Action);
    Canvas213->Action = [] { modHelp::showHelp(helpTopic); };

    onMenu(QStringLiteral("mnuRef"), [this] {
        Canvas213->push();
        return true;
    });
    HelpLinks::handleGuideItems(
        *this, {QStringLiteral("mnuUserGuide"), QStringLiteral("mnuOnlineSuport")},
        [](const QString &keyword) {
            if (sideServices().launchDoc)
                sideServices().launchDoc(keyword);
        });
}

// Reads the boxes as they are now and checks nothing; the minimum selection is enforced in
// CmdExport_Action. A new check box has to be added here as well as to the two select handlers.
ExportChoices winNewExportOptions::choices() const
{
    ExportChoices c;
    c.lastName = chkLastName->value();
    c.firstName = chkFirstName->value();
    c.studentID = chkStudentID->value();
    c.remoteID = chkRemoteId->value();
    c.aggPerformance = chkAggPerfPoints->value();
    c.aggParticipation = chkAggPartPoints->value();
    c.aggTotal = chkAggTotal->value();
    c.performance = chkPerfPoints->value();
    c.participation = chkPartPoints->value();
    c.total = chkTotal->value();
    return c;
}

void winNewExportOptions::cmdSelectAll_Action()
{
    for (CheckBox *c : {chkFirstName, chkLastName, chkStudentID, chkRemoteId, chkPerfPoints, chkPartPoints, chkTotal,
                        chkAggPerfPoints, chkAggPartPoints, chkAggTotal})
        c->setValue(true);
}

// Returns to the opening state rather than clearing everything. The three boxes set last keep one
// student field and one session field ticked, so Export remains possible.
void winNewExportOptions::cmdDeselectAll_Action()
{
    for (CheckBox *c : {chkFirstName, chkLastName, chkRemoteId, chkPerfPoints, chkPartPoints, chkAggPerfPoints,
                        chkAggPartPoints})
        c->setValue(false);
    for (CheckBox *c : {chkStudentID, chkTotal, chkAggTotal})
        c->setValue(true);
}

void winNewExportOptions::CmdExport_Action()
{
    // Student data is checked before session data, and one problem is reported per press. With
    // both groups empty, the first press ticks Student ID, the second ticks Total and the third
    // exports. Aggregate data is not checked and may be left out entirely.
    if (!chkFirstName->value() && !chkLastName->value() && !chkStudentID->value() && !chkRemoteId->value()) {
        DialogUtils::ShowMessage(QStringLiteral("No student data selected."), QStringLiteral("Select Export Options"), this,
                                 QStringLiteral("Select at least one Student Data option before exporting your report."));
        chkStudentID->setValue(true);
        return;
    }
    if (!chkPerfPoints->value() && !chkPartPoints->value() && !chkTotal->value()) {
        DialogUtils::ShowMessage(QStringLiteral("No session data selected."), QStringLiteral("Select Export Options"), this,
                                 QStringLiteral("Select at least one Session Data option before exporting your report."));
        chkTotal->setValue(true);
        return;
    }
    clickedCancel = false;
    // Marks the choice as made, so that the close() in runExportOptions() does not count as a
    // cancel in Close().
    m_exported = true;
    // Hiding ends the modal run but keeps the window open, leaving the closing to
    // runExportOptions() after it has read the choices.
    hide();
}

void winNewExportOptions::cmdCancel_Action()
{
    clickedCancel = true;
    close();
}

void winNewExportOptions::cmdBack_Action()
{
    // For the waiting runExportOptions(), going back is a cancel, so the export that opened this
    // dialog ends without a result.
    clickedCancel = true;
    close();
    // A chooser that closed itself to start the export is not reused: accessor() makes a new one,
    // and the session ticks have to be set again. It runs modally inside this handler, so the
    // first runExportOptions() call returns only after the new chooser is done.
    winChooseSession::accessor().showModal();
}

void winNewExportOptions::Open() { modGraphics::MoveToCenter(*this); }

void winNewExportOptions::Close()
{
    // Covers a close that went through none of the buttons, such as one by the window manager.
    if (!m_exported)
        clickedCancel = true;
}

bool winNewExportOptions::KeyDown(const QString &key)
{
    if (isHelpKey(key))
        modHelp::showHelp(helpTopic);
    return false;
}

std::optional<ExportChoices> runExportOptions()
{
    auto dialog = Window::create<winNewExportOptions>();
    dialog->showModal();
    std::optional<ExportChoices> result;
    // The choices are copied out before the dialog is closed. The result stays empty after Cancel,
    // Back or any other close without Export.
    if (!dialog->clickedCancel)
        result = dialog->choices();
    if (!dialog->isClosed())
        dialog->close();
    return result;
}

} // namespace gradebook
