#include "instructor/web/WebClient.h"

#include "framework/core/Text.h"
#include "framework/core/Number.h"
#include "framework/net/Encoding.h"
#include "framework/net/HttpClient.h"
#include "framework/net/SoapCall.h"
#include "framework/rt/Thread.h"
#include "instructor/session/Lecture.h"

#include <QTcpSocket>
#include <QTimer>

#include <cstdlib>

namespace modGeneralFunctions {

QString WsPollingID;
QString strInstructorCourseInformation;

namespace {

WebClient *&installed()
{
    static WebClient *c = nullptr;
    return c;
}

QString decode64(const QString &text) { return QString::fromUtf8(fw::net::base64Decode(text.toLatin1())); }

const QString kFetchError = QStringLiteral("Error fetching data from server the below error message was returned");

void show(const WebClient *c, const QString &message, const QString &explanation)
{
    if (c && const_cast<WebClient *>(c)->context().showMessage)
        const_cast<WebClient *>(c)->context().showMessage(message, explanation);
}

ServiceReply send(const ServiceCall &c)
{
    WebClient *cl = client();
    return cl ? cl->call(c) : ServiceReply{};
}

QList<QPair<QString, QString>> storedAccount(const QString &passwordName = QStringLiteral("pVarInstPwd"))
{
    WebClient *cl = client();
    if (!cl)
        return {};
    return {{QStringLiteral("pVarInstEmail"), cl->config().FetchUserName()}, {passwordName, cl->password(false)}};
}

int timeOut()
{
    WebClient *cl = client();
    return cl ? cl->goTime_Out() : 3;
}

// The frame as the Ws wrappers run it: WsError emptied, then set by the outcome. True with a
// payload whose root carries no Status.
bool wsFrame(const ServiceCall &c, ServiceReply &reply)
{
    WsError.clear();
    reply = send(c);
    switch (reply.kind) {
    case ServiceReply::Kind::NotSent: return false;
    case ServiceReply::Kind::Payload: break;
    default: WsError = kUnableToCommunicate; return false;
    }
    const auto root = reply.root();
    if (!root) {
        WsError = kUnableToCommunicate;
        return false;
    }
    if (root->hasAttribute(QStringLiteral("Status"))) {
        const QString message = fw::trim(root->attribute(QStringLiteral("Message")));
        WsError = message.isEmpty() ? kServerRefused : message;
        return false;
    }
    WsError.clear();
    return true;
}

QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    v.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The decoded payload text of a lookup, "" for every failure.
QString payloadText(const ServiceCall &c)
{
    const ServiceReply r = send(c);
    return r.ok() && r.root() ? r.text : QString();
}

} // namespace

WebClient *client() { return installed(); }

void setClient(WebClient *c)
{
    installed() = c;
    setService(c);
}

QString pollEndPayload(const QString &sessionID, int pollNumber)
{
    return QStringLiteral("<Session ID =") + quoted(fw::trim(sessionID)) + QStringLiteral("><Poll IdX =")
           + quoted(QString::number(pollNumber)) + QStringLiteral("/></Session>");
}

QString pollShortStartPayload(const QString &sessionID, const QString &pollingID)
{
    return QStringLiteral("<Session ID =") + quoted(fw::trim(sessionID)) + QStringLiteral("><Poll IdX =") + quoted(pollingID)
           + QStringLiteral("/></Session>");
}

// ---- the client ----

WebClient::WebClient(web::WebVotingConfig config, WebClientContext context, QString caFile)
    : m_config(std::move(config)), m_context(std::move(context)), m_http(std::make_unique<fw::net::HttpClient>())
{
    m_http->setCaFile(caFile);
    m_collector.late = &m_late;
}

QString WebClient::password(bool ask)
{
    if (ask)
        m_declined = false;
    const QString email = fw::lower(fw::trim(m_config.FetchUserName()));
    if (email.isEmpty())
        return {};
    if (const QString stored = m_config.FetchPassword(); !fw::trim(stored).isEmpty())
        return stored;
    const QString host = m_config.FetchHostAddress();
    if (m_run && m_run->email == email && m_run->host == host)
        return m_run->password;
    if (!ask || !m_context.askPassword)
        return {};
    const bool keeps = m_config.keepsPasswords();
    const std::optional<QString> typed = m_context.askPassword(email, keeps);
    m_declined = !typed || fw::trim(*typed).isEmpty();
    if (m_declined)
        return {};
    const bool inStore = keeps && m_config.KeepPassword(email, *typed);
    m_run = RunPassword{email, host, fw::trim(*typed), inStore};
    return m_run->password;
}

void WebClient::forgetRunPassword()
{
    if (m_run && m_run->inStore)
        m_config.ForgetPassword(m_run->email, m_run->password);
    m_run.reset();
}

void WebClient::keepForRun(const QString &email, const QString &password)
{
    if (fw::trim(email).isEmpty() || fw::trim(password).isEmpty())
        return;
    m_run = RunPassword{fw::lower(fw::trim(email)), m_config.FetchHostAddress(), fw::trim(password)};
}

void WebClient::postTotals()
{
    const bool webOn = m_context.courseSetting
                       && fw::upper(fw::trim(m_context.courseSetting(QStringLiteral("EnableWebVoting")))) == QLatin1String("TRUE");
    instructor::Lecture *session = m_context.currentSession ? m_context.currentSession() : nullptr;
    if (!webOn || !session || fw::trim(WsSessionID).isEmpty() || !session->poll(session->pollIndex))
        return;
    // The current poll's totals are sent below: what is owed of them goes with them.
    m_backlog.totalsTaken(WsSessionID, session->pollIndex + 1);
    if (!m_backlog.settle(session) || !modGeneralFunctions::postTotals(session, webOn))
        m_backlog.oweTotals(WsSessionID, session->pollIndex + 1);
}

bool WebClient::startPoll(int pollNumber)
{
    if (blnPlayAsSat || tempDisableGO || fw::trim(WsSessionID).isEmpty())
        return false;
    if (m_context.courseSetting && fw::upper(fw::trim(m_context.courseSetting(QStringLiteral("EnableWebVoting")))) != QLatin1String("TRUE"))
        return false;
    instructor::Lecture *session = m_context.currentSession ? m_context.currentSession() : nullptr;
    const bool polling = m_context.state && m_context.state->blnPollStart;
    const QString payload = polling && session && m_context.state
                                ? pollStartPayload(*session, pollNumber - 1, *m_context.state)
                                : pollShortStartPayload(WsSessionID, WsPollingID);
    // A poll the service did not hear end is ended first, with the totals it missed.
    m_backlog.settle(session);
    const bool ok = WsStartPolling(payload);
    m_collector.start();
    return ok;
}

std::optional<int> WebClient::endPoll(int pollNumber)
{
    instructor::Lecture *session = m_context.currentSession ? m_context.currentSession() : nullptr;
    if (!session || blnPlayAsSat)
        return 0;
    m_backlog.settle(session);
    const std::optional<int> recorded = HandleStopPollingWeb(*session, pollNumber, m_context.voteCounted);
    // Not heard for want of a connection: the end goes again once the service answers.
    if (!recorded && WsError == kUnableToCommunicate)
        m_backlog.oweEnd(WsSessionID, pollNumber);
    return recorded;
}

void WebClient::endSession()
{
    StudentWebPolling.clear();
    if (tempDisableGO || blnPlayAsSat)
        return;
    if (m_context.closingWindow)
        m_context.closingWindow(true);
    const QString course = m_context.courseName ? m_context.courseName() : QString();
    m_backlog.settle(m_context.currentSession ? m_context.currentSession() : nullptr);
    m_backlog.clear();
    // The last fetch names the session that ended, whatever the end's reply holds (a reply
    // without ID empties WsSessionID, which would leave the session's last votes behind).
    const QString ended = WsSessionID;
    WsEndSession(sessionPayload(course));
    const QString afterEnd = WsSessionID;
    WsSessionID = ended;
    fw::sleepCurrent(3000);
    if (instructor::Lecture *session = m_context.currentSession ? m_context.currentSession() : nullptr)
        if (collectLateVotes(*session))
            session->save(QString(), QString());
    WsSessionID = afterEnd;
    if (m_context.closingWindow)
        m_context.closingWindow(false);
}

std::optional<std::int64_t> WebClient::serverMilliseconds()
{
    const QString text = GetServerTime();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

WebClient::~WebClient()
{
    if (installed() == this)
        setClient(nullptr);
}

QString WebClient::caFileFromEnvironment() { return qEnvironmentVariable("VOTTLE_CA_FILE"); }

int WebClient::goTime_Out()
{
    const QString value = m_context.courseSetting ? fw::trim(m_context.courseSetting(QStringLiteral("vtgo_conn_timeout"))) : QString();
    if (!value.isEmpty())
        m_goTimeOut = static_cast<int>(std::clamp<double>(fw::val(value), -1.0, 86400.0));
    if (m_goTimeOut < 3)
        m_goTimeOut = 3;
    return m_goTimeOut;
}

ServiceReply WebClient::call(const ServiceCall &c)
{
    ServiceReply reply;
    const QString host = m_config.FetchHostAddress();
    const QString ns = m_config.FetchNamespace();
    if (host.isEmpty() || ns.isEmpty())
        return reply;
    if (c.timingLine && m_context.timingLog)
        m_context.timingLog(c.method == QLatin1String("EndSessionMAC")   ? QStringLiteral("WsEndSession")
                            : c.method == QLatin1String("EndPollingMAC") ? QStringLiteral("WsEndPolling")
                                                                         : QStringLiteral("WsFetchVotes"));
    fw::net::SoapCall s;
    s.url = host;
    s.methodNamespace = ns;
    s.method = c.method;
    s.http10 = true;
    s.typedEnvelope = true;
    s.timeoutSeconds = std::max(1, c.timeoutSeconds);
    s.maxBodyBytes = kMaxReplyBytes;
    s.carriesCredential = c.carriesAccount;
    s.extraHeaders.append(qMakePair(QByteArray("Accept"), QByteArray("*/*")));
    s.extraHeaders.append(qMakePair(QByteArray("Accept-Language"), QByteArray("en")));
    if (m_config.FetchAuthFlag()) {
        const QString joined = decode64(m_config.FetchAuthUser()) + QLatin1Char(':') + decode64(m_config.FetchAuthPwd());
        s.extraHeaders.append(qMakePair(QByteArray("Authorization"), "Basic " + fw::net::base64Encode(joined.toUtf8())));
        s.carriesCredential = true;
    }
    for (const auto &[name, value] : c.parameters)
        s.addParameter(name, QString::fromLatin1(fw::net::base64Encode(value.toUtf8(), 76)));

    const fw::net::SoapResult result = fw::net::invokeSoap(*m_http, s);
    using Outcome = fw::net::SoapResult::Outcome;
    switch (result.outcome) {
    case Outcome::Transport: reply.kind = ServiceReply::Kind::NoReply; return reply;
    case Outcome::Fault:
        reply.kind = ServiceReply::Kind::Fault;
        reply.faultString = fw::trim(result.faultString);
        return reply;
    case Outcome::Malformed: reply.kind = ServiceReply::Kind::Unreadable; return reply;
    case Outcome::NoResult: reply.kind = ServiceReply::Kind::Empty; return reply;
    case Outcome::Value: break;
    }
    const QString value = fw::trim(result.value);
    if (value.isEmpty()) {
        reply.kind = ServiceReply::Kind::Empty;
        return reply;
    }
    if (c.resultForm) {
        reply.kind = ServiceReply::Kind::Payload;
        reply.text = result.value;
        return reply;
    }
    reply.text = decode64(value);
    reply.document = web::WebVotingConfig::parse(fw::trim(reply.text).toUtf8());
    reply.kind = reply.document && reply.document->root() ? ServiceReply::Kind::Payload : ServiceReply::Kind::Unreadable;
    if (!reply.ok())
        reply.document.reset();
    return reply;
}

fw::FolderItem WebClient::settingsFile() { return m_config.file(); }

void WebClient::downloadConfig()
{
    if (!m_downloadUrl.isEmpty())
        m_config.downloadIfMissing(*m_http, m_downloadUrl);
}

bool WebClient::ping()
{
    const QString address = m_config.FetchHostAddress();
    if (address.isEmpty())
        return false;
    QString rest = fw::replaceAll(address, QStringLiteral("http://"), QString());
    rest = fw::replaceAll(rest, QStringLiteral("https://"), QString());
    QString host = fw::trim(rest.section(QLatin1Char('/'), 0, 0));
    quint16 port = fw::startsWith(address, QStringLiteral("https")) ? 443 : 80;
    // An address that names a port is dialled at that port.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && host.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const uint p = host.mid(colon + 1).toUInt(&ok);
        if (ok && p > 0 && p < 65536)
            port = static_cast<quint16>(p);
        host = host.left(colon);
    }
    double micro = 2000000;
    if (m_context.courseSetting) {
        const QString v = fw::trim(m_context.courseSetting(QStringLiteral("vtgo_timeout")));
        if (!v.isEmpty())
            micro = fw::val(v);
    }
    if (!(micro >= 2000000))
        micro = 2000000;
    micro = std::min(micro, 600e6);

    auto socket = std::make_shared<QTcpSocket>();
    auto timer = std::make_shared<QTimer>();
    auto state = std::make_shared<int>(0); // 0 waiting, 1 connected, 2 failed or timed out
    timer->setSingleShot(true);
    fw::waitUntil([state] { return *state != 0; },
                  [&](std::function<void()> wake) {
                      QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [state, wake] {
                          if (*state == 0)
                              *state = 1;
                          wake();
                      });
                      QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(), [state, wake] {
                          if (*state == 0)
                              *state = 2;
                          wake();
                      });
                      QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [state, wake] {
                          if (*state == 0)
                              *state = 2;
                          wake();
                      });
                      timer->start(static_cast<int>(micro / 1000));
                      socket->connectToHost(host, port);
                  });
    socket->abort();
    return *state == 1;
}

