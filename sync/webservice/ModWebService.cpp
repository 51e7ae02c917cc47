#include "sync/webservice/ModWebService.h"
#include "sync/webservice/AnswerReading.h"
#include "sync/webservice/D2LClient.h"

#include "sync/helpers/Json.h"
#include "sync/helpers/TextHelpers.h"

#include "framework/core/Clock.h"
#include "framework/core/Collection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/net/Encoding.h"
#include "framework/net/SoapCall.h"
#include "framework/rt/Thread.h"
#include "framework/xml/Dom.h"

#include <QDateTime>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace pontivo {

using fw::net::HttpResponse;
using fw::net::SoapCall;
using fw::net::SoapResult;
using fw::net::TransportError;
using fw::xml::Document;
using fw::xml::Node;
using fw::xml::NodePtr;

const QString ModWebService::tokenMessage = QStringLiteral(
    "The Authentication token entered does not match the Authentication token generated in Canvas.  Please try again by "
    "logging into Canvas and generating a new Authentication token.");
const QString ModWebService::serverTextLead = QStringLiteral(" Error returned from LMS server: ");
const QString ModWebService::timeOutMessage =
    QStringLiteral("The server is not responding and has timed out. Please check your entries and try again.");
const QString ModWebService::securityKeyMessage = QStringLiteral(
    "The Security Key entered does not match the Security Key in Canvas.  Please try again by logging into Canvas and "
    "generating a new Security Key.");
const QString ModWebService::webServiceMessage =
    QStringLiteral("Unable to connect to Web Service Please Check your network connection or Web Service URL");
const QString ModWebService::bbTimeOutMessage = QStringLiteral(
    "A timeout error occurred and your course list was not downloaded. This may be due to heavy server traffic. Please "
    "wait a few minutes and try again or contact your campus LMS admin if the problem persists.");
const QString ModWebService::noCoursesMessage = QStringLiteral("No courses found for the user");
const QString ModWebService::noPublishedMessage = QStringLiteral("No published courses returned by the LMS");
const QString ModWebService::validationMessage = QStringLiteral(
    "There was a problem validating the information provided. Please check your entries and try again.");
const QString ModWebService::unreadableMessage = QStringLiteral(
    "The answer of the course system could not be read. Please try again, or contact your campus LMS admin if the "
    "problem persists.");
const QString ModWebService::insecureMessage = QStringLiteral(
    "The login was not sent: this server's address does not use https. Please ask your campus LMS admin for its "
    "secure address.");
const QString ModWebService::tlsMessage = QStringLiteral(
    "The secure connection to the server failed: its certificate is not trusted or does not match its address. Please "
    "contact your campus LMS admin.");
QString ModWebService::tlsMessageFor(const QString &unreadableCaFile)
{
    if (unreadableCaFile.isEmpty())
        return tlsMessage;
    return QStringLiteral("No secure connection to the server was made: the file of the certificates this computer is to "
                          "trust, \"%1\", cannot be read (it is missing or damaged). Nothing was sent. Please contact "
                          "your campus LMS admin.")
        .arg(unreadableCaFile);
}
const QString ModWebService::masqueradeRefusedMessage = QStringLiteral(
    "This Canvas site's shared Authentication Token may not act for instructors, so your courses cannot be listed with "
    "it. Please ask your campus LMS admin to give the token's owner the \"Become other users\" permission, or log in "
    "with your own Authentication Token.");
QString ModWebService::notTheTokensLoginMessage(const QString &typed, const QString &ownerLogin)
{
    return QStringLiteral("The login ID \"%1\" is none of this Authentication Token's logins: Canvas knows the token's "
                          "owner as \"%2\". Please type \"%2\" as the login ID and try again.")
        .arg(typed, ownerLogin);
}
const QString ModWebService::keyServiceMissingMessage = QStringLiteral(
    "The Security Key cannot be checked: this installation has no client value for the key service. Please contact "
    "your campus LMS admin.");

namespace {

const QString xmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
const QString bbSuccessMarker = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><success/>");

using answers::b64;
using answers::looksBase64;
using answers::NotExpected;
using answers::textOf;
using answers::unb64;

Document parseOrThrow(const QString &text)
{
    return answers::parseOrThrow(text, ModWebService::unreadableMessage);
}

bool equalsConstantTime(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const qsizetype n = std::max(x.size(), y.size());
    unsigned diff = static_cast<unsigned>(x.size() ^ y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char cx = i < x.size() ? static_cast<unsigned char>(x[i]) : 0;
        const unsigned char cy = i < y.size() ? static_cast<unsigned char>(y[i]) : 0;
        diff |= static_cast<unsigned>(cx ^ cy);
    }
    return diff == 0;
}

qint64 unixFromClock() { return fw::unixSecondsNow(); }

} // namespace

QString syncCaFile()
{
    return qEnvironmentVariable("PONTIVO_CA_FILE").trimmed();
}

ModWebService::ModWebService(WebServiceLinks links)
    : m_links(std::move(links))
    , S(*m_links.state)
    , X(*m_links.settings)
{
    HttpSettings settings;
    settings.timeoutSeconds = m_links.connectionTimeOutSeconds > 0 ? m_links.connectionTimeOutSeconds : 30;
    settings.caFile = m_links.caFile;
    settings.maxAnswerBytes = maxAnswerBytes;
    settings.pageStatus = [this](const QString &text) {
        if (!m_links.windows)
            return;
        if (S.blnLoginProcess) {
            if (LoginWindow *login = m_links.windows->loginWindow())
                login->showMessage(text);
        } else if (CourseListWindow *courses = m_links.windows->courseWindow()) {
            courses->updateMessage(text);
        }
    };
    m_http.settings() = settings;
    // Waits for a course system's rate limit show where the paging does.
    m_http.rateLimiter().status = settings.pageStatus;
    if (!m_links.valence) {
        m_d2l = std::make_unique<D2LClient>(*this);
        m_links.valence = m_d2l.get();
    }
}

