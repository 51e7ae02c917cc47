#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/net/Encoding.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <algorithm>

namespace coursesim {

using testserver::RecordedRequest;
using testserver::Reply;

namespace {

const QByteArray bbRest = "webapps/mac-Vottle-bb_bb60/rest/";

QString sha1Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString b64(const QString &text)
{
    return QString::fromLatin1(fw::net::base64Encode(text.toUtf8()));
}

QString unb64(const QString &text)
{
    return QString::fromUtf8(fw::net::base64Decode(text.toLatin1()));
}

// Text for an element or a double-quoted attribute.
QString markupEscape(QString s)
{
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    return s;
}

// Text for an XML element or an attribute in either quote mark (the reports quote theirs
// with "'").
QString xmlEscape(const QString &s) { return markupEscape(s).replace(u'\'', QStringLiteral("&apos;")); }

bool same(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

Reply xmlReply(int status, const QByteArray &body, const QByteArray &type = "text/xml; charset=utf-8")
{
    Reply r = Reply::text(status, body);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(type)));
    return r;
}

Reply jsonReply(int status, const QJsonDocument &doc)
{
    Reply r = Reply::text(status, doc.toJson(QJsonDocument::Compact));
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return r;
}

QMap<QString, QString> formOf(const RecordedRequest &r)
{
    QMap<QString, QString> out;
    for (const auto &[name, value] : fw::net::formDecode(r.body))
        out.insert(name, value);
    return out;
}

// The SOAP request's method (local name) and its parameters by name.
struct SoapRequest
{
    QString method;
    QMap<QString, QString> parameters;
};

std::optional<SoapRequest> readSoapRequest(const QByteArray &body)
{
    SoapRequest out;
    QXmlStreamReader r(body);
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::DTD)
            return std::nullopt;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 3) {
                out.method = r.name().toString();
            } else if (depth == 4) {
                out.parameters.insert(r.name().toString(), r.readElementText(QXmlStreamReader::SkipChildElements));
                --depth;
            } else if (depth > 16) {
                return std::nullopt;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (r.hasError() || out.method.isEmpty())
        return std::nullopt;
    return out;
}

QByteArray soapAnswer(const QString &method, const QString &value)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><" + method.toUtf8() + "Response xmlns=\"" + CourseSystemSim::serviceNamespace().toUtf8() + "\"><"
        + method.toUtf8() + "Result>" + xmlEscape(value).toUtf8() + "</" + method.toUtf8() + "Result></" + method.toUtf8()
        + "Response></soap:Body></soap:Envelope>";
}

QByteArray soapFault(const QString &code, const QString &text)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
           "<faultcode>" + xmlEscape(code).toUtf8() + "</faultcode><faultstring>" + xmlEscape(text).toUtf8()
        + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

QString statusDocument(const QString &status, const QString &message)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result><STATUS>%1</STATUS><MESSAGE>%2</MESSAGE></Result>")
        .arg(xmlEscape(status), xmlEscape(message));
}

// The first value of a query parameter, names and values fully decoded ("user[id]" also as
// "user%5Bid%5D").
QString queryValue(const QByteArray &query, const QString &name)
{
    for (const auto &[key, value] : QUrlQuery(QString::fromLatin1(query)).queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value;
    return {};
}

QString urlDecodedSegment(const QByteArray &segment)
{
    return QUrl::fromPercentEncoding(segment);
}

// How a paged Canvas list names its pages: by number, with a "last" link (courses,
// assignments), or by opaque bookmark with no "last" link (enrolments, logins), as Canvas
// does for lists it does not count.
enum class Paging { Numbered, Bookmark };

QByteArray bookmarkOf(qsizetype offset)
{
    return "bookmark:" + QByteArray("[\"sim\"," + QByteArray::number(offset) + "]")
                             .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The offset a bookmark names; -1 when it is none of ours.
qsizetype offsetOfBookmark(const QString &page)
{
    if (!page.startsWith(QLatin1String("bookmark:")))
        return -1;
    const QByteArray json = QByteArray::fromBase64(page.mid(9).toLatin1(), QByteArray::Base64UrlEncoding);
    const QJsonArray a = QJsonDocument::fromJson(json).array();
    return a.size() == 2 && a[0] == QLatin1String("sim") && a[1].isDouble() ? qsizetype(a[1].toDouble()) : -1;
}

// The answer of a paged Canvas list: the page asked for (page, per_page), a Link header
// naming the current, next and first pages, and with numbered pages the last one. A page the
// list does not know (a number where bookmarks are used, a bookmark of another list) is a
// 400 with Canvas's error document.
// Canvas gives at most this many items a page, whatever per_page asks.
constexpr int canvasMaxPerPage = 100;

// pageSizeFault: a scripted page size (0: none), the server's largest page then.
Reply pagedJsonOf(qsizetype count, const std::function<QJsonValue(qsizetype)> &item, const QByteArray &query,
                  int pageSizeFault, const QByteArray &self, Paging paging = Paging::Numbered)
{
    const QUrlQuery q(QString::fromLatin1(query));
    int perPage = q.queryItemValue(QStringLiteral("per_page")).toInt();
    if (perPage <= 0)
        perPage = pageSizeFault > 0 ? pageSizeFault : 10;
    perPage = std::min(perPage, pageSizeFault > 0 ? pageSizeFault : canvasMaxPerPage);
    const QString asked = q.queryItemValue(QStringLiteral("page"));
    qsizetype offset = 0;
    if (paging == Paging::Numbered) {
        offset = qsizetype(std::max(1, asked.toInt()) - 1) * perPage;
    } else if (!asked.isEmpty() && asked != u"first") {
        offset = offsetOfBookmark(asked);
        if (offset < 0)
            return jsonReply(400, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "invalid page"}}}}}));
    }
    const int pages = std::max(1, int((count + perPage - 1) / perPage));
    QJsonArray list;
    for (qsizetype i = offset; i < count && i < offset + perPage; ++i)
        list.append(item(i));
    Reply reply = jsonReply(200, QJsonDocument(list));
    // Every other parameter of the request stays in the links, as Canvas keeps them.
    QByteArray kept;
    for (const auto &[name, value] : q.queryItems(QUrl::FullyEncoded))
        if (name != u"page" && name != u"per_page")
            kept += "&" + name.toLatin1() + "=" + value.toLatin1();
    const auto link = [&](const QByteArray &page, const char *rel) {
        return "<" + self + "?page=" + page + "&per_page=" + QByteArray::number(perPage) + kept + ">; rel=\"" + rel + "\"";
    };
    const bool more = offset + perPage < count;
    QList<QByteArray> links;
    if (paging == Paging::Numbered) {
        const int page = int(offset / perPage) + 1;
        links.append(link(QByteArray::number(page), "current"));
        if (more)
            links.append(link(QByteArray::number(page + 1), "next"));
        links.append(link("1", "first"));
        links.append(link(QByteArray::number(pages), "last"));
    } else {
        links.append(link(offset == 0 ? QByteArray("first") : bookmarkOf(offset), "current"));
        if (more)
            links.append(link(bookmarkOf(offset + perPage), "next"));
        links.append(link("first", "first"));
    }
    reply.headers.append(qMakePair(QByteArray("Link"), QByteArray(links.join(','))));
    return reply;
}

Reply pagedJson(const QJsonArray &all, const QByteArray &query, int pageSizeFault, const QByteArray &self,
                Paging paging = Paging::Numbered)
{
    return pagedJsonOf(all.size(), [&all](qsizetype i) { return all[i]; }, query, pageSizeFault, self, paging);
}

const QString successMarker = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><success/>");

// The sample's grading periods of every course: the first one's close date passed.
QList<coursesim::CanvasPeriod> samplePeriods()
{
    return {{31, QStringLiteral("Quarter 1"), true}, {32, QStringLiteral("Quarter 2"), false}};
}

// The dates of the sample's periods (the first, and the last), and the due dates that fall
// in them: the first period's for the students of an override there, the last one's for
// everyone else.
struct PeriodDates
{
    const char *start, *end, *closedAt, *openUntil, *due;
};
constexpr PeriodDates periodDates[] = {
    {"2025-08-25T06:00:00Z", "2025-10-18T05:59:59Z", "2025-10-25T05:59:59Z", "2099-10-25T05:59:59Z", "2025-10-10T05:59:00Z"},
    {"2025-10-18T06:00:00Z", "2025-12-20T06:59:59Z", "2026-01-10T06:59:59Z", "2099-01-10T06:59:59Z", "2025-12-12T06:59:00Z"},
};

} // namespace

// ---- the institution ----

Institution Institution::sample(int students, int items)
{
    Institution in;
    in.teachers = {
        {"BB91", "bbteacher", "bb-pass", "BBSSO-1", {}, {}, true, "Barbara Blake"},
        {"MOODLE", "mteacher", "m-pass", "MSSO-1", {}, {}, true, "Mona Moreau"},
        {"SAKAI", "steacher", "s-pass", "SSSO-1", {}, {}, true, "Sam Sauer"},
        {"CANVAS", "cteacher@example.edu", {}, "CKEY-1", "canvas-token-1", "T-1001", true, "Carla Cortez"},
        {"CANVAS", "cnoaccess@example.edu", {}, "CKEY-2", "canvas-token-2", "T-1002", false, "Chris Noaccess"},
        {"BB70", "bb7teacher", "bb7-pass", {}, {}, {}, true, "Bill Seven"},
        {"ANGEL7.2", "angteacher", "a-pass", {}, {}, {}, true, "Angela Angel"},
        {"WEBCTVISTA", "vistateacher", "v-pass", {}, {}, {}, true, "Victor Vista"},
        {"D2L", "d2lteacher", "d-pass", {}, {}, {}, true, "Dana Delgado", true, "SimUser0123456789abcde", "SimUserKey-_0123456789a"},
        // A teacher whose courses name their roles themselves ("Lead Instructor", "Lab Student").
        {"CANVAS", "ccustom@example.edu", {}, "CKEY-3", "canvas-token-3", "T-1003", true, "Casey Custom"},
        // The campus's administrators: their tokens are the shared ("universal") tokens.
        {"CANVAS", "admin@example.edu", {}, {}, "canvas-admin-token", "A-1", true, "Ada Admin", true, {}, {}, true, true, {1}},
        {"CANVAS", "auditor@example.edu", {}, {}, "canvas-auditor-token", "A-2", true, "Avery Auditor", true, {}, {}, true, false, {1}},
    };
    int next = 1001;
    // The courses added later come after the others, so that earlier course ids stay put.
    const auto later = [](const Teacher &t) { return t.canvasAdmin || t.login == u"ccustom@example.edu"; };
    for (const Teacher &t : std::as_const(in.teachers)) {
        if (later(t))
            continue;
        const QString tag = t.system;
        auto add = [&](const QString &name, const QString &code, bool published, const QString &second = {}) {
            Course c;
            c.system = t.system;
            c.id = QString::number(next++);
            c.name = name;
            c.code = code;
            c.published = published;
            c.secondTitle = second;
            c.teachers = {t.login};
            in.courses.append(c);
        };
        add(QStringLiteral("Biology & Ecology 101"), QStringLiteral("BIO&101-") + tag, true, QStringLiteral("Sec 1"));
        add(QStringLiteral("Chemistry \"Honors\" <Lab>"), QStringLiteral("CHEM-H-") + tag, true, QStringLiteral("Sec 2"));
        add(QStringLiteral("Économie générale"), QStringLiteral("ECO-") + tag, true, QStringLiteral("Sec 3"));
        add(QStringLiteral("Draft course (unpublished)"), QStringLiteral("DRAFT-") + tag, false, QStringLiteral("Sec 4"));
    }
    {
        Course seminar;
        seminar.system = QStringLiteral("CANVAS");
        seminar.id = QString::number(next++);
        seminar.name = QStringLiteral("Teaching Seminar (taken as a student)");
        seminar.code = QStringLiteral("SEM-CANVAS");
        seminar.students = {QStringLiteral("cteacher@example.edu")};
        in.courses.append(seminar);
    }
    {
        Course hidden;
        hidden.system = QStringLiteral("CANVAS");
        hidden.id = QString::number(next++);
        hidden.name = QStringLiteral("Statistics 200 (login IDs hidden)");
        hidden.code = QStringLiteral("STAT-200");
        hidden.teachers = {QStringLiteral("cteacher@example.edu")};
        hidden.hideLogins = true;
        in.courses.append(hidden);
        Course custom;
        custom.system = QStringLiteral("CANVAS");
        custom.id = QString::number(next++);
        custom.name = QStringLiteral("Physics Lab (custom roles)");
        custom.code = QStringLiteral("PHYS-LAB");
        custom.teachers = {QStringLiteral("ccustom@example.edu")};
        custom.teacherRole = QStringLiteral("Lead Instructor");
        custom.studentRole = QStringLiteral("Lab Student");
        in.courses.append(custom);
    }
    for (int i = 1; i <= students; ++i) {
        Student s;
        s.id = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
        s.login = QStringLiteral("student%1@example.edu").arg(i);
        s.firstName = QStringLiteral("First%1").arg(i);
        s.lastName = i == 1 ? QStringLiteral("O'Brien-Zoë") : QStringLiteral("Last%1").arg(i);
        // The registration service answers with a remote's ID as printed on it and as the
        // students register it: six ID digits and the two check digits (the exclusive or of
        // its three bytes).
        const int number = 0x100000 + i;
        const int check = ((number >> 16) ^ (number >> 8) ^ number) & 0xFF;
        s.remoteId = QStringLiteral("%1%2").arg(number, 6, 16, QLatin1Char('0')).arg(check, 2, 16, QLatin1Char('0')).toUpper();
        in.students.append(s);
    }
    for (int i = 1; i <= items; ++i)
        in.gradeItems.append({QString::number(500 + i), QStringLiteral("Session %1").arg(i), 10.0 * i});
    return in;
}

QMap<QString, QStringList> Institution::defaultD2LVersions()
{
    const auto range = [](int from, int to) {
        QStringList out;
        for (int minor = from; minor <= to; ++minor)
            out << QStringLiteral("1.%1").arg(minor);
        return out;
    };
    return {{QStringLiteral("lp"), range(46, 56)}, {QStringLiteral("le"), range(75, 95)}};
}

QList<CanvasAccount> Institution::defaultCanvasAccounts()
{
    return {{1, QStringLiteral("Sample University"), 0},
            {2, QStringLiteral("College of Science"), 1},
            {3, QStringLiteral("Department of Biology"), 2},
            {4, QStringLiteral("College of Arts"), 1},
            {canvasSiteAdmin, QStringLiteral("Site Admin"), 0}};
}