bool WebClient::startSession(const QString &payload, QString &sessionID, QString &error)
{
    ServiceCall c;
    c.method = QStringLiteral("StartSessionMAC");
    c.parameters = storedAccount();
    c.parameters.append({QStringLiteral("pVarCourseDtl"), payload});
    c.timeoutSeconds = goTime_Out();
    c.carriesAccount = true;
    ServiceReply r;
    const bool ok = wsFrame(c, r);
    error = WsError;
    if (ok)
        sessionID = fw::trim(r.root()->attribute(QStringLiteral("ID")));
    return ok;
}

namespace {

// Delete and rename: true unless nothing was sent, no reply came, the reply was unreadable or
// the service said FAIL (shown when allowed).
bool courseChange(const ServiceCall &c, bool showRefusal)
{
    const ServiceReply r = send(c);
    switch (r.kind) {
    case ServiceReply::Kind::Empty: return true;
    case ServiceReply::Kind::Payload: break;
    default: return false;
    }
    if (fw::upper(fw::trim(r.root()->attribute(QStringLiteral("Status")))) != QLatin1String("FAIL"))
        return true;
    if (showRefusal)
        show(client(), kFetchError, fw::trim(r.root()->attribute(QStringLiteral("Message"))));
    return false;
}

} // namespace

