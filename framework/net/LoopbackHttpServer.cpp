/*
 * Answers HTTP requests on the loopback address, one request per connection, always with an
 * HTTP/1.0 reply that closes it. Accepted sockets gather bytes until the head is complete; the
 * parsed request then goes to the handler, whose reply is written out before the socket
 * disconnects. Each connection's state is shared by the callbacks attached to its socket, and
 * everything runs from the event loop. A successful listen() must come before connections can
 * arrive, and stopListening() leaves those already accepted running.
 */
#include "framework/net/LoopbackHttpServer.h"

#include "framework/net/Encoding.h"
#include "framework/rt/Timer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace fw::net {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    // Any other status still gets a phrase: 503 gives "Server Error", 204 gives "Status".
    default: return status >= 500 ? "Server Error" : "Status";
    }
}

// Lines of the head up to the blank line that ends it; false while that line has not come.
bool splitHead(const QByteArray &bytes, QList<QByteArray> &lines, qsizetype &end)
{
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', from);
        if (lf < 0)
            return false;
        QByteArray line = bytes.mid(from, lf - from);
        if (line.endsWith('\r'))
            line.chop(1);
        from = lf + 1;
        if (line.isEmpty()) {
            if (lines.isEmpty())
                continue; // blank lines before the request line are tolerated
            // Offset just past the blank line: for "GET / HTTP/1.0\r\n\r\n" it is 18, the full
            // length. Bytes from there on are not part of the head.
            end = from;
            return true;
        }
        lines.append(line);
    }
    return false;
}

} // namespace

// The first match wins and names are compared after decoding. With "a=1&b&a=2", "a" gives "1", "b"
// gives an empty but non-null string, and "c" gives a null one, so callers can tell a bare name
// from a missing one.
QString LoopbackRequest::queryValue(const QString &name) const
{
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        if (urlDecode(key) != name)
            continue;
        return eq < 0 ? QString(QLatin1String("")) : urlDecode(pair.mid(eq + 1));
    }
    return {};
}

LoopbackRequest::Head LoopbackRequest::read(const QByteArray &received, LoopbackRequest *request, int maxHeadBytes)
{
    QList<QByteArray> lines;
    qsizetype end = 0;
    const bool complete = splitHead(received, lines, end);
    // A complete head is measured by its own length, so body bytes that arrived with it do not
    // count; an incomplete one is measured by all that was received. A head of exactly
    // maxHeadBytes passes.
    if (complete ? end > maxHeadBytes : received.size() > maxHeadBytes)
        return Head::TooLarge;
    if (!complete)
        return Head::Incomplete;
    // A complete head has at least one line, so first() is valid here. Two spaces in a row make an
    // empty fourth field, which counts as Broken.
    const QList<QByteArray> fields = lines.first().split(' ');
    if (fields.size() != 3 || !fields[1].startsWith('/') || fields[0].isEmpty())
        return Head::Broken;
    LoopbackRequest &r = *request;
    // Clears whatever the caller's object held; on the earlier returns it is left untouched.
    r = LoopbackRequest();
    r.method = fields[0];
    r.target = fields[1];
    const qsizetype q = r.target.indexOf('?');
    r.path = q < 0 ? r.target : r.target.left(q);
    r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return Head::Request;
}

LoopbackReply LoopbackReply::notFound()
{
    LoopbackReply r;
    r.status = 404;
    r.contentType.clear();
    return r;
}

QByteArray LoopbackReply::bytes() const
{
    QByteArray out = "HTTP/1.0 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // The length counts bytes, not characters, as body is a QByteArray.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

struct LoopbackHttpServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray received;
    fw::Timer idle;
    bool answered = false;
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen(quint16 port)
{
    m_server = std::make_unique<QTcpServer>();
    m_server->setMaxPendingConnections(30);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        m_errorCode = static_cast<int>(m_server->serverError());
        m_errorString = m_server->errorString();
        // The error code and text are copied first because they belong to the server object
        // destroyed here.
        m_server.reset();
        return false;
    }
    m_errorCode = 0;
    m_errorString.clear();
    connect(m_server.get(), &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    return true;
}

void LoopbackHttpServer::stopListening()
{
    if (m_server)
        m_server->close();
}

bool LoopbackHttpServer::isListening() const { return m_server && m_server->isListening(); }

quint16 LoopbackHttpServer::port() const { return m_server ? m_server->serverPort() : 0; }

int LoopbackHttpServer::activeConnections() const { return m_open; }

void LoopbackHttpServer::accept()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // The socket starts as a child of the QTcpServer; reparenting keeps it alive when a later
        // listen() replaces that server.
        socket->setParent(this);
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        auto conn = std::make_shared<Connection>();
        conn->socket = socket;
        // The timer lives inside Connection, so an action holding a strong pointer would keep the
        // Connection alive through itself.
        std::weak_ptr<Connection> weak = conn;
        auto drop = [weak] {
            if (auto c = weak.lock(); c && c->socket)
                c->socket->abort();
        };
        conn->idle.setAction(drop);
        conn->idle.setPeriod(idleTimeoutMs);
        conn->idle.setMode(fw::Timer::Mode::Single);
        conn->idle.setEnabled(true);
        // Aborts by the timer or for an oversized head also end here, so this one place balances
        // the ++m_open above.
        connect(socket, &QTcpSocket::disconnected, this, [this, conn] {
            conn->idle.setEnabled(false);
            --m_open;
            if (conn->socket)
                conn->socket->deleteLater();
        });
        auto onData = [this, conn] {
            if (!conn->socket || conn->answered)
                return;
            conn->received += conn->socket->readAll();
            conn->idle.reset();
            LoopbackRequest request;
            const LoopbackRequest::Head head = LoopbackRequest::read(conn->received, &request, maxHeadBytes);
            if (head == LoopbackRequest::Head::TooLarge) {
                conn->socket->abort();
                return;
            }
            if (head == LoopbackRequest::Head::Incomplete)
                return;
            // Set before the handler runs, so data arriving during a nested event loop cannot
            // start a second answer.
            conn->answered = true;
            // A Broken head keeps this 404 and never reaches the handler.
            LoopbackReply reply = LoopbackReply::notFound();
            if (head == LoopbackRequest::Head::Request) {
                QPointer<QTcpSocket> guard = conn->socket;
                reply = m_handler ? m_handler(request) : LoopbackReply::notFound();
                // The handler may run long enough for the socket to be deleted.
                if (!guard)
                    return;
            }
            conn->idle.reset();
            conn->socket->write(reply.bytes());
            // Lets the written reply drain before closing, where abort() would discard it.
            conn->socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, this, onData);
        QTimer::singleShot(0, socket, onData); // bytes that came before the signal was joined
    }
}

} // namespace fw::net
