/*
 * Shows the class as two lists side by side over one grid model: lstFix displays the student
 * columns and lstGrade the session columns, and both are sorted and scrolled together. FillData
 * builds the model and fillLists copies it into both lists; header presses sort the model and
 * refill them. Work outside the window goes through optional callbacks in m_services, and many
 * commands tell the user when theirs is unset. Timers complete the start-up and watch for signals,
 * while marker files pass requests to the sync program. The blnUpdating flag keeps selection
 * handling and reloads quiet during a rebuild.
 */
#include "gradebook/summary/winNewSummary.h"
#include "gradebook/widgets/SmartSplitter.h"

#include "common/ui/HelpLinks.h"

#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/Sessions.h"
#include "gradebook/reports/Reports_General.h"

#include "common/roster/StudentRoster.h"
#include "common/session/Lecture.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/winProgress.h"

#include "framework/core/Text.h"
#include "framework/io/Markers.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Picture.h"

#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace gradebook {

namespace {

const QColor kOddRow(239, 243, 245);
const QColor kHighlight(183, 219, 255);
// Text colour for "AB" grades and for students who have no remote.
const QColor kWarning(255, 50, 61);

// A toolbar picture: the resources' file when there is one, else drawn here.
fw::ui::Picture toolbarPicture(const QString &name, int w, int h)
{
    fw::ui::Picture file = fw::ui::Picture::named(name + QStringLiteral(".png"));
    if (!file.isNull())
        return file;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared first. A name that matches no branch
    // below therefore gives an empty transparent picture of the requested size.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(52, 101, 164);
    p.setPen(QPen(blue, 1.6));
    if (name == QLatin1String("user1")) {
        p.setBrush(QColor(114, 159, 207));
        p.drawEllipse(QRectF(w * 0.32, h * 0.1, w * 0.36, h * 0.36));
        // Qt counts these angles in sixteenths of a degree, so 180 * 16 is the upper half circle.
        // The rectangle reaches to 1.32 of the height, but its upper half ends at 0.92 and stays
        // inside the picture.
        p.drawChord(QRectF(w * 0.12, h * 0.52, w * 0.76, h * 0.8), 0, 180 * 16);
    } else if (name == QLatin1String("export1")) {
        p.drawRect(QRectF(w * 0.12, h * 0.3, w * 0.5, h * 0.58));
        p.setPen(QPen(QColor(78, 154, 6), 2.2));
        p.drawLine(QPointF(w * 0.4, h * 0.55), QPointF(w * 0.9, h * 0.2));
        p.drawLine(QPointF(w * 0.9, h * 0.2), QPointF(w * 0.62, h * 0.2));
        p.drawLine(QPointF(w * 0.9, h * 0.2), QPointF(w * 0.9, h * 0.46));
    } else if (name == QLatin1String("chart")) {
        p.setBrush(QColor(114, 159, 207));
        p.drawRect(QRectF(w * 0.12, h * 0.5, w * 0.2, h * 0.4));
        p.setBrush(QColor(239, 41, 41));
        p.drawRect(QRectF(w * 0.4, h * 0.2, w * 0.2, h * 0.7));
        p.setBrush(QColor(252, 175, 62));
        p.drawRect(QRectF(w * 0.68, h * 0.38, w * 0.2, h * 0.52));
    } else if (name == QLatin1String("view")) {
        p.setPen(QPen(blue, 2.2));
        p.drawEllipse(QRectF(w * 0.12, h * 0.12, w * 0.5, h * 0.5));
        p.drawLine(QPointF(w * 0.55, h * 0.55), QPointF(w * 0.88, h * 0.88));
    } else if (name == QLatin1String("help2_22")) {
        p.setBrush(blue);
        p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(h * 2 / 3);
        p.setFont(f);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("ScorvaLogo")) {
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0, QColor(32, 74, 135));
        g.setColorAt(1, QColor(114, 159, 207));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, h * 0.15, w, h * 0.7), 8, 8);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(int(h * 0.42));
        p.setFont(f);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("Scorva"));
    } else if (name == QLatin1String("arrow")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        QPainterPath path;
        path.moveTo(0, h * 0.25);
        path.lineTo(w, h * 0.25);
        path.lineTo(w / 2.0, h * 0.85);
        path.closeSubpath();
        p.drawPath(path);
    }
    // Painting has to be finished before the image is handed on.
    p.end();
    return fw::ui::Picture(image);
}

} // namespace

