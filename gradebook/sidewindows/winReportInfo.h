#pragma once
// "HTML Reports": what the two term reports hold, with links that open the written pages
// with the desktop's program for HTML. One window at a time (accessor()); Close closes it.
#include "framework/io/FolderItem.h"
#include "framework/ui/ControlArray.h"
#include "framework/ui/Window.h"

namespace fw::ui {
class Canvas;
class Label;
class LinkLabel;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class winReportInfo : public fw::ui::Window {
    Q_OBJECT
public:
    static inline const QString helpTopic = QStringLiteral("Scorva_reports_summary");

    winReportInfo();
    static winReportInfo &accessor();
    static winReportInfo *existing();

    // The page a link opens (0, 1, 2), a null item for another index.
    static fw::FolderItem linkTarget(const fw::FolderItem &course, int index);

    fw::ui::Label *lblSummary, *StaticText2, *StaticText3, *StaticText5, *StaticText4;
    fw::ui::ControlArray<fw::ui::LinkLabel> lblLink;
    fw::ui::PushButton *cmdClose;
    fw::ui::Canvas *Canvas1;

    void lblLink_MouseEnter(int index);
    void lblLink_MouseExit(int index);
    bool lblLink_MouseDown(int index, int x, int y);
    void cmdClose_Action();

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;
};

} // namespace gradebook
