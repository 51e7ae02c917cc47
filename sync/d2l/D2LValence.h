// The Desire2Learn Valence client (D2LValence::SDK), shared by Pontivo and PontivoAdmin.
//
// Valence's ID-key scheme: every API address carries the application's ID (x_a), the user's
// ID (x_b), a time stamp (x_t) and two signatures of "METHOD&path-in-small-letters&stamp":
// x_c under the application key and x_d under the user key, each HMAC-SHA-256 in Base64url
// without padding (HashBase64). The stamp is the current clock (fw::Clock, as Unix seconds)
// plus timeSkew, the difference the server reported in its last "Timestamp out of range"
// answer; APICall signs afresh and sends again after such an answer, numRetry times.
//
// The routes (GetVersions ... GetGradeObject) build their paths, send one signed request
// and return the answer unparsed: the body whatever the status, with the status and any
// transport failure beside it (Answer). An answer's text is "" when nothing came and "Too
// many clock skew errors" when the repetitions ran out.
//
// LPVersion and LEVersion are the version segments of the "lp" and "le" routes: "1.0" until
// the caller has asked the server's versions (GetVersions) and chosen, per product, the
// highest it offers that this client's requests are known to fit (chooseVersion); servers
// retire old versions and answer 404 to routes under them.
//
// With a rate limiter, a 429 answer (the application's bucket is empty) is waited out as its
// Retry-After asks and the request signed and sent again, within the limiter's bounds; an
// answer given up on keeps its status and says why in rateLimitNote.
//
// The application ID and key are settings (Config.xml or the installation's file), never
// constants here. Called from a fw::Thread, a request parks that thread; on the main stack it
// waits in a nested event loop.
#pragma once

#include "sync/helpers/RateLimit.h"

#include "framework/net/HttpClient.h"

#include <QList>
#include <QPair>
#include <QString>

#include <QMap>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace D2LValence {

// Query parameters, sent in this order after the signing parameters.
using Parameters = QList<QPair<QString, QString>>;

struct Answer
{
    QString text;  // the body as text; "" when nothing came
    int status = 0; // the HTTP status; 0 when no answer came (or the clock-skew words)
    fw::net::TransportError error = fw::net::TransportError::None;
    // Why the rate limiter gave the request up ("" when it did not): the server's limit did
    // not lift, or the request was not sent since it had not.
    QString rateLimitNote;
    QString unreadableCaFile; // the trusted CA file that could not be read (see fw::net::HttpResponse)
    // A completed exchange with a 2xx status.
    bool ok() const { return error == fw::net::TransportError::None && status >= 200 && status < 300; }
    operator QString() const { return text; } // a copy: never a reference into a temporary answer
};

// What the routes that sign with the current login and act on the chosen course read.
struct CurrentLogin
{
    QString userId;
    QString userKey;
    QString courseId; // the chosen course's org unit id, as stored
};

class SDK
{
public:
    static const QString tooManySkewErrors; // "Too many clock skew errors"
    // What either program says when the server's versions answer (GetVersions) cannot be read,
    // and when it offers none of the versions this client fits; no route is then sent under a
    // version of the program's own guess.
    static constexpr QStringView versionsUnreadable = u"The Desire2Learn server's API versions could not be read.";
    static constexpr QStringView noVersionFits =
        u"The Desire2Learn server offers none of the API versions this program can use.";

    // ---- the server and the application (set up per login) ----
    QString host;
    qint32 Port = 0;
    QString scheme;
    QString appKey;
    QString appID;
    qint64 timeSkew = 0;
    qint32 numRetry = 3;
    QString LEVersion = QStringLiteral("1.0");
    QString LPVersion = QStringLiteral("1.0");

    // ---- this system's settings ----
    int connectionTimeOutSeconds = 30;   // no byte moving for this long ends a request
    QString caFile;                       // trust only this CA (tests, the simulator)
    qint64 maxAnswerBytes = 32 * 1024 * 1024;
    std::function<qint64()> unixSeconds;  // null: fw::unixSecondsNow()
    std::function<CurrentLogin()> current; // null: an empty login
    pontivo::RateLimiter *rateLimiter = nullptr; // null: a throttled answer is the answer