winNewSummary::winNewSummary(Sessions &sessions, Reports_General &reports, SummaryServices services)
    : Window(fw::ui::FrameKind::Document, 700, 500 + fw::ui::MenuBar::barHeight()), m_sessions(sessions), m_reports(reports),
      m_services(std::move(services))
{
    using namespace fw::ui;
    // Positions below are counted from the lower edge of the menu bar, so the layout keeps its own
    // coordinates whatever height the bar has.
    const int y = MenuBar::barHeight();
    // The smallest size equals the starting size, so locked controls are stretched but never
    // squeezed below their starting layout.
    setMinimumSize(700, 500 + y);
    setMaximumSize(32000, 32000);
    setZoomBox(false);
    setTitle(QStringLiteral("Scorva"));

    lstGrade = add<ListBox>(QStringLiteral("lstGrade"), 297, y + 122, 366, 277);
    // The locks are left, top, right and bottom. Held on all four sides, this list takes up extra
    // width; lstFix is not held on the right and grows in height alone.
    lstGrade->setLocks(true, true, true, true);
    Separator1 = add<Separator>(QStringLiteral("Separator1"), 0, y + 442, 700, 4);
    Separator1->setLocks(true, false, true, true);
    lblCourseName = add<Label>(QStringLiteral("lblCourseName"), 20, y + 42, 475, 26);
    lblCourseName->setText(QStringLiteral("American History-101-001"));
    lblCourseName->setTextSize(18);
    canLogo = add<Canvas>(QStringLiteral("canLogo"), 507, y + 14, 173, 60);
    canLogo->setLocks(false, true, true, false);
    canLogo->setBackdrop(toolbarPicture(QStringLiteral("ScorvaLogo"), 173, 60));
    cmdSync = add<PushButton>(QStringLiteral("cmdSync"), 583, y + 458, 80, 20);
    cmdSync->setCaption(QStringLiteral("Sync..."));
    cmdSync->setLocks(false, false, true, true);
    cmdQuit = add<PushButton>(QStringLiteral("cmdQuit"), 429, y + 515, 94, 20);
    cmdQuit->setCaption(QStringLiteral("Exit"));
    // Never shown to the user: CancelClose pushes it from code, so closing the window runs the
    // quit action.
    cmdQuit->setVisible(false);
    lblCMSType = add<Label>(QStringLiteral("lblCMSType"), 336, y + 410, 327, 20);
    // Stands until tmrGridHelp_Action asks the services for the real caption.
    lblCMSType->setText(QStringLiteral("Output formatted for: General"));
    lblCMSType->setAlignment(TextAlign::Right);
    lblCMSType->setLocks(false, false, true, true);
    lstFix = add<ListBox>(QStringLiteral("lstFix"), 20, y + 122, 270, 262);
    lstFix->setLocks(true, true, false, true);
    vScroll = add<ScrollBar>(QStringLiteral("vScroll"), 664, y + 122, 16, 277);
    vScroll->setLocks(false, true, true, true);
    vScroll->setMinimum(0);
    vScroll->setMaximum(100);
    vScroll->setLineStep(1);
    vScroll->setPageStep(20);
    vScroll->setLiveScroll(false);
    clkUnregistered = add<Canvas>(QStringLiteral("clkUnregistered"), 161, y + 86, 24, 24);
    clkUnregistered->setHelpTag(QStringLiteral("Unregistered Students & Remotes"));
    clkUnregistered->setBackdrop(toolbarPicture(QStringLiteral("user1"), 24, 24));
    lblAverage = add<Label>(QStringLiteral("lblAverage"), 20, y + 410, 304, 20);
    lblAverage->setText(QStringLiteral("Class Average: 12.00%"));
    lblAverage->setLocks(true, false, false, true);
    clkView = add<Canvas>(QStringLiteral("clkView"), 800, y + 86, 103, 35);
    clkView->setVisible(false);
    clkExport = add<Canvas>(QStringLiteral("clkExport"), 190, y + 86, 24, 24);
    clkExport->setHelpTag(QStringLiteral("Export"));
    clkExport->setBackdrop(toolbarPicture(QStringLiteral("export1"), 24, 24));
    clkReport = add<Canvas>(QStringLiteral("clkReport"), 224, y + 86, 24, 24);
    clkReport->setHelpTag(QStringLiteral("Reports"));
    clkReport->setBackdrop(toolbarPicture(QStringLiteral("chart"), 24, 24));
    clkSearch = add<Canvas>(QStringLiteral("clkSearch"), 256, y + 86, 24, 24);
    clkSearch->setHelpTag(QStringLiteral("Search"));
    clkSearch->setBackdrop(toolbarPicture(QStringLiteral("view"), 24, 24));
    lblSortOption = add<Label>(QStringLiteral("lblSortOption"), 23, y + 88, 91, 20);
    lblSortOption->setText(QStringLiteral("Student Name"));
    Separator2 = add<Separator>(QStringLiteral("Separator2"), 139, y + 86, 11, 24);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, y + 458, 22, 22);
    Canvas1->setLocks(true, false, false, true);
    Canvas1->setBackdrop(toolbarPicture(QStringLiteral("help2_22"), 22, 22));
    PopupArrow1 = add<Canvas>(QStringLiteral("PopupArrow1"), 120, y + 95, 10, 10);
    PopupArrow1->setBackdrop(toolbarPicture(QStringLiteral("arrow"), 10, 10));
    SmartSplitter1 = add<SmartSplitter>(QStringLiteral("SmartSplitter1"), 290, y + 122, 7, 277);
    SmartSplitter1->setLocks(true, true, false, true);
    SmartSplitter1->MinLimit = 50;
    SmartSplitter1->MinLimitOffset = 50;
    SmartSplitter1->StopAtMinOffset = true;
    SmartSplitter1->StopAtMaxOffset = true;

    // Both lists need the same row height and heading, or the two halves of a student's row would
    // not line up.
    for (ListBox *list : {lstFix, lstGrade}) {
        list->setRowHeight(24);
        list->setHasHeading(true);
        // Neither list has a vertical bar of its own, because the shared vScroll moves both.
        // lstGrade has the horizontal one for its sessions.
        list->setScrollBars(list == lstGrade, false);
        list->CellBackgroundPaint = [this, list](Graphics &g, int row, int column) {
            QColor fill = (row % 2 == 1) ? kOddRow : QColor(Qt::white);
            // The student list highlights the chosen row and the session list the chosen column. A
            // chosen column of -1 means none, hence the test for zero or above.
            if (list == lstFix && row == lstFix->listIndex())
                fill = kHighlight;
            if (list == lstGrade && intPaintThis_Column >= 0 && column == intPaintThis_Column)
                fill = kHighlight;
            g.setForeColor(fill);
            g.fillRect(0, 0, g.width(), g.height());
            return true;
        };
        list->CellTextPaint = [this, list](Graphics &g, int row, int column, int x, int yy) {
            const QString text = list->cell(row, column);
            QColor colour = Qt::black;
            // Session cells are tested for "AB", in any case and with spaces around it. The first
            // column is tested for a missing remote instead, and columns 1 and 2 stay black.
            if (list == lstGrade || column > 2) {
                if (fw::upper(fw::trim(text)) == QLatin1String("AB"))
                    colour = kWarning;
            } else if (column == 0) {
                // This form of any_cast throws when the tag is not a QString, so fillLists must
                // tag each row before the list is painted.
                const QString id = fw::trim(std::any_cast<QString>(list->rowTag(row)));
                if (text.startsWith(QLatin1Char('#')) || m_sessions.context().remoteForStudent(id).isEmpty())
                    colour = kWarning;
            }
            g.setForeColor(colour);
            g.drawString(list == lstGrade ? fw::trim(text) : text, x, yy);
            return true;
        };
        list->HeaderPressed = [this](int column) { return headerPressed(column); };
        list->MouseWheel = [this](int, int dy) { return listMouseWheel(dy); };
    }
    lstGrade->CellClick = [this](int row, int column, int, int) { return lstGrade_CellClick(row, column); };
    lstFix->CellClick = [this](int row, int column, int, int) { return lstFix_CellClick(row, column); };
    lstFix->Change = [this] { lstFix_Change(); };
    vScroll->ValueChanged = [this] { vScroll_ValueChanged(); };
    cmdSync->Action = [this] { cmdSync_Action(); };
    cmdQuit->Action = [this] {
        if (m_services.quit)
            m_services.quit();
    };

    // Toolbar: the pointing hand while over a button; a press runs its command.
    const auto toolbar = [this](Canvas *button, QString *status, std::function<void()> press) {
        button->MouseEnter = [this, button, status] {
            *status = QStringLiteral("Hover");
            if (button != clkView)
                button->setMouseCursor(MouseCursor::Finger);
            button->invalidate();
        };
        button->MouseExit = [this, button, status] {
            *status = QStringLiteral("Up");
            if (button != clkView)
                button->setMouseCursor(MouseCursor::Arrow);
            button->invalidate();
        };
        // clkView passes no command and so gets no press handler; just its hover status is
        // followed.
        if (press) {
            button->MouseDown = [press](int, int) {
                press();
                return true;
            };
        }
    };
    toolbar(clkUnregistered, &strTbUnregisteredStatus, [this] { clkUnregistered_MouseDown(); });
    toolbar(clkExport, &strTbExportStatus, [this] { clkExport_MouseDown(); });
    toolbar(clkReport, &strTbReportStatus, [this] { clkReport_MouseDown(); });
    toolbar(clkSearch, &strTbSearchStatus, [this] { clkSearch_MouseDown(); });
    toolbar(clkView, &strTbViewStatus, {});
    for (Canvas *c : {Canvas1, PopupArrow1}) {
        c->MouseEnter = [c] { c->setMouseCursor(MouseCursor::Finger); };
        c->MouseExit = [c] { c->setMouseCursor(MouseCursor::Arrow); };
    }
    lblSortOption->setMouseCursor(MouseCursor::Finger);
    // Presses on the label are caught in eventFilter, which opens the same menu as the small arrow
    // beside it.
    lblSortOption->widget()->installEventFilter(this);
    PopupArrow1->MouseDown = [this](int, int) { return HandleMouseDown(); };
    Canvas1->MouseDown = [this](int, int) {
        showHelp(QStringLiteral("frmSummary"));
        return false;
    };
    lblCourseName->Open = [this] { lblCourseName_Open(); };
    canLogo->Open = [this] { canLogo_Open(); };

    tmrScrollCols.setPeriod(10);
    // Although the timer repeats, its action switches it off at once, so it runs a single time for
    // each FillData.
    tmrScrollCols.setMode(fw::Timer::Mode::Multiple);
    tmrScrollCols.setAction([this] { tmrScrollCols_Action(); });
    tmrGridHelp.setPeriod(400);
    tmrGridHelp.setMode(fw::Timer::Mode::Multiple);
    tmrGridHelp.setAction([this] { tmrGridHelp_Action(); });
    // Stays off until createRosterSocketFile has asked the sync program for work; from then on it
    // looks for the restart marker five times a second.
    tmrAutoClose.setPeriod(200);
    tmrAutoClose.setMode(fw::Timer::Mode::Multiple);
    tmrAutoClose.setAction([this] { tmrAutoClose_Action(); });
    tmrAutoSync.setPeriod(1000);
    tmrAutoSync.setMode(fw::Timer::Mode::Single);
    tmrAutoSync.setAction([this] { tmrAutoSync_Action(); });
    // The one timer started here. The others wait for their occasion: a filled grid, a sync marker
    // found by Open, or a hand-off to the sync program.
    tmrGridHelp.setEnabled(true);

    // Help menu items this window handles; "Check for Vottle Updates" starts the check.
    onMenu(QStringLiteral("mnuRef"), [this] {
        showHelp(QStringLiteral("winDebugOptions_Scorva"));
        return true;
    });
    const QStringList guides{QStringLiteral("mnuUserGuide"), QStringLiteral("mnuOnlineSuport"), QStringLiteral("mnuQuickStartGuide")};
    HelpLinks::handleGuideItems(*this, guides, [this](const QString &keyword) {
        if (m_services.launchDoc)
            m_services.launchDoc(keyword);
    });
    onMenu(QStringLiteral("mnuPackageInfo"), [this] {
        if (m_services.showMessage)
            m_services.showMessage(fw::trim(m_services.packageInfo), QStringLiteral("About Scorva"), QString());
        return true;
    });
    onMenu(QStringLiteral("mnuSoftwareUpdate"), [] { return true; });
    onMenu(QStringLiteral("HelpCheckforVottleUpdates"), [this] {
        startUpdateCheck();
        return true;
    });

    // The check reaches the window and the program through these callbacks alone. A service of its
    // own for the question replaces the built-in dialog, and messages are dropped when no message
    // service is set.
    UpdateCheck::Environment update;
    update.appFolder = m_services.appFolder;
    update.host = m_services.updateHost;
    update.caFile = m_services.updateCaFile;
    update.ask = [this](const QString &explanation, bool) {
        return m_services.askUpdate ? m_services.askUpdate(explanation) : UpdateCheck::askToQuit(this, explanation);
    };
    update.showMessage = [this](const QString &message) {
        if (m_services.showMessage)
            m_services.showMessage(message, QStringLiteral("Scorva"), QString());
    };
    update.launch = m_services.launchProgram;
    update.quit = m_services.quit;
    update.redraw = [this] { refresh(); };
    // The window owns the check, so the callbacks that capture the window do not outlive it.
    m_update = std::make_unique<UpdateCheck>(std::move(update));
}

