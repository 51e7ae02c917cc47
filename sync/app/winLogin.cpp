#include "sync/app/winLogin.h"

#include "sync/app/App.h"
#include "sync/app/MenuOptions.h"
#include "sync/app/winGrades.h"
#include "sync/app/winWhatisthis.h"

#include "common/base/KeptSecret.h"
#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"
#include "framework/io/Markers.h"
#include "framework/ui/MenuBar.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <vector>

namespace pontivo {

using namespace fw::ui;

namespace {

const QColor kLinkBlue(0, 0, 0xFF);

QString upperTrim(const QString &s) { return fw::upper(fw::trim(s)); }

using CourseSystems::Family;

} // namespace

winLogin::winLogin(App &app) : Window(FrameKind::Document, 450, 350), m_app(app)
{
    setTitle(QStringLiteral("Pontivo"));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 410, 26);
    StaticText1->setText(QStringLiteral("Log in to your Learning Management System"));
    StaticText1->setTextSize(16);
    StaticText1->setTextColor(QColor(0x00, 0x60, 0xB8));

    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 345, 303, 85, 24);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdLogin = add<PushButton>(QStringLiteral("cmdLogin"), 250, 303, 85, 24);
    cmdLogin->setCaption(QStringLiteral("Log In"));
    cmdLogin->setDefault(true);
    Pgw = add<ProgressWheel>(QStringLiteral("Pgw"), 250 + 34, 303 + 4, 16, 16);
    Pgw->setVisible(false);
    Separator1 = add<Separator>(QStringLiteral("Separator1"), 20, 292, 410, 4);
    chkPassword = add<CheckBox>(QStringLiteral("chkPassword"), 20, 244, 360, 20);
    chkPassword->setCaption(QStringLiteral("Save my login credentials"));
    chkPassword->setValue(true);
    chkAutoLogin = add<CheckBox>(QStringLiteral("chkAutoLogin"), 20, 266, 360, 20);
    chkAutoLogin->setCaption(QStringLiteral("Automatically log me into my LMS"));
    thLogin.setRunAction([this] { thLogin_Run(); });
    Timer1.setMode(fw::Timer::Mode::Multiple);
    Timer1.setPeriod(1000);
    Timer1.setEnabled(false);
    Timer1.setAction([this] { Timer1_Action(); });

    PagePanel1 = add<PagePanel>(QStringLiteral("PagePanel1"), 0, 80, 450, 157);
    PagePanel1->setPanelCount(3);
    auto onPage = [this](Control *c, int page) { c->setContainer(PagePanel1, page); };

    // page 0: credentials
    txtPassword = add<TextField>(QStringLiteral("txtPassword"), 145, 125, 285, 22);
    txtPassword->setPassword(true);
    lblPassword = add<Label>(QStringLiteral("lblPassword"), 20, 127, 120, 20);
    lblPassword->setText(QStringLiteral("LMS Password:"));
    txtUsername = add<TextField>(QStringLiteral("txtUsername"), 145, 93, 285, 22);
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 20, 95, 120, 20);
    StaticText3->setText(QStringLiteral("LMS Username:"));
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, 159, 120, 20);
    StaticText2->setText(QStringLiteral("Security Key:"));
    txtSSOKey = add<TextField>(QStringLiteral("txtSSOKey"), 145, 157, 180, 22);
    txtSSOKey->setPassword(true);
    lblWhatIsThis = add<LinkLabel>(QStringLiteral("lblWhatIsThis"), 335, 159, 95, 20);
    lblWhatIsThis->setText(QStringLiteral("What is this?"));
    lblWhatIsThis->setTextColor(kLinkBlue);
    lblWhatIsThis->setUnderline(true);
    for (Control *c : std::initializer_list<Control *>{txtPassword, lblPassword, txtUsername, StaticText3, StaticText2,
                                                       txtSSOKey, lblWhatIsThis})
        onPage(c, 0);

    // page 1: Canvas
    lblPassword1 = add<Label>(QStringLiteral("lblPassword1"), 20, 130, 120, 34);
    lblPassword1->setText(QStringLiteral("Authentication Token:"));
    lblPassword1->setMultiline(true);
    StaticText8 = add<Label>(QStringLiteral("StaticText8"), 20, 90, 120, 20);
    StaticText8->setText(QStringLiteral("Your Login ID:"));
    txtCanvasUsername = add<TextField>(QStringLiteral("txtCanvasUsername"), 145, 88, 285, 22);
    lblWhatIsThis_Canvas = add<LinkLabel>(QStringLiteral("lblWhatIsThis_Canvas"), 145, 154, 120, 16);
    txtCanvasSecurityKey = add<TextField>(QStringLiteral("txtCanvasSecurityKey"), 145, 180, 285, 22);
    txtCanvasSecurityKey->setPassword(true);
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 20, 182, 120, 20);
    StaticText4->setText(QStringLiteral("Security Key:"));
    lblChangeSSO = add<LinkLabel>(QStringLiteral("lblChangeSSO"), 145, 204, 250, 16);
    lblWhatIsThisLoginID_Canvas = add<LinkLabel>(QStringLiteral("lblWhatIsThisLoginID_Canvas"), 145, 111, 120, 16);
    // The token is a secret: its field echoes as a password, except for the hint that
    // stands in for a saved token.
    txtAuthToken = add<TextField>(QStringLiteral("txtAuthToken"), 145, 130, 285, 22);
    txtAuthToken->setPassword(true);
    lblWhatIsThis_Canvas->setText(QStringLiteral("What is this?"));
    lblChangeSSO->setText(QStringLiteral("Create/Find Your Security Key"));
    lblWhatIsThisLoginID_Canvas->setText(QStringLiteral("What is this?"));
    for (LinkLabel *l : {lblWhatIsThis_Canvas, lblChangeSSO, lblWhatIsThisLoginID_Canvas}) {
        l->setTextSize(11);
        l->setTextColor(kLinkBlue);
        l->setUnderline(true);
    }
    for (Control *c : std::initializer_list<Control *>{lblPassword1, StaticText8, txtCanvasUsername, lblWhatIsThis_Canvas,
                                                       txtCanvasSecurityKey, StaticText4, lblChangeSSO,
                                                       lblWhatIsThisLoginID_Canvas, txtAuthToken})
        onPage(c, 1);

    // page 2: Desire2Learn
    Label1 = add<Label>(QStringLiteral("Label1"), 20, 90, 410, 140);
    Label1->setMultiline(true);
    Label1->setText(QStringLiteral("Open your default browser and log into D2L using your D2L credentials before clicking "
                                   "\"Login\" below. \r\rNOTE: if either \"Save my login credentials\" or \"Automatically "
                                   "log me into my LMS\" are checked below, your D2L credentials can be saved after your "
                                   "first time using Pontivo. ")
                    + QChar(0x00A0)
                    + QStringLiteral("Do not check these options if you wish you enter your D2L credentials each time you "
                                     "use Pontivo."));
    onPage(Label1, 2);

    cmbCMS = add<PopupMenuControl>(QStringLiteral("cmbCMS"), 145, 48, 285, 24);
    StaticText7 = add<Label>(QStringLiteral("StaticText7"), 20, 51, 120, 20);
    StaticText7->setText(QStringLiteral("LMS Description:"));
    lblmsg = add<Label>(QStringLiteral("lblmsg"), 0, 337, 450, 13);
    lblmsg->setText(QStringLiteral("Untitled"));
    lblmsg->setAlignment(TextAlign::Center);
    lblmsg->setItalic(true);
    lblmsg->setTextSize(8);

    cmdCancel->Action = [this] { cmdCancel_Action(); };
    cmdLogin->Action = [this] { cmdLogin_Action(); };
    chkPassword->Action = [this] { chkPassword_Action(); };
    chkAutoLogin->Action = [this] { chkAutoLogin_Action(); };
    for (LinkLabel *l : {lblWhatIsThis, lblWhatIsThis_Canvas, lblChangeSSO, lblWhatIsThisLoginID_Canvas}) {
        l->MouseEnter = [this, l] { linkCursor(l); };
        l->MouseExit = [l] { l->setMouseCursor(MouseCursor::Arrow); };
    }
    lblWhatIsThis->MouseDown = [this](int, int) {
        lblWhatIsThis_MouseDown();
        return false;
    };
    lblWhatIsThis_Canvas->MouseDown = [this](int, int) {
        lblWhatIsThis_Canvas_MouseDown();
        return false;
    };
    lblChangeSSO->MouseDown = [this](int, int) {
        lblChangeSSO_MouseDown();
        return false;
    };
    lblWhatIsThisLoginID_Canvas->MouseDown = [this](int, int) {
        lblWhatIsThisLoginID_Canvas_MouseDown();
        return false;
    };
    cmbCMS->Change = [this] { cmbCMS_Change(); };
    attachMenuOptions(*this, 450, 350);
}