const CanvasAccount *Institution::canvasAccount(int id) const
{
    for (const CanvasAccount &a : canvasAccounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

QList<int> Institution::canvasAccountChain(int id) const
{
    QList<int> chain;
    for (const CanvasAccount *a = canvasAccount(id); a && !chain.contains(a->id); a = canvasAccount(a->parentId))
        chain.append(a->id);
    return chain;
}

bool Institution::canvasAccountUserAtOrAbove(const Teacher &user, int accountId) const
{
    const QList<int> chain = canvasAccountChain(accountId);
    return std::any_of(chain.begin(), chain.end(), [&](int id) { return user.canvasAccountUserOf.contains(id); });
}

bool Institution::canvasAccountAdminOf(const Teacher &user, const Course &course) const
{
    return user.canvasAccountUserOf.contains(canvasSiteAdmin) || canvasAccountUserAtOrAbove(user, course.accountId);
}

const Teacher *Institution::teacher(const QString &system, const QString &login) const
{
    for (const Teacher &t : teachers)
        if (same(t.system, system) && same(t.login, login))
            return &t;
    return nullptr;
}

QList<Course> Institution::coursesOf(const Teacher &teacher) const
{
    QList<Course> out;
    for (const Course &c : courses)
        if (same(c.system, teacher.system) && c.teachers.contains(teacher.login, Qt::CaseInsensitive))
            out.append(c);
    return out;
}

// ---- faults ----

std::optional<std::pair<QString, Fault>> parseFault(const QString &text, QString *error)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0) {
        if (error)
            *error = QStringLiteral("a fault reads route=kind[:value],...");
        return std::nullopt;
    }
    Fault f;
    const QString route = text.left(eq).trimmed();
    for (const QString &part : text.mid(eq + 1).split(u',', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(u':');
        const QString kind = (colon < 0 ? part : part.left(colon)).trimmed().toLower();
        const QString value = colon < 0 ? QString() : part.mid(colon + 1);
        bool ok = true;
        if (kind == u"status")
            f.status = value.toInt(&ok);
        else if (kind == u"delay")
            f.delayMs = value.toInt(&ok);
        else if (kind == u"pagesize")
            f.pageSize = value.toInt(&ok);
        else if (kind == u"times")
            f.times = value.toInt(&ok);
        else if (kind == u"silence")
            f.silence = true;
        else if (kind == u"malformed")
            f.malformed = true;
        else if (kind == u"cut")
            f.cut = true;
        else if (kind == u"body")
            f.body = value.toUtf8();
        else
            ok = false;
        if (!ok) {
            if (error)
                *error = QStringLiteral("unknown fault part: %1").arg(part);
            return std::nullopt;
        }
    }
    return std::make_pair(route, f);
}

// ---- the server ----

CourseSystemSim::CourseSystemSim(Institution institution) : m_institution(std::move(institution))
{
    install();
}

CourseSystemSim::CourseSystemSim(const testserver::TestCa &ca, Institution institution)
    : m_server(ca)
    , m_institution(std::move(institution))
{
    install();
}

void CourseSystemSim::install()
{
    m_server.setHandler([this](const RecordedRequest &r) { return dispatch(r); });
}

QString CourseSystemSim::systemUrl(const QString &system) const
{
    const QString s = system.trimmed().toUpper();
    QString path;
    if (s == u"BB91")
        path = QStringLiteral("bb91");
    else if (s == u"MOODLE")
        path = QStringLiteral("moodle");
    else if (s == u"SAKAI")
        path = QStringLiteral("sakai");
    else if (s == u"CANVAS")
        path = QStringLiteral("canvas");
    else if (s == u"D2L")
        path = QStringLiteral("d2l");
    else
        path = s.toLower().remove(u'.'); // the middleware systems' own addresses (never called)
    return baseUrl() + u'/' + path + u'/';
}

void CourseSystemSim::addRoute(const QString &name, const QByteArray &pathPrefix, Handler handler)
{
    for (Route &r : m_routes) {
        if (r.name == name) {
            r.prefix = pathPrefix;
            r.handler = std::move(handler);
            return;
        }
    }
    m_routes.append({name, pathPrefix, std::move(handler)});
}

Reply CourseSystemSim::applyFault(const QString &route, Reply reply)
{
    auto it = m_faults.find(route);
    if (it == m_faults.end() || it->times == 0)
        return reply;
    Fault &f = *it;
    if (f.times > 0)
        --f.times;
    if (f.silence) {
        Reply silent;
        silent.noAnswer = true;
        return silent;
    }
    if (f.body) {
        reply.body = *f.body;
        reply.status = 200;
    }
    if (f.status)
        reply.status = f.status;
    if (f.malformed)
        reply.body = "<<{{\"not what you expect";
    if (f.cut) {
        reply.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray(QByteArray::number(reply.body.size() + 64))));
        reply.body = reply.body.left(reply.body.size() / 2);
    }
    reply.delayMs = std::max(reply.delayMs, f.delayMs);
    return reply;
}

Reply CourseSystemSim::dispatch(const RecordedRequest &r)
{
    if (m_console)
        m_console(QString::fromLatin1(r.method + ' ' + r.path)); // the path only: no query, no credential
    // As Canvas does since 2026: a request that does not name its program is refused.
    if (r.header("User-Agent").trimmed().isEmpty())
        return jsonReply(403, QJsonDocument(QJsonObject{
                                  {"error", "Forbidden"},
                                  {"message", "You are not authorized to access this site because you have not provided a valid "
                                              "user agent."}}));
    testserver::Headers limitHeaders;
    if (std::optional<Reply> refused = m_rateLimits.admit(r, &limitHeaders))
        return *refused;
    Reply reply = [&] {
        for (const Route &route : std::as_const(m_routes))
            if (r.path.startsWith(route.prefix))
                return applyFault(route.name, route.handler(r));
        return builtIn(r);
    }();
    reply.headers += limitHeaders;
    return reply;
}

Reply CourseSystemSim::builtIn(const RecordedRequest &r)
{
    {
        QString route;
        if (auto reply = grades(r, &route))
            return applyFault(route, *reply);
    }
    const QByteArray p = r.path;
    if (p.startsWith("/middleware/"))
        return applyFault(QStringLiteral("middleware"), middleware(r));
    if (p.startsWith("/keys/")) {
        if (r.body.contains("getEnrolmentForStudents"))
            return applyFault(QStringLiteral("registration"), registration(r));
        return applyFault(QStringLiteral("keys"), keyService(r));
    }
    if (p.startsWith("/bb91/" + bbRest)) {
        const QByteArray page = p.mid(6 + bbRest.size());
        return applyFault(page == "getCourses.jsp" ? QStringLiteral("bb91-courses")
                              : page == "getRoster.jsp" ? QStringLiteral("bb91-roster")
                                                        : QStringLiteral("bb91-login"),
                          bb91(r, page));
    }
    {
        const QByteArray moodleStudents = "/moodle/blocks/Vottle/rest.php/students/";
        QByteArray sakaiPath = p;
        if (sakaiPath.startsWith("/sakai//"))
            sakaiPath.remove(6, 1); // the plug-in's path is asked for after a base URL ending in "/"
        const QByteArray sakaiStudents = "/sakai/Vottle/rest/students/";
        if (p.startsWith(moodleStudents))
            return applyFault(QStringLiteral("moodle-roster"),
                              pluginRoster(r, QStringLiteral("MOODLE"), urlDecodedSegment(p.mid(moodleStudents.size()))));
        if (sakaiPath.startsWith(sakaiStudents))
            return applyFault(QStringLiteral("sakai-roster"),
                              pluginRoster(r, QStringLiteral("SAKAI"), urlDecodedSegment(sakaiPath.mid(sakaiStudents.size()))));
    }
    if (p == "/moodle/blocks/Vottle/rest.php/authenticate")
        return applyFault(QStringLiteral("moodle-login"), plugin(r, QStringLiteral("MOODLE"), false));
    if (p == "/moodle/blocks/Vottle/rest.php/courses")
        return applyFault(QStringLiteral("moodle-courses"), plugin(r, QStringLiteral("MOODLE"), true));
    if (p == "/sakai/Vottle/rest/authenticate")
        return applyFault(QStringLiteral("sakai-login"), plugin(r, QStringLiteral("SAKAI"), false));
    if (p == "/sakai/Vottle/rest/courses")
        return applyFault(QStringLiteral("sakai-courses"), plugin(r, QStringLiteral("SAKAI"), true));
    if (p.startsWith("/canvas/")) {
        QString route = QStringLiteral("canvas");
        Reply reply = canvas(r, p.mid(8), &route);
        return applyFault(route, reply);
    }
    if (p.startsWith("/d2l/")) {
        QString route = QStringLiteral("d2l");
        Reply reply = valence(r, &route);
        return applyFault(route, reply);
    }
    return Reply::text(404, {});
}

// The middleware: AuthenticateMAC and GetCourseListMAC, Base64 in and out.
Reply CourseSystemSim::middleware(const RecordedRequest &r)
{
    if (r.method != "POST")
        return Reply::text(405, {});
    if (!m_institution.middlewareUser.isEmpty()) {
        const QByteArray expected = "Basic " + fw::net::base64Encode(
                                                   (m_institution.middlewareUser + u':' + m_institution.middlewarePassword).toUtf8());
        if (r.header("Authorization") != expected)
            return xmlReply(401, "<html><body>401 - Unauthorized</body></html>", "text/html");
    }
    const auto call = readSoapRequest(r.body);
    if (!call)
        return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("The request could not be read.")));
    const QString user = unb64(call->parameters.value(QStringLiteral("sUserName")));
    const QString password = unb64(call->parameters.value(QStringLiteral("sPassword")));
    const QString type = unb64(call->parameters.value(QStringLiteral("sLMSType")));
    const Teacher *t = m_institution.teacher(type, user);
    const bool valid = t && !password.isEmpty() && (password == t->password || password == t->ssoKey);
    if (call->method == u"AuthenticateMAC") {
        const QString answer = valid ? QStringLiteral("TRUE")
                                     : statusDocument(QStringLiteral("FAILED"), QStringLiteral("Invalid user name or password."));
        return xmlReply(200, soapAnswer(call->method, b64(answer)));
    }
    if (call->method == u"GetCourseListMAC") {
        if (!valid)
            return xmlReply(200, soapAnswer(call->method, b64(statusDocument(QStringLiteral("FAILED"),
                                                                            QStringLiteral("Invalid user name or password.")))));
        QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><coursemembership username=\"%1\">").arg(xmlEscape(user));
        for (const Course &c : m_institution.coursesOf(*t)) {
            doc += QStringLiteral("<course id=\"%1\" name=\"%2\" usertype=\"I\" published=\"%3\"")
                       .arg(xmlEscape(c.id), xmlEscape(c.name), c.published ? u"True" : u"False");
            if (same(type, QStringLiteral("WEBCTVISTA")))
                doc += QStringLiteral(" coursename=\"%1\"").arg(xmlEscape(c.secondTitle));
            doc += QStringLiteral("/>");
        }
        doc += QStringLiteral("</coursemembership>");
        return xmlReply(200, soapAnswer(call->method, b64(doc)));
    }
    if (call->method == u"GetEnrolementForCoursesMAC") {
        const QString courseId = unb64(call->parameters.value(QStringLiteral("sCourse_Id"))).trimmed();
        const Course *c = valid ? courseOf(*t, courseId) : nullptr;
        return xmlReply(200, soapAnswer(call->method, c ? b64(classListDocument(*t, *c, type)) : QString()));
    }
    return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("Unknown method ") + call->method));
}

// The key service: the Security Key held for a Canvas identity at a Canvas address.
Reply CourseSystemSim::keyService(const RecordedRequest &r)
{
    const auto call = readSoapRequest(r.body);
    if (!call || call->method != u"getInstructorKey")
        return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("The request could not be read.")));
    const QByteArray client = fw::net::base64Decode(call->parameters.value(QStringLiteral("pVarFromMAC")).toLatin1());
    const bool clientOk = m_institution.keyServiceClient.isEmpty()
        ? client.size() == 8
        : call->parameters.value(QStringLiteral("pVarFromMAC")).trimmed() == m_institution.keyServiceClient;
    if (!clientOk)
        return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("Unknown client.")));
    const QString identity = unb64(call->parameters.value(QStringLiteral("pVarUsername")));
    QString url = unb64(call->parameters.value(QStringLiteral("pVarURL"))).trimmed();
    QString key;
    const auto norm = [](QString u) {
        while (u.endsWith(u'/'))
            u.chop(1);
        return u.toLower();
    };
    if (norm(url) == norm(systemUrl(QStringLiteral("CANVAS")))) {
        for (const Teacher &t : std::as_const(m_institution.teachers))
            if (same(t.system, QStringLiteral("CANVAS"))
                && ((t.keyByLogin && same(t.login, identity)) || (!t.sisId.isEmpty() && same(t.sisId, identity))))
                key = t.ssoKey;
    }
    return xmlReply(200, soapAnswer(call->method, key.isEmpty() ? QString() : b64(key)));
}

// The Blackboard 9.1 building block: Base64 answers.
Reply CourseSystemSim::bb91(const RecordedRequest &r, const QByteArray &page)
{
    if (r.method != "POST")
        return Reply::text(405, {});
    const auto form = formOf(r);
    const auto answer = [](const QString &text) { return xmlReply(200, b64(text).toLatin1(), "text/plain"); };
    const bool keyOk = form.value(QStringLiteral("key")) == sha1Hex(m_institution.adminSharedKey);
    const QString user = unb64(form.value(QStringLiteral("username")));
    const QString secret = unb64(form.value(QStringLiteral("password")));
    const Teacher *t = m_institution.teacher(QStringLiteral("BB91"), user);
    if (page == "getUser.jsp" || page == "getVerifyUser.jsp") {
        const bool sso = page == "getUser.jsp";
        const bool ok = keyOk && t && !secret.isEmpty() && secret == (sso ? t->ssoKey : t->password);
        return answer(ok ? successMarker : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><error>Invalid credentials</error>"));
    }
    if (page == "getCourses.jsp") {
        if (!keyOk)
            return answer(QStringLiteral("<coursemembership><CODE>The shared key does not match.</CODE></coursemembership>"));
        if (!t || secret.isEmpty() || (secret != t->password && secret != t->ssoKey))
            return answer(QStringLiteral("<coursemembership><CODE>Invalid user name or password.</CODE></coursemembership>"));
        // As the building block writes it: "&" bare, the other specials as entities.
        const auto bbText = [](QString s) {
            s.replace(u'"', QStringLiteral("&quot;"));
            s.replace(u'<', QStringLiteral("&lt;"));
            s.replace(u'>', QStringLiteral("&gt;"));
            return s;
        };
        QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><coursemembership username=\"%1\">").arg(bbText(user));
        for (const Course &c : m_institution.coursesOf(*t))
            doc += QStringLiteral("<course id=\"%1\" name=\"%2\" usertype=\"I\" published=\"%3\"/>")
                       .arg(bbText(c.id), bbText(c.name), c.published ? u"True" : u"False");
        doc += QStringLiteral("</coursemembership>");
        return answer(doc);
    }
    if (page == "getRoster.jsp") {
        const auto field = [&](const char *shortName, const char *longName) {
            return form.contains(QString::fromLatin1(shortName)) ? form.value(QString::fromLatin1(shortName))
                                                                 : form.value(QString::fromLatin1(longName));
        };
        const auto error = [&](const QString &message) {
            return answer(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result><error>%1</error></Result>").arg(xmlEscape(message)));
        };
        if (field("key", "Vottle_admin_oauth_key") != sha1Hex(m_institution.adminSharedKey))
            return error(QStringLiteral("The shared key does not match."));
        const Teacher *rt = m_institution.teacher(QStringLiteral("BB91"), unb64(field("username", "Vottle_instructor_username")));
        const QString pass = unb64(field("password", "Vottle_instructor_password"));
        if (!rt || pass.isEmpty() || (pass != rt->password && pass != rt->ssoKey))
            return error(QStringLiteral("Invalid user name or password."));
        const Course *c = courseOf(*rt, unb64(field("courseId", "Vottle_instructor_selected_courseId")).trimmed());
        if (!c)
            return error(QStringLiteral("Course not found."));
        return answer(classListDocument(*rt, *c, QStringLiteral("BB91")));
    }
    return Reply::text(404, {});
}

const Course *CourseSystemSim::courseOf(const Teacher &teacher, const QString &id) const
{
    for (const Course &c : m_institution.courses)
        if (same(c.system, teacher.system) && c.id == id && c.teachers.contains(teacher.login, Qt::CaseInsensitive))
            return &c;
    return nullptr;
}

QString CourseSystemSim::classListDocument(const Teacher &teacher, const Course &course, const QString &flavour) const
{
    const bool moodle = same(flavour, QStringLiteral("MOODLE"));
    const bool sakai = same(flavour, QStringLiteral("SAKAI"));
    const QString role = moodle ? QStringLiteral("userType") : QStringLiteral("usertype");
    const QString idName = sakai ? QStringLiteral("userid") : QStringLiteral("id");
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<courseenrollment courseid=\"%1\">\n").arg(xmlEscape(course.id));
    doc += QStringLiteral("  <user %1=\"1500\" uniqueid=\"%2\" firstname=\"%3\" lastname=\"\" %4=\"I\" clickerid=\"\"/>\n")
               .arg(idName, xmlEscape(teacher.login), xmlEscape(teacher.displayName), role);
    int n = 0;
    for (const Student &st : m_institution.students) {
        ++n;
        doc += QStringLiteral("  <user %1=\"%2\" uniqueid=\"%3\" firstname=\"%4\" lastname=\"%5\" %6=\"S\" clickerid=\"%7\"/>\n")
                   .arg(idName, QString::number(2000 + n), xmlEscape(st.login), xmlEscape(st.firstName),
                        xmlEscape(st.lastName), role, xmlEscape(st.remoteId));
    }
    return doc + QStringLiteral("</courseenrollment>");
}