bool WebClient::deleteCourse(const QString &courseName, fw::ui::Window *parent)
{
    ServiceCall c;
    c.method = QStringLiteral("DelCourseSrvMAC");
    c.parameters = {{QStringLiteral("pVarCourseName"), courseName}};
    c.parameters += storedAccount(QStringLiteral("pVarPassword"));
    c.carriesAccount = true;
    return courseChange(c, parent != nullptr);
}

bool WebClient::renameCourse(const QString &courseName, const QString &newName, fw::ui::Window *parent)
{
    (void)parent;
    ServiceCall c;
    c.method = QStringLiteral("RenCourseSrvMAC");
    c.parameters = {{QStringLiteral("pVarCourseName"), courseName}, {QStringLiteral("pVarCourseNewName"), fw::trim(newName)}};
    c.parameters += storedAccount(QStringLiteral("pVarPassword"));
    c.carriesAccount = true;
    return courseChange(c, true);
}

bool WebClient::matchCourse(const QString &courseName)
{
    if (fw::trim(m_config.FetchUserName()).isEmpty() || fw::trim(password(true)).isEmpty())
        return false;
    strInstructorCourseInformation = FetchInstructorCourseOptions();
    const QString info = fw::trim(strInstructorCourseInformation);
    if (info.isEmpty() || fw::startsWith(info, QStringLiteral("Error")))
        return false;
    const auto doc = web::WebVotingConfig::parse(info.toUtf8());
    if (doc && doc->root() && doc->root()->hasAttribute(QStringLiteral("Status")))
        forgetRunPassword(); // the account was refused: a password typed this run was wrong
    const auto header = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
    if (!header)
        return false;
    const QString wanted = fw::upper(fw::trim(courseName));
    for (const auto &course : header->elements())
        if (fw::upper(fw::trim(course->attribute(QStringLiteral("CourseName")))) == wanted)
            return true;
    return false;
}

