// The roster download: the class list of a course from every road (the middleware service,
// the Sakai, Moodle and Blackboard 9.1 plug-ins, the Desire2Learn client, Canvas REST with
// the registration service), the enrolment report, and saving the students into the roster.
//
// Every answer that is not what a step expects ends the operation in false (or "" for the
// report) with a plain-text message in strCMSError; nothing is saved then. The roster list
// and the roster file change only once a whole class list has been read.
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/AnswerReading.h"

#include "sync/helpers/Json.h"
#include "sync/helpers/TextHelpers.h"

#include "framework/core/Collection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/net/Encoding.h"
#include "framework/xml/Dom.h"

#include <QHash>

namespace pontivo {

using fw::net::HttpResponse;
using fw::net::SoapCall;
using fw::net::SoapResult;
using fw::net::TransportError;
using fw::xml::Document;
using fw::xml::Node;
using fw::xml::NodePtr;

const QString ModWebService::rosterTimeOutMessage = QStringLiteral(
    "A timeout error occurred and your roster was not downloaded. This may be due to heavy server traffic. Please wait "
    "a few minutes and try again or contact your campus LMS admin if the problem persists.");
const QString ModWebService::blankClassListMessage =
    QStringLiteral("There was an error fetching the class list, the API returned a blank response.");

namespace {

using answers::b64;
using answers::looksBase64;
using answers::NotExpected;
using answers::textOf;

QString decodeOrThrow(const QString &text)
{
    const QString trimmed = fw::trim(text);
    if (!looksBase64(trimmed) || trimmed.size() > ModWebService::maxAnswerBytes)
        throw NotExpected{ModWebService::unreadableMessage};
    return QString::fromUtf8(fw::net::base64Decode(trimmed.toLatin1()));
}

Document parseOrThrow(const QString &text)
{
    return answers::parseOrThrow(text, ModWebService::unreadableMessage);
}

// A value for a double-quoted XML attribute.
QString attributeText(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\r': out += QStringLiteral("&#13;"); break;
        case '\n': out += QStringLiteral("&#10;"); break;
        case '\t': out += QStringLiteral("&#9;"); break;
        default: out += c;
        }
    }
    return out;
}

QString attributePair(const QString &name, const QString &value)
{
    return name + QStringLiteral("=\"") + attributeText(value) + u'"';
}

// One element with its attributes, in their order, and no children.
QString userElementText(const Node &user)
{
    QString out = u'<' + user.name();
    for (const auto &[name, value] : user.attributes())
        out += u' ' + attributePair(name, value);
    return out + QStringLiteral("/>");
}

// One page of a list answer; anything but a JSON array is an answer the import cannot read.
std::shared_ptr<fw::Collection> listPage(const QString &text)
{
    const auto list = modJSON_parser::parseList(text);
    if (!list)
        throw NotExpected{ModWebService::unreadableMessage};
    return list;
}

// What Canvas said in refusing the class list: its error document's first message
// ({"errors":[{"message":...}]} or {"errors":{"message":...}}), else its status.
QString canvasRefusal(const QString &answer, int status)
{
    QString reason;
    if (answer.size() <= ModWebService::maxAnswerBytes && fw::trim(answer).startsWith(u'{')) {
        try {
            const auto body = modJSON_parser::parse(answer);
            const fw::Variant errors = body->value("errors");
            if (const auto one = errors.objectAs<fw::Dictionary>(); one && one->hasKey("message"))
                reason = one->value("message").toText();
            if (const auto list = errors.objectAs<fw::Collection>())
                for (qsizetype i = 1; i <= list->count() && fw::trim(reason).isEmpty(); ++i)
                    if (const auto error = list->item(i).objectAs<fw::Dictionary>(); error && error->hasKey("message"))
                        reason = error->value("message").toText();
            if (fw::trim(reason).isEmpty() && body->hasKey("message"))
                reason = body->value("message").toText();
        } catch (const fw::UnsupportedFormatException &) {
        }
    }
    reason = fw::trim(reason).simplified().left(300);
    return QStringLiteral("Canvas refused the class list (status %1).").arg(status)
        + (reason.isEmpty() ? QString() : ModWebService::serverTextLead + reason);
}

} // namespace

