#include "syncadmin/app/winDetails_D2L.h"

#include "syncadmin/app/App.h"
#include "syncadmin/app/mnuLogin.h"
#include "syncadmin/app/winDetails.h"
#include "syncadmin/app/winMessage.h"
#include "syncadmin/app/winWelcome.h"

#include "sync/helpers/Json.h"
#include "sync/helpers/ModHttp.h"

#include "common/ui/DialogUtils.h"

#include "framework/core/Clock.h"
#include "framework/core/Collection.h"
#include "framework/core/Text.h"
#include "framework/ui/MessageDialog.h"

#include <QDateTime>

namespace pontivoadmin {

using namespace fw::ui;

namespace {

const QColor kGrey(0x7F, 0x7F, 0x7F);

void plainMessage(const QString &text)
{
    MessageDialog d;
    d.message = text;
    d.showModal();
}

QDateTime localNow()
{
    const qint64 whole = static_cast<qint64>(fw::Clock::instance().nowSeconds()); // local seconds since 1904
    return QDateTime(QDate(1904, 1, 1).addDays(whole / 86400), QTime(0, 0).addSecs(int(whole % 86400)));
}

} // namespace

QString studentRoleIn(const QString &answer, const QString &displayName)
{
    if (fw::inStr(answer, QStringLiteral("Forbidden")) > 0 || fw::inStr(answer, QStringLiteral("TimeStampOutOfRange")) > 0)
        return {};
    if (fw::trim(answer).isEmpty() || pontivo::startsWith(answer, QStringLiteral("The page cannot be displayed")))
        return {};
    try {
        const auto doc = pontivo::modJSON_parser::parse(QStringLiteral("{\"Roles\":") + fw::trim(answer) + u'}');
        const auto roles = doc ? doc->value(QStringLiteral("Roles")).objectAs<fw::Collection>() : nullptr;
        if (!roles)
            return {};
        const QString wanted = fw::upper(displayName);
        for (qsizetype i = 1; i <= roles->count(); ++i) {
            const auto role = roles->item(i).objectAs<fw::Dictionary>();
            if (role && fw::upper(role->value(QStringLiteral("DisplayName")).toText()) == wanted)
                return role->value(QStringLiteral("Identifier")).toText();
        }
    } catch (const std::exception &) {
        return {};
    }
    return {};
}

winDetails_D2L::winDetails_D2L(App &app) : Window(FrameKind::Document, 500, 358), m_app(app)
{
    setTitle(QStringLiteral(" PontivoAdmin"));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 161, 121, 20);
    StaticText1->setText(QStringLiteral("Campus LMS URL:"));
    txtCMSURL = add<TextField>(QStringLiteral("txtCMSURL"), 153, 160, 327, 22);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 153, 82, 327, 28);
    StaticText2->setMultiline(true);
    StaticText2->setText(QStringLiteral("This is the text that instructors will see as their LMS option when they synchronize "
                                        "with Pontivo."));
    StaticText2->setTextSize(10);
    StaticText2->setTextColor(kGrey);
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 20, 56, 111, 20);
    StaticText3->setText(QStringLiteral("LMS Description:"));
    txtCmsDescription = add<TextField>(QStringLiteral("txtCmsDescription"), 153, 55, 327, 22);
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 20, 14, 460, 20);
    StaticText4->setText(QStringLiteral("Provide details about your campus LMS"));
    StaticText4->setTextSize(14);
    StaticText4->setTextColor(QColor(0x00, 0x60, 0xB8));
    cmdPrevious = add<PushButton>(QStringLiteral("cmdPrevious"), 153, 318, 98, 20);
    cmdPrevious->setCaption(QStringLiteral("< Previous"));
    cmdVerify = add<PushButton>(QStringLiteral("cmdVerify"), 267, 318, 98, 20);
    cmdVerify->setCaption(QStringLiteral("Finish"));
    cmdVerify->setDefault(true);
    Pg = add<ProgressWheel>(QStringLiteral("Pg"), 308, 321, 16, 16);
    Pg->setVisible(false);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 382, 318, 98, 20);
    cmdExit->setCaption(QStringLiteral("Exit"));
    cmdLogin = add<PushButton>(QStringLiteral("cmdLogin"), 153, 227, 97, 20);
    cmdLogin->setCaption(QStringLiteral("Login"));
    StaticText21 = add<Label>(QStringLiteral("StaticText21"), 153, 187, 327, 28);
    StaticText21->setMultiline(true);
    StaticText21->setText(QStringLiteral("Open your default browser and log into D2L using your D2L username and password "
                                         "before clicking \u201CLogin\u201D below."));
    StaticText21->setTextSize(10);
    StaticText21->setTextColor(kGrey);
    lblConfirm = add<Label>(QStringLiteral("lblConfirm"), 157, 263, 323, 37);
    lblConfirm->setMultiline(true);
    lblConfirm->setBold(true);
    lblConfirm->setText(QStringLiteral("D2L Credentials verified. Click Finish to complete setup."));
    lblConfirm->setVisible(false);
    chkSaveFlag = add<CheckBox>(QStringLiteral("chkSaveFlag"), 20, 116, 460, 20);
    chkSaveFlag->setCaption(QStringLiteral("Allow instructors to save their login credentials for automatic login."));
    chkSaveFlag->setValue(true);

    txtCMSURL->LostFocus = [this] { txtCMSURL_LostFocus(); };
    cmdPrevious->Action = [this] { cmdPrevious_Action(); };
    cmdVerify->Action = [this] { cmdVerify_Action(); };
    cmdExit->Action = [this] { cmdExit_Action(); };
    cmdExit->KeyDown = [this](const QString &k) { return cmdExit_KeyDown(k); };
    cmdLogin->Action = [this] { cmdLogin_Action(); };
    attachMenuBar(*this, 500, 358);
}

