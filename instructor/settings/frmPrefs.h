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

#include <functional>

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
    };
    static Services &services();

    frmPrefs();

    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

    // Properties of the window.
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
    // "Edit Vottle GO Settings": the account window over this course's settings file.
    void cmdEnableNetvottle_Action();
    fw::ui::PopupMenuControl *popAdvanceSettings = nullptr;
    // General tab.
    QString FullCourseName;
    fw::ui::Label *stCourseName = nullptr;
    DictionaryEditField *txtPref8 = nullptr; // InstructorRemote
    DictionaryEditField *txtWelcomeMessage = nullptr;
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

    void TabPanel1_Change();
    QString process_Help() const;
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void HandleButtonAction(int button);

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
    // text drop yet, so nothing calls these but tests.
    QString DraggingFrom;
    QString lstAvailable_DragRow();
    QString lstSelected_DragRow();
    void lstAvailable_DropObject(const QString &text);
    void lstSelected_DropObject(const QString &text);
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
    std::optional<DemographicPool::Drag> m_drag;
};
