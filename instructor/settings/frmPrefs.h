#pragma once
// "My Settings": the settings window of the current course. Its frame, tabs and buttons, the
// Demographics tab's question lists and auto-advance choice, and the three ways out: "Set for
// Course", "Set for Session" and "Cancel" (SettingsModel holds their rules). The window is
// opened without a modal run; closing it brings back the window that opened it.
#include "common/ui/DictionaryEditField.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/RadioButton.h"
#include "framework/ui/Window.h"
#include "instructor/questions/DemographicPool.h"
#include "instructor/settings/SettingsModel.h"

#include <cstdint>
#include <functional>
#include <optional>

class frmPrefs : public fw::ui::Window {
    Q_OBJECT
public:
    // What the window needs of the rest of the program (set once by the program).
    struct Services {
        // The course folder (App::RootFolder) and the program folder.
        std::function<fw::FolderItem()> courseFolder;
        std::function<fw::FolderItem()> programFolder;
        // The opener comes back (winFrom empty: the start window).
        std::function<void()> showOpener;
        // A frequency pair changed from the start window: the base is acquired afresh.
        std::function<void()> resetBase;
        // The pair at closing differs from the one at opening.
        std::function<void()> frequencyChanged;
        // Participation rules for the class session in progress, if any.
        std::function<void(int requirement, double points)> applyParticipation;
        // The old frequency pair the command bar noted (App::strOldFrequency).
        std::function<QString()> oldFrequency;
        // ---- opened from the command bar (winFrom set) ----
        // The program runs without a base (App::RunBaseless).
        std::function<bool()> runBaseless;
        // Acquires the base afresh with the held pair; true when another base nearby uses the
        // same pair (the finding is consumed).
        std::function<bool()> searchBase;
        // "Hide response grid" was applied: the response grid window closes when shown.
        std::function<void()> closeResponseGrid;
        // The window closes: the class resumes, the bar comes back (the flag is read and reset).
        std::function<void(frmPrefs *window, bool &openedOnZeroQuestions)> resumeFromBar;
        // ---- the course rename ----
        // The course edit dialog over the courses folder and the name: nullopt when it was
        // cancelled, else its new folder name (empty when nothing was renamed). Unset: the
        // program's own dialog.
        std::function<std::optional<QString>(const fw::FolderItem &classes, const QString &name)> editCourseName;
    };
    static Services &services();

    frmPrefs();

    void Open() override;
    void Close() override;
    void Activate() override;
    bool KeyDown(const QString &key) override;

    // Properties of the window.
    // Who opened the window: the command bar during a class, or the start window (or the
    // self-paced window). The bar closes itself, and is gone, while the window is open, so
    // the opener is recorded by kind, not held.
    enum class Opener { StartWindow, CommandBar };
    Opener winFrom = Opener::StartWindow;
    bool bOpenedOnZeroQuestionsDoNotResume = false;
    fw::Dictionary cancelCopy;
    QString CMS;
    QString startFreq;
    bool CancelPressed = false;
    int lastkeypressed = 0;
    // Demographic question pool held while the window is open.
    DemographicPool pool;
    // The file could not be read as a pool when the window opened.
    bool poolFileInvalid = false;