// The Moodle and Sakai plug-ins' class list of one course.
Reply CourseSystemSim::pluginRoster(const RecordedRequest &r, const QString &system, const QString &courseId)
{
    if (r.method != "POST")
        return Reply::text(405, {});
    const auto form = formOf(r);
    const bool sso = form.contains(QStringLiteral("_key"));
    const Teacher *t = m_institution.teacher(system, form.value(QStringLiteral("_login")).trimmed());
    const QString secret = form.value(QStringLiteral("_password"));
    bool keyOk = true;
    if (sso) {
        const QStringList parts = form.value(QStringLiteral("_key")).split(u'|');
        const qint64 ts = parts.value(1).toLongLong();
        keyOk = parts.size() == 2 && timeStampedKey(m_institution.adminSharedKey, ts) == form.value(QStringLiteral("_key"))
            && std::abs(QDateTime::currentSecsSinceEpoch() - ts) <= 600;
    }
    const bool ok = keyOk && t && !secret.isEmpty() && secret == (sso ? t->ssoKey : t->password);
    const Course *c = ok ? courseOf(*t, courseId) : nullptr;
    if (!c) {
        if (system == u"SAKAI")
            return Reply::text(200, "ERROR: invalid login or course");
        return xmlReply(200, "<html><body><p>Exception - Vottle_service.php:402</p></body></html>", "text/html");
    }
    return xmlReply(200, classListDocument(*t, *c, system).toUtf8());
}

// The registration service: the users sent, with the remotes registered for their unique IDs.
Reply CourseSystemSim::registration(const RecordedRequest &r)
{
    const auto call = readSoapRequest(r.body);
    if (!call)
        return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("The request could not be read.")));
    const QString sent = unb64(call->parameters.value(QStringLiteral("pVarXML")));
    QXmlStreamReader reader(sent);
    QString out = QStringLiteral("<courseenrollment>");
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("No DTD.")));
        if (!reader.isStartElement() || reader.name() != u"user")
            continue;
        QString user = QStringLiteral("<user");
        const QString login = reader.attributes().value(QStringLiteral("uniqueid")).toString().trimmed();
        QString remote;
        for (const Student &st : m_institution.students)
            if (same(st.login, login))
                remote = st.remoteId;
        for (const QXmlStreamAttribute &a : reader.attributes()) {
            const QString name = a.name().toString();
            QString value = a.value().toString();
            if (name == u"clickerid")
                value = remote;
            else if (name == u"whenadded")
                value = remote.isEmpty() ? QString() : QStringLiteral("2026-09-01 08:00:00");
            user += QStringLiteral(" %1=\"%2\"").arg(name, xmlEscape(value));
        }
        out += user + QStringLiteral("/>");
    }
    if (reader.hasError())
        return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("The class list could not be read.")));
    out += QStringLiteral("</courseenrollment>");
    return xmlReply(200, soapAnswer(call->method, b64(out)));
}

// Canvas: the course's enrolments: the teacher's, a TA's, an observer's, the Test Student's
// and every student's, each with its type, its role (a custom role's name where the course
// has one) and its state; type[], role[] and state[] pick among them, as Canvas does
// (without state[], the active and invited enrolments only).
Reply CourseSystemSim::canvasEnrollments(const RecordedRequest &r, const Teacher &owner, const QString &courseId)
{
    const Course *c = courseOf(owner, courseId);
    if (!c)
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    QStringList types, roles, states;
    for (const auto &[name, value] : QUrlQuery(QString::fromLatin1(r.query)).queryItems(QUrl::FullyDecoded)) {
        if (name == u"type[]" || name == u"type")
            types << value;
        else if (name == u"role[]" || name == u"role")
            roles << value;
        else if (name == u"state[]" || name == u"state")
            states << value;
    }
    if (states.isEmpty())
        states = {QStringLiteral("active"), QStringLiteral("invited")};
    QJsonArray all;
    const auto add = [&](int id, int userId, const QString &type, const QString &role, QJsonObject user) {
        if (!types.isEmpty() && !types.contains(type))
            return;
        if (!roles.isEmpty() && !roles.contains(role))
            return;
        const QString state = canvasEnrolment(userId);
        if (!states.contains(state))
            return;
        user.insert(QStringLiteral("id"), userId);
        all.append(QJsonObject{{"id", id}, {"user_id", userId}, {"course_id", c->id.toLongLong()}, {"enrollment_state", state},
                               {"type", type}, {"role", role}, {"root_account_id", c->accountId}, {"user", user}});
    };
    const auto person = [c](const QString &name, const QString &sortable, const QString &login, const QString &sis) {
        QJsonObject user{{"name", name}, {"sortable_name", sortable}};
        if (!c->hideLogins && !login.isEmpty())
            user.insert(QStringLiteral("login_id"), login);
        user.insert(QStringLiteral("sis_user_id"), sis.isEmpty() ? QJsonValue() : QJsonValue(sis));
        return user;
    };
    const QString teacherRole = c->teacherRole.isEmpty() ? QStringLiteral("TeacherEnrollment") : c->teacherRole;
    const QString studentRole = c->studentRole.isEmpty() ? QStringLiteral("StudentEnrollment") : c->studentRole;
    add(9000, canvasUserId(owner), QStringLiteral("TeacherEnrollment"), teacherRole,
        person(owner.displayName, owner.displayName, owner.login, owner.sisId));
    add(8901, 1800, QStringLiteral("TaEnrollment"), QStringLiteral("TaEnrollment"),
        person(QStringLiteral("Terry Assistant"), QStringLiteral("Assistant, Terry"), QStringLiteral("ta@example.edu"), QStringLiteral("TA-1")));
    add(8902, 1801, QStringLiteral("ObserverEnrollment"), QStringLiteral("ObserverEnrollment"),
        person(QStringLiteral("Olive Observer"), QStringLiteral("Observer, Olive"), QStringLiteral("parent@example.edu"), QString()));
    // The Test Student of "Student View": no login, no SIS id.
    add(8903, 1802, QStringLiteral("StudentViewEnrollment"), QStringLiteral("StudentViewEnrollment"),
        person(QStringLiteral("Test Student"), QStringLiteral("Student, Test"), QString(), QString()));
    int n = 0;
    for (const Student &st : m_institution.students) {
        ++n;
        const bool loginShown = m_institution.canvasNoLoginEvery <= 0 || n % m_institution.canvasNoLoginEvery != 0;
        add(9000 + n, 2000 + n, QStringLiteral("StudentEnrollment"), studentRole,
            person(st.firstName + u' ' + st.lastName, st.lastName + QStringLiteral(", ") + st.firstName,
                   loginShown ? st.login : QString(), st.id));
    }
    const Fault fault = m_faults.value(QStringLiteral("canvas-enrollments"));
    const QByteArray self = (baseUrl() + QStringLiteral("/canvas/api/v1/courses/") + c->id + QStringLiteral("/enrollments")).toUtf8();
    return pagedJson(all, r.query, fault.pageSize, self, Paging::Bookmark);
}

int CourseSystemSim::canvasUserId(const Teacher &t) const
{
    int n = 0;
    for (const Teacher &other : m_institution.teachers) {
        if (!same(other.system, QStringLiteral("CANVAS")))
            continue;
        if (&other == &t || (same(other.login, t.login)))
            return t.canvasAdmin ? 10 + n : 1500 + n;
        ++n;
    }
    return 0;
}

const Teacher *CourseSystemSim::canvasCaller(const RecordedRequest &r, Reply *refused) const
{
    const QByteArray auth = r.header("Authorization");
    const Teacher *owner = nullptr;
    for (const Teacher &t : m_institution.teachers)
        if (same(t.system, QStringLiteral("CANVAS")) && !t.canvasToken.isEmpty() && auth == "Bearer " + t.canvasToken.toUtf8())
            owner = &t;
    if (!owner) {
        *refused = jsonReply(401, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "Invalid access token."}}}}}));
        return nullptr;
    }
    // as_user_id may come in the query or in a form body.
    QString as = queryValue(r.query, QStringLiteral("as_user_id"));
    if (as.isEmpty() && r.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        as = formOf(r).value(QStringLiteral("as_user_id"));
    if (as.isEmpty())
        return owner;
    const Teacher *target = nullptr;
    for (const Teacher &t : m_institution.teachers) {
        if (!same(t.system, QStringLiteral("CANVAS")))
            continue;
        if ((as.startsWith(QLatin1String("sis_login_id:")) && same(as.mid(13), t.login))
            || (as.startsWith(QLatin1String("sis_user_id:")) && !t.sisId.isEmpty() && as.mid(12) == t.sisId)
            || as == QString::number(canvasUserId(t)))
            target = &t;
    }
    // Canvas's answer to a caller without "Become other users", or a user it cannot find.
    if (!owner->canvasMasquerade || !target) {
        *refused = jsonReply(401, QJsonDocument(QJsonObject{{"errors", "Invalid as_user_id"}}));
        return nullptr;
    }
    return target;
}

// The login records of a Canvas user, as Canvas grants them: the caller's own, or another
// user's to an account administrator only. Reading a user's logins needs the right to read
// that user, which Canvas gives to the user, to administrators who manage logins and to
// observers: a course's teacher never has it (nor a token acting as one), and is refused
// with Canvas's 401. The SIS ids of the records come only to a caller who may read the
// account's SIS data (an administrator, or a token with account access).
Reply CourseSystemSim::canvasLogins(const RecordedRequest &r, const Teacher &caller, const QString &userId)
{
    struct Person
    {
        int id;
        QString login, sis;
    };
    QList<Person> people;
    for (const Teacher &t : std::as_const(m_institution.teachers))
        if (same(t.system, QStringLiteral("CANVAS")))
            people.append({canvasUserId(t), t.login, t.sisId});
    int n = 0;
    for (const Student &st : std::as_const(m_institution.students))
        people.append({2000 + ++n, st.login, st.id});
    const int self = canvasUserId(caller);
    const int wanted = userId.isEmpty() || userId == u"self" ? self : userId.toInt();
    if (wanted != self && !caller.canvasAdmin)
        return jsonReply(401, QJsonDocument(QJsonObject{{"status", "unauthorized"},
                                                        {"errors", QJsonArray{QJsonObject{{"message", "user not authorized to perform that action"}}}}}));
    const bool readsSis = caller.canvasAdmin || caller.accountAccess;
    QJsonArray list;
    for (const Person &p : std::as_const(people)) {
        if (p.id != wanted)
            continue;
        QJsonObject login{{"id", 5000 + p.id}, {"user_id", p.id}, {"account_id", 1}, {"unique_id", p.login},
                          {"authentication_provider_id", QJsonValue()}};
        if (readsSis) {
            login.insert(QStringLiteral("sis_user_id"), p.sis.isEmpty() ? QJsonValue() : QJsonValue(p.sis));
            login.insert(QStringLiteral("integration_id"), QJsonValue());
        }
        list.append(login);
    }
    if (list.isEmpty())
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    const Fault fault = m_faults.value(QStringLiteral("canvas-logins"));
    const QByteArray path = r.path.startsWith("/canvas/") ? r.path : QByteArray();
    return pagedJson(list, r.query, fault.pageSize, (baseUrl().toUtf8() + path), Paging::Bookmark);
}

// Canvas: the submissions of the course's students for the assignments asked (its published
// ones: an id outside them refuses the whole answer). Without grouped, the rows that exist,
// in the order of their ids, paged by bookmark; with grouped (any value), every student in
// the order of their ids, paged by number, each with the rows it has ("submissions": [] for
// a student whose rows the job has not made yet).
Reply CourseSystemSim::canvasBulkRead(const RecordedRequest &r, const Teacher &caller, const QString &courseId)
{
    if (!courseOf(caller, courseId))
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    const QList<CanvasAssignment> &list = canvasAssignments(courseId);
    bool everyone = false, grouped = false;
    QList<qint64> asked;
    for (const auto &[name, value] : QUrlQuery(QString::fromLatin1(r.query)).queryItems(QUrl::FullyDecoded)) {
        if ((name == u"student_ids[]" || name == u"student_ids") && value == u"all")
            everyone = true;
        else if (name == u"assignment_ids[]" || name == u"assignment_ids")
            asked.append(value.toLongLong());
        else if (name == u"grouped")
            grouped = !value.isEmpty();
    }
    QHash<qint64, const CanvasAssignment *> scope;
    for (const CanvasAssignment &a : list)
        if (a.published && (asked.isEmpty() || asked.contains(a.id)))
            scope.insert(a.id, &a);
    for (const qint64 id : std::as_const(asked))
        if (!scope.contains(id))
            return jsonReply(403, QJsonDocument(QJsonObject{{"error", "invalid assignment ids requested"}}));
    // Without student_ids[] Canvas lists the caller's own submissions: a teacher has none.
    const QList<int> students = everyone ? canvasStudents() : QList<int>{};
    const QMap<QString, QList<HeldScore>> held = m_scores.value(QStringLiteral("CANVAS|") + courseId);
    static const CanvasRows none;
    const auto rowsIt = m_rows.constFind(courseId);
    const CanvasRows &rows = rowsIt == m_rows.constEnd() ? none : *rowsIt;
    // A student's held scores by the assignment's name, as the submissions carry them.
    const auto scoresOf = [&held](int user) {
        QHash<QString, double> out;
        for (const HeldScore &h : held.value(QString::number(user)))
            out.insert(h.item.trimmed().toLower(), h.score);
        return out;
    };
    // As Canvas serialises a submission to a teacher: the score and grade after any late or
    // missing policy, entered_score and entered_grade as the grader entered them (this campus
    // deducts nothing), and whether the student is excused.
    const auto submission = [this, &courseId](qint64 rowId, const CanvasAssignment &a, int user, const QHash<QString, double> &scores) {
        const auto found = scores.constFind(a.name.trimmed().toLower());
        const bool graded = found != scores.constEnd();
        const bool excused = canvasExcused(courseId, a.id, user);
        const QJsonValue score = graded ? QJsonValue(*found) : QJsonValue();
        const QJsonValue grade = graded ? QJsonValue(QString::number(*found)) : QJsonValue();
        return QJsonObject{{"id", rowId}, {"user_id", user}, {"assignment_id", a.id}, {"score", score}, {"grade", grade},
                           {"entered_score", score}, {"entered_grade", grade}, {"excused", excused},
                           {"workflow_state", graded || excused ? "graded" : "unsubmitted"}};
    };
    const Fault fault = m_faults.value(QStringLiteral("canvas-bulk-read"));
    const QByteArray self = (baseUrl() + QStringLiteral("/canvas/api/v1/courses/") + courseId + QStringLiteral("/students/submissions")).toUtf8();
    // The assignments in the course's order, for each student's rows.
    QList<const CanvasAssignment *> ordered;
    for (const CanvasAssignment &a : list)
        if (scope.contains(a.id))
            ordered.append(&a);
    if (grouped) {
        const auto student = [&](qsizetype i) -> QJsonValue {
            const int user = students[i];
            const QHash<QString, double> scores = scoresOf(user);
            QJsonArray mine;
            for (const CanvasAssignment *a : std::as_const(ordered)) {
                const auto row = rows.ids.constFind(qMakePair(a->id, user));
                if (row != rows.ids.constEnd())
                    mine.append(submission(*row, *a, user, scores));
            }
            return QJsonObject{{"user_id", user}, {"section_id", 1}, {"submissions", mine}};
        };
        return pagedJsonOf(students.size(), student, r.query, fault.pageSize, self);
    }
    const QSet<int> listed(students.cbegin(), students.cend());
    std::vector<std::pair<qint64, QPair<qint64, int>>> found;
    for (const auto &[rowId, row] : rows.byId)
        if (scope.contains(row.first) && listed.contains(row.second))
            found.emplace_back(rowId, row);
    const auto item = [&](qsizetype i) -> QJsonValue {
        const auto &[rowId, row] = found[size_t(i)];
        return submission(rowId, *scope.value(row.first), row.second, scoresOf(row.second));
    };
    return pagedJsonOf(qsizetype(found.size()), item, r.query, fault.pageSize, self, Paging::Bookmark);
}

// Canvas: a job of the bulk grade write, as its progress tells it: queued when written,
// running when first asked for, done when asked again (the grades then taken).
Reply CourseSystemSim::canvasProgress(const Teacher &caller, const QString &id)
{
    const auto it = m_progress.find(id.toLongLong());
    if (it == m_progress.end())
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    CanvasProgress &job = *it;
    const bool over = job.state == u"completed" || job.state == u"failed" || job.state == u"canceled";
    if (!over && (m_jobEnd == u"queued" || m_jobEnd == u"waiting_for_external_tool"))
        job.state = m_jobEnd; // a job that never gets its turn
    else if (job.state != u"running" && !over)
        job.state = QStringLiteral("running");
    else if (job.state == u"running")
        runGradeJob(job);
    const bool ended = job.state == u"completed" || job.state == u"failed" || job.state == u"canceled";
    const int completion = ended ? 100 : job.state == u"running" ? 50 : 0;
    return jsonReply(200, QJsonDocument(QJsonObject{
                              {"id", it.key()}, {"context_id", job.course.toLongLong()}, {"context_type", "Course"},
                              {"user_id", job.caller ? QJsonValue(job.caller) : QJsonValue(canvasUserId(caller))},
                              {"tag", "submissions_update"}, {"completion", completion}, {"workflow_state", job.state},
                              {"message", job.message.isEmpty() ? QJsonValue() : QJsonValue(job.message)},
                              {"url", baseUrl() + QStringLiteral("/canvas/api/v1/progress/") + QString::number(it.key())}}));
}

