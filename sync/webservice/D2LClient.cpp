/*
 * Talks to the Desire2Learn Valence API: browser login, course list, roster and grade posting. API
 * requests go through api(), which sets up the SDK and settles the API versions first; only the
 * version query itself uses sdk(). Answers are checked, read as JSON and, for courses and rosters,
 * turned into XML text. An answer that does not fit is thrown as NotExpected, except where a
 * method reports it or goes on without it. The login lives in the service's shared state S, filled
 * by browserCallback; role ids and posting errors are left in m_ws.
 */
#include "sync/webservice/D2LClient.h"

#include "common/base/KeptSecret.h"

#include "sync/helpers/Json.h"
#include "sync/helpers/TextHelpers.h"
#include "sync/webservice/AnswerReading.h"
#include "sync/webservice/TransmissionReport.h"

#include "framework/core/Collection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/rt/Launch.h"
#include "framework/ui/MessageDialog.h"
#include "framework/xml/Dom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace pontivo {

using D2LValence::Answer;
using namespace answers;
namespace TR = TransmissionReport;

// describe() starts its text with this, save for the messages about a connection that gave no
// answer; the status and the server's own words follow.
const QString D2LClient::noAnswerLead = QStringLiteral("The Desire2Learn server did not answer as expected");
const QString D2LClient::repeatedPageMessage =
    QStringLiteral("The Desire2Learn server kept sending further pages of courses; the course list was not taken.");
const QString D2LClient::applicationMissingMessage =
    QStringLiteral("The Desire2Learn application ID and key are not set. Ask your administrator to set D2L_appID and "
                   "D2L_appKey in Config.xml.");
const QString D2LClient::browserMessage = QStringLiteral("Open this address in your web browser to log in to Desire2Learn:");
const QString D2LClient::versionsLead = D2LValence::SDK::noVersionFits.toString();

namespace {

// The yield link is optional: without one the call does nothing, so the loops below need not ask
// first.
void yieldNow(ModGeneralDeclarations &S)
{
    if (S.links().yield)
        S.links().yield();
}

// Wraps an array answer as the one member of an object, for the JSON reader; null when it
// does not read or the member is not an array.
std::shared_ptr<fw::Collection> readArray(const QString &answer)
{
    // The size is checked before anything is parsed. An answer that starts with something other
    // than '[', such as an error object, gives null as well.
    if (answer.size() > ModWebService::maxAnswerBytes || !fw::trim(answer).startsWith(u'['))
        return {};
    try {
        // The parser hands back a dictionary, so [1,2] is parsed as {"List":[1,2]} and the list is
        // taken out again. Its items count from 1, as the loops below do.
        const auto wrapped = modJSON_parser::parse(QStringLiteral("{\"List\":") + answer + QStringLiteral("}"));
        return wrapped->value("List").objectAs<fw::Collection>();
    } catch (const fw::UnsupportedFormatException &) {
        return {};
    }
}

// Null for an oversized answer, one that does not start with '{' and one the parser refuses;
// callers test for null and choose their own message. A dictionary that does come back may still
// lack a member, hence the hasKey checks.
std::shared_ptr<fw::Dictionary> readObject(const QString &answer)
{
    if (answer.size() > ModWebService::maxAnswerBytes || !fw::trim(answer).startsWith(u'{'))
        return {};
    try {
        return modJSON_parser::parse(answer);
    } catch (const fw::UnsupportedFormatException &) {
        return {};
    }
}

// The text without the characters an XML document cannot carry (controls but tab, line feed
// and carriage return, U+FFFE, U+FFFF); those three as character references.
QString xmlCarried(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // An XML parser turns a raw tab or line break in an attribute value into a blank; as a
        // reference, a tab being &#9;, it survives. This adds an ampersand, so the text must
        // already be escaped when it comes here.
        if (u == '\t' || u == '\n' || u == '\r')
            out += QStringLiteral("&#%1;").arg(int(u));
        else if (u >= 0x20 && u != 0xFFFE && u != 0xFFFF)
            out += c;
    }
    return out;
}

// A server's text as a message shows it: control characters as blanks, runs of blanks as one,
// at most `most` characters.
QString shownText(const QString &value, qsizetype most)
{
    // Cut first, so that a huge text is not cleaned in full; four times the wanted length leaves
    // room for blanks that simplified() folds. With most at 12, no more than 48 characters are
    // looked at and no more than 12 returned.
    QString out = value.left(most * 4);
    for (QChar &c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            c = u' ';
    return out.simplified().left(most);
}

// Escaped for an attribute in double quotes.
QString attr(const QString &value)
{
    QString out = value;
    // The ampersand goes first, or the one in a fresh &lt; would be escaped again; xmlCarried
    // comes last for the same reason. a<b&c becomes a&lt;b&amp;c.
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'"', QStringLiteral("&quot;"));
    return xmlCarried(out);
}

QString html(const QString &value) { return xmlCarried(modHTML::HtmlEncode(value)); }

// One to nine digits, then optionally a point and one to six more: 10 and 7.5 pass, while an empty
// text, -1, .5 and 1e3 do not. The posting puts such text unquoted into JSON bodies, so a looser
// pattern here would change what can reach a request.
bool plainDecimal(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,6})?$"));
    return re.match(text).hasMatch();
}

// At most 18 digits keep the number within a signed 64-bit integer. An empty text fails, so this
// also checks that an id is there at all.
bool digitsOnly(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,18}$"));
    return re.match(text).hasMatch();
}

QString numberText(double v) { return fw::str(v); }