winNewSummary::~winNewSummary() = default;

// Falls back to the caller's default when no settings service is set, so callers need no test of
// their own.
QString winNewSummary::setting(const QString &key, const QString &defaultValue) const
{
    return m_services.setting ? m_services.setting(key, defaultValue) : defaultValue;
}

// The three timers are stopped and the window hidden before loading, so none of them acts on a
// grid that is not filled yet. FillData then switches tmrScrollCols on again by itself.
void winNewSummary::Open()
{
    tmrScrollCols.setEnabled(false);
    tmrAutoSync.setEnabled(false);
    tmrAutoClose.setEnabled(false);
    hide();
    setTitle(fw::trim(QStringLiteral("Scorva ") + m_services.longVersion));
    FillData();
    // The marker asks for a web sync at start. It is removed as soon as it is seen, so the next
    // start does not sync again, and the sync follows one second later through tmrAutoSync.
    if (fw::markers::exists(QStringLiteral("do_vtgo_sync.socket"))) {
        tmrAutoSync.setEnabled(true);
        (void)fw::markers::remove(QStringLiteral("do_vtgo_sync.socket")); // the user's own folder; removing takes no room
    }
}

// Closing the window means leaving the program, so the hidden Exit button is pushed. When the
// program is already quitting the push is left out, or the quit would be requested a second time.
// The answer is always false: the close itself is never held up.
bool winNewSummary::CancelClose(bool appQuitting)
{
    if (!appQuitting)
        cmdQuit->push();
    return false;
}