QJsonObject CourseSystemSim::canvasAssignmentJson(const QString &courseId, const CanvasAssignment &a, bool gradesPublished) const
{
    // The grading fields as Canvas serialises them: group_category_id null without a group
    // set; in_closed_grading_period when the due date of any student falls in a closed
    // period; grades_published only when asked for (Canvas's grades_published?: true unless
    // moderated and not released).
    const CanvasGrading &g = a.grading;
    const QList<CanvasPeriod> periods = canvasPeriods(courseId);
    bool closed = false;
    if (!periods.isEmpty() && (periods.first().closed || periods.last().closed))
        for (const int user : canvasStudents())
            if ((closed = (g.closedFor.contains(user) ? periods.first() : periods.last()).closed))
                break;
    QJsonObject o{{"id", a.id}, {"name", a.name}, {"points_possible", a.pointsPossible}, {"grading_type", g.gradingType},
                  {"description", a.description}, {"published", a.published},
                  {"group_category_id", g.groupCategoryId ? QJsonValue(g.groupCategoryId) : QJsonValue()},
                  {"grade_group_students_individually", g.gradeGroupStudentsIndividually},
                  {"moderated_grading", g.moderatedGrading}, {"in_closed_grading_period", closed}};
    if (gradesPublished)
        o.insert(QStringLiteral("grades_published"), !g.moderatedGrading || g.gradesPublished);
    return o;
}

// Canvas: the effective due dates of the assignments asked (assignment_ids[]; all of the
// course's without), unpaged: by assignment id, by the id of every student the assignment
// is assigned to (every enrolment not deleted: inactive and concluded ones too), the due
// date, the grading period it falls in and whether that period is closed.
Reply CourseSystemSim::canvasDueDates(const RecordedRequest &r, const Teacher &caller, const QString &courseId)
{
    if (!courseOf(caller, courseId))
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    QList<qint64> asked;
    for (const auto &[name, value] : QUrlQuery(QString::fromLatin1(r.query)).queryItems(QUrl::FullyDecoded))
        if (name == u"assignment_ids[]" || name == u"assignment_ids")
            asked.append(value.toLongLong());
    const QList<CanvasPeriod> periods = canvasPeriods(courseId);
    QJsonObject out;
    for (const CanvasAssignment &a : canvasAssignments(courseId)) {
        if (!asked.isEmpty() && !asked.contains(a.id))
            continue;
        QJsonObject students;
        for (const int user : canvasStudents()) {
            const CanvasPeriod p = periodOf(courseId, a.grading, user);
            const qsizetype at = p.id && !periods.isEmpty() && p.id == periods.first().id ? 0 : 1;
            students.insert(QString::number(user),
                            QJsonObject{{"due_at", QString::fromLatin1(periodDates[at].due)},
                                        {"grading_period_id", p.id ? QJsonValue(p.id) : QJsonValue()},
                                        {"in_closed_grading_period", p.closed}});
        }
        out.insert(QString::number(a.id), students);
    }
    return jsonReply(200, QJsonDocument(out));
}

// Canvas: the course's grading periods, paged by number (10 unless per_page asks more) with a
// Link header, in an object: {"grading_periods": [...], "meta": {...}}.
Reply CourseSystemSim::canvasGradingPeriods(const RecordedRequest &r, const Teacher &caller, const QString &courseId)
{
    if (!courseOf(caller, courseId))
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    const QList<CanvasPeriod> periods = canvasPeriods(courseId);
    const auto item = [&periods](qsizetype i) -> QJsonValue {
        const CanvasPeriod &p = periods[i];
        const PeriodDates &d = periodDates[i == 0 ? 0 : 1];
        return QJsonObject{{"id", p.id}, {"title", p.title}, {"start_date", d.start}, {"end_date", d.end},
                           {"close_date", p.closed ? d.closedAt : d.openUntil}, {"weight", QJsonValue()}, {"is_closed", p.closed}};
    };
    const Fault fault = m_faults.value(QStringLiteral("canvas-grading-periods"));
    const QByteArray self = (baseUrl() + QStringLiteral("/canvas/api/v1/courses/") + courseId + QStringLiteral("/grading_periods")).toUtf8();
    Reply reply = pagedJsonOf(periods.size(), item, r.query, fault.pageSize, self);
    if (reply.status != 200)
        return reply;
    const QJsonArray page = QJsonDocument::fromJson(reply.body).array();
    reply.body = QJsonDocument(QJsonObject{{"grading_periods", page}, {"meta", QJsonObject{{"primaryCollection", "grading_periods"}}}})
                     .toJson(QJsonDocument::Compact);
    return reply;
}

// Canvas: the course's assignment groups (one, "Assignments"), paged by number; with
// include[]=assignments each with its assignments (only those of assignment_ids[] when
// given), and with include[]=grades_published too each assignment's grades_published.
Reply CourseSystemSim::canvasAssignmentGroups(const RecordedRequest &r, const Teacher &caller, const QString &courseId)
{
    if (!courseOf(caller, courseId))
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    QStringList includes;
    QList<qint64> asked;
    for (const auto &[name, value] : QUrlQuery(QString::fromLatin1(r.query)).queryItems(QUrl::FullyDecoded)) {
        if (name == u"include[]" || name == u"include")
            includes << value;
        else if (name == u"assignment_ids[]" || name == u"assignment_ids")
            asked.append(value.toLongLong());
    }
    QJsonObject group{{"id", 1}, {"name", "Assignments"}, {"position", 1}, {"group_weight", 0}, {"sis_source_id", QJsonValue()},
                      {"integration_data", QJsonObject()}, {"rules", QJsonObject()}};
    if (includes.contains(QStringLiteral("assignments"))) {
        QJsonArray assignments;
        for (const CanvasAssignment &a : canvasAssignments(courseId))
            if (asked.isEmpty() || asked.contains(a.id))
                assignments.append(canvasAssignmentJson(courseId, a, includes.contains(QStringLiteral("grades_published"))));
        group.insert(QStringLiteral("assignments"), assignments);
    }
    const QJsonArray all{group};
    const Fault fault = m_faults.value(QStringLiteral("canvas-assignment-groups"));
    const QByteArray self = (baseUrl() + QStringLiteral("/canvas/api/v1/courses/") + courseId + QStringLiteral("/assignment_groups")).toUtf8();
    return pagedJson(all, r.query, fault.pageSize, self);
}

namespace {

// Canvas's grade_to_score for a number posted as the grade: nullopt where the grading type
// keeps no score.
std::optional<double> canvasGradeToScore(const coursesim::CanvasGrading &g, double grade, double points)
{
    const QString type = g.gradingType.trimmed().toLower();
    if (type == u"pass_fail") {
        if (grade == points || grade == 0)
            return grade;
        return std::nullopt;
    }
    if (type == u"not_graded")
        return std::nullopt;
    return grade; // points, percent, letter_grade, gpa_scale: the number as points
}

} // namespace

// As Canvas's bulk update: each student the job finds in the course is graded in the order
// sent, as the user who sent it, with no rescue: a student whose grade may not change (a
// closed grading period, unless the grader is an account user of the course's account, of
// one above it or of Site Admin; a moderation in progress) raises, and the job ends there "failed" with an error report's id,
// the students before keeping their grades and those after getting none. A group assignment
// graded as a group gives the grade to every member of the student's group. A number the
// grading type keeps no score of leaves the row without one; grading un-excuses. A job that
// meets only unknown users fails at the end naming them, having graded the others.
void CourseSystemSim::runGradeJob(CanvasProgress &job)
{
    if (!m_jobEnd.isEmpty()) {
        job.state = m_jobEnd;
        if (m_jobEnd == u"canceled" && m_console)
            m_console(QStringLiteral("Canvas job canceled: course %1, \"%2\"").arg(job.course, job.assignment));
        return;
    }
    const CanvasAssignment *assignment = nullptr;
    for (const CanvasAssignment &a : std::as_const(m_assignments[job.course]))
        if (a.id == job.assignmentId)
            assignment = &a;
    if (!assignment) {
        job.state = QStringLiteral("failed");
        job.message = QStringLiteral("Unexpected error, ID: %1").arg(m_nextErrorReport++);
        return;
    }
    const CanvasGrading &g = assignment->grading;
    const bool byGroup = g.groupCategoryId != 0 && !g.gradeGroupStudentsIndividually;
    const QHash<int, int> groups = m_groups.value(g.groupCategoryId);
    // The grader's account membership lets them grade in a closed grading period (checked
    // after a moderation in progress, which refuses them too).
    bool accountAdmin = false;
    if (const Teacher *grader = m_institution.teacher(QStringLiteral("CANVAS"), job.graderLogin))
        for (const Course &c : std::as_const(m_institution.courses))
            if (same(c.system, QStringLiteral("CANVAS")) && c.id == job.course)
                accountAdmin = m_institution.canvasAccountAdminOf(*grader, c);
    QStringList missing;
    for (const auto &[user, score] : std::as_const(job.grades)) {
        if (!enrolled(user)) {
            missing << u'\'' + user + u'\'';
            continue;
        }
        const int id = user.toInt();
        const bool moderating = g.moderatedGrading && !g.gradesPublished;
        if (moderating || (!accountAdmin && periodOf(job.course, g, id).closed)) {
            job.state = QStringLiteral("failed");
            job.message = QStringLiteral("Unexpected error, ID: %1").arg(m_nextErrorReport++);
            if (m_console)
                m_console(QStringLiteral("Canvas job failed: course %1, \"%2\", at user %3 (%4): %5")
                              .arg(job.course, job.assignment, user,
                                   moderating ? QStringLiteral("moderation in progress") : QStringLiteral("closed grading period"),
                                   job.message));
            return;
        }
        QList<int> targets{id};
        if (byGroup && groups.contains(id)) {
            targets.clear();
            for (const int member : canvasStudents())
                if (groups.value(member, -1) == groups.value(id))
                    targets.append(member);
        }
        const std::optional<double> kept = canvasGradeToScore(g, score, assignment->pointsPossible);
        for (const int member : std::as_const(targets)) {
            makeRow(job.course, job.assignmentId, member);
            m_excused.remove(QStringLiteral("%1|%2|%3").arg(job.course).arg(job.assignmentId).arg(member));
            holdCanvasScore(job.course, *assignment, member, kept);
        }
    }
    if (missing.isEmpty()) {
        job.state = QStringLiteral("completed");
        return;
    }
    job.state = QStringLiteral("failed");
    job.message = QStringLiteral("Couldn't find User(s) with API ids ") + missing.join(QStringLiteral(", "));
    if (m_console)
        m_console(QStringLiteral("Canvas job failed: course %1, \"%2\": %3").arg(job.course, job.assignment, job.message));
}

void CourseSystemSim::holdCanvasScore(const QString &courseId, const CanvasAssignment &a, int user, std::optional<double> score)
{
    const QString student = QString::number(user);
    QList<HeldScore> &held = m_scores[QStringLiteral("CANVAS|") + courseId][student];
    qsizetype found = -1;
    for (qsizetype i = 0; i < held.size(); ++i)
        if (same(held[i].item, a.name))
            found = i;
    if (!score) {
        if (found >= 0)
            held.removeAt(found);
    } else if (found >= 0) {
        held[found].score = *score;
    } else {
        held.append({a.name, *score, a.pointsPossible});
    }
    showScores(QStringLiteral("CANVAS"), courseId, student);
}

bool CourseSystemSim::setCanvasGrading(const QString &courseId, qint64 assignmentId, const CanvasGrading &grading)
{
    for (CanvasAssignment &a : canvasAssignments(courseId))
        if (a.id == assignmentId) {
            a.grading = grading;
            return true;
        }
    return false;
}

std::optional<CanvasGrading> CourseSystemSim::canvasGrading(const QString &courseId, qint64 assignmentId)
{
    for (const CanvasAssignment &a : canvasAssignments(courseId))
        if (a.id == assignmentId)
            return a.grading;
    return std::nullopt;
}

void CourseSystemSim::setCanvasGroups(qint64 categoryId, const QList<QList<int>> &groups)
{
    QHash<int, int> &members = m_groups[categoryId];
    members.clear();
    for (qsizetype i = 0; i < groups.size(); ++i)
        for (const int user : groups[i])
            members.insert(user, int(i) + 1);
}

void CourseSystemSim::excuseCanvas(const QString &courseId, qint64 assignmentId, int canvasUserId)
{
    for (const CanvasAssignment &a : canvasAssignments(courseId))
        if (a.id == assignmentId) {
            makeRow(courseId, assignmentId, canvasUserId);
            m_excused.insert(QStringLiteral("%1|%2|%3").arg(courseId).arg(assignmentId).arg(canvasUserId));
            holdCanvasScore(courseId, a, canvasUserId, std::nullopt);
        }
}

bool CourseSystemSim::canvasExcused(const QString &courseId, qint64 assignmentId, int canvasUserId) const
{
    return m_excused.contains(QStringLiteral("%1|%2|%3").arg(courseId).arg(assignmentId).arg(canvasUserId));
}

QString CourseSystemSim::canvasHelp()
{
    return QStringLiteral(
        "canvas COURSE ASSIGNMENT|\"NAME\" [points=N] [grading=points|percent|letter_grade|gpa_scale|pass_fail|not_graded] "
        "[group=CATEGORY|none] [individually=on|off] [moderated=on|off] [released=on|off] [closed=USER,...|none] "
        "[excuse=USER,...]; canvas groups CATEGORY USER,USER USER,...; canvas jobs normal|canceled|queued|waiting; "
        "canvas enrolment USER,... active|inactive|concluded; canvas periods COURSE [PERIOD=open|closed ...]; canvas accounts; "
        "canvas admin LOGIN ACCOUNT,...|none; canvas account COURSE ACCOUNT");
}

