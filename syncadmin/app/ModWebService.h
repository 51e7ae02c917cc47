// The wizard's check of the administrator's entries against the live course system
// (VerifyLoginCredentials), and the wizard's profile of the sync program's HTTP helpers.
//
// Requests go through the sync program's modHttp with a fixed 30 s time-out (also the most
// one request may take in all) and a 1 MiB answer limit; TLS is always verified, and a
// request that carries a credential (password, key proof, token, Basic authentication) goes
// over https only, loopback excepted: over plain http it is never sent and the check ends
// with insecureMessage. Answers are judged by their text, never by the status.
#pragma once

#include "syncadmin/app/ModGeneralDeclarations.h"

#include "sync/helpers/ModHttp.h"
#include "sync/settings/ModXML.h"

#include "framework/core/Dictionary.h"

#include <functional>

namespace pontivoadmin {

// The wizard's form posts and Canvas GET over the sync helpers.
class modHttp
{
public:
    static inline const QString timedOutMessage =
        QStringLiteral("The server is not responding and has timed out. Please check your entries and try again.");

    explicit modHttp(QString caFile = {}, int timeoutSeconds = 30);

    // "_login" (trimmed), "_password" (as given), "_method" "POST", "_xml" (trimmed, when not
    // empty). The body, or timedOutMessage when the exchange failed.
    QString putData(const QString &login, const QString &password, const QString &url, const QString &xml = {});
    QString putData(const fw::Dictionary &fields, const QString &url);
    // A GET with the headers (values trimmed): the body (every page, joined, when the server
    // pages it), or "" when nothing came.
    QString getHttpRequest_Canvas(const fw::Dictionary &headers, const QString &url);

    // The last request was refused before sending: a credential over plain http.
    bool refusedInsecure() const { return m_insecure; }
    // Why the last request never reached the server (its certificate refused, no
    // connection), naming the server; "" when it did or none was made.
    QString notReached() const { return m_notReached; }
    void forget() { m_insecure = false; m_notReached.clear(); }

    // The reason an exchange with that address never reached the server; "" for one that did
    // (or that timed out, which the check's own words tell).
    static QString notReachedMessage(const fw::net::HttpResponse &outcome, const QString &url);

private:
    QString judge(const QString &body, const fw::net::HttpResponse &outcome, bool blankOnError, const QString &url);

    pontivo::modHttp m_http;
    bool m_insecure = false;
    QString m_notReached;
};

// What the check is given besides the options.
struct WebLinks
{
    QString caFile;                          // trust only this CA (tests, the simulator)
    std::function<qint64()> unixSeconds;     // null: the clock's wall time as Unix seconds
    // The wizard's fixed wait for every request (also the SOAP call); tests shorten it.
    int timeoutSeconds = 30;
};

class ModWebService
{
public:
    using Links = WebLinks;

    static inline const QString insecureMessage = QStringLiteral(
        "The administrator's credentials and keys are sent over a secure connection only. Please use an address "
        "that begins with \"https\" and try again.");

    ModWebService(pontivo::ModXML &options, ModGeneralDeclarations &state, Links links = {});

    // True when the course system accepted the entries; on false strCMSError may say why.
    bool VerifyLoginCredentials(const QString &type, const QString &url, const QString &userName,
                                const QString &password);

    // SHA-1 of "<key>:<t>", "|", t: the time-stamped proof of the shared key.
    QString timedKeyProof(const QString &key);
    QString getUnixTimeStamp();

private:
    bool checkCanvas(const QString &url);
    // Why Canvas's answer refused the token ("" when it does not say): a course list without a
    // course taught (an administrator's token), or Canvas's own error messages.
    static QString canvasRefusal(const QString &answer, bool universalOffered);
    bool checkBlackboard(const QString &url, const QString &user, const QString &password);
    bool checkMoodle(const QString &url, const QString &user, const QString &password);
    bool checkSakai(const QString &url, const QString &user, const QString &password);
    bool checkMiddleware(const QString &type, const QString &url, const QString &user, const QString &password);
    bool insecure();

    pontivo::ModXML &X;
    ModGeneralDeclarations &S;
    Links m_links;
    modHttp m_http;
};

} // namespace pontivoadmin