bool winNewSummary::KeyDown(const QString &key)
{
    // Character 27 is Escape: it takes back both the chosen student row and the highlighted
    // session column.
    if (key == QString(QChar(27))) {
        // Without the flag, setting the index to -1 would run lstFix_Change, which would move the
        // other list and the scroll bar as well.
        blnUpdating = true;
        lstFix->setListIndex(-1);
        lstFix->refresh();
        intPaintThis_Column = -1;
        lstGrade->invalidateCell(-1, -1);
        blnUpdating = false;
        return true;
    }
    if (key == QString(QChar(0xF704))) {
        showHelp(QStringLiteral("frmSummary"));
        return false;
    }
    return false;
}

void winNewSummary::Activate()
{
    // The first activation belongs to the start, when Open has loaded the data. From the second
    // one on, the user may be returning from another program that changed the course.
    if (!m_activatedBefore) {
        m_activatedBefore = true;
        return;
    }
    followDiskWhenIdle();
}

void winNewSummary::followDiskWhenIdle()
{
    // Not beneath a question or another window, nor while the grid is being made (the
    // reload's own progress window hands the activation back when it closes).
    if (m_following || blnUpdating || fw::ui::ModalHook::runsOpen() > 0 || !m_services.followDisk || !visible())
        return;
    // Hidden windows do not count. A single other visible one is enough to leave the reload to a
    // later activation.
    for (const fw::ui::Window *w : fw::ui::Window::windows()) {
        if (w != this && w->visible())
            return;
    }
    // An activation that arrives while followDisk is still running returns at the first test above
    // instead of starting a second reload.
    m_following = true;
    m_services.followDisk();
    m_following = false;
}

void winNewSummary::EnableMenuItems(fw::ui::MenuBar &bar)
{
    if (fw::ui::MenuItem *help = bar.find(QStringLiteral("mnuHelp"))) {
        // Reaches the direct entries of the Help menu; entries of a submenu keep their state.
        for (int i = 0; i < help->count(); ++i)
            help->item(i)->setEnabled(true);
    }
}

bool winNewSummary::eventFilter(QObject *watched, QEvent *event)
{
    // True stops the press here. When the menu is dismissed without a choice, HandleMouseDown
    // returns false and the label receives the press as well.
    if (lblSortOption && watched == lblSortOption->widget() && event->type() == QEvent::MouseButtonPress)
        return HandleMouseDown();
    return Window::eventFilter(watched, event);
}

// ---- the grid --------------------------------------------------------------------------

void winNewSummary::FillData()
{
    // Must stay set to the end: lstFix_Change then ignores the refill, and the activation caused
    // by the closing progress window does not begin another reload.
    blnUpdating = true;
    GradebookContext &ctx = m_sessions.context();
    ctx.progressText(QStringLiteral("Processing Session Data..."), QString());
    ctx.progressShow();
    m_model = GradeGrid::build(m_sessions, blnDisplayStudentID, [&ctx](const QString &task, int row, int rows) {
        ctx.progressValue(task, row, rows);
    });
    ctx.progressClose();
    // The new model has its own order, so an earlier sort is forgotten. The next header press then
    // starts with direction 1, even on the column used before.
    m_sortColumn = -1;
    fillLists();

    const int n = m_model.sessionCount;
    for (fw::ui::ListBox *list : {lstFix, lstGrade})
        list->setSortedColumn(-1);
    // Both lists contain all columns and the widths decide which of them show. With two sessions
    // lstFix gets "55%,25%,*,0,0" and lstGrade "0,0,0,25%,25%", so each shows what the other
    // hides.
    QString fixWidths = QStringLiteral("55%,25%,*");
    QString gradeWidths = QStringLiteral("0,0,0");
    for (int i = 0; i < n; ++i) {
        fixWidths += QStringLiteral(",0");
        gradeWidths += QStringLiteral(",25%");
    }
    lstFix->setColumnWidths(fixWidths);
    lstGrade->setColumnWidths(gradeWidths);
    lstFix->setColumnResizable(0, true);

    if (lstFix->listCount() <= 10) {
        vScroll->setVisible(false);
    } else {
        vScroll->setVisible(true);
        // The value is the first row to show: 25 students give a maximum of 15, which leaves the
        // last ten rows in view.
        vScroll->setMaximum(lstFix->listCount() - 10);
        vScroll->setValue(0);
        vScroll->setMinimum(0);
    }
    lblAverage->setText(GradeGrid::classAverage(m_model));
    // From seven sessions on, the student list is made 15 shorter than the session list, which
    // carries the horizontal scroll bar.
    if (n > 6)
        lstFix->setHeight(lstGrade->height() - 15);
    else
        lstFix->setHeight(lstGrade->height());
    // Label and button end in line with what stands above them. Without the bar 336 + 327 and 583
    // + 80 both give 663, the right edge of lstGrade; with it both move by 17 to 680, the right
    // edge of the bar.
    lblCMSType->setLeft(vScroll->visible() ? 353 : 336);
    cmdSync->setLeft(vScroll->visible() ? 600 : 583);
    lstFix->refresh();
    lstGrade->refresh();
    refresh();
    // The scroll to the last session is left to the timer, which runs after this call has
    // returned.
    tmrScrollCols.setEnabled(true);
    blnUpdating = false;
    // The next load may warn about duplicate remotes again.
    m_sessions.blnDisplayedDupesWarning = false;
}