void ModWebService::rosterStatus(const QString &text)
{
    if (!m_links.windows)
        return;
    if (CourseListWindow *w = m_links.windows->courseWindow())
        w->updateMessage(text);
}

// ---- the two operations ----

bool ModWebService::GetEnrolment(const QString &lmsCourseID)
{
    S.strCMSError.clear();
    S.rosterNotImported.clear();
    m_http.rateLimiter().beginOperation();
    const QString course = fw::trim(lmsCourseID);
    bool saved = false;
    try {
        road(family()).roster(*this, course, false, &saved);
        return saved;
    } catch (const NotExpected &e) {
        S.strCMSError = e.message;
    } catch (const std::exception &) {
        S.strCMSError = unreadableMessage;
    }
    return false;
}

QString ModWebService::GetEnrolmentReport()
{
    const QString course = fw::trim(S.gCourseID);
    try {
        return road(family()).roster(*this, course, true, nullptr);
    } catch (const NotExpected &e) {
        S.strCMSError = e.message;
    } catch (const std::exception &) {
        S.strCMSError = unreadableMessage;
    }
    return {};
}

QString ModWebService::rosterD2L(const QString &course, bool report, bool *saved)
{
    const QString document = m_links.valence->getRoster_D2L(course);
    if (report) {
        if (!fw::trim(document).isEmpty())
            parseOrThrow(fw::trim(document));
        return document;
    }
    if (fw::trim(document).isEmpty())
        return {};
    if (!SaveRoster(document))
        throw NotExpected{unreadableMessage};
    *saved = true;
    return document;
}

// ---- saving ----

bool ModWebService::SaveRoster(const QString &document)
{
    const auto doc = Document::parse(fw::trim(document).toUtf8());
    if (!doc || !doc->root())
        return false;
    struct Entry
    {
        QString first, last, student, remote, alternate;
    };
    std::vector<Entry> students;
    bool seen = false;
    const std::vector<NodePtr> users = doc->root()->elements();
    const qsizetype total = static_cast<qsizetype>(users.size());
    for (qsizetype i = 0; i < total; ++i) {
        const Node &user = *users[static_cast<size_t>(i)];
        rosterStatus(QStringLiteral("Checking Registrations ") + QString::number(i + 1) + QStringLiteral(" of ")
                     + QString::number(total));
        const QString role = user.hasAttribute(QStringLiteral("usertype")) ? user.attribute(QStringLiteral("usertype"))
            : user.hasAttribute(QStringLiteral("userType"))                  ? user.attribute(QStringLiteral("userType"))
                                                                             : QStringLiteral("S");
        if (fw::upper(fw::trim(role)) == u"S") {
            seen = true;
            const QString idName = user.hasAttribute(QStringLiteral("uniqueid")) ? QStringLiteral("uniqueid")
                : user.hasAttribute(QStringLiteral("id"))                        ? QStringLiteral("id")
                : user.hasAttribute(QStringLiteral("userid"))                    ? QStringLiteral("userid")
                                                                                 : QString();
            // A user the list gives no identifier at all is passed over.
            if (!idName.isEmpty()) {
                const auto read = [&](const QString &name) {
                    return modHTML::HtmlDecode(fw::trim(user.attribute(name)));
                };
                students.push_back({read(QStringLiteral("firstname")), read(QStringLiteral("lastname")), read(idName),
                                    read(QStringLiteral("clickerid")), fw::trim(user.attribute(QStringLiteral("id")))});
            }
        }
        if (S.links().yield)
            S.links().yield();
    }
    if (!seen)
        return true;
    // After the first roster file of a login, a student listed twice is one record: the
    // later entry's values on the first entry's record. Merged here in one pass, so that
    // the roster, empty for this download, takes the records without comparing each with
    // every other.
    const bool merging = S.blnFirstRun;
    if (merging) {
        QHash<QString, size_t> first;
        std::vector<Entry> merged;
        merged.reserve(students.size());
        for (Entry &e : students) {
            const QString key = fw::lower(fw::trim(e.student));
            if (key.isEmpty())
                continue;
            const auto it = first.constFind(key);
            if (it == first.constEnd()) {
                first.insert(key, merged.size());
                merged.push_back(std::move(e));
                continue;
            }
            Entry &kept = merged[*it];
            kept.first = std::move(e.first);
            kept.last = std::move(e.last);
            kept.remote = std::move(e.remote);
            kept.alternate = std::move(e.alternate);
        }
        students = std::move(merged);
    }
    S.beginRosterDownload();
    S.blnFirstRun = false;
    for (const Entry &e : students)
        S.SaveRosterValues(e.first, e.last, e.student, e.remote, e.alternate);
    S.blnFirstRun = merging;
    S.WriteToFile();
    return true;
}