    fw::ui::TabPanel *TabPanel1 = nullptr;
    fw::ui::PushButton *PushButton1 = nullptr;
    fw::ui::PushButton *PushButton2 = nullptr;
    fw::ui::PushButton *PushButton3 = nullptr;
    fw::ui::Canvas *Canvas3 = nullptr;
    fw::ui::Label *StaticText78 = nullptr;
    // ---- the "Vottle GO" tab (page 1) ----
    fw::ui::Canvas *cvError = nullptr;
    fw::ui::Label *lblConnectionError = nullptr;
    fw::ui::Label *lblGoStatus = nullptr;
    fw::ui::Label *lblGoInstructorName = nullptr;
    fw::ui::Label *lblGoZipCode = nullptr;
    fw::ui::Label *lblGoUniversityName = nullptr;
    fw::ui::PushButton *cmdEnableNetvottle = nullptr;
    fw::ui::ProgressWheel *ProgressWheel1 = nullptr;
    // Asks the service for the course's registration and shows it (when the tab is chosen).
    void check_VottleGO();
    // The service does not list the course: web answering is switched off for it.
    void switchWebAnsweringOff();
    // "Edit Vottle GO Settings": the account window over this course's settings file.
    void cmdEnableNetvottle_Action();
    fw::ui::PopupMenuControl *popAdvanceSettings = nullptr;
    // General tab.
    QString FullCourseName;
    fw::ui::Label *stCourseName = nullptr;
    fw::ui::PushButton *cmdEditCourseNameOnMySettingsScreen = nullptr;
    DictionaryEditField *txtPref8 = nullptr; // InstructorRemote
    DictionaryEditField *txtWelcomeMessage = nullptr;
    fw::ui::ComboBox *cmbFrequenceAlert = nullptr;
    DictionaryEditField *txtFrequencyAlert = nullptr; // FrequencyAlert, hidden
    // Ticks (1/60 s) of the remote-ID check's last run or its message's closing.
    std::int32_t ButtonClickTick = 0;
    void cmbFrequenceAlert_Change();
    // The remote-ID check when a txtPref member (8 or 9) loses the focus.
    void txtPref_LostFocus(int index);
    void cmdEditCourseNameOnMySettingsScreen_Action();
    // The "Edit" button follows the course name's length.
    void layoutCourseNameRow();
    void PushButton3_MouseEnter();
    void PushButton3_MouseExit();
    // The Set buttons' checks; false (after the message) when the button must stop.
    bool checksPass(SettingsModel::Button button);
    // Bound radio buttons by array name and member index ("optPrefsc1", 2).
    struct BoundRadio {
        fw::ui::RadioButton *button;
        QString array;
        int index;
        QString key, value, defaultValue;
    };
    std::vector<BoundRadio> boundRadios;
    fw::ui::RadioButton *radio(const QString &array, int index) const;
    void optPref_Action(int index);
    // Demographics tab.
    fw::ui::Label *StaticText45 = nullptr;
    fw::ui::Label *StaticText46 = nullptr;
    fw::ui::Label *StaticText75 = nullptr;
    fw::ui::ListBox *lstAvailable = nullptr;
    fw::ui::ListBox *lstSelected = nullptr;
    fw::ui::BevelButton *cmdAdd = nullptr, *cmdRemove = nullptr, *cmdNew = nullptr, *cmdEdit = nullptr,
                        *cmdDelete = nullptr, *cmdImport = nullptr, *cmdUp = nullptr, *cmdDown = nullptr;
    fw::ui::CheckBox *chkAdvance = nullptr;
    fw::ui::PopupMenuControl *popTimerValue = nullptr;

