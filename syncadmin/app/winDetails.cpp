#include "syncadmin/app/winDetails.h"

#include "syncadmin/app/App.h"
#include "syncadmin/app/ModWebService.h"
#include "syncadmin/app/mnuLogin.h"
#include "syncadmin/app/modGeneralSecurity.h"
#include "syncadmin/app/winMessage.h"
#include "syncadmin/app/winWelcome.h"

#include "common/ui/DialogUtils.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"
#include "framework/rt/Events.h"

#include <QDateTime>

namespace pontivoadmin {

using namespace fw::ui;

namespace {

const QColor kHeading(0x00, 0x60, 0xB8);
const QColor kGrey(0x7F, 0x7F, 0x7F);
const QColor kLinkBlue(0x00, 0x00, 0xFF);
const QString kTab = QString(QChar(9));

bool endsWithCi(const QString &text, const QString &end) { return text.endsWith(end, Qt::CaseInsensitive); }

} // namespace

QString normaliseCmsUrl(const QString &text)
{
    QString t = fw::trim(text);
    if (t.isEmpty())
        return text;
    bool changed = false;
    if (endsWithCi(t, QStringLiteral("/portal/"))) {
        t.chop(7); // keeps the "/" before the segment
        changed = true;
    } else if (endsWithCi(t, QStringLiteral("/portal"))) {
        t.chop(7);
        changed = true;
    }
    if (!t.endsWith(u'/')) {
        t += u'/';
        changed = true;
    }
    return changed ? t : text;
}

bool beginsWithHttp(const QString &text) { return fw::trim(fw::left(text, 4).toLower()) == u"http"; }

QString descriptionStamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1%2%3_%4%5%6").arg(d.month()).arg(d.day()).arg(d.year()).arg(t.hour()).arg(t.minute()).arg(t.second());
}

QString invalidUrlExplanation()
{
    return QStringLiteral("The LMS URL does not appear valid. Make sure that the URL is complete (e.g. "
                          "https://lms.myschool.edu/) and try again.");
}