winLogin::~winLogin()
{
    Timer1.setEnabled(false);
    thLogin.kill();
}

void winLogin::linkCursor(LinkLabel *label)
{
    if (label->enabled())
        label->setMouseCursor(MouseCursor::Finger);
}

// ---- opening

void winLogin::Event_Open()
{
    m_opening = true;
    ModXML &xml = m_app.settings();
    ModGeneralDeclarations &S = m_app.state();
    ShowMessage(QString());
    Timer1.setEnabled(false);
    const QString keys = xml.FetchKeys();
    txtPassword->setPassword(true);
    for (const QString &piece : keys.split(QLatin1Char('|'))) {
        const QString key = fw::trim(piece);
        if (key.isEmpty())
            continue;
        cmbCMS->addRow(xml.FetchDescription(key));
        cmbCMS->setRowTag(cmbCMS->listCount() - 1, key);
    }
    PagePanel1->setValue(0);
    const int last = xml.FetchLastSelectedIndex();
    if (last >= 0 && cmbCMS->listCount() > 0 && last < cmbCMS->listCount()) {
        cmbCMS->setListIndex(last);
        const QString key = cmbCMS->rowTag(cmbCMS->listIndex());
        txtUsername->setText(xml.FetchUserName(key));
        S.gURL = xml.FetchURL(key);
        S.gCmsType = xml.FetchCMSType(key);
        S.ssoKey = xml.FetchSSOKey(key);
        S.CmsID = key;
        if (xml.CheckActivateSSO(fw::trim(S.gCmsType), S.CmsID)) {
            txtSSOKey->setText(xml.FetchSSOKey(key));
            const QString type = upperTrim(S.gCmsType);
            if (CourseSystems::isFamily(type, Family::Sakai) || CourseSystems::isFamily(type, Family::BB91)) {
                txtPassword->setPassword(false);
                txtPassword->setText(kSsoPasswordText);
                txtPassword->setEnabled(false);
                lblPassword->setTextColor(S.gDisableColor);
            }
        }
    }
    const QString type = upperTrim(S.gCmsType);
    if (CourseSystems::isFamily(type, Family::Canvas))
        PagePanel1->setValue(1);
    if (CourseSystems::isFamily(type, Family::D2L)) {
        PagePanel1->setValue(2);
    } else {
        if (xml.FetchAutoLogin()) {
            chkAutoLogin->setValue(true);
            Timer1.setMode(fw::Timer::Mode::Single);
        }
        if (cmbCMS->listCount() == 0) {
            cmbCMS->setEnabled(false);
            txtUsername->setText(QString());
            cmdLogin->setEnabled(false);
            ShowMessage(noCourseSystemsHint);
        }
        if (fw::markers::exists(QStringLiteral("Roster.socket"))) {
            S.blnShowDownloadRoster = true;
            S.blnShowUploadGrades = false;
            (void)fw::markers::remove(QStringLiteral("Roster.socket")); // the user's own folder; removing takes no room
        } else if (fw::markers::exists(QStringLiteral("UploadGrades.socket"))) {
            S.blnShowDownloadRoster = false;
            S.blnShowUploadGrades = true;
            (void)fw::markers::remove(QStringLiteral("UploadGrades.socket")); // the user's own folder; removing takes no room
        }
    }
    if (!xml.GetConfigShowPasswordOption()) {
        chkAutoLogin->setValue(false);
        chkAutoLogin->setVisible(false);
        chkPassword->setValue(false);
        chkPassword->setVisible(false);
        (void)xml.SaveAutoLogin(QStringLiteral("False")); // with the box hidden the value is never read
    }
    modGraphics::MoveToCenter(*this);
    if (chkAutoLogin->visible() && xml.FetchAutoLogin()) {
        chkAutoLogin->setValue(true);
        if (S.blnLoggedOut)
            S.blnLoggedOut = false;
        else if (cmdLogin->enabled())
            Timer1.setEnabled(true);
    }
    // Ticked, unless the teacher cleared it at the last login; a Desire2Learn entry whose user ID
    // and key are kept, or a login made automatically, keeps it ticked whatever was chosen.
    if (chkPassword->visible()) {
        const bool d2lKept = CourseSystems::isFamily(upperTrim(S.gCmsType), Family::D2L)
                             && !fw::trim(S.d2l_Userid).isEmpty() && !fw::trim(S.d2l_userkey).isEmpty();
        chkPassword->setValue(xml.FetchSaveLogin() || chkAutoLogin->value() || d2lKept);
    }
    m_opening = false;
}