    // ---- Polling tab (page 3) ----
    fw::ui::ComboBox *cmbCommandBarSize = nullptr, *cmbTrans = nullptr, *cmbPollingTimer = nullptr;
    fw::ui::PushButton *btnReset = nullptr;
    DictionaryEditField *CommandBarSize = nullptr, *txtTimer = nullptr, *txtTrans = nullptr; // parked
    void cmbCommandBarSize_Change();
    void cmbTrans_Change();
    void cmbPollingTimer_Change();
    bool cmbPollingTimer_KeyDown(const QString &key);
    void btnReset_Action();
    // ---- LMS/Reg tab (page 2) ----
    fw::ui::PopupMenuControl *pCmsOptions = nullptr;
    fw::ui::CheckBox *chkCLASSREGISTRATIONLast = nullptr, *chkCLASSREGISTRATIONFirst = nullptr,
                     *chkCLASSREGISTRATIONStudentID = nullptr, *chkOnlyRegistered = nullptr;
    DictionaryEditField *txtPref9 = nullptr; // WebCode
    void pCmsOptions_Change();
    // ---- Scoring tab (page 4) ----
    DictionaryEditField *DictionaryEditField1 = nullptr, *DictionaryEditField2 = nullptr, *DictionaryEditField3 = nullptr,
                        *DictionaryEditField4 = nullptr, *txtPercent = nullptr;
    fw::ui::ComboBox *cmbPercent = nullptr;
    fw::ui::CheckBox *chkSessionPoints = nullptr;
    void cmbPercent_Change();
    void chkSessionPoints_Action();
    // ---- Results tab (page 5) ----
    fw::ui::ComboBox *cmbNumSig = nullptr, *cmbNumBins = nullptr, *cmbAlphaSig = nullptr;
    DictionaryEditField *txtNumSig = nullptr, *txtNumBins = nullptr, *txtAlphaSig = nullptr;
    fw::ui::Label *StaticText1 = nullptr, *StaticText67 = nullptr;
    fw::ui::CheckBox *chkDeviation = nullptr;
    // ---- Base Display tab (page 6) ----
    fw::ui::ComboBox *cmbBaseMultiple = nullptr, *cmbBaseNum1 = nullptr, *cmbBaseNum2 = nullptr,
                     *cmbBaseAlpha1 = nullptr, *cmbBaseAlpha2 = nullptr;
    DictionaryEditField *txtBaseMultiple = nullptr, *txtBaseNum1 = nullptr, *txtBaseNum2 = nullptr,
                        *txtBaseAlpha1 = nullptr, *txtBaseAlpha2 = nullptr;
    // Any list-only box: every key but Tab, Return and the up and down arrows is swallowed.
    static bool listOnlyKey(const QString &key);
    // The state of the unbound controls that the Set buttons store.
    SettingsModel::UnboundControls unboundControls() const;

    void TabPanel1_Change();
    QString process_Help() const;
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void HandleButtonAction(int button);
    // The search for other bases on a changed pair (opened from the bar): true when another
    // base was found and the teacher chose to change the pair, so the window stays open.
    bool searchedBaseKeepsWindow();

    void cmdAdd_Action();
    void cmdRemove_Action();
    void cmdUp_Action();
    void cmdDown_Action();
    void chkAdvance_Action();
    // New, Edit, Delete and Import (frmPrefsDemographics.cpp).
    void cmdNew_Action();
    void cmdEdit_Action();
    void cmdDelete_Action();
    void cmdImport_Action();
    // Dragging a question between the two lists: a drag start gives the drag text; a drop
    // takes the dropped text (ours or another program's). The list box raises no row drag or
    // text drop of its own: enableDemographicDrags joins them to the lists.
    QString DraggingFrom;
    QString lstAvailable_DragRow();
    QString lstSelected_DragRow();
    void lstAvailable_DropObject(const QString &text);
    void lstSelected_DropObject(const QString &text);
    // Both lists start row drags and take dropped text (from the moment they exist).
    void enableDemographicDrags();
    bool popTimerValue_KeyDown(const QString &key);

    fw::FolderItem questionListFile() const;
    void readQuestionList();
    // False when the file was not written (the window stays open).
    bool saveQuestionList();
    void SortList();
    // The two lists shown from the pool.
    void showPool();

private:
    void CreateControls();
    // The Polling, LMS/Reg, Scoring, Results and Base Display tabs and the parked holders.
    void CreateSettingTabs();
    // Opening steps of those tabs (before the copy for Cancel).
    void fillSettingTabs();
    // One bound field of the binding table, on a page (-1: parked or on the window).
    DictionaryEditField *addBoundField(const QString &name, int left, int top, int width, int height, int page,
                                       bool visible, int index = -1, const QString &laidOut = QString());
    // The radio buttons of a key's group, placed by index.
    void addBoundRadios(const QString &key, int page, const std::function<QPoint(int index)> &place, int width);
    // A box that writes its chosen position into its hidden field (no row: nothing stored).
    void wirePositionList(fw::ui::ComboBox *box, DictionaryEditField *field);
    void applyDependentRules(int index);
    std::optional<DemographicPool::Drag> m_drag;
};
