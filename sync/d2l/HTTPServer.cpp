#include "sync/d2l/HTTPServer.h"

#include "framework/crypto/Digest.h"

#include <QTimer>

namespace D2LValence {

const QByteArray HTTPServer::closePage = "<script>window.open('','_self',''); window.close()</script>";

namespace {

bool sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned>(static_cast<unsigned char>(x[i]) ^ static_cast<unsigned char>(y[i]));
    return diff == 0;
}

} // namespace

HTTPServer::HTTPServer(Callback onCallback) : m_onCallback(std::move(onCallback)) {}

HTTPServer::~HTTPServer() { *m_alive = false; }

bool HTTPServer::Listen()
{
    if (m_stopped)
        return false;
    m_state = fw::crypto::toHexLower(fw::crypto::secureRandomBytes(16));
    m_server = std::make_unique<fw::net::LoopbackHttpServer>(
        [this](const fw::net::LoopbackRequest &request) { return handle(request); });
    if (!m_server->listen(0)) {
        m_stopped = true;
        return false;
    }
    return true;
}

void HTTPServer::StopListening()
{
    m_stopped = true;
    if (m_server)
        m_server->stopListening();
}

bool HTTPServer::isListening() const { return !m_stopped && m_server && m_server->isListening(); }

int HTTPServer::errorCode() const { return m_server ? m_server->errorCode() : 0; }

quint16 HTTPServer::port() const { return m_server ? m_server->port() : 0; }

QString HTTPServer::callbackAddress() const
{
    if (!m_server || port() == 0)
        return {};
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + QStringLiteral("/secret?state=") + m_state;
}

fw::net::LoopbackReply HTTPServer::handle(const fw::net::LoopbackRequest &request)
{
    const bool secret = QString::fromLatin1(request.path).compare(QLatin1String("/secret"), Qt::CaseInsensitive) == 0;
    const QString state = request.queryValue(QStringLiteral("state"));
    if (!secret || m_used || m_stopped || state.isNull() || !sameText(state, m_state))
        return fw::net::LoopbackReply::notFound();
    m_used = true;
    StopListening();
    const QString userId = request.queryValue(QStringLiteral("x_a"));
    const QString userKey = request.queryValue(QStringLiteral("x_b"));
    // The page goes out first; the login goes on from the event loop.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive, userId, userKey] {
        if (!alive.lock() || !*alive.lock() || !m_onCallback)
            return;
        // A copy: the login it starts may start another, which replaces this server.
        const Callback callback = m_onCallback;
        callback(userId, userKey);
    });
    fw::net::LoopbackReply page;
    page.contentType = "text/html";
    page.body = closePage;
    return page;
}

} // namespace D2LValence
