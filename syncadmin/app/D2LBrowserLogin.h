// The Desire2Learn browser login the wizard's Desire2Learn page starts: the Valence login
// page opened in the default browser, with the one-use callback at the fixed address on the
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
        QString address;  // the page's address field: scheme, host (and port), path
        QString appId;
        QString appKey;
        quint16 callbackPort = 9080; // the Trusted URL's port ("Config.xml" D2L_CallbackPort)
    };
    using Callback = std::function<void(const QString &userId, const QString &userKey)>;

    virtual ~D2LBrowserLogin() = default;
    // Listens for the callback and opens the login page in the browser; the callback comes
    // at most once. False with a message when the login could not start.
    virtual bool start(const Server &server, Callback onCallback, QString *error) = 0;
    // The server's API versions, then the signed GET of "/d2l/api/lp/<version>/roles/" under
    // the highest lp version offered that the client fits (at most three sends after clock-skew
    // answers, 30 s each): the answer's body, "" when none came or no version was found to ask
    // under, or a text holding "TimeStampOutOfRange" after three clock-skew answers.
    virtual QString getRoles(const QString &userId, const QString &userKey) = 0;
    // Why the last getRoles got no roles from the server: it was not reached (its certificate
    // refused, no connection; the server named), or its versions answer could not be read or
    // offered none that fits; "" otherwise.
    virtual QString notReached() const { return {}; }
};

// The Valence client's login (D2LValence::SDK and its callback server): the fixed callback
// address "http://127.0.0.1:<callbackPort>/secret", taken once, the login page in the default browser; the
// roles request signed with the callback's values, sent at most three times after clock-skew
// answers, each waiting at most timeoutSeconds.
std::unique_ptr<D2LBrowserLogin> valenceBrowserLogin(const QString &caFile, int timeoutSeconds = 30);

} // namespace pontivoadmin
