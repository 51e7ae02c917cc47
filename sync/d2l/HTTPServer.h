// The browser login's callback server (D2LValence::HTTPServer), shared by Pontivo and
// PontivoAdmin.
//
// A Desire2Learn server sends the browser back only to the Trusted URL registered for the
// application, so the callback address is fixed: callbackAddress() is
// "http://127.0.0.1:<port>/secret", port 9080 unless the installation's "Config.xml" names
// another ("D2L_CallbackPort"). It listens on 127.0.0.1 only, from Listen() until the one
// callback came, the login was replaced, or waitSeconds passed. The one request taken as the
// callback is the first request for "/secret" (any case) while it listens: it is answered
// with a page that closes the browser's tab, the server stops, and then (from the event loop,
// after the answer went out) the values are handed on by name: x_a the user ID, x_b the user
// key (percent-decoded; "" when missing). Every other request (another path, a second
// callback) is answered 404 and changes nothing.
//
// Stopping is final: a stopped server never listens again; a new login makes a new one.
#pragma once

#include "framework/net/LoopbackHttpServer.h"
#include "framework/rt/Timer.h"

#include <QString>

#include <functional>
#include <memory>

namespace D2LValence {

class HTTPServer
{
public:
    // The page the browser gets for the callback: a script that closes its window (59 bytes).
    static const QByteArray closePage;
    static constexpr quint16 defaultPort = 9080;
    // How long a login waits for the browser before the port is given up.
    static constexpr int waitSeconds = 15 * 60;

    using Callback = std::function<void(const QString &userId, const QString &userKey)>;
    // port: the Trusted URL's port (0: one the system picks, for tests).
    explicit HTTPServer(Callback onCallback, quint16 port = defaultPort);
    ~HTTPServer();
    HTTPServer(const HTTPServer &) = delete;
    HTTPServer &operator=(const HTTPServer &) = delete;

    // Starts listening. False when the port could not be taken: errorCode() and
    // errorMessage() say why.
    bool Listen();
    void StopListening();
    bool isListening() const;
    int errorCode() const;
    // What to tell the user when Listen() failed: for a port in use, which port and what to do.
    QString errorMessage() const;
    quint16 port() const;
    // The target the sign-in sends the browser back to ("" before Listen()).
    QString callbackAddress() const;

private:
    fw::net::LoopbackReply handle(const fw::net::LoopbackRequest &request);

    Callback m_onCallback;
    quint16 m_port;
    std::unique_ptr<fw::net::LoopbackHttpServer> m_server;
    fw::Timer m_wait;
    bool m_used = false;
    bool m_stopped = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The message for a callback port that another program holds.
QString portInUseMessage(quint16 port);

} // namespace D2LValence