std::optional<QStringList> CourseSystemSim::canvasCommand(const QString &text, QString *error)
{
    // Words split at blanks; a quoted one keeps its blanks.
    QStringList words;
    {
        QString word;
        bool quoted = false, any = false;
        for (const QChar c : text) {
            if (c == u'"') {
                quoted = !quoted;
                any = true;
            } else if (c == u' ' && !quoted) {
                if (any || !word.isEmpty())
                    words << word;
                word.clear();
                any = false;
            } else {
                word += c;
            }
        }
        if (any || !word.isEmpty())
            words << word;
    }
    const auto fail = [error](const QString &message) -> std::optional<QStringList> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const auto users = [](const QString &list, bool *ok) {
        QList<int> out;
        *ok = true;
        if (list == u"none")
            return out;
        for (const QString &u : list.split(u',', Qt::SkipEmptyParts)) {
            bool number = false;
            out.append(u.toInt(&number));
            *ok = *ok && number;
        }
        return out;
    };
    if (words.isEmpty())
        return fail(canvasHelp());
    if (words[0] == u"jobs") {
        static const QHash<QString, QString> ends{{QStringLiteral("normal"), QString()},
                                                  {QStringLiteral("canceled"), QStringLiteral("canceled")},
                                                  {QStringLiteral("queued"), QStringLiteral("queued")},
                                                  {QStringLiteral("waiting"), QStringLiteral("waiting_for_external_tool")}};
        if (words.size() != 2 || !ends.contains(words[1]))
            return fail(canvasHelp());
        setCanvasJobEnd(ends.value(words[1]));
        return QStringList{m_jobEnd.isEmpty() ? QStringLiteral("Canvas grade jobs run as on Canvas")
                                              : QStringLiteral("Canvas grade jobs end %1").arg(m_jobEnd)};
    }
    if (words[0] == u"groups") {
        bool ok = words.size() >= 2;
        const qint64 category = words.value(1).toLongLong(&ok);
        QList<QList<int>> groups;
        for (const QString &g : words.mid(2)) {
            bool good = false;
            groups.append(users(g, &good));
            ok = ok && good;
        }
        if (!ok)
            return fail(canvasHelp());
        setCanvasGroups(category, groups);
        return QStringList{QStringLiteral("Canvas group category %1: %2 group(s)").arg(category).arg(groups.size())};
    }
    if (words[0] == u"enrolment" || words[0] == u"enrollment") {
        static const QHash<QString, QString> states{{QStringLiteral("active"), QStringLiteral("active")},
                                                    {QStringLiteral("inactive"), QStringLiteral("inactive")},
                                                    {QStringLiteral("concluded"), QStringLiteral("completed")},
                                                    {QStringLiteral("completed"), QStringLiteral("completed")}};
        bool ok = false;
        const QList<int> who = users(words.value(1), &ok);
        ok = ok && words.size() == 3 && states.contains(words[2]) && !who.isEmpty();
        for (const int user : who)
            ok = ok && user - 2000 >= 1 && user - 2000 <= m_institution.students.size();
        if (!ok)
            return fail(canvasHelp());
        QStringList named;
        for (const int user : who) {
            setCanvasEnrolment(user, states.value(words[2]));
            named << QString::number(user);
        }
        return QStringList{QStringLiteral("Canvas enrolment of %1: %2 (enrollment_state \"%3\")")
                               .arg(named.join(u','), words[2], canvasEnrolment(who.first()))};
    }
    if (words[0] == u"periods") {
        const bool known = std::any_of(m_institution.courses.cbegin(), m_institution.courses.cend(), [&words](const Course &c) {
            return same(c.system, QStringLiteral("CANVAS")) && c.id == words.value(1);
        });
        if (!known)
            return fail(canvasHelp());
        for (const QString &w : words.mid(2)) {
            bool number = false;
            const qint64 id = w.section(u'=', 0, 0).toLongLong(&number);
            const QString state = w.section(u'=', 1);
            if (!number || (state != u"open" && state != u"closed") || !setCanvasPeriodClosed(words[1], id, state == u"closed"))
                return fail(canvasHelp());
        }
        QStringList lines;
        for (const CanvasPeriod &p : canvasPeriods(words[1]))
            lines << QStringLiteral("Canvas course %1, grading period %2 \"%3\": %4")
                         .arg(words[1])
                         .arg(p.id)
                         .arg(p.title, p.closed ? QStringLiteral("closed") : QStringLiteral("open"));
        return lines;
    }
    // Canvas's accounts: the tree, who is an account user where, and whose account a course is.
    const auto accountLines = [this] {
        QStringList lines;
        for (const CanvasAccount &a : std::as_const(m_institution.canvasAccounts)) {
            QStringList users, courses;
            for (const Teacher &t : std::as_const(m_institution.teachers))
                if (same(t.system, QStringLiteral("CANVAS")) && t.canvasAccountUserOf.contains(a.id))
                    users << t.login;
            for (const Course &c : std::as_const(m_institution.courses))
                if (same(c.system, QStringLiteral("CANVAS")) && c.accountId == a.id)
                    courses << c.id;
            const CanvasAccount *parent = m_institution.canvasAccount(a.parentId);
            lines << QStringLiteral("Canvas account %1 \"%2\"%3: account users %4; courses %5")
                         .arg(a.id)
                         .arg(a.name,
                              parent ? QStringLiteral(" (below %1 \"%2\")").arg(parent->id).arg(parent->name) : QString(),
                              users.isEmpty() ? QStringLiteral("none") : users.join(QStringLiteral(", ")),
                              courses.isEmpty() ? QStringLiteral("none") : courses.join(QStringLiteral(", ")));
        }
        return lines;
    };
    if (words[0] == u"accounts" && words.size() == 1)
        return accountLines();
    if (words[0] == u"admin") {
        // canvas admin LOGIN ACCOUNT,...|none: the accounts the user is an account user of.
        Teacher *user = nullptr;
        for (Teacher &t : m_institution.teachers)
            if (same(t.system, QStringLiteral("CANVAS")) && same(t.login, words.value(1)))
                user = &t;
        bool ok = user && words.size() == 3;
        QList<int> accounts;
        if (ok && words[2] != u"none")
            for (const QString &id : words[2].split(u',', Qt::SkipEmptyParts)) {
                bool number = false;
                accounts.append(id.toInt(&number));
                ok = ok && number && m_institution.canvasAccount(accounts.last());
            }
        if (!ok)
            return fail(canvasHelp());
        user->canvasAccountUserOf = accounts;
        return accountLines();
    }
    if (words[0] == u"account") {
        // canvas account COURSE ACCOUNT: the course moves into that account.
        Course *course = nullptr;
        for (Course &c : m_institution.courses)
            if (same(c.system, QStringLiteral("CANVAS")) && c.id == words.value(1))
                course = &c;
        bool number = false;
        const int account = words.value(2).toInt(&number);
        if (!course || words.size() != 3 || !number || !m_institution.canvasAccount(account))
            return fail(canvasHelp());
        course->accountId = account;
        return accountLines();
    }
    if (words.size() < 2)
        return fail(canvasHelp());
    const QString course = words.value(0);
    bool byId = false;
    qint64 assignment = words.value(1).toLongLong(&byId);
    QStringList made;
    if (!byId) {
        // By name: the teacher's own assignment of that name, made (published, its rows
        // there, "points=N" points, 1 unless given) where the course has none.
        QList<CanvasAssignment> &list = canvasAssignments(course);
        for (const CanvasAssignment &a : std::as_const(list))
            if (same(a.name, words[1]) && !assignment)
                assignment = a.id;
        if (!assignment) {
            double points = 1;
            for (const QString &w : words.mid(2))
                if (w.startsWith(QLatin1String("points=")))
                    points = w.mid(7).toDouble();
            list.append({m_nextAssignment++, words[1], points, true, QStringLiteral("Made by the teacher.")});
            assignment = list.last().id;
            for (const int user : canvasStudents())
                makeRow(course, assignment, user);
            made << QStringLiteral("Canvas course %1: assignment %2 \"%3\" made, %4 points").arg(course).arg(assignment).arg(words[1]).arg(points);
        }
    }
    std::optional<CanvasGrading> g = canvasGrading(course, assignment);
    if (!g)
        return fail(QStringLiteral("canvas: no assignment %1 in course %2").arg(words.value(1), course));
    QList<int> excuse;
    for (const QString &w : words.mid(2)) {
        const QString key = w.section(u'=', 0, 0);
        const QString value = w.section(u'=', 1);
        bool good = !value.isEmpty();
        if (key == u"grading")
            g->gradingType = value;
        else if (key == u"group")
            g->groupCategoryId = value == u"none" ? 0 : value.toLongLong(&good);
        else if (key == u"individually" && (value == u"on" || value == u"off"))
            g->gradeGroupStudentsIndividually = value == u"on";
        else if (key == u"moderated" && (value == u"on" || value == u"off"))
            g->moderatedGrading = value == u"on";
        else if (key == u"released" && (value == u"on" || value == u"off"))
            g->gradesPublished = value == u"on";
        else if (key == u"closed") {
            const QList<int> closed = users(value, &good);
            g->closedFor = QSet<int>(closed.cbegin(), closed.cend());
        } else if (key == u"excuse")
            excuse = users(value, &good);
        else if (key != u"points" || byId)
            good = false;
        if (!good)
            return fail(canvasHelp());
    }
    setCanvasGrading(course, assignment, *g);
    for (const int user : std::as_const(excuse))
        excuseCanvas(course, assignment, user);
    QStringList closed;
    for (const int user : std::as_const(g->closedFor))
        closed << QString::number(user);
    closed.sort();
    const QList<CanvasPeriod> periods = canvasPeriods(course);
    const QString first = periods.isEmpty() ? QString()
                                            : QStringLiteral(" (due in \"%1\", %2)")
                                                  .arg(periods.first().title,
                                                       periods.first().closed ? QStringLiteral("closed") : QStringLiteral("open"));
    return made + QStringList{QStringLiteral("Canvas course %1, assignment %2: grading %3, group category %4%5, moderated %6%7, "
                                      "closed for %8%9")
                           .arg(course)
                           .arg(assignment)
                           .arg(g->gradingType)
                           .arg(g->groupCategoryId ? QString::number(g->groupCategoryId) : QStringLiteral("none"))
                           .arg(g->groupCategoryId ? (g->gradeGroupStudentsIndividually ? QStringLiteral(" (individually)")
                                                                                        : QStringLiteral(" (as a group)"))
                                                   : QString())
                           .arg(g->moderatedGrading ? QStringLiteral("yes") : QStringLiteral("no"))
                           .arg(g->moderatedGrading ? (g->gradesPublished ? QStringLiteral(" (released)") : QStringLiteral(" (in progress)"))
                                                    : QString())
                           .arg(closed.isEmpty() ? QStringLiteral("nobody") : closed.join(u','))
                           .arg(closed.isEmpty() ? QString() : first)};
}

QString CourseSystemSim::timeStampedKey(const QString &adminKey, qint64 unixSeconds)
{
    const QString ts = QString::number(unixSeconds);
    return sha1Hex(adminKey + u':' + ts) + u'|' + ts;
}

// The Moodle and Sakai plug-ins: form posts, password or single-sign-on mode.
Reply CourseSystemSim::plugin(const RecordedRequest &r, const QString &system, bool courses)
{
    if (r.method != "POST")
        return Reply::text(405, {});
    const auto form = formOf(r);
    const bool moodle = system == u"MOODLE";
    const bool sso = form.contains(QStringLiteral("_key"));
    const Teacher *t = m_institution.teacher(system, form.value(QStringLiteral("_login")).trimmed());
    const QString secret = form.value(QStringLiteral("_password"));
    bool keyOk = true;
    if (sso) {
        const QStringList parts = form.value(QStringLiteral("_key")).split(u'|');
        const qint64 ts = parts.value(1).toLongLong();
        keyOk = parts.size() == 2 && timeStampedKey(m_institution.adminSharedKey, ts) == form.value(QStringLiteral("_key"))
            && std::abs(QDateTime::currentSecsSinceEpoch() - ts) <= 600;
    }
    const bool credentialsOk = t && !secret.isEmpty() && secret == (sso ? t->ssoKey : t->password);
    const auto page = [](const QByteArray &text) {
        return xmlReply(200, "<html><body><p>Exception - " + text + "</p></body></html>", "text/html");
    };
    if (!courses) {
        if (keyOk && credentialsOk)
            return sso ? xmlReply(200, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") : Reply::text(200, {});
        if (!moodle)
            return page("Invalid login credentials");
        if (!keyOk)
            return page("key mismatch in Vottle_service.php:820");
        return page(sso ? "bad security key in Vottle_service.php:311" : "bad login in Vottle_service.php:289");
    }
    if (!keyOk || !credentialsOk) {
        if (!moodle)
            return Reply::text(200, "ERROR: invalid login");
        return page("Vottle_service.php:289");
    }
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><coursemembership username=\"%1\">").arg(xmlEscape(t->login));
    for (const Course &c : m_institution.coursesOf(*t))
        doc += QStringLiteral("<course id=\"%1\" name=\"%2\" usertype=\"I\" published=\"%3\"/>")
                   .arg(xmlEscape(c.id), xmlEscape(c.name), c.published ? u"true" : u"false");
    doc += QStringLiteral("</coursemembership>");
    return xmlReply(200, doc.toUtf8());
}

