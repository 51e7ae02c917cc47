/*
 * Runs HTTP and HTTPS exchanges on libcurl's multi interface inside the Qt event loop. A request
 * enters start(), which checks address and credentials and sets up a curl handle; curl then asks
 * through callbacks for sockets and timeouts to be watched, and these lead back to onSocket().
 * collectFinished() takes out ended transfers, which followRedirect() sends through start() again
 * or finish() completes by a queued call. A watchdog ends transfers that stall or pass their
 * deadline. The engine's maps own the running transfers and socket notifiers and have no lock, so
 * a client must be used from one thread.
 */
#include "framework/net/HttpClient.h"

#include "framework/core/Utf8.h"
#include "framework/rt/Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace fw::net {

// Replaces the value of the first header whose name matches without regard to case, keeping its
// place and spelling; otherwise adds one at the end.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

HttpRequest HttpRequest::formPost(const QString &url, const QByteArray &formBody)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = formBody;
    // Set even for an empty form, so that start() still sends a POST with a body of length 0.
    r.hasBody = true;
    r.setHeader("Content-Type", "application/x-www-form-urlencoded");
    return r;
}

// Gives the first match. An absent header and one with an empty value both come back empty.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// For headers that may be repeated, such as Set-Cookie; the values keep the order of arrival.
QList<QByteArray> HttpResponse::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(h.second);
    return values;
}

namespace {

// Guards g_userAgent, which is shared by the clients of the whole process.
std::mutex g_userAgentLock;
QByteArray g_userAgent;

} // namespace

QByteArray userAgent()
{
    {
        // The lock covers just the shared value; the default below is put together without it.
        std::lock_guard<std::mutex> lock(g_userAgentLock);
        if (!g_userAgent.isEmpty())
            return g_userAgent;
    }
    // A product token: no blanks, controls or separators in the name or the version.
    const auto token = [](const QString &text, const char *fallback) {
        // The name "My App" becomes "MyApp"; if nothing is left, the fallback is used. With
        // neither name nor version the result is "Client/0 (Linux)".
        QByteArray out;
        for (const QChar c : text.trimmed())
            if (c.unicode() > 0x20 && c.unicode() < 0x7F && !QByteArray("()<>@,;:\\\"/[]?={}").contains(char(c.unicode())))
                out += char(c.unicode());
        return out.isEmpty() ? QByteArray(fallback) : out;
    };
    return token(QCoreApplication::applicationName(), "Client") + '/'
        + token(QCoreApplication::applicationVersion(), "0") + " (Linux)";
}

// An empty or blank value brings the default of userAgent() back.
void setUserAgent(const QByteArray &value)
{
    std::lock_guard<std::mutex> lock(g_userAgentLock);
    g_userAgent = value.trimmed();
    // A line break would end the header line and start another, so "A\r\nB" becomes "A  B".
    g_userAgent.replace('\r', ' ').replace('\n', ' ');
}

QString transportErrorName(TransportError error)
{
    // No default label, so a compiler can warn when an enumerator has no case. Other leaves the
    // switch for the general text at the end.
    switch (error) {
    case TransportError::None: return QStringLiteral("none");
    case TransportError::InvalidUrl: return QStringLiteral("invalid address");
    case TransportError::InsecureCredential: return QStringLiteral("credential refused over an unencrypted connection");
    case TransportError::CouldNotConnect: return QStringLiteral("could not connect");
    case TransportError::TimedOut: return QStringLiteral("timed out");
    case TransportError::Tls: return QStringLiteral("secure connection failed");
    case TransportError::RedirectRefused: return QStringLiteral("redirect refused");
    case TransportError::TooManyRedirects: return QStringLiteral("too many redirects");
    case TransportError::TooLarge: return QStringLiteral("answer too large");
    case TransportError::Aborted: return QStringLiteral("aborted");
    case TransportError::Other: break;
    }
    return QStringLiteral("transfer failed");
}

bool isLoopbackHost(const QString &host)
{
    QString h = host;
    // An IPv6 host may come in the brackets of a URL, which QHostAddress does not take.
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(h) && address.isLoopback();
}

