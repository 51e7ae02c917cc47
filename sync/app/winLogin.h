// The login window: the course-system entries of "Pontivo.xml" in a popup, one page of
// fields per kind of course system (credentials, Canvas, Desire2Learn), the two check boxes,
// "Log In" and "Cancel", and the status line. "Log In" (or the auto-login timer) checks the
// installation and the fields, then logs in on the window's thread with the values it took
// when the login started; the popup and the fields stay locked until the login ends.
#pragma once

#include "sync/roster/SyncWindows.h"
#include "sync/settings/ModXML.h"

#include "framework/rt/Thread.h"
#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Window.h"

#include <optional>
#include <vector>

namespace pontivo {

class App;

class winLogin : public fw::ui::Window, public LoginWindow
{
    Q_OBJECT
public:
    static inline const QString kTokenHint = QStringLiteral("Token is only needed for initial course setup.");
    static inline const QString kSsoPasswordText = QStringLiteral("No Password, Single Sign On Enabled");
    // The status line of an installation with no course system yet.
    static inline const QString noCourseSystemsHint =
        QStringLiteral("No course system is set up yet: PontivoAdmin sets them up (\"Pontivo.xml\").");

    explicit winLogin(App &app);
    ~winLogin() override;

    // controls, in the order of their creation
    fw::ui::Label *StaticText1;
    fw::ui::PushButton *cmdCancel;
    fw::ui::PushButton *cmdLogin;
    fw::ui::ProgressWheel *Pgw;
    fw::ui::Separator *Separator1;
    fw::ui::CheckBox *chkPassword;
    fw::ui::CheckBox *chkAutoLogin;
    fw::Thread thLogin;
    fw::Timer Timer1;
    fw::ui::PagePanel *PagePanel1;
    fw::ui::TextField *txtPassword;
    fw::ui::Label *lblPassword;
    fw::ui::TextField *txtUsername;
    fw::ui::Label *StaticText3;
    fw::ui::Label *StaticText2;
    fw::ui::TextField *txtSSOKey;
    fw::ui::LinkLabel *lblWhatIsThis;
    fw::ui::Label *lblPassword1;
    fw::ui::Label *StaticText8;
    fw::ui::TextField *txtCanvasUsername;
    fw::ui::LinkLabel *lblWhatIsThis_Canvas;
    fw::ui::TextField *txtCanvasSecurityKey;
    fw::ui::Label *StaticText4;
    fw::ui::LinkLabel *lblChangeSSO;
    fw::ui::LinkLabel *lblWhatIsThisLoginID_Canvas;
    fw::ui::TextField *txtAuthToken;
    fw::ui::Label *Label1;
    fw::ui::PopupMenuControl *cmbCMS;
    fw::ui::Label *StaticText7;
    fw::ui::Label *lblmsg;

    // Runs the installation and field checks; starts the login thread when they pass.
    void validate();
    // The status line.
    void ShowMessage(const QString &text);

    // LoginWindow
    QString userNameText() const override;
    QString passwordText() const override;
    bool autoLoginChecked() const override;
    bool saveLoginChecked() const override;
    void showMessage(const QString &text) override { ShowMessage(text); }
    void closeWindow() override { close(); }

    // handlers
    void cmdCancel_Action();
    void cmdLogin_Action() { validate(); }
    void chkPassword_Action();
    void chkAutoLogin_Action();
    void thLogin_Run();
    void Timer1_Action() { validate(); }
    void lblWhatIsThis_MouseDown();
    void lblWhatIsThis_Canvas_MouseDown();
    void lblChangeSSO_MouseDown();
    void lblWhatIsThisLoginID_Canvas_MouseDown();
    void cmbCMS_Change();

protected:
    void Open() override { Event_Open(); }

private:
    // What the login works with, taken when it starts.
    struct LoginInput
    {
        int row = -1;
        QString key;
        QString description;
        QString userName, password, ssoKey;
        QString canvasUserName, token, canvasKey;
        bool savePassword = false;
        bool autoLogin = false;
    };

    void Event_Open();
    void login(const LoginInput &in);
    // Keeps the save-login box's state for the next start (none when the box is not offered).
    std::optional<SaveResult> rememberSaveLoginChoice(const LoginInput &in);
    // Tells once when a login's saves could not write "Pontivo.xml".
    void tellUnwritten(const std::vector<SaveResult> &saves);
    void setLoginLocked(bool locked);
    void endAttempt();
    void message(const QString &message, const QString &explanation);
    void linkCursor(fw::ui::LinkLabel *label);

    App &m_app;
    bool m_opening = false;
    bool m_locked = false;
    LoginInput m_input;
};

} // namespace pontivo
