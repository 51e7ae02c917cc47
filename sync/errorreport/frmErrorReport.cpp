/*
 * Shows the upload report as a six-column list, exports it, and swaps in saved reports from a
 * modal archive window. Both windows work through the shared state behind the links: FillData
 * builds the list from gTransDescrip, and picking a saved report replaces that text, clears
 * blnCancel and lets the menu handler refill the list. The state link must be set before the
 * report fills. Exports read the cells back from the list, so they hold what it shows. At most one
 * report is open at a time, and closing it runs the quit link.
 */
#include "sync/errorreport/frmErrorReport.h"

#include "common/ui/StandardMenus.h"

#include "sync/roster/ModGeneralDeclarations.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/rt/Events.h"
#include "framework/ui/Screen.h"

#include <QPointer>

namespace pontivo {

using namespace fw::ui;
using ErrorReport::ExportKind;

namespace {

QPointer<frmErrorReport> g_report;

void centre(Window &w)
{
    // A window 400 high on a screen 1000 high gets its top at 500 - 200 = 300.
    const ScreenInfo s = screen(0);
    w.setTop(int(s.height / 2.0 - w.height() / 2.0));
    w.setLeft(int(s.width / 2.0 - w.width() / 2.0));
}

// Shows the bar along the top of a window that has no controls yet: the window grows by the
// bar's height, and the controls added afterwards are placed below it.
int attachBar(Window &w, MenuBar &bar)
{
    bar.attach(&w);
    const int h = MenuBar::barHeight();
    w.setHeight(w.height() + h);
    return h;
}

} // namespace

// ---- the menu bar ----

mnuExportOptions::mnuExportOptions()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

mnuExportOptions &mnuExportOptions::instance()
{
    static mnuExportOptions bar;
    return bar;
}

void mnuExportOptions::Untitled0()
{
    append(StandardMenus::FileMenu());
}

void mnuExportOptions::Untitled1()
{
    append(StandardMenus::EditMenu(false));
}

void mnuExportOptions::Untitled2()
{
    // The item names must match the strings given to onMenu in AddMenuHandlers, or choosing an
    // item runs none of the handlers there.
    auto m = std::make_unique<MenuItem>(QStringLiteral("mnuExOpt"), QStringLiteral("Export Options"));
    m->append(QStringLiteral("mnuExcel"), QStringLiteral("Export to Excel (*.xls)"));
    m->append(QStringLiteral("mnuText"), QStringLiteral("Export to Text (*.txt) [TAB Seperated]"));
    m->append(QStringLiteral("mnuCSV"), QStringLiteral("Export to CSV (*.csv)"));
    m->appendSeparator(QStringLiteral("UntitledSeparator"));
    m->append(QStringLiteral("mnuPrevErrors"), QStringLiteral("View Previous Error(s)"));
    append(std::move(m));
}

// ---- the report ----

frmErrorReport &frmErrorReport::frmErrorReport_(const ErrorReportLinks &links)
{
    // While a report is open, the links passed in are ignored and the window keeps the ones it was
    // made with.
    if (g_report && !g_report->isClosed())
        return *g_report;
    // A closed window can still exist here until its deferred deletion runs. deleteLater avoids
    // destroying it in the middle of one of its own handlers.
    if (g_report)
        g_report->deleteLater();
    g_report = new frmErrorReport(links);
    g_report->setDeleteWhenClosed(true);
    g_report->show();
    return *g_report;
}

frmErrorReport *frmErrorReport::openReport() { return g_report && !g_report->isClosed() ? g_report.data() : nullptr; }

frmErrorReport::frmErrorReport(ErrorReportLinks links) : Window(FrameKind::Document, 753, 332), m_links(std::move(links))
{
    setTitle(QStringLiteral("Transmission Report"));
    setResizable(true);
    setCloseBox(false);
    setMinimizeBox(true);
    setZoomBox(true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The bar comes before the controls because their tops add its height: with a bar 20 high the
    // list starts at 49 and the button at 313.
    const int bar = attachBar(*this, mnuExportOptions::instance());

    LstErr = add<ListBox>(QStringLiteral("LstErr"), 20, 29 + bar, 713, 252);
    LstErr->setLocks(true, true, true, true);
    LstErr->setTextFont(QStringLiteral("Tahoma"));
    // A problem, a list of sessions or a course cut at its column reads whole under the pointer.
    LstErr->setCutCellHelpTags(true);
    CmdClose = add<PushButton>(QStringLiteral("CmdClose"), 653, 293 + bar, 80, 20);
    CmdClose->setCaption(QStringLiteral("Close"));
    CmdClose->setLocks(false, false, true, true);
    CmdClose->setDefault(true);
    CmdClose->setCancel(true);
    CmdClose->setTextFont(QStringLiteral("Tahoma"));
    CmdClose->Action = [this] { CmdClose_Action(); };
    AddMenuHandlers();
}

void frmErrorReport::AddMenuHandlers()
{
    onMenu(QStringLiteral("mnuCSV"), [this] { return _mnuCSV_Action(); });
    onMenu(QStringLiteral("mnuExcel"), [this] { return _mnuExcel_Action(); });
    onMenu(QStringLiteral("mnuPrevErrors"), [this] { return _mnuPrevErrors_Action(); });
    onMenu(QStringLiteral("mnuText"), [this] { return _mnuText_Action(); });
}

void frmErrorReport::Open()
{
    FillList();
    centre(*this);
}

void frmErrorReport::FillList()
{
    LstErr->deleteAllRows();
    LstErr->setHasHeading(true);
    LstErr->setColumnCount(6);
    // The widths add up to 185%, more than the list can show at once, so both scroll bars are
    // switched on at the end.
    LstErr->setColumnWidths(QStringLiteral("5%,40%,40%,40%,20%,40%"));
    const char *headings[] = {"#", "Type of problem", "Student Id", "Session(s) affected", "Student Scores(s)", "LMS Course Affected"};
    for (int c = 0; c < 6; ++c) {
        LstErr->setHeading(c, QString::fromUtf8(headings[c]));
        LstErr->setColumnResizable(c, true);
    }
    LstErr->setGridLinesHorizontal(ListBox::GridLines::ThinDotted);
    LstErr->setGridLinesVertical(ListBox::GridLines::ThinDotted);
    FillData();
    LstErr->setScrollBars(true, true);
}

void frmErrorReport::Close()
{
    if (m_links.quit)
        m_links.quit(0);
}

void frmErrorReport::CmdClose_Action() { close(); }

void frmErrorReport::FillData()
{
    ModGeneralDeclarations &S = *m_links.state;
    ErrorReport::Context context;
    context.courseName = m_links.courseName ? m_links.courseName() : QString();
    context.courseId = S.gCourseID;
    context.enrolment = S.gUploadEnrolment;
    // Handed over uncalled: rowsOf runs it only when a row needs the roster and gUploadEnrolment
    // is blank. The fetched text is not stored in the state, so a later FillData may fetch again.
    context.fetchEnrolment = m_links.fetchEnrolment;
    const ErrorReport::Reading reading = ErrorReport::rowsOf(S.gTransDescrip, context);
    m_rosterFetches = reading.rosterFetches;
    LstErr->deleteAllRows();
    LstErr->setRows(reading.rows);
    // The message comes after the list is replaced, so an unreadable report leaves an empty list
    // and not the former rows. A readable report without known sections also gives no rows, but no
    // message.
    if (!reading.readable)
        S.ShowMessage(QStringLiteral("The transmission report could not be read."), QString(), this,
                      QStringLiteral("The course system's report is not a readable XML document, so no rows can be shown."));
}

// Returns true on each path, also for an empty list or a failed write; the user learns the outcome
// from the message.
bool frmErrorReport::exportRows(ExportKind kind)
{
    ModGeneralDeclarations &S = *m_links.state;
    if (LstErr->listCount() == 0) {
        S.ShowMessage(QStringLiteral("Error writing to file"), QString(), this, QStringLiteral("No data found to be exported"));
        return true;
    }
    std::vector<QStringList> rows;
    rows.reserve(size_t(LstErr->listCount()));
    // All six cells are copied, number included, because exportBytes picks its columns by position
    // and skips cell 0 itself.
    for (int r = 0; r < LstErr->listCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << LstErr->cell(r, c);
        rows.push_back(cells);
    }
    const fw::FolderItem folder = m_links.baseFolder ? m_links.baseFolder() : fw::FolderItem();
    const fw::FolderItem file = folder.child(ErrorReport::exportFileName(S.gCmsDescription, kind));
    fw::WriteOptions options;
    // Octal 0600 lets only the owner read and write the file, which holds student ids and scores.
    options.permissions = 0600;
    const fw::IoStatus written = fw::writeBytes(file, ErrorReport::exportBytes(rows, kind), options);
    if (!written.ok()) {
        S.ShowMessage(QStringLiteral("Error writing to file"), QString(), this, written.message());
        return true;
    }
    S.ShowMessage(QStringLiteral("File written successfully..!"), QString(), this, fw::trim(file.path()));
    return true;
}

bool frmErrorReport::_mnuCSV_Action() { return exportRows(ExportKind::Csv); }
bool frmErrorReport::_mnuExcel_Action() { return exportRows(ExportKind::Excel); }
bool frmErrorReport::_mnuText_Action() { return exportRows(ExportKind::Text); }

bool frmErrorReport::_mnuPrevErrors_Action()
{
    // The QPointer turns null if the window is destroyed while showModal runs. After a double
    // click the window is only hidden, so it is closed and deleted here.
    QPointer<frmErrorHistory> history = new frmErrorHistory(*this);
    history->showModal();
    if (history) {
        history->close();
        history->deleteLater();
    }
    // The archive window sets blnCancel before it goes; false means gTransDescrip now holds the
    // chosen report.
    if (!blnCancel)
        FillData();
    return true;
}

// ---- the history ----

frmErrorHistory::frmErrorHistory(frmErrorReport &report) : Window(FrameKind::Document, 502, 400), m_report(report)
{
    setTitle(QStringLiteral("Error Archive"));
    setResizable(true);
    setCloseBox(false);
    setMinimizeBox(true);
    setZoomBox(false);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    lstHistory = add<ListBox>(QStringLiteral("lstHistory"), 19, 11, 463, 349);
    lstHistory->setLocks(true, true, true, true);
    lstHistory->DoubleClick = [this] { lstHistory_DoubleClick(); };
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 402, 372, 80, 20);
    cmdExit->setCaption(QStringLiteral("Exit"));
    cmdExit->setLocks(false, false, true, true);
    cmdExit->Action = [this] { cmdExit_Action(); };
}

void frmErrorHistory::Open()
{
    lstHistory->deleteAllRows();
    lstHistory->setHasHeading(true);
    lstHistory->setColumnCount(4);
    lstHistory->setColumnWidths(QStringLiteral("5%,40%,40%,40%,20%"));
    const char *headings[] = {"#", "Particulars", "Uploaded Date \\ Time", "LMS Desc"};
    for (int c = 0; c < 4; ++c) {
        lstHistory->setHeading(c, QString::fromUtf8(headings[c]));
        lstHistory->setColumnResizable(c, true);
    }
    lstHistory->setGridLinesHorizontal(ListBox::GridLines::ThinDotted);
    lstHistory->setGridLinesVertical(ListBox::GridLines::ThinDotted);
    const ErrorReportLinks &links = m_report.links();
    const fw::FolderItem course = links.courseFolder ? links.courseFolder() : fw::FolderItem();
    const auto found = ErrorReport::historyOf(course, links.state ? links.state->gCmsDescription : QString());
    std::vector<QStringList> rows;
    // Rows and tags are filled in step, so the tag of a row is its file, and a double click can
    // load it without rebuilding a path from the displayed text.
    std::vector<std::any> tags;
    rows.reserve(found.size());
    tags.reserve(found.size());
    int n = 1;
    for (const ErrorReport::HistoryRow &r : found) {
        rows.push_back({QString::number(n++), r.particulars, r.uploaded, r.lmsDesc});
        tags.emplace_back(r.file);
    }
    lstHistory->setRows(rows, tags);
    lstHistory->setScrollBars(true, true);
    centre(*this);
}

void frmErrorHistory::lstHistory_DoubleClick()
{
    const int row = lstHistory->listIndex();
    std::optional<QString> report;
    // Stays empty when no row is chosen, the tag holds no file or the file cannot be loaded; each
    // of these ends as a cancel.
    if (row >= 0) {
        const std::any tag = lstHistory->cellTag(row, 0);
        if (const auto *file = std::any_cast<fw::FolderItem>(&tag))
            report = ErrorReport::loadReport(*file);
    }
    // The text and the flag must be set before hide(), since _mnuPrevErrors_Action relies on both
    // once the modal call ends. On a cancel the old text stays.
    if (report)
        m_report.links().state->gTransDescrip = *report;
    m_report.blnCancel = !report;
    hide();
}

void frmErrorHistory::cmdExit_Action()
{
    // Set before closing, so that the report window leaves its list as it is.
    m_report.blnCancel = true;
    close();
}

} // namespace pontivo