// Builds the JSON for a new numeric grade item, with the name serving as the short name too.
// maxPoints is inserted as it stands, so it must have passed plainDecimal before, as it has in
// postGrades_D2L.
QString gradeObjectBody(const QString &maxPoints, const QString &name)
{
    QString quoted = name;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    QString escaped;
    for (const QChar c : quoted)
        escaped += c.unicode() < 0x20 ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')) : QString(c);
    return QStringLiteral("{\"MaxPoints\": ") + maxPoints
        + QStringLiteral(",\"CanExceedMaxPoints\": false,\"IsBonus\": false,\"ExcludeFromFinalGradeCalculation\": false,"
                         "\"GradeSchemeId\": null,\"Name\": \"")
        + escaped + QStringLiteral("\",\"ShortName\": \"") + escaped
        + QStringLiteral("\",\"GradeType\": \"Numeric\",\"CategoryId\": 0,\"Description\": {\"Content\": \"Vottle polling "
                         "scores\",\"Type\": \"Text\"}}");
}

// The Valence ProblemDetails body of a refusal ({"type", "title", "status", "detail"}): its
// detail, else its title; "" for any other text.
QString problemText(const QString &answer)
{
    if (answer.size() > 65536 || !fw::trim(answer).startsWith(u'{'))
        return {};
    // Qt gives an empty object for broken JSON, so that case ends at the next test. With
    // {"title":"Forbidden","detail":""} the empty detail gives way to the title, Forbidden.
    const QJsonObject o = QJsonDocument::fromJson(answer.toUtf8()).object();
    if (!o.contains(QLatin1String("title")) && !o.contains(QLatin1String("detail")))
        return {};
    const QString detail = o.value(QLatin1String("detail")).toString().simplified();
    return detail.isEmpty() ? o.value(QLatin1String("title")).toString().simplified() : detail;
}

// A grade object as the server sent it, made into what an update takes: an update replaces
// the whole object, so everything is sent back as it was but the maximum, without what the
// server alone sets ("Id", "GradeSchemeUrl", "Weight", "ActivityId"), the description as
// RichTextInput ({"Content", "Type"}) where the server gave RichText ({"Text", "Html"}).
QString raisedGradeObject(const QString &answer, const QString &maxPoints, bool *ok)
{
    *ok = false;
    if (answer.size() > ModWebService::maxAnswerBytes)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8());
    // Without a Name that is text the answer is not taken for a grade object. ok is still false on
    // this return, and the caller then sends no update.
    if (!doc.isObject() || !doc.object().value(QLatin1String("Name")).isString())
        return {};
    QJsonObject item = doc.object();
    for (const char *serverOnly : {"Id", "GradeSchemeUrl", "Weight", "ActivityId"})
        item.remove(QLatin1String(serverOnly));
    const QJsonObject description = item.value(QLatin1String("Description")).toObject();
    // A description that already has Content is in the input form and stays. Otherwise Html is
    // preferred and Text used only when Html is empty; a null description ends up as empty Content
    // of type Text.
    if (!description.contains(QLatin1String("Content"))) {
        const QString html = description.value(QLatin1String("Html")).toString();
        const QString text = description.value(QLatin1String("Text")).toString();
        item.insert(QLatin1String("Description"),
                    QJsonObject{{QLatin1String("Content"), html.isEmpty() ? text : html},
                                {QLatin1String("Type"), html.isEmpty() ? QStringLiteral("Text") : QStringLiteral("Html")}});
    }
    // Inserted as a number, not as text, over the maximum that the server sent.
    item.insert(QLatin1String("MaxPoints"), fw::val(maxPoints));
    *ok = true;
    return QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
}

} // namespace

// No SDK exists yet. It is made when sdk() first needs it or when a browser login starts; that
// set-up reads the configuration and can throw.
D2LClient::D2LClient(ModWebService &service) : m_ws(service) {}

// Made on first use and then kept. makeRequest replaces the object through setD2L_Variables, so a
// reference from here must not be held across a new login.
D2LValence::SDK &D2LClient::sdk()
{
    if (!m_sdk)
        setD2L_Variables();
    return *m_sdk;
}

// The way in for every request but the version query. Versions are chosen once for each SDK:
// setD2L_Variables clears the flag, and a failed choice throws before setting it, so the next call
// asks the server again.
D2LValence::SDK &D2LClient::api()
{
    D2LValence::SDK &client = sdk();
    if (!m_versionsChosen)
        chooseVersions();
    return client;
}

void D2LClient::chooseVersions()
{
    // This has to be sdk(): the flag is still unset here, so api() would call this method again
    // without end.
    D2LValence::SDK &client = sdk();
    const ModGeneralDeclarations &S = m_ws.S;
    const QString unreadable = D2LValence::SDK::versionsUnreadable.toString();
    const Answer a = accepted(client.GetVersions(S.d2l_Userid, S.d2l_userkey), unreadable);
    const auto answered = D2LValence::SDK::offeredVersions(a.text);
    if (!answered)
        throw NotExpected{unreadable + QLatin1Char(' ') + describe(a)};
    const QMap<QString, QStringList> &offered = *answered;
    const QString lp = D2LValence::SDK::chooseVersion(QStringLiteral("lp"), offered.value(QStringLiteral("lp")));
    const QString le = D2LValence::SDK::chooseVersion(QStringLiteral("le"), offered.value(QStringLiteral("le")));
    // Both products are needed, so a missing version of either one refuses the server. The message
    // sets the known range beside what the server offers.
    if (lp.isEmpty() || le.isEmpty()) {
        const auto range = [](const QString &product) {
            const QStringList known = D2LValence::SDK::knownVersions(product);
            return product + QLatin1Char(' ') + known.value(0) + QStringLiteral(" to ") + known.value(known.size() - 1);
        };
        const auto listed = [&](const QString &product) {
            // The server's list is cut for display, each version to 12 characters and the list to
            // 20 entries: 25 offered versions show as 20 and then "...".
            QStringList shown = offered.value(product);
            for (QString &v : shown)
                v = shownText(v, 12);
            if (shown.size() > 20)
                shown = shown.mid(0, 20) << QStringLiteral("...");
            return product + QLatin1Char(' ') + (shown.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", ")));
        };
        throw NotExpected{versionsLead + QStringLiteral(" It can use ") + range(QStringLiteral("lp")) + QStringLiteral(" and ")
                          + range(QStringLiteral("le")) + QStringLiteral("; the server offers ") + listed(QStringLiteral("lp"))
                          + QStringLiteral(" and ") + listed(QStringLiteral("le")) + QLatin1Char('.')};
    }
    // Set only after both were found, so a failed choice does not leave one version changed
    // without the other.
    client.LPVersion = lp;
    client.LEVersion = le;
    m_versionsChosen = true;
}