void winNewSummary::fillLists()
{
    // The old value is kept and put back at the end. FillData calls this with the flag set and
    // needs it to stay set, while headerPressed calls it with the flag clear.
    const bool updating = blnUpdating;
    blnUpdating = true;
    const int columns = int(m_model.headings.size());
    std::vector<QStringList> rows;
    rows.reserve(m_model.rows.size());
    for (const GridRow &row : m_model.rows)
        rows.push_back(row.cells);
    for (fw::ui::ListBox *list : {lstFix, lstGrade}) {
        list->deleteAllRows();
        list->setColumnCount(columns);
        for (int c = 0; c < columns; ++c) {
            list->setHeading(c, m_model.headings.at(c));
            // Columns 0 to 2 describe the student and sessions begin at 3, so each list centres
            // columns among those it shows.
            const bool centred = (list == lstFix) ? (c == 1 || c == 2) : c >= 3;
            list->setColumnAlignment(c, centred ? fw::ui::TextAlign::Center : fw::ui::TextAlign::Default);
        }
        list->setRows(rows);
        // The id travels with the row as its tag. Row numbers change with each sort, so painting
        // and clicks find the student through the tag and not through the row number.
        for (int r = 0; r < int(m_model.rows.size()); ++r)
            list->setRowTag(r, m_model.rows[size_t(r)].id);
    }
    blnUpdating = updating;
}

// A second press on the same column turns the direction round, while another column starts again
// with direction 1.
bool winNewSummary::headerPressed(int column)
{
    // Both lists show the one model: it is sorted once and both are refilled in that order.
    if (column == m_sortColumn)
        m_sortDirection = -m_sortDirection;
    else
        m_sortDirection = 1;
    m_sortColumn = column;
    GradeGrid::sortRows(m_model.rows, column, m_sortDirection);
    // Read before the refill and set again afterwards, so sorting does not move the view. A hidden
    // bar means that the lists are short and start at 0.
    const int scroll = vScroll->visible() ? vScroll->value() : 0;
    fillLists();
    for (fw::ui::ListBox *list : {lstFix, lstGrade}) {
        list->setColumnSortDirection(column, m_sortDirection);
        list->setSortedColumn(column);
        list->setScrollPosition(scroll);
    }
    return true;
}

bool winNewSummary::listMouseWheel(int delta)
{
    // With ten students or fewer there is nothing to scroll, and the wheel event is reported as
    // not used.
    if (!vScroll->visible())
        return false;
    handleScrollWheel(delta);
    return true;
}

// Moves the shared bar and lets its change handler move the lists. The value stays between 0 and
// the maximum: from 3 a delta of -5 gives 0, and from 12 with a maximum of 15 a delta of 5 gives
// 15.
void winNewSummary::handleScrollWheel(int delta)
{
    if (delta <= 0) {
        const int magnitude = -delta;
        vScroll->setValue(vScroll->value() - magnitude > 0 ? vScroll->value() - magnitude : 0);
    } else {
        vScroll->setValue(delta + vScroll->value() < vScroll->maximum() ? vScroll->value() + delta : vScroll->maximum());
    }
}

void winNewSummary::vScroll_ValueChanged()
{
    // When the flag is off, lstFix_Change is only setting the bar to match the lists, and they
    // must not be scrolled back to it.
    if (!blnMoveGrid)
        return;
    lstGrade->setScrollPosition(vScroll->value());
    lstFix->setScrollPosition(vScroll->value());
}

void winNewSummary::lstFix_Change()
{
    if (blnUpdating)
        return;
    const int row = lstFix->listIndex();
    // The selection goes to lstGrade first; lstFix then takes over the scroll position that
    // lstGrade has afterwards, so the two stay side by side.
    lstGrade->setListIndex(row);
    lstFix->setScrollPosition(lstGrade->scrollPosition());
    lstGrade->refresh();
    blnMoveGrid = false;
    // Row 14 sets the bar to 4, and rows up to 10 set it to 0. The flag around this line holds
    // back vScroll_ValueChanged, which would otherwise scroll both lists to that value.
    vScroll->setValue(row > 10 ? row - 10 : 0);
    blnMoveGrid = true;
}

// The first click on a name just remembers the row, and the next click on the same row opens the
// editor. The row stays remembered, so a further click opens it again.
bool winNewSummary::lstFix_CellClick(int row, int column)
{
    if (column != 0)
        return false;
    if (row != intActiveRow) {
        intActiveRow = row;
        return false;
    }
    const std::any tag = lstFix->rowTag(row);
    // The pointer form gives null for an empty or different tag instead of throwing. The id is
    // then blank and nothing is opened.
    const QString *id = std::any_cast<QString>(&tag);
    const QString trimmed = id ? fw::trim(*id) : QString();
    if (trimmed.isEmpty())
        return false;
    // An id that begins with # belongs to a remote and not to a student, so it goes to the
    // remote's own window.
    if (trimmed.startsWith(QLatin1Char('#'))) {
        if (m_services.openRemoteEditor)
            m_services.openRemoteEditor(trimmed);
        else
            notAvailable(QStringLiteral("The remote's registration window"));
    } else if (m_services.openStudentEditor) {
        m_services.openStudentEditor(trimmed);
    } else {
        notAvailable(QStringLiteral("The student's remotes window"));
    }
    return false;
}

bool winNewSummary::lstGrade_CellClick(int row, int column)
{
    (void)row;
    // Clicks are ignored until tmrGridHelp_Action has finished the start-up and switched its timer
    // off.
    if (tmrGridHelp.isEnabled())
        return false;
    intActiveCell = column < 0 ? -1 : column;
    // A click on a new column highlights it, and a click on the highlighted column counts as the
    // double click. The time between the two does not matter.
    if (column == intPaintThis_Column) {
        lstGrade->setMouseCursor(fw::ui::MouseCursor::Wait);
        HandleCellDouble_Click();
        lstGrade->setMouseCursor(fw::ui::MouseCursor::Arrow);
        return false;
    }
    intPaintThis_Column = column;
    lstGrade->invalidateCell(-1, -1);
    return true;
}

