/*
 * Shows the session chooser of the export: one list row per session, a check box in column 0, and
 * an extra output option. Open() fills the list from sideServices().sessions and stores each
 * Lecture pointer as its row's tag. The export button turns the rows back into ChooserRow values
 * and gives them to sideServices().handleExport after the window has closed itself. The file-level
 * pointer g_open tracks the current chooser, and accessor() replaces it once that window is
 * closed.
 */
#include "gradebook/sidewindows/winChooseSession.h"

#include "gradebook/sidewindows/SideServices.h"

#include "gradebook/course/Sessions.h"

#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"

#include <QPointer>

using namespace fw::ui;

namespace gradebook {

namespace {
// A QPointer becomes null by itself when the window object is destroyed. A window can also be
// closed but not yet deleted, so both accessor() and existing() test for null and for isClosed().
QPointer<winChooseSession> g_open;
}

winChooseSession::winChooseSession() : Window(FrameKind::MovableModal, 425, 372 + MenuBar::barHeight())
{
    setTitle(QStringLiteral("Export Session Data"));
    setCloseBox(false);
    setResizable(false);
    setZoomBox(false);
    // The layout is written as if the window had no menu bar; y shifts every control down by the
    // bar's height, and the constructor adds the same height to the window.
    const int y = MenuBar::barHeight();
    if (MenuBar::current())
        MenuBar::current()->attach(this);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, y + 14, 267, 20);
    StaticText1->setText(QStringLiteral("Step 1: Select the sessions(s) to export."));
    StaticText1->setBold(true);
    lstSessions = add<ListBox>(QStringLiteral("lstSessions"), 20, y + 46, 385, 157);
    lstSessions->setScrollBars(false, true);
    cmdSelectAll = add<BevelButton>(QStringLiteral("cmdSelectAll"), 20, y + 215, 103, 22);
    cmdSelectAll->setCaption(QStringLiteral("Select All"));
    cmdDeselectAll = add<BevelButton>(QStringLiteral("cmdDeselectAll"), 135, y + 215, 103, 22);
    cmdDeselectAll->setCaption(QStringLiteral("Deselect All"));
    // Without a focus policy the two buttons do not take the keyboard focus when clicked.
    for (BevelButton *b : {cmdSelectAll, cmdDeselectAll})
        b->widget()->setFocusPolicy(Qt::NoFocus);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, y + 259, 267, 20);
    StaticText2->setText(QStringLiteral("Step 2: Select optional output."));
    StaticText2->setBold(true);
    chkSapling = add<CheckBox>(QStringLiteral("chkSapling"), 20, y + 282, 405, 20);
    chkSapling->setCaption(QStringLiteral("Include an additional exported file for Sapling Learning"));
    add<Separator>(QStringLiteral("Separator1"), 0, y + 314, 425, 9);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, y + 335, 22, 22);
    wireHelpCanvas(Canvas1, helpTopic, true);
    cmdExport = add<PushButton>(QStringLiteral("cmdExport"), 233, y + 332, 80, 20);
    cmdExport->setCaption(QStringLiteral("Next"));
    cmdExport->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 325, y + 332, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));

    lstSessions->CellBackgroundPaint.connect(this, &winChooseSession::lstSessions_CellBackgroundPaint);
    cmdSelectAll->Action.connect(this, &winChooseSession::cmdSelectAll_Action);
    cmdDeselectAll->Action.connect(this, &winChooseSession::cmdDeselectAll_Action);
    cmdExport->Action.connect(this, &winChooseSession::cmdExport_Action);
    cmdCancel->Action.connect(this, &winChooseSession::cmdCancel_Action);
}

winChooseSession &winChooseSession::accessor()
{
    if (!g_open || g_open->isClosed())
        g_open = Window::createReleased<winChooseSession>();
    return *g_open;
}

winChooseSession *winChooseSession::existing() { return g_open && !g_open->isClosed() ? g_open.data() : nullptr; }

void winChooseSession::Open()
{
    lstSessions->setHeading(0, QStringLiteral("Session Title"));
    lstSessions->setColumnType(0, ListBox::CellType::CheckBox);
    if (Sessions *sessions = sideServices().sessions) {
        // A null session is skipped, so a row number need not equal the session index. With
        // sessions 0, 1 and 2 where 1 is null, session 2 lands in row 1; code that needs the
        // lecture must go through the row tag.
        for (int i = 0; i < sessions->sessionCount(true); ++i) {
            Lecture *lecture = sessions->session(i);
            if (!lecture)
                continue;
            lstSessions->addRow(fw::trim(sessions->displayName(*lecture, false)));
            // The row just added is the last one, hence listCount() - 1. The tag must hold exactly
            // a Lecture *, because cmdExport_Action casts it back to that type.
            lstSessions->setRowTag(lstSessions->listCount() - 1, std::any(lecture));
        }
    }
    // Without a cmsType callback the type counts as 0, which gives the caption "Next".
    const int type = sideServices().cmsType ? sideServices().cmsType() : 0;
    cmdExport->setCaption(type != 0 ? QStringLiteral("Export") : QStringLiteral("Next"));
    modGraphics::MoveToCenter(*this);
}

bool winChooseSession::lstSessions_CellBackgroundPaint(Graphics &g, int row, int column)
{
    return modGraphics::listCellBackgroundPaint(*lstSessions, g, row, column, modGraphics::SelectedRow::Plain);
}

void winChooseSession::cmdSelectAll_Action()
{
    for (int row = 0; row < lstSessions->listCount(); ++row)
        lstSessions->setCellCheck(row, 0, true);
}

void winChooseSession::cmdDeselectAll_Action()
{
    for (int row = 0; row < lstSessions->listCount(); ++row)
        lstSessions->setCellCheck(row, 0, false);
}

void winChooseSession::cmdExport_Action()
{
    bool any = false;
    // The loop ends at the first ticked row, since one is enough to go on.
    for (int row = 0; row < lstSessions->listCount() && !any; ++row)
        any = lstSessions->cellCheck(row, 0);
    if (!any) {
        plainMessage(QStringLiteral("No session selected to export"), this);
        return;
    }
    // What HandleExport reads, read before the chooser closes.
    std::vector<ChooserRow> rows;
    // Every row is passed on in list order, ticked or not; the flag in each ChooserRow tells them
    // apart.
    for (int row = 0; row < lstSessions->listCount(); ++row) {
        const std::any tag = lstSessions->rowTag(row);
        // The pointer form of any_cast gives null for an empty or differently typed tag instead of
        // throwing, and such a row is passed on with a null lecture.
        Lecture *const *lecture = std::any_cast<Lecture *>(&tag);
        rows.push_back({lstSessions->cellCheck(row, 0), lecture ? *lecture : nullptr});
    }
    const bool sapling = chkSapling->value();
    // This window may be closed (and a new chooser opened by Back) while the export runs; it is
    // deleted only after this handler has returned.
    close();
    if (sideServices().handleExport)
        sideServices().handleExport(rows, sapling);
}

void winChooseSession::cmdCancel_Action() { close(); }

bool winChooseSession::KeyDown(const QString &key)
{
    if (isHelpKey(key))
        modHelp::showHelp(helpTopic);
    return false;
}

} // namespace gradebook