// Picks the cause in a fixed order: the rate limiter's note, then a connection that gave neither
// status nor text, then the server's own words from the problem body or the raw answer. A status
// 403 whose problem body has only the title Forbidden ends in "(status 403): Forbidden".
QString D2LClient::describe(const Answer &answer)
{
    if (!answer.rateLimitNote.isEmpty())
        return noAnswerLead + QStringLiteral(" (status %1): ").arg(answer.status) + answer.rateLimitNote;
    if (answer.status == 0 && answer.text.isEmpty())
        return answer.error == fw::net::TransportError::InsecureCredential
            ? ModWebService::insecureMessage
            : (answer.error == fw::net::TransportError::Tls ? ModWebService::tlsMessageFor(answer.unreadableCaFile)
                                                          : ModWebService::timeOutMessage);
    QString text = problemText(answer.text);
    if (text.isEmpty())
        text = fw::trim(answer.text);
    // Tags are taken out before the cut to 200 characters; cutting first could leave half a tag,
    // which the pattern would not match.
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text = fw::trim(text.simplified());
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("...");
    QString out = noAnswerLead;
    if (answer.status > 0)
        out += QStringLiteral(" (status ") + QString::number(answer.status) + QLatin1Char(')');
    return out + (text.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + text);
}

// Lets a good answer through and throws on any other, with `what` in front of the description. It
// returns the very reference it was given, so a caller that passes a temporary must copy the
// result at once, as the callers here do; binding it to a reference would leave that dangling.
const Answer &D2LClient::accepted(const Answer &answer, const QString &what)
{
    if (!answer.ok())
        throw NotExpected{what + QStringLiteral(" ") + describe(answer)};
    return answer;
}

// Does nothing without a windows link or a login window. Callers pass an empty text when their
// progress report is over.
void D2LClient::loginStatus(const QString &text)
{
    if (m_ws.m_links.windows)
        if (LoginWindow *login = m_ws.m_links.windows->loginWindow())
            login->showMessage(text);
}

void D2LClient::courseStatus(const QString &text) { m_ws.rosterStatus(text); }

// ---- set-up and the browser login ----

void D2LClient::setD2L_Variables()
{
    ModGeneralDeclarations &S = m_ws.S;
    ModXML &X = m_ws.X;
    // A fresh SDK starts without chosen versions, as the address may now be that of another
    // server.
    m_sdk = std::make_unique<D2LValence::SDK>();
    m_versionsChosen = false;
    m_sdk->appID = X.fetchD2L_appID();
    m_sdk->appKey = X.fetchD2L_appKey();
    // Settings of the installation, never built in: without them nothing can be signed.
    if (fw::trim(m_sdk->appID).isEmpty() || fw::trim(m_sdk->appKey).isEmpty())
        throw NotExpected{applicationMissingMessage};
    // The address in S comes first; the one configured for this CmsID is looked up only when S has
    // none.
    QString address = fw::trim(S.gURL);
    if (address.isEmpty())
        address = fw::trim(X.FetchURL(fw::trim(S.CmsID)));
    m_sdk->setServer(address);
    m_sdk->connectionTimeOutSeconds = m_ws.m_http.settings().timeoutSeconds;
    m_sdk->caFile = m_ws.m_links.caFile;
    m_sdk->maxAnswerBytes = ModWebService::maxAnswerBytes;
    m_sdk->unixSeconds = m_ws.m_links.unixSeconds;
    // A pointer to the HTTP client's own limiter, so both work under the same limits. The limiter
    // must outlive the SDK.
    m_sdk->rateLimiter = &m_ws.m_http.rateLimiter();
    // Evaluated at each call through the captured reference, so an SDK made before the login still
    // sees the user id and key that browserCallback stores later. S must outlive the SDK for this.
    m_sdk->current = [&S] { return D2LValence::CurrentLogin{S.d2l_Userid, S.d2l_userkey, S.gCourseID}; };
}

// Starts the browser login without waiting for its result: the local server hands the user id and
// key to browserCallback, which carries on from there. The settings come first because
// setD2L_Variables can throw, and an earlier login's server is then left as it was.
void D2LClient::makeRequest()
{
    ModGeneralDeclarations &S = m_ws.S;
    setD2L_Variables();
    m_server.reset(); // an earlier login's server stops here
    // Without the reset above, make_unique would build the new server while the old one still
    // existed, both for the same configured port.
    m_server = std::make_unique<D2LValence::HTTPServer>(
        [this](const QString &userId, const QString &userKey) { browserCallback(userId, userKey); },
        m_ws.X.getConfig_D2L_CallbackPort());
    if (!m_server->Listen()) {
        S.ShowMessage(m_server->errorMessage(), QString(), nullptr, QString());
        return;
    }
    // Made only after Listen() has succeeded, so the browser cannot come back before there is a
    // server to answer it.
    const QString address = m_sdk->CreateURLForAuthentication(m_server->callbackAddress());
    if (!fw::openUrl(address)) {
        // Up while the user opens the address by hand; the browser's return closes it.
        fw::ui::MessageDialog box;
        box.cancelButton.visible = false;
        box.actionButton.caption = QStringLiteral("OK");
        box.message = QStringLiteral("The web browser could not be opened.");
        box.explanation = browserMessage + QLatin1Char('\n') + address; // a line of its own, to select and copy
        // browserCallback can run while showModal waits and closes the box through this pointer.
        // The box is a local, so the pointer must be cleared before it goes out of scope.
        m_browserBox = &box;
        (void)box.showModal();
        m_browserBox = nullptr;
    }
}