QString ModWebService::addUniqueId(const QString &document)
{
    auto parsed = Document::parse(fw::trim(document).toUtf8());
    if (!parsed || !parsed->root())
        return {};
    Document &doc = *parsed;
    doc.root()->setAttribute(QStringLiteral("URL"), fw::trim(S.gURL));
    for (const NodePtr &user : doc.root()->elements()) {
        if (!user->hasAttribute(QStringLiteral("uniqueid")))
            user->setAttribute(QStringLiteral("uniqueid"), fw::trim(user->attribute(QStringLiteral("id"))));
        if (S.links().yield)
            S.links().yield();
    }
    return fw::trim(QString::fromUtf8(doc.toBytes()));
}

// ---- the middleware ----

QString ModWebService::rosterMiddleware(const QString &course, bool report, bool *saved)
{
    SoapCall call = middlewareRequest(QStringLiteral("GetEnrolementForCoursesMAC"));
    call.addParameter(QStringLiteral("sCourse_Id"), b64(course));
    call.addParameter(QStringLiteral("sUserName"), b64(fw::trim(S.gUserName)));
    call.addParameter(QStringLiteral("sPassword"), b64(fw::trim(S.gPassword)));
    call.addParameter(QStringLiteral("sLMSType"), b64(fw::trim(X.FetchCMSType(fw::trim(S.CmsID)))));
    call.addParameter(QStringLiteral("sLMSURL"), b64(fw::trim(X.FetchURL(fw::trim(S.CmsID)))));
    fw::net::HttpClient client;
    client.setCaFile(m_links.caFile);
    const SoapResult result = fw::net::invokeSoap(client, call);
    if (result.outcome == SoapResult::Outcome::Transport) {
        if (result.response.error == TransportError::InsecureCredential)
            S.strCMSError = insecureMessage;
        else if (result.response.error == TransportError::Tls)
            S.strCMSError = tlsMessageFor(result.response);
        else if (result.response.error == TransportError::TooLarge)
            S.strCMSError = unreadableMessage;
        return {};
    }
    if (!result.ok() || fw::trim(result.value).isEmpty())
        return {}; // a fault, no response element or an empty result: no class list
    const QString document = decodeOrThrow(result.value);
    if (report)
        return document;
    S.gCourseID = course;
    if (!SaveRoster(document))
        throw NotExpected{unreadableMessage};
    *saved = true;
    return {};
}

// ---- Sakai and Moodle ----

QString ModWebService::rosterPlugin(const QString &course, bool moodle, bool report, bool *saved)
{
    const QString path = ModGeneralDeclarations::fillPath(
        moodle ? QStringLiteral("blocks/Vottle/rest.php/students/:") : QStringLiteral("/Vottle/rest/students/:"),
        {{QStringLiteral(":"), course}});
    const QString url = fw::trim(S.gURL) + path;
    const bool sso = ssoActive();
    HttpResponse outcome;
    QString answer;
    if (sso) {
        fw::Dictionary form;
        form.setValue("_key", getAdminKeyWithUnixTimeStamp(0));
        form.setValue("_login", fw::trim(S.gUserName));
        form.setValue("_password", fw::trim(S.ssoKey));
        form.setValue("_method", "get");
        answer = m_http.putData(form, url, &outcome);
    } else {
        answer = m_http.putData(S.gUserName, S.gPassword, url, QString(), true, &outcome);
    }
    if (outcome.error == TransportError::InsecureCredential || outcome.error == TransportError::Tls
        || outcome.error == TransportError::TooLarge) {
        reportTransport(outcome, {});
        return {};
    }
    if (!moodle && sso && fw::upper(fw::left(fw::trim(answer), 5)) == u"ERROR")
        return {};
    if (report) {
        S.strCMSError.clear();
        return answer;
    }
    if (fw::trim(answer).isEmpty()) {
        S.strCMSError = rosterTimeOutMessage;
        return {};
    }
    parseOrThrow(fw::trim(answer));
    S.strCMSError.clear();
    if (!SaveRoster(fw::trim(answer)))
        throw NotExpected{unreadableMessage};
    *saved = true;
    return {};
}

