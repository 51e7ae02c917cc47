#include "sync/d2l/D2LValence.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Clock.h"
#include "framework/crypto/Digest.h"
#include "framework/net/Encoding.h"
#include "framework/rt/Thread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace D2LValence {

using fw::net::HttpRequest;
using fw::net::HttpResponse;

const QString SDK::tooManySkewErrors = QStringLiteral("Too many clock skew errors");

namespace {

QString enc(const QString &value) { return QString::fromLatin1(fw::net::urlEncode(value)); }

} // namespace

void SDK::setServer(const QString &address)
{
    QString text = address.trimmed();
    const bool secure = text.left(5).trimmed().compare(QLatin1String("HTTPS"), Qt::CaseInsensitive) == 0;
    scheme = secure ? QStringLiteral("https") : QStringLiteral("http");
    Port = secure ? 443 : 80;
    if (!text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    host = url.host();
    if (url.port() > 0)
        Port = url.port();
}

QString SDK::serverAddress() const
{
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return scheme + QStringLiteral("://") + h + QLatin1Char(':') + QString::number(Port);
}

QString SDK::CreateURLForAuthentication(const QString &target) const
{
    return serverAddress() + QStringLiteral("/d2l/auth/api/token?x_a=") + enc(appID) + QStringLiteral("&x_b=")
        + HashBase64(appKey, target) + QStringLiteral("&x_target=") + enc(target);
}

QString SDK::HashBase64(const QString &key, const QString &message)
{
    const QByteArray mac = fw::crypto::hmacSha256(key.toUtf8(), message.toUtf8());
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

qint64 SDK::localSeconds() const { return unixSeconds ? unixSeconds() : fw::unixSecondsNow(); }

qint64 SDK::GetAdjustedTime() const { return localSeconds() + timeSkew; }

QString SDK::CreateAuthenticatedURL(const QString &method, const QString &path, const Parameters &parameters,
                                    const QString &userId, const QString &userKey)
{
    const QString t = QString::number(GetAdjustedTime());
    const QString base = method.toUpper() + QLatin1Char('&') + path.toLower() + QLatin1Char('&') + t;
    // The IDs are of the Base64url alphabet, which encoding leaves as it is; anything else
    // cannot break out of its parameter.
    QString url = serverAddress() + path + QStringLiteral("?x_a=") + enc(appID) + QStringLiteral("&x_b=") + enc(userId)
        + QStringLiteral("&x_c=") + HashBase64(appKey, base) + QStringLiteral("&x_d=") + HashBase64(userKey, base)
        + QStringLiteral("&x_t=") + t;
    for (const auto &p : parameters)
        url += QLatin1Char('&') + p.first + QLatin1Char('=') + enc(p.second);
    return url;
}

bool SDK::SkewDetected(const QString &answer)
{
    static const QRegularExpression skew(
        QStringLiteral("^\\s*Timestamp out of range\\s*(\\d+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    if (answer.size() > 4096)
        return false;
    const QRegularExpressionMatch m = skew.match(answer);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qint64 server = m.captured(1).toLongLong(&ok);
    if (!ok || m.captured(1).size() > 15)
        return false;
    timeSkew = server - localSeconds();
    return true;
}

Answer SDK::APICall(const QString &method, const QString &path, const Parameters &parameters, const QString &body,
                    const QString &userId, const QString &userKey)
{
    intAttempt = 0;
    m_sent = 0;
    m_client.setCaFile(caFile);
    const int timeout = connectionTimeOutSeconds > 0 ? connectionTimeOutSeconds : 30;
    while (intAttempt <= numRetry) {
        // Signed afresh for each sending: a repetition after a wait carries the time it is sent.
        const auto sendOnce = [&] {
            HttpRequest request;
            request.method = method.toUtf8();
            request.url = CreateAuthenticatedURL(method, path, parameters, userId, userKey);
            request.carriesCredential = true;
            request.connectTimeoutSeconds = timeout;
            request.stallTimeoutSeconds = timeout;
            request.totalTimeoutSeconds = std::max(120, timeout * 4);
            request.maxBodyBytes = maxAnswerBytes;
            request.maxRedirects = 0;
            if (!body.isEmpty()) {
                request.body = body.toUtf8();
                request.hasBody = true;
                request.setHeader("Content-Type", "application/json");
            }
            ++m_sent;
            return m_client.sendAndWait(request);
        };
        const HttpResponse response =
            rateLimiter ? rateLimiter->send(pontivo::ThrottleRule::desire2Learn(), sendOnce) : sendOnce();
        Answer answer;
        answer.text = QString::fromUtf8(response.body);
        answer.status = response.status;
        answer.error = response.error;
        answer.unreadableCaFile = response.unreadableCaFile;
        answer.rateLimitNote = pontivo::RateLimiter::rateLimitNote(response);
        if (!SkewDetected(answer.text))
            return answer;
        ++intAttempt;
        fw::yield();
    }
    return Answer{tooManySkewErrors, 0, fw::net::TransportError::None, {}, {}};
}

// ---- routes ----

CurrentLogin SDK::login() const { return current ? current() : CurrentLogin{}; }

QString SDK::le(const QString &rest) const { return QStringLiteral("/d2l/api/le/") + LEVersion + rest; }
QString SDK::lp(const QString &rest) const { return QStringLiteral("/d2l/api/lp/") + LPVersion + rest; }

Answer SDK::GetVersions()
{
    return APICall(QStringLiteral("GET"), QStringLiteral("/d2l/api/versions/"), {}, {}, QString(), QStringLiteral(" "));
}

Answer SDK::GetVersions(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), QStringLiteral("/d2l/api/versions/"), {}, {}, userId, userKey);
}

Answer SDK::MyEnrollments(const QString &userId, const QString &userKey, const Parameters &parameters)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/enrollments/myenrollments/")), parameters, {}, userId, userKey);
}

Answer SDK::ClassList(const QString &orgUnitId, const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), le(QLatin1Char('/') + orgUnitId + QStringLiteral("/classlist/")), {}, {}, userId, userKey);
}

