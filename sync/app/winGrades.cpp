/*
 * Runs a fixed-size window in which the user picks a course and then imports its roster or uploads
 * scores. Rows come in through addCourse, and coursesFilled then selects one, which puts its tag
 * into the shared gCourseID and enables the buttons. A button checks that nothing is running and
 * that the transfer is available, then starts a task whose body calls a hook if one is set and the
 * course system otherwise. The import reports its reasons through the shared strCMSError. Opening
 * disables the buttons, so a course has to be selected after that.
 */
#include "sync/app/winGrades.h"

#include "sync/app/App.h"
#include "sync/app/winLogin.h"

#include "framework/core/Text.h"
#include "framework/rt/Events.h"
#include "framework/rt/Launch.h"

#include <exception>

namespace pontivo {

using namespace fw::ui;

winGrades::winGrades(App &app) : Window(FrameKind::Document, 450, 310), m_app(app)
{
    setTitle(QStringLiteral("Pontivo"));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 410, 24);
    StaticText1->setText(QStringLiteral("Select your course"));
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, 52, 60, 20);
    StaticText2->setText(QStringLiteral("Course:"));
    cmbCourse = add<PopupMenuControl>(QStringLiteral("cmbCourse"), 85, 50, 345, 24);
    StaticText3 = add<LinkLabel>(QStringLiteral("StaticText3"), 85, 78, 345, 18);
    StaticText3->setText(QStringLiteral("log out to the LMS Login screen"));
    StaticText3->setTextColor(QColor(0, 0, 255));
    StaticText3->setUnderline(true);
    Separator1 = add<Separator>(QStringLiteral("Separator1"), 20, 232, 410, 4);
    cmdImportRoster = add<PushButton>(QStringLiteral("cmdImportRoster"), 20, 248, 119, 20);
    cmdImportRoster->setCaption(QStringLiteral("Import Roster"));
    // Centres the 16-pixel wheel on the 119-pixel button: 51 pixels to its left leave 52 to its
    // right, and starting at 250 leaves 2 above and 2 below.
    pgImport = add<ProgressWheel>(QStringLiteral("pgImport"), 20 + 51, 250, 16, 16);
    pgImport->setVisible(false);
    cmdExportGrades = add<PushButton>(QStringLiteral("cmdExportGrades"), 165, 248, 119, 20);
    cmdExportGrades->setCaption(QStringLiteral("Upload Scores"));
    pg = add<ProgressWheel>(QStringLiteral("pg"), 165 + 51, 250, 16, 16);
    pg->setVisible(false);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 311, 248, 119, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 20, 108, 410, 24);
    StaticText4->setText(QStringLiteral("Synchronize your data"));
    for (Label *heading : {StaticText1, StaticText4}) {
        heading->setTextSize(16);
        heading->setTextColor(QColor(0, 96, 184));
    }
    lblMessage = add<Label>(QStringLiteral("lblMessage"), 20, 140, 410, 40);
    lblMessage->setMultiline(true);
    Pb = add<ProgressBar>(QStringLiteral("Pb"), 20, 280, 410, 6);
    Pb->setMaximum(100);
    Pb->setValue(0);
    Pb->setVisible(false);
    // These actions capture this, so the tasks and the timer must be stopped before the window's
    // members go; the destructor does that.
    thImport.setRunAction([this] { thImport_Run(); });
    thExportScores.setRunAction([this] { thExportScores_Run(); });
    // Repeats because the mutex that Timer1_Action waits for may still be held on the first ticks;
    // the action itself switches the timer off once it gets through.
    Timer1.setMode(fw::Timer::Mode::Multiple);
    Timer1.setPeriod(1000);
    Timer1.setEnabled(false);
    Timer1.setAction([this] { Timer1_Action(); });
    lblDMsg = add<Label>(QStringLiteral("lblDMsg"), 20, 186, 410, 40);
    lblDMsg->setMultiline(true);
    lblDMsg->setAlignment(TextAlign::Center);
    lblDMsg->setItalic(true);
    lblDMsg->setTextColor(QColor(255, 0, 0));

    cmbCourse->Change = [this] { cmbCourse_Change(); };
    StaticText3->MouseEnter = [this] { StaticText3->setMouseCursor(MouseCursor::Finger); };
    StaticText3->MouseExit = [this] { StaticText3->setMouseCursor(MouseCursor::Arrow); };
    StaticText3->MouseDown = [this](int, int) {
        StaticText3_MouseDown();
        return false;
    };
    cmdImportRoster->Action = [this] { cmdImportRoster_Action(); };
    cmdExportGrades->Action = [this] { cmdExportGrades_Action(); };
    cmdCancel->Action = [this] { cmdCancel_Action(); };
    attachMenuOptions(*this, 450, 310);
}