// ---- Blackboard 9.1 ----

QString ModWebService::rosterBB91(bool report, bool *saved)
{
    fw::Dictionary form;
    const QString password = fw::trim(ssoActive() ? S.ssoKey : S.gPassword);
    form.setValue(report ? "Vottle_admin_oauth_key" : "key", modGeneralSecurity::encodeToSha1(fw::trim(S.strAdminSSOKey)));
    form.setValue(report ? "Vottle_instructor_selected_courseId" : "courseId", b64(fw::trim(S.gCourseID)));
    form.setValue(report ? "Vottle_instructor_username" : "username", b64(fw::trim(S.gUserName)));
    form.setValue(report ? "Vottle_instructor_password" : "password", b64(password));
    HttpResponse outcome;
    const QString answer = m_http.putData(form, fw::trim(S.gURL + ModGeneralDeclarations::bbRestRoster_EndPoint), &outcome);
    if (outcome.error == TransportError::InsecureCredential || outcome.error == TransportError::Tls
        || outcome.error == TransportError::TooLarge) {
        reportTransport(outcome, {});
        return {};
    }
    if (fw::trim(answer).isEmpty()) {
        if (!report)
            S.strCMSError = rosterTimeOutMessage;
        return {};
    }
    const QString decoded = decodeOrThrow(answer);
    const Document doc = parseOrThrow(fw::trim(decoded));
    if (decoded.contains(QStringLiteral("<error>"), Qt::CaseInsensitive)) {
        const NodePtr error = doc.root()->elementAt(0);
        S.strCMSError = error ? fw::trim(textOf(*error)) : QString();
        if (S.strCMSError.isEmpty())
            S.strCMSError = unreadableMessage;
        return {};
    }
    S.strCMSError.clear();
    if (report)
        return decoded;
    if (!SaveRoster(fw::trim(decoded)))
        throw NotExpected{unreadableMessage};
    *saved = true;
    return {};
}

// ---- Canvas ----

