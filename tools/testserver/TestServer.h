// A loopback HTTP/1.1 server for tests, run in-process on the test's event loop (a client
// waiting in a nested loop is still answered). Plain HTTP, or HTTPS with a certificate
// issued by a TestCa. Every request is recorded whole; a handler decides each answer, which
// may come late (delayMs) or never (noAnswer: the connection stays open and silent), stall
// mid-body, drip a few bytes at a time, or stream without end.
// Each answer closes its connection.
#pragma once

#include "tools/testserver/TestCa.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace testserver {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;  // as on the request line: path and query
    QByteArray path;    // before "?"
    QByteArray query;   // after "?" ("" when none)
    Headers headers;    // in order, values trimmed
    QByteArray body;
    bool tls = false;

    // The first header of that name (case-blind), or a null array.
    QByteArray header(const QByteArray &name) const;
};

struct Reply
{
    int status = 200;
    Headers headers;
    QByteArray body;
    int delayMs = 0;
    bool noAnswer = false;
    // Sends this many bytes of the body and then goes silent (a stall mid-answer); -1 off.
    qsizetype stallAfterBytes = -1;
    // Sends the body over and over without end and without a Content-Length (a server that
    // streams for ever), as fast as the client reads, until the client closes.
    bool endless = false;
    // Sends dripBytes of the body every dripIntervalMs (with endless: for ever) instead of all
    // at once; 0 off.
    qsizetype dripBytes = 0;
    int dripIntervalMs = 0;

    static Reply text(int status, const QByteArray &body) { Reply r; r.status = status; r.body = body; return r; }
};

class TestServer : public QTcpServer
{
    Q_OBJECT
public:
    // Plain HTTP.
    TestServer();
    // HTTPS with a certificate issued by the CA for 127.0.0.1 and localhost.
    explicit TestServer(const TestCa &ca);
    ~TestServer() override;

    // Listens on 127.0.0.1 at the port (0: a free one); false when that failed.
    bool start(quint16 port = 0);
    bool isTls() const { return m_tls; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString baseUrl() const;
    QString url(const QString &pathAndQuery) const { return baseUrl() + pathAndQuery; }

    using Handler = std::function<Reply(const RecordedRequest &)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void onReadable(class QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    // What a connection has sent so far of its request: appended in place, the head's end
    // searched only in what is new, so a large body arrives in linear time.
    struct Pending
    {
        QByteArray data;
        qsizetype headEnd = -1;
    };
    QHash<QTcpSocket *, Pending> m_pending;

    bool m_tls = false;
    IssuedCertificate m_certificate;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
};

// A port on 127.0.0.1 that nothing listens on (taken and released at once).
quint16 closedLoopbackPort();

} // namespace testserver