ModWebService::~ModWebService() = default;

// ---- dispatch ----

ModWebService::Family ModWebService::family() const
{
    // Canvas and Blackboard 9.1 go by the login's own type code; Desire2Learn and the plug-in
    // systems by the stored type of the chosen entry; every other code is the middleware's.
    const Family own = CourseSystems::familyOf(S.gCmsType);
    if (own == Family::Canvas || own == Family::BB91)
        return own;
    const Family stored = CourseSystems::familyOf(X.FetchCMSType(fw::trim(S.CmsID)));
    if (stored == Family::D2L || stored == Family::Moodle || stored == Family::Sakai)
        return stored;
    return Family::Middleware;
}

namespace {

// An upload document as the roads that send it as text take it.
QString documentText(const fw::xml::Document &document) { return fw::trim(QString::fromUtf8(document.toBytes())); }

} // namespace

const ModWebService::Road &ModWebService::road(Family family)
{
    using Document = fw::xml::Document;
    using W = ModWebService;
    static const Road canvas{
        [](W &w) { return w.authenticateCanvas(); },
        [](W &w, const QString &) { return w.coursesCanvas(); },
        [](W &w, const Document &d) { return w.postCanvas(d); },
        [](W &w, const QString &c, bool report, bool *saved) { return w.rosterCanvas(c, report, saved); },
    };
    static const Road bb91{
        [](W &w) { return w.authenticateBB91(); },
        [](W &w, const QString &password) { return w.coursesBB91(password); },
        [](W &w, const Document &d) { return w.postBB91(documentText(d)); },
        [](W &w, const QString &, bool report, bool *saved) { return w.rosterBB91(report, saved); },
    };
    static const Road d2l{
        [](W &w) { return w.authenticateD2L(); },
        [](W &w, const QString &) { return w.coursesD2L(); },
        [](W &w, const Document &d) { return w.postD2L(documentText(d)); },
        [](W &w, const QString &c, bool report, bool *saved) { return w.rosterD2L(c, report, saved); },
    };
    static const Road moodle{
        [](W &w) { return w.authenticatePlugin(true); },
        [](W &w, const QString &) { return w.coursesPlugin(true); },
        [](W &w, const Document &d) { return w.postPlugin(documentText(d), true); },
        [](W &w, const QString &c, bool report, bool *saved) { return w.rosterPlugin(c, true, report, saved); },
    };
    static const Road sakai{
        [](W &w) { return w.authenticatePlugin(false); },
        [](W &w, const QString &) { return w.coursesPlugin(false); },
        [](W &w, const Document &d) { return w.postPlugin(documentText(d), false); },
        [](W &w, const QString &c, bool report, bool *saved) { return w.rosterPlugin(c, false, report, saved); },
    };
    static const Road middleware{
        [](W &w) { return w.authenticateMiddleware(); },
        [](W &w, const QString &password) { return w.coursesMiddleware(password); },
        [](W &w, const Document &d) { return w.postMiddleware(documentText(d)); },
        [](W &w, const QString &c, bool report, bool *saved) { return w.rosterMiddleware(c, report, saved); },
    };
    switch (family) {
    case Family::Canvas: return canvas;
    case Family::BB91: return bb91;
    case Family::D2L: return d2l;
    case Family::Moodle: return moodle;
    case Family::Sakai: return sakai;
    case Family::Middleware: break;
    }
    return middleware;
}

bool ModWebService::Authenticate()
{
    m_keyServiceFailed = false;
    m_http.rateLimiter().beginOperation();
    try {
        return road(family()).authenticate(*this);
    } catch (const NotExpected &e) {
        S.strCMSError = e.message;
    } catch (const fw::UnsupportedFormatException &) {
        S.strCMSError = unreadableMessage;
    } catch (const std::exception &) {
        S.strCMSError = unreadableMessage;
    }
    return false;
}

bool ModWebService::GetCourses(const QString &password)
{
    strCourseList.clear();
    m_http.rateLimiter().beginOperation();
    try {
        return road(family()).courses(*this, password);
    } catch (const NotExpected &e) {
        S.strCMSError = e.message;
    } catch (const fw::UnsupportedFormatException &) {
        S.strCMSError = unreadableMessage;
    } catch (const std::exception &) {
        S.strCMSError = unreadableMessage;
    }
    return false;
}

// ---- shared pieces ----

QString ModWebService::rateLimitMessage(const HttpResponse &outcome)
{
    return RateLimiter::rateLimitNote(outcome) + QStringLiteral(" Please try again later.");
}

bool ModWebService::reportTransport(const HttpResponse &outcome, const QString &noAnswerMessage)
{
    if (outcome.error == TransportError::InsecureCredential) {
        S.strCMSError = insecureMessage;
        return true;
    }
    if (outcome.error == TransportError::Tls) {
        S.strCMSError = tlsMessageFor(outcome);
        return true;
    }
    if (outcome.error == TransportError::TooLarge) {
        S.strCMSError = unreadableMessage;
        return true;
    }
    if (!outcome.completed()) {
        S.strCMSError = noAnswerMessage;
        return true;
    }
    return false;
}

bool ModWebService::fill(const QString &document)
{
    if (!FillCourses(fw::trim(document))) {
        if (S.strCMSError.isEmpty())
            S.strCMSError = unreadableMessage;
        return false;
    }
    return true;
}

bool ModWebService::ssoActive() const
{
    return X.CheckActivateSSO(fw::upper(fw::trim(S.gCmsType)), fw::trim(S.CmsID));
}

