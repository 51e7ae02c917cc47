// The Desire2Learn browser login the wizard's Desire2Learn page starts: the Valence login
// page opened in the default browser, with the one-use, state-checked callback on the
// loopback interface, and the signed roles request made with what the callback brought.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace pontivoadmin {

class D2LBrowserLogin
{
public:
    struct Server
    {
        QString scheme;   // "https" or "http"
        int port = 443;
        QString host;     // the server name alone
        QString appId;
        QString appKey;
    };
    using Callback = std::function<void(const QString &userId, const QString &userKey)>;

    virtual ~D2LBrowserLogin() = default;
    // Listens for the callback and opens the login page in the browser; the callback comes
    // at most once. False with a message when the login could not start.
    virtual bool start(const Server &server, Callback onCallback, QString *error) = 0;
    // The signed GET of "/d2l/api/lp/1.0/roles/" (at most three sends after clock-skew
    // answers, 30 s each): the answer's body, "" when none came, or a text holding
    // "TimeStampOutOfRange" after three clock-skew answers.
    virtual QString getRoles(const QString &userId, const QString &userKey) = 0;
};

// Until the Valence client is linked: says so, and starts nothing.
std::unique_ptr<D2LBrowserLogin> unavailableD2LLogin();

} // namespace pontivoadmin