// ---- the course-system choice

void winLogin::cmbCMS_Change()
{
    if (!visible() && !m_opening)
        return;
    ModXML &xml = m_app.settings();
    ModGeneralDeclarations &S = m_app.state();
    if (cmbCMS->listIndex() < 0) {
        txtUsername->setText(QString());
        txtPassword->setText(QString());
        cmbCMS->setEnabled(false);
        cmdLogin->setEnabled(false);
        lblPassword->setTextColor(S.gDisableColor);
        txtSSOKey->setText(QString());
        txtSSOKey->setEnabled(false);
        lblWhatIsThis->setTextColor(S.gDisableColor);
        lblWhatIsThis->setEnabled(false);
        return;
    }
    const QString key = cmbCMS->rowTag(cmbCMS->listIndex());
    const QString typeCode = xml.FetchCMSType(key);
    const QString type = upperTrim(typeCode);
    if (CourseSystems::isFamily(type, Family::D2L)) {
        S.gURL = xml.FetchURL(key);
        S.gCmsType = typeCode;
        S.CmsID = fw::trim(key);
        S.d2l_Userid = xml.fetch_D2L_Userid(S.CmsID);
        S.d2l_userkey = xml.fetch_D2L_Userkey(S.CmsID);
        m_app.D2L_Student_RoleID = xml.fetch_D2L_StudentRoleID(S.CmsID);
        if (!fw::trim(S.d2l_Userid).isEmpty() && !fw::trim(S.d2l_userkey).isEmpty())
            chkPassword->setValue(chkPassword->visible());
        PagePanel1->setValue(2);
        return;
    }
    if (CourseSystems::isFamily(type, Family::Canvas)) {
        PagePanel1->setValue(1);
        const QString token = fw::trim(xml.FetchAdminSSOKey(key));
        txtCanvasUsername->setText(xml.FetchUserName(key));
        txtCanvasSecurityKey->setText(xml.FetchSSOKey(key));
        S.CmsID = fw::trim(key);
        S.gCmsType = typeCode;
        S.gURL = xml.FetchURL(key);
        if (!token.isEmpty()) {
            S.strAdminSSOKey = token;
            txtAuthToken->setPassword(false);
            txtAuthToken->setText(kTokenHint);
            txtAuthToken->setEnabled(false);
            txtAuthToken->setTextColor(QColor(0x80, 0x80, 0x80));
        } else {
            txtAuthToken->setText(QString());
            txtAuthToken->setPassword(true);
            txtAuthToken->setEnabled(true);
            txtAuthToken->setTextColor(QColor(0, 0, 0));
        }
    } else {
        PagePanel1->setValue(0);
        txtPassword->setPassword(true);
        txtUsername->setText(xml.FetchUserName(key));
        S.CmsID = fw::trim(key);
        S.gURL = xml.FetchURL(key);
        S.gCmsType = typeCode;
        S.ssoKey = xml.FetchSSOKey(key);
    }
    const bool sso = xml.CheckActivateSSO(fw::trim(S.gCmsType), S.CmsID);
    if (sso) {
        txtPassword->setEnabled(false);
        txtPassword->setPassword(false);
        txtPassword->setText(kSsoPasswordText);
        lblPassword->setTextColor(S.gDisableColor);
        StaticText2->setVisible(true);
        txtSSOKey->setVisible(true);
        txtSSOKey->setEnabled(true);
        txtSSOKey->setText(xml.FetchSSOKey(key));
        lblWhatIsThis->setVisible(true);
        lblWhatIsThis->setEnabled(true);
        lblWhatIsThis->setTextColor(kLinkBlue);
    } else {
        txtPassword->setEnabled(true);
        txtPassword->setText(xml.FetchPassword(key));
        lblPassword->setTextColor(S.gEnableColor);
        StaticText2->setVisible(false);
        txtSSOKey->setVisible(false);
        txtSSOKey->setEnabled(false);
        txtSSOKey->setText(QString());
        lblWhatIsThis->setVisible(false);
        lblWhatIsThis->setEnabled(false);
        lblWhatIsThis->setTextColor(S.gDisableColor);
    }
}