bool isCredentialName(const QString &name)
{
    const QString n = name.trimmed();
    // These match anywhere in a name, so "X-Api-Key" and "access_token" both count.
    for (const char *word : {"pass", "pwd", "key", "token", "secret", "sso", "signature"})
        if (n.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    // Compared as whole names, because such short pieces turn up inside ordinary words: "design"
    // contains "sig".
    for (const char *whole : {"sig", "x_b", "x_c", "x_d"})
        if (n.compare(QLatin1String(whole), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

bool carriesCredential(const HttpRequest &r, const QUrl &url)
{
    // The caller's flag is taken first, so once a request is marked it stays marked on later hops.
    if (r.carriesCredential || !url.userName().isEmpty() || !url.password().isEmpty())
        return true;
    for (const auto &h : r.headers) {
        const QString name = QString::fromLatin1(h.first);
        if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0
            || h.first.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0
            || h.first.compare("Cookie", Qt::CaseInsensitive) == 0 || isCredentialName(name))
            return true;
    }
    const QUrlQuery query(url);
    // Names are compared in decoded form, so an escaped letter in a parameter name makes no
    // difference.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        if (isCredentialName(name))
            return true;
    return false;
}

} // namespace

bool carriesCredential(const HttpRequest &request)
{
    // Trimmed and parsed strictly, as start() does, so both judge the same address.
    return carriesCredential(request, QUrl(request.url.trimmed(), QUrl::StrictMode));
}

namespace {

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureCurl()
{
    // A local static is initialised once even when several threads arrive together, and before the
    // first handle is made.
    static CurlGlobal global;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
}

bool isHttp(const QUrl &url)
{
    return url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0;
}

QString hostAndPort(const QUrl &url)
{
    return url.host().toLower() + u':' + QString::number(url.port(isHttps(url) ? 443 : 80));
}

TransportError mapCurlError(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return TransportError::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return TransportError::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return TransportError::CouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT: return TransportError::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return TransportError::Tls;
    case CURLE_ABORTED_BY_CALLBACK: return TransportError::Aborted;
    // The write error curl reports when a callback stops a transfer lands here too;
    // collectFinished() turns it into TooLarge.
    default: return TransportError::Other;
    }
}

// Why the CA file cannot serve as the trusted certificates, or an empty text.
QString caFileProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // Saved at once, since the string work that follows may change errno.
        const int err = errno;
        return err == ENOENT ? QStringLiteral("the trusted CA file \"%1\" is missing").arg(path)
                             : QStringLiteral("the trusted CA file \"%1\" cannot be read (%2)")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(err)));
    }
    // A folder can exist and be readable yet hold no certificates as a file does, so the type is
    // checked as well.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("the trusted CA file \"%1\" is not a file").arg(path);
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("the trusted CA file \"%1\" cannot be read (%2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

struct HttpClient::Engine
{
    // One exchange across all its redirects. curl keeps raw pointers to this object and to its
    // error buffer and header list, so it lives on the heap at a fixed address and must leave the
    // multi handle before it is destroyed.
    struct Transfer
    {
        HttpRequest request;  // the request as it stands (method and URL change on redirects)
        Completion done;
        CURL *easy = nullptr;
        curl_slist *headerList = nullptr;
        HttpResponse response;
        // How much of the body readCallback has handed over; back to 0 on each hop, so a repeated
        // upload starts from the beginning.
        qsizetype uploadOffset = 0;
        int redirects = 0;
        QElapsedTimer sinceProgress; // restarted whenever a byte moves
        QElapsedTimer sinceSent;     // from send(), across redirects
        // False until something has moved on this hop; while false, the connect time is added to
        // the stall limit.
        bool moved = false;
        bool tooLarge = false;       // the answer passed a limit; curl was told to stop
        qint64 headerBytes = 0;
        char errorBuffer[CURL_ERROR_SIZE] = {};

        void progressed()
        {
            moved = true;
            sinceProgress.restart();
        }
        // No byte for the stall time (before the first byte: the connect time as well).
        bool stalled() const
        {
            // With a stall time of 30 and a connect time of 10 seconds, the limit is 40000 ms
            // before the first progress and 30000 ms after it. Values below 1 count as 1.
            const qint64 limit = 1000LL * (std::max(1, request.stallTimeoutSeconds)
                                           + (moved ? 0 : std::max(1, request.connectTimeoutSeconds)));
            return sinceProgress.elapsed() > limit;
        }
        bool pastDeadline() const
        {
            return sinceSent.elapsed() > 1000LL * std::max(1, request.totalTimeoutSeconds);
        }

        ~Transfer()
        {
            if (headerList)
                curl_slist_free_all(headerList);
            if (easy)
                curl_easy_cleanup(easy);
        }
    };

    // The notifiers of one socket; a null pointer means that curl does not want that direction.
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    HttpClient *owner;
    CURLM *multi = nullptr;
    QTimer timer;
    QTimer watchdog; // ends transfers that stall
    // Filled and emptied at curl's request through watch().
    std::map<curl_socket_t, Watch> watches;
    // Owns the transfers that are with curl. Whoever takes one out must also remove its handle
    // from the multi handle.
    std::map<CURL *, std::unique_ptr<Transfer>> transfers;

    // curl keeps this pointer for its callbacks, so an engine must not move. The owner is the
    // context of the connections, which puts the slots in its thread.
    explicit Engine(HttpClient *o) : owner(o)
    {
        ensureCurl();
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Engine::socketCallback);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Engine::timerCallback);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        timer.setSingleShot(true);
        // The special socket value tells curl that its timeout has passed rather than that a
        // socket is ready.
        QObject::connect(&timer, &QTimer::timeout, owner, [this] { onSocket(CURL_SOCKET_TIMEOUT, 0); });
        // Limits are checked five times a second, so a transfer may run a little past its limit.
        watchdog.setInterval(200);
        QObject::connect(&watchdog, &QTimer::timeout, owner, [this] { endStalled(); });
    }

    void endStalled()
    {
        // Collected first, because ending a transfer takes it out of the map this loop walks.
        std::vector<CURL *> stalled;
        for (const auto &[easy, t] : transfers) {
            // Connected and the request on its way: from here on only the stall time counts
            // (a silent server is given up at the stall limit, not at connect plus stall).
            curl_off_t pretransfer = 0;
            if (!t->moved && curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0)
                t->progressed();
            if (t->pastDeadline() || t->stalled())
                stalled.push_back(easy);
        }
        for (CURL *easy : stalled) {
            auto node = transfers.extract(easy);
            // Must come before fail(), which destroys the transfer and with it the easy handle.
            curl_multi_remove_handle(multi, easy);
            std::unique_ptr<Transfer> t = std::move(node.mapped());
            QString text;
            // When both limits have passed, the text names the total time.
            if (t->pastDeadline())
                text = QStringLiteral("no complete answer within %1 seconds").arg(std::max(1, t->request.totalTimeoutSeconds));
            else
                text = QStringLiteral("no data for %1 seconds").arg(std::max(1, t->request.stallTimeoutSeconds));
            fail(std::move(t), TransportError::TimedOut, text);
        }
        if (transfers.empty())
            watchdog.stop();
    }

    ~Engine()
    {
        // Handles leave the multi handle while the watches still exist, since curl may call
        // socketCallback during the removal. Transfers still running are dropped without a
        // completion.
        for (auto &[easy, t] : transfers)
            curl_multi_remove_handle(multi, easy);
        transfers.clear();
        // The notifiers go before curl_multi_cleanup closes the connections curl has kept, so none
        // is left on a closed socket.
        for (auto &[s, w] : watches) {
            delete w.read;
            delete w.write;
        }
        watches.clear();
        curl_multi_cleanup(multi);
    }

    static int socketCallback(CURL *, curl_socket_t s, int what, void *userp, void *)
    {
        static_cast<Engine *>(userp)->watch(s, what);
        return 0;
    }

    static int timerCallback(CURLM *, long timeoutMs, void *userp)
    {
        auto *e = static_cast<Engine *>(userp);
        // curl passes -1 to cancel its timer. A timeout of 0 still goes through the event loop,
        // because curl must not be called again from inside this callback.
        if (timeoutMs < 0)
            e->timer.stop();
        else
            e->timer.start(static_cast<int>(timeoutMs));
        return 0;
    }

    static void retire(QSocketNotifier *&n)
    {
        if (n) {
            n->setEnabled(false);
            // Deleted later, because this can run inside the notifier's own signal: activated
            // leads to onSocket(), to curl and back to watch(). Clearing the pointer lets watch()
            // create a new one.
            n->deleteLater();
            n = nullptr;
        }
    }

    void watch(curl_socket_t s, int what)
    {
        // curl is done with the socket, so the whole entry goes; a socket that is not known is
        // ignored.
        if (what == CURL_POLL_REMOVE) {
            auto it = watches.find(s);
            if (it != watches.end()) {
                retire(it->second.read);
                retire(it->second.write);
                watches.erase(it);
            }
            return;
        }
        Watch &w = watches[s];
        const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (wantRead && !w.read) {
            w.read = new QSocketNotifier(s, QSocketNotifier::Read);
            QObject::connect(w.read, &QSocketNotifier::activated, owner, [this, s] { onSocket(s, CURL_CSELECT_IN); });
        }
        if (wantWrite && !w.write) {
            w.write = new QSocketNotifier(s, QSocketNotifier::Write);
            QObject::connect(w.write, &QSocketNotifier::activated, owner, [this, s] { onSocket(s, CURL_CSELECT_OUT); });
        }
        // A direction no longer wanted must stop: an idle socket is nearly always writable, and
        // its write notifier would fire without end.
        if (!wantRead)
            retire(w.read);
        if (!wantWrite)
            retire(w.write);
        if (w.read)
            w.read->setEnabled(true);
        if (w.write)
            w.write->setEnabled(true);
    }

    void onSocket(curl_socket_t s, int events)
    {
        int running = 0;
        // curl moves the data here and may call the other callbacks of this engine before it
        // returns.
        curl_multi_socket_action(multi, s, events, &running);
        // curl does not announce the end of a transfer by itself, so its messages are read after
        // each action.
        collectFinished();
    }

    static size_t writeCallback(char *data, size_t size, size_t count, void *userp)
    {
        auto *t = static_cast<Transfer *>(userp);
        t->progressed();
        const qint64 n = static_cast<qint64>(size * count);
        // With a limit of 10 and 8 bytes stored, 2 fit: a piece of 5 adds 2 bytes and then stops
        // the transfer.
        const qint64 room = std::max<qint64>(0, t->request.maxBodyBytes) - t->response.body.size();
        if (n > room) {
            // Keeps what fits and stops the transfer (curl ends it with a write error).
            t->response.body.append(data, static_cast<qsizetype>(std::max<qint64>(room, 0)));
            t->tooLarge = true;
            return 0;
        }
        t->response.body.append(data, static_cast<qsizetype>(n));
        return size * count;
    }

    static size_t headerCallback(char *data, size_t size, size_t count, void *userp)
    {
        auto *t = static_cast<Transfer *>(userp);
        t->progressed();
        // Counts the raw lines, line ends included, before anything is stored.
        t->headerBytes += static_cast<qint64>(size * count);
        if (t->headerBytes > kMaxHeaderBytes) {
            t->tooLarge = true;
            return 0;
        }
        const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
        if (line.startsWith("HTTP/")) {
            t->response.headers.clear(); // a new answer (after "100 Continue")
            // The count starts over with the new status line, so an earlier interim answer does
            // not use up the limit.
            t->headerBytes = static_cast<qint64>(size * count);
        } else if (!line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            // A line without a colon, or with nothing before it, is skipped.
            if (colon > 0)
                t->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return size * count;
    }

    static size_t readCallback(char *buffer, size_t size, size_t count, void *userp)
    {
        auto *t = static_cast<Transfer *>(userp);
        const qsizetype room = static_cast<qsizetype>(size * count);
        const qsizetype left = t->request.body.size() - t->uploadOffset;
        // At the end of the body this is 0, which tells curl that the upload is complete.
        const qsizetype n = std::min(room, left);
        if (n > 0) {
            t->progressed();
            memcpy(buffer, t->request.body.constData() + t->uploadOffset, static_cast<size_t>(n));
            t->uploadOffset += n;
        }
        return static_cast<size_t>(n);
    }

    // Takes the transfer over and destroys it on return, so its handle must already be out of the
    // multi handle.
    void finish(std::unique_ptr<Transfer> t)
    {
        auto done = std::move(t->done);
        HttpResponse response = std::move(t->response);
        // Queued, so the completion runs neither inside send() nor inside a curl call, and it may
        // start new requests. If the owner is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(
            owner, [done = std::move(done), response = std::move(response)] { if (done) done(response); },
            Qt::QueuedConnection);
    }

    void fail(std::unique_ptr<Transfer> t, TransportError error, const QString &text)
    {
        t->response.error = error;
        t->response.errorText = text.isEmpty() ? transportErrorName(error) : text;
        finish(std::move(t));
    }

    // Checks the request against the rules and hands it to curl; on failure completes it.
    void start(std::unique_ptr<Transfer> t, const QString &caFile)
    {
        HttpRequest &r = t->request;
        r.url = r.url.trimmed();
        const QUrl url(r.url, QUrl::StrictMode);
        // Checked on each hop, so a redirect cannot lead to another scheme either.
        if (!url.isValid() || url.host().isEmpty() || !(isHttp(url) || isHttps(url)))
            return fail(std::move(t), TransportError::InvalidUrl, {});
        // Stored in the request, so that followRedirect() sees the result and later hops inherit
        // it.
        r.carriesCredential = carriesCredential(r, url);
        if (r.carriesCredential && !isHttps(url) && !isLoopbackHost(url.host()))
            return fail(std::move(t), TransportError::InsecureCredential, {});
        if (!t->sinceSent.isValid())
            t->sinceSent.start(); // the deadline counts from the first hop

        // On a redirect this drops the body, headers and status of the previous answer; the
        // completion sees the last hop's.
        t->response = HttpResponse();
        t->response.url = r.url;
        t->uploadOffset = 0;
        t->tooLarge = false;
        t->headerBytes = 0;
        if (t->headerList) {
            curl_slist_free_all(t->headerList);
            t->headerList = nullptr;
        }
        // A handle used on an earlier hop keeps its connections through the reset but loses its
        // options, so everything is set again below.
        if (t->easy)
            curl_easy_reset(t->easy);
        else
            t->easy = curl_easy_init();
        CURL *e = t->easy;
        const QByteArray urlBytes = url.toEncoded();
        curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Loopback hosts are reached directly even when the environment names a proxy.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                         static_cast<long>(r.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
        // Both checks are needed: the first that the certificate is issued by a trusted authority,
        // the second that it belongs to this host.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty() && isHttps(url)) {
            // A CA file that is not there would reach the user as a certificate the server
            // failed to prove; the file is named instead, before anything is sent.
            const QString problem = caFileProblem(caFile);
            if (!problem.isEmpty()) {
                t->response.unreadableCaFile = caFile;
                return fail(std::move(t), TransportError::Tls, problem);
            }
        }
        if (!caFile.isEmpty()) {
            const QByteArray ca = caFile.toLocal8Bit();
            // The file replaces curl's default certificates; clearing the path as well keeps a
            // default folder from adding more.
            curl_easy_setopt(e, CURLOPT_CAINFO, ca.constData());
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        }
        // At least 1, since 0 would mean curl's own default here and would switch off the low
        // speed check below.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, r.connectTimeoutSeconds)));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, r.stallTimeoutSeconds)));
        // Redirects are left to followRedirect(), which applies the credential and encryption
        // rules before anything goes to the new address.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        t->errorBuffer[0] = 0;
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::writeCallback);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::headerCallback);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        if (r.freshConnection) {
            // Neither takes a kept connection nor leaves this one for a later request.
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }

        const QByteArray method = r.method.toUpper();
        if (method == "PUT") {
            curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &Engine::readCallback);
            curl_easy_setopt(e, CURLOPT_READDATA, t.get());
            // The announced length is that of the body unless the request declares another.
            const qint64 size = r.declaredSize >= 0 ? r.declaredSize : r.body.size();
            curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        } else if (r.hasBody) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which otherwise measures the body up to
            // its first NUL byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.constData());
            // Keeps the body handling of a POST and changes just the method word, for example to
            // PATCH.
            if (method != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
        } else if (method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            // Setting the word HEAD alone would leave curl waiting for a body that does not come.
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
        }

        for (const auto &[name, value] : r.headers) {
            // In curl's list "Name;" sends a header with an empty value, whereas "Name:" would
            // remove the header.
            const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.constData());
        }
        // Removes the "Expect: 100-continue" curl may add to larger bodies, and with it the wait
        // for an interim answer.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
        // A User-Agent header of the request's own wins over this one.
        const QByteArray agent = userAgent();
        curl_easy_setopt(e, CURLOPT_USERAGENT, agent.constData());

        // A new hop may need a new connection, so it gets the connect time again.
        t->moved = false;
        t->sinceProgress.start();
        CURL *key = e;
        // The map takes the transfer before curl gets the handle; the key was copied because t is
        // empty after the move.
        transfers.emplace(key, std::move(t));
        if (!watchdog.isActive())
            watchdog.start();
        // Adding the handle makes curl ask for a timeout through timerCallback, and the exchange
        // begins from there.
        if (curl_multi_add_handle(multi, key) != CURLM_OK) {
            auto node = transfers.extract(key);
            fail(std::move(node.mapped()), TransportError::Other, {});
        }
    }

    // A redirect answer the client follows itself: true when the transfer went out again.
    bool followRedirect(std::unique_ptr<Transfer> &t, const QString &caFile)
    {
        // Without one of these statuses, with redirects turned off or after an error, the answer
        // goes to the caller as it came.
        const int status = t->response.status;
        if (t->response.error != TransportError::None || t->request.maxRedirects <= 0
            || !(status == 301 || status == 302 || status == 303 || status == 307 || status == 308))
            return false;
        char *location = nullptr;
        // curl gives the target as a full address, with a relative Location already resolved. The
        // text belongs to the handle, so it is copied into a QUrl before start() resets that
        // handle.
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
        if (!location || !*location)
            return false;
        const QUrl from(t->request.url);
        const QUrl to(fw::fromUtf8(location));
        // The smaller limit counts: with maxRedirects at 3, three redirects are followed and the
        // fourth fails.
        if (t->redirects >= std::min(t->request.maxRedirects, kMaxRedirects)) {
            fail(std::move(t), TransportError::TooManyRedirects, {});
            // True also after a failure: the transfer has been given away, and the caller must not
            // finish it again.
            return true;
        }
        // The target must be https, except for a step from one loopback address to another over
        // http.
        const bool allowed = isHttps(to)
            || (isHttp(from) && isHttp(to) && isLoopbackHost(to.host()) && isLoopbackHost(from.host()));
        // Another port or scheme also counts as another host. A request with a credential is
        // refused there, so the credential stays with the host it was meant for.
        const bool otherHost = hostAndPort(from) != hostAndPort(to);
        if (!allowed || (otherHost && t->request.carriesCredential)) {
            fail(std::move(t), TransportError::RedirectRefused, {});
            return true;
        }
        ++t->redirects;
        HttpRequest &r = t->request;
        r.url = to.toString(QUrl::FullyEncoded);
        // 303 turns into a GET, as do 301 and 302 after a POST; 307 and 308 repeat the method with
        // its body.
        const bool toGet = status == 303 || ((status == 301 || status == 302) && r.method.toUpper() == "POST");
        if (toGet) {
            r.method = "GET";
            r.hasBody = false;
            r.body.clear();
            r.declaredSize = -1;
        }
        start(std::move(t), caFile);
        return true;
    }

    void collectFinished()
    {
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // The handle and the result are copied now, because the message is no longer valid
            // once the handle is removed.
            CURL *easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            auto it = transfers.find(easy);
            if (it == transfers.end())
                continue;
            // Out of the map before anything else, since a redirect puts the same handle back
            // under the same key.
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers.erase(it);
            curl_multi_remove_handle(multi, easy);
            long status = 0;
            // Stays 0 when no answer arrived. After a later error it still holds the status that
            // was received.
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            t->response.status = static_cast<int>(status);
            t->response.error = mapCurlError(code);
            // Tested first, because curl knows this case just as a write error.
            if (t->tooLarge) {
                t->response.error = TransportError::TooLarge;
                t->response.errorText = t->headerBytes > kMaxHeaderBytes
                    ? QStringLiteral("the answer's header is longer than %1 bytes").arg(kMaxHeaderBytes)
                    : QStringLiteral("the answer is longer than %1 bytes").arg(std::max<qint64>(0, t->request.maxBodyBytes));
            } else if (code == CURLE_SSL_CACERT_BADFILE && !owner->m_caFile.isEmpty()) {
                t->response.unreadableCaFile = owner->m_caFile;
                t->response.errorText =
                    QStringLiteral("the trusted CA file \"%1\" holds no certificate that can be read").arg(owner->m_caFile);
            } else if (code != CURLE_OK) {
                // The buffer has the details of this transfer; curl's general text for the code is
                // used when it is empty.
                t->response.errorText = t->errorBuffer[0] ? QString::fromUtf8(t->errorBuffer)
                                                          : QString::fromUtf8(curl_easy_strerror(code));
            }
            if (followRedirect(t, owner->m_caFile))
                continue;
            finish(std::move(t));
        }
    }
};

