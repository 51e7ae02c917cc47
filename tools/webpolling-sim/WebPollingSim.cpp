#include "tools/webpolling-sim/WebPollingSim.h"

#include "framework/core/Clock.h"
#include "framework/net/Encoding.h"
#include "framework/xml/Dom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace websim {

using testserver::RecordedRequest;
using testserver::Reply;

namespace {

const QByteArray kServicePath = "/vottlego/Service.asmx";

QString localName(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString textOf(const fw::xml::NodePtr &e)
{
    QString out;
    for (const auto &c : e->children())
        if (c->kind() == fw::xml::Node::Kind::Text)
            out += c->value();
    return out;
}

fw::xml::NodePtr findLocal(const fw::xml::NodePtr &e, const QString &name)
{
    if (!e)
        return nullptr;
    for (const auto &c : e->elements())
        if (localName(c->name()) == name)
            return c;
    return nullptr;
}

QString htmlEncode(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

QString htmlDecode(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    return out;
}

QByteArray refusal(const QString &message)
{
    return QStringLiteral("<Result Status=\"FAIL\" Message=\"%1\"/>").arg(attr(message)).toUtf8();
}

QByteArray soapEnvelope(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body>"
        + inner + "</soap:Body></soap:Envelope>";
}

QByteArray soapFaultBody(const QString &text)
{
    return soapEnvelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + attr(text).toUtf8()
                        + "</faultstring></soap:Fault>");
}

bool isCredentialParam(const QString &name)
{
    return name.contains(QLatin1String("Pwd"), Qt::CaseInsensitive) || name.contains(QLatin1String("Password"), Qt::CaseInsensitive);
}

qint64 nowMs() { return static_cast<qint64>(fw::Clock::instance().microseconds() / 1000.0); }

std::optional<fw::xml::Document> parsePayload(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains("<!DOCTYPE"))
        return std::nullopt;
    return fw::xml::Document::parse(bytes);
}

} // namespace