Answer SDK::GetRoles(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/roles/")), {}, {}, userId, userKey);
}

Answer SDK::OrganizationInfo(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/organization/info")), {}, {}, userId, userKey);
}

Answer SDK::WhoAmI(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/users/whoami")), {}, {}, userId, userKey);
}

Answer SDK::GetOUTypes(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/outypes/")), {}, {}, userId, userKey);
}

Answer SDK::GetSemesterOUType(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/outypes/semester")), {}, {}, userId, userKey);
}

Answer SDK::GetDepartmentOUType(const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/outypes/department")), {}, {}, userId, userKey);
}

Answer SDK::GetGradeObjects()
{
    const CurrentLogin c = login();
    return APICall(QStringLiteral("GET"), le(QLatin1Char('/') + c.courseId + QStringLiteral("/grades/")), {}, {}, c.userId, c.userKey);
}

Answer SDK::AddGradeObject(const QString &body, const QString &orgUnitId, const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("POST"), le(QLatin1Char('/') + orgUnitId + QStringLiteral("/grades/")), {}, body, userId, userKey);
}

Answer SDK::GetGradeValue(const QString &orgUnitId, const QString &gradeObjectId, const QString &studentId,
                          const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"),
                   le(QLatin1Char('/') + orgUnitId + QStringLiteral("/grades/") + gradeObjectId + QStringLiteral("/values/") + studentId),
                   {}, {}, userId, userKey);
}

Answer SDK::SetGradeValue(const QString &orgUnitId, const QString &gradeObjectId, const QString &studentId,
                          const QString &body, const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("PUT"),
                   le(QLatin1Char('/') + orgUnitId + QStringLiteral("/grades/") + gradeObjectId + QStringLiteral("/values/") + studentId),
                   {}, body, userId, userKey);
}

Answer SDK::getRole(const QString &lookedUpUserId, const QString &userId, const QString &userKey)
{
    return APICall(QStringLiteral("GET"), lp(QStringLiteral("/users/") + lookedUpUserId.trimmed()), {}, {}, userId, userKey);
}

