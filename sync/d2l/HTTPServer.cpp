#include "sync/d2l/HTTPServer.h"

#include <QAbstractSocket>
#include <QTimer>

namespace D2LValence {

const QByteArray HTTPServer::closePage = "<script>window.open('','_self',''); window.close()</script>";

QString portInUseMessage(quint16 port)
{
    return QStringLiteral("The Desire2Learn login could not start: port %1 on this computer is in use by another program, "
                          "so the browser could not come back to this program. Close that program and try again, or set "
                          "another port as \"D2L_CallbackPort\" in \"Config.xml\" (the application's Trusted URL on the "
                          "Desire2Learn server must name the same port).")
        .arg(port);
}

HTTPServer::HTTPServer(Callback onCallback, quint16 port) : m_onCallback(std::move(onCallback)), m_port(port)
{
    m_wait.setAction([this] { StopListening(); });
}

HTTPServer::~HTTPServer() { *m_alive = false; }

bool HTTPServer::Listen()
{
    if (m_stopped)
        return false;
    m_server = std::make_unique<fw::net::LoopbackHttpServer>(
        [this](const fw::net::LoopbackRequest &request) { return handle(request); });
    if (!m_server->listen(m_port)) {
        m_stopped = true;
        return false;
    }
    m_wait.setPeriod(waitSeconds * 1000);
    m_wait.setMode(fw::Timer::Mode::Single);
    m_wait.setEnabled(true);
    return true;
}

void HTTPServer::StopListening()
{
    m_stopped = true;
    m_wait.setEnabled(false);
    if (m_server)
        m_server->stopListening();
}

bool HTTPServer::isListening() const { return !m_stopped && m_server && m_server->isListening(); }

int HTTPServer::errorCode() const { return m_server ? m_server->errorCode() : 0; }

QString HTTPServer::errorMessage() const
{
    if (errorCode() == static_cast<int>(QAbstractSocket::AddressInUseError))
        return portInUseMessage(m_port);
    return QStringLiteral("Server Error: ") + QString::number(errorCode());
}

quint16 HTTPServer::port() const { return m_server ? m_server->port() : 0; }

QString HTTPServer::callbackAddress() const
{
    if (!m_server || port() == 0)
        return {};
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + QStringLiteral("/secret");
}

fw::net::LoopbackReply HTTPServer::handle(const fw::net::LoopbackRequest &request)
{
    const bool secret = QString::fromLatin1(request.path).compare(QLatin1String("/secret"), Qt::CaseInsensitive) == 0;
    if (!secret || m_used || m_stopped)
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