// ---- checks and buttons

void winLogin::ShowMessage(const QString &text)
{
    lblmsg->setText(text);
    lblmsg->refresh();
    refresh();
}

void winLogin::message(const QString &message, const QString &explanation)
{
    m_app.showMessage(message, explanation, this);
}

void winLogin::validate()
{
    Timer1.setEnabled(false);
    if (m_locked)
        return;
    ModXML &xml = m_app.settings();
    ModGeneralDeclarations &S = m_app.state();
    const QString name = m_app.executableName();
    for (const QString &program : {QStringLiteral("Vottle"), QStringLiteral("Scorva")}) {
        if (!m_app.program(program).exists()) {
            message(program + QStringLiteral(" not found"),
                    (program == QLatin1String("Vottle") ? QStringLiteral("Please verify '")
                                                        : QStringLiteral("Please verify if '"))
                        + name + QStringLiteral("' has been copied to the correct folder."));
            return;
        }
    }
    if (!xml.registryFile().exists()) {
        message(QStringLiteral("LMS Defination file not found"),
                QStringLiteral("Pontivo.xml file does not exist in '") + name + QStringLiteral("' root folder."));
        return;
    }
    if (!xml.configFile().exists()) {
        message(QStringLiteral("LMS Defination file not found"),
                QStringLiteral("Config.xml file does not exist in '") + name + QStringLiteral("' root folder."));
        return;
    }
    S.blnFirstRun = false;
    const QString type = upperTrim(S.gCmsType);
    auto blank = [](const TextField *f) { return fw::trim(f->text()).isEmpty(); };
    auto fail = [this](const QString &m, const QString &e, Control *focus) {
        message(m, e);
        if (focus)
            focus->setFocus();
    };
    if (CourseSystems::isFamily(type, Family::Canvas)) {
        if (blank(txtCanvasUsername))
            return fail(QStringLiteral("Email ID cannot be blank."),
                        QStringLiteral("Please enter instructor Email ID and then try again."), txtCanvasUsername);
        if (blank(txtAuthToken))
            return fail(QStringLiteral("Authentication Token cannot be blank."),
                        QStringLiteral("Please enter Authentication Token and then try again."), txtAuthToken);
        if (blank(txtCanvasSecurityKey))
            return fail(QStringLiteral("Security Key cannot be blank."),
                        QStringLiteral("Please enter Security Key and then try again."), txtCanvasSecurityKey);
    } else if (!CourseSystems::isFamily(type, Family::D2L)) {
        if (xml.CheckActivateSSO(fw::trim(S.gCmsType), S.CmsID)) {
            if (blank(txtUsername))
                return fail(QStringLiteral("Username cannot be blank"),
                            QStringLiteral("Username required to log into the LMS server"), nullptr);
            if ((CourseSystems::isFamily(type, Family::Sakai) || CourseSystems::isFamily(type, Family::Moodle)) && blank(txtSSOKey))
                return fail(QStringLiteral("SSO Key cannot be blank"),
                            QStringLiteral("SSO Key is required to log into the LMS server"), nullptr);
        } else {
            if (blank(txtUsername))
                return fail(QStringLiteral("Username cannot be blank."),
                            QStringLiteral("Please enter instructor username and then try again."), txtUsername);
            if (blank(txtPassword))
                return fail(QStringLiteral("Password cannot be blank."),
                            QStringLiteral("Please enter instructor password and then try again."), txtPassword);
        }
    }
    cmdLogin->setEnabled(false);
    // The login works with what is chosen and typed now; the popup and the fields stay
    // locked until it ends, so nothing typed meanwhile is saved under another entry.
    LoginInput in;
    in.row = cmbCMS->listIndex();
    in.key = cmbCMS->rowTag(in.row);
    in.description = cmbCMS->text();
    in.userName = txtUsername->text();
    in.password = txtPassword->text();
    in.ssoKey = txtSSOKey->text();
    in.canvasUserName = txtCanvasUsername->text();
    in.token = txtAuthToken->text();
    in.canvasKey = txtCanvasSecurityKey->text();
    in.savePassword = chkPassword->value();
    in.autoLogin = chkAutoLogin->value();
    m_input = in;
    setLoginLocked(true);
    thLogin.run();
}