winGrades::~winGrades()
{
    Timer1.setEnabled(false);
    thImport.kill();
    thExportScores.kill();
}

void winGrades::Event_Open()
{
    Timer1.setEnabled(false);
    offerActions();
    modGraphics::MoveToCenter(*this);
    lblDMsg->setText(QString());
    // Nothing chosen yet: nothing to act on.
    ToggleOptions(false);
}

// Turns the two request flags into visible buttons. Visibility is separate from ToggleOptions,
// which decides whether a visible button can be clicked.
void winGrades::offerActions()
{
    ModGeneralDeclarations &S = m_app.state();
    if (S.blnShowDownloadRoster && !S.blnShowUploadGrades) {
        cmdImportRoster->setVisible(true);
        cmdExportGrades->setVisible(false);
        lblMessage->setText(QStringLiteral("Import the LMS class roster from the selected course into Scorva by clicking "
                                           "the Import Roster button."));
    } else if (S.blnShowUploadGrades && !S.blnShowDownloadRoster) {
        cmdImportRoster->setVisible(false);
        cmdExportGrades->setVisible(true);
        lblMessage->setText(QStringLiteral("Upload Vottle scores to the selected LMS course by clicking the Upload Scores "
                                           "button."));
    } else {
        // Reached when both flags are set or neither is. Both are cleared, so true/true becomes
        // false/false and a repeated call lands here again with both buttons shown.
        lblMessage->setText(QStringLiteral("Select to either import your LMS class roster into Scorva or upload Vottle "
                                           "scores to your LMS course by clicking a button below."));
        S.blnShowDownloadRoster = false;
        S.blnShowUploadGrades = false;
        cmdImportRoster->setVisible(true);
        cmdExportGrades->setVisible(true);
    }
}

void winGrades::addCourse(const QString &text, const QString &tag)
{
    cmbCourse->addRow(text);
    // The new row is the last one, so its index is the count less one: the fourth course added
    // gets its tag at row 3. The tag, not the visible text, identifies the course later.
    cmbCourse->setRowTag(cmbCourse->listCount() - 1, tag);
}

void winGrades::coursesFilled() { selectRememberedCourse(); }

void winGrades::selectRememberedCourse()
{
    // Trimmed and upper-cased here and in the loop, so a kept "ab12 " still matches a row tagged
    // "AB12". A kept "-1" skips the search.
    const QString id = fw::upper(fw::trim(m_app.settings().FetchGradeLastIndex(m_app.currentCourseName())));
    int found = -1;
    if (id != QLatin1String("-1")) {
        for (int row = 0; row < cmbCourse->listCount(); ++row) {
            if (fw::upper(fw::trim(cmbCourse->rowTag(row))) == id) {
                found = row;
                break;
            }
        }
    }
    // Without a match the first row is taken, so found stays -1 only when the list is empty.
    if (found < 0 && cmbCourse->listCount() > 0)
        found = 0;
    if (found >= 0) {
        // If the row is already current, the handler is called directly, so gCourseID and the
        // buttons are set without relying on a change event. The other branch relies on
        // setListIndex raising Change.
        if (cmbCourse->listIndex() == found)
            cmbCourse_Change();
        else
            cmbCourse->setListIndex(found);
    } else {
        ToggleOptions(false);
        m_app.state().gCourseID.clear();
    }
}

void winGrades::cmbCourse_Change()
{
    ModGeneralDeclarations &S = m_app.state();
    if (!fw::trim(cmbCourse->text()).isEmpty()) {
        // While an action runs, a new choice waits for it: the buttons come back at its end.
        if (!actionRunning())
            ToggleOptions(true);
        // Stored even while an action runs; only the buttons wait.
        S.gCourseID = cmbCourse->rowTag(cmbCourse->listIndex());
    } else {
        ToggleOptions(false);
        S.gCourseID.clear();
    }
}

void winGrades::ToggleOptions(bool enabled)
{
    cmdExportGrades->setEnabled(enabled);
    cmdImportRoster->setEnabled(enabled);
}

void winGrades::StaticText3_MouseDown()
{
    // Set before the login window is shown, so code that runs as it opens already sees the
    // logged-out state.
    m_app.state().blnLoggedOut = true;
    m_app.loginWin().show();
    close();
}

void winGrades::rememberCourse()
{
    // Not kept, the next run preselects the course kept before (or none); nothing else hangs on it.
    (void)m_app.settings().SaveGradeLastIndex(cmbCourse->rowTag(cmbCourse->listIndex()), m_app.currentCourseName());
}

void winGrades::cmdImportRoster_Action()
{
    if (actionRunning() || !m_app.state().CheckGradeForm())
        return;
    // Either source is enough, because thImport_Run prefers the hook and falls back to the course
    // system. The message appears only when both are lacking.
    if (!m_app.hooks().getEnrolment && !m_app.courseSystem().hasRosterDownload()) {
        m_app.showMessage(QStringLiteral("The roster download is not available yet."), QString(), this);
        return;
    }
    thImport.run();
}

