#include "syncadmin/app/ModWebService.h"

#include "sync/helpers/TextHelpers.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Clock.h"
#include "framework/core/Text.h"
#include "framework/net/Encoding.h"
#include "framework/net/SoapCall.h"
#include "framework/xml/Dom.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace pontivoadmin {

using fw::net::HttpResponse;
using fw::net::TransportError;

namespace {

// The page size the course-system table gives Canvas, as a further query pair ("&per_page=100").
QString canvasPageQuery()
{
    const CourseSystems::System *canvas = CourseSystems::forFamily(CourseSystems::Family::Canvas);
    return canvas && canvas->pageSize > 0 ? QStringLiteral("&per_page=%1").arg(canvas->pageSize) : QString();
}

QString b64(const QString &text) { return pontivo::ModXML::encode76(text); }
QString unb64(const QString &text) { return QString::fromUtf8(fw::net::base64Decode(text.toLatin1())); }

// Equal without regard to case and to white space at either end.
bool sameAnswer(const QString &a, const QString &b) { return fw::upper(fw::trim(a)) == fw::upper(fw::trim(b)); }
bool holds(const QString &text, const QString &marker) { return fw::inStr(text, marker) > 0; }

const QString kXmlDeclarationBlank = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
const QString kBlackboardSuccess = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><success/>");
const QString kNotDeployed = QStringLiteral("The Pontivo plug-in is not deployed on this LMS server.");
const QString kUsesSso =
    QStringLiteral("This LMS server is configured to use single sign-on. Please check your SSO settings and try again.");
const QString kKeyMismatch =
    QStringLiteral("The key entered does not match the shared key on the LMS. Please check your entry and try again.");
const QString kProblemEntries =
    QStringLiteral("There was a problem validating your entries. Please check your information and try again.");
const QString kBadLogin = QStringLiteral("The login credentials entered are not valid. Please check your entries and try again.");
const QString kSslRequired = QStringLiteral(
    "The server you have specified requires SSL encryption. Please update the URL to use \"https\" or specify a "
    "different server.");
const QString kGeneric = QStringLiteral(
    "There was a problem validating the information provided. Please check your entries and try again.");
const QString kCanvasToken = QStringLiteral(
    "The Authentication token entered does not match the Authentication token generated in Canvas.  Please try again "
    "by logging into Canvas and generating a new Authentication token.");

// The wizard's fixed limits on every request.
pontivo::HttpSettings wizardSettings(const QString &caFile, int timeout)
{
    pontivo::HttpSettings s;
    s.timeoutSeconds = timeout;
    s.deadlineSeconds = timeout;
    s.maxAnswerBytes = 1024 * 1024;
    s.caFile = caFile;
    return s;
}

qint64 unixFromClock()
{
    const double seconds = fw::Clock::instance().nowSeconds(); // local seconds since 1904
    const qint64 whole = static_cast<qint64>(seconds);
    const QDateTime local(QDate(1904, 1, 1).addDays(whole / 86400), QTime(0, 0).addSecs(int(whole % 86400)));
    return local.toSecsSinceEpoch();
}

} // namespace

// ---- the wizard's HTTP requests ----

modHttp::modHttp(QString caFile, int timeoutSeconds) : m_http(wizardSettings(caFile, timeoutSeconds)) {}

QString modHttp::notReachedMessage(const HttpResponse &outcome, const QString &url)
{
    const QUrl address(fw::trim(url));
    const QString server = address.host().isEmpty() ? fw::trim(url)
        : address.port() > 0                     ? address.host() + u':' + QString::number(address.port())
                                                 : address.host();
    const QString detail = fw::trim(outcome.errorText).isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fw::trim(outcome.errorText));
    switch (outcome.error) {
    case TransportError::Tls:
        if (!outcome.unreadableCaFile.isEmpty())
            return QStringLiteral("No secure connection to %1 was made: %2. Nothing was sent to the server. Check that "
                                  "the file of the certificates this computer is to trust is in place.")
                .arg(server, fw::trim(outcome.errorText));
        return QStringLiteral("The secure connection to %1 was refused: the server's certificate is not one this computer "
                              "trusts, or it is made out to another address%2. Nothing was sent to the server. Check the "
                              "LMS URL, or have the authority that signed the server's certificate trusted on this computer.")
            .arg(server, detail);
    case TransportError::CouldNotConnect:
        return QStringLiteral("%1 could not be reached%2. Nothing was sent to the server. Check the LMS URL and that the "
                              "server is running.")
            .arg(server, detail);
    case TransportError::InvalidUrl:
        return QStringLiteral("\"%1\" is not an address that can be reached. Nothing was sent. Check the LMS URL.").arg(fw::trim(url));
    default:
        return {};
    }
}

