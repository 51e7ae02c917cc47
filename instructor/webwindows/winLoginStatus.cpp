/*
 * Keeps at most one open status window and shows it modally for the command bar. instance() is the
 * way in: it reuses the window that g_open points to or creates one that deletes itself after
 * closing. Open() then lays out the empty table, so the columns are set up for each new window.
 */
#include "instructor/webwindows/winLoginStatus.h"

#include "framework/ui/Controls.h"

#include <QPointer>

using namespace fw::ui;

namespace {
// A QPointer becomes null when its object is destroyed, so this one cannot dangle after the window
// has deleted itself.
QPointer<winLoginStatus> g_open;
} // namespace

winLoginStatus *winLoginStatus::existing() { return g_open.data(); }

winLoginStatus *winLoginStatus::instance()
{
    // A closed window may still exist until its deletion. It is passed over here, and g_open then
    // moves on to the new one.
    if (winLoginStatus *open = existing(); open && !open->isClosed())
        return open;
    auto *w = Window::createReleased<winLoginStatus>();
    g_open = w;
    return w;
}

void winLoginStatus::showFromBar(bool &bringToFront)
{
    // The flag stays false for as long as showModal() runs, and is set to true afterwards whatever
    // it was before. The window may be gone by then, so nothing after the call touches it.
    bringToFront = false;
    QPointer<winLoginStatus> w = instance();
    if (w && !w->isClosed())
        w->showModal();
    bringToFront = true;
}

winLoginStatus::winLoginStatus() : Window(FrameKind::Document, 504, 258), tmrLoginStatus(fw::Timer::Mode::Multiple, 1000)
{
    setTitle(QStringLiteral("Student Login Status"));
    setMinimumSize(64, 64);
    setBackColor(QColor(255, 255, 255));
    setHasBackColor(true);
    setCloseBox(true);
    setMinimizeBox(true);
    setZoomBox(true);
    setResizable(true);
    lstLoginStatus = add<ListBox>(QStringLiteral("lstLoginStatus"), 20, 14, 464, 189);
    lstLoginStatus->setLocks(true, true, true, true);
    cmdClose = add<PushButton>(QStringLiteral("cmdClose"), 404, 222, 80, 23);
    cmdClose->setCaption(QStringLiteral("Close"));
    cmdClose->setLocks(false, false, true, true);
    cmdClose->Action = [this] { cmdClose_Action(); };
    thLoginStatus.setPriority(5);
}

winLoginStatus::~winLoginStatus() = default;

void winLoginStatus::Open()
{
    // One heading for each of the seven columns. The loops below run to a literal 7, so this
    // array, the column count and the width list have to change together.
    static const char *const headings[] = {"SrNo", "First Name", "Middle Name", "Last Name", "Status", "Login Date \\ Time",
                                           "Logout Date \\ Time"};
    lstLoginStatus->deleteAllRows();
    lstLoginStatus->setHasHeading(true);
    lstLoginStatus->setColumnCount(7);
    lstLoginStatus->setColumnWidths(QStringLiteral("20%,40%,40%,40%,40%,40%,40%"));
    for (int c = 0; c < 7; ++c)
        lstLoginStatus->setHeading(c, QString::fromLatin1(headings[c]));
    for (int c = 0; c < 7; ++c)
        lstLoginStatus->setColumnType(c, ListBox::CellType::Normal);
    lstLoginStatus->setScrollBars(true, true);
    for (int c = 0; c < 7; ++c)
        lstLoginStatus->setColumnResizable(c, true);
    lstLoginStatus->setGridLinesVertical(ListBox::GridLines::ThinDotted);
}

void winLoginStatus::cmdClose_Action() { close(); }
