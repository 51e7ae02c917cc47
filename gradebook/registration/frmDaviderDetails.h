#pragma once
// "Duplicate Davider Warning": the students whose registered remotes answered side by side
// in one session, with the remotes and the session, and the advice to correct the
// registration. It only informs; Close (or Return, or the window manager's close) ends it.
#include "gradebook/course/GradebookContext.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

#include <vector>

namespace gradebook {

class frmDaviderDetails : public fw::ui::Window
{
    Q_OBJECT
public:
    // supportEmail: the address the advice names.
    explicit frmDaviderDetails(const QString &supportEmail = QString());

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::ListBox *lstDaviders = nullptr;
    fw::ui::PushButton *CmdClose = nullptr;
    fw::ui::Label *StaticText2 = nullptr;

    // Prepares the list and adds one row per warning row.
    void fill(const std::vector<DuplicateRemoteRow> &rows);
    void CmdClose_Action() { close(); }

    static QString adviceText(const QString &supportEmail);

protected:
    void Open() override;
};

} // namespace gradebook