// Canvas REST: the caller's courses (paged by the Link header), enrolments, accounts, logins
// and the progress of bulk grade writes.
Reply CourseSystemSim::canvas(const RecordedRequest &r, const QByteArray &rest, QString *route)
{
    const QList<QByteArray> parts = rest.split('/');
    const auto named = [&](const char *name) { *route = QString::fromLatin1(name); };
    if (rest == "api/v1/courses")
        named("canvas-courses");
    else if (rest == "api/v1/accounts")
        named("canvas-accounts");
    else if (parts.size() == 5 && parts[2] == "courses" && parts[4] == "enrollments")
        named("canvas-enrollments");
    else if (parts.size() == 6 && parts[2] == "courses" && parts[4] == "students" && parts[5] == "submissions")
        named("canvas-bulk-read");
    else if (parts.size() >= 4 && parts[2] == "accounts")
        named(parts.size() == 5 && parts[4] == "logins" ? "canvas-logins" : "canvas-account");
    else if (parts.size() == 5 && parts[2] == "users" && parts[4] == "logins")
        named("canvas-logins");
    else if (parts.size() == 4 && parts[2] == "progress")
        named("canvas-progress");
    else if (parts.size() == 5 && parts[2] == "courses" && parts[4] == "effective_due_dates")
        named("canvas-due-dates");
    else if (parts.size() == 5 && parts[2] == "courses" && parts[4] == "grading_periods")
        named("canvas-grading-periods");
    else if (parts.size() == 5 && parts[2] == "courses" && parts[4] == "assignment_groups")
        named("canvas-assignment-groups");
    else
        named("canvas");
    runCanvasJobs();
    Reply refusal;
    const Teacher *caller = canvasCaller(r, &refusal);
    if (!caller)
        return refusal;
    if (*route == u"canvas-courses") {
        // Canvas reads enrollment_type from the query only; without it every course of the
        // caller is listed, those taken as a student too.
        const QString type = queryValue(r.query, QStringLiteral("enrollment_type"));
        QJsonArray all;
        for (const Course &c : std::as_const(m_institution.courses)) {
            if (!same(c.system, QStringLiteral("CANVAS")))
                continue;
            const bool teaches = c.teachers.contains(caller->login, Qt::CaseInsensitive);
            const bool takes = c.students.contains(caller->login, Qt::CaseInsensitive);
            if (!(teaches && (type.isEmpty() || type == u"teacher")) && !(takes && (type.isEmpty() || type == u"student")))
                continue;
            // The course's enrolments of the caller: the short type and the role's name.
            const QJsonObject enrollment = teaches
                ? QJsonObject{{"type", "teacher"}, {"role", c.teacherRole.isEmpty() ? QStringLiteral("TeacherEnrollment") : c.teacherRole},
                              {"user_id", canvasUserId(*caller)}, {"enrollment_state", "active"}}
                : QJsonObject{{"type", "student"}, {"role", "StudentEnrollment"}, {"user_id", canvasUserId(*caller)},
                              {"enrollment_state", "active"}};
            all.append(QJsonObject{{"id", c.id.toLongLong()},
                                   {"name", c.name},
                                   {"course_code", c.code},
                                   {"account_id", c.accountId},
                                   {"workflow_state", c.published ? "available" : "unpublished"},
                                   {"enrollments", QJsonArray{enrollment}}});
        }
        const Fault fault = m_faults.value(*route);
        return pagedJson(all, r.query, fault.pageSize,
                         (baseUrl() + QStringLiteral("/canvas/api/v1/courses")).toUtf8());
    }
    if (*route == u"canvas-enrollments")
        return canvasEnrollments(r, *caller, urlDecodedSegment(parts[3]));
    if (*route == u"canvas-bulk-read")
        return canvasBulkRead(r, *caller, urlDecodedSegment(parts[3]));
    if (*route == u"canvas-progress")
        return canvasProgress(*caller, urlDecodedSegment(parts[3]));
    if (*route == u"canvas-due-dates" && r.method == "GET")
        return canvasDueDates(r, *caller, urlDecodedSegment(parts[3]));
    if (*route == u"canvas-grading-periods" && r.method == "GET")
        return canvasGradingPeriods(r, *caller, urlDecodedSegment(parts[3]));
    if (*route == u"canvas-assignment-groups" && r.method == "GET")
        return canvasAssignmentGroups(r, *caller, urlDecodedSegment(parts[3]));
    const auto unauthorized = [] {
        return jsonReply(401, QJsonDocument(QJsonObject{{"status", "unauthorized"},
                                                        {"errors", QJsonArray{QJsonObject{{"message", "user not authorized to perform that action"}}}}}));
    };
    if (parts.size() == 5 && parts[2] == "users" && parts[4] == "logins")
        return canvasLogins(r, *caller, urlDecodedSegment(parts[3]));
    // An account as Canvas serialises it: its parent and its root (null for a root account).
    const auto accountJson = [this](const CanvasAccount &a) {
        const int root = m_institution.canvasAccountChain(a.id).constLast();
        return QJsonObject{{"id", a.id},
                           {"name", a.name},
                           {"parent_account_id", a.parentId ? QJsonValue(a.parentId) : QJsonValue()},
                           {"root_account_id", root == a.id ? QJsonValue() : QJsonValue(root)},
                           {"workflow_state", "active"}};
    };
    if (*route == u"canvas-accounts" && r.method == "GET") {
        // The accounts the caller is an account user of; none for a plain teacher.
        QJsonArray mine;
        for (const CanvasAccount &a : std::as_const(m_institution.canvasAccounts))
            if (caller->canvasAccountUserOf.contains(a.id))
                mine.append(accountJson(a));
        return pagedJson(mine, r.query, m_faults.value(*route).pageSize, (baseUrl() + QStringLiteral("/canvas/api/v1/accounts")).toUtf8());
    }
    if (*route == u"canvas-account" || *route == u"canvas-logins") {
        // An account is read by a token with account access, or by an account user of it or
        // of one above it.
        const CanvasAccount *account = m_institution.canvasAccount(parts[3].toInt());
        if (!caller->accountAccess && !(account && m_institution.canvasAccountUserAtOrAbove(*caller, account->id)))
            return unauthorized();
        if (*route == u"canvas-account")
            return account ? jsonReply(200, QJsonDocument(accountJson(*account)))
                           : jsonReply(404, QJsonDocument(QJsonObject{
                                                {"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
        // Without user[id], the caller's own logins, as Canvas lists them.
        const QString user = queryValue(r.query, QStringLiteral("user[id]"));
        return canvasLogins(r, *caller, user);
    }
    return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
}

// ---- set-up and console ----

QStringList CourseSystemSim::writeSetup(const QString &folder) const
{
    QStringList written;
    QDir().mkpath(folder);
    // A file an earlier run of the simulator wrote (it names the simulator's middleware or key
    // service on the loopback interface) follows it to this run's address, where that moved;
    // anything else a user wrote is theirs and stays as it is.
    const auto moveToThisAddress = [&](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QString text = QString::fromUtf8(f.read(4 * 1024 * 1024));
        f.close();
        static const QRegularExpression ours(QStringLiteral("https?://127\\.0\\.0\\.1:\\d+(?=/(middleware|keys)/Service\\.asmx)"));
        const QString earlier = ours.match(text).captured(0);
        if (earlier.isEmpty() || earlier == baseUrl())
            return;
        text.replace(earlier + u'/', baseUrl() + u'/');
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(text.toUtf8());
            written.append(path);
        }
    };
    const auto writeIfMissing = [&](const QString &name, const QByteArray &text) {
        const QString path = QDir(folder).filePath(name);
        for (const QString &existing : QDir(folder).entryList(QDir::Files))
            if (existing.compare(name, Qt::CaseInsensitive) == 0) {
                moveToThisAddress(QDir(folder).filePath(existing));
                return;
            }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.write(text);
            written.append(path);
        }
    };
    const QString config = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                          "<Config WebServiceURL_OLD=\"%1\" LMS_ConnectionTimeOut=\"30\" "
                                          "ShowPublishedCoursesOnly=\"TRUE\" ActivateSSO=\"\" WebCT=\"SC\" "
                                          "D2L_appID=\"%2\" D2L_appKey=\"%3\"%4/>\r\n")
                               .arg(xmlEscape(middlewareUrl()), xmlEscape(m_institution.d2lAppId), xmlEscape(m_institution.d2lAppKey),
                                    m_institution.d2lCallbackPort == 9080
                                        ? QString()
                                        : QStringLiteral(" D2L_CallbackPort=\"%1\"").arg(m_institution.d2lCallbackPort));
    writeIfMissing(QStringLiteral("Config.xml"), config.toUtf8());

    struct Entry
    {
        const char *type;
        const char *desc;
    };
    const Entry entries[] = {
        {"BB91", "Blackboard 9.1 (simulated)"}, {"Moodle", "Moodle (simulated)"},   {"Sakai", "Sakai (simulated)"},
        {"Canvas", "Canvas (simulated)"},       {"ANGEL7.2", "ANGEL (simulated)"},   {"BB70", "Blackboard 7 (simulated)"},
        {"WebCtVista", "WebCT Vista (simulated)"}, {"D2L", "Desire2Learn (simulated)"},
        {"Canvas", "Canvas, shared token (simulated)"},
    };
    QString registry = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CmsRoot wsURL=\"%1\" wsNameSpace=\"%2\" "
                                      "AuthUser=\"\" AuthPwd=\"\" AuthFlag=\"False\">\r\n"
                                      "  <CmsInfo Last_Selected_Index=\"0\" AutoLogin=\"False\">\r\n")
                           .arg(xmlEscape(keyServiceUrl()), xmlEscape(serviceNamespace()));
    int key = 1;
    for (const Entry &e : entries) {
        const QString type = QString::fromLatin1(e.type);
        const bool d2l = type == u"D2L";
        const bool sharedKey = type == u"BB91" || type == u"Moodle" || type == u"Sakai";
        // The second Canvas entry holds the administrator's token as the campus's universal
        // token, as the set-up wizard writes it.
        const bool sharedToken = type == u"Canvas" && QByteArray(e.desc).contains("shared token");
        registry += QStringLiteral("    <CMS Key=\"%1\" Type=\"%2\" ").arg(key++).arg(type);
        if (d2l)
            registry += QStringLiteral("D2L_Userid=\"\" D2L_Userkey=\"\" D2L_StudentRoleId=\"\" ");
        else
            registry += QStringLiteral("ssoKey=\"%1\" ")
                            .arg(sharedKey     ? b64(m_institution.adminSharedKey)
                                 : sharedToken ? b64(QStringLiteral("canvas-admin-token"))
                                               : QString());
        registry += QStringLiteral("Desc=\"%1\" UserName=\"\" Pwd=\"\" URL=\"%2\" RosterFileName=\"\" UploadFileName=\"\"%3/>\r\n")
                        .arg(QString::fromLatin1(e.desc), xmlEscape(systemUrl(type)), d2l ? QString() : QStringLiteral(" instSSOKey=\"\""));
    }
    registry += QStringLiteral("  </CmsInfo>\r\n  <LastSelectedCourse/>\r\n</CmsRoot>\r\n");
    writeIfMissing(QStringLiteral("Pontivo.xml"), registry.toUtf8());

    // The key service's client value is the installation's setting; the simulator takes any
    // 8-byte value. Added only when the installation names none.
    const QString iniPath = QDir(folder).filePath(QStringLiteral("Resources/Installation.ini"));
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    QSettings ini(iniPath, QSettings::IniFormat);
    bool changed = false;
    const auto setIfBlank = [&](const QString &key, const QString &value) {
        if (ini.value(key).toString().trimmed().isEmpty()) {
            ini.setValue(key, value);
            changed = true;
        }
    };
    setIfBlank(QStringLiteral("Sync/KeyServiceClient"), QString::fromLatin1(sampleKeyServiceClient));
    // The Valence application the simulator accepts, for a "Config.xml" that names none.
    setIfBlank(QStringLiteral("Sync/D2LAppID"), m_institution.d2lAppId);
    setIfBlank(QStringLiteral("Sync/D2LAppKey"), m_institution.d2lAppKey);
    if (changed) {
        ini.sync();
        if (ini.status() == QSettings::NoError)
            written.append(iniPath);
    }
    return written;
}

QStringList CourseSystemSim::sampleLogins() const
{
    QStringList lines;
    for (const Teacher &t : m_institution.teachers) {
        if (t.canvasAdmin)
            continue;
        if (same(t.system, QStringLiteral("CANVAS")))
            lines.append(QStringLiteral("%1: login ID %2, token %3, Security Key %4%5")
                             .arg(t.system, t.login, t.canvasToken, t.ssoKey,
                                  t.accountAccess ? QString() : QStringLiteral(" (token without account access)")));
        else
            lines.append(QStringLiteral("%1: user %2, password %3%4")
                             .arg(t.system, t.login, t.password,
                                  t.ssoKey.isEmpty() ? QString() : QStringLiteral(", single sign-on key ") + t.ssoKey));
    }
    lines.append(QStringLiteral("CANVAS (entry \"Canvas, shared token\"): a Canvas teacher's login ID and Security Key, no "
                                "token (the entry holds the campus's shared token)"));
    return lines;
}

// ---- grades ----

// Whom the grade job finds: a student of the course, active or inactive (not concluded, not
// withdrawn).
bool CourseSystemSim::enrolled(const QString &studentId) const
{
    bool ok = false;
    const int id = studentId.trimmed().toInt(&ok);
    const int n = id - 2000;
    return ok && n >= 1 && n <= m_institution.students.size() && !m_withdrawn.contains(id)
        && m_enrolment.value(id) != u"completed";
}

bool CourseSystemSim::setCanvasEnrolment(int canvasUserId, const QString &state)
{
    const int n = canvasUserId - 2000;
    if (n < 1 || n > m_institution.students.size())
        return false;
    if (state == u"active")
        m_enrolment.remove(canvasUserId);
    else if (state == u"inactive" || state == u"completed")
        m_enrolment.insert(canvasUserId, state);
    else
        return false;
    return true;
}

QString CourseSystemSim::canvasEnrolment(int canvasUserId) const
{
    return m_enrolment.value(canvasUserId, QStringLiteral("active"));
}

// ---- Canvas's grading periods and due dates ----

QList<CanvasPeriod> CourseSystemSim::canvasPeriods(const QString &courseId) const
{
    static const QList<CanvasPeriod> sample = samplePeriods();
    const auto it = m_periods.constFind(courseId);
    return it == m_periods.constEnd() ? sample : *it;
}

bool CourseSystemSim::setCanvasPeriodClosed(const QString &courseId, qint64 periodId, bool closed)
{
    QList<CanvasPeriod> periods = canvasPeriods(courseId);
    for (CanvasPeriod &p : periods)
        if (p.id == periodId) {
            p.closed = closed;
            m_periods.insert(courseId, periods);
            return true;
        }
    return false;
}

CanvasPeriod CourseSystemSim::periodOf(const QString &courseId, const CanvasGrading &g, int user) const
{
    const QList<CanvasPeriod> periods = canvasPeriods(courseId);
    if (periods.isEmpty())
        return {};
    return g.closedFor.contains(user) ? periods.first() : periods.last();
}

// ---- Canvas's submission rows and the jobs that make them ----

QList<int> CourseSystemSim::canvasStudents() const
{
    QList<int> out;
    for (int n = 1; n <= m_institution.students.size(); ++n)
        if (!m_withdrawn.contains(2000 + n))
            out.append(2000 + n);
    return out;
}

QList<CourseSystemSim::CanvasAssignment> &CourseSystemSim::canvasAssignments(const QString &courseId)
{
    QList<CanvasAssignment> &list = m_assignments[courseId];
    if (list.isEmpty()) {
        // The sample's assignments are older than the students' enrolments: their rows are
        // there, but for students enrolled since whose job has not run.
        for (const GradeItem &g : std::as_const(m_institution.gradeItems)) {
            list.append({g.id.toLongLong(), g.name, g.pointsPossible, g.published, QStringLiteral("Read chapter 3 first."), g.canvas});
            for (const int user : canvasStudents())
                if (!m_awaitingRows.contains(user))
                    makeRow(courseId, list.last().id, user);
        }
    }
    return list;
}

void CourseSystemSim::makeRow(const QString &courseId, qint64 assignmentId, int canvasUserId)
{
    CanvasRows &rows = m_rows[courseId];
    const QPair<qint64, int> key(assignmentId, canvasUserId);
    if (rows.ids.contains(key))
        return;
    const qint64 id = m_nextRow++;
    rows.ids.insert(key, id);
    rows.byId.emplace(id, key);
}

bool CourseSystemSim::canvasHasRow(const QString &courseId, qint64 assignmentId, int canvasUserId) const
{
    const auto it = m_rows.constFind(courseId);
    return it != m_rows.constEnd() && it->ids.contains(qMakePair(assignmentId, canvasUserId));
}

qint64 CourseSystemSim::jobClockMs()
{
    if (!m_jobClock.isValid())
        m_jobClock.start();
    return m_jobClock.elapsed();
}

QStringList CourseSystemSim::runCanvasJobs(bool all)
{
    QStringList lines;
    const qint64 now = jobClockMs();
    for (qsizetype i = 0; i < m_jobs.size();) {
        const CanvasJob job = m_jobs[i];
        if (!all && (m_jobDelayMs < 0 || now - job.queuedMs < m_jobDelayMs)) {
            ++i;
            continue;
        }
        m_jobs.removeAt(i);
        if (job.user == 0) {
            const QList<CanvasAssignment> &list = m_assignments[job.course];
            if (std::none_of(list.cbegin(), list.cend(), [&](const CanvasAssignment &a) { return a.id == job.assignment; }))
                continue;
            const QList<int> students = canvasStudents();
            for (const int user : students)
                makeRow(job.course, job.assignment, user);
            lines << QStringLiteral("Canvas job: course %1, assignment %2: submission rows made for %3 students")
                         .arg(job.course)
                         .arg(job.assignment)
                         .arg(students.size());
        } else {
            m_awaitingRows.remove(job.user);
            if (m_withdrawn.contains(job.user))
                continue;
            for (auto c = m_assignments.cbegin(); c != m_assignments.cend(); ++c)
                for (const CanvasAssignment &a : *c)
                    makeRow(c.key(), a.id, job.user);
            lines << QStringLiteral("Canvas job: user %1: submission rows made in every course").arg(job.user);
        }
    }
    if (m_console)
        for (const QString &line : std::as_const(lines))
            m_console(line);
    return lines;
}

QStringList CourseSystemSim::canvasJobLines() const
{
    QStringList out;
    const qint64 now = m_jobClock.isValid() ? m_jobClock.elapsed() : 0;
    for (const CanvasJob &job : m_jobs) {
        const QString when = m_jobDelayMs < 0 ? QStringLiteral("when run by hand")
                                              : QStringLiteral("in %1 s").arg(std::max<qint64>(0, job.queuedMs + m_jobDelayMs - now) / 1000.0);
        out << (job.user == 0 ? QStringLiteral("rows of assignment %1 in course %2, %3").arg(job.assignment).arg(job.course, when)
                              : QStringLiteral("rows of user %1 in every course, %2").arg(job.user).arg(when));
    }
    return out;
}

int CourseSystemSim::enrolStudent(const Student &student)
{
    m_institution.students.append(student);
    const int id = 2000 + int(m_institution.students.size());
    m_awaitingRows.insert(id);
    m_jobs.append({jobClockMs(), {}, 0, id});
    return id;
}

QMap<QString, QList<HeldScore>> CourseSystemSim::heldScores(const QString &system, const QString &courseId) const
{
    return m_scores.value(system.trimmed().toUpper() + u'|' + courseId.trimmed());
}

QStringList CourseSystemSim::scoreLines() const
{
    QStringList out;
    for (auto course = m_scores.cbegin(); course != m_scores.cend(); ++course) {
        const QString system = course.key().section(u'|', 0, 0);
        const QString id = course.key().section(u'|', 1);
        for (auto student = course->cbegin(); student != course->cend(); ++student)
            for (const HeldScore &h : *student)
                out << QStringLiteral("%1 course %2: %3 %4=%5/%6")
                           .arg(system, id, student.key(), h.item, QString::number(h.score), QString::number(h.pointsPossible));
    }
    return out;
}

void CourseSystemSim::showScores(const QString &system, const QString &courseId, const QString &student)
{
    if (!m_console)
        return;
    QStringList parts;
    for (const HeldScore &h : heldScores(system, courseId).value(student))
        parts << QStringLiteral("%1=%2/%3").arg(h.item, QString::number(h.score), QString::number(h.pointsPossible));
    m_console(QStringLiteral("grades %1 course %2: %3 %4").arg(system, courseId, student, parts.join(u' ')));
}

