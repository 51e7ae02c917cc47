#include "sync/helpers/ModHttp.h"

#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/core/Utf8.h"
#include "framework/net/Encoding.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace pontivo {

using fw::net::HttpRequest;
using fw::net::HttpResponse;

namespace {

fw::net::FormFields toFields(const fw::Dictionary &fields)
{
    fw::net::FormFields out;
    for (qsizetype i = 0; i < fields.count(); ++i)
        out.append({fields.key(i).toText(), fields.valueAt(i).toText()});
    return out;
}

void report(HttpResponse *outcome, const HttpResponse &response)
{
    if (outcome) {
        *outcome = response;
        outcome->body.clear();
    }
}

} // namespace

bool isCredentialField(const QString &name)
{
    return fw::net::isCredentialName(name);
}

modHttp::modHttp(HttpSettings settings) : m_settings(std::move(settings)) {}

HttpResponse modHttp::exchange(HttpRequest request, qint64 limit, const ThrottleRule *rule)
{
    const int timeout = std::max(1, m_settings.timeoutSeconds);
    request.connectTimeoutSeconds = timeout;
    request.stallTimeoutSeconds = timeout;
    request.totalTimeoutSeconds = std::max(timeout, m_settings.deadlineSeconds);
    request.maxBodyBytes = limit >= 0 ? limit : std::max<qint64>(0, m_settings.maxAnswerBytes);
    m_client.setCaFile(m_settings.caFile);
    if (!rule)
        return m_client.sendAndWait(request);
    return m_limiter.send(*rule, [&] { return m_client.sendAndWait(request); });
}

QString modHttp::formPost(const fw::Dictionary &fields, const QString &url, const QByteArray &bearer, bool credential,
                          HttpResponse *outcome, const ThrottleRule *rule)
{
    return formPost(toFields(fields), url, bearer, credential, outcome, rule);
}

QString modHttp::formPost(const fw::net::FormFields &fields, const QString &url, const QByteArray &bearer, bool credential,
                          HttpResponse *outcome, const ThrottleRule *rule)
{
    HttpRequest request = HttpRequest::formPost(url.trimmed(), fw::net::formEncode(fields));
    request.carriesCredential = credential
        || std::any_of(fields.cbegin(), fields.cend(), [](const fw::net::FormField &f) { return isCredentialField(f.first); });
    if (!bearer.isEmpty())
        request.setHeader("Authorization", bearer);
    const HttpResponse response = exchange(request, -1, rule);
    report(outcome, response);
    return QString::fromUtf8(response.body);
}

QString modHttp::putData(const QString &login, const QString &password, const QString &url, const QString &xml,
                         bool asGet, HttpResponse *outcome)
{
    fw::Dictionary fields;
    fields.setValue("_login", fw::trim(login));
    fields.setValue("_password", password);
    fields.setValue("_method", asGet ? "GET" : "POST");
    if (!fw::trim(xml).isEmpty())
        fields.setValue("_xml", fw::trim(xml));
    return formPost(fields, url, {}, true, outcome);
}

QString modHttp::putData(const fw::Dictionary &fields, const QString &url, HttpResponse *outcome)
{
    return formPost(fields, url, {}, false, outcome);
}

QString modHttp::putData_Canvas(const fw::Dictionary &fields, const QString &url, const QString &token,
                                HttpResponse *outcome)
{
    return formPost(fields, url, "Bearer " + fw::trim(token).toUtf8(), true, outcome, &ThrottleRule::canvas());
}

QString modHttp::putData_Canvas(const fw::net::FormFields &fields, const QString &url, const QString &token,
                                HttpResponse *outcome)
{
    return formPost(fields, url, "Bearer " + fw::trim(token).toUtf8(), true, outcome, &ThrottleRule::canvas());
}

LinkRelations readLinkHeader(const QString &linkValues)
{
    // RFC 8288: <target>; param; param, <target>; ... The target is taken as given (Canvas
    // sends opaque page addresses); "rel" may be quoted and may name several relations.
    LinkRelations out;
    qsizetype i = 0;
    const qsizetype n = linkValues.size();
    while (i < n) {
        const qsizetype open = linkValues.indexOf(u'<', i);
        if (open < 0)
            break;
        const qsizetype close = linkValues.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        const QString target = linkValues.mid(open + 1, close - open - 1).trimmed();
        // The parameters run to the next "<" (targets hold no "<"); commas inside quotes stay.
        qsizetype stop = linkValues.indexOf(u'<', close + 1);
        if (stop < 0)
            stop = n;
        const QString params = linkValues.mid(close + 1, stop - close - 1);
        i = stop;
        ++out.entries;
        for (const QString &param : params.split(u';')) {
            const qsizetype eq = param.indexOf(u'=');
            if (eq < 0 || param.left(eq).trimmed().compare(QLatin1String("rel"), Qt::CaseInsensitive) != 0)
                continue;
            QString value = param.mid(eq + 1).trimmed();
            if (value.endsWith(u','))
                value.chop(1);
            value = value.trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            for (const QString &rel : value.split(u' ', Qt::SkipEmptyParts)) {
                if (rel.compare(QLatin1String("next"), Qt::CaseInsensitive) == 0 && out.next.isEmpty())
                    out.next = target;
                else if (rel.compare(QLatin1String("last"), Qt::CaseInsensitive) == 0 && out.last.isEmpty())
                    out.last = target;
            }
        }
    }
    return out;
}