winDetails::winDetails(App &app) : Window(FrameKind::Document, 500, 421), m_app(app)
{
    setTitle(QStringLiteral(" PontivoAdmin"));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setBackColor(Qt::white);
    setHasBackColor(true);

    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, 14, 460, 20);
    StaticText2->setText(QStringLiteral("Provide details about your campus LMS"));
    StaticText2->setTextSize(14);
    StaticText2->setTextColor(kHeading);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 56, 125, 20);
    StaticText1->setText(QStringLiteral("LMS Description:"));
    txtCmsDescription = add<TextField>(QStringLiteral("txtCmsDescription"), 153, 55, 327, 22);
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 153, 82, 327, 28);
    StaticText3->setMultiline(true);
    StaticText3->setText(QStringLiteral("This is the text that instructors will see as their LMS option when they synchronize "
                                        "with Pontivo."));
    StaticText3->setTextSize(10);
    StaticText3->setTextColor(kGrey);
    chkSaveFlag = add<CheckBox>(QStringLiteral("chkSaveFlag"), 20, 116, 460, 20);
    chkSaveFlag->setCaption(QStringLiteral("Allow instructors to save their login credentials for automatic login."));
    chkSaveFlag->setValue(true);
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 20, 151, 125, 20);
    StaticText4->setText(QStringLiteral("Campus LMS URL:"));
    txtCMSURL = add<TextField>(QStringLiteral("txtCMSURL"), 153, 150, 327, 22);
    // Carries the preset service address to Finish; it lies outside the page.
    StaticText5 = add<Label>(QStringLiteral("StaticText5"), 583, 593, 125, 20);
    StaticText5->setText(QStringLiteral("Web Services URL:"));
    txtWebserviceURL = add<TextField>(QStringLiteral("txtWebserviceURL"), 716, 591, 327, 22);
    StaticText6 = add<Label>(QStringLiteral("StaticText6"), 20, 186, 200, 20);
    StaticText6->setText(QStringLiteral("Configure for Single Sign-On?"));
    optNO = add<RadioButton>(QStringLiteral("optNO"), 230, 186, 50, 20);
    optNO->setCaption(QStringLiteral("No"));
    optYes = add<RadioButton>(QStringLiteral("optYes"), 290, 186, 60, 20);
    optYes->setCaption(QStringLiteral("Yes"));

    ppSSO = add<PagePanel>(QStringLiteral("ppSSO"), 0, 214, 500, 90);
    ppSSO->setPanelCount(3);
    const auto onPage = [this](Control *c, int page) { c->setContainer(ppSSO, page); };
    StaticText7 = add<Label>(QStringLiteral("StaticText7"), 20, 221, 125, 20);
    StaticText7->setText(QStringLiteral("Username:"));
    txtUsername = add<TextField>(QStringLiteral("txtUsername"), 153, 220, 327, 22);
    StaticText8 = add<Label>(QStringLiteral("StaticText8"), 20, 253, 125, 20);
    StaticText8->setText(QStringLiteral("Password:"));
    txtPassword = add<TextField>(QStringLiteral("txtPassword"), 153, 252, 327, 22);
    txtPassword->setPassword(true);
    for (Control *c : std::initializer_list<Control *>{StaticText7, txtUsername, StaticText8, txtPassword})
        onPage(c, 0);
    StaticText9 = add<Label>(QStringLiteral("StaticText9"), 20, 221, 125, 20);
    StaticText9->setText(QStringLiteral("SSO Shared Key:"));
    txtSSOKey = add<TextField>(QStringLiteral("txtSSOKey"), 153, 220, 327, 22);
    CmdGenerateKey = add<PushButton>(QStringLiteral("CmdGenerateKey"), 153, 252, 110, 20);
    CmdGenerateKey->setCaption(QStringLiteral("Generate Key"));
    StaticText10 = add<Label>(QStringLiteral("StaticText10"), 272, 253, 208, 20);
    StaticText10->setText(QStringLiteral("Key must be at least 10 characters long."));
    StaticText10->setTextSize(10);
    StaticText10->setTextColor(kGrey);
    for (Control *c : std::initializer_list<Control *>{StaticText9, txtSSOKey, CmdGenerateKey, StaticText10})
        onPage(c, 1);
    StaticText11 = add<Label>(QStringLiteral("StaticText11"), 20, 221, 125, 34);
    StaticText11->setMultiline(true);
    StaticText11->setText(QStringLiteral("Authentication Token"));
    // The token is one line of text and no spelling is checked in it.
    txtAuthenticationToken = add<TextField>(QStringLiteral("txtAuthenticationToken"), 153, 220, 327, 22);
    lblWhatIsThisLoginID_Canvas = add<LinkLabel>(QStringLiteral("lblWhatIsThisLoginID_Canvas"), 153, 246, 120, 16);
    for (Control *c : std::initializer_list<Control *>{StaticText11, txtAuthenticationToken, lblWhatIsThisLoginID_Canvas})
        onPage(c, 2);
    chkToken = add<CheckBox>(QStringLiteral("chkToken"), 153, 306, 327, 20);
    chkToken->setCaption(QStringLiteral("Use as Universal Authentication Token"));
    chkToken->setVisible(false);
    chkToken->setEnabled(false);
    lblWhatIsThisLoginID_Canvas_UniversalToken =
        add<LinkLabel>(QStringLiteral("lblWhatIsThisLoginID_Canvas_UniversalToken"), 153, 328, 120, 16);
    lblWhatIsThisLoginID_Canvas_UniversalToken->setVisible(false);
    for (LinkLabel *l : {lblWhatIsThisLoginID_Canvas, lblWhatIsThisLoginID_Canvas_UniversalToken}) {
        l->setText(QStringLiteral("What is this?"));
        l->setTextSize(11);
        l->setTextColor(kLinkBlue);
        l->setUnderline(true);
        l->MouseEnter = [l] {
            if (l->enabled())
                l->setMouseCursor(MouseCursor::Finger);
        };
        l->MouseExit = [l] { l->setMouseCursor(MouseCursor::Arrow); };
    }
    cmdPrevious = add<PushButton>(QStringLiteral("cmdPrevious"), 162, 381, 98, 20);
    cmdPrevious->setCaption(QStringLiteral("< Previous"));
    cmdVerify = add<PushButton>(QStringLiteral("cmdVerify"), 272, 381, 98, 20);
    cmdVerify->setCaption(QStringLiteral("Finish"));
    cmdVerify->setDefault(true);
    Pg = add<ProgressWheel>(QStringLiteral("Pg"), 313, 383, 16, 16);
    Pg->setVisible(false);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 382, 381, 98, 20);
    cmdExit->setCaption(QStringLiteral("Exit"));

    optNO->Action = [this] { optNO_Action(); };
    optYes->Action = [this] { optYes_Action(); };
    optYes->KeyDown = [this](const QString &k) { return optYes_KeyDown(k); };
    txtPassword->KeyDown = [this](const QString &k) { return txtPassword_KeyDown(k); };
    CmdGenerateKey->KeyDown = [this](const QString &k) { return CmdGenerateKey_KeyDown(k); };
    cmdExit->KeyDown = [this](const QString &k) { return cmdExit_KeyDown(k); };
    CmdGenerateKey->Action = [this] { CmdGenerateKey_Action(); };
    txtAuthenticationToken->TextChange = [this] { txtAuthenticationToken_TextChange(); };
    lblWhatIsThisLoginID_Canvas->MouseDown = [this](int, int) {
        DialogUtils::ShowMessage(
            QStringLiteral("Authentication Token"), QStringLiteral("Pontivo"), this,
            QStringLiteral("The first time you use Pontivo, you must enter an authentication token from Canvas.  Log into "
                           "Canvas, click on Vottle, then Vottle Authentication Token and follow the instructions to "
                           "generate the token.  Copy and paste this token into the Pontivo login screen."));
        return false;
    };
    lblWhatIsThisLoginID_Canvas_UniversalToken->MouseDown = [this](int, int) {
        DialogUtils::ShowMessage(
            QStringLiteral("Universal Authentication Token"), QStringLiteral("Pontivo"), this,
            QStringLiteral("Check this option if you wish to use this token as a universal token for all instructors.  "
                           "Doing so allows instructors to log into Pontivo using only a security key. Instructors will "
                           "not need to create authentication tokens."));
        return false;
    };
    cmdPrevious->Action = [this] { cmdPrevious_Action(); };
    cmdExit->Action = [this] { cmdExit_Action(); };
    txtCMSURL->LostFocus = [this] { txtCMSURL_LostFocus(); };
    cmdVerify->Action = [this] { cmdVerify_Action(); };
    attachMenuBar(*this, 500, 421);
}

