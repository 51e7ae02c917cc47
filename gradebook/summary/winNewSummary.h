#pragma once
// Scorva's main window: the term summary of the open course. The grade grid is two lists
// over one row model (GradeGrid): lstFix shows the label, Average and Total columns and
// lstGrade the session columns; the scroll bar vScroll moves both. Above the grid the course
// header and the toolbar, below it the class average, the course system's output label and
// the Sync button; the window also runs the hand-offs to the sync program, the HTML report
// run and the update check.
//
// The windows of neighbouring parts of the program (session detail, registration editors,
// unregistered remotes, the export chooser, search, grid help, the web registration sync
// windows, the report dialogs) are reached through SummaryServices; a control whose window's
// hook is left unset says "... is not available yet." (never a silent button).
#include "gradebook/summary/GradeGrid.h"
#include "gradebook/summary/UpdateCheck.h"

#include "framework/io/FolderItem.h"
#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <functional>
#include <memory>
#include <vector>

namespace gradebook {

class Lecture;
class Reports_General;
class SmartSplitter;
class Sessions;

// One row of the export chooser: its tick and the session in its row tag (none possible).
struct ChooserRow
{
    bool ticked = false;
    Lecture *session = nullptr;
};

struct SummaryServices
{
    // The folder that holds the program (its siblings and "Resources" are looked up there).
    fw::FolderItem appFolder;
    // "Scorva" + version for the title, and the logo's help tag.
    QString longVersion;
    QString buildNumber;
    QString packageInfo;
    // The application flag that lets only the first fill scroll to the newest sessions.
    bool *refCols = nullptr;
    // Course settings (read and saved).
    std::function<QString(const QString &key, const QString &defaultValue)> setting;
    // The course-system caption of the output label.
    std::function<QString()> displayCaption;
    // Roster size for the course header's help tag.
    std::function<int()> rosterStudentCount;
    std::function<bool()> showAdvanceSync;
    std::function<void(const QString &kind)> launchDoc;
    std::function<void(const QString &topic)> showHelp;
    // Ends the program (the main window closed, Exit, the sync program's restart marker).
    std::function<void()> quit;
    // A message with one OK button: message, title, explanation.
    std::function<void(const QString &message, const QString &title, const QString &explanation)> showMessage;
    // Opens a document (a report page) with the desktop's program for it; false when none
    // could be started.
    std::function<bool(const fw::FolderItem &document)> openDocument;
    // Launches a program (a bundle's stand-in) and brings it to the front.
    std::function<bool(const fw::FolderItem &program)> launchProgram;

    // ---- windows of neighbouring parts ---------------------------------------------------
    std::function<void(Lecture &session)> openSessionDetail; // modal; returns when it closes
    std::function<void()> showSessionDetail;                 // the one already open
    // Brings the loaded course up to what another program has written since (sessions, the
    // registration table) and refills the grid when anything changed; unset: nothing.
    std::function<void()> followDisk;
    std::function<bool()> sessionDetailShowing;
    std::function<void(const QString &remote)> openRemoteEditor;
    std::function<void(const QString &student)> openStudentEditor;
    std::function<void()> showUnregistered;
    // The export chooser; its Export button calls HandleExport.
    std::function<void()> chooseExportSessions;
    std::function<void(const QStringList &sortedStudentID)> showSearch;
    std::function<void()> showGridHelp;
    std::function<void()> openBulkWebSync;
    std::function<void(bool startNow)> openWebSync;
    // The report settings dialog: true on OK (unset: the run goes on with the current
    // settings).
    std::function<bool()> reportOptions;
    // The "HTML Reports" window with the links to the course's pages (unset: the run opens
    // the term summary page itself, or says where the pages are).
    std::function<void()> showReportInfo;

    // The update host ("https://host"); empty: the check says there is none and stops.
    QString updateHost;
    // The CA file the update client trusts besides the system's (tests).
    QString updateCaFile;
    // The update check's question: true when the teacher chose to quit and update.
    std::function<bool(const QString &report)> askUpdate;
};

class winNewSummary : public fw::ui::Window, public fw::ui::MenuHandlers
{
    Q_OBJECT
public:
    winNewSummary(Sessions &sessions, Reports_General &reports, SummaryServices services);
    ~winNewSummary() override;

