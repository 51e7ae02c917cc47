// A small HTTP server on the loopback interface, for answers a local browser comes back to
// (a sign-in's callback) and for simulators.
//
// It listens on 127.0.0.1 only, at the port given or one the system picks, and serves one
// request per connection, each closed once its answer has gone out. A request is its head
// (request line and header lines, ended by a blank line; LF line ends are taken as CR LF);
// a body is not read. Every answer is a complete HTTP/1.0 answer: status line, Content-Type,
// Content-Length and "Connection: close", then the body.
//
// Guards no option turns off: a peer that is not a loopback address is dropped unanswered; a
// head over maxHeadBytes, or a connection silent for idleTimeoutMs (fw::Timer, so a virtual
// clock drives it in tests) is closed unanswered; a request line that is not three fields
// with a target beginning with "/" gets 404 without reaching the handler.
#pragma once

#include "framework/net/HttpClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;

namespace fw::net {

struct LoopbackRequest
{
    QByteArray method;
    QByteArray target;  // as on the request line
    QByteArray path;    // the target before "?" (not decoded)
    QByteArray query;   // after the first "?" ("" when none)
    HeaderList headers; // in order, values trimmed

    // The percent-decoded value of the first query parameter of that name (exact name);
    // a null text when there is none ("" for "name=" or a bare "name").
    QString queryValue(const QString &name) const;

    enum class Head {
        Incomplete, // the blank line that ends the head has not come (and no limit passed)
        Request,    // a request to answer: *request filled
        Broken,     // a head whose request line is not three fields with a target beginning "/"
        TooLarge,   // more than maxHeadBytes before the end of the head
    };
    // Reads the bytes received so far on a connection.
    static Head read(const QByteArray &received, LoopbackRequest *request, int maxHeadBytes);
};

struct LoopbackReply
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    HeaderList headers; // further header lines

    static LoopbackReply notFound();
    // The whole answer as it goes on the wire.
    QByteArray bytes() const;
};

class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxHeadBytes = 8 * 1024;
    static constexpr int idleTimeoutMs = 10 * 1000;

    using Handler = std::function<LoopbackReply(const LoopbackRequest &)>;
    explicit LoopbackHttpServer(Handler handler, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Starts listening on 127.0.0.1 (port 0: one the system picks). False when the port
    // cannot be taken; errorCode() and errorString() then tell why.
    bool listen(quint16 port = 0);
    // Takes no further connection; connections already open are still answered.
    void stopListening();
    bool isListening() const;
    quint16 port() const;
    int errorCode() const { return m_errorCode; }
    QString errorString() const { return m_errorString; }
    // Connections open now (accepted and not yet closed).
    int activeConnections() const;

private:
    struct Connection;
    void accept();

    Handler m_handler;
    std::unique_ptr<QTcpServer> m_server;
    int m_errorCode = 0;
    QString m_errorString;
    int m_open = 0;
};

} // namespace fw::net