bool winDetails::isCanvas() const { return CourseSystems::isFamily(m_app.state().gCmsType, CourseSystems::Family::Canvas); }

void winDetails::Open()
{
    pontivo::ModXML &X = m_app.settings();
    const ModGeneralDeclarations &S = m_app.state();
    const bool canvas = isCanvas();
    const QString D = fw::upper(fw::trim(S.gCmsDescription));
    if (X.CheckActivateSSO(fw::trim(S.gCmsType))) {
        optNO->setValue(true);
        StaticText5->setTextColor(kGrey);
        txtWebserviceURL->setText(QString());
        txtWebserviceURL->setEnabled(false);
        // Canvas without single sign-on needs its token: page 2 whenever "No" is chosen.
        ppSSO->setValue(canvas ? 2 : 0);
    } else {
        if (canvas) {
            const bool offered = X.getConfig_ShowUniversalToken();
            chkToken->setVisible(offered);
            lblWhatIsThisLoginID_Canvas_UniversalToken->setVisible(offered);
            if (!offered)
                chkToken->setValue(false);
        }
        txtWebserviceURL->setText(QString());
        txtWebserviceURL->setEnabled(false);
        StaticText5->setTextColor(kGrey);
        StaticText6->setTextColor(kGrey);
        optNO->setEnabled(false);
        optYes->setEnabled(false);
        optNO->setValue(true);
        if (canvas) {
            txtWebserviceURL->setText(X.FetchDefaultWebServiceURL_D2L());
            ppSSO->setValue(2);
        }
    }
    for (const char *name : {"Blackboard Learn", "WebCT Vista (Bb Enterprise)", "WebCT CE (Bb Enterprise)", "Moodle", "Sakai", "Canvas"}) {
        const QString text = QString::fromUtf8(name);
        if (D == fw::upper(text)) {
            txtCmsDescription->setText(text);
            if (text == u"Canvas") {
                StaticText5->setVisible(false);
                txtWebserviceURL->setVisible(false);
            }
            break;
        }
    }
    modGraphics::MoveToCenter(*this);
}

void winDetails::optNO_Action() { ppSSO->setValue(isCanvas() ? 2 : 0); }
void winDetails::optYes_Action() { ppSSO->setValue(1); }

bool winDetails::optYes_KeyDown(const QString &key)
{
    if (key != kTab)
        return false;
    (optNO->value() ? txtUsername : txtSSOKey)->setFocus();
    return true;
}

bool winDetails::txtPassword_KeyDown(const QString &key)
{
    if (key != kTab)
        return false;
    cmdPrevious->setFocus();
    return true;
}

bool winDetails::CmdGenerateKey_KeyDown(const QString &key)
{
    if (key != kTab)
        return false;
    cmdPrevious->setFocus();
    return true;
}

bool winDetails::cmdExit_KeyDown(const QString &key)
{
    if (key != kTab)
        return false;
    txtCmsDescription->setFocus();
    return true;
}

void winDetails::CmdGenerateKey_Action() { txtSSOKey->setText(modGeneralSecurity::NewFileSafeUUID()); }

void winDetails::txtAuthenticationToken_TextChange()
{
    chkToken->setEnabled(!fw::trim(txtAuthenticationToken->text()).isEmpty());
}

void winDetails::cmdPrevious_Action()
{
    winWelcome &welcome = m_app.welcomePage();
    welcome.popCMSType->setListIndex(0);
    close();
}

void winDetails::cmdExit_Action() { m_app.quit(0); }

void winDetails::txtCMSURL_LostFocus()
{
    if (fw::equals(fw::trim(m_app.state().gCmsType), QStringLiteral("WebCtVista")))
        return;
    const QString now = normaliseCmsUrl(txtCMSURL->text());
    if (now != txtCMSURL->text())
        txtCMSURL->setText(now);
}