QString modHttp::judge(const QString &body, const HttpResponse &outcome, bool blankOnError, const QString &url)
{
    m_insecure = outcome.error == TransportError::InsecureCredential;
    m_notReached = notReachedMessage(outcome, url);
    if (outcome.error == TransportError::None)
        return body;
    return blankOnError ? QString() : timedOutMessage;
}

QString modHttp::putData(const QString &login, const QString &password, const QString &url, const QString &xml)
{
    HttpResponse outcome;
    const QString body = m_http.putData(login, password, fw::trim(url), xml, false, &outcome);
    return judge(body, outcome, false, url);
}

QString modHttp::putData(const fw::Dictionary &fields, const QString &url)
{
    HttpResponse outcome;
    const QString body = m_http.putData(fields, fw::trim(url), &outcome);
    return judge(body, outcome, false, url);
}

QString modHttp::getHttpRequest_Canvas(const fw::Dictionary &headers, const QString &url)
{
    HttpResponse outcome;
    QString body = m_http.getHttpRequest_Canvas(headers, url, &outcome);
    if (body == u"paged")
        body = m_http.pagedData.join(QString());
    return judge(body, outcome, true, url);
}

// ---- the check ----

ModWebService::ModWebService(pontivo::ModXML &options, ModGeneralDeclarations &state, Links links)
    : X(options), S(state), m_links(std::move(links)), m_http(m_links.caFile, m_links.timeoutSeconds)
{
}

QString ModWebService::getUnixTimeStamp()
{
    return QString::number(m_links.unixSeconds ? m_links.unixSeconds() : unixFromClock());
}

QString ModWebService::timedKeyProof(const QString &key)
{
    const QString t = fw::trim(getUnixTimeStamp());
    return pontivo::modGeneralSecurity::encodeToSha1(key + u':' + t) + u'|' + t;
}

bool ModWebService::insecure()
{
    if (!m_http.refusedInsecure())
        return false;
    S.strCMSError = insecureMessage;
    return true;
}

bool ModWebService::VerifyLoginCredentials(const QString &type, const QString &url, const QString &userName,
                                           const QString &password)
{
    using CourseSystems::Family;
    m_http.forget();
    bool accepted = false;
    switch (CourseSystems::familyOf(type)) {
    case Family::Canvas: accepted = checkCanvas(url); break;
    case Family::BB91: accepted = checkBlackboard(url, userName, password); break;
    case Family::Moodle: accepted = checkMoodle(url, userName, password); break;
    case Family::Sakai: accepted = checkSakai(url, userName, password); break;
    case Family::D2L:
    case Family::Middleware: return checkMiddleware(type, url, userName, password);
    }
    // A request that never reached the server says why, not that the entries are wrong.
    if (!accepted && !m_http.notReached().isEmpty())
        S.strCMSError = m_http.notReached();
    return accepted;
}

bool ModWebService::checkCanvas(const QString &url)
{
    fw::Dictionary headers;
    headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.canvas_AuthenticationToken));
    const QString answer = m_http.getHttpRequest_Canvas(
        headers, fw::trim(url + S.canvas_getCourseList_EndPoint + S.canvas_teacherCourses_Query) + canvasPageQuery());
    if (insecure())
        return false;
    const QString copy = QString(answer).remove(QStringLiteral("\":\""));
    for (const QString &piece : fw::split(copy, QStringLiteral("type")))
        if (fw::equals(fw::trim(fw::left(piece, 7)), QStringLiteral("TEACHER")))
            return true;
    // A universal token is an administrator's, who need teach nothing: Canvas taking the token
    // (a course list, even an empty one) is the check. The instructors' logins act as each
    // instructor with it.
    if (S.canvasUniversalToken && fw::trim(answer).startsWith(u'[') && !holds(answer, QStringLiteral("unauthorized")))
        return true;
    if (holds(answer, QStringLiteral("unauthorized")))
        S.strCMSError = kCanvasToken;
    else if (fw::trim(answer).isEmpty())
        S.strCMSError = modHttp::timedOutMessage;
    else
        S.strCMSError = canvasRefusal(answer, X.getConfig_ShowUniversalToken());
    return false;
}