// Closing the page ends its login: the callback server stops listening.
winDetails_D2L::~winDetails_D2L() = default;

void winDetails_D2L::Open()
{
    txtCmsDescription->setText(QStringLiteral("Desire2Learn"));
    lblUserId.clear();
    lblUserKey.clear();
    cmdVerify->setEnabled(false);
    modGraphics::MoveToCenter(*this);
}

void winDetails_D2L::txtCMSURL_LostFocus()
{
    const QString now = normaliseCmsUrl(txtCMSURL->text());
    if (now != txtCMSURL->text())
        txtCMSURL->setText(now);
}

void winDetails_D2L::cmdLogin_Action()
{
    if (fw::trim(txtCMSURL->text()).isEmpty()) {
        m_app.showMessage(QStringLiteral("LMS URL cannot be blank."), QStringLiteral("Please provide a valid LMS URL and then try again."),
                          this);
        txtCMSURL->setFocus();
        return;
    }
    if (!beginsWithHttp(txtCMSURL->text())) {
        m_app.showMessage(QStringLiteral("Invalid LMS URL."), invalidUrlExplanation(), this);
        txtCMSURL->setFocus();
        return;
    }
    makeRequest();
    cmdLogin->setEnabled(false);
    cmdVerify->setEnabled(true);
}

void winDetails_D2L::makeRequest()
{
    D2LBrowserLogin::Server server;
    server.address = fw::trim(txtCMSURL->text());
    server.appId = m_app.settings().fetchD2L_appID();
    server.appKey = m_app.settings().fetchD2L_appKey();
    server.callbackPort = m_app.settings().getConfig_D2L_CallbackPort();
    D2L.reset(); // the earlier login stops listening first: the new one needs the port
    D2L = m_app.newD2LLogin();
    QString error;
    QPointer<winDetails_D2L> self(this);
    if (!D2L->start(server, [self](const QString &id, const QString &key) {
            if (self)
                self->loginCallback(id, key);
        }, &error))
        plainMessage(error);
}

void winDetails_D2L::loginCallback(const QString &userId, const QString &userKey)
{
    lblUserId = userId;
    lblUserKey = userKey;
    lblConfirm->setVisible(true);
    lblRoleID.clear();
    QPointer<winDetails_D2L> self(this);
    const QString role = getRoles_D2L();
    if (!self)
        return;
    if (!fw::trim(role).isEmpty())
        lblRoleID = role;
    // The roles request goes from this computer, not the browser: a certificate this
    // computer refuses (or a server it cannot reach) is named, not passed over.
    if (const QString why = D2L ? D2L->notReached() : QString(); !why.isEmpty()) {
        lblConfirm->setVisible(false); // nothing was verified from here
        cmdLogin->setEnabled(true);    // the address or the trust mended, Login again
        DialogUtils::ShowMessage(QStringLiteral("Validation Error"), m_app.thisApplicationName, this, why);
        if (!self)
            return;
    }
    // A Finish pressed before the values came gives the button back once both are here.
    if (m_finishWaitsForCallback && !fw::trim(lblUserId).isEmpty() && !fw::trim(lblUserKey).isEmpty())
        cmdVerify->setEnabled(true);
    refresh();
}

QString winDetails_D2L::getRoles_D2L()
{
    if (!D2L)
        return {};
    const QString answer = D2L->getRoles(fw::trim(lblUserId), fw::trim(lblUserKey));
    return studentRoleIn(answer, m_app.settings().GetConfig_D2L_Student_DisplayName());
}

void winDetails_D2L::cmdVerify_Action()
{
    if (fw::trim(lblUserId).isEmpty() || fw::trim(lblUserKey).isEmpty()) {
        cmdVerify->setEnabled(false);
        m_finishWaitsForCallback = true;
        makeRequest();
    }
    if (fw::trim(lblUserId).isEmpty() || fw::trim(lblUserKey).isEmpty()) {
        plainMessage(QStringLiteral("There was an error getting the userid and userkey information from D2L server"));
        return;
    }
    ModGeneralDeclarations &S = m_app.state();
    pontivo::ModXML &X = m_app.settings();
    pontivo::ModXML::Registration r;
    r.url = fw::trim(txtCMSURL->text());
    r.type = S.gCmsType;
    r.description = fw::trim(txtCmsDescription->text());
    if (r.description.isEmpty())
        r.description = fw::trim(S.gCmsDescription) + u'_' + descriptionStamp(localNow());
    r.wsURL = X.profile().d2lAuthServiceUrl;
    r.wsNameSpace = X.profile().d2lServiceNamespace;
    r.authUser = X.FetchAuthUserName();
    r.authPwd = X.FetchAuthPwd();
    r.authFlag = X.FetchAuthFlag();
    r.d2lStudentRoleId = fw::trim(lblRoleID);
    if (!m_app.registerCms(r, chkSaveFlag->value(), this))
        return;
    (void)m_app.messagePage();
    close();
}

void winDetails_D2L::cmdPrevious_Action()
{
    winWelcome &welcome = m_app.welcomePage();
    welcome.popCMSType->setListIndex(0);
    close();
}

void winDetails_D2L::cmdExit_Action() { m_app.quit(0); }

bool winDetails_D2L::cmdExit_KeyDown(const QString &key)
{
    if (key != QString(QChar(9)))
        return false;
    txtCmsDescription->setFocus();
    return true;
}

} // namespace pontivoadmin