void winDetails::fail(const QString &message, const QString &explanation, Control *focus, bool fixedTitle)
{
    DialogUtils::ShowMessage(message, fixedTitle ? QStringLiteral("Pontivo") : m_app.thisApplicationName, this, explanation);
    if (focus)
        focus->setFocus();
}

void winDetails::setWaiting(bool waiting)
{
    Pg->setVisible(waiting);
    for (PushButton *b : {cmdPrevious, cmdVerify, cmdExit, CmdGenerateKey})
        b->setEnabled(!waiting);
    if (waiting)
        refresh();
}

void winDetails::cmdVerify_Action()
{
    ModGeneralDeclarations &S = m_app.state();
    pontivo::ModXML &X = m_app.settings();
    const bool sso = optYes->value();
    if (fw::trim(txtCmsDescription->text()).isEmpty())
        return fail(QStringLiteral("LMS description cannot be blank."),
                    QStringLiteral("Please provide a LMS Description and then try again."), txtCmsDescription);
    if (fw::trim(txtCMSURL->text()).isEmpty())
        return fail(QStringLiteral("LMS URL cannot be blank."), QStringLiteral("Please provide a valid LMS URL and then try again."),
                    txtCMSURL);
    if (!beginsWithHttp(txtCMSURL->text()))
        return fail(QStringLiteral("Invalid LMS URL."), invalidUrlExplanation(), txtCMSURL, true);
    if (sso && fw::trim(txtSSOKey->text()).isEmpty())
        return fail(QStringLiteral("SSO Key cannot be blank."), QStringLiteral("Please provide a SSO key and then try again."),
                    txtSSOKey);
    if (!sso && isCanvas() && fw::trim(txtAuthenticationToken->text()).isEmpty())
        return fail(QStringLiteral("Authentication token cannot be blank."),
                    QStringLiteral("Please provide a valid authentication token and then try again."), txtAuthenticationToken);
    if (!sso && !isCanvas() && fw::trim(txtUsername->text()).isEmpty())
        return fail(QStringLiteral("Username cannot be blank."), QStringLiteral("Please provide a valid Username and then try again."),
                    txtUsername);
    if (!sso && !isCanvas() && fw::trim(txtPassword->text()).isEmpty())
        return fail(QStringLiteral("Password cannot be blank."), QStringLiteral("Please provide a valid Password and then try again."),
                    txtPassword);

    setWaiting(true);
    X.bDontUseSSO = optNO->value();
    S.strSSOKey = fw::trim(txtSSOKey->text());
    S.canvas_AuthenticationToken = fw::trim(txtAuthenticationToken->text());
    S.canvasUniversalToken = isCanvas() && chkToken->value();
    ModWebService check(X, S, m_app.hooks().web);
    // The page may be gone when the wait ends (Quit from the menu bar meanwhile).
    QPointer<winDetails> self(this);
    const bool accepted = check.VerifyLoginCredentials(fw::trim(S.gCmsType), fw::trim(txtCMSURL->text()),
                                                       fw::trim(txtUsername->text()), fw::trim(txtPassword->text()));
    if (!self)
        return;
    setWaiting(false);
    if (!accepted) {
        const QString reason = fw::trim(S.strCMSError);
        if (reason.isEmpty()) {
            DialogUtils::ShowMessage(QStringLiteral("Validation Error"), m_app.thisApplicationName, this,
                                     QStringLiteral("There was a problem validating the information provided. Please check "
                                                    "your entries and try again."));
        } else {
            DialogUtils::ShowMessage(fw::inStr(reason, QStringLiteral("timed out")) > 0 ? QStringLiteral("Server Timeout Error")
                                                                                        : QStringLiteral("Validation Error"),
                                     m_app.thisApplicationName, this, reason);
            S.strCMSError.clear();
        }
        return;
    }

    pontivo::ModXML::Registration r;
    r.url = fw::trim(txtCMSURL->text());
    r.type = S.gCmsType;
    r.description = fw::trim(txtCmsDescription->text());
    if (r.description.isEmpty())
        r.description = fw::trim(S.gCmsDescription);
    r.wsURL = fw::trim(txtWebserviceURL->text());
    r.wsNameSpace = X.FetchDefaultNameSpace_D2L();
    r.authUser = X.FetchAuthUserName();
    r.authPwd = X.FetchAuthPwd();
    r.authFlag = X.FetchAuthFlag();
    r.sharedKey = isCanvas() ? (chkToken->value() ? S.canvas_AuthenticationToken : QString()) : S.strSSOKey;
    if (!m_app.registerCms(r, chkSaveFlag->value(), this))
        return;
    (void)m_app.messagePage();
    close();
}

} // namespace pontivoadmin
