// An HTTP(S) client over libcurl, driven by the Qt event loop.
//
// Every request runs on the caller's event loop: send() returns at once and calls its
// completion function later (always from the event loop, never from inside send());
// sendAndWait() called from a fw::Thread parks that thread until the request is over (the
// event loop and the other threads run on); called on the main stack it runs a nested event
// loop, so windows stay live.
//
// Safety rules that no option turns off:
// - TLS is always verified (certificate chain and host name), against the system's store
//   or against the CA file given with setCaFile() (tests give their own throw-away CA).
// - Connect and stall time-outs are always set (a stall is a time with no bytes moving), and
//   so is a deadline for the whole exchange, redirects included: a server that keeps a
//   request alive by dripping bytes ends with TimedOut all the same.
// - An answer keeps at most maxBodyBytes of body (and kMaxHeaderBytes of header lines); a
//   larger one ends with TooLarge as soon as it passes the limit, so a server that streams
//   without end cannot fill the memory.
// - Redirects are followed by the client itself, at most maxRedirects times (never more than
//   kMaxRedirects), only to https (or from plain http on a loopback host to another loopback
//   address); a request that carries a credential is never redirected to another host.
// - A request that carries a credential goes over https only; over plain http it fails as a
//   transport error before any byte is sent. Loopback hosts (127.0.0.1, ::1, localhost) are
//   excepted, for tests. A credential is: carriesCredential set by the caller; an
//   Authorization, Proxy-Authorization or Cookie header, or a header whose name is a
//   credential name (isCredentialName: "X-Api-Key", "X-Auth-Token"); a user name or a
//   password in the URL; a query parameter whose name is a credential name ("access_token",
//   "wstoken", "key", "sig", and the signed-request parameters "x_b", "x_c", "x_d").
// - Only http and https are spoken. The client logs nothing.
// - Every request names the program that sends it: "User-Agent: <Program>/<version> (Linux)"
//   (userAgent()), unless the request sets a User-Agent header of its own. Some servers
//   refuse a request without one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace fw::net {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method = "GET";  // GET, POST, PUT, DELETE, ...
    QString url;                // trimmed before use
    HeaderList headers;         // sent in order, values as given
    QByteArray body;            // sent when hasBody (POST, PUT, ...)
    bool hasBody = false;
    // PUT and other uploads: the declared size (Content-Length). -1: the body's size.
    qint64 declaredSize = -1;
    bool carriesCredential = false; // a password, key or token in the body or the URL
    int connectTimeoutSeconds = 30;
    int stallTimeoutSeconds = 30;
    // The whole exchange, from send() to the last byte of the final answer, redirects
    // included (never below 1).
    int totalTimeoutSeconds = 120;
    // The most body bytes kept of one answer (never below 0); a longer answer is TooLarge.
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    int maxRedirects = 5;       // 0: no redirect is followed (the 3xx answer is the result);
                                // more than kMaxRedirects counts as kMaxRedirects
    bool freshConnection = false;
    bool http10 = false;        // speak HTTP/1.0 instead of HTTP/1.1

    void setHeader(const QByteArray &name, const QByteArray &value);
    // A form post (application/x-www-form-urlencoded) of the given body.
    static HttpRequest formPost(const QString &url, const QByteArray &formBody);
};

enum class TransportError {
    None,
    InvalidUrl,          // not http or https, or unusable
    InsecureCredential,  // a credential over plain http
    CouldNotConnect,     // refused, unreachable, host unknown
    TimedOut,            // connect or stall time-out, or the whole exchange past its deadline
    Tls,                 // certificate not trusted, host name mismatch, handshake failed
    RedirectRefused,     // a redirect that the rules above do not allow
    TooManyRedirects,
    TooLarge,            // the answer's body (or its header) passed the request's limit
    Aborted,
    Other
};

struct HttpResponse
{
    TransportError error = TransportError::None;
    QString errorText;     // the transport's own words (never a header or a body)
    int status = 0;        // 0 when no answer came
    HeaderList headers;    // every header of the final answer, in order, values trimmed
    QByteArray body;       // what arrived (also with an error: the bytes received so far)
    QString url;           // the URL of the final answer
    // With TransportError::Tls: the CA file the client was set to trust, when that file could
    // not be read (missing, unreadable, no certificate in it); nothing was sent then, and
    // errorText names the file and what is wrong with it.
    QString unreadableCaFile;

    bool completed() const { return error == TransportError::None && status > 0; }
    // A completed exchange with a 2xx status.
    bool succeeded() const { return completed() && status >= 200 && status < 300; }
    // The first header of that name (case-blind), or a null array.
    QByteArray header(const QByteArray &name) const;
    // Every value of the header (case-blind name), in order.
    QList<QByteArray> headerValues(const QByteArray &name) const;
};

QString transportErrorName(TransportError error);

// The User-Agent every request carries: the one set with setUserAgent(), else
// "<application name>/<application version> (Linux)" from QCoreApplication (each program
// sets its name and version at start-up; "Client" and "0" stand in for a blank one).
QByteArray userAgent();
// Sets the User-Agent of every later request of every client; an empty value goes back to
// the default above.
void setUserAgent(const QByteArray &value);

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const QString &host);

// Redirects beyond this are never followed, whatever maxRedirects says.
inline constexpr int kMaxRedirects = 20;
// The header lines of one answer beyond this end it with TooLarge.
inline constexpr qint64 kMaxHeaderBytes = 256 * 1024;

// True for the name of a form field, query parameter or header that carries a credential
// (case-blind): one that contains "pass", "pwd", "key", "token", "secret", "sso" or
// "signature", or is "sig", "x_b", "x_c" or "x_d" (a signed request's user id and its two
// signatures).
bool isCredentialName(const QString &name);
// True when the request carries a credential by the rules above (carriesCredential, the
// headers, the URL's user name, password and query).
bool carriesCredential(const HttpRequest &request);

class HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override; // ends unfinished requests without calling them back

    // Trust only this CA file (PEM) instead of the system's store. Empty: the system's store.
    void setCaFile(const QString &path);
    const QString &caFile() const { return m_caFile; }

    using Completion = std::function<void(const HttpResponse &)>;
    // Starts the request; done is called once, from the event loop.
    void send(const HttpRequest &request, Completion done);
    // Sends and waits: a fw::Thread parks, the main stack runs a nested event loop.
    HttpResponse sendAndWait(const HttpRequest &request);
    // Ends every unfinished request; each is called back with TransportError::Aborted.
    void abortAll();

    int pendingCount() const;

    struct Engine;

private:
    std::unique_ptr<Engine> m_engine;
    QString m_caFile;
};

} // namespace fw::net
