#include "tools/testserver/TestServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace testserver {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

namespace {


QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

TestServer::TestServer()
{
    m_handler = [](const RecordedRequest &) { return Reply::text(404, {}); };
}

TestServer::TestServer(const TestCa &ca) : TestServer()
{
    m_tls = true;
    m_certificate = ca.issueServerCertificate();
}

TestServer::~TestServer() = default;

bool TestServer::start(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

QString TestServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? u"https" : u"http").arg(serverPort());
}

void TestServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(socketDescriptor)) {
            delete ssl;
            return;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(m_certificate.certificatePem, QSsl::Pem));
        config.setPrivateKey(QSslKey(m_certificate.privateKeyPem, QSsl::Ec, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        ssl->setSslConfiguration(config);
        connect(ssl, &QSslSocket::sslErrors, ssl, [ssl](const QList<QSslError> &) { ssl->disconnectFromHost(); });
        connect(ssl, &QSslSocket::encrypted, ssl, [this, ssl] { onReadable(ssl); });
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
    }
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
}

void TestServer::onReadable(QTcpSocket *socket)
{
    Pending &pending = m_pending[socket];
    const qsizetype before = pending.data.size();
    pending.data.append(socket->readAll());
    if (pending.headEnd < 0)
        pending.headEnd = pending.data.indexOf("\r\n\r\n", qMax<qsizetype>(0, before - 3));
    const qsizetype headEnd = pending.headEnd;
    if (headEnd < 0)
        return;
    const QByteArray &buffer = pending.data;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    const qsizetype q = request.target.indexOf('?');
    request.path = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    if (buffer.size() - (headEnd + 4) < length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    request.tls = m_tls;
    m_pending.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
    m_requests.append(request);
    answer(socket, request);
}

void TestServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const Reply reply = m_handler(request);
    if (reply.noAnswer)
        return;
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, reply] {
        if (!guard)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        bool hasLength = false;
        for (const auto &[name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
            hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        if (!hasLength && !reply.endless)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (reply.dripBytes > 0 && reply.dripIntervalMs > 0 && !reply.body.isEmpty()) {
            guard->write(out);
            auto *drip = new QTimer(guard);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(drip, &QTimer::timeout, guard, [guard, reply, sent, drip] {
                QByteArray piece;
                while (piece.size() < reply.dripBytes && (reply.endless || *sent < reply.body.size())) {
                    piece += reply.body.at(*sent % reply.body.size());
                    ++*sent;
                }
                guard->write(piece);
                if (!reply.endless && *sent >= reply.body.size()) {
                    drip->stop();
                    guard->disconnectFromHost();
                }
            });
            drip->start(reply.dripIntervalMs);
            return;
        }
        if (reply.endless && !reply.body.isEmpty()) {
            QByteArray chunk;
            while (chunk.size() < 64 * 1024)
                chunk += reply.body;
            guard->write(out + chunk);
            // Tops the socket up whenever the client has taken most of what was written (from
            // a timer: a TLS socket may report bytes written from inside write()).
            auto *pump = new QTimer(guard);
            QObject::connect(pump, &QTimer::timeout, guard, [guard, chunk] {
                const auto *ssl = qobject_cast<QSslSocket *>(guard.data());
                const qint64 pending = guard->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
                if (pending < chunk.size())
                    guard->write(chunk);
            });
            pump->start(1);
            return;
        }
        if (reply.stallAfterBytes >= 0) {
            out += reply.body.left(reply.stallAfterBytes);
            guard->write(out);
            return; // stays open and silent
        }
        out += reply.body;
        guard->write(out);
        guard->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testserver
