// The browser login's callback server (D2LValence::HTTPServer), shared by Pontivo and
// PontivoAdmin.
//
// It listens on 127.0.0.1 at a port the system picks and waits for the browser to come back
// from the Desire2Learn sign-in to callbackAddress(): "http://127.0.0.1:<port>/secret?state=
// <32 hexadecimal digits>" (128 random bits, new for each server). The one request taken as
// the callback is a request for "/secret" (any case) whose "state" is that value, while the
// server still listens and before any other callback: it is answered with a page that closes
// the browser's tab, the server stops, and then (from the event loop, after the answer went
// out) the values are handed on by name: x_a the user ID, x_b the user key (percent-decoded;
// "" when missing). Every other request (another path, a wrong or missing state, a second
// callback) is answered 404 and changes nothing.
//
// Stopping is final: a stopped server never listens again; a new login makes a new one.
#pragma once

#include "framework/net/LoopbackHttpServer.h"

#include <QString>

#include <functional>
#include <memory>

namespace D2LValence {

class HTTPServer
{
public:
    // The page the browser gets for the callback: a script that closes its window (59 bytes).
    static const QByteArray closePage;

    using Callback = std::function<void(const QString &userId, const QString &userKey)>;
    explicit HTTPServer(Callback onCallback);
    ~HTTPServer();
    HTTPServer(const HTTPServer &) = delete;
    HTTPServer &operator=(const HTTPServer &) = delete;

    // Starts listening. False when no port could be taken: errorCode() says why.
    bool Listen();
    void StopListening();
    bool isListening() const;
    int errorCode() const;
    quint16 port() const;
    // The target the sign-in sends the browser back to ("" before Listen()).
    QString callbackAddress() const;

private:
    fw::net::LoopbackReply handle(const fw::net::LoopbackRequest &request);

    Callback m_onCallback;
    std::unique_ptr<fw::net::LoopbackHttpServer> m_server;
    QString m_state;
    bool m_used = false;
    bool m_stopped = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace D2LValence
