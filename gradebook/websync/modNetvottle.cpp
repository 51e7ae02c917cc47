/*
 * Makes one SOAP call for one ID and turns its base64 answer into checked XML text. Each call
 * reads the settings file afresh and builds its own HTTP client, so nothing is kept between calls.
 * The ID goes out as base64; the answer is stripped of white space, decoded, trimmed and parsed,
 * but the parse only checks it, and the caller gets the text itself. Every early end returns an
 * empty string, and wsError, cleared at the start, tells a failure from a service that is not set
 * up.
 */
#include "gradebook/websync/modNetvottle.h"

#include "common/web/WebVotingConfig.h"

#include "framework/core/Text.h"
#include "framework/net/HttpClient.h"
#include "framework/net/SoapCall.h"

#include <QUrl>

namespace gradebook::modNetvottle {

fw::FolderItem GetXmlFile(const Lookup &lookup)
{
    return web::WebVotingConfig(lookup.programFolder, web::ConfigProfile::gradebook()).file();
}

QString GetRegisteredStudent(const Lookup &lookup, const QString &id, QString &wsError)
{
    wsError.clear();
    const web::WebVotingConfig config(lookup.programFolder, web::ConfigProfile::gradebook());
    const QString host = fw::trim(config.FetchHostAddress());
    const QString ns = fw::trim(config.FetchNamespace());
    if (host.isEmpty() || ns.isEmpty())
        return QString();

    fw::net::SoapCall call;
    call.url = host;
    call.methodNamespace = ns;
    call.method = QStringLiteral("GetRegisteredForDaviderMAC");
    call.typedEnvelope = true;
    // A timeout of zero or less becomes one second.
    call.timeoutSeconds = std::max(1, lookup.timeoutSeconds);
    call.maxBodyBytes = 1024 * 1024;
    if (config.FetchAuthFlag()) {
        const QUrl url(host);
        const bool secure = host.left(5).compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
        if (!secure && !fw::net::isLoopbackHost(url.host())) {
            wsError = QStringLiteral("The web polling service's address is not secure (https), so its sign-in was not sent.");
            return QString();
        }
        // The settings hold name and password each in base64 of its own, while Basic wants the
        // pair encoded together, so both are decoded first: "svc" and "pw" are sent as the base64
        // of "svc:pw".
        const QByteArray user = QByteArray::fromBase64(config.FetchAuthUser().toLatin1());
        const QByteArray password = QByteArray::fromBase64(config.FetchAuthPwd().toLatin1());
        call.extraHeaders.append({QByteArrayLiteral("Authorization"), "Basic " + (user + ':' + password).toBase64()});
        call.carriesCredential = true;
    }
    call.addParameter(QStringLiteral("pVarDaviderID"), QString::fromLatin1(fw::trim(id).toUtf8().toBase64()));

    fw::net::HttpClient client;
    if (!lookup.caFile.isEmpty())
        client.setCaFile(lookup.caFile);
    const fw::net::SoapResult result = fw::net::invokeSoap(client, call);
    // An answer that arrives without a value is reported like a lost connection, as a timeout;
    // only a TLS failure gets its own text.
    if (result.outcome == fw::net::SoapResult::Outcome::Transport || fw::trim(result.value).isEmpty()) {
        const bool tls =
            result.outcome == fw::net::SoapResult::Outcome::Transport && result.response.error == fw::net::TransportError::Tls;
        wsError = !tls ? kTimedOut
            : result.response.unreadableCaFile.isEmpty()
            ? QStringLiteral("The web polling service's certificate could not be verified.")
            : QStringLiteral("No secure connection to the web polling service was made: %1.").arg(result.response.errorText);
        return QString();
    }
    // Base64 in lines of 76 characters: the line breaks are no part of it.
    QByteArray text = result.value.toLatin1();
    text.replace(" ", "").replace("\r", "").replace("\n", "").replace("\t", "");
    // The strict decoder fails on a stray character instead of skipping it, so the white space
    // must be gone by now.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        wsError = QStringLiteral("The web polling service's answer could not be read.");
        return QString();
    }
    const QString payload = fw::trim(QString::fromUtf8(decoded.decoded));
    const auto doc = web::WebVotingConfig::parse(payload.toUtf8());
    if (!doc || !doc->root()) {
        wsError = QStringLiteral("The web polling service's answer could not be read.");
        return QString();
    }
    // A Status attribute on the root marks a refusal whatever its value, and the service's Message
    // becomes the reason.
    if (doc->root()->hasAttribute(QStringLiteral("Status"))) {
        wsError = fw::trim(doc->root()->attribute(QStringLiteral("Message")));
        return QString();
    }
    return payload;
}

} // namespace gradebook::modNetvottle