QString ModWebService::canvasRefusal(const QString &answer, bool universalOffered)
{
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8());
    // Canvas took the token: its owner teaches nothing (an administrator's token).
    if (doc.isArray())
        return universalOffered
            ? QStringLiteral("Canvas accepted this token, but its owner teaches no course. An administrator's token can "
                             "serve only as a universal token for all instructors: tick \"Use as Universal "
                             "Authentication Token\" and press Finish again, or enter the token of an instructor.")
            : QStringLiteral("Canvas accepted this token, but its owner teaches no course. An administrator's token can "
                             "serve only as a universal token for all instructors, which this installation does not offer "
                             "(\"ShowUniversalToken\" of \"Config.xml\"). Enter the token of an instructor.");
    // Canvas's own reasons: {"errors":[{"message":...}]} or {"message":...}.
    QStringList reasons;
    const QJsonObject root = doc.object();
    for (const QJsonValue &e : root.value(QStringLiteral("errors")).toArray())
        if (const QString m = e.toObject().value(QStringLiteral("message")).toString().simplified(); !m.isEmpty())
            reasons.append(m);
    if (reasons.isEmpty())
        if (const QString m = root.value(QStringLiteral("message")).toString().simplified(); !m.isEmpty())
            reasons.append(m);
    if (reasons.isEmpty())
        return {};
    QString why = reasons.join(u' ');
    if (why.size() > 300)
        why = why.left(300) + QStringLiteral("...");
    if (!why.endsWith(u'.'))
        why += u'.';
    return QStringLiteral("Canvas refused the token: %1 Check the token, or generate a new one in Canvas.").arg(why);
}

bool ModWebService::checkBlackboard(const QString &url, const QString &user, const QString &password)
{
    fw::Dictionary fields;
    QString address;
    if (X.CheckActivateSSO(QStringLiteral("BB91"))) {
        fields.setValue("key", pontivo::modGeneralSecurity::encodeToSha1(fw::trim(S.strSSOKey)));
        address = url + S.bbRestAuth_EndPoint;
    } else {
        fields.setValue("username", b64(user));
        fields.setValue("password", b64(password));
        address = url + S.bbRestVerifyUserCred_EndPoint;
    }
    const QString answer = m_http.putData(fields, fw::trim(address));
    if (insecure())
        return false;
    return sameAnswer(unb64(fw::trim(answer)), kBlackboardSuccess);
}

bool ModWebService::checkMoodle(const QString &url, const QString &user, const QString &password)
{
    QString expected = kXmlDeclarationBlank;
    QString answer;
    if (!X.CheckActivateSSO(QStringLiteral("MOODLE"))) {
        answer = m_http.putData(fw::trim(user), password, url + QStringLiteral("blocks/Vottle/rest.php/authenticate"));
        if (answer.isEmpty())
            answer = expected;
    } else {
        expected = QStringLiteral("Verified");
        QString address = url + QStringLiteral("blocks/Vottle/rest.php/verifykey");
        const auto send = [&] {
            fw::Dictionary fields;
            fields.setValue("_key", timedKeyProof(fw::trim(S.strSSOKey)));
            fields.setValue("_method", "post");
            return m_http.putData(fields, address);
        };
        answer = send();
        if (!m_http.refusedInsecure() && holds(answer, QStringLiteral("SSL_REQUIRED"))) {
            address = fw::replaceAll(address, QStringLiteral("http:"), QStringLiteral("https:"));
            answer = send();
        }
    }
    if (insecure())
        return false;
    if (sameAnswer(answer, expected)) {
        S.strCMSError.clear();
        return true;
    }
    if (holds(answer, QStringLiteral("<title>Object not found!</title>")))
        S.strCMSError = kNotDeployed;
    else if (holds(answer, QStringLiteral("Vottle_service.php:791")) || holds(answer, QStringLiteral("Vottle_service.php:789")))
        S.strCMSError = kUsesSso;
    else if (holds(answer, QStringLiteral("Vottle_service.php:820")) || holds(answer, QStringLiteral("Vottle_service.php:822")))
        S.strCMSError = kKeyMismatch;
    else if (holds(answer, QStringLiteral("http status 404")))
        S.strCMSError = kProblemEntries;
    else if (fw::trim(answer).isEmpty())
        S.strCMSError = modHttp::timedOutMessage;
    else if (holds(answer, QStringLiteral("Vottle_service.php:289")))
        S.strCMSError = kBadLogin;
    else if (holds(answer, QStringLiteral("SSL_REQUIRED")))
        S.strCMSError = kSslRequired;
    else
        S.strCMSError = kGeneric;
    return false;
}

