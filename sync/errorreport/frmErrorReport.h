// The upload error report: after an upload the course system partly refused, one row per
// problem in six columns, its own menu bar (the three exports, earlier reports) and Close,
// which ends the sync program. frmErrorHistory lists the saved reports of the course.
#pragma once

#include "sync/errorreport/ErrorRows.h"

#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <functional>

namespace pontivo {

class ModGeneralDeclarations;

// The error report's menu bar: File (Quit), Edit, Export Options.
class mnuExportOptions : public fw::ui::MenuBar
{
public:
    static mnuExportOptions &instance();

private:
    mnuExportOptions();
    void Untitled0();
    void Untitled1();
    void Untitled2();
};

struct ErrorReportLinks
{
    ModGeneralDeclarations *state = nullptr;     // gTransDescrip, gCourseID, gUploadEnrolment, gCmsDescription
    std::function<QString()> courseName;         // the course window's chosen course
    std::function<QString()> fetchEnrolment;     // GetEnrolmentReport, when the upload kept no roster
    std::function<fw::FolderItem()> baseFolder;  // where the exports go
    std::function<fw::FolderItem()> courseFolder; // whose "Uploaded" holds the saved reports
    std::function<void(int code)> quit;          // closing the report ends the program
};

class frmErrorReport : public fw::ui::Window, public fw::ui::MenuHandlers
{
    Q_OBJECT
public:
    // The open report as it stands, or a new one, filled and shown.
    static frmErrorReport &frmErrorReport_(const ErrorReportLinks &links);
    static frmErrorReport *openReport();

    fw::ui::ListBox *LstErr = nullptr;
    fw::ui::PushButton *CmdClose = nullptr;
    bool blnCancel = false;

    void CmdClose_Action();
    // The list as the window opens with it: its columns and the rows of gTransDescrip.
    void FillList();
    void FillData();
    bool _mnuCSV_Action();
    bool _mnuExcel_Action();
    bool _mnuText_Action();
    bool _mnuPrevErrors_Action();

    const ErrorReportLinks &links() const { return m_links; }
    // How many times the roster was fetched by the last FillData (at most once).
    int lastRosterFetches() const { return m_rosterFetches; }

protected:
    void Open() override;
    void Close() override;

private:
    explicit frmErrorReport(ErrorReportLinks links);
    void AddMenuHandlers();
    bool exportRows(ErrorReport::ExportKind kind);

    ErrorReportLinks m_links;
    int m_rosterFetches = 0;
};

class frmErrorHistory : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit frmErrorHistory(frmErrorReport &report);

    fw::ui::ListBox *lstHistory = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;

    void lstHistory_DoubleClick();
    void cmdExit_Action();

protected:
    void Open() override;

private:
    frmErrorReport &m_report;
};

} // namespace pontivo
