// The wizard's final page: the registration succeeded; which files to hand to the
// instructors and where they go, the support link, Exit.
#pragma once

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"

namespace pontivoadmin {

class App;

class winMessage : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winMessage(App &app);

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::Label *StaticText2 = nullptr;
    fw::ui::LinkLabel *StaticText3 = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;

    // What to hand to the instructors and where it goes, naming the files as this installation
    // has them and the folder (programFolder) that holds them here.
    static QString distributionText(const QString &programFolder);

    bool StaticText3_MouseDown();
    void cmdExit_Action();

protected:
    void Open() override;

private:
    App &m_app;
};

} // namespace pontivoadmin
