// The wizard's first page: the kinds of course system it can register, a note on what the
// chosen kind's server needs, Next (to the details page of that kind) and Exit.
#pragma once

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

namespace pontivoadmin {

class App;

class winWelcome : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winWelcome(App &app);

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;
    fw::ui::Label *StaticText2 = nullptr;
    fw::ui::Label *StaticText3 = nullptr;
    fw::ui::PopupMenuControl *popCMSType = nullptr;
    fw::ui::PagePanel *ppHelp = nullptr;
    fw::ui::Label *StaticText5 = nullptr;
    fw::ui::Label *StaticText6 = nullptr;
    fw::ui::Label *StaticText7 = nullptr;
    fw::ui::Label *StaticText8 = nullptr;
    fw::ui::Label *StaticText9 = nullptr;
    fw::ui::PushButton *cmdNext = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;

    // The note page of a type code (the last, empty page for any other).
    static int notePage(const QString &tag);

    void popCMSType_Change();
    void cmdNext_Action();
    void cmdExit_Action();

protected:
    void Open() override;

private:
    App &m_app;
};

// Draws the wizard's pictures (no picture files needed): the logo and the warning sign.
void drawLogo(fw::ui::Canvas &canvas);
void drawWarning(fw::ui::Canvas &canvas);

} // namespace pontivoadmin