void winLogin::setLoginLocked(bool locked)
{
    m_locked = locked;
    for (Control *c : std::initializer_list<Control *>{cmbCMS, txtUsername, txtCanvasUsername, txtCanvasSecurityKey,
                                                       chkPassword, chkAutoLogin})
        c->setEnabled(!locked);
    // The fields whose state the entry decides: locked during a login, given back as the
    // entry wants them.
    if (locked) {
        for (Control *c : std::initializer_list<Control *>{txtPassword, txtSSOKey, txtAuthToken})
            c->setEnabled(false);
    } else {
        const int row = cmbCMS->listIndex();
        if (row >= 0) {
            const QString type = upperTrim(m_app.settings().FetchCMSType(cmbCMS->rowTag(row)));
            const bool sso = m_app.settings().CheckActivateSSO(type, fw::trim(cmbCMS->rowTag(row)));
            txtPassword->setEnabled(!sso);
            txtSSOKey->setEnabled(sso);
            txtAuthToken->setEnabled(txtAuthToken->text() != kTokenHint);
        }
        if (cmbCMS->listCount() == 0)
            cmbCMS->setEnabled(false);
    }
}

void winLogin::endAttempt()
{
    Pgw->setVisible(false);
    setLoginLocked(false);
    cmdLogin->setEnabled(cmbCMS->listCount() > 0);
}