Answer SDK::getUserInfo(const QString &orgUnitId, const QString &lookedUpUserId, const QString &userId,
                        const QString &userKey)
{
    return APICall(QStringLiteral("GET"),
                   lp(QStringLiteral("/enrollments/orgUnits/") + orgUnitId + QStringLiteral("/users/") + lookedUpUserId), {}, {},
                   userId, userKey);
}

Answer SDK::getAllAssignments(const QString &orgUnitId, const QString &studentId)
{
    const CurrentLogin c = login();
    return APICall(QStringLiteral("GET"), le(QLatin1Char('/') + orgUnitId + QStringLiteral("/grades/values/") + studentId), {}, {},
                   c.userId, c.userKey);
}

Answer SDK::GetGradeCategory() { return GetGradeObjects(); }

Answer SDK::GetGradeValues(const QString &studentId)
{
    const CurrentLogin c = login();
    return APICall(QStringLiteral("GET"),
                   le(QLatin1Char('/') + c.courseId + QStringLiteral("/grades/values/") + studentId + QLatin1Char('/')), {}, {},
                   c.userId, c.userKey);
}

Answer SDK::SetGradeMaxPoints(const QString &gradeObjectId, const QString &body)
{
    const CurrentLogin c = login();
    return APICall(QStringLiteral("PUT"), le(QLatin1Char('/') + c.courseId.trimmed() + QStringLiteral("/grades/") + gradeObjectId),
                   {}, body, c.userId, c.userKey);
}

Answer SDK::GetGradeObject(const QString &gradeObjectId)
{
    const CurrentLogin c = login();
    return APICall(QStringLiteral("GET"), le(QLatin1Char('/') + c.courseId.trimmed() + QStringLiteral("/grades/") + gradeObjectId),
                   {}, {}, c.userId, c.userKey);
}

// ---- API versions ----

namespace {

// "1.23" as (1, 23); (-1, -1) for anything else.
std::pair<int, int> versionParts(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})\\.([0-9]{1,4})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

} // namespace

QStringList SDK::knownVersions(const QString &product)
{
    // The course-system table says up to which version of each product the routes this
    // client uses and the members it reads keep their form.
    QStringList out;
    const CourseSystems::System *row = CourseSystems::forFamily(CourseSystems::Family::D2L);
    if (!row)
        return out;
    for (const CourseSystems::ApiVersions &v : row->versions) {
        if (!v.product || product.compare(QLatin1String(v.product), Qt::CaseInsensitive) != 0)
            continue;
        for (int minor = 0; minor <= v.highestMinor; ++minor)
            out << QStringLiteral("%1.%2").arg(v.major).arg(minor);
    }
    return out;
}

QString SDK::chooseVersion(const QString &product, const QStringList &offered)
{
    const QStringList known = knownVersions(product);
    QString best;
    std::pair<int, int> bestParts{-1, -1};
    for (const QString &v : offered) {
        const auto parts = versionParts(v);
        if (parts.first < 0)
            continue;
        const QString normal = QStringLiteral("%1.%2").arg(parts.first).arg(parts.second);
        if (known.contains(normal) && parts > bestParts) {
            best = normal;
            bestParts = parts;
        }
    }
    return best;
}

std::optional<QMap<QString, QStringList>> SDK::offeredVersions(const QString &answer)
{
    if (answer.size() > 1024 * 1024)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QMap<QString, QStringList> offered;
    for (const QJsonValue &entry : doc.array()) {
        const QJsonObject product = entry.toObject();
        const QString code = product.value(QLatin1String("ProductCode")).toString().trimmed().toLower();
        QStringList versions;
        for (const QJsonValue &v : product.value(QLatin1String("SupportedVersions")).toArray())
            if (v.isString())
                versions << v.toString().trimmed();
        if (versions.isEmpty() && product.value(QLatin1String("LatestVersion")).isString())
            versions << product.value(QLatin1String("LatestVersion")).toString().trimmed();
        if (!code.isEmpty())
            offered[code] += versions;
    }
    return offered;
}

QString getFirstName(const QStringList &words)
{
    QString first;
    if (words.size() >= 4)
        first = words.at(0).trimmed() + QLatin1Char(' ') + words.at(1).trimmed();
    else if (!words.isEmpty())
        first = words.at(0);
    return first.remove(QLatin1Char('\''));
}

} // namespace D2LValence