QString CourseSystemSim::takeGrades(const QString &system, const QString &courseId, const QByteArray &document, bool *readable)
{
    *readable = false;
    struct Item { QString name, points, score; };
    struct User { QString id; QList<Item> items; };
    QList<User> users;
    QXmlStreamReader x(document);
    int depth = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const auto a = x.attributes();
            if (depth == 1 && x.name() != u"coursegradebook")
                return {};
            if (depth == 2)
                users.append({a.value(QLatin1String("id")).toString().trimmed(), {}});
            else if (depth == 3 && !users.isEmpty())
                users.last().items.append({a.value(QLatin1String("name")).toString().trimmed(), a.value(QLatin1String("pointspossible")).toString().trimmed(),
                                           a.value(QLatin1String("score")).toString().trimmed()});
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (x.hasError() || depth != 0)
        return {};
    *readable = true;
    const QString key = system + u'|' + courseId;
    QString scoreErrors, pointErrors, unknown;
    const auto line = [](const QString &id, const Item &i) {
        return QStringLiteral("<user id='%1' usertype='S'><lineitem name='%2' pointspossible='%3' type='Quiz' score='%4' /></user>")
            .arg(xmlEscape(id), xmlEscape(i.name), xmlEscape(i.points), xmlEscape(i.score));
    };
    for (const User &u : users) {
        if (!enrolled(u.id)) {
            unknown += QStringLiteral("<user id='%1'></user>").arg(xmlEscape(u.id));
            continue;
        }
        QList<HeldScore> &held = m_scores[key][u.id];
        for (const Item &i : u.items) {
            const double score = i.score.toDouble();
            const double points = i.points.toDouble();
            HeldScore *found = nullptr;
            for (HeldScore &h : held)
                if (same(h.item, i.name))
                    found = &h;
            if (found && score < found->score) {
                scoreErrors += line(u.id, i);
                continue;
            }
            if (score > points) {
                pointErrors += line(u.id, i);
                continue;
            }
            if (found) {
                found->score = score;
                found->pointsPossible = points;
            } else {
                held.append({i.name, score, points});
            }
        }
        showScores(system, courseId, u.id);
    }
    if (scoreErrors.isEmpty() && pointErrors.isEmpty() && unknown.isEmpty())
        return {};
    QString doc = QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <errors courseid='%1'> ").arg(xmlEscape(courseId));
    if (!scoreErrors.isEmpty())
        doc += QStringLiteral("<SCOREUPDATEERRORS>") + scoreErrors + QStringLiteral("</SCOREUPDATEERRORS>");
    if (!pointErrors.isEmpty())
        doc += QStringLiteral("<pointspossibleupdateerrors>") + pointErrors + QStringLiteral("</pointspossibleupdateerrors>");
    if (!unknown.isEmpty())
        doc += QStringLiteral("<Userdoesnotexisterrors>") + unknown + QStringLiteral("</Userdoesnotexisterrors>");
    return doc + QStringLiteral(" </errors>");
}

std::optional<Reply> CourseSystemSim::grades(const RecordedRequest &r, QString *route)
{
    const QByteArray p = r.path;
    if (p == "/bb91/" + bbRest + "putGrades.jsp") {
        *route = QStringLiteral("bb91-grades");
        if (r.method != "POST")
            return Reply::text(405, {});
        const auto form = formOf(r);
        const auto answer = [](const QString &text) { return xmlReply(200, b64(text).toLatin1(), "text/plain"); };
        const QString user = unb64(form.value(QStringLiteral("username")));
        const QString secret = unb64(form.value(QStringLiteral("password")));
        const Teacher *t = m_institution.teacher(QStringLiteral("BB91"), user);
        if (form.value(QStringLiteral("key")) != sha1Hex(m_institution.adminSharedKey) || !t || secret.isEmpty()
            || (secret != t->password && secret != t->ssoKey))
            return answer(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><error>Invalid credentials</error>"));
        const QByteArray document = fw::net::base64Decode(form.value(QStringLiteral("xml")).toLatin1());
        QXmlStreamReader head(document);
        while (!head.atEnd() && head.readNext() != QXmlStreamReader::StartElement) {
        }
        const QString course = head.attributes().value(QLatin1String("courseid")).toString().trimmed();
        bool readable = false;
        const QString errors = takeGrades(QStringLiteral("BB91"), course, document, &readable);
        if (!readable)
            return answer(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><error>The grades could not be read.</error>"));
        return answer(errors.isEmpty() ? successMarker : errors);
    }
    QByteArray sakaiPath = p;
    if (sakaiPath.startsWith("/sakai//"))
        sakaiPath.remove(6, 1);
    const QByteArray moodleGrades = "/moodle/blocks/Vottle/rest.php/gradebook/";
    const QByteArray sakaiGrades = "/sakai/Vottle/rest/gradebook/";
    if (p.startsWith(moodleGrades) || sakaiPath.startsWith(sakaiGrades)) {
        const bool moodle = p.startsWith(moodleGrades);
        const QString system = moodle ? QStringLiteral("MOODLE") : QStringLiteral("SAKAI");
        *route = moodle ? QStringLiteral("moodle-grades") : QStringLiteral("sakai-grades");
        if (r.method != "POST")
            return Reply::text(405, {});
        const QString course = urlDecodedSegment(moodle ? p.mid(moodleGrades.size()) : sakaiPath.mid(sakaiGrades.size()));
        const auto form = formOf(r);
        const bool sso = form.contains(QStringLiteral("_key"));
        const Teacher *t = m_institution.teacher(system, form.value(QStringLiteral("_login")).trimmed());
        const QString secret = form.value(QStringLiteral("_password"));
        bool keyOk = true;
        if (sso) {
            const qint64 ts = form.value(QStringLiteral("_key")).section(u'|', 1).toLongLong();
            keyOk = timeStampedKey(m_institution.adminSharedKey, ts) == form.value(QStringLiteral("_key"));
        }
        if (!keyOk || !t || secret.isEmpty() || secret != (sso ? t->ssoKey : t->password))
            return Reply::text(200, "ERROR: invalid login");
        bool readable = false;
        const QString errors = takeGrades(system, course, form.value(QStringLiteral("_xml")).toUtf8(), &readable);
        if (!readable)
            return xmlReply(200, "<html><body><p>Exception - the gradebook could not be read</p></body></html>", "text/html");
        return errors.isEmpty() ? Reply::text(200, "TRUE") : xmlReply(200, errors.toUtf8());
    }
    if (p.startsWith("/middleware/") && r.body.contains("PostGradeBookForCourseMAC")) {
        *route = QStringLiteral("middleware-grades");
        const auto call = readSoapRequest(r.body);
        if (!call)
            return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("The request could not be read.")));
        const QString user = unb64(call->parameters.value(QStringLiteral("sUserName")));
        const QString password = unb64(call->parameters.value(QStringLiteral("sPassword")));
        const QString type = unb64(call->parameters.value(QStringLiteral("sLMSType"))).trimmed().toUpper();
        const Teacher *t = m_institution.teacher(type, user);
        if (!t || password.isEmpty() || (password != t->password && password != t->ssoKey))
            return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("Invalid user name or password.")));
        const QByteArray document = fw::net::base64Decode(call->parameters.value(QStringLiteral("sGrades")).toLatin1());
        QXmlStreamReader head(document);
        while (!head.atEnd() && head.readNext() != QXmlStreamReader::StartElement) {
        }
        const QString course = head.attributes().value(QLatin1String("courseid")).toString().trimmed();
        bool readable = false;
        const QString errors = takeGrades(type, course, document, &readable);
        if (!readable)
            return xmlReply(500, soapFault(QStringLiteral("soap:Client"), QStringLiteral("The grades could not be read.")));
        return xmlReply(200, soapAnswer(call->method, b64(errors.isEmpty() ? QStringLiteral("TRUE") : errors)));
    }
    if (p.startsWith("/canvas/api/v1/courses/") && p.contains("/assignments"))
        return canvasGrades(r, p.mid(8), route);
    return std::nullopt;
}

// Canvas: the assignments of a course (listed, created, changed) and their submissions.
Reply CourseSystemSim::canvasGrades(const RecordedRequest &r, const QByteArray &rest, QString *route)
{
    const QByteArray path = rest;
    const QList<QByteArray> parts = path.split('/'); // api v1 courses C assignments [A [submissions U]]
    *route = parts.size() >= 8 ? QStringLiteral("canvas-submissions") : QStringLiteral("canvas-assignments");
    if (parts.size() == 8 && parts[7] == "update_grades")
        *route = QStringLiteral("canvas-bulk-write");
    runCanvasJobs();
    Reply refusal;
    const Teacher *owner = canvasCaller(r, &refusal);
    if (!owner)
        return refusal;
    const QString course = urlDecodedSegment(parts.value(3));
    if (!courseOf(*owner, course))
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    QList<CanvasAssignment> &list = canvasAssignments(course);
    const auto json = [this, &course](const CanvasAssignment &a) { return canvasAssignmentJson(course, a); };
    const auto formValues = [&r] {
        QMap<QString, QString> out;
        for (const auto &[k, v] : QUrlQuery(QString::fromUtf8(r.body)).queryItems(QUrl::FullyDecoded))
            out.insert(QString(k).replace(u'+', u' '), QString(v).replace(u'+', u' '));
        return out;
    };
    if (parts.size() == 5) {
        if (r.method == "GET") {
            QJsonArray all;
            for (const CanvasAssignment &a : list)
                all.append(json(a));
            const Fault fault = m_faults.value(QStringLiteral("canvas-assignments"));
            const QByteArray self = (baseUrl() + QStringLiteral("/canvas/api/v1/courses/") + course + QStringLiteral("/assignments")).toUtf8();
            return pagedJson(all, r.query, fault.pageSize, self);
        }
        if (r.method == "POST") {
            const auto form = formValues();
            if (form.contains(QStringLiteral("Authorization")))
                return jsonReply(400, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "A token in the form."}}}}}));
            CanvasAssignment a{m_nextAssignment++, form.value(QStringLiteral("assignment[name]")),
                               form.value(QStringLiteral("assignment[points_possible]")).toDouble(),
                               form.value(QStringLiteral("assignment[published]")) == u"true",
                               form.value(QStringLiteral("assignment[description]"))};
            a.grading.gradingType = form.value(QStringLiteral("assignment[grading_type]"), QStringLiteral("points"));
            list.append(a);
            // Its rows come from a background job, some time after this answer.
            m_jobs.append({jobClockMs(), course, a.id, 0});
            return jsonReply(201, QJsonDocument(json(a)));
        }
        return Reply::text(405, {});
    }
    const qint64 id = parts.value(5).toLongLong();
    CanvasAssignment *assignment = nullptr;
    for (CanvasAssignment &a : list)
        if (a.id == id)
            assignment = &a;
    if (!assignment)
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    if (parts.size() == 6) {
        if (r.method != "PUT")
            return Reply::text(405, {});
        const auto form = formValues();
        if (form.contains(QStringLiteral("assignment[name]")))
            assignment->name = form.value(QStringLiteral("assignment[name]"));
        if (form.contains(QStringLiteral("assignment[points_possible]")))
            assignment->pointsPossible = form.value(QStringLiteral("assignment[points_possible]")).toDouble();
        if (form.contains(QStringLiteral("assignment[published]")))
            assignment->published = form.value(QStringLiteral("assignment[published]")) == u"true";
        if (form.contains(QStringLiteral("assignment[description]")))
            assignment->description = form.value(QStringLiteral("assignment[description]"));
        if (form.contains(QStringLiteral("assignment[grading_type]")))
            assignment->grading.gradingType = form.value(QStringLiteral("assignment[grading_type]"));
        return jsonReply(200, QJsonDocument(json(*assignment)));
    }
    if (*route == u"canvas-bulk-write") {
        if (r.method != "POST")
            return Reply::text(405, {});
        if (!assignment->published)
            return jsonReply(401, QJsonDocument(QJsonObject{{"status", "unauthorized"},
                                                            {"errors", QJsonArray{QJsonObject{{"message", "user not authorized to perform that action"}}}}}));
        // grade_data[<student id>][posted_grade]=<score>, in the order sent
        CanvasProgress job;
        job.course = course;
        job.assignment = assignment->name;
        job.assignmentId = assignment->id;
        job.caller = canvasUserId(*owner);
        job.graderLogin = owner->login;
        for (const auto &[key, value] : fw::net::formDecode(r.body)) {
            if (!key.startsWith(QLatin1String("grade_data[")) || !key.endsWith(QLatin1String("][posted_grade]")))
                continue;
            bool number = false;
            const double score = value.toDouble(&number);
            if (number)
                job.grades.append({key.mid(11, key.size() - 11 - 15), score});
        }
        const qint64 id = m_nextProgress++;
        m_progress.insert(id, job);
        return jsonReply(200, QJsonDocument(QJsonObject{
                                  {"id", id}, {"context_type", "Course"}, {"tag", "submissions_update"}, {"completion", 0},
                                  {"workflow_state", "queued"}, {"message", QJsonValue()},
                                  {"url", baseUrl() + QStringLiteral("/canvas/api/v1/progress/") + QString::number(id)}}));
    }
    const QString student = urlDecodedSegment(parts.value(7));
    if (!enrolled(student))
        return jsonReply(404, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "The specified resource does not exist."}}}}}));
    QList<HeldScore> &held = m_scores[QStringLiteral("CANVAS|") + course][student];
    HeldScore *found = nullptr;
    for (HeldScore &h : held)
        if (same(h.item, assignment->name))
            found = &h;
    const auto submission = [&] {
        QJsonObject o{{"id", 80000 + student.toInt()}, {"user_id", student.toInt()}, {"assignment_id", assignment->id},
                      {"workflow_state", found ? "graded" : "unsubmitted"}};
        o.insert(QStringLiteral("score"), found ? QJsonValue(found->score) : QJsonValue());
        return o;
    };
    if (r.method == "GET")
        return jsonReply(200, QJsonDocument(submission()));
    if (r.method != "PUT")
        return Reply::text(405, {});
    *route = QStringLiteral("canvas-grade");
    if (!assignment->published)
        return jsonReply(401, QJsonDocument(QJsonObject{{"status", "unauthorized"},
                                                        {"errors", QJsonArray{QJsonObject{{"message", "user not authorized to perform that action"}}}}}));
    const auto form = formValues();
    bool number = false;
    const double score = form.value(QStringLiteral("submission[posted_grade]")).toDouble(&number);
    if (!number)
        return jsonReply(400, QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "posted_grade is no number"}}}}}));
    makeRow(course, assignment->id, student.toInt());
    if (found)
        found->score = score;
    else
        held.append({assignment->name, score, assignment->pointsPossible});
    found = &held.last();
    for (HeldScore &h : held)
        if (same(h.item, assignment->name))
            found = &h;
    showScores(QStringLiteral("CANVAS"), course, student);
    return jsonReply(200, QJsonDocument(submission()));
}

// ---- Desire2Learn Valence ----

namespace {

QString valenceSignature(const QString &key, const QString &message)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A server sends the browser back to the application's registered Trusted URL only.
const QByteArray untrustedTarget = "The request's 'x_target' value does not match the allowed values";

Reply valenceText(int status, const QByteArray &text)
{
    Reply r = Reply::text(status, text);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    return r;
}

QByteArray htmlEscape(const QString &text) { return markupEscape(text).toUtf8(); }

QByteArray signInPage(const QString &appId, const QString &signature, const QString &target, const QString &error)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Desire2Learn sign-in (simulated)</title></head>"
                      "<body style=\"font-family:sans-serif;margin:3em\"><h1>Desire2Learn (simulated)</h1>"
                      "<p>Sign in to let the application use your account.</p>";
    if (!error.isEmpty())
        page += "<p style=\"color:#b00\">" + htmlEscape(error) + "</p>";
    page += "<form method=\"post\" action=\"/d2l/auth/api/token\">"
            "<input type=\"hidden\" name=\"x_a\" value=\"" + htmlEscape(appId) + "\">"
            "<input type=\"hidden\" name=\"x_b\" value=\"" + htmlEscape(signature) + "\">"
            "<input type=\"hidden\" name=\"x_target\" value=\"" + htmlEscape(target) + "\">"
            "<p><label>User name <input name=\"user\" autofocus></label></p>"
            "<p><label>Password <input name=\"password\" type=\"password\"></label></p>"
            "<p><button type=\"submit\">Sign in</button></p></form></body></html>";
    return page;
}

} // namespace