void winLogin::cmdCancel_Action() { m_app.quit(0); }

void winLogin::chkPassword_Action()
{
    if (!chkPassword->value())
        chkAutoLogin->setValue(false);
}

void winLogin::chkAutoLogin_Action()
{
    if (chkAutoLogin->value())
        chkPassword->setValue(true);
}

// ---- the login thread

void winLogin::thLogin_Run()
{
    ModGeneralDeclarations &S = m_app.state();
    S.blnLoginProcess = true;
    try {
        login(m_input);
    } catch (const std::exception &e) {
        // An error of the course-system code ends this attempt, not the program.
        S.strCMSError.clear();
        endAttempt();
        message(QStringLiteral("Login Error"), QString::fromUtf8(e.what()));
    }
    S.blnLoginProcess = false;
}

void winLogin::login(const LoginInput &in)
{
    ModXML &xml = m_app.settings();
    ModGeneralDeclarations &S = m_app.state();
    CourseSystemLogin &cms = m_app.courseSystem();
    const QString key = in.key;
    S.CmsID = fw::trim(key);
    S.gCmsType = xml.FetchCMSType(S.CmsID);
    const QString type = upperTrim(S.gCmsType);
    const bool canvas = CourseSystems::isFamily(type, Family::Canvas);
    if (canvas) {
        S.gUserName = fw::trim(in.canvasUserName);
        S.strAdminSSOKey = fw::equals(fw::trim(in.token), kTokenHint) ? xml.FetchAdminSSOKey(key)
                                                                             : fw::trim(in.token);
        S.ssoKey = fw::trim(in.canvasKey);
        S.gPassword = S.ssoKey;
    } else if (CourseSystems::isFamily(type, Family::D2L)) {
        S.d2l_Userid = xml.fetch_D2L_Userid(S.CmsID);
        S.d2l_userkey = xml.fetch_D2L_Userkey(S.CmsID);
        m_app.D2L_Student_RoleID = xml.fetch_D2L_StudentRoleID(S.CmsID);
        S.gURL = xml.FetchURL(key);
        S.gCmsDescription = fw::trim(in.description);
        // The box acts when the browser comes back; the choice is the teacher's from now on.
        if (const std::optional<SaveResult> choice = rememberSaveLoginChoice(in))
            tellUnwritten({*choice});
        (void)cms.Authenticate();
        if (!fw::trim(S.strCMSError).isEmpty()) {
            const QString why = S.strCMSError;
            S.strCMSError.clear();
            // After a message the window is the user's again.
            endAttempt();
            message(QStringLiteral("Login Error"), why);
        } else if (visible()) {
            // The browser login goes on without this window: Log In starts it again.
            endAttempt();
        }
        return;
    } else {
        S.gUserName = fw::trim(in.userName);
        S.strAdminSSOKey = xml.FetchAdminSSOKey(key);
        S.ssoKey = xml.CheckActivateSSO(fw::trim(S.gCmsType), S.CmsID) ? fw::trim(in.ssoKey) : fw::trim(in.password);
        S.gPassword = S.ssoKey;
    }
    Pgw->setVisible(true);
    refresh();
    if (fw::trim(S.CmsID).isEmpty()) {
        // No entry to log in to: the window goes back to the user.
        endAttempt();
        return;
    }
    Pgw->refresh();
    if (!cms.Authenticate()) {
        const QString why = fw::trim(S.strCMSError);
        S.strCMSError.clear();
        endAttempt();
        if (!why.isEmpty())
            message(QStringLiteral("Login Error"), why);
        else
            message(QStringLiteral("Validation Error"),
                    QStringLiteral("There was a problem validating the information provided. Please check your entries "
                                   "and try again."));
        return;
    }
    std::vector<SaveResult> written; // every save of this login, for the file's outcome
    written.push_back(xml.SaveSelectedIndex(in.row));
    written.push_back(xml.SaveAutoLogin(in.autoLogin ? QStringLiteral("True") : QStringLiteral("False")));
    if (const std::optional<SaveResult> choice = rememberSaveLoginChoice(in))
        written.push_back(*choice);
    if (in.savePassword) {
        std::vector<SaveResult> saves;
        if (canvas) {
            saves.push_back(xml.SaveLoginInfo(fw::trim(in.canvasUserName), QString(), key));
            saves.push_back(xml.SaveInstructorSSOKey(fw::trim(in.canvasKey), key));
            saves.push_back(xml.SaveOAuthKey(fw::trim(S.strAdminSSOKey), key));
        } else {
            saves.push_back(xml.SaveLoginInfo(fw::trim(in.userName), fw::trim(in.password), key));
            saves.push_back(xml.SaveInstructorSSOKey(fw::trim(in.ssoKey), key));
        }
        // Kept secrets live only in the desktop's secret store; where it did not take them (no
        // store answered, or the teacher cancelled its prompt) the teacher would otherwise find
        // the login gone next time without a word.
        KeptSecret::Outcome told = KeptSecret::Outcome::Done;
        for (const SaveResult &r : saves)
            if (r.secret)
                told = KeptSecret::toTell({told, *r.secret});
        if (KeptSecret::notKept(told))
            message(QStringLiteral("Your login could not be saved."),
                    KeptSecret::notKeptText(told, QStringLiteral("Your password or key"),
                                            QStringLiteral("you will be asked for it again next time.")));
        written.insert(written.end(), saves.begin(), saves.end());
    } else {
        written.push_back(xml.SaveLoginInfo(QString(), QString(), key));
        // Not keeping the login forgets the Canvas security key too.
        if (canvas)
            written.push_back(xml.SaveInstructorSSOKey(QString(), key));
    }
    tellUnwritten(written);
    Pgw->refresh();
    if (cms.GetCourses(fw::trim(S.gPassword))) {
        S.gUserName = fw::trim(in.userName);
        S.gURL = xml.FetchURL(key);
        S.gCmsType = xml.FetchCMSType(key);
        S.gPassword = fw::trim(in.password);
        S.gCmsDescription = fw::trim(in.description);
        Pgw->setVisible(false);
        S.blnLoginProcess = false;
        if (winGrades *grades = m_app.openGradesWindow())
            grades->coursesFilled();
        close();
        return;
    }
    const QString why = fw::trim(S.strCMSError);
    S.strCMSError.clear();
    endAttempt();
    message(QStringLiteral("No courses found for : ") + fw::trim(in.userName), why);
    txtUsername->setFocus();
}

