#pragma once
// "Export Session Data", step 1: the course's sessions with a check box each, and the extra
// Sapling Learning file. Next (General course) or Export (a course system) hands the ticked
// rows to the main window's HandleExport, which closes the chooser and runs the export.
// At most one chooser is open; accessor() returns it or creates a new one. The window has no
// close box; a window-manager close acts as Cancel (nothing is handed on).
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

namespace fw::ui {
class BevelButton;
class Canvas;
class CheckBox;
class Graphics;
class Label;
class ListBox;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class winChooseSession : public fw::ui::Window {
    Q_OBJECT
public:
    static inline const QString helpTopic = QStringLiteral("Scorva_reports_choosesession");

    winChooseSession();
    // The open chooser, or a new one (created, so opened and filled).
    static winChooseSession &accessor();
    static winChooseSession *existing();

    fw::ui::Label *StaticText1, *StaticText2;
    fw::ui::ListBox *lstSessions;
    fw::ui::BevelButton *cmdSelectAll, *cmdDeselectAll;
    fw::ui::CheckBox *chkSapling;
    fw::ui::Canvas *Canvas1;
    fw::ui::PushButton *cmdExport, *cmdCancel;

    bool lstSessions_CellBackgroundPaint(fw::ui::Graphics &g, int row, int column);
    void cmdSelectAll_Action();
    void cmdDeselectAll_Action();
    void cmdExport_Action();
    void cmdCancel_Action();

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;
};

} // namespace gradebook
