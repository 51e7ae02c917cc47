#pragma once
// The session window ("Session Summary"): one stored class session, its header and settings,
// one question at a time with its response grid and scoring, the chart and screen capture
// viewers, and the exits Set and Close, Cancel, Delete Session and the close box.
//
// The rules live in the widget-free model beside it (QuestionPage, QuestionScoring,
// SessionSettings, SessionActions): each handler reads the controls into the page's values,
// runs the rule and copies the values back into the controls. Controls are found by name, the
// members of the eleven control arrays by name and index; several controls lie outside the
// content area, as the layout wants them, and still serve as commands that code presses.
#include "gradebook/session_window/QuestionPage.h"
#include "gradebook/session_window/SessionActions.h"
#include "gradebook/session_window/SessionSettings.h"
#include "gradebook/session_window/Viewers.h"

#include "common/ui/ClickCanvas.h"

#include "framework/ui/ControlArray.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace gradebook::sessionwindow {

// What the window asks of the program around it (each may be left unset).
struct SessionWindowServices
{
    // The session's name as the course lists it (dateForm: the date name).
    std::function<QString(Lecture &lecture, bool dateForm)> displayName;
    // After Set and Close or a removal, once the window has closed: reload the session from its
    // file (drop it when deleted) and rebuild the main grid.
    std::function<void(Lecture &lecture)> reload;
    std::function<void(const QString &topic)> showHelp;
    std::function<void(const QString &kind)> launchDoc;
    // Delete Session's question ("Yes" true); unset: a sheet of the window.
    std::function<bool(const QString &question)> confirmRemove;
};

class frmSessionDetail : public fw::ui::Window, public fw::ui::MenuHandlers
{
    Q_OBJECT
public:
    static constexpr int kWidth = 663, kHeight = 560;

    frmSessionDetail(Lecture &lecture, SessionWindowServices services = {});
    ~frmSessionDetail() override;

    Lecture &lect;
    int qIndex = 0;
    bool madeChange = false;
    bool bjustchecked = false;
    bool blnDontClearGrid = false;
    QHash<const fw::ui::Control *, QString> helpTags;
    QPointer<winHelp> helpWindow;

    int iIndex() const { return m_actions.iIndex(); }
    bool blnFillingData() const { return m_page.fillingData; }
    const QString &thisLectureName() const { return m_thisLectureName; }
    const QuestionPage &page() const { return m_page; }

    // ---- controls (creation steps 1 and 2) ------------------------------------------------------
    fw::ui::ProgressWheel *pwlWait = nullptr;
    fw::ui::Label *lblSession = nullptr, *lblWait = nullptr, *lblClass = nullptr, *lblStudents = nullptr,
                  *lblAverage = nullptr, *lblNumQuestions = nullptr, *lblTime = nullptr, *lblTotalPoints = nullptr;
    fw::ui::Canvas *cvsHeading = nullptr;
    ClickCanvas *Canvas31 = nullptr;
    fw::ui::Canvas *Canvas21 = nullptr; // the help button, pressed by "Scorva Help"
    fw::ui::TextField *txtSessionName = nullptr;
    fw::ui::PushButton *cmdSetAndClose = nullptr, *cmdCancel = nullptr;
    fw::ui::RoundRectangle *RoundRectangle1 = nullptr;
    fw::ui::TabPanel *TabPanel1 = nullptr;
    fw::ui::Rectangle *rectGrid = nullptr, *Rectangle4 = nullptr;
    fw::ui::Label *StaticText3 = nullptr, *lblNoAnswerMessage = nullptr, *StaticText2 = nullptr;
    fw::ui::Canvas *Canvas32 = nullptr;
    fw::ui::TextField *txtMinResponse = nullptr, *txtParticipation = nullptr, *txtMaxPoints = nullptr;
    fw::ui::Canvas *cmdFirst = nullptr, *cmdPrevious = nullptr, *cmdNext = nullptr, *cmdLast = nullptr;
    fw::ui::Label *lblQuestion = nullptr;
    fw::ui::PushButton *cmdDQ = nullptr, *cmdHist = nullptr, *CmdScreenShot = nullptr;
    fw::ui::Canvas *Canvas2 = nullptr;
    fw::ui::Label *lblAnonymousPolling = nullptr;
    fw::ui::TextField *txtAnswer = nullptr, *txtQuestion = nullptr;
    fw::ui::Label *lblPerf = nullptr;
    fw::ui::CheckBox *chkUseMax = nullptr;
    // ---- creation steps 3 to 5 -------------------------------------------------------------------
    fw::ui::Label *StaticText5 = nullptr, *lblQuestionType = nullptr, *StaticText7 = nullptr, *lblVersion = nullptr;
    fw::ui::TextField *txtFig = nullptr;
    fw::ui::UpDownArrows *UpDown = nullptr;
    fw::ui::ScrollBar *vScroll = nullptr;
    fw::ui::Canvas *cvsBorder_checkBox = nullptr;
    fw::ui::PopupMenuControl *cmbVersion = nullptr;
    fw::ui::PushButton *cmdDeleteSession = nullptr;
    fw::ui::Canvas *Canvas22 = nullptr;
    fw::ui::Rectangle *Rectangle2 = nullptr, *Rectangle1 = nullptr;
    ClickCanvas *clkPrevious = nullptr, *clkNext = nullptr, *clkView = nullptr;
    fw::ui::BevelButton *cmdHistogram = nullptr;
    fw::ui::PagePanel *PagePanel1 = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;
    fw::ui::Label *StaticText1 = nullptr, *StaticText6 = nullptr;
    fw::ui::CheckBox *chkDeleted = nullptr;

