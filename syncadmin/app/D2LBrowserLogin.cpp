#include "syncadmin/app/D2LBrowserLogin.h"
#include "syncadmin/app/ModWebService.h"

#include "sync/d2l/D2LValence.h"
#include "sync/d2l/HTTPServer.h"

#include "framework/rt/Launch.h"

namespace pontivoadmin {

namespace {

class ValenceLogin : public D2LBrowserLogin
{
public:
    ValenceLogin(const QString &caFile, int timeoutSeconds)
    {
        m_sdk.caFile = caFile;
        m_sdk.connectionTimeOutSeconds = timeoutSeconds;
        m_sdk.numRetry = 2; // three sends at most
    }

    bool start(const Server &server, Callback onCallback, QString *error) override
    {
        m_address = server.address;
        m_sdk.setServer(server.address);
        m_sdk.appID = server.appId;
        m_sdk.appKey = server.appKey;
        m_server = std::make_unique<D2LValence::HTTPServer>(std::move(onCallback), server.callbackPort);
        if (!m_server->Listen()) {
            if (error)
                *error = m_server->errorMessage();
            return false;
        }
        fw::openUrl(m_sdk.CreateURLForAuthentication(m_server->callbackAddress()));
        return true;
    }

    QString getRoles(const QString &userId, const QString &userKey) override
    {
        // Under the highest lp version the server offers that the client fits: servers retire
        // old versions and answer 404 under them, so without a version to use nothing is asked
        // and the page says why, as the sync program does.
        m_notReached.clear();
        const D2LValence::Answer versions = m_sdk.GetVersions(userId, userKey);
        if (versions.error != fw::net::TransportError::None && note(versions))
            return {};
        const auto offered = versions.ok() ? D2LValence::SDK::offeredVersions(versions.text) : std::nullopt;
        if (!offered) {
            m_notReached = D2LValence::SDK::versionsUnreadable.toString();
            if (versions.status > 0 && !versions.ok())
                m_notReached += QStringLiteral(" The server answered with status %1.").arg(versions.status);
            return {};
        }
        const QString lp = D2LValence::SDK::chooseVersion(QStringLiteral("lp"), offered->value(QStringLiteral("lp")));
        if (lp.isEmpty()) {
            m_notReached = D2LValence::SDK::noVersionFits.toString();
            return {};
        }
        m_sdk.LPVersion = lp;
        const D2LValence::Answer answer = m_sdk.GetRoles(userId, userKey);
        if (answer.error != fw::net::TransportError::None && note(answer))
            return {};
        if (answer.text == D2LValence::SDK::tooManySkewErrors)
            return QStringLiteral("Too many clock skew errors: TimeStampOutOfRange");
        return answer.text;
    }

    QString notReached() const override { return m_notReached; }

private:
    // Keeps why the answer never came from the server, when that is the reason: true if so.
    bool note(const D2LValence::Answer &answer)
    {
        fw::net::HttpResponse outcome;
        outcome.error = answer.error;
        m_notReached = modHttp::notReachedMessage(outcome, m_address);
        return !m_notReached.isEmpty();
    }

    QString m_address;
    QString m_notReached;
    D2LValence::SDK m_sdk;
    std::unique_ptr<D2LValence::HTTPServer> m_server;
};

} // namespace

std::unique_ptr<D2LBrowserLogin> valenceBrowserLogin(const QString &caFile, int timeoutSeconds)
{
    return std::make_unique<ValenceLogin>(caFile, timeoutSeconds);
}

} // namespace pontivoadmin