namespace {

// A problem as current Valence servers describe it (Errors.ProblemDetails).
Reply valenceProblem(int status, const QString &title, const QString &detail)
{
    Reply r = Reply::text(status, QJsonDocument(QJsonObject{{"type", "about:blank"}, {"title", title}, {"status", status},
                                                            {"detail", detail}})
                                      .toJson(QJsonDocument::Compact));
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/problem+json; charset=utf-8")));
    return r;
}

Reply valenceNotFound(const QString &detail = QStringLiteral("The resource was not found."))
{
    return valenceProblem(404, QStringLiteral("Not Found"), detail);
}

// A grade object as the server sends it, from what was given (the input form: no "Id", the
// description as RichTextInput). Whatever the input leaves out takes its default: an update
// replaces the whole object.
QJsonObject gradeObjectOutput(const QString &id, const QJsonObject &in)
{
    QJsonObject o;
    o.insert("Id", id.toLongLong());
    o.insert("Name", in.value("Name").toString());
    o.insert("ShortName", in.value("ShortName").toString());
    o.insert("GradeType", in.value("GradeType").toString());
    o.insert("CategoryId", in.value("CategoryId").isDouble() ? in.value("CategoryId") : QJsonValue(0));
    const QJsonObject d = in.value("Description").toObject();
    const bool html = d.value("Type").toString() == QLatin1String("Html");
    const QString content = d.value("Content").toString();
    o.insert("Description", QJsonObject{{"Text", html ? QString(content).remove(QRegularExpression(QStringLiteral("<[^>]*>"))) : content},
                                        {"Html", html ? content : content.toHtmlEscaped()}});
    if (in.contains("MaxPoints"))
        o.insert("MaxPoints", in.value("MaxPoints"));
    for (const char *flag : {"CanExceedMaxPoints", "IsBonus", "ExcludeFromFinalGradeCalculation", "IsHidden"})
        o.insert(QLatin1String(flag), in.value(QLatin1String(flag)).toBool());
    o.insert("GradeSchemeId", in.value("GradeSchemeId").isDouble() ? in.value("GradeSchemeId") : QJsonValue());
    o.insert("GradeSchemeUrl", QStringLiteral("/d2l/api/le/1.75/grades/schemes/0"));
    o.insert("Weight", 0);
    o.insert("AssociatedTool", in.value("AssociatedTool").isObject() ? in.value("AssociatedTool") : QJsonValue());
    return o;
}

// What the server refuses in a grade object given to it, or "" when it takes it.
QString gradeObjectInputFault(const QJsonObject &in)
{
    if (!in.value("Name").isString() || in.value("Name").toString().trimmed().isEmpty())
        return QStringLiteral("The grade object's name is empty.");
    if (in.value("GradeType").toString().compare(QLatin1String("Numeric"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("The grade object's GradeType is not valid.");
    if (!in.value("MaxPoints").isDouble())
        return QStringLiteral("The grade object is not valid.");
    if (in.contains("Id"))
        return QStringLiteral("An Id may not be provided for a grade object.");
    const QJsonValue d = in.value("Description");
    if (!d.isUndefined() && !d.isNull() && (!d.toObject().contains("Content") || !d.toObject().contains("Type")))
        return QStringLiteral("The grade object's Description must be RichTextInput.");
    // A RichTextInput's type is "Text" or "Html", written so.
    if (const QString type = d.toObject().value("Type").toString();
        d.toObject().contains("Type") && type != QLatin1String("Text") && type != QLatin1String("Html"))
        return QStringLiteral("The grade object's Description Type must be Text or Html.");
    return {};
}

} // namespace

QList<CourseSystemSim::D2LGradeObject> &CourseSystemSim::d2lGradeObjects(const QString &courseId)
{
    auto it = m_d2lGrades.find(courseId);
    if (it == m_d2lGrades.end()) {
        QList<D2LGradeObject> objects;
        for (const GradeItem &g : std::as_const(m_institution.gradeItems)) {
            QJsonObject in{{"Name", g.name}, {"ShortName", g.name.left(1) + g.name.right(1)}, {"GradeType", "Numeric"},
                           {"CategoryId", d2lSampleCategory}, {"MaxPoints", g.pointsPossible},
                           {"Description", QJsonObject{{"Content", "<p>Weekly <b>polling</b></p>"}, {"Type", "Html"}}}};
            objects.append(gradeObjectOutput(g.id, in));
        }
        it = m_d2lGrades.insert(courseId, objects);
    }
    return *it;
}

QJsonObject CourseSystemSim::d2lGradeObject(const QString &courseId, const QString &gradeObjectId)
{
    for (const D2LGradeObject &g : d2lGradeObjects(courseId))
        if (QString::number(g.value("Id").toInteger()) == gradeObjectId)
            return g;
    return {};
}

Reply CourseSystemSim::valenceSignIn(const RecordedRequest &r)
{
    const Institution &in = m_institution;
    if (r.method == "GET") {
        const QUrlQuery q(QString::fromUtf8(r.query));
        const QString appId = q.queryItemValue(QStringLiteral("x_a"), QUrl::FullyDecoded);
        const QString signature = q.queryItemValue(QStringLiteral("x_b"), QUrl::FullyDecoded);
        const QString target = q.queryItemValue(QStringLiteral("x_target"), QUrl::FullyDecoded);
        if (appId != in.d2lAppId || target.isEmpty() || signature != valenceSignature(in.d2lAppKey, target))
            return valenceText(403, "Invalid application signature");
        if (target != in.d2lTrustedUrl())
            return valenceText(403, untrustedTarget);
        Reply page = Reply::text(200, signInPage(appId, signature, target, QString()));
        page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        return page;
    }
    if (r.method != "POST")
        return valenceText(405, "Method not allowed");
    const QMap<QString, QString> form = formOf(r);
    const QString target = form.value(QStringLiteral("x_target"));
    if (form.value(QStringLiteral("x_a")) != in.d2lAppId || target.isEmpty()
        || form.value(QStringLiteral("x_b")) != valenceSignature(in.d2lAppKey, target))
        return valenceText(403, "Invalid application signature");
    if (target != in.d2lTrustedUrl())
        return valenceText(403, untrustedTarget);
    const Teacher *t = in.teacher(QStringLiteral("D2L"), form.value(QStringLiteral("user")));
    if (!t || form.value(QStringLiteral("password")) != t->password) {
        Reply page = Reply::text(200, signInPage(in.d2lAppId, form.value(QStringLiteral("x_b")), target,
                                                 QStringLiteral("Invalid user name or password.")));
        page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        return page;
    }
    QUrl back(target);
    QUrlQuery q(back);
    q.addQueryItem(QStringLiteral("x_a"), QString::fromLatin1(QUrl::toPercentEncoding(t->d2lUserId)));
    q.addQueryItem(QStringLiteral("x_b"), QString::fromLatin1(QUrl::toPercentEncoding(t->d2lUserKey)));
    back.setQuery(q);
    Reply redirect = Reply::text(302, {});
    redirect.headers.append(qMakePair(QByteArray("Location"), back.toEncoded()));
    return redirect;
}

Reply CourseSystemSim::valence(const RecordedRequest &r, QString *route)
{
    const Institution &in = m_institution;
    const QByteArray path = r.path;
    if (path == "/d2l/auth/api/token") {
        *route = QStringLiteral("d2l-signin");
        return valenceSignIn(r);
    }
    // The versions the server offers: asked before a version is chosen, by anyone.
    if (path == "/d2l/api/versions/" && r.method == "GET") {
        *route = QStringLiteral("d2l-versions");
        QJsonArray products;
        for (auto it = in.d2lVersions.cbegin(); it != in.d2lVersions.cend(); ++it)
            products.append(QJsonObject{{"ProductCode", it.key()}, {"LatestVersion", it.value().value(it.value().size() - 1)},
                                        {"SupportedVersions", QJsonArray::fromStringList(it.value())}});
        return jsonReply(200, QJsonDocument(products));
    }
    // The signature: x_c under the application key, x_d under the user's, over the method,
    // the path in small letters and x_t, which must be within 300 s of this server's clock.
    const QUrlQuery q(QString::fromUtf8(r.query));
    const auto value = [&](const char *name) { return q.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    const qint64 now = (unixSeconds ? unixSeconds() : QDateTime::currentSecsSinceEpoch()) + in.d2lClockSkew;
    const Teacher *user = nullptr;
    for (const Teacher &t : in.teachers)
        if (same(t.system, QStringLiteral("D2L")) && t.d2lUserId == value("x_b"))
            user = &t;
    bool stampOk = false;
    const qint64 stamp = value("x_t").toLongLong(&stampOk);
    const QString base = QString::fromLatin1(r.method).toUpper() + u'&' + QUrl::fromPercentEncoding(path).toLower() + u'&' + value("x_t");
    if (value("x_a") != in.d2lAppId || !user || value("x_c") != valenceSignature(in.d2lAppKey, base)
        || value("x_d") != valenceSignature(user->d2lUserKey, base) || !stampOk)
        return valenceText(403, "Invalid token");
    if (std::llabs(stamp - now) > 300)
        return valenceText(403, "Timestamp out of range\r\n" + QByteArray::number(now));

    const QList<QByteArray> parts = path.split('/'); // "", "d2l", "api", product, version, ...
    const QByteArray product = parts.value(3);
    const QList<QByteArray> rest = parts.mid(5);
    // A route under a version the server does not offer is not there.
    if (!in.d2lVersions.value(QString::fromLatin1(product)).contains(QString::fromLatin1(parts.value(4))))
        return valenceNotFound();
    const QList<Course> courses = in.coursesOf(*user);
    const auto courseById = [&](const QByteArray &id) -> const Course * {
        for (const Course &c : courses)
            if (c.id == QString::fromLatin1(id))
                return &c;
        return nullptr;
    };
    const auto studentPosition = [&](const QString &userId) {
        const int n = userId.toInt() - 3000;
        return n >= 1 && n <= in.students.size() ? n : 0;
    };
    const QString teacherId = QStringLiteral("2999");

    if (product == "lp" && rest == QList<QByteArray>{"roles", ""}) {
        *route = QStringLiteral("d2l-roles");
        QJsonArray roles;
        roles.append(QJsonObject{{"Identifier", QString::number(d2lInstructorRole)}, {"DisplayName", "Instructor"}, {"Code", QJsonValue()}});
        roles.append(QJsonObject{{"Identifier", QString::number(d2lStudentRole)}, {"DisplayName", "Student"}, {"Code", QJsonValue()}});
        roles.append(QJsonObject{{"Identifier", "111"}, {"DisplayName", "Teaching Assistant"}, {"Code", QJsonValue()}});
        return jsonReply(200, QJsonDocument(roles));
    }
    if (product == "lp" && rest == QList<QByteArray>{"enrollments", "myenrollments", ""}) {
        *route = QStringLiteral("d2l-enrollments");
        QJsonArray all;
        all.append(QJsonObject{{"OrgUnit", QJsonObject{{"Id", 6000}, {"Type", QJsonObject{{"Id", 5}, {"Code", "Semester"}, {"Name", "Semester"}}},
                                                      {"Name", "Fall term"}, {"Code", QJsonValue()}}},
                               {"Access", QJsonObject{{"IsActive", true}, {"CanAccess", true}}}});
        for (const Course &c : courses)
            all.append(QJsonObject{{"OrgUnit", QJsonObject{{"Id", c.id.toInt()},
                                                          {"Type", QJsonObject{{"Id", 3}, {"Code", "Course Offering"}, {"Name", "Course Offering"}}},
                                                          {"Name", c.name}, {"Code", c.code}}},
                                   {"Access", QJsonObject{{"IsActive", c.published}, {"CanAccess", true}}}});
        const auto fault = m_faults.value(QStringLiteral("d2l-enrollments"));
        const int size = std::max(1, fault.pageSize > 0 ? fault.pageSize : in.d2lPageSize);
        const int from = std::max(0, value("Bookmark").toInt());
        QJsonArray items;
        for (int i = from; i < all.size() && i < from + size; ++i)
            items.append(all.at(i));
        const bool more = from + size < all.size();
        // PagingInfo first, as the server writes it (QJsonObject would sort the members).
        const QJsonObject paging{{"Bookmark", more ? QString::number(from + size) : QString()}, {"HasMoreItems", more}};
        Reply page = Reply::text(200, "{\"PagingInfo\":" + QJsonDocument(paging).toJson(QJsonDocument::Compact) + ",\"Items\":"
                                          + QJsonDocument(items).toJson(QJsonDocument::Compact) + "}");
        page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
        return page;
    }
    if (product == "le" && rest.size() == 3 && rest.at(1) == "classlist" && rest.at(2).isEmpty()) {
        *route = QStringLiteral("d2l-classlist");
        if (!courseById(rest.at(0)))
            return valenceNotFound();
        // Each entry (Enrollment.ClasslistUser) names the user's role in the course.
        const auto withRole = [&](QJsonObject entry, int role) {
            if (in.d2lClassListRoles)
                entry.insert("RoleId", role);
            return entry;
        };
        QJsonArray list;
        list.append(withRole(QJsonObject{{"Identifier", teacherId}, {"ProfileIdentifier", "p2999"}, {"DisplayName", user->displayName},
                                         {"Username", user->login}, {"OrgDefinedId", QJsonValue()}, {"Email", user->login + "@example.edu"}},
                             d2lInstructorRole));
        for (int i = 0; i < in.students.size(); ++i) {
            const Student &st = in.students.at(i);
            list.append(withRole(QJsonObject{{"Identifier", d2lStudentId(i + 1)}, {"ProfileIdentifier", "p" + d2lStudentId(i + 1)},
                                             {"DisplayName", st.firstName + u' ' + st.lastName}, {"Username", st.login},
                                             {"OrgDefinedId", st.id}, {"Email", st.login}},
                                 d2lStudentRole));
        }
        return jsonReply(200, QJsonDocument(list));
    }
    if (product == "lp" && rest.size() == 5 && rest.at(0) == "enrollments" && rest.at(1) == "orgUnits" && rest.at(3) == "users") {
        *route = QStringLiteral("d2l-user");
        const QString who = QString::fromLatin1(rest.at(4));
        if (!courseById(rest.at(2)) || (who != teacherId && !studentPosition(who)))
            return valenceNotFound();
        const int role = who == teacherId ? d2lInstructorRole : d2lStudentRole;
        return jsonReply(200, QJsonDocument(QJsonObject{{"OrgUnitId", QString::fromLatin1(rest.at(2)).toInt()},
                                                        {"UserId", who.toInt()}, {"RoleId", role}, {"IsCascading", false}}));
    }
    if (product == "le" && rest.size() >= 2 && rest.at(1) == "grades") {
        const QString course = QString::fromLatin1(rest.at(0));
        if (!courseById(rest.at(0)))
            return valenceNotFound();
        QList<D2LGradeObject> &objects = d2lGradeObjects(course);
        const auto idOf = [](const D2LGradeObject &g) { return QString::number(g.value("Id").toInteger()); };
        const auto badRequest = [](const QString &detail) { return valenceProblem(400, QStringLiteral("Bad Request"), detail); };
        if (rest.size() == 3 && rest.at(2).isEmpty()) {
            *route = QStringLiteral("d2l-grades");
            if (r.method == "GET") {
                QJsonArray list;
                for (const D2LGradeObject &g : std::as_const(objects))
                    list.append(g);
                return jsonReply(200, QJsonDocument(list));
            }
            if (r.method == "POST") {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                if (const QString fault = gradeObjectInputFault(body); !fault.isEmpty())
                    return badRequest(fault);
                const D2LGradeObject g = gradeObjectOutput(QString::number(m_d2lNextGradeId++), body);
                objects.append(g);
                return jsonReply(200, QJsonDocument(g));
            }
        }
        if (rest.size() == 3 && (r.method == "GET" || r.method == "PUT")) {
            *route = QStringLiteral("d2l-grades");
            const QString id = QString::fromLatin1(rest.at(2));
            for (D2LGradeObject &g : objects)
                if (idOf(g) == id) {
                    if (r.method == "GET")
                        return jsonReply(200, QJsonDocument(g));
                    // An update replaces the whole object with what was sent.
                    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                    if (const QString fault = gradeObjectInputFault(body); !fault.isEmpty())
                        return badRequest(fault);
                    g = gradeObjectOutput(id, body);
                    return jsonReply(200, QJsonDocument(g));
                }
            return valenceNotFound();
        }
        if (rest.size() >= 4 && rest.at(2) == "values") {
            *route = QStringLiteral("d2l-values");
            const QString who = QString::fromLatin1(rest.at(3));
            if (!studentPosition(who))
                return valenceNotFound(QStringLiteral("The user is not enrolled in the org unit."));
            QJsonArray values;
            for (const D2LGradeObject &g : std::as_const(objects)) {
                const QString key = course + u'/' + idOf(g) + u'/' + who;
                if (d2lScores.contains(key))
                    values.append(QJsonObject{{"GradeObjectIdentifier", idOf(g)}, {"GradeObjectName", g.value("Name")},
                                              {"PointsNumerator", d2lScores.value(key)}, {"PointsDenominator", g.value("MaxPoints")}});
            }
            return jsonReply(200, QJsonDocument(values));
        }
        if (rest.size() == 5 && rest.at(3) == "values" && r.method == "PUT") {
            *route = QStringLiteral("d2l-values");
            const QString who = QString::fromLatin1(rest.at(4));
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            bool known = false;
            for (const D2LGradeObject &g : std::as_const(objects))
                known = known || idOf(g) == QString::fromLatin1(rest.at(2));
            if (!known || !studentPosition(who))
                return valenceNotFound();
            if (!body.value("PointsNumerator").isDouble())
                return badRequest(QStringLiteral("The grade value is not valid."));
            d2lScores.insert(course + u'/' + QString::fromLatin1(rest.at(2)) + u'/' + who, body.value("PointsNumerator").toDouble());
            return Reply::text(200, {});
        }
    }
    return valenceNotFound();
}

} // namespace coursesim