void D2LClient::browserCallback(const QString &userId, const QString &userKey)
{
    ModGeneralDeclarations &S = m_ws.S;
    if (m_browserBox)
        m_browserBox->close(); // the address it gave is no longer needed
    // Stored before GetCourses is called below, because requests take the login from S.
    S.d2l_Userid = userId;
    S.d2l_userkey = userKey;
    // The choice to save is read from the login window, so without one the login is used but not
    // saved.
    LoginWindow *login = m_ws.m_links.windows ? m_ws.m_links.windows->loginWindow() : nullptr;
    if (login && login->saveLoginChecked()) {
        const SaveResult id = m_ws.X.Save_D2L_Userid(userId, S.CmsID);
        const SaveResult key = m_ws.X.Save_D2L_Userkey(userKey, S.CmsID);
        // Kept secrets live only in the desktop's secret store; told once when it did not take them
        // (no store answered, or the teacher cancelled its prompt).
        const KeptSecret::Outcome told = KeptSecret::toTell({id.secret.value_or(KeptSecret::Outcome::Done),
                                                             key.secret.value_or(KeptSecret::Outcome::Done)});
        // A save result that carries no secret outcome counted as Done above, and toTell folds
        // both outcomes into one, so the user sees one message at most.
        if (KeptSecret::notKept(told))
            S.ShowMessage(QStringLiteral("Your login could not be saved."), QString(), nullptr,
                          KeptSecret::notKeptText(told, QStringLiteral("Your Desire2Learn user ID and key"),
                                                  QStringLiteral("you will be asked to log in through the browser again "
                                                                 "next time.")));
    }
    if (!m_ws.GetCourses(QString())) {
        // A failure may come without a reason, and then nothing is shown. The text is cleared so
        // that it is not told a second time later.
        const QString why = fw::trim(S.strCMSError);
        S.strCMSError.clear();
        if (!why.isEmpty())
            S.ShowMessage(QStringLiteral("Login Error"), QString(), nullptr, why);
    }
}

// ---- the students' role ----

void D2LClient::getRoles_D2L()
{
    // Once the student role is known the server is not asked again; while it is unknown, each call
    // makes a new attempt.
    if (!fw::trim(m_ws.D2L_Student_RoleID).isEmpty())
        return;
    ModGeneralDeclarations &S = m_ws.S;
    // Asked once: the client itself follows the server's clock after a time-stamp refusal.
    const Answer answer = api().GetRoles(S.d2l_Userid, S.d2l_userkey);
    // A refusal (an error status, or anything but a list of roles) leaves the role unknown;
    // a role whose name holds "Forbidden" is just a role.
    if (!answer.ok())
        return;
    const auto roles = readArray(answer.text);
    if (!roles)
        return;
    const QString instructor = m_ws.X.GetConfig_D2L_Instructor_DisplayName();
    const QString student = m_ws.X.GetConfig_D2L_Student_DisplayName();
    for (qsizetype i = 1; i <= roles->count(); ++i) {
        const auto role = roles->item(i).objectAs<fw::Dictionary>();
        if (role && role->hasKey("DisplayName") && role->hasKey("Identifier")) {
            const QString name = role->value("DisplayName").toText();
            // If both configured names are the same, the instructor branch takes the role and the
            // student role stays empty. Of several roles with one name, the last wins.
            if (fw::equals(name, instructor))
                m_ws.D2L_Instructor_RoleID = role->value("Identifier").toText();
            else if (fw::equals(name, student))
                m_ws.D2L_Student_RoleID = role->value("Identifier").toText();
        }
        yieldNow(S);
    }
}

// ---- the course list ----

QString D2LClient::MyEnrollments(const QString &userId, const QString &userKey)
{
    const Answer a = api().MyEnrollments(userId, userKey);
    // An answer that starts with "Invalid token" is returned as text even with an error status, so
    // the caller can treat it apart. Any other refusal throws.
    if (!a.ok() && !fw::startsWith(a.text, QStringLiteral("Invalid token")))
        throw NotExpected{describe(a)};
    return a.text;
}

