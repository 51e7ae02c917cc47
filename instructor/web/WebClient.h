// The instructor program's client of the web polling service: the one call frame every
// service method runs on, and the methods' wrappers.
//
// The frame reads the service settings afresh ("Web_Voting_Config.Xml"), sends one SOAP 1.1
// request (HTTP/1.0, no SOAPAction, the typed envelope, every parameter value in Base64 with
// 76-character lines, Basic authentication when the file says so) and reads the reply, whose
// payload is an XML document in Base64 (or, in the Result form, the result's text). A call
// waits at most its time-out without a byte moving (30 s where the method sets none); a
// fw::Thread parks meanwhile.
//
// What the frame keeps apart: nothing sent (no address or namespace), no reply (transport,
// time-out, refused), a SOAP fault, an unreadable reply (not XML, no result, not Base64 of
// a document, past 16 MB, a DTD) and a payload. Account parameters and Basic credentials go
// over https only (loopback excepted): over plain http the call fails as "no reply" before
// anything is sent. TLS is always verified; VOTTLE_CA_FILE, when set, is the only CA.
// Nothing the frame handles (passwords, the Authorization header, bodies) is logged.
#pragma once

#include "common/web/WebVotingConfig.h"
#include "framework/xml/Dom.h"
#include "instructor/web/WebPollFlow.h"
#include "instructor/web/modGeneralFunctions.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fw::net {
class HttpClient;
}

namespace modGeneralFunctions {

inline const QString kUnableToCommunicate =
    QStringLiteral("Unable to communicate to server, Please check your internet connection connection and then try again");
// WsError after a refusal whose reply carries Status but no Message.
inline const QString kServerRefused = QStringLiteral("The Vottle GO server refused the request.");
inline constexpr int kDefaultCallSeconds = 30;
inline constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

struct ServiceCall
{
    QString method;
    QList<QPair<QString, QString>> parameters; // plain values, in order (the frame encodes them)
    int timeoutSeconds = kDefaultCallSeconds;
    bool resultForm = false; // the result element's text is the answer itself (no Base64, no XML)
    bool carriesAccount = false;
    bool timingLine = false; // the wrapper writes the timing log line (when an address is set)
};

struct ServiceReply
{
    enum class Kind {
        NotSent,    // no service address or namespace: nothing was sent
        NoReply,    // no connection, a time-out, a transport error (a credential over http too)
        Fault,      // a SOAP fault
        Empty,      // a SOAP answer without the response or result element, or an empty result
        Unreadable, // an answer that is not SOAP, or a payload that is not Base64 of a document
        Payload,
    };
    Kind kind = Kind::NotSent;
    QString text;        // Payload: the decoded payload (untrimmed), or the Result form's text
    QString faultString; // Fault
    std::optional<fw::xml::Document> document; // Payload (not the Result form): the payload read, trimmed

    bool ok() const { return kind == Kind::Payload; }
    fw::xml::NodePtr root() const { return document ? document->root() : nullptr; }
};

// Where the client finds what it needs of the rest of the program.
struct WebClientContext
{
    std::function<QString(const QString &key)> courseSetting; // the open course's setting, "" when none
    // The timing log line of WsEndSession, WsEndPolling, WsFetchVotes (the program decides
    // whether LogNetvottle is on and what the elapsed time is).
    std::function<void(const QString &wrapperName)> timingLog;
    // A refusal shown to the teacher: (message, explanation); the program shows it over the
    // window in front. Unset: nothing is shown.
    std::function<void(const QString &message, const QString &explanation)> showMessage;

    // The class's side: the open course's name, the current session and the program state
    // (for the poll start's payload), a web vote counted at the stop, and the pass's hooks.
    std::function<QString()> courseName;
    std::function<instructor::Lecture *()> currentSession;
    const instructor::InstructorContext *state = nullptr;
    std::function<void()> voteCounted;
    // The "Closing Session..." window while the session's last web votes are collected
    // (true: shown, false: gone).
    std::function<void(bool shown)> closingWindow;
    // Asks the teacher for the account's password (the stored e-mail address given, and
    // whether this computer keeps what is typed); nullopt when the teacher declined. Unset:
    // nobody is asked.
    std::function<std::optional<QString>(const QString &email, bool kept)> askPassword;
};

class WebClient : public WebService
{
public:
    WebClient(web::WebVotingConfig config, WebClientContext context, QString caFile = {});
    ~WebClient() override;

    // The CA file a program run trusts for the service: VOTTLE_CA_FILE, else the system's.
    static QString caFileFromEnvironment();

    web::WebVotingConfig &config() { return m_config; }
    WebClientContext &context() { return m_context; }