void winNewSummary::HandleCellDouble_Click()
{
    // A click outside the columns was stored as -1 and has no session to open.
    if (intActiveCell == -1)
        return;
    // A detail window that is already showing is used again, whichever column was clicked.
    if (m_services.sessionDetailShowing && m_services.sessionDetailShowing()) {
        if (m_services.showSessionDetail)
            m_services.showSessionDetail();
        return;
    }
    if (intActiveCell >= 3 && intActiveCell < lstGrade->columnCount()) {
        // Three student columns come first, so column 3 is session 0 and column 7 is session 4.
        // When no session is found, nothing is opened or reported.
        Lecture *lecture = m_sessions.session(intActiveCell - 3);
        if (lecture && m_services.openSessionDetail)
            m_services.openSessionDetail(*lecture);
        else if (lecture)
            notAvailable(QStringLiteral("The session detail window"));
    }
}

void winNewSummary::tmrScrollCols_Action()
{
    tmrScrollCols.setEnabled(false);
    if (m_services.refCols && *m_services.refCols) {
        // Adds up all column widths plus one for each border between columns, so five columns give
        // four extra. The sum reaches past the start of the last column, which brings the last
        // sessions into view.
        int x = lstGrade->columnCount() - 1;
        for (int c = 0; c < lstGrade->columnCount(); ++c)
            x += lstGrade->columnWidthActual(c);
        lstGrade->setScrollPositionX(x);
        lstGrade->refresh();
    }
    // The flag belongs to the caller and is used up here. Until it is set again, later loads do
    // not jump to the last session.
    if (m_services.refCols)
        *m_services.refCols = false;
}

bool winNewSummary::HandleMouseDown()
{
    fw::ui::PopupMenu menu;
    fw::ui::MenuItem *id = menu.append(QStringLiteral("ID"), QStringLiteral("Student ID"));
    // The tag, not the caption, is what chooseLabelMode reads, so the wording of the menu can
    // change without touching the choice.
    id->tag = fw::Variant(QStringLiteral("ID"));
    id->setChecked(blnDisplayStudentID);
    fw::ui::MenuItem *name = menu.append(QStringLiteral("NAME"), QStringLiteral("Student Name"));
    name->tag = fw::Variant(QStringLiteral("NAME"));
    name->setChecked(!blnDisplayStudentID);
    fw::ui::MenuItem *chosen = menu.popUp(this, lblSortOption->left() - 2, lblSortOption->top() + lblSortOption->height() + 5);
    // Null means that the menu was dismissed; the grid is then neither changed nor reloaded.
    if (!chosen)
        return false;
    chooseLabelMode(chosen->tag.toText());
    return true;
}

// Any tag other than "ID" selects names; case and outer spaces do not matter. The labels are part
// of the model's cells, so the whole grid is rebuilt, and a sort made by a header press is lost
// with it.
void winNewSummary::chooseLabelMode(const QString &tag)
{
    if (fw::upper(fw::trim(tag)) == QLatin1String("ID")) {
        blnDisplayStudentID = true;
        lblSortOption->setText(QStringLiteral("Student ID"));
    } else {
        blnDisplayStudentID = false;
        lblSortOption->setText(QStringLiteral("Student Name"));
    }
    FillData();
}

// ---- header, toolbar, timers -------------------------------------------------------------

void winNewSummary::lblCourseName_Open()
{
    const fw::FolderItem root = m_sessions.context().rootFolder();
    // A course name from the settings comes first, and the name of the course folder stands in
    // when that is blank.
    QString name = fw::trim(setting(QStringLiteral("CourseName")));
    if (name.isEmpty())
        name = fw::trim(root.name());
    lblCourseName->setText(name);
    // Some file systems record no creation time; the date of the last change is shown for those.
    const QDateTime created = QFileInfo(root.path()).birthTime().isValid() ? QFileInfo(root.path()).birthTime()
                                                                            : QFileInfo(root.path()).lastModified();
    // A missing roster service is shown as 0 students.
    const QString tag = QStringLiteral("Class Name: ") + fw::trim(lblCourseName->text()) + QLatin1Char('\r')
                        + QStringLiteral("Date Created: ") + fw::trim(QLocale().toString(created.date(), QLocale::LongFormat))
                        + QLatin1Char('\r') + QStringLiteral("Total Sessions: ") + QString::number(m_sessions.sessionCount(true))
                        + QLatin1Char('\r') + QStringLiteral("Students in Roster: ")
                        + QString::number(m_services.rosterStudentCount ? m_services.rosterStudentCount() : 0);
    lblCourseName->setHelpTag(tag);
}

void winNewSummary::canLogo_Open()
{
    canLogo->setHelpTag(QStringLiteral("App: Scorva\rVersion: ") + m_services.longVersion + QStringLiteral(", Build: ")
                        + m_services.buildNumber);
}

bool winNewSummary::noSessionData()
{
    // Has two effects for its callers: it tells the user that there is no data, and its true
    // answer makes the export, report and search commands stop.
    if (m_sessions.sessionCount(true) > 0)
        return false;
    if (m_services.showMessage)
        m_services.showMessage(QString(), QStringLiteral("Scorva"), QStringLiteral("No session data"));
    return true;
}

void winNewSummary::notAvailable(const QString &what)
{
    // This is the fallback for services that are not set, so it has none of its own: without a
    // message service the command ends without a word.
    if (m_services.showMessage)
        m_services.showMessage(DialogUtils::notAvailableYet(what), QStringLiteral("Scorva"), QString());
}

void winNewSummary::showHelp(const QString &topic)
{
    if (m_services.showHelp)
        m_services.showHelp(topic);
    else
        notAvailable(QStringLiteral("Scorva Help"));
}

void winNewSummary::clkUnregistered_MouseDown()
{
    if (m_services.showUnregistered)
        m_services.showUnregistered();
    else
        notAvailable(QStringLiteral("The Unregistered Students & Remotes window"));
}