QString D2LClient::convert_ToCourseXml(const fw::Dictionary &firstPage)
{
    ModGeneralDeclarations &S = m_ws.S;
    // Works in two passes: fetch every further page the server announces, then build one list from
    // all of them. A page that cannot be read throws, so a shortened list is not passed off as the
    // whole.
    std::vector<std::shared_ptr<fw::Dictionary>> pages{std::make_shared<fw::Dictionary>(firstPage)};
    const auto pagingOf = [](const fw::Dictionary &page) {
        const auto info = page.value("PagingInfo").objectAs<fw::Dictionary>();
        if (!info)
            throw NotExpected{ModWebService::unreadableMessage};
        return info;
    };
    auto paging = pagingOf(firstPage);
    QSet<QString> bookmarks;
    while (paging->value("HasMoreItems").toBool()) {
        const QString bookmark = paging->value("Bookmark").toText();
        // Ends the loop when a server keeps announcing more. A bookmark seen before would fetch
        // the same page again, and the count allows maxCoursePages pages beyond the first.
        if (bookmarks.contains(bookmark) || static_cast<int>(pages.size()) > maxCoursePages) {
            loginStatus(QString());
            throw NotExpected{repeatedPageMessage};
        }
        bookmarks.insert(bookmark);
        const Answer a = accepted(api().MyEnrollments(S.d2l_Userid, S.d2l_userkey, {{QStringLiteral("Bookmark"), bookmark}}),
                                  QStringLiteral("A further page of courses could not be read."));
        auto page = readObject(a.text);
        if (!page)
            throw NotExpected{QStringLiteral("A further page of courses could not be read. ") + describe(a)};
        pages.push_back(page);
        paging = pagingOf(*page);
        // The first page came from the caller and is not counted, so the first page fetched here
        // shows as 1.
        loginStatus(QStringLiteral("Getting Paged Data: ") + QString::number(pages.size() - 1));
        yieldNow(S);
    }
    loginStatus(QString());

    QString courses;
    const qsizetype n = static_cast<qsizetype>(pages.size());
    for (qsizetype k = 0; k < n; ++k) {
        loginStatus(QStringLiteral("Processing Page: ") + QString::number(k + 1) + QStringLiteral(" of ") + QString::number(n));
        const fw::Dictionary &page = *pages[static_cast<size_t>(k)];
        const auto items = (page.hasKey("Items") ? page.value("Items") : page.valueAt(1)).objectAs<fw::Collection>();
        if (!items)
            throw NotExpected{ModWebService::unreadableMessage};
        const QString offering = fw::trim(m_ws.X.GetConfig_D2L_CourseOfferingOption());
        for (qsizetype i = 1; i <= items->count(); ++i) {
            const auto entry = items->item(i).objectAs<fw::Dictionary>();
            const auto access = entry ? entry->value("Access").objectAs<fw::Dictionary>() : nullptr;
            const auto unit = entry ? entry->value("OrgUnit").objectAs<fw::Dictionary>() : nullptr;
            const auto type = unit ? unit->value("Type").objectAs<fw::Dictionary>() : nullptr;
            // Only an active, accessible enrolment in a Course Offering with an Id is listed;
            // others are passed over in silence. The pointers are tested first, since any part of
            // an entry may be missing.
            if (access && unit && type && access->value("IsActive").toBool() && access->value("CanAccess").toBool()
                && fw::equals(fw::trim(type->value("Code").toText()), QStringLiteral("Course Offering"))
                && unit->hasKey("Id")) {
                const QString id = unit->value("Id").toText();
                const QString name = unit->value("Name").toText();
                // The configured option goes between code and name: code BIO1, option "-" and name
                // Biology show as "BIO1 - Biology". Without an option, or with a null code, the
                // name stands alone and the code attribute stays empty.
                const bool coded = !offering.isEmpty() && !unit->value("Code").isNil();
                const QString code = coded ? unit->value("Code").toText() : QString();
                const QString shown = coded ? code + QLatin1Char(' ') + offering + QLatin1Char(' ') + name : name;
                courses += QStringLiteral("<course id=\"") + html(id) + QStringLiteral("\" name=\"")
                    + html(shown) + QStringLiteral("\" code=\"") + html(code)
                    + QStringLiteral("\" usertype=\"I\"/>");
            }
            yieldNow(S);
        }
        yieldNow(S);
    }
    loginStatus(QString());
    // When no course qualifies the result is empty, not a document without courses, so a caller
    // must test for it.
    if (fw::trim(courses).isEmpty())
        return {};
    return QStringLiteral("<?xml version='1.0' encoding='utf-8'?><coursemembership username=\"Desire2Learn\">") + courses
        + QStringLiteral("</coursemembership>");
}

// ---- the roster download ----

QString D2LClient::convert_ToRosterXML(const QString &classList)
{
    // Cleared here because rosterUsers only adds to it. This conversion uses the class list alone
    // and, unlike getRoster_D2L, looks up no registrations.
    m_ws.S.rosterNotImported.clear();
    const QStringList users = rosterUsers(classList);
    if (users.isEmpty())
        return {};
    const QString course = fw::trim(m_ws.S.gCourseID);
    return QStringLiteral("<courseenrollment courseid=\"") + attr(course) + QStringLiteral("\" URL=\"") + attr(fw::trim(m_ws.S.gURL))
        + QStringLiteral("\">") + users.join(QString()) + QStringLiteral("</courseenrollment>");
}

// Gives one user element for each user it keeps, in the order of the class list. Users left out
// for lack of a usable id are added to S.rosterNotImported, which the caller must have cleared. A
// single entry that is not an object refuses the whole list.
QStringList D2LClient::rosterUsers(const QString &classList)
{
    ModGeneralDeclarations &S = m_ws.S;
    const auto users = readArray(classList);
    if (!users)
        throw NotExpected{ModWebService::unreadableMessage};
    const QString roleText = fw::trim(m_ws.D2L_Student_RoleID);
    const double studentRole = fw::val(roleText);
    const QString course = fw::trim(S.gCourseID);
    QStringList built;
    const qsizetype n = users->count();
    for (qsizetype i = 1; i <= n; ++i) {
        courseStatus(QStringLiteral("Processing: ") + QString::number(i) + QStringLiteral(" of ") + QString::number(n));
        const auto user = users->item(i).objectAs<fw::Dictionary>();
        if (!user)
            throw NotExpected{ModWebService::unreadableMessage};
        const QString id = fw::trim(user->value("Identifier").toText());
        const QString display = user->value("DisplayName").toText();
        // A Desire2Learn user id is a number: anything else (none, blanks, control bytes) is
        // nobody the roster or the grade upload could name, so the user is left out and named.
        if (!digitsOnly(id)) {
            QString named = shownText(display, 80);
            if (named.isEmpty())
                named = QStringLiteral("(a user without a name)");
            S.rosterNotImported << named;
            yieldNow(S);
            continue;
        }
        if (!roleText.isEmpty() && user->hasKey("RoleId") && !user->value("RoleId").isNil()) {
            // The class list names the user's role itself.
            if (user->value("RoleId").toDouble() != studentRole && studentRole > 0) {
                yieldNow(S);
                continue;
            }
        } else if (!roleText.isEmpty()) {
            // Asked only when the class list gives no RoleId, at the cost of one request for each
            // such user. A failed request throws and ends the whole roster.
            const Answer a = api().getUserInfo(course, id, S.d2l_Userid, S.d2l_userkey);
            // A user whose role is not known is never taken for a student on a guess.
            accepted(a, QStringLiteral("The role of a user in the course could not be read."));
            const auto enrolment = readObject(a.text);
            if (!enrolment)
                throw NotExpected{QStringLiteral("The role of a user in the course could not be read. ") + describe(a)};
            if (enrolment->hasKey("RoleId") && enrolment->value("RoleId").toDouble() != studentRole && studentRole > 0) {
                yieldNow(S);
                continue;
            }
        }
        const QStringList words = display.split(u' ');
        // A name of one word serves as both first and last name. Otherwise the last word is the
        // last name, without apostrophes: Ann O'Brien gives OBrien.
        QString first = display, last = display;
        if (words.size() >= 2) {
            first = D2LValence::getFirstName(words);
            last = QString(words.last()).remove(u'\'');
        }
        // A missing or null username is replaced by the numeric identifier, which has passed
        // digitsOnly above.
        const fw::Variant name = user->value("username");
        const QString unique = name.isNil() ? id : name.toText();
        built << QStringLiteral("<user id=\"") + attr(id) + QStringLiteral("\" usertype=\"S\" firstname=\"") + attr(first)
            + QStringLiteral("\" lastname=\"") + attr(last) + QStringLiteral("\" emailid=\"\" uniqueid=\"") + attr(unique)
            + QStringLiteral("\" source=\"Desire2Learn\" clickerid=\"\" whenadded=\"\" />");
        yieldNow(S);
    }
    courseStatus(QString());
    return built;
}