QString attr(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

QString Call::param(const QString &name) const
{
    for (const auto &p : parameters)
        if (p.first == name)
            return p.second;
    return {};
}

// ---- the store ----

Store Store::sample(int students)
{
    Store s;
    s.universities = {
        {QStringLiteral("02139"), QStringLiteral("Institut Polytechnique & Arts")},
        {QStringLiteral("02139"), QStringLiteral("St. Mary's \"Old\" College")},
        {QStringLiteral("H3A 0G4"), QStringLiteral("Universit\u00e9 de Montr\u00e9al")},
        {QStringLiteral("12345"), QStringLiteral("Springfield & Shelbyville <University>")},
    };
    Account teacher;
    teacher.id = QStringLiteral("INST-1001");
    teacher.email = WebPollingSim::sampleTeacherEmail();
    teacher.password = WebPollingSim::sampleTeacherPassword();
    teacher.firstName = QStringLiteral("Pat");
    teacher.middleName = QStringLiteral("Q");
    teacher.lastName = QStringLiteral("Teacher");
    teacher.courses = {{QStringLiteral("Chimie G\u00e9n\u00e9rale"), QStringLiteral("H3A 0G4"), QStringLiteral("Universit\u00e9 de Montr\u00e9al")},
                       {QStringLiteral("Old Seminar & \"Notes\""), QStringLiteral("02139"), QStringLiteral("Institut Polytechnique & Arts")}};
    Account host;
    host.id = QStringLiteral("INST-2002");
    host.email = WebPollingSim::hostTeacherEmail();
    host.password = QStringLiteral("host-pass-2");
    host.firstName = QStringLiteral("Dana");
    host.lastName = QStringLiteral("O'Host");
    host.courses = {{QStringLiteral("Physics 101 & Lab"), QStringLiteral("02139"), QStringLiteral("Institut Polytechnique & Arts")},
                    {QStringLiteral("Astronomy \"Night\""), QStringLiteral("02139"), QStringLiteral("Institut Polytechnique & Arts")}};
    s.accounts = {teacher, host};
    for (int i = 1; i <= students; ++i)
        s.webStudents.append(QStringLiteral("W%1").arg(i, 11, 10, QLatin1Char('0'))); // a web ID: 12 characters
    return s;
}

Account *Store::account(const QString &email)
{
    for (Account &a : accounts)
        if (a.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

Account *Store::accountById(const QString &id)
{
    for (Account &a : accounts)
        if (a.id.compare(id.trimmed(), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

Session *Store::session(const QString &id)
{
    for (Session &s : sessions)
        if (!id.trimmed().isEmpty() && s.id == id.trimmed())
            return &s;
    return nullptr;
}

Session *Store::openSession(const QString &accountId, const QString &courseName)
{
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        if (it->open && it->accountId == accountId && it->courseName.compare(courseName.trimmed(), Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

void Store::answer(Session &session, int poll, const QString &studentId, const QString &vote)
{
    for (WebAnswer &a : session.answers) {
        if (a.poll == poll && a.studentId == studentId) {
            a.vote = vote;
            ++a.attempts;
            return;
        }
    }
    session.answers.append({poll, studentId, vote, 1});
}

// ---- faults ----

std::optional<std::pair<QString, Fault>> parseFault(const QString &text, QString *error)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        if (error)
            *error = QStringLiteral("a fault is Method=kind[:value],...");
        return std::nullopt;
    }
    Fault f;
    const QString method = text.left(eq).trimmed();
    for (const QString &part : text.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString kind = part.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        const QString value = part.section(QLatin1Char(':'), 1);
        bool ok = true;
        if (kind == QLatin1String("status"))
            f.status = value.toInt(&ok);
        else if (kind == QLatin1String("delay"))
            f.delayMs = value.toInt(&ok);
        else if (kind == QLatin1String("times"))
            f.times = value.toInt(&ok);
        else if (kind == QLatin1String("silence"))
            f.silence = true;
        else if (kind == QLatin1String("badbody"))
            f.badBody = true;
        else if (kind == QLatin1String("soapfault"))
            f.soapFault = true;
        else if (kind == QLatin1String("nomessage"))
            f.statusWithoutMessage = true;
        else if (kind == QLatin1String("noid"))
            f.withoutID = true;
        else if (kind == QLatin1String("payload"))
            f.payload = value.toUtf8();
        else if (kind == QLatin1String("huge"))
            f.hugeBody = true;
        else if (kind == QLatin1String("redirectloop"))
            f.redirectLoop = true;
        else
            ok = false;
        if (!ok) {
            if (error)
                *error = QStringLiteral("unknown fault \"%1\"").arg(part);
            return std::nullopt;
        }
    }
    return std::make_pair(method, f);
}

// ---- the server ----

WebPollingSim::WebPollingSim(Store store) : m_store(std::move(store))
{
    m_server.setHandler([this](const RecordedRequest &r) { return dispatch(r); });
    addMethodTable(pollingMethods());
}

WebPollingSim::WebPollingSim(const testserver::TestCa &ca, Store store) : m_server(ca), m_store(std::move(store))
{
    m_server.setHandler([this](const RecordedRequest &r) { return dispatch(r); });
    addMethodTable(pollingMethods());
}

bool WebPollingSim::start(quint16 port)
{
    if (!m_server.start(port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

QString WebPollingSim::baseUrl() const
{
    if (m_server.isListening())
        return m_server.baseUrl();
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_server.isTls() ? u"https" : u"http").arg(m_port);
}

void WebPollingSim::goDown()
{
    m_server.close();
}

bool WebPollingSim::comeBack()
{
    return m_server.isListening() || (m_port != 0 && m_server.start(m_port));
}

void WebPollingSim::addRoute(const QString &name, const QByteArray &path, Route route)
{
    m_routes.append({name, path, std::move(route)});
}

void WebPollingSim::addMethodTable(MethodTable table)
{
    for (MethodTable &t : m_tables) {
        if (t.path == table.path) {
            if (t.name == table.name) {
                t = std::move(table);
            } else {
                for (auto it = table.methods.constBegin(); it != table.methods.constEnd(); ++it)
                    t.methods.insert(it.key(), it.value());
            }
            return;
        }
    }
    m_tables.append(std::move(table));
}

void WebPollingSim::requireBasic(const QString &user, const QString &password)
{
    m_basicUser = user;
    m_basicPassword = password;
}

void WebPollingSim::say(const QString &line) const
{
    if (m_console)
        m_console(line);
}

QByteArray WebPollingSim::settingsDocument() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<WebVotingConfig>\r\n  <Service wsHost=\"%1\" "
                          "wsNameSpace=\"%2\" AuthFlag=\"%3\" AuthUsr=\"%4\" AuthPwd=\"%5\" ShowRemoteOption=\"True\"/>\r\n"
                          "</WebVotingConfig>\r\n")
        .arg(attr(serviceUrl()), attr(serviceNamespace()),
             m_basicUser.isEmpty() ? QStringLiteral("False") : QStringLiteral("True"),
             QString::fromLatin1(fw::net::base64Encode(m_basicUser.toUtf8())),
             QString::fromLatin1(fw::net::base64Encode(m_basicPassword.toUtf8())))
        .toUtf8();
}

QString WebPollingSim::writeSetup(const QString &programFolder) const
{
    QDir dir(programFolder);
    if (!dir.mkpath(QStringLiteral("Resources")))
        return {};
    const QString resources = dir.filePath(QStringLiteral("Resources"));
    for (const QString &name : QDir(resources).entryList(QDir::Files))
        if (name.compare(QLatin1String("Web_Voting_Config.Xml"), Qt::CaseInsensitive) == 0)
            return {};
    const QString path = QDir(resources).filePath(QStringLiteral("Web_Voting_Config.Xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(settingsDocument());
    return path;
}

Reply WebPollingSim::dispatch(const RecordedRequest &r)
{
    if (r.path == "/download/web_voting_config.txt") {
        say(QStringLiteral("GET /download/web_voting_config.txt"));
        return Reply::text(200, settingsDocument());
    }
    for (const MethodTable &t : std::as_const(m_tables))
        if (r.path == t.path)
            return soap(t, r);
    for (const RouteEntry &route : std::as_const(m_routes)) {
        const bool below = route.path.endsWith('/') && r.path.startsWith(route.path);
        if (r.path != route.path && !below)
            continue;
        say(QString::fromLatin1(r.method + ' ' + r.target));
        m_calls.append(route.name + QLatin1Char('(') + QString::fromUtf8(r.target) + QLatin1Char(')'));
        auto faultIt = m_faults.find(route.name);
        Fault *f = (faultIt != m_faults.end() && faultIt->times != 0) ? &*faultIt : nullptr;
        if (f && f->times > 0)
            --f->times;
        Reply reply;
        if (f && f->silence) {
            reply.noAnswer = true;
            return reply;
        }
        if (f && f->redirectLoop) {
            reply.status = 302;
            reply.headers.append(qMakePair(QByteArray("Location"), r.target));
            return reply;
        }
        reply = route.route(r);
        if (f && f->badBody)
            reply.body = "<!DOCTYPE html><html><body>Service Unavailable</body></html>";
        if (f && f->hugeBody)
            reply.body = QByteArray(24 * 1024 * 1024, 'x');
        if (f && f->status)
            reply.status = f->status;
        if (f)
            reply.delayMs = f->delayMs;
        return reply;
    }
    say(QString::fromLatin1(r.method + ' ' + r.path + " (unknown)"));
    return Reply::text(404, "not found");
}

Reply WebPollingSim::soap(const MethodTable &table, const RecordedRequest &r)
{
    if (!m_basicUser.isEmpty()) {
        const QByteArray expected =
            "Basic " + fw::net::base64Encode((m_basicUser + QLatin1Char(':') + m_basicPassword).toUtf8());
        if (r.header("Authorization") != expected) {
            say(QStringLiteral("POST %1: 401 (Authorization ***)").arg(QString::fromLatin1(r.path)));
            Reply reply = Reply::text(401, "Unauthorized");
            reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"webpolling-sim\"")));
            return reply;
        }
    }
    Call call;
    call.request = &r;
    const auto doc = r.body.contains("<!DOCTYPE") ? std::nullopt : fw::xml::Document::parse(r.body);
    const auto body = doc ? findLocal(doc->root(), QStringLiteral("Body")) : nullptr;
    const auto methodElement = body ? body->elementAt(0) : nullptr;
    if (!methodElement)
        return Reply::text(400, soapFaultBody(QStringLiteral("not a SOAP request")));
    call.method = localName(methodElement->name());
    for (const auto &p : methodElement->elements())
        call.parameters.append({localName(p->name()), QString::fromUtf8(fw::net::base64Decode(textOf(p).toLatin1()))});

    QStringList shown;
    for (const auto &p : std::as_const(call.parameters))
        shown << p.first + QLatin1Char('=') + (isCredentialParam(p.first) ? QStringLiteral("***") : p.second.left(120));
    const QString line = call.method + QLatin1Char('(') + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
    m_calls.append(line);
    say(line);

    const auto method = table.methods.constFind(call.method);
    if (method == table.methods.constEnd())
        return Reply::text(500, soapFaultBody(QStringLiteral("Unknown method ") + call.method));

    Answer answer = (*method)(call);
    Reply reply;
    auto faultIt = m_faults.find(call.method);
    Fault *f = (faultIt != m_faults.end() && faultIt->times != 0) ? &*faultIt : nullptr;
    if (f && f->times > 0)
        --f->times;
    if (f && f->silence) {
        reply.noAnswer = true;
        return reply;
    }
    if (f && f->payload)
        answer = Answer::document(*f->payload);
    if (f && f->statusWithoutMessage)
        answer = Answer::document("<Result Status=\"FAIL\"/>");
    if (f && f->withoutID && !answer.plain && !answer.fault) {
        if (auto doc = parsePayload(QString::fromUtf8(answer.payload)); doc && doc->root()) {
            doc->root()->removeAttribute(QStringLiteral("ID"));
            answer.payload = doc->toBytes();
        }
    }
    if (f && f->soapFault)
        answer.fault = QStringLiteral("Server was unable to process request.");

    if (answer.fault) {
        reply.status = 500;
        reply.body = soapFaultBody(*answer.fault);
    } else {
        const QByteArray result = answer.plain ? answer.payload : fw::net::base64Encode(answer.payload, 76);
        reply.status = 200;
        reply.body = soapEnvelope("<" + call.method.toUtf8() + "Response xmlns=\"" + attr(table.ns).toUtf8() + "\"><"
                                  + call.method.toUtf8() + "Result>" + result + "</" + call.method.toUtf8() + "Result></"
                                  + call.method.toUtf8() + "Response>");
    }
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")));
    if (f && f->badBody)
        reply.body = "<html><body>Service Unavailable<br></body>";
    if (f && f->status)
        reply.status = f->status;
    if (f)
        reply.delayMs = f->delayMs;
    return reply;
}

Account *WebPollingSim::login(const Call &c, const QString &passwordParam)
{
    Account *a = m_store.account(c.param(QStringLiteral("pVarInstEmail")));
    if (!a || a->password != c.param(passwordParam))
        return nullptr;
    return a;
}

// ---- the polling methods ----

MethodTable WebPollingSim::pollingMethods()
{
    MethodTable t;
    t.name = QStringLiteral("polling");
    t.path = kServicePath;
    t.ns = serviceNamespace();
    auto &m = t.methods;

    m[QStringLiteral("StartSessionMAC")] = [this](const Call &c) {
        Account *a = login(c, QStringLiteral("pVarInstPwd"));
        if (!a)
            return Answer::document(refusal(QStringLiteral("Invalid Email ID or Password.")));
        const auto doc = parsePayload(c.param(QStringLiteral("pVarCourseDtl")));
        const auto cd = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
        if (!cd)
            return Answer::document(refusal(QStringLiteral("Invalid course details.")));
        const QString course = cd->attribute(QStringLiteral("CourseName")).trimmed();
        if (Session *old = m_store.openSession(a->id, course))
            old->open = false;
        Session s;
        s.id = QStringLiteral("WS%1").arg(m_store.nextSession++, 6, 10, QLatin1Char('0'));
        s.accountId = a->id;
        s.courseName = course;
        m_store.sessions.append(s);
        say(QStringLiteral("  session %1 started for \"%2\"").arg(s.id, course));
        return Answer::document(QStringLiteral("<Session ID=\"%1\"/>").arg(s.id).toUtf8());
    };
    m[QStringLiteral("EndSessionMAC")] = [this](const Call &c) {
        Account *a = login(c, QStringLiteral("pVarInstPwd"));
        if (!a)
            return Answer::document(refusal(QStringLiteral("Invalid Email ID or Password.")));
        const auto doc = parsePayload(c.param(QStringLiteral("pVarCourseDtl")));
        const auto cd = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
        Session *s = cd ? m_store.openSession(a->id, cd->attribute(QStringLiteral("CourseName"))) : nullptr;
        if (!s)
            return Answer::document(refusal(QStringLiteral("No session is open for this course.")));
        s->open = false;
        s->currentPoll = 0;
        say(QStringLiteral("  session %1 ended").arg(s->id));
        return Answer::document(QStringLiteral("<Session ID=\"%1\"/>").arg(s->id).toUtf8());
    };
    m[QStringLiteral("StartPollingMAC")] = [this](const Call &c) {
        const auto doc = parsePayload(c.param(QStringLiteral("pVarCourseDtl")));
        Session *s = doc && doc->root() ? m_store.session(doc->root()->attribute(QStringLiteral("ID"))) : nullptr;
        const auto poll = s ? doc->root()->elementAt(0) : nullptr;
        if (!s || !s->open || !poll)
            return Answer::document(refusal(QStringLiteral("Invalid session.")));
        bool ok = false;
        const int idx = poll->attribute(QStringLiteral("IdX")).trimmed().toInt(&ok);
        if (!ok || idx < 1)
            return Answer::document(refusal(QStringLiteral("Invalid poll.")));
        PollRecord &p = s->polls[idx];
        p.idx = idx;
        if (poll->attributes().size() > 1) {
            p.attributes.clear();
            for (const auto &a : poll->attributes())
                p.attributes[a.first] = a.second;
        }
        p.serverTimeStart = nowMs();
        p.open = true;
        s->currentPoll = idx;
        say(QStringLiteral("  poll %1 of %2 open").arg(idx).arg(s->id));
        return Answer::document(QStringLiteral("<Session ID=\"%1\"><Poll IdX=\"%2\"/></Session>").arg(s->id).arg(idx).toUtf8());
    };
    m[QStringLiteral("EndPollingMAC")] = [this](const Call &c) {
        const auto doc = parsePayload(c.param(QStringLiteral("pVarCourseDtl")));
        Session *s = doc && doc->root() ? m_store.session(doc->root()->attribute(QStringLiteral("ID"))) : nullptr;
        const auto poll = s ? doc->root()->elementAt(0) : nullptr;
        if (!s || !poll)
            return Answer::document(refusal(QStringLiteral("Invalid session.")));
        const int idx = poll->attribute(QStringLiteral("IdX")).trimmed().toInt();
        if (s->polls.contains(idx))
            s->polls[idx].open = false;
        if (s->currentPoll == idx)
            s->currentPoll = 0;
        say(QStringLiteral("  poll %1 of %2 closed").arg(idx).arg(s->id));
        return Answer::document(QStringLiteral("<Session ID=\"%1\"/>").arg(s->id).toUtf8());
    };
    m[QStringLiteral("FetchVotesMAC")] = [this](const Call &c) {
        Account *a = login(c, QStringLiteral("pVarInstPwd"));
        if (!a)
            return Answer::document(refusal(QStringLiteral("Invalid Email ID or Password.")));
        Session *s = m_store.session(c.param(QStringLiteral("pVarSessionId")));
        if (!s || s->accountId != a->id)
            return Answer::document(refusal(QStringLiteral("Invalid session.")));
        QByteArray out = "<Session ID=\"" + attr(s->id).toUtf8() + "\">";
        for (const WebAnswer &w : std::as_const(s->answers))
            out += QStringLiteral("<Poll IdX=\"%1\" StudentID=\"%2\" Vote=\"%3\" Attempts=\"%4\"/>")
                       .arg(w.poll)
                       .arg(attr(w.studentId), attr(w.vote))
                       .arg(w.attempts)
                       .toUtf8();
        return Answer::document(out + "</Session>");
    };
    m[QStringLiteral("PostTotalMAC")] = [this](const Call &c) {
        const QString details = c.param(QStringLiteral("pVarDetails"));
        const auto doc = parsePayload(details);
        Session *s = doc && doc->root() ? m_store.session(doc->root()->attribute(QStringLiteral("ID"))) : nullptr;
        if (!s)
            s = currentSession();
        if (!s)
            return Answer::document(refusal(QStringLiteral("Invalid session.")));
        s->totals.append(details.toUtf8());
        return Answer::document("<Result/>");
    };
    m[QStringLiteral("InSessionMAC")] = [this](const Call &c) {
        const auto doc = parsePayload(c.param(QStringLiteral("pVarDetails")));
        const auto hdr = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
        const auto cd = hdr ? hdr->elementAt(0) : nullptr;
        Account *a = hdr ? m_store.accountById(hdr->attribute(QStringLiteral("ID"))) : nullptr;
        Session *s = a && cd ? m_store.openSession(a->id, htmlDecode(cd->attribute(QStringLiteral("CourseName")))) : nullptr;
        if (!s)
            return Answer::document("<Session/>");
        return Answer::document(QStringLiteral("<Session ID=\"%1\"/>").arg(s->id).toUtf8());
    };
    m[QStringLiteral("InPollingMAC")] = [this](const Call &c) {
        const auto doc = parsePayload(c.param(QStringLiteral("pVarDetails")));
        Session *s = doc && doc->root() ? m_store.session(doc->root()->attribute(QStringLiteral("ID"))) : nullptr;
        if (!s || !s->open || s->currentPoll == 0)
            return Answer::document("<Session/>");
        const PollRecord &p = s->polls[s->currentPoll];
        return Answer::document(QStringLiteral("<Session ID=\"%1\"><Poll IdX=\"%2\" ServerTimeStart=\"%3\" TimerVal=\"%4\" "
                                               "TimerMode=\"%5\" QuestionText=\"%6\"/></Session>")
                                    .arg(s->id)
                                    .arg(p.idx)
                                    .arg(p.serverTimeStart)
                                    .arg(attr(p.attributes.value(QStringLiteral("TimerVal"))),
                                         attr(p.attributes.value(QStringLiteral("TimerMode"))),
                                         attr(p.attributes.value(QStringLiteral("QuestionName"))))
                                    .toUtf8());
    };
    m[QStringLiteral("SendMultipleVotesMAC")] = [this](const Call &c) {
        Session *s = m_store.session(c.param(QStringLiteral("pVarSessionID")));
        if (!s || !s->open)
            return Answer::document(refusal(QStringLiteral("Invalid session.")));
        const QString question = c.param(QStringLiteral("pVarQuestionID"));
        const QString votes = c.param(QStringLiteral("pVarVotes"));
        s->satelliteVotes.append({s->id, question, votes});
        const int poll = question.toInt();
        for (const QString &record : votes.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString id = record.section(QLatin1Char(','), 0, 0);
            const QString vote = record.section(QLatin1Char(','), 1);
            if (poll > 0 && !id.isEmpty())
                m_store.answer(*s, poll, QStringLiteral("SAT-") + id, vote);
        }
        say(QStringLiteral("  satellite votes for %1, poll %2: %3").arg(s->id, question, votes));
        return Answer::document("<Result/>");
    };
    m[QStringLiteral("FetchCourseDetailsMAC")] = [this](const Call &c) {
        Account *a = login(c, QStringLiteral("pVarInstPwd"));
        if (!a)
            return Answer::document(refusal(QStringLiteral("Invalid Email ID or Password.")));
        QByteArray out = QStringLiteral("<InstCourseDetails><InstHdr FirstName=\"%1\" MiddleName=\"%2\" LastName=\"%3\">")
                             .arg(attr(a->firstName), attr(a->middleName), attr(a->lastName))
                             .toUtf8();
        for (const CourseEntry &e : std::as_const(a->courses))
            out += QStringLiteral("<Cd CourseName=\"%1\" Zip=\"%2\" UnivName=\"%3\" Enabled=\"%4\"/>")
                       .arg(attr(e.name), attr(e.zip), attr(htmlEncode(e.univName)),
                            e.enabled ? QStringLiteral("True") : QStringLiteral("False"))
                       .toUtf8();
        return Answer::document(out + "</InstHdr></InstCourseDetails>");
    };
    m[QStringLiteral("RegisterInstructorMAC")] = [this](const Call &c) {
        const QString email = c.param(QStringLiteral("pVarInstEmail")).trimmed().toLower();
        const QString password = c.param(QStringLiteral("pVarInstPwd"));
        const auto doc = parsePayload(c.param(QStringLiteral("pVarCourseDtl")).trimmed());
        const auto hdr = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
        const auto cd = hdr ? hdr->elementAt(0) : nullptr;
        if (email.isEmpty() || password.isEmpty() || !cd)
            return Answer::document(refusal(QStringLiteral("Invalid registration details.")));
        Account *a = m_store.account(email);
        if (a && a->password != password)
            return Answer::document(refusal(QStringLiteral("This Email ID is registered with another password.")));
        if (!a) {
            Account n;
            n.id = QStringLiteral("INST-%1").arg(3000 + m_store.accounts.size());
            n.email = email;
            n.password = password;
            m_store.accounts.append(n);
            a = &m_store.accounts.last();
        }
        a->firstName = hdr->attribute(QStringLiteral("FirstName"));
        a->middleName = hdr->attribute(QStringLiteral("MiddleName"));
        a->lastName = hdr->attribute(QStringLiteral("LastName"));
        CourseEntry e;
        e.name = cd->attribute(QStringLiteral("CourseName")).trimmed();
        e.zip = cd->attribute(QStringLiteral("Zip")).trimmed();
        e.univName = htmlDecode(cd->attribute(QStringLiteral("UnivName")).trimmed());
        e.enabled = cd->attribute(QStringLiteral("Enabled")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        e.remote = cd->attribute(QStringLiteral("Remote")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        bool replaced = false;
        for (CourseEntry &old : a->courses) {
            if (old.name.compare(e.name, Qt::CaseInsensitive) == 0) {
                old = e;
                replaced = true;
            }
        }
        if (!replaced)
            a->courses.append(e);
        say(QStringLiteral("  %1 registered \"%2\"").arg(a->id, e.name));
        return Answer::document("<Result Message=\"Registration saved.\"/>");
    };
    m[QStringLiteral("DelCourseSrvMAC")] = [this](const Call &c) {
        Account *a = login(c, QStringLiteral("pVarPassword"));
        if (!a)
            return Answer::document(refusal(QStringLiteral("Invalid Email ID or Password.")));
        const QString name = c.param(QStringLiteral("pVarCourseName"));
        for (qsizetype i = 0; i < a->courses.size(); ++i) {
            if (a->courses[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                a->courses.removeAt(i);
                return Answer::document("<Result Status=\"SUCCESS\"/>");
            }
        }
        return Answer::document(refusal(QStringLiteral("Course not found.")));
    };
    m[QStringLiteral("RenCourseSrvMAC")] = [this](const Call &c) {
        Account *a = login(c, QStringLiteral("pVarPassword"));
        if (!a)
            return Answer::document(refusal(QStringLiteral("Invalid Email ID or Password.")));
        const QString name = c.param(QStringLiteral("pVarCourseName")).trimmed();
        const QString newName = c.param(QStringLiteral("pVarCourseNewName")).trimmed();
        for (CourseEntry &e : a->courses) {
            if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
                e.name = newName;
                return Answer::document("<Result Status=\"SUCCESS\"/>");
            }
        }
        return Answer::document(refusal(QStringLiteral("Course not found.")));
    };
    m[QStringLiteral("GetUnivMAC")] = [this](const Call &c) {
        const QString zip = c.param(QStringLiteral("pVarZipCode")).trimmed();
        QByteArray out = "<Universities>";
        for (const University &u : std::as_const(m_store.universities))
            if (u.zip.compare(zip, Qt::CaseInsensitive) == 0)
                out += "<Univ UnivName=\"" + attr(htmlEncode(u.name)).toUtf8() + "\"/>";
        return Answer::document(out + "</Universities>");
    };
    m[QStringLiteral("GetCoursesForUniversityMAC")] = [this](const Call &c) {
        const QString zip = c.param(QStringLiteral("pVarZipCode")).trimmed();
        const QString univ = htmlDecode(c.param(QStringLiteral("pVarUnivName")).trimmed());
        QByteArray out = "<Courses>";
        for (const Account &a : std::as_const(m_store.accounts)) {
            QByteArray courses;
            for (const CourseEntry &e : a.courses)
                if (e.enabled && e.zip.compare(zip, Qt::CaseInsensitive) == 0 && e.univName.compare(univ, Qt::CaseInsensitive) == 0)
                    courses += "<Course CourseName=\"" + attr(htmlEncode(e.name)).toUtf8() + "\"/>";
            if (!courses.isEmpty())
                out += QStringLiteral("<Instructor Id=\"%1\" FirstName=\"%2\" LastName=\"%3\">")
                           .arg(attr(a.id), attr(a.firstName), attr(a.lastName))
                           .toUtf8()
                    + courses + "</Instructor>";
        }
        return Answer::document(out + "</Courses>");
    };
    m[QStringLiteral("GetServerTimeMAC")] = [](const Call &) { return Answer::text(QByteArray::number(nowMs())); };
    return t;
}

// ---- what the console does ----

Session *WebPollingSim::currentSession(const QString &accountEmail)
{
    Account *only = accountEmail.isEmpty() ? nullptr : m_store.account(accountEmail);
    for (auto it = m_store.sessions.rbegin(); it != m_store.sessions.rend(); ++it)
        if (it->open && (!only || it->accountId == only->id))
            return &*it;
    return nullptr;
}

int WebPollingSim::answerAll(const QStringList &votes)
{
    Session *s = currentSession();
    if (!s || s->currentPoll == 0 || votes.isEmpty())
        return 0;
    int n = 0;
    for (const QString &student : std::as_const(m_store.webStudents))
        m_store.answer(*s, s->currentPoll, student, votes.at(n++ % votes.size()));
    return n;
}

Session *WebPollingSim::hostSession()
{
    Account *host = m_store.account(hostTeacherEmail());
    return host ? currentSession(host->email) : nullptr;
}

QString WebPollingSim::hostStartSession(const QString &courseName)
{
    Account *host = m_store.account(hostTeacherEmail());
    if (!host)
        return {};
    QString name = courseName;
    if (name.isEmpty() && !host->courses.isEmpty())
        name = host->courses.first().name;
    if (Session *old = m_store.openSession(host->id, name))
        old->open = false;
    Session s;
    s.id = QStringLiteral("WS%1").arg(m_store.nextSession++, 6, 10, QLatin1Char('0'));
    s.accountId = host->id;
    s.courseName = name;
    m_store.sessions.append(s);
    return s.id;
}

bool WebPollingSim::hostStartPoll(int idx, const QString &timerVal, const QString &timerMode)
{
    Session *s = hostSession();
    if (!s || idx < 1)
        return false;
    PollRecord &p = s->polls[idx];
    p.idx = idx;
    p.attributes[QStringLiteral("TimerVal")] = timerVal;
    p.attributes[QStringLiteral("TimerMode")] = timerMode;
    p.attributes[QStringLiteral("QuestionName")] = QStringLiteral("Question %1").arg(idx);
    p.serverTimeStart = nowMs();
    p.open = true;
    s->currentPoll = idx;
    return true;
}

bool WebPollingSim::hostEndPoll()
{
    Session *s = hostSession();
    if (!s || s->currentPoll == 0)
        return false;
    s->polls[s->currentPoll].open = false;
    s->currentPoll = 0;
    return true;
}

bool WebPollingSim::hostEndSession()
{
    Session *s = hostSession();
    if (!s)
        return false;
    s->open = false;
    s->currentPoll = 0;
    return true;
}

void WebPollingSim::addVerb(const QString &name, const QString &help, Verb verb)
{
    m_verbs[name.toLower()] = {help, std::move(verb)};
}

QStringList WebPollingSim::command(const QString &line)
{
    QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (args.isEmpty())
        return {};
    const QString verb = args.takeFirst().toLower();
    if (const auto it = m_verbs.constFind(verb); it != m_verbs.constEnd())
        return it->verb(args);

    if (verb == QLatin1String("help")) {
        QStringList out = {
            QStringLiteral("sessions                     list the web sessions"),
            QStringLiteral("answer STUDENT VOTE          a web student answers the open poll (else, late, the last)"),
            QStringLiteral("answerall VOTE [VOTE...]     every web student answers (votes in turn)"),
            QStringLiteral("votes                        the open session's web answers"),
            QStringLiteral("host [COURSE]                the hosting teacher starts a session"),
            QStringLiteral("hostpoll N [TIMER] [MODE]    the host opens poll N (TIMER m:ss, MODE Up/Down)"),
            QStringLiteral("hoststop                     the host closes its poll"),
            QStringLiteral("hostend                      the host ends its session"),
            QStringLiteral("satellites                   votes the satellites sent"),
            QStringLiteral("addcourse NAME               the sample teacher's account gains a web course"),
            QStringLiteral("fault METHOD=KIND[:V],...    script a fault; \"fault clear\" clears all"),
            QStringLiteral("down                         the service goes away (nothing listens; the store stays)"),
            QStringLiteral("up                           the service comes back at the same address"),
        };
        for (auto it = m_verbs.constBegin(); it != m_verbs.constEnd(); ++it)
            out << it->help;
        return out;
    }
    if (verb == QLatin1String("sessions")) {
        QStringList out;
        for (const Session &s : std::as_const(m_store.sessions))
            out << QStringLiteral("%1 %2 \"%3\" %4 poll %5, %6 web answers")
                       .arg(s.id, s.accountId, s.courseName, s.open ? QStringLiteral("open") : QStringLiteral("ended"))
                       .arg(s.currentPoll)
                       .arg(s.answers.size());
        return out.isEmpty() ? QStringList{QStringLiteral("no sessions")} : out;
    }
    if (verb == QLatin1String("answer") && args.size() == 2) {
        Session *s = currentSession(sampleTeacherEmail());
        if (!s)
            s = currentSession();
        // With no poll open the answer comes late, to the session's last poll.
        const int poll = s ? (s->currentPoll ? s->currentPoll : (s->polls.isEmpty() ? 0 : s->polls.lastKey())) : 0;
        if (!s || poll == 0)
            return {QStringLiteral("no poll is open")};
        m_store.answer(*s, poll, args.at(0), args.at(1));
        return {QStringLiteral("%1 answered %2 to poll %3 of %4%5")
                    .arg(args.at(0), args.at(1))
                    .arg(poll)
                    .arg(s->id, s->currentPoll ? QString() : QStringLiteral(" (late)"))};
    }
    if (verb == QLatin1String("answerall") && !args.isEmpty())
        return {QStringLiteral("%1 web answers").arg(answerAll(args))};
    if (verb == QLatin1String("votes")) {
        Session *s = currentSession();
        if (!s)
            return {QStringLiteral("no open session")};
        QStringList out;
        for (const WebAnswer &w : std::as_const(s->answers))
            out << QStringLiteral("poll %1 %2 %3 (%4)").arg(w.poll).arg(w.studentId, w.vote).arg(w.attempts);
        return out.isEmpty() ? QStringList{QStringLiteral("no web answers")} : out;
    }
    if (verb == QLatin1String("host")) {
        const QString id = hostStartSession(args.join(QLatin1Char(' ')));
        return {id.isEmpty() ? QStringLiteral("no hosting teacher") : QStringLiteral("host session %1").arg(id)};
    }
    if (verb == QLatin1String("hostpoll") && !args.isEmpty()) {
        const bool ok = hostStartPoll(args.at(0).toInt(), args.value(1, QStringLiteral("1:00")), args.value(2, QStringLiteral("Down")));
        return {ok ? QStringLiteral("host poll %1 open").arg(args.at(0)) : QStringLiteral("no host session")};
    }
    if (verb == QLatin1String("hoststop"))
        return {hostEndPoll() ? QStringLiteral("host poll closed") : QStringLiteral("no host poll")};
    if (verb == QLatin1String("hostend"))
        return {hostEndSession() ? QStringLiteral("host session ended") : QStringLiteral("no host session")};
    if (verb == QLatin1String("addcourse") && !args.isEmpty()) {
        Account *a = m_store.account(sampleTeacherEmail());
        if (!a)
            return {QStringLiteral("no sample teacher")};
        CourseEntry e;
        e.name = args.join(QLatin1Char(' '));
        e.zip = QStringLiteral("02139");
        e.univName = QStringLiteral("Institut Polytechnique & Arts");
        a->courses.append(e);
        return {QStringLiteral("\"%1\" added to %2").arg(e.name, a->email)};
    }
    if (verb == QLatin1String("satellites")) {
        QStringList out;
        for (const Session &s : std::as_const(m_store.sessions))
            for (const SatelliteVotes &v : s.satelliteVotes)
                out << QStringLiteral("%1 poll %2: %3").arg(v.sessionId, v.question, v.votes);
        return out.isEmpty() ? QStringList{QStringLiteral("no satellite votes")} : out;
    }
    if (verb == QLatin1String("down")) {
        goDown();
        return {QStringLiteral("service down: nothing listens at %1").arg(baseUrl())};
    }
    if (verb == QLatin1String("up"))
        return {comeBack() ? QStringLiteral("service up at %1").arg(baseUrl())
                           : QStringLiteral("cannot listen at %1 again").arg(baseUrl())};
    if (verb == QLatin1String("fault") && !args.isEmpty()) {
        if (args.at(0) == QLatin1String("clear")) {
            clearFaults();
            return {QStringLiteral("faults cleared")};
        }
        QString error;
        const auto f = parseFault(args.join(QLatin1Char(' ')), &error);
        if (!f)
            return {error};
        fault(f->first, f->second);
        return {QStringLiteral("fault on %1").arg(f->first)};
    }
    return {QStringLiteral("unknown command; try help")};
}

} // namespace websim