    // The stored account's password: the secret store's; where that keeps none (no secret
    // service, or the teacher chose not to save it), the one given during this run for the
    // same address and service; else, with ask, the teacher is asked (askPassword) and the
    // answer kept in the secret store where there is one (as Submit keeps it), and for the
    // run. Kept for the run means in this process only, never on disk. "" without a stored
    // address or an answer.
    QString password(bool ask);
    // The password the service just took for this address (Submit): kept for the run.
    void keepForRun(const QString &email, const QString &password);
    // The service refused the account: a password kept for the run is forgotten (and taken
    // out of the secret store when the teacher's answer went there), so the next need asks
    // again.
    void forgetRunPassword();
    bool holdsRunPassword() const { return m_run.has_value(); }
    // Whether the last password(true) that asked the teacher got no password from them (they
    // cancelled the prompt or gave an empty one); false once a password is found or given.
    bool passwordDeclined() override { return m_declined; }

    // The frame.
    ServiceReply call(const ServiceCall &c);
    // goTime_Out: the course's "vtgo_conn_timeout" (the last value when the course has none),
    // never below 3.
    int goTime_Out();

    // ---- WebService ----
    fw::FolderItem settingsFile() override;
    bool deleteCourse(const QString &courseName, fw::ui::Window *parent) override;
    void downloadConfig() override;
    bool ping() override;
    bool matchCourse(const QString &courseName) override;
    bool startSession(const QString &payload, QString &sessionID, QString &error) override;
    bool renameCourse(const QString &courseName, const QString &newName, fw::ui::Window *parent) override;
    // The poll opens on the service (the full payload), and the collection starts.
    bool startPoll(int pollNumber) override;
    // The end of a web poll with the last fetch (HandleStopPollingWeb).
    std::optional<int> endPoll(int pollNumber) override;
    QStringList *strErrorLogged() override { return &m_collector.strErrorLogged; }
    // The session ends at the service (its ID kept); 3 s later the web votes the session does
    // not hold yet are fetched, recorded into their polls and saved.
    void endSession() override;
    HostPoll hostPoll() override { return m_follower.tick(); }
    std::optional<std::int64_t> serverMilliseconds() override;

    WebVoteCollector &collector() { return m_collector; }
    WebLateCollector &lateCollector() { return m_late; }
    // cmdPostTotals: the current poll's totals after a save while the command bar is open.
    void postTotals();
    SatelliteFollower &follower() { return m_follower; }
    // What the service missed while it could not be reached; sent before the class's next call.
    WebBacklog &backlog() { return m_backlog; }

    // The settings download's address (the maker's site); a setting of the installation.
    void setDownloadUrl(const QString &url) { m_downloadUrl = url; }

private:
    web::WebVotingConfig m_config;
    WebClientContext m_context;
    std::unique_ptr<fw::net::HttpClient> m_http;
    QString m_downloadUrl;
    int m_goTimeOut = 0;
    WebLateCollector m_late;
    WebVoteCollector m_collector;
    SatelliteFollower m_follower;
    WebBacklog m_backlog;
    struct RunPassword
    {
        QString email, host, password;
        bool inStore = false; // typed at the prompt and kept in the secret store
    };
    std::optional<RunPassword> m_run;
    bool m_declined = false;
};

// The installed client, or null (then every wrapper below fails as "nothing sent").
WebClient *client();
void setClient(WebClient *c); // also setService()

// ---- the wrappers (module state: WsError, WsSessionID, WsPollingID) ----
extern QString WsPollingID;
extern QString strInstructorCourseInformation;

bool WsEndSession(const QString &payload);
bool WsStartPolling(const QString &payload);
bool WsEndPolling(const QString &payload);
QString WsFetchVotes();
// False when the service did not take them (WsError says why).
bool WsPostTotals(const QString &details);
QString CheckInSession(const QString &details);
QString CheckInPolling(const QString &details);
bool WsSendSatelliteVotes(const QString &question, const QString &session, const QString &votes);
QString FetchUniv(const QString &zip);
QString FetchCourseForUniv(const QString &zip, const QString &univName);
// "" / "Error: Timeout Expired." / "Error:<fault>" / the decoded course-details text.
QString FetchInstructorCourseOptions();
// The course-details text for the account typed in the registration window; nullopt after
// a failure, whose message (and explanation) it shows.
std::optional<QString> FetchInstructorCourseDetails(const QString &email, const QString &password);
bool SaveInstructorRegistration(const QString &payload, const QString &email, const QString &password);
QString GetServerTime();

// The poll payloads (attribute values escaped).
QString pollEndPayload(const QString &sessionID, int pollNumber);
QString pollShortStartPayload(const QString &sessionID, const QString &pollingID);

} // namespace modGeneralFunctions