QString D2LClient::getRoster_D2L(const QString &orgUnitId)
{
    ModGeneralDeclarations &S = m_ws.S;
    const QString course = fw::trim(orgUnitId);
    // Refused before any request is made.
    if (!digitsOnly(course))
        throw NotExpected{ModWebService::unreadableMessage};
    S.rosterNotImported.clear();
    const Answer list = accepted(api().ClassList(course, S.d2l_Userid, S.d2l_userkey),
                                 QStringLiteral("The class list could not be read."));
    // Parsed here only as a test, so that a bad list is reported with the server's words.
    // rosterUsers parses the text again and would throw the general message.
    if (!readArray(list.text))
        throw NotExpected{QStringLiteral("The class list could not be read. ") + describe(list)};
    const QStringList users = rosterUsers(list.text);
    // Nobody taken but some left out is an error that names them; returned as an empty roster, it
    // would look like a course without students.
    if (users.isEmpty() && !S.rosterNotImported.isEmpty())
        throw NotExpected{QStringLiteral("No student was imported: the class list gives no usable identifier for ")
                          + S.rosterNotImported.join(QStringLiteral(", ")) + QLatin1Char('.')};
    if (users.isEmpty())
        return {};
    const QString head = QStringLiteral("<courseenrollment courseid=\"") + attr(course) + QStringLiteral("\" URL=\"")
        + attr(fw::trim(S.gURL)) + QStringLiteral("\">");
    // The registration service takes at most 50 users a request.
    QStringList pages;
    QString page;
    int inPage = 0;
    // 120 users at 50 a page give pages of 50, 50 and 20, the last one added after the loop. With
    // exactly 100 nothing remains, and no empty third page is made.
    for (const QString &user : users) {
        page += user;
        if (++inPage == registrationPageSize) {
            pages << page;
            page.clear();
            inPage = 0;
            if (users.size() > registrationPageSize)
                courseStatus(QStringLiteral("Created Page:") + QString::number(pages.size()));
        }
        yieldNow(S);
    }
    if (!fw::trim(page).isEmpty())
        pages << page;
    QString collected;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (pages.size() > 1)
            courseStatus(QStringLiteral("Getting registered students: ") + QString::number(p + 1) + QStringLiteral(" of ")
                         + QString::number(pages.size()));
        // Each page goes out as a complete document with its own head and closing tag. collected
        // is handed on from page to page and wrapped once at the end.
        m_ws.registrationLookup(head + pages[p] + QStringLiteral("</courseenrollment>"), collected);
        yieldNow(S);
    }
    if (pages.size() <= 1)
        courseStatus(QString());
    return head + collected + QStringLiteral("</courseenrollment>");
}

// ---- grade items and recorded scores ----

std::vector<std::pair<QString, QString>> D2LClient::getExistingGrades_D2L()
{
    const Answer a = accepted(api().GetGradeObjects(), QStringLiteral("The course's grade items could not be read."));
    const auto items = readArray(a.text);
    if (!items)
        throw NotExpected{QStringLiteral("The course's grade items could not be read. ") + describe(a)};
    std::vector<std::pair<QString, QString>> out;
    for (qsizetype i = 1; i <= items->count(); ++i) {
        const auto item = items->item(i).objectAs<fw::Dictionary>();
        // One entry without Id or Name refuses the list. Were it skipped, the posting might not
        // find that item and would create another.
        if (!item || !item->hasKey("Id") || !item->hasKey("Name"))
            throw NotExpected{QStringLiteral("The course's grade items could not be read.")};
        const QString id = item->value("Id").toText();
        // Name and maximum are kept as one text, split again at the bar by postGrades_D2L: item 7,
        // named Quiz with 10 points, becomes "7" and "Quiz|10". A missing maximum counts as 100.
        const QString value = item->value("Name").toText() + QLatin1Char('|')
            + (item->hasKey("MaxPoints") ? item->value("MaxPoints").toText() : QStringLiteral("100"));
        // An id that comes twice keeps its first place and takes the later value, so each id is in
        // the list once.
        auto same = std::find_if(out.begin(), out.end(), [&](const auto &e) { return e.first == id; });
        if (same != out.end())
            same->second = value;
        else
            out.emplace_back(id, value);
        yieldNow(m_ws.S);
    }
    return out;
}

double D2LClient::getExistingScore_D2L(const QString &gradeValues, const QString &sessionName)
{
    // Nothing recorded counts as 0, and so does a list without the session: any positive score is
    // then higher.
    if (fw::trim(gradeValues).isEmpty())
        return 0;
    const auto values = readArray(gradeValues);
    if (!values)
        throw NotExpected{ModWebService::unreadableMessage};
    const QString sought = fw::trim(sessionName);
    for (qsizetype i = 1; i <= values->count(); ++i) {
        const auto value = values->item(i).objectAs<fw::Dictionary>();
        if (!value || !value->hasKey("GradeObjectName"))
            throw NotExpected{ModWebService::unreadableMessage};
        if (!fw::equals(fw::trim(value->value("GradeObjectName").toText()), sought))
            continue;
        const double points = value->value("PointsNumerator").toDouble();
        // Zero points do not end the search, as a later entry of the same name may still hold a
        // score.
        if (points > 0)
            return points;
    }
    return 0;
}

