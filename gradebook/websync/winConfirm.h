#pragma once
// "Student IDs not found": one bulk registration whose first or last name fits roster
// students under another student ID. Match > registers it to the chosen student; Ignore
// skips it; Ignore All skips every further one; Cancel Sync stops the sync's worker.
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <QStringList>

class RemoteTranslation;

namespace gradebook {

struct GradebookContext;
class winNewWebSync;

class winConfirm : public fw::ui::Window
{
    Q_OBJECT
public:
    winConfirm(const QStringList &record, winNewWebSync &parent, GradebookContext &context, RemoteTranslation &table);

    static constexpr int iRemoteIDX = 1;
    static constexpr int iFirstNameIDX = 2;
    static constexpr int iLastNameIDX = 3;
    static constexpr int iStudentIDX = 4;
    QStringList sWebData;

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::ListBox *lstWebReg = nullptr;
    fw::ui::BevelButton *BevelButton1 = nullptr;
    fw::ui::BevelButton *BevelButton2 = nullptr;
    fw::ui::ListBox *lstRoster = nullptr;
    fw::ui::PushButton *PushButton2 = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;

    void BevelButton1_Action();
    void BevelButton2_Action();
    void PushButton2_Action();
    void cmdCancel_Action();

private:
    winNewWebSync *wParentWindow;
    RemoteTranslation *m_table;
};

} // namespace gradebook
