// The wizard's details page for every course system but Desire2Learn: description, address,
// the save-login option and, by type and options, the administrator's user name and
// password, a single-sign-on shared key or a Canvas token. Finish checks the entries against
// the course system and registers it; Previous goes back to the welcome page.
#pragma once

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/RadioButton.h"
#include "framework/ui/Window.h"

namespace pontivoadmin {

class App;

// The address as the field shows it after it lost the focus: a final "/portal" or "portal/"
// path segment removed, and a closing "/" added (the text trimmed then); blank text and an
// address already ending in "/" without a portal segment stay as they are.
QString normaliseCmsUrl(const QString &text);

// The address check both pages make before using an address: the first four characters as
// typed, lower-cased and trimmed, are "http".
bool beginsWithHttp(const QString &text);

// The stamp of a description the Desire2Learn Finish makes up: month, day, year, "_", hour,
// minute, second, without leading zeros (7 March 2013 09:05:02 gives "372013_952").
QString descriptionStamp(const QDateTime &when);

// The example inside "Invalid LMS URL.".
QString invalidUrlExplanation();

class winDetails : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winDetails(App &app);

    fw::ui::Label *StaticText2 = nullptr;
    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::TextField *txtCmsDescription = nullptr;
    fw::ui::Label *StaticText3 = nullptr;
    fw::ui::CheckBox *chkSaveFlag = nullptr;
    fw::ui::Label *StaticText4 = nullptr;
    fw::ui::TextField *txtCMSURL = nullptr;
    fw::ui::Label *StaticText5 = nullptr;
    fw::ui::TextField *txtWebserviceURL = nullptr;
    fw::ui::Label *StaticText6 = nullptr;
    fw::ui::RadioButton *optNO = nullptr;
    fw::ui::RadioButton *optYes = nullptr;
    fw::ui::PagePanel *ppSSO = nullptr;
    fw::ui::Label *StaticText7 = nullptr;
    fw::ui::TextField *txtUsername = nullptr;
    fw::ui::Label *StaticText8 = nullptr;
    fw::ui::TextField *txtPassword = nullptr;
    fw::ui::Label *StaticText9 = nullptr;
    fw::ui::TextField *txtSSOKey = nullptr;
    fw::ui::PushButton *CmdGenerateKey = nullptr;
    fw::ui::Label *StaticText10 = nullptr;
    fw::ui::Label *StaticText11 = nullptr;
    fw::ui::TextField *txtAuthenticationToken = nullptr;
    fw::ui::LinkLabel *lblWhatIsThisLoginID_Canvas = nullptr;
    fw::ui::CheckBox *chkToken = nullptr;
    fw::ui::LinkLabel *lblWhatIsThisLoginID_Canvas_UniversalToken = nullptr;
    fw::ui::PushButton *cmdPrevious = nullptr;
    fw::ui::PushButton *cmdVerify = nullptr;
    fw::ui::ProgressWheel *Pg = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;

    void optNO_Action();
    void optYes_Action();
    bool optYes_KeyDown(const QString &key);
    bool txtPassword_KeyDown(const QString &key);
    bool CmdGenerateKey_KeyDown(const QString &key);
    bool cmdExit_KeyDown(const QString &key);
    void CmdGenerateKey_Action();
    void txtAuthenticationToken_TextChange();
    void cmdPrevious_Action();
    void cmdExit_Action();
    void txtCMSURL_LostFocus();
    void cmdVerify_Action();

protected:
    void Open() override;

private:
    bool isCanvas() const;
    void fail(const QString &message, const QString &explanation, fw::ui::Control *focus, bool fixedTitle = false);
    void setWaiting(bool waiting);

    App &m_app;
};

} // namespace pontivoadmin