    fw::ui::ControlArray<fw::ui::Label> lblLetter{QStringLiteral("lblLetter")};
    fw::ui::ControlArray<fw::ui::Label> lblHead{QStringLiteral("lblHead")};
    fw::ui::ControlArray<fw::ui::Canvas> cvsBorder{QStringLiteral("cvsBorder")};
    fw::ui::ControlArray<fw::ui::CheckBox> Chk{QStringLiteral("Chk")};
    fw::ui::ControlArray<fw::ui::Label> lblChoice{QStringLiteral("lblChoice")};
    fw::ui::ControlArray<fw::ui::TextField> txtPoints{QStringLiteral("txtPoints")};
    fw::ui::ControlArray<fw::ui::Label> lblPercent{QStringLiteral("lblPercent")};
    fw::ui::ControlArray<fw::ui::Label> lblCount{QStringLiteral("lblCount")};
    fw::ui::ControlArray<ClickCanvas> clkClose{QStringLiteral("clkClose")};
    fw::ui::ControlArray<fw::ui::Rectangle> rctSection{QStringLiteral("rctSection")};
    fw::ui::ControlArray<fw::ui::Label> lblSectionHead{QStringLiteral("lblSectionHead")};

    // The help text of the "?" label (nine lines, each ended by a carriage return).
    static QString sectionHelpText();

    // ---- behaviour (handlers that code and tests call as the events do) -------------------------
    void updateAll();
    void updateQuestion();
    void refresh_Images();
    void ref_grid();
    void SelfAction(int type);
    bool IsValidData();
    void delete_Action(bool deleting);
    void updateHistogramPic();
    // The window takes the keyboard focus: a field that had it commits its edit first.
    void takeFocus();

    void cmdSetAndClose_Action();
    void cmdCancel_Action();
    void cmdDeleteSession_Action();
    void Canvas21_Action();
    bool Canvas22_MouseDown(int x, int y);
    bool cmdFirst_MouseDown(int x, int y);
    bool cmdPrevious_MouseDown(int x, int y);
    bool cmdNext_MouseDown(int x, int y);
    bool cmdLast_MouseDown(int x, int y);
    bool rectGrid_MouseWheel(int x, int y, int deltaX, int deltaY);
    void cmdDQ_Action();
    void cmdHist_Action();
    void CmdScreenShot_Action();
    void cmdHistogram_Action();
    bool Canvas2_MouseDown(int x, int y);
    void Canvas2_MouseUp(int x, int y);
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseUp(int x, int y);
    void Canvas2_Paint(fw::ui::Graphics &g);
    void Canvas1_Paint(fw::ui::Graphics &g);
    void clkView_Action();
    void clkPrevious_Action();
    void clkNext_Action();
    void txtSessionName_LostFocus();
    bool txtSessionName_KeyDown(const QString &key);
    void chkUseMax_Action();
    void txtQuestion_LostFocus();
    bool txtAnswer_KeyDown(const QString &key);
    void txtAnswer_GotFocus();
    void txtAnswer_LostFocus();
    bool txtFig_KeyDown(const QString &key);
    void txtFig_LostFocus();
    void UpDown_Up();
    void UpDown_Down();
    bool Chk_MouseDown(int index, int x, int y);
    void Chk_LostFocus(int index);
    void txtPoints_LostFocus(int index);
    void vScroll_ValueChanged();
    void cmbVersion_Change();
    void StaticText1_MouseEnter();
    void StaticText1_MouseExit();
    void cvsBorder_Paint(int index, fw::ui::Graphics &g);

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;
    void Resized() override;

private:
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void _CreateControls4();
    void AddMenuHandlers();

    // Page values <-> controls.
    void readPage();
    void writePage();
    void readSettings();
    void writeSettings();
    SessionNames names();
    QString displayName(bool dateForm);
    void closeViewers();
    void showWait(bool visible);
    ExitServices exitServices();

    SessionWindowServices m_services;
    QuestionPage m_page;
    SessionSettings m_settings;
    SessionActions m_actions;
    QString m_thisLectureName;
    bool m_writing = false; // copying values into the controls: their change events are ours
    bool m_closing = false;
    bool m_sessionGone = false; // the program has reloaded (replaced) the session
};

} // namespace gradebook::sessionwindow