// ---- the wrappers ----

bool WsEndSession(const QString &payload)
{
    ServiceCall c;
    c.method = QStringLiteral("EndSessionMAC");
    c.parameters = storedAccount();
    c.parameters.append({QStringLiteral("pVarCourseDtl"), payload});
    c.timeoutSeconds = timeOut();
    c.carriesAccount = true;
    c.timingLine = true;
    ServiceReply r;
    if (!wsFrame(c, r))
        return false;
    WsSessionID = fw::trim(r.root()->attribute(QStringLiteral("ID")));
    return true;
}

bool WsStartPolling(const QString &payload)
{
    ServiceCall c;
    c.method = QStringLiteral("StartPollingMAC");
    c.parameters = {{QStringLiteral("pVarCourseDtl"), payload}};
    c.timeoutSeconds = timeOut();
    ServiceReply r;
    if (!wsFrame(c, r))
        return false;
    const auto poll = r.root()->elementAt(0);
    if (!poll) {
        WsError = kUnableToCommunicate;
        return false;
    }
    WsPollingID = fw::trim(poll->attribute(QStringLiteral("IdX")));
    return true;
}

bool WsEndPolling(const QString &payload)
{
    ServiceCall c;
    c.method = QStringLiteral("EndPollingMAC");
    c.parameters = {{QStringLiteral("pVarCourseDtl"), payload}};
    c.timeoutSeconds = timeOut();
    c.timingLine = true;
    ServiceReply r;
    if (!wsFrame(c, r))
        return false;
    WsPollingID.clear();
    return true;
}