QString ModWebService::rosterCanvas(const QString &course, bool report, bool *saved)
{
    fw::Dictionary headers;
    QSet<QString> seen;
    canvasUnidentified.clear();
    // The students only: the type is the base role whatever the role is named; the Test
    // Student of "Student View" is of another type. Canvas lists only active and invited
    // enrolments unless state[] asks for more: the class list an upload matches its students
    // against (the report) asks for inactive and concluded ones too, since Canvas grades an
    // inactive student and the upload names a concluded one for what they are.
    QString query = QStringLiteral("type%5B%5D=StudentEnrollment");
    if (report)
        query += QStringLiteral("&state%5B%5D=active&state%5B%5D=invited&state%5B%5D=inactive&state%5B%5D=completed");
    const QString address = canvasQuery(
        fw::trim(fw::trim(S.gURL)
                 + fw::trim(ModGeneralDeclarations::fillPath(ModGeneralDeclarations::canvas_getEnrollment_EndPoint,
                                                              {{QStringLiteral(":"), course}}))),
        true, query);
    headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.strAdminSSOKey));
    HttpResponse outcome;
    const QString answer = m_http.getHttpRequest_Canvas(headers, address, &outcome);
    if (RateLimiter::gaveUp(outcome))
        throw NotExpected{rateLimitMessage(outcome)};
    if (outcome.error == TransportError::InsecureCredential)
        throw NotExpected{insecureMessage};
    if (outcome.error == TransportError::Tls)
        throw NotExpected{tlsMessageFor(outcome)};
    if (outcome.error == TransportError::TooLarge)
        throw NotExpected{unreadableMessage};
    // A refusal (an expired token, no right to the course) is what Canvas said, not an answer
    // that does not read.
    if (outcome.completed() && !outcome.succeeded())
        throw NotExpected{canvasRefusal(answer, outcome.status)};
    if (!report && fw::trim(answer).isEmpty()) {
        S.strCMSError = blankClassListMessage;
        return {};
    }
    const QStringList pages = fw::upper(answer) == u"PAGED" ? m_http.pagedData : QStringList{answer};
    const qsizetype count = pages.size();
    const QString head = QStringLiteral("<courseenrollment courseid=\"") + attributeText(course) + QStringLiteral("\">\r");
    QString collected;
    // The registration service is asked for several pages' users at once (at most
    // registrationBatch), so that a large class costs few calls.
    constexpr int registrationBatch = 500;
    QString pending;
    int pendingUsers = 0;
    const auto lookUp = [&] {
        const QString document = head + pending + QStringLiteral("\r</courseenrollment>");
        pending.clear();
        pendingUsers = 0;
        const QString withIds = addUniqueId(document);
        if (withIds.isEmpty())
            throw NotExpected{unreadableMessage};
        registrationLookup(withIds, collected);
    };
    for (qsizetype i = 0; i < count; ++i) {
        rosterStatus(QStringLiteral("processing page ") + QString::number(i + 1) + QStringLiteral(" of ")
                     + QString::number(count));
        const auto list = listPage(fw::trim(pages[i]));
        QStringList records;
        for (qsizetype n = 1; n <= list->count(); ++n) {
            const auto enrollment = list->item(n).objectAs<fw::Dictionary>();
            if (!enrollment)
                throw NotExpected{unreadableMessage};
            const QString record = canvasRecord(*enrollment, report ? nullptr : &seen);
            if (!record.isEmpty())
                records.append(record);
            if (S.links().yield)
                S.links().yield();
        }
        for (const QString &record : std::as_const(records))
            pending += QStringLiteral("<user ") + fw::trim(record) + QStringLiteral(" clickerid=\"\" whenadded=\"\"/>\r");
        pendingUsers += int(records.size());
        S.strCMSError.clear();
        if (pendingUsers >= registrationBatch || i == count - 1)
            lookUp();
    }
    rosterStatus(QStringLiteral("Saving"));
    const QString document = head + collected + QStringLiteral("\r</courseenrollment>");
    if (report) {
        S.strCMSError.clear();
        return fw::trim(document);
    }
    if (!SaveRoster(document))
        throw NotExpected{unreadableMessage};
    rosterStatus(QString());
    *saved = true;
    if (!canvasUnidentified.isEmpty())
        S.strCMSError = QStringLiteral("The roster was saved without %1 student(s) whom Canvas gives neither a login ID nor "
                                       "an SIS ID: %2. Please ask your campus LMS admin to let instructors see login IDs, "
                                       "then import the roster again.")
                            .arg(canvasUnidentified.size())
                            .arg(canvasUnidentified.join(QStringLiteral("; ")));
    return {};
}

QString ModWebService::canvasRecord(const fw::Dictionary &enrollment, QSet<QString> *seen)
{
    const auto user = enrollment.value("user").objectAs<fw::Dictionary>();
    if (!user)
        throw NotExpected{unreadableMessage};
    for (const char *key : {"id", "sortable_name"})
        if (!user->hasKey(key))
            throw NotExpected{unreadableMessage};
    for (const char *key : {"enrollment_state", "role"})
        if (!enrollment.hasKey(key))
            throw NotExpected{unreadableMessage};
    const QString rawId = user->value("id").toText();
    if (seen) {
        if (seen->contains(rawId))
            return {};
        seen->insert(rawId);
    }
    const QString id = seen ? fw::trim(rawId) : rawId;
    const QString name = user->value("sortable_name").toText();
    QString last, first;
    if (name.contains(u',')) {
        const QStringList pieces = name.split(u',');
        last = fw::trim(pieces.front());
        first = fw::trim(pieces.back());
    } else {
        last = first = fw::trim(name);
    }
    // The user type from the enrolment's type (its base role): a role's name may be the
    // institution's own ("Lab Student"). Without a type, the role's first letter.
    static const QHash<QString, QString> typeLetter{
        {QStringLiteral("STUDENTENROLLMENT"), QStringLiteral("S")},     {QStringLiteral("TEACHERENROLLMENT"), QStringLiteral("T")},
        {QStringLiteral("TAENROLLMENT"), QStringLiteral("A")},          {QStringLiteral("DESIGNERENROLLMENT"), QStringLiteral("D")},
        {QStringLiteral("OBSERVERENROLLMENT"), QStringLiteral("O")},    {QStringLiteral("STUDENTVIEWENROLLMENT"), QStringLiteral("V")},
    };
    const QString type = fw::upper(fw::trim(enrollment.value("type").toText()));
    // A type this program does not know is no student's.
    const QString role = enrollment.hasKey("type") ? typeLetter.value(type, type.isEmpty() ? QString() : QStringLiteral("X"))
                                                   : enrollment.value("role").toText().left(1);
    QString uniqueId;
    // A login ID that is there but blank (null) identifies nobody either.
    if (user->hasKey("login_id") && !fw::trim(user->value("login_id").toText()).isEmpty()) {
        uniqueId = user->value("login_id").toText();
    } else {
        // Where Canvas shows no login ID, the SIS ID stands in. The user's own logins are no
        // way round it: Canvas lets only the user, the account's administrators and observers
        // read them, never a course's teacher, nor the shared token acting as one.
        uniqueId = fw::trim(user->value("sis_user_id").toText());
        if (uniqueId.isEmpty() && role == u"S") {
            // Nobody to match the student's scores to: left out, and named.
            canvasUnidentified.append(fw::trim(last + QStringLiteral(", ") + first));
            return {};
        }
    }
    return attributePair(QStringLiteral("id"), id) + u' ' + attributePair(QStringLiteral("uniqueid"), uniqueId) + u' '
        + attributePair(QStringLiteral("lastname"), last) + u' ' + attributePair(QStringLiteral("firstname"), first)
        + u' ' + attributePair(QStringLiteral("enrollment_state"), enrollment.value("enrollment_state").toText()) + u' '
        + attributePair(QStringLiteral("usertype"), role);
}

