// A simulated web polling service: one loopback server (HTTPS with a throw-away CA, or plain
// HTTP) speaking the service's SOAP methods, with accounts, courses, institutions, class
// sessions, polls, web answers and hosted courses kept in memory.
//
//   <base>/vottlego/Service.asmx          the polling methods (pollingMethods(), 16 of them)
//   <base>/download/web_voting_config.txt a settings file naming this server
//
// Every SOAP parameter is Base64 text; every reply's result element holds the Base64 of an
// XML document (GetServerTimeMAC: the milliseconds as plain text). Time comes from
// fw::Clock, so a test's virtual clock moves the service's clock too.
//
// The frame is shared with other method sets: a MethodTable is a named set of SOAP methods
// served at a path of its own (addMethodTable), over the same Store, the same faults, the same
// request record and the same console, which takes further verbs (addVerb). Faults are
// scripted per method name (status, delay, silence, a bad body, a SOAP fault, a refusal whose
// Status has no Message, an answer whose root has lost its ID, how many times), from fault()
// or the "--fault" text form. The service can also go away and come back at the same address
// (goDown, comeBack; the console's "down" and "up").
//
// Requests are recorded whole for tests (requests()); what is shown or listed (calls(), the
// console) never holds a credential: passwords and the Authorization header read "***".
#pragma once

#include "tools/testserver/TestServer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace websim {

struct CourseEntry
{
    QString name;
    QString zip;
    QString univName; // plain text (sent entity-encoded)
    bool enabled = true;
    bool remote = false;
};

struct Account
{
    QString id;       // the instructor's code (what satellites join by)
    QString email;    // lower case
    QString password;
    QString firstName;
    QString middleName;
    QString lastName;
    QList<CourseEntry> courses;
};

struct University
{
    QString zip;
    QString name;
};

struct WebAnswer
{
    int poll = 0; // IdX, from 1
    QString studentId;
    QString vote;
    int attempts = 0;
};

struct PollRecord
{
    int idx = 0;
    QMap<QString, QString> attributes; // as the poll start sent them
    qint64 serverTimeStart = 0;
    bool open = false;
};

struct SatelliteVotes
{
    QString sessionId;
    QString question;
    QString votes;
};

struct Session
{
    QString id;
    QString accountId;
    QString courseName;
    bool open = true;
    QMap<int, PollRecord> polls;
    int currentPoll = 0;              // the open poll's IdX; 0: none
    QList<WebAnswer> answers;         // one per (poll, student), in first-answer order
    QList<QByteArray> totals;         // every PostTotalMAC document
    QList<SatelliteVotes> satelliteVotes;
};

struct Store
{
    QList<Account> accounts;
    QList<University> universities;
    QList<Session> sessions;
    QStringList webStudents;          // IDs the console answers for
    int nextSession = 1;

    // Teachers (one the sample teacher who registers, one hosting), institutions with "&",
    // quotes and accents, and n web students.
    static Store sample(int students = 12);
    Account *account(const QString &email);
    Account *accountById(const QString &id);
    Session *session(const QString &id);
    // The account's open session of that course (case-blind), or null.
    Session *openSession(const QString &accountId, const QString &courseName);
    // A web answer to the session's poll: a new one or a change (attempts counted).
    void answer(Session &session, int poll, const QString &studentId, const QString &vote);
};

struct Fault
{
    int status = 0;                  // HTTP status (the body stays the method's)
    int delayMs = 0;
    bool silence = false;            // never answer
    bool badBody = false;            // a body that is not XML
    bool soapFault = false;          // a SOAP fault
    bool statusWithoutMessage = false; // a payload whose root has Status="FAIL" and no Message
    bool withoutID = false;          // the method's own answer, its root without the ID attribute
    std::optional<QByteArray> payload; // this payload document instead of the method's
    bool hugeBody = false;           // a body far past any reader's limit (plain routes)
    bool redirectLoop = false;       // a 302 back to the same address (plain routes)
    int times = -1;                  // -1: every request
};

// "Method=kind[:value][,...]": status:N, delay:MS, silence, badbody, soapfault, nomessage,
// payload:XML, noid, huge, redirectloop, times:N. A plain route's fault goes by the route's name.
std::optional<std::pair<QString, Fault>> parseFault(const QString &text, QString *error = nullptr);

// One SOAP call as a method sees it.
struct Call
{
    QString method;
    QList<QPair<QString, QString>> parameters; // decoded from Base64, in order
    const testserver::RecordedRequest *request = nullptr;
    QString param(const QString &name) const;
};