namespace {

// Scheme, host and port alike (the host case-blind, a missing port as the scheme's own).
bool sameServer(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// The page number a "last" link gives in its "page" parameter; 0 when it gives none (an
// opaque or bookmark link).
int lastPageNumber(const QString &last)
{
    if (last.isEmpty())
        return 0;
    bool ok = false;
    const int page = QUrlQuery(QUrl(last)).queryItemValue(QStringLiteral("page")).toInt(&ok);
    return ok && page > 0 ? page : 0;
}

QString linkHeaderOf(const HttpResponse &answer)
{
    QStringList values;
    for (const QByteArray &v : answer.headerValues("link"))
        values << fw::fromUtf8(v);
    return values.join(u',');
}

} // namespace

QString modHttp::getHttpRequest_Canvas(const fw::Dictionary &headers, const QString &url, HttpResponse *outcome)
{
    pagedData.clear();
    HttpRequest request;
    request.url = url.trimmed();
    for (qsizetype i = 0; i < headers.count(); ++i) {
        const QString name = headers.key(i).toText();
        request.setHeader(name.toUtf8(), fw::trim(headers.valueAt(i).toText()).toUtf8());
        if (isCredentialField(name) || fw::equals(name, QStringLiteral("Authorization")))
            request.carriesCredential = true;
    }
    const HttpResponse first = exchange(request, -1, &ThrottleRule::canvas());
    report(outcome, first);
    const QString body = QString::fromUtf8(first.body);
    // Paging is for the secure socket only, chosen by the URL's first five characters as
    // given: a blank before "https" leaves four letters, and such a call is not paged.
    const bool tls = fw::equals(fw::trim(fw::left(url, 5)), QStringLiteral("HTTPS"));
    if (!tls || !first.succeeded())
        return body;
    LinkRelations links = readLinkHeader(linkHeaderOf(first));
    if (links.next.isEmpty())
        return body;

    // Every further page is the one the last answer names as "next", followed as given until
    // an answer names none: page numbers are not rebuilt, since servers may page by opaque
    // bookmarks and may leave out the last page.
    const auto fail = [&](const QString &why) {
        if (outcome) {
            outcome->error = fw::net::TransportError::Other;
            outcome->errorText = why;
        }
        pagedData.clear();
        return QString();
    };
    const QUrl origin(request.url);
    const int count = lastPageNumber(links.last);
    QSet<QString> asked{origin.toString(QUrl::FullyEncoded)};
    QStringList pages;
    if (!fw::trim(body).isEmpty())
        pages.append(body);
    qint64 left = std::max<qint64>(0, m_settings.maxAnswerBytes) - first.body.size();
    for (int page = 2; !links.next.isEmpty(); ++page) {
        if (page > maxPages)
            return fail(QStringLiteral("The answer names more than %1 pages.").arg(maxPages));
        const QUrl target = origin.resolved(QUrl(links.next));
        if (!target.isValid() || !sameServer(origin, target))
            return fail(QStringLiteral("The next page of the answer is on another server."));
        const QString address = target.toString(QUrl::FullyEncoded);
        if (asked.contains(address))
            return fail(QStringLiteral("The pages of the answer lead back to a page already read."));
        asked.insert(address);
        if (m_settings.pageStatus)
            m_settings.pageStatus(count >= page ? QStringLiteral("getting: page %1 of %2").arg(page).arg(count)
                                                : QStringLiteral("getting: page %1").arg(page));
        HttpRequest pageRequest = request;
        pageRequest.url = address;
        const HttpResponse answer = exchange(pageRequest, std::max<qint64>(0, left), &ThrottleRule::canvas());
        if (!answer.succeeded()) {
            // A page that did not come leaves the list incomplete: nothing of it is handed on.
            report(outcome, answer);
            pagedData.clear();
            return QString();
        }
        left -= answer.body.size();
        const QString text = QString::fromUtf8(answer.body);
        if (!fw::trim(text).isEmpty())
            pages.append(text);
        links = readLinkHeader(linkHeaderOf(answer));
    }
    pagedData = pages;
    return pagedData.isEmpty() ? QString() : QStringLiteral("paged");
}

QString modHttp::putData_Canvas_postGrade(const fw::Dictionary &fields, const QString &url, const QString &token,
                                          HttpResponse *outcome)
{
    HttpRequest request;
    request.method = "PUT";
    request.url = fw::trim(url);
    request.setHeader("Authorization", "Bearer " + fw::trim(token).toUtf8());
    request.setHeader("Host", getHostName(request.url).toUtf8());
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = fw::net::formEncode(toFields(fields));
    request.hasBody = true;
    request.declaredSize = request.body.size();
    request.freshConnection = true;
    request.carriesCredential = true;
    const HttpResponse response = exchange(request, -1, &ThrottleRule::canvas());
    report(outcome, response);
    return QString::fromUtf8(response.body);
}

QString getHostName(const QString &url)
{
    QString rest = fw::replaceAll(url, QStringLiteral("https://"), QString());
    rest = fw::replaceAll(rest, QStringLiteral("http://"), QString());
    const int slash = fw::inStr(rest, QStringLiteral("/"));
    if (slash > 0)
        rest = fw::left(rest, slash - 1);
    return fw::trim(rest);
}

bool startsWith(const QString &text, const QString &prefix)
{
    if (prefix.isEmpty())
        return true;
    if (text.size() < prefix.size())
        return false;
    return fw::equals(text.left(prefix.size()), prefix);
}

} // namespace pontivo
