// The wizard's Desire2Learn page: description, address, the save-login option and Login,
// which starts the browser login; its callback fills the user id and key (proof of access)
// and the student role's identifier, which Finish registers.
#pragma once

#include "syncadmin/app/D2LBrowserLogin.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"

#include <memory>

namespace pontivoadmin {

class App;

// The student role among a roles answer: the Identifier of the first role whose DisplayName
// equals the wanted name without regard to case; "" for an answer that holds "Forbidden" or
// "TimeStampOutOfRange", is blank, begins "The page cannot be displayed", or is no JSON
// list of roles.
QString studentRoleIn(const QString &rolesAnswer, const QString &displayName);

class winDetails_D2L : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winDetails_D2L(App &app);
    ~winDetails_D2L() override;

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::TextField *txtCMSURL = nullptr;
    fw::ui::Label *StaticText2 = nullptr;
    fw::ui::Label *StaticText3 = nullptr;
    fw::ui::TextField *txtCmsDescription = nullptr;
    fw::ui::Label *StaticText4 = nullptr;
    fw::ui::PushButton *cmdPrevious = nullptr;
    fw::ui::PushButton *cmdVerify = nullptr;
    fw::ui::ProgressWheel *Pg = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;
    fw::ui::PushButton *cmdLogin = nullptr;
    fw::ui::Label *StaticText21 = nullptr;
    fw::ui::Label *lblConfirm = nullptr;
    fw::ui::CheckBox *chkSaveFlag = nullptr;

    // The login's results (kept off screen).
    QString lblUserId;
    QString lblUserKey;
    QString lblRoleID = QStringLiteral("Untitled");

    void txtCMSURL_LostFocus();
    void cmdPrevious_Action();
    void cmdVerify_Action();
    void cmdExit_Action();
    bool cmdExit_KeyDown(const QString &key);
    void cmdLogin_Action();
    void makeRequest();
    // What the login's callback does with the two values it brought.
    void loginCallback(const QString &userId, const QString &userKey);
    QString getRoles_D2L();

protected:
    void Open() override;

private:
    App &m_app;
    std::unique_ptr<D2LBrowserLogin> D2L;
    // Finish found no values yet: it stays disabled until the callback brings both.
    bool m_finishWaitsForCallback = false;
};

} // namespace pontivoadmin