void winNewSummary::clkExport_MouseDown()
{
    if (noSessionData())
        return;
    if (m_services.chooseExportSessions)
        m_services.chooseExportSessions();
    else
        notAvailable(QStringLiteral("The Export Session Data window"));
}

void winNewSummary::clkReport_MouseDown()
{
    if (noSessionData())
        return;
    DoHtmlReports();
}

void winNewSummary::clkSearch_MouseDown()
{
    if (noSessionData())
        return;
    if (!m_services.showSearch) {
        notAvailable(QStringLiteral("The student search window"));
        return;
    }
    blnSearchScreenDisplayed = true;
    // A header press sorts just the model's rows, so the search receives the id list as the last
    // FillData made it.
    m_services.showSearch(m_model.sortedStudentID);
}

void winNewSummary::tmrGridHelp_Action()
{
    // The instructions come after the start-up's own messages (a damaged roster, a damaged
    // session): while one waits for its answer, the timer asks again.
    if (fw::ui::ModalHook::runsOpen() > 0)
        return;
    // Ends the start-up: the timer does not run again, and from now on lstGrade_CellClick accepts
    // clicks.
    tmrGridHelp.setEnabled(false);
    lblCMSType->setText(QStringLiteral("Output formatted for : ")
                        + (m_services.displayCaption ? m_services.displayCaption() : QStringLiteral("General")));
    // An absent setting counts as "True", so the instructions appear at each start until the
    // setting holds something else.
    if (fw::upper(fw::trim(setting(QStringLiteral("ShowSessionSummaryHelp"), QStringLiteral("True")))) == QLatin1String("TRUE")
        && m_services.showGridHelp)
        m_services.showGridHelp();
}

void winNewSummary::tmrAutoClose_Action()
{
    // The marker is the signal to quit. createRosterSocketFile removes an old one before it starts
    // this timer, so a marker left from an earlier run does not close the program. The timer is
    // stopped before quitting, so the request is made once.
    if (fw::markers::exists(QStringLiteral("restart.socket")) && m_services.quit) {
        tmrAutoClose.setEnabled(false);
        m_services.quit();
    }
}

void winNewSummary::tmrAutoSync_Action()
{
    tmrAutoSync.setEnabled(false);
    // Goes through a copy, because yield lets other work run and the participant list may change
    // meanwhile.
    for (const QString &entry : QStringList(m_sessions.participants)) {
        const QString t = fw::trim(entry);
        m_sessions.context().yield();
        // Starts the sync at the first entry that begins with # once trimmed and is exactly 13
        // characters long. The length is taken from the untrimmed entry, so outer spaces count.
        // One such entry is enough; without one nothing is started.
        if (!t.isEmpty() && t.startsWith(QLatin1Char('#')) && entry.size() == 13) {
            HandleNormalWebSync(true);
            return;
        }
    }
}

void winNewSummary::HandleNormalWebSync(bool startNow)
{
    // The bulk choice is offered just when no WebCode is stored. The order of the tests matters,
    // because showAdvanceSync is not called at all when a code is present.
    const bool bulk = fw::trim(setting(QStringLiteral("WebCode"))).isEmpty() && m_services.showAdvanceSync
                      && m_services.showAdvanceSync();
    // A bulk choice without its window leads to the message below and not to the ordinary sync,
    // which the user did not pick.
    if (bulk && m_services.openBulkWebSync)
        m_services.openBulkWebSync();
    else if (!bulk && m_services.openWebSync)
        m_services.openWebSync(startNow);
    else
        notAvailable(QStringLiteral("The web registration sync window"));
}

// ---- hand-offs to the sync program -------------------------------------------------------

void winNewSummary::createRosterSocketFile()
{
    // Markers only ask (in the user's own runtime folder): one not made leaves the sync
    // program's action to the teacher, and no course file depends on them.
    for (const char *name : {"Roster.socket", "restart.socket", "do_vtgo_sync.socket"})
        (void)fw::markers::remove(QString::fromLatin1(name));
    // All three markers were removed first, but just two are made again. The third,
    // restart.socket, is the one tmrAutoClose_Action waits for, so it must be absent when the
    // timer starts.
    for (const char *name : {"Roster.socket", "do_vtgo_sync.socket"})
        (void)fw::markers::create(QString::fromLatin1(name));
    tmrAutoClose.setEnabled(true);
}