// ---- the grade posting ----

QString D2LClient::postGrades_D2L(const QString &document)
{
    ModGeneralDeclarations &S = m_ws.S;
    // The posting makes two passes over one parsed document. The first finds, raises or creates
    // the grade item of each line item and marks the line item with D2L_ID and D2L_MaxPoints; the
    // second reads those marks and writes the scores. The grade list is read once and then kept up
    // to date here.
    std::vector<std::pair<QString, QString>> grades = getExistingGrades_D2L();
    QStringList scoreErrors, maxErrors, verifyErrors, unknownUsers, generic;
    QString creationFailure;
    const auto parsed = fw::xml::Document::parse(fw::trim(document).toUtf8());
    if (!parsed || !parsed->root())
        throw NotExpected{ModWebService::unreadableMessage};
    const std::vector<fw::xml::NodePtr> students = parsed->root()->elements();
    const qsizetype n = static_cast<qsizetype>(students.size());
    const QString course = fw::trim(S.gCourseID);
    // Each normal return goes through here: the error lists are copied to m_ws and made into the
    // report. In the general section the stop message comes first, then the creation failure, then
    // the rest. An empty report is returned as "True".
    const auto finish = [&](const QString &stopMessage) {
        m_ws.strScoreUploadErrors = scoreErrors;
        m_ws.strPointsPossibleUploadErrors = maxErrors;
        m_ws.ppMisMatch = verifyErrors;
        m_ws.strUserDoesNotExistErrors = unknownUsers;
        QStringList sections{TR::section(TR::scoreUpdateErrors, scoreErrors),
                             TR::section(TR::pointsPossibleUpdateErrors, maxErrors),
                             TR::section(TR::pointsPossiblePostErrors, verifyErrors),
                             TR::section(TR::userDoesNotExistErrors, unknownUsers)};
        QStringList messages = generic;
        if (!fw::trim(creationFailure).isEmpty())
            messages.prepend(creationFailure);
        if (!stopMessage.isEmpty())
            messages.prepend(stopMessage);
        sections << TR::genericSection(messages.join(QStringLiteral(" / ")));
        const QString report = TR::document(course, sections);
        return report.isEmpty() ? QStringLiteral("True") : report;
    };

    // Verification: every line item finds (or gets) its grade item.
    bool stop = false;
    for (qsizetype p = 0; p < n && !stop; ++p) {
        courseStatus(QStringLiteral("Verifying session: ") + QString::number(p + 1) + QStringLiteral(" Of ") + QString::number(n));
        const fw::xml::NodePtr &student = students[static_cast<size_t>(p)];
        const QString userId = fw::trim(student->attribute(QStringLiteral("id")));
        for (const fw::xml::NodePtr &item : student->elements()) {
            const QString name = fw::trim(item->attribute(QStringLiteral("name")));
            const QString pp = fw::trim(item->attribute(QStringLiteral("pointspossible")));
            const QString score = fw::trim(item->attribute(QStringLiteral("score")));
            // The value goes into a request body as it stands, so it has to be a plain number. A
            // bad one is noted and the checking goes on, so one run can report several.
            if (!plainDecimal(pp)) {
                verifyErrors << TR::userLine(userId, name, pp, score);
                continue;
            }
            auto found = grades.end();
            for (auto it = grades.begin(); it != grades.end(); ++it) {
                const QStringList parts = fw::upper(fw::trim(it->second)).split(u'|');
                if (fw::equals(fw::trim(parts.value(0)), name)) {
                    found = it;
                    break;
                }
                yieldNow(S);
            }
            if (found != grades.end()) {
                const double max = fw::val(fw::upper(fw::trim(found->second)).split(u'|').value(1));
                const double points = fw::val(pp);
                // For an item with a maximum of 10: 5 possible points are an error, as a maximum
                // is not lowered here; 10 uses the item as it is; 20 raises it first.
                if (points < max) {
                    verifyErrors << TR::userLine(userId, name, pp, score);
                    continue;
                }
                QString maxText = fw::trim(found->second).split(u'|').value(1);
                if (points > 0 && points > max) {
                    // The item as the server holds it, with the new maximum: an update replaces
                    // the whole item, so nothing else of it (category, description, ...) changes.
                    const Answer current = api().GetGradeObject(fw::trim(found->first));
                    bool readable = false;
                    const QString body = current.ok() ? raisedGradeObject(current.text, pp, &readable) : QString();
                    // When the item could not be read no update is sent, and the failed read takes
                    // the update's place, so the branch below reports that instead.
                    const Answer a = readable ? api().SetGradeMaxPoints(fw::trim(found->first), body) : current;
                    if (fw::trim(a.text).isEmpty() || !a.ok() || !readable) {
                        const QString said = !readable && current.ok() ? QStringLiteral("the grade item could not be read.")
                            : problemText(a.text).isEmpty()       ? shownText(a.text, 200)
                                                                  : problemText(a.text);
                        const QString message = QStringLiteral("There was an error updating Max points status:")
                            + (said.isEmpty() ? QString() : QLatin1Char(' ') + said);
                        S.ShowMessage(message, QString(), nullptr, QString());
                        // Ends the posting before any score is sent. Items already created or
                        // raised in this pass stay so on the server.
                        return finish(message + (a.ok() ? QString() : QLatin1Char(' ') + describe(a)));
                    }
                    // Keeps the list in step with the server. After a raise from 10 to 20, the
                    // next student's 20 equals the maximum and causes no second update.
                    found->second = fw::trim(found->second).split(u'|').value(0) + QLatin1Char('|') + pp;
                    maxText = pp;
                }
                item->setAttribute(QStringLiteral("D2L_ID"), fw::trim(found->first));
                item->setAttribute(QStringLiteral("D2L_MaxPoints"), maxText);
            } else {
                const Answer a = api().AddGradeObject(gradeObjectBody(pp, name), course, S.d2l_Userid, S.d2l_userkey);
                const auto created = readObject(a.text);
                const QString createdId = created && created->hasKey("Id") ? created->value("Id").toText() : QString();
                // The item needs a Name for the list and a numeric Id for the score requests, so a
                // good status alone is not enough.
                if (!a.ok() || !created || !created->hasKey("Name") || !digitsOnly(createdId)) {
                    // The cause is looked for in the problem body, then in the first entry of
                    // Errors, and last in describe(), so the message quotes something in each
                    // case.
                    QString serverMessage = problemText(a.text);
                    if (created && serverMessage.isEmpty()) {
                        const auto errors = created->value("Errors").objectAs<fw::Collection>();
                        const auto firstError = errors ? errors->item(1).objectAs<fw::Dictionary>() : nullptr;
                        if (firstError)
                            serverMessage = fw::trim(firstError->value("message").toText());
                    }
                    if (serverMessage.isEmpty())
                        serverMessage = describe(a);
                    const QString explanation =
                        QStringLiteral("There was an error while creating a new assignment in the grade book, the following "
                                       "message was returned by the server: '")
                        + serverMessage
                        + QStringLiteral("'\r\rPlease check your permissions to upload assignments and grades via API(s) and "
                                         "then try again");
                    S.ShowMessage(QStringLiteral("Error Uploading Grades"), QStringLiteral("Pontivo"), nullptr, explanation);
                    creationFailure = fw::trim(explanation);
                    stop = true;
                    break;
                }
                const QString max = created->hasKey("MaxPoints") ? created->value("MaxPoints").toText() : QStringLiteral("100");
                // With the new item in the list, the next student who has it finds it here;
                // otherwise each student would cause another creation.
                grades.emplace_back(createdId, created->value("Name").toText() + QLatin1Char('|') + max);
                item->setAttribute(QStringLiteral("D2L_ID"), createdId);
                item->setAttribute(QStringLiteral("D2L_MaxPoints"), max);
            }
            yieldNow(S);
        }
        yieldNow(S);
    }

    // Upload: only when every line item has its grade item.
    if (verifyErrors.isEmpty() && fw::trim(creationFailure).isEmpty()) {
        for (qsizetype p = 0; p < n; ++p) {
            const fw::xml::NodePtr &student = students[static_cast<size_t>(p)];
            const QString userId = fw::trim(student->attribute(QStringLiteral("id")));
            // This flag and valuesFailed hold for one student: the remaining items are passed
            // over, and the next student starts afresh.
            bool unknown = false;
            // The student's grade values, read once at the first score to compare: one read
            // gives every item's.
            std::optional<QString> recordedValues;
            bool valuesFailed = false;
            for (const fw::xml::NodePtr &item : student->elements()) {
                courseStatus(QStringLiteral("Uploading grade: ") + QString::number(p + 1) + QStringLiteral(" Of ")
                             + QString::number(n));
                const QString name = fw::trim(item->attribute(QStringLiteral("name")));
                const QString pp = fw::trim(item->attribute(QStringLiteral("pointspossible")));
                const QString scoreText = fw::trim(item->attribute(QStringLiteral("score")));
                const double score = fw::val(scoreText);
                // Written as a negation so that a NaN is passed over too. Zero and negative scores
                // are neither sent nor reported.
                if (!(score > 0) || unknown || valuesFailed)
                    continue;
                // verifyErrors was empty when this pass began. A line added now skips this one
                // score and still reaches the report through finish.
                if (!plainDecimal(scoreText)) {
                    verifyErrors << TR::userLine(userId, name, pp, scoreText);
                    continue;
                }
                // A student the swap left without a Desire2Learn id is not one the course knows.
                if (!digitsOnly(userId)) {
                    unknownUsers << TR::notEnrolledLine(userId);
                    unknown = true;
                    continue;
                }
                if (!recordedValues) {
                    const Answer values = api().GetGradeValues(userId);
                    // Either form means that the server does not know the student here. It is
                    // noted once, not again for each item.
                    if (fw::equals(fw::trim(values.text), QStringLiteral("NOT FOUND")) || values.status == 404) {
                        unknownUsers << TR::notEnrolledLine(userId);
                        unknown = true;
                        continue;
                    }
                    // Without the recorded scores a lower score could overwrite a higher one, so
                    // nothing of this student is sent.
                    if (!values.ok() || !readArray(values.text)) {
                        generic << QStringLiteral("The scores recorded for ") + userId + QStringLiteral(" could not be read: ")
                                       + describe(values) + QStringLiteral(" None of the student's scores was sent.");
                        valuesFailed = true;
                        continue;
                    }
                    recordedValues = values.text;
                }
                const double recorded = getExistingScore_D2L(*recordedValues, name);
                const double max = fw::val(item->attribute(QStringLiteral("D2L_MaxPoints")));
                // With 4 recorded and a maximum of 10: 3 is listed as a score error, 12 as over
                // the maximum, 7 is written, and 4 causes no request. Posting the same document
                // again therefore does not resend scores that are already there.
                if (score < recorded) {
                    scoreErrors << TR::userLine(userId, name, pp, numberText(score));
                } else if (score > max) {
                    maxErrors << TR::userLine(userId, name, pp, numberText(score));
                } else if (score > recorded) {
                    // The text of the score is sent as it was written, which the plainDecimal
                    // check above allows: 7.5 goes out as 7.5, without a detour through a double.
                    const Answer w = api().SetGradeValue(course, fw::trim(item->attribute(QStringLiteral("D2L_ID"))), userId,
                                                         QStringLiteral("{\"GradeObjectType\": 1,\"PointsNumerator\": ")
                                                             + scoreText + QLatin1Char('}'),
                                                         S.d2l_Userid, S.d2l_userkey);
                    // A failed write is noted and the loop goes on; scores written before it stay
                    // on the server.
                    if (!w.ok())
                        generic << QStringLiteral("The score of ") + userId + QStringLiteral(" for ") + name
                                       + QStringLiteral(" was not written: ") + describe(w);
                }
                yieldNow(S);
            }
            yieldNow(S);
        }
    }
    courseStatus(QString());
    return finish(QString());
}

} // namespace pontivo