QString WsFetchVotes()
{
    ServiceCall c;
    c.method = QStringLiteral("FetchVotesMAC");
    c.parameters = storedAccount();
    c.parameters.append({QStringLiteral("pVarSessionId"), WsSessionID});
    c.timeoutSeconds = timeOut();
    c.carriesAccount = true;
    c.timingLine = true;
    ServiceReply r;
    if (!wsFrame(c, r))
        return {};
    WsPollingID.clear();
    return r.text;
}

bool WsPostTotals(const QString &details)
{
    ServiceCall c;
    c.method = QStringLiteral("PostTotalMAC");
    c.parameters = {{QStringLiteral("pVarDetails"), details}};
    c.timeoutSeconds = timeOut();
    ServiceReply r;
    return wsFrame(c, r);
}

QString CheckInSession(const QString &details)
{
    ServiceCall c;
    c.method = QStringLiteral("InSessionMAC");
    c.parameters = {{QStringLiteral("pVarDetails"), details}};
    return payloadText(c);
}

QString CheckInPolling(const QString &details)
{
    ServiceCall c;
    c.method = QStringLiteral("InPollingMAC");
    c.parameters = {{QStringLiteral("pVarDetails"), details}};
    return payloadText(c);
}

bool WsSendSatelliteVotes(const QString &question, const QString &session, const QString &votes)
{
    ServiceCall c;
    c.method = QStringLiteral("SendMultipleVotesMAC");
    c.parameters = {{QStringLiteral("pVarSessionID"), session}, {QStringLiteral("pVarQuestionID"), question}, {QStringLiteral("pVarVotes"), votes}};
    ServiceReply r;
    return wsFrame(c, r);
}