QString ModWebService::loginFieldUser() const
{
    LoginWindow *w = m_links.windows ? m_links.windows->loginWindow() : nullptr;
    return w ? w->userNameText() : S.gUserName;
}

QString ModWebService::loginFieldPassword() const
{
    LoginWindow *w = m_links.windows ? m_links.windows->loginWindow() : nullptr;
    return w ? w->passwordText() : S.gPassword;
}

QString ModWebService::getUnixTimeStamp(int)
{
    const qint64 seconds = m_links.unixSeconds ? m_links.unixSeconds() : unixFromClock();
    return QString::number(seconds) + u'\n';
}

QString ModWebService::getAdminKeyWithUnixTimeStamp(int unused)
{
    const QString stamp = fw::trim(getUnixTimeStamp(unused));
    return modGeneralSecurity::encodeToSha1(S.strAdminSSOKey + u':' + stamp) + u'|' + stamp;
}

QString ModWebService::GetResult(const QString &answer)
{
    if (fw::trim(answer).isEmpty())
        return {};
    const auto doc = Document::parse(answer.toUtf8());
    if (!doc || !doc->root() || doc->root()->children().empty())
        return {};
    const NodePtr first = doc->root()->children().front();
    return first->kind() == Node::Kind::Text ? first->value() : QString();
}

// ---- course list filling ----

bool ModWebService::FillCourses(const QString &document)
{
    const auto doc = Document::parse(fw::trim(document).toUtf8());
    if (!doc || !doc->root()) {
        S.strCMSError = unreadableMessage;
        return false;
    }
    const QString type = fw::upper(fw::trim(X.FetchCMSType(fw::trim(S.CmsID))));
    const bool webct = type == u"WEBCTVISTA"; // its course names come in a form of their own
    const bool publishedOnly = CourseSystems::isFamily(type, Family::Sakai) && X.GetShowPublishedCourseOption();
    struct Entry
    {
        QString name;
        QString id;
        QString key;
    };
    std::vector<Entry> entries;
    QSet<QString> ids;
    const bool inThread = fw::Thread::current() != nullptr;
    int count = 0;
    for (const NodePtr &child : doc->root()->children()) {
        if (!child->isElement())
            continue; // comments and text are no courses
        const QString id = fw::trim(child->attribute(QStringLiteral("id")));
        QString name;
        if (webct) {
            name = S.makeWebCT(*child);
        } else {
            name = modHTML::HtmlDecode(fw::trim(child->attribute(QStringLiteral("name"))));
            if (publishedOnly && fw::upper(fw::trim(child->attribute(QStringLiteral("published")))) != u"TRUE")
                continue;
        }
        if (!id.isEmpty()) {
            if (ids.contains(id)) {
                S.strCMSError = QStringLiteral("The course list names the course id \"%1\" more than once.").arg(id);
                return false;
            }
            ids.insert(id);
        }
        entries.push_back({name, id, fw::trim(name + u'|' + id)});
        if (inThread && ++count % 256 == 0)
            fw::yield();
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return fw::compare(a.key, b.key) < 0; });
    CourseListWindow *window = m_links.windows ? m_links.windows->courseWindow() : nullptr;
    if (!window)
        return true;
    window->clearCourses();
    count = 0;
    for (const Entry &e : entries) {
        window->addCourse(fw::trim(e.name).replace(u'&', QStringLiteral("&&")), e.id);
        if (inThread && ++count % 256 == 0)
            fw::yield();
    }
    return true;
}

// ---- Canvas ----

QString ModWebService::canvasQuery(const QString &url, bool list, const QString &extra) const
{
    QStringList pairs;
    if (!extra.isEmpty())
        pairs << extra;
    const CourseSystems::System *canvas = CourseSystems::forFamily(Family::Canvas);
    if (list && canvas && canvas->pageSize > 0)
        pairs << QStringLiteral("per_page=%1").arg(canvas->pageSize);
    if (!m_canvasActAs.isEmpty())
        pairs << QStringLiteral("as_user_id=")
                + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("sis_login_id:") + fw::trim(m_canvasActAs)));
    if (pairs.isEmpty())
        return url;
    return url + (url.contains(u'?') ? u'&' : u'?') + pairs.join(u'&');
}

QString ModWebService::canvasGet(const QString &path, bool list)
{
    fw::Dictionary headers;
    headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.strAdminSSOKey));
    HttpResponse outcome;
    const QString answer =
        m_http.getHttpRequest_Canvas(headers, canvasQuery(fw::trim(fw::trim(S.gURL) + fw::trim(path)), list), &outcome);
    if (RateLimiter::gaveUp(outcome))
        throw NotExpected{rateLimitMessage(outcome)};
    if (outcome.error == TransportError::InsecureCredential)
        throw NotExpected{insecureMessage};
    if (outcome.error == TransportError::Tls)
        throw NotExpected{tlsMessageFor(outcome)};
    if (outcome.error == TransportError::TooLarge || answer.size() > maxAnswerBytes)
        throw NotExpected{unreadableMessage};
    for (const QString &page : m_http.pagedData)
        if (page.size() > maxAnswerBytes)
            throw NotExpected{unreadableMessage};
    return answer;
}

std::shared_ptr<fw::Dictionary> ModWebService::readWrapped(const QString &member, const QString &answer)
{
    if (fw::trim(answer).isEmpty())
        throw NotExpected{timeOutMessage};
    return modJSON_parser::parse(QStringLiteral("{\"") + member + QStringLiteral("\":") + answer + u'}');
}

