#pragma once
// "Export Session Data", step 3 of the generic export: the student fields and the score
// columns of the CSV file. Export checks that a student field and a session score are
// ticked and hides the dialog for the opener to read; Cancel closes it; Back closes it and
// shows a new export session chooser modally from its handler (whatever starts there runs to
// its end before Back returns). Any other close (the window manager's) counts as Cancel.
#include "gradebook/course/GradebookContext.h"

#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <optional>

class HelpButton;

namespace fw::ui {
class BevelButton;
class Canvas;
class CheckBox;
class GroupBox;
class Label;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class winNewExportOptions : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    static inline const QString helpTopic = QStringLiteral("winNewExportOptions");

    winNewExportOptions();

    bool clickedCancel = false;
    // The ten boxes as the export reads them.
    ExportChoices choices() const;

    fw::ui::Label *StaticText1;
    fw::ui::GroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    fw::ui::CheckBox *chkFirstName, *chkLastName, *chkStudentID, *chkRemoteId;
    fw::ui::CheckBox *chkPerfPoints, *chkPartPoints, *chkTotal;
    fw::ui::CheckBox *chkAggPerfPoints, *chkAggPartPoints, *chkAggTotal;
    fw::ui::BevelButton *cmdSelectAll, *cmdDeselectAll;
    fw::ui::Canvas *Canvas1;
    fw::ui::PushButton *cmdBack, *CmdExport, *cmdCancel;
    HelpButton *Canvas213;

    void cmdSelectAll_Action();
    void cmdDeselectAll_Action();
    void CmdExport_Action();
    void cmdCancel_Action();
    void cmdBack_Action();

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    bool m_exported = false;
};

// The generic export's options step: a new dialog shown modally; the choices, or none when
// it ended without Export. The dialog is closed before this returns, whatever the outcome.
std::optional<ExportChoices> runExportOptions();

} // namespace gradebook
