// The help window "How to find your Single Sign-On security key": one page each for Sakai,
// Moodle and Blackboard (instructions, a picture, a closing line), the page chosen from the
// login's course-system type when the window opens. The pictures are drawn by the program.
#pragma once

#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"

namespace pontivo {

class App;

class winWhatisthis : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winWhatisthis(App &app);

    fw::ui::Label *StaticText1;
    fw::ui::Separator *Separator1;
    fw::ui::PushButton *cmdOK;
    fw::ui::PagePanel *PagePanel1;
    fw::ui::Label *StaticText2;
    fw::ui::Label *StaticText3;
    fw::ui::Canvas *Canvas1;
    fw::ui::Label *StaticText4;
    fw::ui::Canvas *Canvas2;
    fw::ui::Label *StaticText5;
    fw::ui::Canvas *Canvas3;
    fw::ui::Label *StaticText7;
    fw::ui::Label *StaticText6;

    void cmdOK_Action() { close(); }

    // The three pictures (drawn once per run).
    static fw::ui::Picture sakai_sso_link();
    static fw::ui::Picture Vottlemoodle();
    static fw::ui::Picture Bb_SSOkey();

protected:
    void Open() override;

private:
    App &m_app;
};

} // namespace pontivo