std::optional<SaveResult> winLogin::rememberSaveLoginChoice(const LoginInput &in)
{
    // Only a choice the window offered: where the installation forbids saved logins the box is
    // hidden and unticked, which says nothing of what the teacher wants.
    ModXML &xml = m_app.settings();
    if (!xml.GetConfigShowPasswordOption())
        return std::nullopt;
    return xml.SaveSaveLogin(in.savePassword);
}

void winLogin::tellUnwritten(const std::vector<SaveResult> &saves)
{
    // (A registry that cannot be read has been named by the store's own report.)
    const auto failed = std::find_if(saves.begin(), saves.end(), [](const SaveResult &r) { return r.entryFound && !r.file.ok(); });
    if (failed != saves.end())
        message(QStringLiteral("Your login settings could not be saved."),
                failed->file.message() + QStringLiteral(". The next login starts from the settings kept before."));
}

// ---- LoginWindow

QString winLogin::userNameText() const { return txtUsername->text(); }
QString winLogin::passwordText() const { return txtPassword->text(); }
bool winLogin::autoLoginChecked() const { return chkAutoLogin->value(); }
bool winLogin::saveLoginChecked() const { return chkPassword->value(); }

// ---- help labels

void winLogin::lblWhatIsThis_MouseDown() { (void)m_app.whatIsThisWin(); }

void winLogin::lblWhatIsThisLoginID_Canvas_MouseDown()
{
    m_app.state().ShowMessage(QStringLiteral("Your Login ID"), m_app.thisApplicationName, this,
                              QStringLiteral("Your login ID is the e-mail address you have associated with your "
                                             "Canvas account."));
}

void winLogin::lblWhatIsThis_Canvas_MouseDown()
{
    m_app.state().ShowMessage(
        QStringLiteral("Authentication Token"), m_app.thisApplicationName, this,
        QStringLiteral("The first time you use Pontivo, you must enter an authentication token from Canvas.  Log into "
                       "Canvas, choose your course, click on Vottle, then Vottle Authentication Token and follow the "
                       "instructions to generate the token.  Copy and paste this token into the Pontivo login screen."));
}

void winLogin::lblChangeSSO_MouseDown()
{
    m_app.state().ShowMessage(
        QStringLiteral("Create/Find Your Security Key"), QString(), this,
        QStringLiteral("To create or find your security key, log into your Canvas account, select your course and click "
                       "\"Vottle\" from the left navigation.  Next, choose \"Vottle Security Key\" to create your "
                       "security key."));
}

} // namespace pontivo
