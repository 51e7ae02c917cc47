#pragma once
// The one page fetch of the programs: an HTTP GET of a web address that returns the page's
// body, or one line beginning "Error: " that says why there is none. The registration sync
// of the gradebook and the event scripts' HTTP requests both go through it.
//
// - No network connection (and the address not on this computer): "Error: No network
//   connection" at once.
// - The path is chosen by the address's scheme: "https" (any case) is the secure path, which
//   always verifies the server's certificate and host name; anything else the plain path.
// - 301, 302 and 303 are followed here, at most kMaxHops times, each hop with the caller's
//   retries afresh: a Location that is no address of the path's scheme is taken as a path on
//   the request's host and port. A longer chain ends with the status text of the last answer.
// - 200 gives the body as received. Anything else is tried again after a pause of 500 ms
//   while retries last; then "Error: Recieved TCP error code <n>" for a transport failure
//   (-1 for a time-out) or "Error: Recieved HTTP status <n>" ("HTTPS" on the secure path).
// - A body past the caller's limit is a transport failure; nothing larger is kept.
// - A caller whose wait ends (Options::ended) gets the failure text at once: the attempt under
//   way is aborted (TCP error code 42) and a pause ends early, with no further attempt.
#include <QByteArray>
#include <QString>

#include <functional>

namespace PageFetch {

inline constexpr int kMaxHops = 10;

struct Options
{
    // A CA file trusted for the secure path (the simulators'); empty: the system's store.
    QString caFile;
    // The largest body kept (bytes).
    qint64 maxBodyBytes = 1024 * 1024;
    // Seconds without progress before an attempt is given up.
    int stallTimeoutSeconds = 45;
    // Whether the computer has a network connection (unset: any interface that is up and not
    // a loopback one). An address on this computer is fetched either way.
    std::function<bool()> online;
    // The pause before a further attempt, in milliseconds (unset: a thread sleeps, the main
    // stack lets the event loop run).
    std::function<void(int ms)> pause;
    // Whether the caller's wait has to end now (its time is up, or it was stopped; unset:
    // never). Looked at while an attempt is under way and during the pause: the attempt is
    // given up (a transport failure, "Aborted") and no further one is made.
    std::function<bool()> ended;
    // Told the address of each request about to be sent: every attempt and every redirect
    // followed (after the network check, which sends nothing when it fails).
    std::function<void(const QString &address)> onAttempt;
};

// The page at the address, or an "Error: " line.
QByteArray GetHTMLFromURL(const QString &address, int retries, const Options &options = {});

// Whether a reply of GetHTMLFromURL is a failure text.
bool isError(const QByteArray &reply);

// The number an attempt's transport failure is reported with (0 for none, -1 a time-out).
int errorCode(int transportError);

} // namespace PageFetch
