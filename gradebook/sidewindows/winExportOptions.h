#pragma once
// "Report Settings": which student fields label the HTML reports. OK copies the four boxes
// into the report flags (at least one must be ticked) and closes; Cancel closes with
// clickedCancel true. Any other close (the window manager's) counts as Cancel.
#include "framework/ui/Window.h"

namespace fw::ui {
class Canvas;
class CheckBox;
class Label;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class Reports_General;

class winExportOptions : public fw::ui::Window {
    Q_OBJECT
public:
    static inline const QString helpTopic = QStringLiteral("Scorva_reports_settings");

    explicit winExportOptions(Reports_General &reports);

    bool clickedCancel = false;

    fw::ui::Label *lblMsg;
    fw::ui::CheckBox *chkLastName, *chkFirstName, *chkStudentID, *chkRemoteID;
    fw::ui::Canvas *Canvas1;
    fw::ui::PushButton *cmdSelectAll, *cmdOK, *cmdCancel;

    void cmdOK_Action();
    void cmdCancel_Action();
    void cmdSelectAll_Action();

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    Reports_General &m_reports;
    bool m_accepted = false;
};

} // namespace gradebook