    // ---- state ---------------------------------------------------------------------------
    bool blnDisplayStudentID = false;
    bool blnMoveGrid = true;
    bool blnSearchScreenDisplayed = false;
    bool blnUpdating = false;
    int intActiveCell = 0;
    int intActiveRow = -1;
    int intPaintThis_Column = -1;
    std::vector<Lecture *> selectedLectures;
    QString strTbExportStatus = QStringLiteral("Up");
    QString strTbReportStatus = QStringLiteral("Up");
    QString strTbSearchStatus = QStringLiteral("Up");
    QString strTbUnregisteredStatus = QStringLiteral("Up");
    QString strTbViewStatus = QStringLiteral("Up");
    const GridModel &model() const { return m_model; }
    const QStringList &sortedStudentID() const { return m_model.sortedStudentID; }
    // The teacher comes back to the gradebook (from the instructor program, say): the grid
    // shows the course as it now stands.
    void Activate() override;
    // Brings the grid up to the course on disk (SummaryServices::followDisk) when the grid is
    // the only window of the program shown and nothing is asked or being made: another window
    // may hold the sessions the reload replaces. Otherwise it waits for the next activation.
    void followDiskWhenIdle();

    // ---- controls ------------------------------------------------------------------------
    fw::ui::ListBox *lstGrade = nullptr;
    fw::ui::Separator *Separator1 = nullptr;
    fw::ui::Label *lblCourseName = nullptr;
    fw::ui::Canvas *canLogo = nullptr;
    fw::ui::PushButton *cmdSync = nullptr;
    fw::ui::PushButton *cmdQuit = nullptr;
    fw::ui::Label *lblCMSType = nullptr;
    fw::ui::ListBox *lstFix = nullptr;
    fw::ui::ScrollBar *vScroll = nullptr;
    fw::ui::Canvas *clkUnregistered = nullptr;
    fw::ui::Label *lblAverage = nullptr;
    fw::ui::Canvas *clkView = nullptr;
    fw::ui::Canvas *clkExport = nullptr;
    fw::ui::Canvas *clkReport = nullptr;
    fw::ui::Canvas *clkSearch = nullptr;
    fw::ui::Label *lblSortOption = nullptr;
    fw::ui::Separator *Separator2 = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;
    fw::ui::Canvas *PopupArrow1 = nullptr;
    SmartSplitter *SmartSplitter1 = nullptr;
    fw::Timer tmrScrollCols;
    fw::Timer tmrGridHelp;
    fw::Timer tmrAutoClose;
    fw::Timer tmrAutoSync;

    // ---- operations ------------------------------------------------------------------------
    void FillData();
    // Export of the chooser's ticked sessions (all loaded ones when none carries a session),
    // its completion message and the hand-off to the sync program.
    void HandleExport(const std::vector<ChooserRow> &rows, bool sapling);
    void cmdSync_Action();
    void HandleNormalWebSync(bool startNow);
    void handleScrollWheel(int delta);
    void DoHtmlReports();
    void ShowFileInUseMessage(const fw::FolderItem &file);
    // The roster hand-off: fresh "Roster.socket" and "do_vtgo_sync.socket" markers, then the
    // auto-close timer.
    void createRosterSocketFile();
    // Starts the update check (Help > "Check for Vottle Updates").
    void startUpdateCheck();
    UpdateCheck &updateCheck() { return *m_update; }

    // The toolbar's presses, as a click would make them.
    void clkUnregistered_MouseDown();
    void clkExport_MouseDown();
    void clkReport_MouseDown();
    void clkSearch_MouseDown();
    // The names or IDs menu's choice ("ID" or "NAME"), as the pop-up menu would give it.
    void chooseLabelMode(const QString &tag);

    // Handlers of the grid (public so that tests drive them as the lists would).
    bool lstGrade_CellClick(int row, int column);
    bool lstFix_CellClick(int row, int column);
    void lstFix_Change();
    bool headerPressed(int column);
    bool listMouseWheel(int delta);
    void vScroll_ValueChanged();
    void tmrScrollCols_Action();
    void tmrGridHelp_Action();
    void tmrAutoClose_Action();
    void tmrAutoSync_Action();

protected:
    void Open() override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString &key) override;
    void EnableMenuItems(fw::ui::MenuBar &bar) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layout();
    void fillLists();
    void lblCourseName_Open();
    void canLogo_Open();
    bool HandleMouseDown();
    void HandleCellDouble_Click();
    bool noSessionData();
    // "<what> is not available yet.", for a window whose hook is unset.
    void notAvailable(const QString &what);
    void showHelp(const QString &topic);
    fw::FolderItem syncProgram(bool needConfig, const QString &configName) const;
    QString setting(const QString &key, const QString &defaultValue = QString()) const;

    Sessions &m_sessions;
    Reports_General &m_reports;
    SummaryServices m_services;
    GridModel m_model;
    int m_sortColumn = -1;
    int m_sortDirection = 1;
    std::unique_ptr<UpdateCheck> m_update;
    // The first activation follows the course's open, which has just read it all.
    bool m_activatedBefore = false;
    bool m_following = false;
};

} // namespace gradebook