void winGrades::cmdExportGrades_Action()
{
    if (actionRunning())
        return;
    if (!m_app.hooks().fetchDataToUpload && !m_app.courseSystem().hasGradeUpload()) {
        m_app.showMessage(QStringLiteral("The grade upload is not available yet."), QString(), this);
        return;
    }
    thExportScores.run();
}

void winGrades::cmdCancel_Action() { m_app.quit(0); }

void winGrades::thImport_Run()
{
    ModGeneralDeclarations &S = m_app.state();
    pgImport->setVisible(true);
    // Done before the download, so the course is remembered even if the transfer fails.
    rememberCourse();
    ToggleOptions(false);
    // Stays false if the download throws, which leads an exception into the same failure report as
    // a plain false result.
    bool saved = false;
    try {
        const QString courseId = fw::trim(cmbCourse->rowTag(cmbCourse->listIndex()));
        saved = m_app.hooks().getEnrolment ? m_app.hooks().getEnrolment(courseId)
                                           : m_app.courseSystem().GetEnrolment(courseId);
    } catch (const std::exception &e) {
        // An error of the download ends it with its reason, not the program.
        S.strCMSError = QString::fromUtf8(e.what());
    }
    if (!saved) {
        const QString why = fw::trim(S.strCMSError);
        // Cleared once copied, so the reason is not reported again after the next import.
        S.strCMSError.clear();
        if (!why.isEmpty())
            m_app.showMessage(QStringLiteral("Roster Download Failed"), why, this, 2);
        else
            m_app.showMessage(QStringLiteral("No student(s) found or enrolled in the selected course"), QString(), this);
    } else if (const QString left = fw::trim(S.strCMSError); !left.isEmpty()) {
        // Saved, but not whole: the students left out are named.
        S.strCMSError.clear();
        m_app.showMessage(QStringLiteral("Roster Downloaded Without Some Students"), left, this, 2);
    }
    Pb->setVisible(false);
    pgImport->setVisible(false);
    // Asks the list again instead of simply enabling, since the selection may have changed during
    // the run and cmbCourse_Change left the buttons alone then.
    ToggleOptions(!fw::trim(cmbCourse->text()).isEmpty());
    updateMessage(QString());
    refresh();
}

void winGrades::thExportScores_Run()
{
    pg->setVisible(true);
    refresh();
    ToggleOptions(false);
    refresh();
    rememberCourse();
    // Catching here lets the lines below run after an error too; otherwise the wheel would stay
    // visible and the buttons disabled.
    try {
        if (m_app.hooks().fetchDataToUpload)
            m_app.hooks().fetchDataToUpload();
        else
            m_app.courseSystem().FetchDataToUpload();
    } catch (const std::exception &e) {
        m_app.showMessage(QStringLiteral("Upload Failed"), QString::fromUtf8(e.what()), this, 2);
    }
    refresh();
    ToggleOptions(!fw::trim(cmbCourse->text()).isEmpty());
    pg->setVisible(false);
    refresh();
}

void winGrades::Timer1_Action()
{
    fw::NamedMutex gradebook(QStringLiteral("Muteckssv"));
    // While another holder has the mutex this tick does nothing, and the next one tries again.
    if (!gradebook.tryEnter())
        return;
    // Stopped before the messages below, so a tick arriving while one is open cannot start this
    // sequence a second time.
    Timer1.setEnabled(false);
    // Let go before the gradebook starts: it takes this mutex itself and would quit.
    gradebook.leave();
    const fw::FolderItem scorva = m_app.program(QStringLiteral("Scorva"));
    if (!scorva.exists()) {
        m_app.showMessage(QStringLiteral("Scorva could not be started."),
                          QStringLiteral("Scorva was not found in ") + m_app.programFolder().path()
                              + QStringLiteral(". Please start it yourself."),
                          this);
    } else if (!fw::startProgram(scorva).ok()) {
        m_app.showMessage(QStringLiteral("Scorva could not be started."), QStringLiteral("Please start it yourself."),
                          this);
    }
    // Reached whether the start worked or not; in the failure cases the user has been told first.
    endProgram();
}

void winGrades::endProgram() { m_app.quit(0); }

void winGrades::updateMessage(const QString &text)
{
    // Blank text empties the label, header included. Otherwise "abc" gives the header, a carriage
    // return and "abc".
    lblDMsg->setText(fw::trim(text).isEmpty() ? QString() : kUpdateHeader + QChar(13) + text);
    lblDMsg->refresh();
    // Drawn and the waiting events handled; no fixed pause, which a status shown per student
    // would multiply by the size of the class.
    fw::doEvents();
}

} // namespace pontivo
