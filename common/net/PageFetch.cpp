#include "common/net/PageFetch.h"

#include "framework/net/HttpClient.h"
#include "framework/rt/Events.h"
#include "framework/rt/Thread.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace PageFetch {

namespace {

bool anyInterfaceUp()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning)
            && !f.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

bool startsWithCaseBlind(const QString &text, const QString &prefix)
{
    return text.trimmed().startsWith(prefix, Qt::CaseInsensitive);
}

// "scheme://host[:port]" of the request, for a Location that is a path.
QString origin(const QUrl &url, const QString &scheme)
{
    QString o = scheme + QStringLiteral("://") + url.host().trimmed();
    if (url.port() > 0)
        o += QLatin1Char(':') + QString::number(url.port());
    return o;
}

bool hasEnded(const Options &options) { return options.ended && options.ended(); }

// One attempt, given up as soon as the caller's wait ends.
fw::net::HttpResponse send(fw::net::HttpClient &client, const fw::net::HttpRequest &request, const Options &options)
{
    if (!options.ended)
        return client.sendAndWait(request);
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &client, [&client, &options] {
        if (options.ended())
            client.abortAll();
    });
    watch.start();
    return client.sendAndWait(request);
}

void pauseBeforeRetry(const Options &options)
{
    constexpr int pauseMs = 500;
    if (options.pause) {
        options.pause(pauseMs);
        return;
    }
    if (!options.ended) {
        fw::sleepCurrent(pauseMs);
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (qint64 left = pauseMs; left > 0 && !options.ended(); left = pauseMs - elapsed.elapsed())
        fw::sleepCurrent(static_cast<int>(std::min<qint64>(left, 20)));
}

} // namespace

int errorCode(int transportError)
{
    switch (fw::net::TransportError(transportError)) {
    case fw::net::TransportError::None:
        return 0;
    case fw::net::TransportError::TimedOut:
        return -1;
    case fw::net::TransportError::InvalidUrl:
        return 3;
    case fw::net::TransportError::CouldNotConnect:
        return 7;
    case fw::net::TransportError::TooManyRedirects:
        return 47;
    case fw::net::TransportError::Tls:
        return 60;
    case fw::net::TransportError::TooLarge:
        return 63;
    case fw::net::TransportError::InsecureCredential:
    case fw::net::TransportError::RedirectRefused:
        return 4;
    case fw::net::TransportError::Aborted:
        return 42;
    case fw::net::TransportError::Other:
        break;
    }
    return 1;
}

bool isError(const QByteArray &reply) { return reply.trimmed().toLower().startsWith("error:"); }

QByteArray GetHTMLFromURL(const QString &address, int retries, const Options &options)
{
    QString current = address;
    for (int hops = 0;;) {
        const QUrl url(current.trimmed());
        const bool local = fw::net::isLoopbackHost(url.host());
        if (!local && !(options.online ? options.online() : anyInterfaceUp()))
            return QByteArrayLiteral("Error: No network connection");
        const bool secure = current.left(5).compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
        const bool givenUp = hasEnded(options);
        if (options.onAttempt && !givenUp)
            options.onAttempt(current);

        fw::net::HttpRequest request;
        request.url = current;
        request.maxRedirects = 0;
        request.connectTimeoutSeconds = options.stallTimeoutSeconds;
        request.stallTimeoutSeconds = options.stallTimeoutSeconds;
        request.totalTimeoutSeconds = std::max(options.stallTimeoutSeconds * 4, 60);
        request.maxBodyBytes = options.maxBodyBytes;
        if (!secure && !url.scheme().isEmpty() && url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0)
            request.url = QString(); // any other scheme: no request, a transport failure

        fw::net::HttpResponse response;
        if (givenUp) {
            response.error = fw::net::TransportError::Aborted;
        } else if (request.url.isEmpty()) {
            response.error = fw::net::TransportError::InvalidUrl;
        } else {
            fw::net::HttpClient client;
            if (secure && !options.caFile.isEmpty())
                client.setCaFile(options.caFile);
            response = send(client, request, options);
        }

        // A body past the limit is no page, whatever its status said.
        const int status = response.error == fw::net::TransportError::TooLarge ? 0 : response.status;
        const bool redirect = status == 301 || status == 302 || status == 303;
        if (redirect && hops < kMaxHops) {
            ++hops;
            const QString location = QString::fromUtf8(response.header("Location"));
            if (secure)
                current = startsWithCaseBlind(location, QStringLiteral("https")) ? location.trimmed()
                                                                                 : (origin(url, QStringLiteral("https")) + location).trimmed();
            else
                current = startsWithCaseBlind(location, QStringLiteral("http")) ? location.trimmed()
                                                                                : origin(url, QStringLiteral("http")) + location;
            continue;
        }
        if (status == 200)
            return response.body;
        if (retries > 0 && !redirect && !hasEnded(options)) {
            pauseBeforeRetry(options);
            --retries;
            if (!hasEnded(options))
                continue;
        }
        const int code = status > 0 ? 0 : errorCode(int(response.error));
        if (code != 0 && code != 102)
            return QByteArrayLiteral("Error: Recieved TCP error code ") + QByteArray::number(code);
        return (secure ? QByteArrayLiteral("Error: Recieved HTTPS status ") : QByteArrayLiteral("Error: Recieved HTTP status "))
               + QByteArray::number(status);
    }
}

} // namespace PageFetch