bool ModWebService::canvasTokenIsShared(QString *ownerLogin)
{
    // The token's owner's own logins ("self" is the token's user). An answer that does not
    // come or does not read leaves the token taken as the instructor's own, as before.
    const QString answer = canvasGet(QStringLiteral("api/v1/users/self/logins"));
    const QStringList pages = fw::upper(fw::trim(answer)) == u"PAGED" ? m_http.pagedData : QStringList{answer};
    const QString typed = fw::upper(fw::trim(S.gUserName));
    bool anyRecord = false;
    for (const QString &page : pages) {
        const std::shared_ptr<fw::Collection> logins = modJSON_parser::parseList(page);
        if (!logins)
            return false;
        for (qsizetype i = 1; i <= logins->count(); ++i) {
            const auto login = logins->item(i).objectAs<fw::Dictionary>();
            if (!login)
                return false;
            anyRecord = true;
            if (ownerLogin->isEmpty())
                *ownerLogin = fw::trim(login->value("unique_id").toText());
            for (const char *key : {"unique_id", "sis_user_id", "integration_id"})
                if (fw::upper(fw::trim(login->value(key).toText())) == typed)
                    return false;
        }
    }
    return anyRecord;
}

namespace {

// Whether a page of Canvas courses shows a teacher enrolment. The role is a name the
// institution may change ("Lead Instructor"); the type is the base role ("teacher" in a course
// list, "TeacherEnrollment" elsewhere).
bool teachesAny(const fw::Collection &courses)
{
    for (qsizetype i = 1; i <= courses.count(); ++i) {
        const auto course = courses.item(i).objectAs<fw::Dictionary>();
        const auto enrollments = course ? course->value("enrollments").objectAs<fw::Collection>() : nullptr;
        if (!enrollments)
            continue;
        for (qsizetype j = 1; j <= enrollments->count(); ++j) {
            const auto e = enrollments->item(j).objectAs<fw::Dictionary>();
            if (!e)
                continue;
            if (e->hasKey("type")) {
                const QString type = fw::upper(fw::trim(e->value("type").toText()));
                if (type == u"TEACHER" || type == u"TEACHERENROLLMENT")
                    return true;
            } else if (fw::upper(fw::trim(e->value("role").toText())) == u"TEACHERENROLLMENT") {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool ModWebService::canvasTokenOwnerTeaches()
{
    QString answer = canvasGet(ModGeneralDeclarations::canvas_getCourseList_EndPoint
                               + ModGeneralDeclarations::canvas_teacherCourses_Query);
    if (fw::upper(fw::trim(answer)) == u"PAGED")
        answer = m_http.pagedData.value(0);
    const std::shared_ptr<fw::Collection> courses = modJSON_parser::parseList(answer);
    return courses && teachesAny(*courses);
}

bool ModWebService::authenticateCanvas()
{
    // 0: whose token it is. The campus's shared token is someone else's: the login then acts
    // as the instructor (Canvas's masquerading), whom the Security Key check below confirms.
    m_canvasActAs.clear();
    const CourseSystems::System *canvas = CourseSystems::forFamily(Family::Canvas);
    QString ownerLogin;
    if (canvas && canvas->masquerades && !fw::trim(S.gUserName).isEmpty() && canvasTokenIsShared(&ownerLogin))
        m_canvasActAs = fw::trim(S.gUserName);

    // 1-2: the first page of the course list
    QString answer = canvasGet(ModGeneralDeclarations::canvas_getCourseList_EndPoint
                                + ModGeneralDeclarations::canvas_teacherCourses_Query);
    if (fw::upper(fw::trim(answer)) == u"PAGED")
        answer = m_http.pagedData.value(0);
    const auto wrapped = readWrapped(QStringLiteral("CourseList"), answer);
    const fw::Variant listValue = wrapped->value("CourseList");

    // 3: a refusal
    if (const auto refusal = listValue.objectAs<fw::Dictionary>()) {
        // Canvas refuses to act as another user with {"errors":"Invalid as_user_id"}, alike for
        // a token that may not and for a login ID it does not know. A token whose owner
        // teaches is taken for a teacher's own, typed with a login ID Canvas does not know
        // them by (an e-mail address for a user name, an SIS ID); the campus's shared token is
        // an administrator's, who need teach nothing, and keeps the permission message.
        if (!m_canvasActAs.isEmpty() && refusal->hasKey("errors") && !refusal->value("errors").object()) {
            const QString typed = m_canvasActAs;
            m_canvasActAs.clear();
            S.strCMSError = !ownerLogin.isEmpty() && canvasTokenOwnerTeaches()
                ? notTheTokensLoginMessage(typed, ownerLogin)
                : masqueradeRefusedMessage;
            return false;
        }
        // Canvas refuses with "status" and "errors", or (a token it does not know) with
        // "errors" alone: a list of objects that each carry a "message".
        if (!refusal->hasKey("status") && !refusal->hasKey("errors"))
            throw NotExpected{unreadableMessage};
        QString reason;
        if (refusal->hasKey("message"))
            reason = fw::trim(refusal->value("message").toText());
        if (const auto errors = refusal->value("errors").objectAs<fw::Dictionary>(); errors && errors->hasKey("message"))
            reason = fw::trim(errors->value("message").toText());
        if (const auto errors = refusal->value("errors").objectAs<fw::Collection>()) {
            for (qsizetype i = 1; i <= errors->count() && fw::trim(reason).isEmpty(); ++i)
                if (const auto error = errors->item(i).objectAs<fw::Dictionary>(); error && error->hasKey("message"))
                    reason = fw::trim(error->value("message").toText());
        }
        if (fw::trim(reason).isEmpty())
            reason = fw::trim(refusal->value("status").toText());
        S.strCMSError = tokenMessage + QStringLiteral("\r\r") + serverTextLead + reason;
        return false;
    }
    const auto courses = listValue.objectAs<fw::Collection>();
    if (!courses)
        throw NotExpected{unreadableMessage};
    if (courses->count() == 0) {
        S.strCMSError = noCoursesMessage;
        return false;
    }
    const auto firstCourse = courses->item(1).objectAs<fw::Dictionary>();
    if (!firstCourse)
        throw NotExpected{unreadableMessage};

    // 4-5: the account of the first course
    const QString accountPath = ModGeneralDeclarations::fillPath(ModGeneralDeclarations::canvas_getAccount_endpoint,
                                                                 {{QStringLiteral(":"), firstCourse->value("account_id").toText()}});
    QString lastAnswer = canvasGet(accountPath, false);
    std::shared_ptr<fw::Dictionary> account;
    if (!fw::trim(lastAnswer).isEmpty())
        account = modJSON_parser::parse(lastAnswer);
    const QString loginId = fw::trim(S.gUserName);
    const bool refused = !account || account->hasKey("errors") || account->hasKey("unauthenticated")
        || account->hasKey("unauthorized");
    S.strUseThisLoginKeyInstead.clear();
    if (!account && fw::trim(lastAnswer).isEmpty()) {
        S.strCMSError = timeOutMessage;
        return false;
    }
    const auto keyCheckFailed = [this] {
        if (m_keyServiceFailed)
            return true;
        return false;
    };
    if (refused) {
        // Without account access the login ID itself must be confirmed.
        if (!verifySSO_Canvas(loginId))
            return false;
    } else if (!verifySSO_Canvas(loginId)) {
        if (keyCheckFailed())
            return false;
        // 7: the login record of this login ID in the root account
        const fw::Variant root = account->value("root_account_id");
        const QString rootId = root.isNil() ? account->value("id").toText() : root.toText();
        const QString loginsPath = ModGeneralDeclarations::fillPath(
            ModGeneralDeclarations::canvas_listUserLogins_Endpoint, {{QStringLiteral(":"), rootId}});
        lastAnswer = canvasGet(loginsPath);
        QStringList pages;
        if (fw::upper(fw::trim(lastAnswer)) == u"PAGED")
            pages = m_http.pagedData;
        else
            pages = {lastAnswer};
        std::shared_ptr<fw::Dictionary> record;
        for (const QString &page : std::as_const(pages)) {
            if (fw::trim(page).isEmpty() || record)
                continue;
            const auto logins = readWrapped(QStringLiteral("UserLogins"), page)->value("UserLogins").objectAs<fw::Collection>();
            if (!logins)
                throw NotExpected{unreadableMessage};
            for (qsizetype i = 1; i <= logins->count() && !record; ++i) {
                const auto r = logins->item(i).objectAs<fw::Dictionary>();
                if (r && fw::equals(fw::trim(r->value("unique_id").toText()), loginId))
                    record = r;
            }
        }
        bool confirmed = false;
        if (record) {
            for (qsizetype i = 0; i < record->count() && !confirmed; ++i) {
                const QString member = record->key(i).toText();
                const fw::Variant value = record->valueAt(i);
                if (fw::equals(member, QStringLiteral("unique_id")) || value.isNil() || value.object())
                    continue;
                if (verifySSO_Canvas(fw::trim(value.toText()))) {
                    S.strUseThisLoginKeyInstead = member;
                    confirmed = true;
                } else if (keyCheckFailed()) {
                    return false;
                }
            }
        }
        if (!confirmed) {
            S.strCMSError = securityKeyMessage;
            return false;
        }
    }

    // 8: a teacher enrollment on the first page
    if (teachesAny(*courses))
        return true;
    // 9
    if (fw::contains(lastAnswer, QStringLiteral("unauthorized")) || fw::contains(lastAnswer, QStringLiteral("unauthenticated")))
        S.strCMSError = tokenMessage;
    else if (fw::trim(lastAnswer).isEmpty())
        S.strCMSError = timeOutMessage;
    return false;
}

bool ModWebService::verifySSO_Canvas(const QString &identity)
{
    const QString client = X.profile().keyServiceClient;
    if (client.isEmpty()) {
        m_keyServiceFailed = true;
        S.strCMSError = keyServiceMissingMessage;
        return false;
    }
    SoapCall call;
    call.url = fw::trim(X.FetchHostAddress());
    call.methodNamespace = fw::trim(X.FetchNameSpace());
    call.method = QStringLiteral("getInstructorKey");
    call.addParameter(QStringLiteral("pVarUsername"), b64(fw::trim(identity)));
    call.addParameter(QStringLiteral("pVarURL"), b64(fw::trim(S.gURL)));
    call.addParameter(QStringLiteral("pVarFromMAC"), client);
    call.carriesCredential = true;
    call.timeoutSeconds = m_http.settings().timeoutSeconds;
    fw::net::HttpClient client_;
    client_.setCaFile(m_links.caFile);
    const SoapResult result = fw::net::invokeSoap(client_, call);
    if (!result.ok()) {
        m_keyServiceFailed = true;
        S.strCMSError = result.response.error == TransportError::InsecureCredential
            ? insecureMessage
            : QStringLiteral("The Security Key could not be checked: ") + result.describe();
        return false;
    }
    const QString held = fw::trim(result.value);
    if (!looksBase64(held) || held.size() > 4096) {
        m_keyServiceFailed = true;
        S.strCMSError = unreadableMessage;
        return false;
    }
    const QString decoded = fw::upper(fw::trim(unb64(held)));
    const QString typed = fw::upper(fw::trim(S.ssoKey));
    if (!decoded.isEmpty() && equalsConstantTime(typed, decoded)) {
        S.strCMSError.clear();
        return true;
    }
    S.strCMSError = securityKeyMessage;
    return false;
}

bool ModWebService::readCanvasCourses(const QString &page, std::vector<CanvasCourse> &out)
{
    const std::shared_ptr<fw::Collection> list = modJSON_parser::parseList(page);
    if (!list)
        return false;
    for (qsizetype i = 1; i <= list->count(); ++i) {
        const auto c = list->item(i).objectAs<fw::Dictionary>();
        if (!c)
            return false;
        out.push_back({c->value("name").toText(), c->value("id").toText(), c->value("course_code").toText(),
                       c->value("account_id").toText()});
    }
    return true;
}

QString ModWebService::canvasCourseListDocument(const QString &loginId, const std::vector<CanvasCourse> &courses)
{
    // XML 1.0 cannot carry most control characters, even as references: they are dropped.
    const auto value = [](const QString &text) {
        QString clean;
        clean.reserve(text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == 0x9 || u == 0xA || u == 0xD))
                clean += c;
        }
        return modHTML::HtmlEncode(clean);
    };
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><coursemembership username=\"%1\">\r")
                      .arg(value(loginId));
    for (const CanvasCourse &r : courses) {
        doc += QStringLiteral("<course name=\"%1\" id=\"%2\" user_defined_id=\"%3\" account_id=\"%4\" usertype=\"I\" "
                              "created=\"\" enddate=\"\" published=\"True\"/>\r")
                   .arg(value(QString(r.name).remove(u'&')), value(r.id), value(QString(r.code).remove(u'&')), value(r.account));
    }
    doc += QStringLiteral("</coursemembership>");
    return doc;
}

bool ModWebService::coursesCanvas()
{
    const QString answer = canvasGet(ModGeneralDeclarations::canvas_getCourseList_EndPoint
                                + ModGeneralDeclarations::canvas_teacherCourses_Query);
    if (fw::upper(fw::trim(answer)) != u"PAGED") {
        m_http.pagedData.clear();
        m_http.pagedData.append(answer);
    }
    std::vector<CanvasCourse> rows;
    for (const QString &page : std::as_const(m_http.pagedData)) {
        if (fw::trim(page).isEmpty())
            throw NotExpected{timeOutMessage};
        if (!readCanvasCourses(fw::trim(page), rows))
            throw NotExpected{unreadableMessage};
    }
    if (rows.empty())
        return false;
    S.strCMSError.clear();
    const QString doc = canvasCourseListDocument(fw::trim(S.gUserName), rows);
    strCourseList = doc;
    return fill(strCourseList);
}

// ---- Blackboard 9.1 ----

bool ModWebService::authenticateBB91()
{
    fw::Dictionary form;
    form.setValue("key", modGeneralSecurity::encodeToSha1(fw::trim(S.strAdminSSOKey)));
    form.setValue("username", b64(fw::trim(S.gUserName)));
    const bool sso = ssoActive();
    form.setValue("password", b64(fw::trim(sso ? S.ssoKey : S.gPassword)));
    const QString page = sso ? ModGeneralDeclarations::bbRestAuth_EndPoint : ModGeneralDeclarations::bbRestVerify_EndPoint;
    HttpResponse outcome;
    const QString body = m_http.putData(form, fw::trim(S.gURL + fw::trim(page)), &outcome);
    if (outcome.error == TransportError::InsecureCredential || outcome.error == TransportError::Tls) {
        reportTransport(outcome, {});
        return false;
    }
    if (body.size() > maxAnswerBytes || !looksBase64(body))
        return false;
    return fw::equals(fw::trim(unb64(body)), fw::trim(bbSuccessMarker));
}

bool ModWebService::coursesBB91(const QString &password)
{
    fw::Dictionary form;
    form.setValue("key", modGeneralSecurity::encodeToSha1(fw::trim(S.strAdminSSOKey)));
    form.setValue("username", b64(fw::trim(S.gUserName)));
    form.setValue("password", b64(fw::trim(ssoActive() ? S.ssoKey : password)));
    HttpResponse outcome;
    const QString body = m_http.putData(form, fw::trim(S.gURL + fw::trim(ModGeneralDeclarations::bbRestCourseList_EndPoint)), &outcome);
    if (outcome.error == TransportError::InsecureCredential || outcome.error == TransportError::Tls) {
        reportTransport(outcome, {});
        return false;
    }
    if (fw::trim(body).isEmpty()) {
        S.strCMSError = bbTimeOutMessage;
        return false;
    }
    if (body.size() > maxAnswerBytes || !looksBase64(body))
        throw NotExpected{unreadableMessage};
    const QString text = unb64(body).replace(u'&', QStringLiteral("&amp;"));
    const Document doc = parseOrThrow(text);
    const auto &children = doc.root()->children();
    if (children.empty()) {
        S.strCMSError = noCoursesMessage;
        return false;
    }
    const NodePtr first = children.front();
    if (first->isElement() && fw::equals(fw::trim(first->name()), QStringLiteral("CODE"))) {
        S.strCMSError = fw::trim(textOf(*first));
        return false;
    }
    S.strCMSError.clear();
    return fill(fw::trim(text));
}

// ---- Moodle and Sakai ----

bool ModWebService::authenticatePlugin(bool moodle)
{
    QString url = moodle ? fw::lower(fw::trim(S.gURL)) + QStringLiteral("blocks/Vottle/rest.php/authenticate")
                         : S.gURL + QStringLiteral("Vottle/rest/authenticate");
    QString answer;
    HttpResponse outcome;
    bool sso = ssoActive();
    for (int attempt = 0;; ++attempt) {
        sso = ssoActive();
        if (!sso) {
            answer = m_http.putData(loginFieldUser(), loginFieldPassword(), url, QString(), false, &outcome);
            break;
        }
        fw::Dictionary form;
        form.setValue("_key", getAdminKeyWithUnixTimeStamp(0));
        form.setValue("_login", fw::trim(S.gUserName));
        form.setValue("_password", fw::trim(S.ssoKey));
        form.setValue("_method", "post");
        answer = m_http.putData(form, fw::trim(url), &outcome);
        if (moodle && outcome.completed() && fw::contains(answer, QStringLiteral("SSL_REQUIRED"))) {
            // One retry at the https address; a second request for it ends the login.
            if (attempt > 0 || fw::startsWith(fw::trim(url), QStringLiteral("https:"))) {
                S.strCMSError = QStringLiteral("The LMS server asks for a secure connection that its address does not "
                                               "offer. Please contact your campus LMS admin.");
                return false;
            }
            url = fw::replaceAll(url, QStringLiteral("http:"), QStringLiteral("https:"));
            continue;
        }
        if (outcome.completed() && fw::trim(answer).isEmpty())
            answer = xmlDeclaration;
        break;
    }
    if (reportTransport(outcome, timeOutMessage))
        return false;
    if (answer.size() > maxAnswerBytes) {
        S.strCMSError = unreadableMessage;
        return false;
    }
    // E: the declaration alone, or an empty 2xx answer, is a login.
    if (outcome.succeeded()
        && (fw::upper(fw::trim(answer)) == fw::upper(fw::trim(xmlDeclaration)) || answer.isEmpty())) {
        S.strCMSError.clear();
        return true;
    }
    if (moodle) {
        static const std::pair<const char *, const char *> markers[] = {
            {"<title>Object not found!</title>", "Vottle plug-in not deployed on the LMS server."},
            {"Vottle_service.php:791", "This LMS server is configured to use single sign-on. Please check your SSO settings and try again."},
            {"Vottle_service.php:789", "This LMS server is configured to use single sign-on. Please check your SSO settings and try again."},
            {"Vottle_service.php:820", "The key entered does not match the shared key on the LMS. Please check your entry and try again."},
            {"Vottle_service.php:822", "The key entered does not match the shared key on the LMS. Please check your entry and try again."},
            {"Vottle_service.php:311", "There was an error with your username/security key combination. Please try again."},
            {"Vottle_service.php:289", "The login credentials entered are not valid. Please check your entries and try again."},
        };
        for (const auto &[marker, message] : markers) {
            if (fw::contains(answer, QString::fromUtf8(marker))) {
                S.strCMSError = QString::fromUtf8(message);
                return false;
            }
        }
        S.strCMSError = validationMessage;
        return false;
    }
    if (fw::contains(answer, QStringLiteral("Invalid login credentials")))
        S.strCMSError = ssoActive() ? QStringLiteral("There was an error with your username/security key combination. Please try again.")
                                    : QStringLiteral("There was an error with your username/password combination. Please try again.");
    else
        S.strCMSError = validationMessage;
    return false;
}

QString ModWebService::checkPublished(const QString &answer, bool *readable)
{
    if (readable)
        *readable = true;
    auto doc = Document::parse(answer.toUtf8());
    if (!doc || !doc->root()) {
        if (readable)
            *readable = false;
        return {};
    }
    if (!X.GetShowPublishedCourseOption())
        return answer;
    const NodePtr root = doc->root();
    std::vector<NodePtr> drop;
    for (const NodePtr &c : root->children())
        if (c->isElement() && c->hasAttribute(QStringLiteral("published"))
            && fw::upper(fw::trim(c->attribute(QStringLiteral("published")))) != u"TRUE")
            drop.push_back(c);
    for (const NodePtr &c : drop)
        root->removeChild(c);
    if (root->children().empty())
        return {};
    return fw::trim(QString::fromUtf8(doc->toBytes()));
}

bool ModWebService::coursesPlugin(bool moodle)
{
    const QString url = fw::trim(S.gURL) + (moodle ? QStringLiteral("blocks/Vottle/rest.php/courses") : QStringLiteral("Vottle/rest/courses"));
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
        answer = m_http.putData(loginFieldUser(), loginFieldPassword(), url, QString(), true, &outcome);
    }
    if (reportTransport(outcome, timeOutMessage))
        return false;
    if (!moodle && sso && fw::upper(fw::left(fw::trim(answer), 5)) == u"ERROR")
        return false;
    if (answer.size() > maxAnswerBytes)
        throw NotExpected{unreadableMessage};
    bool readable = true;
    const QString list = checkPublished(answer, &readable);
    if (!readable)
        throw NotExpected{unreadableMessage};
    if (fw::trim(list).isEmpty()) {
        S.strCMSError = noPublishedMessage;
        return false;
    }
    S.strCMSError.clear();
    return fill(fw::trim(list));
}

// ---- Desire2Learn ----

bool ModWebService::authenticateD2L()
{
    if (fw::trim(S.d2l_Userid).isEmpty() || fw::trim(S.d2l_userkey).isEmpty()) {
        m_links.valence->makeRequest();
    } else {
        m_links.valence->setD2L_Variables();
        GetCourses(QString());
    }
    return false;
}

bool ModWebService::coursesD2L()
{
    m_links.valence->getRoles_D2L();
    const QString answer = m_links.valence->MyEnrollments(S.d2l_Userid, S.d2l_userkey);
    if (fw::startsWith(answer, QStringLiteral("Invalid token"))) {
        S.strCMSError = answer;
        return false;
    }
    if (fw::trim(answer).isEmpty())
        throw NotExpected{timeOutMessage};
    if (answer.size() > maxAnswerBytes)
        throw NotExpected{unreadableMessage};
    std::shared_ptr<fw::Dictionary> page;
    try {
        page = modJSON_parser::parse(answer);
    } catch (const fw::UnsupportedFormatException &) {
        // an error page or the client's own words ("Too many clock skew errors")
        throw NotExpected{QStringLiteral("The Desire2Learn server's answer could not be read: ") + fw::left(fw::trim(answer), 200)};
    }
    const QString xml = m_links.valence->convert_ToCourseXml(*page);
    S.strCMSError.clear();
    if (fw::trim(xml).isEmpty()) {
        S.strCMSError = noCoursesMessage;
        return false;
    }
    if (!fill(fw::trim(xml)))
        return false;
    LoginWindow *login = m_links.windows ? m_links.windows->loginWindow() : nullptr;
    // Not kept, the box shows the choice kept before at the next start; nothing else hangs on it.
    (void)X.SaveAutoLogin(login && login->autoLoginChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    if (login)
        login->closeWindow();
    S.strCMSError.clear();
    // The list is complete (the login thread, or the browser login's callback).
    if (CourseListWindow *courses = m_links.windows ? m_links.windows->courseWindow() : nullptr)
        courses->coursesFilled();
    return true;
}

// ---- the middleware ----

namespace {

SoapCall middlewareCall(ModXML &X, const QString &method, int timeout)
{
    SoapCall call;
    call.url = fw::trim(X.fetchURL_OLD());
    call.methodNamespace = X.profile().defaultNamespace;
    call.method = method;
    call.timeoutSeconds = timeout;
    call.carriesCredential = true;
    if (X.FetchIISAuthFlag()) {
        const QString user = unb64(fw::trim(X.FetchIISAuthUser()));
        const QString pass = unb64(fw::trim(X.FetchIISAuthPwd()));
        call.extraHeaders.append(qMakePair(QByteArray("Authorization"),
                                           "Basic " + fw::net::base64Encode((user + u':' + pass).toUtf8())));
    }
    return call;
}

} // namespace

SoapCall ModWebService::middlewareRequest(const QString &method)
{
    return middlewareCall(X, method, m_http.settings().timeoutSeconds);
}

bool ModWebService::authenticateMiddleware()
{
    SoapCall call = middlewareCall(X, QStringLiteral("AuthenticateMAC"), m_http.settings().timeoutSeconds);
    call.addParameter(QStringLiteral("sUserName"), b64(fw::trim(loginFieldUser())));
    call.addParameter(QStringLiteral("sPassword"), b64(fw::trim(loginFieldPassword())));
    call.addParameter(QStringLiteral("sLMSType"), b64(fw::trim(X.FetchCMSType(fw::trim(S.CmsID)))));
    call.addParameter(QStringLiteral("sLMSURL"), b64(fw::trim(X.FetchURL(fw::trim(S.CmsID)))));
    fw::net::HttpClient client;
    client.setCaFile(m_links.caFile);
    const SoapResult result = fw::net::invokeSoap(client, call);
    if (result.outcome == SoapResult::Outcome::Transport) {
        S.strCMSError = result.response.error == TransportError::InsecureCredential ? insecureMessage
            : result.response.error == TransportError::TooLarge                    ? unreadableMessage
                                                                                     : webServiceMessage;
        return false;
    }
    if (!result.ok()) {
        S.strCMSError = QStringLiteral("The web service could not check the login: ") + result.describe();
        return false;
    }
    const QString payload = fw::trim(result.value);
    if (!looksBase64(payload) || payload.size() > maxAnswerBytes)
        throw NotExpected{unreadableMessage};
    const QString decoded = unb64(payload);
    if (fw::upper(fw::trim(decoded)) == u"TRUE") {
        S.strCMSError.clear();
        return true;
    }
    const Document doc = parseOrThrow(fw::trim(decoded));
    const auto &children = doc.root()->children();
    if (!children.empty() && children.front()->isElement() && fw::equals(fw::trim(children.front()->name()), QStringLiteral("STATUS")))
        S.strCMSError = fw::trim(textOf(*children.back()));
    return false;
}

bool ModWebService::coursesMiddleware(const QString &password)
{
    SoapCall call = middlewareCall(X, QStringLiteral("GetCourseListMAC"), m_http.settings().timeoutSeconds);
    call.addParameter(QStringLiteral("sUserName"), b64(fw::trim(loginFieldUser())));
    call.addParameter(QStringLiteral("sPassword"), b64(password));
    call.addParameter(QStringLiteral("sLMSType"), b64(fw::trim(X.FetchCMSType(fw::trim(S.CmsID)))));
    call.addParameter(QStringLiteral("sLMSURL"), b64(fw::trim(X.FetchURL(fw::trim(S.CmsID)))));
    fw::net::HttpClient client;
    client.setCaFile(m_links.caFile);
    const SoapResult result = fw::net::invokeSoap(client, call);
    if (result.outcome == SoapResult::Outcome::Transport) {
        if (result.response.error == TransportError::InsecureCredential)
            S.strCMSError = insecureMessage;
        else if (result.response.error == TransportError::TooLarge)
            S.strCMSError = unreadableMessage;
        return false;
    }
    if (result.outcome == SoapResult::Outcome::Fault || result.outcome == SoapResult::Outcome::Malformed) {
        S.strCMSError = QStringLiteral("The web service could not list the courses: ") + result.describe();
        return false;
    }
    const QString payload = fw::trim(result.value);
    if (result.outcome == SoapResult::Outcome::NoResult || payload.isEmpty())
        return false;
    if (!looksBase64(payload) || payload.size() > maxAnswerBytes)
        throw NotExpected{unreadableMessage};
    const QString text = fw::trim(modHTML::convertHTMLtoXMl_Encoding(unb64(payload)));
    const Document doc = parseOrThrow(text);
    const auto &children = doc.root()->children();
    if (children.empty())
        return false; // a list without courses: the caller's "No courses found"
    const NodePtr first = children.front();
    if (first->isElement() && fw::equals(fw::trim(first->name()), QStringLiteral("STATUS"))
        && fw::equals(fw::trim(textOf(*first)), QStringLiteral("FAILED"))) {
        S.strCMSError = fw::trim(textOf(*children.back()));
        return false;
    }
    S.strCMSError.clear();
    return fill(text);
}

} // namespace pontivo