// What a method answers: a payload document (Base64 in the result element), a plain result
// text, or a SOAP fault.
struct Answer
{
    QByteArray payload;
    bool plain = false;
    std::optional<QString> fault;
    static Answer document(const QByteArray &xml) { return {xml, false, std::nullopt}; }
    static Answer text(const QByteArray &text) { return {text, true, std::nullopt}; }
};

struct MethodTable
{
    QString name;
    QByteArray path;     // e.g. "/vottlego/Service.asmx"
    QString ns;          // the methods' namespace
    QMap<QString, std::function<Answer(const Call &)>> methods;
};

class WebPollingSim
{
public:
    explicit WebPollingSim(Store store = Store::sample());                      // plain HTTP
    WebPollingSim(const testserver::TestCa &ca, Store store = Store::sample()); // HTTPS

    bool start(quint16 port = 0);
    QString baseUrl() const;
    // The service goes away: nothing listens at its address, so every call (and a test of the
    // connection) fails at once; the store stays. comeBack listens at the same address again.
    void goDown();
    bool comeBack();
    bool isDown() const { return !m_server.isListening(); }
    static QString serviceNamespace() { return QStringLiteral("urn:webpolling-sim:service"); }
    QString serviceUrl() const { return baseUrl() + QStringLiteral("/vottlego/Service.asmx"); }
    QString downloadUrl() const { return baseUrl() + QStringLiteral("/download/web_voting_config.txt"); }

    Store &store() { return m_store; }

    // The methods of the polling table; further tables are served at their own paths.
    MethodTable pollingMethods();
    // A table at the path of another joins its methods to it (a table of the same name
    // replaces it).
    void addMethodTable(MethodTable table);
    // A plain GET route (a path ending in "/" takes every path below it), answered by name:
    // the route's faults are scripted under that name and each request is said on the console.
    using Route = std::function<testserver::Reply(const testserver::RecordedRequest &)>;
    void addRoute(const QString &name, const QByteArray &path, Route route);
    // The service's Basic authentication (empty user: none asked). A call without the right
    // header is answered 401.
    void requireBasic(const QString &user, const QString &password);

    void fault(const QString &method, const Fault &fault) { m_faults[method] = fault; }
    void clearFaults() { m_faults.clear(); }

    const QList<testserver::RecordedRequest> &requests() const { return m_server.requests(); }
    void clearRequests() { m_server.clearRequests(); m_calls.clear(); }
    // Every SOAP call: method and parameters, credentials as "***".
    const QStringList &calls() const { return m_calls; }
    void setConsole(std::function<void(const QString &line)> console) { m_console = std::move(console); }

    // ---- the console: one line in, lines out ----
    using Verb = std::function<QStringList(const QStringList &args)>;
    void addVerb(const QString &name, const QString &help, Verb verb);
    QStringList command(const QString &line);

    // What the console's verbs do, for tests.
    // The current web session of an account (the newest open one), or null.
    Session *currentSession(const QString &accountEmail = QString());
    // Every web student answers the open poll with a vote (or the votes in turn).
    int answerAll(const QStringList &votes);
    // The hosting teacher starts (or ends) a session of a hosted course; starts and ends polls.
    QString hostStartSession(const QString &courseName);
    bool hostStartPoll(int idx, const QString &timerVal = QStringLiteral("1:00"), const QString &timerMode = QStringLiteral("Down"));
    bool hostEndPoll();
    bool hostEndSession();

    // Writes "Resources/Web_Voting_Config.Xml" naming this server into the program folder,
    // only where none is. The written path, or "" when nothing was written.
    QString writeSetup(const QString &programFolder) const;
    QByteArray settingsDocument() const;

    static QString sampleTeacherEmail() { return QStringLiteral("pat.teacher@example.edu"); }
    static QString sampleTeacherPassword() { return QStringLiteral("Vottle-sample-1"); }
    static QString hostTeacherEmail() { return QStringLiteral("host.teacher@example.edu"); }

private:
    testserver::Reply dispatch(const testserver::RecordedRequest &r);
    testserver::Reply soap(const MethodTable &table, const testserver::RecordedRequest &r);
    void say(const QString &line) const;
    Account *login(const Call &c, const QString &passwordParam);
    Session *hostSession();

    testserver::TestServer m_server;
    quint16 m_port = 0;
    Store m_store;
    QList<MethodTable> m_tables;
    QMap<QString, Fault> m_faults;
    QString m_basicUser;
    QString m_basicPassword;
    QStringList m_calls;
    std::function<void(const QString &)> m_console;
    struct VerbEntry
    {
        QString help;
        Verb verb;
    };
    QMap<QString, VerbEntry> m_verbs;
    struct RouteEntry
    {
        QString name;
        QByteArray path;
        Route route;
    };
    QList<RouteEntry> m_routes;
};

// An XML attribute value, escaped.
QString attr(const QString &value);

} // namespace websim
