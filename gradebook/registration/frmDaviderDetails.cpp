/*
 * Builds and fills the warning window about students with several remotes in one session. The
 * constructor lays out the fixed texts, the list and the button; fill() then supplies the headings
 * and rows, and Open() centres the window. It has to be filled separately, because the constructor
 * leaves the list without columns or rows. Nothing here changes a registration.
 */
#include "gradebook/registration/frmDaviderDetails.h"

#include "common/ui/modGraphics.h"
#include "gradebook/registration/RegistrationServices.h"


using namespace fw::ui;

namespace gradebook {

// Needs no window, being static. An empty address selects the sentence that names none, so the
// text does not end in "at ." with a gap.
QString frmDaviderDetails::adviceText(const QString &supportEmail)
{
    const QString cr = QStringLiteral("\r");
    QString text = QStringLiteral("Often, this occurs when a student is inadvertently registered to the wrong clicker.") + cr + cr
                   + QStringLiteral("To resolve this problem,") + cr
                   + QStringLiteral("1. Find the student from the main view of Scorva.") + cr
                   + QStringLiteral("2. Select the student's name to see all remotes registered to that student.") + cr
                   + QStringLiteral("3. Confirm the correct ID with the student and remove the incorrect remote ID.") + cr + cr;
    text += supportEmail.isEmpty() ? QStringLiteral("If you have questions, please contact technical support.")
                                   : QStringLiteral("If you have questions, please contact technical support at ") + supportEmail
                                         + QStringLiteral(".");
    return text;
}

// Positions are fixed for a 649 by 441 frame, which is why resizing is off: the list (20 + 611)
// and the button (537 + 94) both end at 631. Moving or widening one means adjusting the other.
frmDaviderDetails::frmDaviderDetails(const QString &supportEmail) : Window(FrameKind::MovableModal, 649, 441)
{
    setTitle(QStringLiteral("Duplicate Davider Warning"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 19, 57, 617, 145);
    StaticText1->setMultiline(true);
    StaticText1->setText(adviceText(supportEmail));
    lstDaviders = add<ListBox>(QStringLiteral("lstDaviders"), 20, 223, 611, 177);
    CmdClose = add<PushButton>(QStringLiteral("CmdClose"), 537, 406, 94, 24);
    CmdClose->setCaption(QStringLiteral("Close"));
    CmdClose->setDefault(true);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, 14, 615, 38);
    StaticText2->setMultiline(true);
    StaticText2->setBold(true);
    StaticText2->setText(QStringLiteral("Warning! The student(s) below appear to be registered to multiple remotes used in the "
                                        "following session (also listed). \n"));
    CmdClose->Action.connect(this, &frmDaviderDetails::CmdClose_Action);
}

void frmDaviderDetails::fill(const std::vector<DuplicateRemoteRow> &rows)
{
    // Old rows go first, so a second call replaces the list instead of lengthening it.
    lstDaviders->deleteAllRows();
    lstDaviders->setHasHeading(true);
    // The column count, the three widths, the headings, the loop below and the order of the cells
    // must change together.
    lstDaviders->setColumnCount(3);
    lstDaviders->setColumnWidths(QStringLiteral("20%,40%,40%"));
    lstDaviders->setHeading(0, QStringLiteral("Student Id"));
    lstDaviders->setHeading(1, QStringLiteral("Davider Id"));
    lstDaviders->setHeading(2, QStringLiteral("Session Name"));
    lstDaviders->setScrollBars(true, true);
    for (int c = 0; c < 3; ++c)
        lstDaviders->setColumnResizable(c, true);
    // Each row's cells follow the headings: student, remotes, session name. The list receives them
    // in one call; with no rows only the headings remain.
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const DuplicateRemoteRow &r : rows)
        cells.push_back({r.student, r.remotes, r.sessionName});
    lstDaviders->setRows(cells);
}

void frmDaviderDetails::Open()
{
    modGraphics::MoveToCenter(*this);
}

} // namespace gradebook