HttpClient::HttpClient(QObject *parent) : QObject(parent), m_engine(std::make_unique<Engine>(this)) {}

HttpClient::~HttpClient() = default;

// Used from the next start() on, which includes the next hop of a transfer already running.
void HttpClient::setCaFile(const QString &path)
{
    m_caFile = path;
}

// Returns at once. Even a request refused by the checks reports through the queued completion, and
// an empty completion is allowed.
void HttpClient::send(const HttpRequest &request, Completion done)
{
    auto t = std::make_unique<Engine::Transfer>();
    t->request = request;
    t->done = std::move(done);
    m_engine->start(std::move(t), m_caFile);
}

HttpResponse HttpClient::sendAndWait(const HttpRequest &request)
{
    // The completion may come after this call has gone (the thread killed while parked):
    // it only touches the shared state.
    struct Wait
    {
        HttpResponse result;
        bool finished = false;
        std::function<void()> wake;
    };
    auto wait = std::make_shared<Wait>();
    send(request, [wait](const HttpResponse &r) {
        wait->result = r;
        wait->finished = true;
        // Empty when the answer comes before the wait has registered its wake function, or after
        // the wait was given up.
        if (wait->wake)
            wait->wake();
    });
    fw::waitUntil([wait] { return wait->finished; },
                  [wait](std::function<void()> wake) { wait->wake = std::move(wake); });
    // Lets go of the wake function, so a late completion does not call into a wait that is over.
    wait->wake = nullptr;
    if (!wait->finished) {
        // The program quit during the exchange: no answer is taken from it.
        HttpResponse aborted;
        aborted.error = TransportError::Aborted;
        aborted.errorText = transportErrorName(TransportError::Aborted);
        aborted.url = request.url;
        return aborted;
    }
    return std::move(wait->result);
}

void HttpClient::abortAll()
{
    auto all = std::move(m_engine->transfers);
    // A map that was moved from has no guaranteed content, so it is emptied explicitly.
    m_engine->transfers.clear();
    for (auto &[easy, t] : all) {
        // Removed first, since fail() destroys the transfer and its handle. The completions are
        // queued, so they run after this loop.
        curl_multi_remove_handle(m_engine->multi, easy);
        m_engine->fail(std::move(t), TransportError::Aborted, {});
    }
}

int HttpClient::pendingCount() const
{
    // A redirected transfer counts once, and one whose completion is queued but has not run is no
    // longer counted.
    return static_cast<int>(m_engine->transfers.size());
}

} // namespace fw::net
