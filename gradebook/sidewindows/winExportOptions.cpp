/*
 * Asks which student fields the reports should show and writes the answer straight into the
 * Reports_General object given to the constructor. The check boxes hold the pending choice; the
 * report flags change only in cmdOK_Action, after at least one box is found ticked. Two flags
 * describe the outcome: m_accepted is private and marks a valid OK, while clickedCancel is what
 * the opener reads after the window has closed.
 */
#include "gradebook/sidewindows/winExportOptions.h"

#include "gradebook/sidewindows/SideServices.h"

#include "gradebook/reports/Reports_General.h"

#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"

using namespace fw::ui;

namespace gradebook {

// Only a reference to reports is kept, so that object must outlive the window.
winExportOptions::winExportOptions(Reports_General &reports) : Window(FrameKind::MovableModal, 436, 219), m_reports(reports)
{
    setTitle(QStringLiteral("Report Settings"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    lblMsg = add<Label>(QStringLiteral("lblMsg"), 20, 14, 396, 19);
    lblMsg->setText(QStringLiteral("Select the student information to be included in the reports."));
    const auto box = [this](const char *name, const char *caption, int top, bool ticked) {
        auto *c = add<CheckBox>(QString::fromLatin1(name), 20, top, 100, 20);
        c->setCaption(QString::fromLatin1(caption));
        c->setValue(ticked);
        return c;
    };
    chkLastName = box("chkLastName", "Last Name", 45, false);
    chkFirstName = box("chkFirstName", "First Name", 71, false);
    // Student ID is the one box ticked at the start, so OK works without any change.
    chkStudentID = box("chkStudentID", "Student ID", 96, true);
    chkRemoteID = box("chkRemoteID", "Remote ID", 122, false);
    add<Separator>(QStringLiteral("Separator1"), 0, 154, 436, 8);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 178, 22, 22);
    Canvas1->setLocks(true, false, false, true);
    wireHelpCanvas(Canvas1, helpTopic, true);
    cmdSelectAll = add<PushButton>(QStringLiteral("cmdSelectAll"), 65, 179, 95, 20);
    cmdSelectAll->setCaption(QStringLiteral("Select All"));
    cmdOK = add<PushButton>(QStringLiteral("cmdOK"), 244, 179, 80, 20);
    cmdOK->setCaption(QStringLiteral("OK"));
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 336, 179, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdSelectAll->Action.connect(this, &winExportOptions::cmdSelectAll_Action);
    cmdOK->Action.connect(this, &winExportOptions::cmdOK_Action);
    cmdCancel->Action.connect(this, &winExportOptions::cmdCancel_Action);
}

void winExportOptions::cmdOK_Action()
{
    // The test comes before the first assignment, so a refused OK leaves the report flags
    // untouched and the window open.
    if (!chkLastName->value() && !chkFirstName->value() && !chkStudentID->value() && !chkRemoteID->value()) {
        plainMessage(QStringLiteral("Please select the student information to include on your report."), this);
        return;
    }
    m_reports.blnLastName = chkLastName->value();
    m_reports.blnFirstName = chkFirstName->value();
    m_reports.blnStudentID = chkStudentID->value();
    m_reports.blnRemoteID = chkRemoteID->value();
    clickedCancel = false;
    // Must be set before close(): Close() treats a window without this mark as cancelled and would
    // set clickedCancel back to true.
    m_accepted = true;
    close();
}

void winExportOptions::cmdCancel_Action()
{
    clickedCancel = true;
    close();
}

void winExportOptions::cmdSelectAll_Action()
{
    // The button's own caption is the toggle's state: "Select All" becomes "SELECT ALL" and
    // matches, while "Unselect All" takes the other branch. Boxes ticked by hand do not change the
    // caption, and a translated caption would never match.
    if (fw::upper(fw::trim(cmdSelectAll->caption())) == QLatin1String("SELECT ALL")) {
        cmdSelectAll->setCaption(QStringLiteral("Unselect All"));
        for (CheckBox *c : {chkLastName, chkFirstName, chkStudentID, chkRemoteID})
            c->setValue(true);
    } else {
        cmdSelectAll->setCaption(QStringLiteral("Select All"));
        chkLastName->setValue(false);
        chkFirstName->setValue(false);
        chkRemoteID->setValue(false);
        // Unselecting returns to the opening state instead of clearing all four boxes; Student ID
        // stays ticked, so OK still finds a choice.
        chkStudentID->setValue(true);
    }
}

void winExportOptions::Open() { modGraphics::MoveToCenter(*this); }

void winExportOptions::Close()
{
    // Closed by anything but OK (the window manager has no close box to respect): no choice.
    if (!m_accepted)
        clickedCancel = true;
}

bool winExportOptions::KeyDown(const QString &key)
{
    if (isHelpKey(key))
        modHelp::showHelp(helpTopic);
    return false;
}

} // namespace gradebook