// ---- the registration service ----

// Sends one page's users to the registration service and appends them to the collected text
// with the remote IDs it answers. Only users that were sent come back, each with the values
// sent but clickerid and whenadded; a user the answer leaves out stays as sent. No answer at
// all: the page's users as sent.
void ModWebService::registrationLookup(const QString &pageDocument, QString &collected)
{
    const Document request = parseOrThrow(fw::trim(pageDocument));
    SoapCall call;
    call.url = fw::trim(X.FetchHostAddress());
    call.methodNamespace = fw::trim(X.FetchNameSpace());
    if (call.methodNamespace.isEmpty())
        call.methodNamespace = X.profile().defaultNamespace;
    call.method = QStringLiteral("getEnrolmentForStudents");
    call.addParameter(QStringLiteral("pVarXML"), b64(fw::trim(pageDocument)));
    call.timeoutSeconds = m_http.settings().timeoutSeconds;
    std::vector<NodePtr> answered;
    Document answer;
    if (!call.url.isEmpty()) {
        fw::net::HttpClient client;
        client.setCaFile(m_links.caFile);
        const SoapResult result = fw::net::invokeSoap(client, call);
        // An error page with an error status is a service that is down, as no answer is; an
        // accepted answer that does not read is not.
        if (result.outcome == SoapResult::Outcome::NoResult
            || (result.outcome == SoapResult::Outcome::Malformed && result.response.succeeded()))
            throw NotExpected{unreadableMessage};
        if (result.ok()) {
            answer = parseOrThrow(fw::trim(decodeOrThrow(result.value)));
            answered = answer.root()->elements();
        }
    }
    const auto keyOf = [](const Node &user) {
        return user.hasAttribute(QStringLiteral("id")) ? fw::trim(user.attribute(QStringLiteral("id")))
                                                       : fw::lower(fw::trim(user.attribute(QStringLiteral("uniqueid"))));
    };
    // The first answer of each key, so that matching takes one look per student.
    QHash<QString, const Node *> byKey;
    byKey.reserve(static_cast<qsizetype>(answered.size()));
    for (const NodePtr &back : answered) {
        const QString key = keyOf(*back);
        if (!byKey.contains(key))
            byKey.insert(key, back.get());
    }
    for (const NodePtr &sent : request.root()->elements()) {
        if (const Node *back = byKey.value(keyOf(*sent))) {
            sent->setAttribute(QStringLiteral("clickerid"), back->attribute(QStringLiteral("clickerid")));
            sent->setAttribute(QStringLiteral("whenadded"), back->attribute(QStringLiteral("whenadded")));
        }
        collected += userElementText(*sent);
        if (S.links().yield)
            S.links().yield();
    }
}

} // namespace pontivo