bool ModWebService::checkSakai(const QString &url, const QString &user, const QString &password)
{
    QString expected = kXmlDeclarationBlank;
    QString answer;
    if (!X.CheckActivateSSO(QStringLiteral("SAKAI"))) {
        answer = m_http.putData(fw::trim(user), password, url + QStringLiteral("Vottle/rest/authenticate"));
        if (fw::trim(answer).isEmpty())
            answer = expected;
    } else {
        expected = QStringLiteral("Verified");
        fw::Dictionary fields;
        fields.setValue("_key", timedKeyProof(fw::trim(S.strSSOKey)));
        fields.setValue("_method", "post");
        answer = m_http.putData(fields, url + QStringLiteral("Vottle/rest/verifykey"));
    }
    if (insecure())
        return false;
    if (sameAnswer(answer, expected)) {
        S.strCMSError.clear();
        return true;
    }
    if (holds(answer, QStringLiteral("<title>404 - file or directory not found.</title>"))
        || holds(answer, QStringLiteral("<h1>object not found!</h1>")))
        S.strCMSError = kNotDeployed;
    else if (holds(answer, QStringLiteral("Vottle encoded shared key")))
        S.strCMSError = kKeyMismatch;
    else if (holds(answer, QStringLiteral("key must be set in order to verify the key")))
        S.strCMSError = kUsesSso;
    else if (fw::equals(fw::trim(answer), QStringLiteral("title=\"Site Unavailable\"")))
        S.strCMSError = modHttp::timedOutMessage;
    else if (holds(answer, QStringLiteral("http status 404")))
        S.strCMSError = kProblemEntries;
    else
        S.strCMSError = kGeneric;
    return false;
}

bool ModWebService::checkMiddleware(const QString &type, const QString &url, const QString &user, const QString &password)
{
    fw::net::SoapCall call;
    call.url = fw::trim(X.fetchURL_OLD());
    call.methodNamespace = X.profile().defaultNamespace;
    call.method = QStringLiteral("AuthenticateMAC");
    call.timeoutSeconds = m_links.timeoutSeconds;
    call.carriesCredential = true;
    if (X.FetchAuthFlag()) {
        const QString basic = unb64(X.FetchAuthUserName()) + u':' + unb64(X.FetchAuthPwd());
        call.extraHeaders.append(qMakePair(QByteArray("Authorization"), "Basic " + fw::net::base64Encode(basic.toUtf8())));
    }
    call.addParameter(QStringLiteral("sUserName"), b64(fw::trim(user)));
    call.addParameter(QStringLiteral("sPassword"), b64(fw::trim(password)));
    call.addParameter(QStringLiteral("sLMSType"), b64(fw::trim(type)));
    call.addParameter(QStringLiteral("sLMSURL"), b64(fw::trim(url)));
    fw::net::HttpClient client;
    if (!m_links.caFile.isEmpty())
        client.setCaFile(m_links.caFile);
    const fw::net::SoapResult result = fw::net::invokeSoap(client, call);
    if (result.response.error == TransportError::InsecureCredential) {
        S.strCMSError = insecureMessage;
        return false;
    }
    if (const QString why = modHttp::notReachedMessage(result.response, call.url); !why.isEmpty()) {
        S.strCMSError = why;
        return false;
    }
    if (!result.ok())
        return false;
    const QString verdict = unb64(fw::trim(result.value));
    if (fw::upper(fw::trim(verdict)) == u"TRUE") {
        S.strCMSError.clear();
        return true;
    }
    // The service's own message: the verdict document's root holds STATUS first, its
    // message in the last child. Anything else (also what does not parse) has none.
    const auto doc = fw::xml::Document::parse(fw::trim(verdict).toUtf8());
    if (!doc)
        return false;
    const auto elements = doc->root()->elements();
    if (!elements.empty() && fw::equals(fw::trim(elements.front()->name()), QStringLiteral("STATUS"))) {
        const auto last = elements.back();
        S.strCMSError = last->children().empty() ? QString() : fw::trim(last->children().front()->value());
    }
    return false;
}

} // namespace pontivoadmin