// Looks beside the gradebook first and then in its Resources folder; a null item means that no
// program was found. Beside the gradebook the configuration file is required in any case, and
// needConfig decides about it just for Resources.
fw::FolderItem winNewSummary::syncProgram(bool needConfig, const QString &configName) const
{
    const QString bundle = m_reports.GetPontivoAppName();
    QString program = bundle;
    // The bundle's name without its ending is the name of the program file itself, so the last
    // four characters are cut off.
    if (program.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        program.chop(4);
    const fw::FolderItem app = m_services.appFolder;
    if (app.isNull())
        return {};
    if (app.child(program).exists() && app.child(configName).exists())
        return app.child(program);
    const fw::FolderItem resources = app.child(QStringLiteral("Resources"));
    if (resources.isFolder() && resources.child(program).exists() && (!needConfig || resources.child(configName).exists()))
        return resources.child(program);
    return {};
}

void winNewSummary::cmdSync_Action()
{
    const fw::FolderItem program = syncProgram(false, QStringLiteral("Pontivo.xml"));
    // Without an installed sync program the window's own web sync does the work.
    if (program.isNull()) {
        HandleNormalWebSync(true);
        return;
    }
    // The markers have to be in place before the program is started, so that it finds them when it
    // looks.
    createRosterSocketFile();
    if (m_services.launchProgram)
        m_services.launchProgram(program);
}

void winNewSummary::HandleExport(const std::vector<ChooserRow> &rows, bool sapling)
{
    GradebookContext &ctx = m_sessions.context();
    selectedLectures.clear();
    for (const ChooserRow &row : rows) {
        // Rows without a session are skipped even when they are ticked.
        if (row.ticked && row.session)
            selectedLectures.push_back(row.session);
        ctx.yield();
    }
    // Set for each export, in both directions, so the choice of an earlier one does not carry
    // over.
    m_reports.blnDoSaplingExport = sapling;
    QString message;
    // With nothing ticked, all sessions are exported. The call fills in the message, which on
    // success is used below as the file's name inside the course folder.
    const bool ok = m_reports.WroteCMSExport(selectedLectures.empty() ? m_sessions.lectures() : selectedLectures, message);
    refresh();
    if (!ok)
        return;

    // A missing roster counts as type 0. That type is told the last saved folder instead of the
    // course folder, and it is not handed to the sync program.
    const int kind = ctx.roster ? ctx.roster->type() : 0;
    const QString path = fw::trim(ctx.rootFolder().child(message).path());
    // Takes file names out of a path so that the folder remains: a path ending in
    // "Course/uploadfile.csv" becomes one ending in "Course/". Case is ignored, and a name is
    // removed wherever it occurs.
    const auto without = [](QString text, const QStringList &names) {
        for (const QString &n : names)
            text.remove(n, Qt::CaseInsensitive);
        return text;
    };
    // Stays blank when no folder has been saved to yet.
    const QString last = ctx.lastSavedFolder ? fw::trim(ctx.lastSavedFolder->path()) : QString();
    const QString sapFile = QStringLiteral("uploadfile_sapling.txt");
    const QString upload = QStringLiteral("uploadfile.csv");
    QString title = QStringLiteral("Scorva");
    QStringList lines;
    const QString moodleHint1 = QStringLiteral("Although this is an XLS (normally Excel) file, it is a special file required by Moodle and should not be edited using any version of Excel. ");
    const auto moodleHint2 = [](const QString &file) {
        return QStringLiteral("If you need to edit this file, open \u201C") + file
               + QStringLiteral("\u201D file in a text editor (e.g. Notepad, TextEdit).  See Moodle Documetation for more details.");
    };
    // Moodle needs its own text, because its file looks like an Excel workbook but must be edited
    // as plain text.
    if (kind == StudentRoster::Moodle) {
        title = QStringLiteral("Select Options");
        if (sapling)
            lines = {QStringLiteral("The following two files have been exported:"), QString(), QStringLiteral("MoodleUpload.xls"), sapFile,
                     QString(), QStringLiteral("These files are saved in the following location:"), without(path, {sapFile}), QString(),
                     moodleHint1, QString(), moodleHint2(QStringLiteral("MoodleUpload.xls"))};
        else
            lines = {QStringLiteral("The upload file has been generated."), QString(),
                     QStringLiteral("Please see your class folder in the following location:"), QString(), path, QString(), moodleHint1,
                     QString(), moodleHint2(message)};
    } else if (kind != 0) {
        if (sapling)
            lines = {QStringLiteral("The following two files have been exported:"), QString(), upload, sapFile, QString(),
                     QStringLiteral("These files are saved in the following location:"), QString(), without(path, {upload, sapFile})};
        else
            lines = {QStringLiteral("The file has been saved to your class folder in the following location:"), QString(), path};
    } else {
        if (sapling)
            lines = {QStringLiteral("The following two files have been exported:"), QString(), upload, sapFile, QString(),
                     QStringLiteral("These files are saved in the following location:"), QString(), without(last, {upload, sapFile})};
        else
            lines = {QStringLiteral("The file has been saved in the following location:"), QString(), last};
    }
    if (m_services.showMessage)
        m_services.showMessage(QStringLiteral("Export Complete"), title, lines.join(QLatin1Char('\n')));
    if (kind == 0)
        return;

    // Here the configuration file must be present in both places, unlike for the Sync button.
    // Without a program the export simply ends, with its files already written and reported.
    const fw::FolderItem program = syncProgram(true, QStringLiteral("Pontivo.Xml"));
    if (program.isNull())
        return;
    // The grade file is written; a marker not made only leaves the upload to the teacher's choice.
    (void)fw::markers::remove(QStringLiteral("Roster.socket"));
    (void)fw::markers::create(QStringLiteral("UploadGrades.socket"));
    if (m_services.launchProgram)
        m_services.launchProgram(program);
}

// ---- reports -----------------------------------------------------------------------------

void winNewSummary::DoHtmlReports()
{
    const fw::FolderItem reports = m_sessions.context().rootFolder().child(QStringLiteral("Reports"));
    if (!reports.exists())
        (void)reports.createFolder(); // a folder not made fails the pages' writes, which are told
    // The settings dialog (while none is registered, the reports show their current columns).
    if (m_services.reportOptions && !m_services.reportOptions())
        return;
    // A failed run ends here, so no page is opened that might be missing or left from an earlier
    // run.
    if (!m_reports.writeReports())
        return;
    // The report window offers the pages itself, so none is opened directly when it is available.
    if (m_services.showReportInfo) {
        m_services.showReportInfo();
        return;
    }
    // Without the "HTML Reports" window the run opens its first link, the term summary; when
    // nothing can open it, the teacher is told where the pages are.
    const fw::FolderItem course = m_sessions.context().rootFolder();
    const fw::FolderItem first = course.child(QStringLiteral("Term_Summary.html"));
    // An unset service and one that returns false are treated alike: both lead to the message with
    // the locations.
    if (m_services.openDocument && m_services.openDocument(first))
        return;
    if (m_services.showMessage)
        m_services.showMessage(QStringLiteral("The reports have been written, but no program on this computer opens web pages."),
                               QStringLiteral("HTML Reports"),
                               QStringLiteral("The term summary is ") + first.path()
                                   + QStringLiteral("\n\n\"Student_Voting_Data.html\" is beside it; the session pages and "
                                                    "\"StudentTermReport.html\" are in ")
                                   + reports.path() + QLatin1Char('.'));
}

void winNewSummary::ShowFileInUseMessage(const fw::FolderItem &file)
{
    if (m_services.showMessage)
        m_services.showMessage(QStringLiteral("Unable to write reports to ") + file.name() + QStringLiteral("\n\nPlease make sure it is not being used by another application"),
                               QStringLiteral("Scorva"), QString());
    // Runs whether or not a message could be shown.
    refresh();
}

// The request goes on after this returns, and its outcome arrives through the callbacks set up in
// the constructor.
void winNewSummary::startUpdateCheck() { m_update->start(); }

} // namespace gradebook
