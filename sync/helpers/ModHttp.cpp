#include "sync/helpers/ModHttp.h"

#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/core/Utf8.h"
#include "framework/net/Encoding.h"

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

bool anyCredentialField(const fw::Dictionary &fields)
{
    for (qsizetype i = 0; i < fields.count(); ++i)
        if (isCredentialField(fields.key(i).toText()))
            return true;
    return false;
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

HttpResponse modHttp::exchange(HttpRequest request, qint64 limit)
{
    const int timeout = std::max(1, m_settings.timeoutSeconds);
    request.connectTimeoutSeconds = timeout;
    request.stallTimeoutSeconds = timeout;
    request.totalTimeoutSeconds = std::max(timeout, m_settings.deadlineSeconds);
    request.maxBodyBytes = limit >= 0 ? limit : std::max<qint64>(0, m_settings.maxAnswerBytes);
    m_client.setCaFile(m_settings.caFile);
    return m_client.sendAndWait(request);
}

QString modHttp::formPost(const fw::Dictionary &fields, const QString &url, const QByteArray &bearer, bool credential,
                          HttpResponse *outcome)
{
    HttpRequest request = HttpRequest::formPost(url.trimmed(), fw::net::formEncode(toFields(fields)));
    request.carriesCredential = credential || anyCredentialField(fields);
    if (!bearer.isEmpty())
        request.setHeader("Authorization", bearer);
    const HttpResponse response = exchange(request);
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
    return formPost(fields, url, "Bearer " + fw::trim(token).toUtf8(), true, outcome);
}

LinkPages readLinkPages(const QString &linkValues)
{
    LinkPages pages;
    const QStringList entries = fw::split(linkValues, QStringLiteral(","));
    pages.entries = static_cast<int>(entries.size());
    for (const QString &entry : entries) {
        const int question = fw::inStr(entry, QStringLiteral("?"));
        const int amp = fw::inStr(entry, QStringLiteral("&"));
        // page: after the first "?" up to and including the first "&"
        const QString pagePart = amp > question ? fw::mid(entry, question + 1, amp - question)
                                                : fw::mid(entry, question + 1);
        const QStringList pageBits = fw::split(pagePart, QStringLiteral("="));
        if (pageBits.size() >= 2) {
            const double n = fw::val(pageBits[1]);
            if (n > pages.pageCount)
                pages.pageCount = n;
        } else {
            pages.pageCount = 1;
        }
        // size: after the first "&" up to the first ">"
        const QString rest = fw::mid(entry, amp + 1);
        const int close = fw::inStr(rest, QStringLiteral(">"));
        const QString sizePart = close > 0 ? fw::left(rest, close - 1) : rest;
        const QStringList sizeBits = fw::split(sizePart, QStringLiteral("="));
        if (sizeBits.size() >= 2) {
            const double n = fw::val(sizeBits[1]);
            if (n > pages.pageSize)
                pages.pageSize = n;
        } else {
            pages.pageSize = 10;
        }
    }
    return pages;
}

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
    const HttpResponse first = exchange(request);
    report(outcome, first);
    const QString body = QString::fromUtf8(first.body);
    // Paging is for the secure socket only, chosen by the URL's first five characters as
    // given: a blank before "https" leaves four letters, and such a call is not paged.
    const bool tls = fw::equals(fw::trim(fw::left(url, 5)), QStringLiteral("HTTPS"));
    if (!tls || !first.completed())
        return body;
    QStringList linkValues;
    for (const QByteArray &v : first.headerValues("link"))
        linkValues << fw::fromUtf8(v);
    const LinkPages pages = readLinkPages(linkValues.join(u','));
    if (pages.entries < 2 || pages.pageCount < 2)
        return body;
    if (pages.pageCount > maxPages) {
        if (outcome) {
            outcome->error = fw::net::TransportError::Other;
            outcome->errorText = QStringLiteral("The answer names more than %1 pages.").arg(maxPages);
        }
        return QString();
    }
    const int count = fw::toIntSaturated<int>(pages.pageCount); // at most maxPages here
    const QString size = fw::str(pages.pageSize);
    qint64 left = std::max<qint64>(0, m_settings.maxAnswerBytes);
    for (int page = 1; page <= count; ++page) {
        if (m_settings.pageStatus)
            m_settings.pageStatus(QStringLiteral("getting: page %1 of %2").arg(page).arg(count));
        HttpRequest pageRequest = request;
        pageRequest.url = fw::trim(request.url + QStringLiteral("?page=") + QString::number(page)
                                   + QStringLiteral("&per_page=") + size);
        const HttpResponse answer = exchange(pageRequest, left);
        if (answer.error == fw::net::TransportError::TooLarge) {
            report(outcome, answer);
            pagedData.clear();
            return QString();
        }
        left -= answer.body.size();
        if (!answer.completed() && outcome && outcome->error == fw::net::TransportError::None) {
            report(outcome, answer); // the first failed page
        }
        const QString text = QString::fromUtf8(answer.body);
        if (!fw::trim(text).isEmpty())
            pagedData.append(text);
    }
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
    const HttpResponse response = exchange(request);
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