    // Sets scheme, host and Port from a course system's address: "https" (any case) gives
    // https and 443, anything else http and 80; an explicit port is kept; the host is the
    // address's host name, nothing cut out of it. An address without "://" is taken as http.
    void setServer(const QString &address);
    // scheme "://" host ":" Port (the port always written).
    QString serverAddress() const;

    // The login address for the browser: the server's sign-in page with x_a, x_b (the
    // target signed with the application key) and x_target (the target, percent-encoded).
    QString CreateURLForAuthentication(const QString &target) const;

    // ---- routes ----
    Answer GetVersions();
    // The same, signed with a login: the server answers it for anyone, a signed login included.
    Answer GetVersions(const QString &userId, const QString &userKey);
    Answer MyEnrollments(const QString &userId, const QString &userKey, const Parameters &parameters = {});
    Answer ClassList(const QString &orgUnitId, const QString &userId, const QString &userKey);
    Answer GetRoles(const QString &userId, const QString &userKey);
    Answer OrganizationInfo(const QString &userId, const QString &userKey);
    Answer WhoAmI(const QString &userId, const QString &userKey);
    Answer GetOUTypes(const QString &userId, const QString &userKey);
    Answer GetSemesterOUType(const QString &userId, const QString &userKey);
    Answer GetDepartmentOUType(const QString &userId, const QString &userKey);
    Answer GetGradeObjects();
    Answer AddGradeObject(const QString &body, const QString &orgUnitId, const QString &userId, const QString &userKey);
    Answer GetGradeValue(const QString &orgUnitId, const QString &gradeObjectId, const QString &studentId,
                         const QString &userId, const QString &userKey);
    Answer SetGradeValue(const QString &orgUnitId, const QString &gradeObjectId, const QString &studentId,
                         const QString &body, const QString &userId, const QString &userKey);
    Answer getRole(const QString &lookedUpUserId, const QString &userId, const QString &userKey);
    Answer getUserInfo(const QString &orgUnitId, const QString &lookedUpUserId, const QString &userId,
                       const QString &userKey);
    Answer getAllAssignments(const QString &orgUnitId, const QString &studentId);
    Answer GetGradeCategory();
    Answer GetGradeValues(const QString &studentId);
    Answer SetGradeMaxPoints(const QString &gradeObjectId, const QString &body);
    // One grade object of the chosen course (GET ".../grades/<id>"), signed with the login.
    Answer GetGradeObject(const QString &gradeObjectId);

    // ---- API versions ----
    // The versions of a product ("lp", "le") whose routes, as this client sends and reads them,
    // are known to fit: 1.0 up to the highest named here, lowest first.
    static QStringList knownVersions(const QString &product);
    // The highest of the offered versions that is known to fit; "" when none is.
    static QString chooseVersion(const QString &product, const QStringList &offered);
    // The versions an answer of GetVersions offers (a JSON array of {"ProductCode",
    // "LatestVersion", "SupportedVersions"}), by product code in small letters; nullopt when
    // the text is not such an answer.
    static std::optional<QMap<QString, QStringList>> offeredVersions(const QString &answer);

    // ---- signing (public for the tests and the simulator's verifier) ----
    // HMAC-SHA-256 of message under key (UTF-8 bytes), Base64url without padding: 43 characters.
    static QString HashBase64(const QString &key, const QString &message);
    // The signed address of one request, stamped with GetAdjustedTime().
    QString CreateAuthenticatedURL(const QString &method, const QString &path, const Parameters &parameters,
                                   const QString &userId, const QString &userKey);
    qint64 GetAdjustedTime() const;
    // True for a clock-skew answer ("Timestamp out of range" and the server's time on lines of
    // their own, any case); timeSkew then becomes the server's time less the local time.
    bool SkewDetected(const QString &answer);

    // The signed request, repeated after clock-skew answers.
    Answer APICall(const QString &method, const QString &path, const Parameters &parameters, const QString &body,
                   const QString &userId, const QString &userKey);

    // How many requests the last APICall sent (tests, the bench).
    int requestsSent() const { return m_sent; }

private:
    qint64 localSeconds() const;
    CurrentLogin login() const;
    QString le(const QString &rest) const;
    QString lp(const QString &rest) const;

    fw::net::HttpClient m_client;
    int intAttempt = 0;
    int m_sent = 0;
};

// The first name from the words of a display name: the first word, or with four words or
// more the first two joined by a blank; apostrophes removed.
QString getFirstName(const QStringList &words);

} // namespace D2LValence
