// The sync program's HTTP helpers (modHttp): form posts to the course systems' integration
// services, Canvas GETs with paging by the Link header, POSTs and the grade PUT.
//
// Every call returns the answer body as text, as the course-system code expects, and gives
// the exchange's outcome beside it (transport error, status, headers) through `outcome`:
// a blank body means "nothing came back" unless the outcome is a completed 2xx exchange.
// Requests run through fw::net::HttpClient and wait in a nested event loop; TLS is always
// verified. A request that carries a credential (a password, key or token) goes over https
// only (loopback hosts excepted, for tests); over plain http it fails before anything is
// sent. Nothing here logs or shows a request, a header, a body or an answer.
//
// The Canvas calls (putData_Canvas, getHttpRequest_Canvas with each of its pages,
// putData_Canvas_postGrade) go through the rate limiter with Canvas's rule: a throttled
// answer is waited out and sent again within the limiter's bounds, and one given up on comes
// back as the refusal with RateLimiter::rateLimitNote saying why.
#pragma once

#include "sync/helpers/RateLimit.h"

#include "framework/core/Dictionary.h"
#include "framework/net/Encoding.h"
#include "framework/net/HttpClient.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pontivo {

struct HttpSettings
{
    int timeoutSeconds = 30;                    // the connection time-out (never below 1)
    // The most one call may take in all (never below the connection time-out): a course
    // system that keeps an answer alive by dripping it ends as timed out all the same.
    int deadlineSeconds = 600;
    // The most answer bytes one call keeps, its pages together (a roster or course list of a
    // large institution fits many times over); past it the call ends as TooLarge.
    qint64 maxAnswerBytes = 64 * 1024 * 1024;
    QString caFile;                             // trust only this CA (tests); empty: the system's
    std::function<void(const QString &)> pageStatus; // "getting: page i of n" while paging
};

class modHttp
{
public:
    // A paged answer of more pages than this ends the call with an error.
    static constexpr int maxPages = 10000;

    explicit modHttp(HttpSettings settings = {});

    HttpSettings &settings() { return m_settings; }
    // The limiter of this program's requests (the Desire2Learn client shares it).
    RateLimiter &rateLimiter() { return m_limiter; }

    // A form post of "_login", "_password", "_method" ("GET" when asGet, else "POST") and,
    // when the trimmed xml is not empty, "_xml".
    QString putData(const QString &login, const QString &password, const QString &url, const QString &xml,
                    bool asGet, fw::net::HttpResponse *outcome = nullptr);
    // A form post of the dictionary's fields, in its order.
    QString putData(const fw::Dictionary &fields, const QString &url, fw::net::HttpResponse *outcome = nullptr);
    // The same with "Authorization: Bearer <trimmed token>".
    QString putData_Canvas(const fw::Dictionary &fields, const QString &url, const QString &token,
                           fw::net::HttpResponse *outcome = nullptr);
    // The same with the fields as they go (a bulk write's thousands need no dictionary).
    QString putData_Canvas(const fw::net::FormFields &fields, const QString &url, const QString &token,
                           fw::net::HttpResponse *outcome = nullptr);
    // A GET with the headers given (values trimmed). Over https, when the answer's Link
    // header names a "next" page, that page is fetched, and so on, each page's "next" link
    // followed exactly as given until a page names none; every page (the first included)
    // that is not blank goes into pagedData in order and the result is "paged" ("" when every
    // page was blank). A next page on another scheme, host or port, a page asked for twice,
    // more than maxPages pages, or a page that does not come with a 2xx answer end the call
    // with "", an empty pagedData and that page's outcome. Over plain http there is no paging.
    // Pages past maxAnswerBytes in all end the call with TooLarge and "".
    QString getHttpRequest_Canvas(const fw::Dictionary &headers, const QString &url,
                                  fw::net::HttpResponse *outcome = nullptr);
    // A PUT of the form-encoded fields, with Authorization, Host and Content-Type headers,
    // the declared size of the body and a fresh connection.
    QString putData_Canvas_postGrade(const fw::Dictionary &fields, const QString &url, const QString &token,
                                     fw::net::HttpResponse *outcome = nullptr);

    // The bodies of the last paged GET, in page order.
    QStringList pagedData;

private:
    // limit: the body bytes this exchange may keep (-1: maxAnswerBytes); rule: the course
    // system's throttling, when its answers go through the limiter.
    fw::net::HttpResponse exchange(fw::net::HttpRequest request, qint64 limit = -1, const ThrottleRule *rule = nullptr);
    QString formPost(const fw::net::FormFields &fields, const QString &url, const QByteArray &bearer, bool credential,
                     fw::net::HttpResponse *outcome, const ThrottleRule *rule = nullptr);
    QString formPost(const fw::Dictionary &fields, const QString &url, const QByteArray &bearer, bool credential,
                     fw::net::HttpResponse *outcome, const ThrottleRule *rule = nullptr);

    HttpSettings m_settings;
    fw::net::HttpClient m_client;
    RateLimiter m_limiter;
};

// The host part of a URL (with its port): "https://" and "http://" removed anywhere, the text
// before the first "/", trimmed.
QString getHostName(const QString &url);
// True when the text begins with the prefix, case-blind; an empty prefix gives true.
bool startsWith(const QString &text, const QString &prefix);
// What a Link header's values say about paging: the first target whose "rel" names "next",
// and the first that names "last", each exactly as given ("" when none); entries counts the
// targets read.
struct LinkRelations
{
    QString next;
    QString last;
    int entries = 0;
};
LinkRelations readLinkHeader(const QString &linkValues);
// True when a form field of that name carries a credential (password, key, token, secret):
// fw::net::isCredentialName.
bool isCredentialField(const QString &name);

} // namespace pontivo