QString FetchUniv(const QString &zip)
{
    ServiceCall c;
    c.method = QStringLiteral("GetUnivMAC");
    c.parameters = {{QStringLiteral("pVarZipCode"), zip}};
    return payloadText(c);
}

QString FetchCourseForUniv(const QString &zip, const QString &univName)
{
    ServiceCall c;
    c.method = QStringLiteral("GetCoursesForUniversityMAC");
    c.parameters = {{QStringLiteral("pVarZipCode"), zip}, {QStringLiteral("pVarUnivName"), univName}};
    return payloadText(c);
}

QString FetchInstructorCourseOptions()
{
    ServiceCall c;
    c.method = QStringLiteral("FetchCourseDetailsMAC");
    c.parameters = storedAccount();
    c.timeoutSeconds = 2;
    c.carriesAccount = true;
    const ServiceReply r = send(c);
    switch (r.kind) {
    case ServiceReply::Kind::NotSent:
    case ServiceReply::Kind::Empty: return {};
    case ServiceReply::Kind::NoReply: return QStringLiteral("Error: Timeout Expired.");
    case ServiceReply::Kind::Fault: return QStringLiteral("Error:") + r.faultString;
    case ServiceReply::Kind::Unreadable: return QStringLiteral("Error: The server's reply could not be read.");
    case ServiceReply::Kind::Payload: break;
    }
    return r.text;
}

std::optional<QString> FetchInstructorCourseDetails(const QString &email, const QString &password)
{
    strInstructorCourseInformation.clear();
    ServiceCall c;
    c.method = QStringLiteral("FetchCourseDetailsMAC");
    c.parameters = {{QStringLiteral("pVarInstEmail"), fw::trim(email)}, {QStringLiteral("pVarInstPwd"), fw::trim(password)}};
    c.carriesAccount = true;
    const ServiceReply r = send(c);
    switch (r.kind) {
    case ServiceReply::Kind::NotSent: return std::nullopt;
    case ServiceReply::Kind::NoReply:
    case ServiceReply::Kind::Unreadable:
        show(client(), QStringLiteral("Unable to communicate to server"),
             QStringLiteral("Please check your internet connection connection and then try again"));
        return std::nullopt;
    case ServiceReply::Kind::Fault:
    case ServiceReply::Kind::Empty:
        show(client(), QStringLiteral("No course details registered on Vottle GO server for this Email Address."), QString());
        return std::nullopt;
    case ServiceReply::Kind::Payload: break;
    }
    if (r.root()->hasAttribute(QStringLiteral("Status"))) {
        show(client(), kFetchError, fw::trim(r.root()->attribute(QStringLiteral("Message"))));
        return std::nullopt;
    }
    return r.text;
}

bool SaveInstructorRegistration(const QString &payload, const QString &email, const QString &password)
{
    ServiceCall c;
    c.method = QStringLiteral("RegisterInstructorMAC");
    c.parameters = {{QStringLiteral("pVarCourseDtl"), payload},
                    {QStringLiteral("pVarInstEmail"), fw::lower(fw::trim(email))},
                    {QStringLiteral("pVarInstPwd"), fw::trim(password)}};
    c.carriesAccount = true;
    const ServiceReply r = send(c);
    if (!r.ok())
        return false;
    if (fw::upper(fw::trim(r.root()->attribute(QStringLiteral("Status")))) == QLatin1String("FAIL")) {
        show(client(), kFetchError, fw::trim(r.root()->attribute(QStringLiteral("Message"))));
        return false;
    }
    return true;
}

QString GetServerTime()
{
    ServiceCall c;
    c.method = QStringLiteral("GetServerTimeMAC");
    c.resultForm = true;
    const ServiceReply r = send(c);
    return r.ok() ? fw::trim(r.text) : QString();
}

} // namespace modGeneralFunctions
