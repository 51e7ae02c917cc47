// The grade posting (PostGrades): the id swap, the five roads, the judge of the answer, the
// report copy and the archive of the score file; and the Canvas assignment matching,
// creation and grade posting.
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/AnswerReading.h"
#include "sync/webservice/TransmissionReport.h"

#include "sync/helpers/Json.h"
#include "sync/helpers/TextHelpers.h"
#include "sync/roster/CourseFolders.h"

#include "framework/core/Clock.h"
#include "framework/core/Collection.h"
#include "framework/core/Date.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/NoReplace.h"
#include "framework/net/Encoding.h"
#include "framework/net/SoapCall.h"
#include "framework/rt/Thread.h"
#include "framework/ui/MessageDialog.h"
#include "framework/xml/Dom.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace pontivo {

using fw::net::HttpResponse;
using fw::net::SoapCall;
using fw::net::SoapResult;
using fw::net::TransportError;
using fw::xml::Document;
using fw::xml::Node;
using fw::xml::NodePtr;
using namespace answers;
namespace TR = TransmissionReport;

const QString ModWebService::postFailedLead = QStringLiteral("The scores were not uploaded: ");
const QString ModWebService::noAnswerMessage =
    QStringLiteral("the course system did not answer in time. The score file is kept; please try again.");
const QString ModWebService::unreadableAnswerMessage =
    QStringLiteral("the course system's answer could not be read. The score file is kept; please try again.");
const QString ModWebService::noClassListMessage =
    QStringLiteral("the class list of the course could not be read, so the students could not be matched.");

namespace {

QString stampNow()
{
    const fw::Date d = fw::Date::now();
    return QStringLiteral("%1_%2_%3_%4_%5_%6").arg(d.month()).arg(d.day()).arg(d.year()).arg(d.hour()).arg(d.minute()).arg(d.second());
}

void yieldNow()
{
    if (fw::Thread::current())
        fw::yield();
}

// The Canvas address and a path joined with exactly one "/".
QString canvasUrl(const QString &base, const QString &path)
{
    QString b = fw::trim(base);
    while (b.endsWith(u'/'))
        b.chop(1);
    QString p = fw::trim(path);
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return b + u'/' + p;
}

struct Failure
{
    QString message;
};

} // namespace

// ---- the id swap ----

QString ModWebService::SwapUserID(const QString &document)
{
    return fw::trim(QString::fromUtf8(swappedDocument(document).toBytes()));
}

Document ModWebService::swappedDocument(const QString &document)
{
    const QString roster = GetEnrolmentReport();
    S.gUploadEnrolment = fw::trim(roster);
    if (fw::trim(roster).isEmpty())
        throw Failure{noClassListMessage};
    // Only a class list: an error page that happens to be XML matches nobody.
    const auto rosterDoc = Document::parse(roster.toUtf8());
    if (!rosterDoc || !rosterDoc->root() || !fw::equals(rosterDoc->root()->name(), QStringLiteral("courseenrollment")))
        throw Failure{noClassListMessage};
    auto upload = Document::parse(document.toUtf8());
    if (!upload || !upload->root())
        throw Failure{unreadableAnswerMessage};
    // One table of the roster: the first user of each unique id (case-blind, trimmed).
    QHash<QString, QString> ids;
    for (const NodePtr &user : rosterDoc->root()->elements()) {
        const QString key = fw::lower(fw::trim(user->attribute(QStringLiteral("uniqueid"))));
        if (ids.contains(key))
            continue;
        ids.insert(key, fw::trim(user->hasAttribute(QStringLiteral("id")) ? user->attribute(QStringLiteral("id"))
                                                                          : user->attribute(QStringLiteral("userid"))));
    }
    int count = 0;
    for (const NodePtr &user : upload->root()->elements()) {
        const auto it = ids.constFind(fw::lower(fw::trim(user->attribute(QStringLiteral("id")))));
        if (it != ids.constEnd())
            user->setAttribute(QStringLiteral("id"), *it);
        if (++count % 256 == 0)
            yieldNow();
    }
    return std::move(*upload);
}

// ---- the posting ----

bool ModWebService::PostGrades(const QString &document)
{
    S.strCMSError.clear();
    m_http.rateLimiter().beginOperation();
    QString result;
    try {
        const Document swapped = swappedDocument(document);
        result = road(family()).post(*this, swapped);
    } catch (const Failure &f) {
        S.strCMSError = postFailedLead + f.message;
        return false;
    } catch (const NotExpected &e) {
        S.strCMSError = postFailedLead + e.message;
        return false;
    } catch (const std::exception &) {
        S.strCMSError = postFailedLead + unreadableAnswerMessage;
        return false;
    }
    judge(result);
    return true;
}

QString ModWebService::postD2L(const QString &document)
{
    const QString result = m_links.valence->postGrades_D2L(document);
    if (fw::trim(result).isEmpty())
        throw Failure{noAnswerMessage};
    return result;
}

void ModWebService::judge(const QString &result)
{
    switch (TR::judge(result)) {
    case TR::Verdict::Clean:
        S.gTransDescrip.clear();
        archiveScoreFile();
        return;
    case TR::Verdict::Empty:
        S.gTransDescrip.clear();
        return;
    case TR::Verdict::Report:
        S.gTransDescrip = fw::trim(result);
        // The report is shown all the same; only the copy that the history lists is missing.
        if (const fw::IoStatus kept = TR::saveCopy(S.links().baseFolder, S.gTransDescrip, fw::Date::now()); !kept) {
            CourseListWindow *courses = m_links.windows ? m_links.windows->courseWindow() : nullptr;
            S.ShowMessage(QStringLiteral("The transmission report could not be saved."), QStringLiteral("Pontivo"),
                          courses ? courses->window() : nullptr,
                          kept.message()
                              + QStringLiteral(". It is shown now, but \"View Previous Error(s)\" will not list it."),
                          int(fw::ui::MessageDialog::Icon::Caution));
        }
        return;
    }
}

fw::FolderItem ModWebService::archiveScoreFile()
{
    const fw::FolderItem course = CheckSessionDataFolder(S.links().baseFolder).parent();
    const QString name = fw::trim(S.strScoreFileName);
    const fw::FolderItem score = course.child(name);
    if (score.isNull() || !score.isFile())
        return {};
    const fw::FolderItem csv = course.child(QStringLiteral("Uploaded")).child(QStringLiteral("CSV"));
    if (!csv.createFolder(true))
        return {};
    const QString stamp = stampNow();
    // Never over a file of the same name: a second upload in the same second gets a number.
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? stamp + u'_' + name : stamp + u'_' + QString::number(n) + u'_' + name;
        const fw::FolderItem to = csv.child(target);
        const fw::IoStatus moved = fw::renameNoReplace(score, to);
        if (moved)
            return to;
        if (moved.code() != EEXIST)
            return {};
    }
    return {};
}

QString ModWebService::postBB91(const QString &document)
{
    fw::Dictionary form;
    form.setValue("key", modGeneralSecurity::encodeToSha1(fw::trim(S.strAdminSSOKey)));
    form.setValue("xml", b64(document));
    form.setValue("username", b64(fw::trim(S.gUserName)));
    form.setValue("password", b64(fw::trim(ssoActive() ? S.ssoKey : S.gPassword)));
    HttpResponse outcome;
    const QString answer = m_http.putData(form, fw::trim(S.gURL + fw::trim(ModGeneralDeclarations::bbRestGrades_EndPoint)), &outcome);
    requireAnswer(outcome);
    const QString trimmed = fw::trim(answer);
    if (trimmed.isEmpty())
        return {}; // a completed exchange with nothing to report
    if (!looksBase64(trimmed) || trimmed.size() > maxAnswerBytes)
        throw Failure{unreadableAnswerMessage};
    const QString decoded = unb64(trimmed);
    static const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><success/>");
    if (fw::trim(decoded).compare(expected, Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    return decoded;
}

QString ModWebService::postPlugin(const QString &document, bool moodle)
{
    const QString path = ModGeneralDeclarations::fillPath(
        moodle ? QStringLiteral("blocks/Vottle/rest.php/gradebook/:") : QStringLiteral("/Vottle/rest/gradebook/:"),
        {{QStringLiteral(":"), fw::trim(S.gCourseID)}});
    const QString url = fw::trim(fw::trim(S.gURL) + path);
    HttpResponse outcome;
    QString answer;
    if (ssoActive()) {
        fw::Dictionary form;
        form.setValue("_key", getAdminKeyWithUnixTimeStamp(0));
        form.setValue("_login", fw::trim(S.gUserName));
        form.setValue("_password", fw::trim(S.ssoKey));
        form.setValue("_xml", fw::trim(document));
        form.setValue("_method", "post");
        answer = m_http.putData(form, url, &outcome);
    } else {
        answer = m_http.putData(fw::trim(S.gUserName), S.gPassword, url, document, false, &outcome);
    }
    requireAnswer(outcome);
    if (answer.size() > maxAnswerBytes)
        throw Failure{unreadableAnswerMessage};
    const QString trimmed = fw::trim(answer);
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    return answer;
}

QString ModWebService::postMiddleware(const QString &document)
{
    SoapCall call = middlewareRequest(QStringLiteral("PostGradeBookForCourseMAC"));
    call.addParameter(QStringLiteral("sGrades"), b64(document));
    call.addParameter(QStringLiteral("sUserName"), b64(fw::trim(S.gUserName)));
    call.addParameter(QStringLiteral("sPassword"), b64(fw::trim(S.gPassword)));
    call.addParameter(QStringLiteral("sLMSType"), b64(fw::trim(S.gCmsType)));
    call.addParameter(QStringLiteral("sLMSURL"), b64(fw::trim(S.gURL)));
    fw::net::HttpClient client;
    client.setCaFile(m_links.caFile);
    const SoapResult result = fw::net::invokeSoap(client, call);
    switch (result.outcome) {
    case SoapResult::Outcome::Transport:
        requireAnswer(result.response);
        throw Failure{noAnswerMessage};
    case SoapResult::Outcome::Fault:
        throw Failure{QStringLiteral("the web service refused the scores: ") + result.describe()};
    case SoapResult::Outcome::Malformed:
        throw Failure{unreadableAnswerMessage};
    case SoapResult::Outcome::NoResult:
        if (!result.response.succeeded())
            throw Failure{unreadableAnswerMessage};
        return QStringLiteral("True");
    case SoapResult::Outcome::Value: break;
    }
    if (!result.response.succeeded())
        throw Failure{unreadableAnswerMessage};
    const QString payload = fw::trim(result.value);
    if (payload.isEmpty())
        return QStringLiteral("True");
    if (!looksBase64(payload) || payload.size() > maxAnswerBytes)
        throw Failure{unreadableAnswerMessage};
    return unb64(payload);
}

void ModWebService::requireAnswer(const HttpResponse &outcome)
{
    if (RateLimiter::gaveUp(outcome))
        throw Failure{RateLimiter::rateLimitNote(outcome) + QStringLiteral(" The score file is kept; please try again later.")};
    if (outcome.error == TransportError::InsecureCredential)
        throw Failure{insecureMessage};
    if (outcome.error == TransportError::Tls)
        throw Failure{tlsMessageFor(outcome)};
    if (outcome.error == TransportError::TooLarge)
        throw Failure{unreadableAnswerMessage};
    if (!outcome.completed())
        throw Failure{noAnswerMessage};
    if (!outcome.succeeded())
        throw Failure{QStringLiteral("the course system answered with the error %1. The score file is kept; please try again.")
                          .arg(outcome.status)};
}

// ---- Canvas ----

// A student's score of a session, its numbers read once.
struct ModWebService::CanvasLineItem
{
    QString userId, name, pointsPossible, score;
    QString key;        // the name upper-cased, as assignments are matched
    double scoreValue;  // fw::val of the score
    double pointsValue; // fw::val of the points possible
};

namespace {

using SessionItem = ModWebService::CanvasLineItem;

// The students' line items of an upload document, in document order.
std::vector<SessionItem> lineItems(const Document &doc)
{
    std::vector<SessionItem> out;
    QHash<QString, QString> keys; // a session's name comes once per student: upper-cased once
    for (const NodePtr &user : doc.root()->elements()) {
        const QString id = fw::trim(user->attribute(QStringLiteral("id")));
        for (const NodePtr &item : user->elements()) {
            const QString name = fw::trim(item->attribute(QStringLiteral("name")));
            auto key = keys.constFind(name);
            if (key == keys.constEnd())
                key = keys.insert(name, fw::upper(name));
            QString points = fw::trim(item->attribute(QStringLiteral("pointspossible")));
            QString score = fw::trim(item->attribute(QStringLiteral("score")));
            const double scoreValue = fw::val(score);
            const double pointsValue = fw::val(points);
            out.push_back({id, name, std::move(points), std::move(score), *key, scoreValue, pointsValue});
        }
    }
    return out;
}

} // namespace

QString ModWebService::postCanvas(const Document &doc)
{
    canvas_AssignmentDetails.clear();
    ppMisMatch.clear();
    strPointsPossibleUploadErrors.clear();
    strScoreUploadErrors.clear();
    strUserDoesNotExistErrors.clear();
    // The line items are read once, for the matching and for the posting.
    std::vector<SessionItem> items = lineItems(doc);
    if (!checkAssignments(items))
        return S.gTransDescrip;
    return postGrades_Canvas(doc, std::move(items)) ? QStringLiteral("TRUE") : S.gTransDescrip;
}

bool ModWebService::readCanvasAssignments(const QString &answer, QStringList &index, QSet<QString> *unpublished,
                                          QHash<QString, CanvasGrading> *grading)
{
    std::shared_ptr<fw::Dictionary> parsed;
    try {
        parsed = modJSON_parser::parse(QStringLiteral("{\"Assignments\":") + answer + u'}');
    } catch (const fw::UnsupportedFormatException &) {
        return false;
    }
    const fw::Variant value = parsed->value("Assignments");
    const auto entry = [](const fw::Dictionary &a) {
        return fw::trim(fw::trim(a.value("name").toText()) + u'|' + fw::trim(a.value("id").toText()) + u'|'
                        + fw::trim(a.value("points_possible").toText()));
    };
    const auto flag = [](const fw::Dictionary &a, const char *key) {
        return a.hasKey(key) && fw::upper(fw::trim(a.value(key).toText())) == u"TRUE";
    };
    const auto hasKeys = [unpublished, grading, &flag](const fw::Dictionary &a) {
        const bool whole = a.hasKey("name") && a.hasKey("id") && a.hasKey("points_possible");
        const QString id = fw::trim(a.value("id").toText());
        if (whole && unpublished && a.hasKey("published") && fw::upper(fw::trim(a.value("published").toText())) == u"FALSE")
            unpublished->insert(id);
        if (whole && grading) {
            // A group set (group_category_id) grades as a group unless the assignment grades
            // its students individually; a moderated assignment takes no grade until its
            // grades are released (grades_published, which Canvas sends only where asked:
            // the assignment list never sends it, the assignment groups list does).
            CanvasGrading g;
            g.type = fw::lower(fw::trim(a.value("grading_type").toText()));
            const fw::Variant *category = a.find("group_category_id");
            g.byGroup = category && !category->isNil() && !fw::trim(category->toText()).isEmpty()
                        && !flag(a, "grade_group_students_individually");
            g.moderated = flag(a, "moderated_grading");
            g.releaseKnown = a.hasKey("grades_published");
            g.moderating = g.moderated && !flag(a, "grades_published");
            g.closedPeriod = flag(a, "in_closed_grading_period");
            grading->insert(id, g);
        }
        return whole;
    };
    if (const auto list = value.objectAs<fw::Collection>()) {
        for (qsizetype i = 1; i <= list->count(); ++i) {
            const auto a = list->item(i).objectAs<fw::Dictionary>();
            if (!a || !hasKeys(*a))
                return false;
            index.append(entry(*a));
        }
        return true;
    }
    if (const auto a = value.objectAs<fw::Dictionary>(); a && hasKeys(*a)) {
        index.append(entry(*a));
        return true;
    }
    return false;
}

namespace {

QString firstField(const QString &record)
{
    return fw::upper(fw::trim(record.section(u'|', 0, 0)));
}

} // namespace

bool ModWebService::checkAssignments(const Document &doc)
{
    return checkAssignments(lineItems(doc));
}

bool ModWebService::checkAssignments(const std::vector<CanvasLineItem> &items)
{
    rosterStatus(QStringLiteral("Fetching Assignments from Canvas...."));
    const QString listPath = ModGeneralDeclarations::fillPath(ModGeneralDeclarations::canvas_getAssignmentList,
                                                              {{QStringLiteral(":"), fw::trim(S.gCourseID)}});
    fw::Dictionary headers;
    headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.strAdminSSOKey));
    HttpResponse outcome;
    const QString answer = m_http.getHttpRequest_Canvas(headers, canvasQuery(canvasUrl(S.gURL, listPath), true), &outcome);
    requireAnswer(outcome);
    const QStringList pages = fw::trim(answer).compare(QLatin1String("paged"), Qt::CaseInsensitive) == 0
        ? m_http.pagedData
        : QStringList{answer};
    QStringList index;
    m_canvasUnpublished.clear();
    m_canvasGrading.clear();
    for (const QString &page : pages) {
        if (page.size() > maxAnswerBytes || !readCanvasAssignments(page, index, &m_canvasUnpublished, &m_canvasGrading))
            throw Failure{unreadableAnswerMessage};
        yieldNow();
    }
    rosterStatus(QStringLiteral("Syncing Assignments with Canvas...."));

    QStringList changes;
    QSet<QString> listed;
    bool mismatch = false;
    // The index by upper-cased name, in list order.
    QHash<QString, QList<int>> byName;
    for (int i = 0; i < index.size(); ++i)
        byName[firstField(index[i])].append(i);
    for (const SessionItem &item : items) {
        const QString &key = item.key;
        bool settled = false;
        for (const int i : byName.value(key)) {
            const QStringList fields = index[i].split(u'|');
            if (!(item.scoreValue > 0)) {
                settled = true;
                break;
            }
            const double canvasPoints = fw::val(fields.value(2));
            const double points = item.pointsValue;
            if (canvasPoints < points) {
                if (listed.contains(key))
                    settled = true;
                else {
                    changes.append(item.name + u'|' + item.pointsPossible + u'|' + fw::trim(fields.value(1)) + QStringLiteral("|M"));
                    listed.insert(key);
                }
            } else if (canvasPoints == points) {
                settled = true;
                break;
            } else {
                mismatch = true;
                ppMisMatch.append(TR::userLine(item.userId, fw::trim(fields.value(0)), item.pointsPossible, item.score));
            }
        }
        if (!settled && !listed.contains(key)) {
            changes.append(item.name + u'|' + item.pointsPossible + QStringLiteral("||C"));
            listed.insert(key);
        }
        yieldNow();
    }
    if (mismatch) {
        S.gTransDescrip = TR::document(S.gCourseID, {TR::section(QString::fromLatin1(TR::pointsPossiblePostErrors), ppMisMatch)});
        return false;
    }
    for (const QString &change : changes) {
        const QStringList fields = fw::trim(change).split(u'|');
        fw::Dictionary form; // the token goes in the header only
        HttpResponse changed;
        QString reply;
        if (fw::trim(fields.last()).compare(QLatin1String("C"), Qt::CaseInsensitive) == 0) {
            form.setValue("assignment[name]", fw::trim(fields.value(0)));
            form.setValue("assignment[points_possible]", fw::trim(fields.value(1)));
            form.setValue("assignment[grading_type]", "points");
            form.setValue("assignment[description]", "Vottle polling scores");
            // Canvas creates an assignment unpublished unless told, and an unpublished
            // assignment takes no grades; servers that predate the flag ignore it.
            form.setValue("assignment[published]", "true");
            const QString path = ModGeneralDeclarations::fillPath(ModGeneralDeclarations::canvas_CreateAssignment,
                                                                  {{QStringLiteral(":"), fw::trim(S.gCourseID)}});
            reply = m_http.putData_Canvas(form, canvasQuery(canvasUrl(S.gURL, path), false), fw::trim(S.strAdminSSOKey), &changed);
        } else {
            // Raising the points changes nothing else of the teacher's assignment (an update
            // rewrites every field it is sent).
            form.setValue("assignment[points_possible]", fw::trim(fields.value(1)));
            const QString path = ModGeneralDeclarations::fillPath(
                ModGeneralDeclarations::canvas_ModifyAssignment,
                {{QStringLiteral(":course_id"), fw::trim(S.gCourseID)}, {QStringLiteral(":id"), fw::trim(fields.value(2))}});
            reply = m_http.putData_Canvas_postGrade(form, canvasQuery(canvasUrl(S.gURL, path), false),
                                                    fw::trim(S.strAdminSSOKey), &changed);
        }
        requireAnswer(changed);
        if (reply.size() > maxAnswerBytes || !readCanvasAssignments(reply, index, &m_canvasUnpublished, &m_canvasGrading))
            throw Failure{QStringLiteral("Canvas did not take the assignment \"%1\".").arg(fw::trim(fields.value(0)))};
        yieldNow();
    }
    canvas_AssignmentDetails = index;
    return true;
}

// One bulk write of an assignment's scores and what became of it.
struct ModWebService::CanvasWrite
{
    QString assignment, name;
    QList<QPair<QString, QString>> scores; // (user, score), in document order
    QString progressUrl;                   // "" when the write was not taken (already reported)
    QString state;                         // the job's workflow_state as Canvas last told it
    QString message;
    // The students a closed grading period keeps from a grade unless Canvas lets the acting
    // user grade there (an account administrator of the course's account or above): sent in
    // a job of their own, after the others, so that a refusal stops no open student's score.
    bool closedPeriod = false;
};

namespace {

// A score Canvas holds (a row without a score is not graded): the grade as entered, before
// any late or missing policy deducts, where Canvas gives it; whether the student is excused.
struct Held
{
    bool graded = false;
    double score = 0;
    bool excused = false;
};

// What Canvas holds of some assignments: the students it lists in the course, and their
// scores by assignment, then by user (a class's rows are tens of thousands: no key is
// built per row).
struct CanvasHolds
{
    QSet<QString> students;
    QHash<QString, QHash<QString, Held>> scores;

    Held held(const QString &assignment, const QString &user) const
    {
        const auto rows = scores.constFind(assignment);
        return rows == scores.constEnd() ? Held{} : rows->value(user);
    }
};

// One page of the submissions list: with grouped=true, one entry per student with its
// submissions (none yet for a student whose rows Canvas's job has not made); a flat row (a
// server that does not group) counts for its student too. False when it does not read.
bool readCanvasHolds(const QString &page, CanvasHolds &into)
{
    // A class's pages hold a row per student and assignment, thousands each: read with the
    // document reader of Qt, which builds no dictionary per row.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(page.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    const auto idText = [](const QJsonValue &v) {
        return v.isString() ? fw::trim(v.toString()) : v.isDouble() ? QString::number(v.toInteger()) : QString();
    };
    // The assignment ids are a few, met on every student's rows: each id's text is made once.
    QHash<qint64, QString> assignmentText;
    const auto assignmentOf = [&idText, &assignmentText](const QJsonValue &v) {
        if (!v.isDouble())
            return idText(v);
        const qint64 n = v.toInteger();
        auto it = assignmentText.constFind(n);
        if (it == assignmentText.constEnd())
            it = assignmentText.insert(n, QString::number(n));
        return *it;
    };
    const auto take = [&into, &assignmentOf](const QJsonObject &submission, const QString &user) {
        Held h;
        QJsonValue score = submission.value(QLatin1String("entered_score"));
        if (score.isUndefined())
            score = submission.value(QLatin1String("score"));
        if (!score.isUndefined() && !score.isNull()) {
            h.graded = true;
            h.score = score.isString() ? fw::val(score.toString()) : score.toDouble();
        }
        const QJsonValue excused = submission.value(QLatin1String("excused"));
        h.excused = excused.isBool() ? excused.toBool() : fw::upper(fw::trim(excused.toString())) == u"TRUE";
        into.scores[assignmentOf(submission.value(QLatin1String("assignment_id")))].insert(user, h);
    };
    const QJsonArray list = doc.array();
    for (const QJsonValue &entryValue : list) {
        if (!entryValue.isObject())
            return false;
        const QJsonObject entry = entryValue.toObject();
        const QString user = idText(entry.value(QLatin1String("user_id")));
        if (user.isEmpty())
            return false;
        into.students.insert(user);
        const QJsonValue submissions = entry.value(QLatin1String("submissions"));
        if (submissions.isUndefined()) {
            take(entry, user);
            continue;
        }
        if (submissions.isNull())
            continue;
        if (!submissions.isArray())
            return false;
        const QJsonArray rows = submissions.toArray();
        for (const QJsonValue &row : rows) {
            if (!row.isObject())
                return false;
            take(row.toObject(), user);
        }
    }
    return true;
}

// The students' own ids (the class list's uniqueid) by the course system's id, for naming
// them in a message; the course system's id where the class list has none.
QString studentNames(const QString &classList, const QStringList &userIds)
{
    QHash<QString, QString> names;
    if (const auto roster = Document::parse(classList.toUtf8()); roster && roster->root())
        for (const NodePtr &user : roster->root()->elements()) {
            const QString id = fw::trim(user->hasAttribute(QStringLiteral("id")) ? user->attribute(QStringLiteral("id"))
                                                                                 : user->attribute(QStringLiteral("userid")));
            const QString unique = fw::trim(user->attribute(QStringLiteral("uniqueid")));
            if (!id.isEmpty() && !unique.isEmpty() && !names.contains(id))
                names.insert(id, unique);
        }
    QStringList out;
    for (const QString &id : userIds)
        out << names.value(id, id);
    return out.join(QStringLiteral(", "));
}

// Why no score goes to an assignment that Canvas grades so ("" when they go): a group
// assignment graded as a group gives each grade to the whole group, and only the points,
// percent, letter and GPA scales keep a number as points. A pass/fail assignment keeps full
// points (as complete): its scores go, each one below full points held back on its own.
QString canvasNotSentWhy(const ModWebService::CanvasGrading &g)
{
    if (g.byGroup)
        return QStringLiteral("Canvas grades the assignment by group and would give each student's score to the whole group. "
                              "Set it to grade students individually in Canvas, then upload again.");
    if (g.type.isEmpty() || g.type == u"points" || g.type == u"percent" || g.type == u"letter_grade" || g.type == u"gpa_scale"
        || g.type == u"pass_fail")
        return {};
    if (g.type == u"not_graded")
        return QStringLiteral("the assignment is not graded in Canvas, which keeps no score.");
    return QStringLiteral("Canvas grades the assignment as \"%1\", which keeps no score in points.").arg(g.type);
}

} // namespace

// The students a closed grading period keeps from a grade: by assignment, by user, the
// period's id (0 when Canvas named none); the assignments whose effective due dates were read;
// the periods' titles by id.
struct ModWebService::CanvasClosed
{
    QHash<QString, QHash<QString, qint64>> users;
    QSet<QString> known;
    QHash<qint64, QString> titles;
};

namespace {

// A JSON id or flag as Canvas may give it (a number, a text, "t" from older servers).
qint64 jsonId(const QJsonValue &v)
{
    return v.isDouble() ? v.toInteger() : v.isString() ? fw::trim(v.toString()).toLongLong() : 0;
}

bool jsonFlag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    const QString t = fw::lower(fw::trim(v.toString()));
    return t == u"true" || t == u"t";
}

QString idsQuery(const QStringList &ids)
{
    QString query;
    for (const QString &id : ids)
        query += (query.isEmpty() ? QString() : QStringLiteral("&")) + QStringLiteral("assignment_ids%5B%5D=")
            + QString::fromLatin1(QUrl::toPercentEncoding(id));
    return query;
}

} // namespace

std::optional<QStringList> ModWebService::canvasSoftGet(const QString &url)
{
    fw::Dictionary headers;
    headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.strAdminSSOKey));
    HttpResponse got;
    const QString answer = m_http.getHttpRequest_Canvas(headers, url, &got);
    if (RateLimiter::gaveUp(got) || got.error == TransportError::InsecureCredential || got.error == TransportError::Tls)
        requireAnswer(got);
    if (!got.succeeded())
        return std::nullopt;
    const QStringList pages = fw::upper(fw::trim(answer)) == u"PAGED" ? m_http.pagedData : QStringList{answer};
    for (const QString &page : pages)
        if (page.size() > maxAnswerBytes)
            return std::nullopt;
    return pages;
}

// Canvas answers up front whom a closed grading period keeps from a grade: the effective due
// dates give, by assignment and by each student it is assigned to, the grading period the
// due date falls in and whether that period is closed (one answer, not paged); the grading
// periods (paged) give each period's title and is_closed. A student is kept out when either
// says closed. An answer that does not come or does not read leaves those assignments
// unknown: their scores are sent and a stopped job is followed as before.
ModWebService::CanvasClosed ModWebService::canvasClosedPeriods(const QString &courseId, const QStringList &assignments)
{
    CanvasClosed out;
    const QString base = canvasUrl(S.gURL, ModGeneralDeclarations::fillPath(QStringLiteral("api/v1/courses/:/effective_due_dates"),
                                                                             {{QStringLiteral(":"), courseId}}));
    const auto dates = canvasSoftGet(canvasQuery(base, false, idsQuery(assignments)));
    if (!dates || dates->size() != 1)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(dates->first().toUtf8());
    if (!doc.isObject())
        return out;
    const QJsonObject byAssignment = doc.object();
    struct Due
    {
        QString assignment, user;
        qint64 period;
        bool closed;
    };
    std::vector<Due> dues;
    bool anyPeriod = false;
    for (const QString &assignment : assignments) {
        const QJsonValue students = byAssignment.value(assignment);
        if (!students.isObject())
            continue;
        out.known.insert(assignment);
        const QJsonObject each = students.toObject();
        for (auto it = each.constBegin(); it != each.constEnd(); ++it) {
            const QJsonObject due = it.value().toObject();
            const qint64 period = jsonId(due.value(QLatin1String("grading_period_id")));
            anyPeriod = anyPeriod || period != 0;
            dues.push_back({assignment, fw::trim(it.key()), period, jsonFlag(due.value(QLatin1String("in_closed_grading_period")))});
        }
        yieldNow();
    }
    QSet<qint64> closedPeriods;
    if (anyPeriod) {
        const QString periodsUrl = canvasUrl(S.gURL, ModGeneralDeclarations::fillPath(QStringLiteral("api/v1/courses/:/grading_periods"),
                                                                                      {{QStringLiteral(":"), courseId}}));
        if (const auto pages = canvasSoftGet(canvasQuery(periodsUrl, true)))
            for (const QString &page : *pages) {
                const QJsonArray periods = QJsonDocument::fromJson(page.toUtf8()).object().value(QLatin1String("grading_periods")).toArray();
                for (const QJsonValue &v : periods) {
                    const QJsonObject p = v.toObject();
                    const qint64 id = jsonId(p.value(QLatin1String("id")));
                    out.titles.insert(id, fw::trim(p.value(QLatin1String("title")).toString()));
                    if (jsonFlag(p.value(QLatin1String("is_closed"))))
                        closedPeriods.insert(id);
                }
            }
    }
    for (const Due &d : dues)
        if (d.closed || (d.period && closedPeriods.contains(d.period)))
            out.users[d.assignment].insert(d.user, d.period);
    return out;
}

// Canvas's assignment list never tells whether a moderated assignment's grades are released;
// the assignment groups list does, with include[]=grades_published (and include[]=assignments,
// only those asked). An answer that does not come or does not read leaves them unknown.
void ModWebService::canvasReleases(const QString &courseId, const QStringList &assignments)
{
    const QString base = canvasUrl(S.gURL, ModGeneralDeclarations::fillPath(QStringLiteral("api/v1/courses/:/assignment_groups"),
                                                                             {{QStringLiteral(":"), courseId}}));
    const auto pages = canvasSoftGet(canvasQuery(
        base, true, QStringLiteral("include%5B%5D=assignments&include%5B%5D=grades_published&") + idsQuery(assignments)));
    if (!pages)
        return;
    for (const QString &page : *pages)
        for (const QJsonValue &group : QJsonDocument::fromJson(page.toUtf8()).array())
            for (const QJsonValue &v : group.toObject().value(QLatin1String("assignments")).toArray()) {
                const QJsonObject a = v.toObject();
                const QString id = QString::number(jsonId(a.value(QLatin1String("id"))));
                const QJsonValue published = a.value(QLatin1String("grades_published"));
                if (!assignments.contains(id) || published.isUndefined() || published.isNull())
                    continue;
                CanvasGrading &g = m_canvasGrading[id];
                g.releaseKnown = true;
                g.moderating = g.moderated && !jsonFlag(published);
            }
}

// Whether Canvas lists an account that the acting user administers (its accounts list gives
// only those, none to a plain teacher). An answer that does not come or does not read counts
// as one: the job then asks Canvas itself, and what Canvas refuses is named.
bool ModWebService::canvasAdministersAnAccount()
{
    const auto pages = canvasSoftGet(canvasQuery(canvasUrl(S.gURL, QStringLiteral("api/v1/accounts")), true));
    if (!pages)
        return true;
    for (const QString &page : *pages) {
        const QJsonDocument doc = QJsonDocument::fromJson(page.toUtf8());
        if (!doc.isArray() || !doc.array().isEmpty())
            return true;
    }
    return false;
}

bool ModWebService::postGrades_Canvas(const Document &doc)
{
    return postGrades_Canvas(doc, lineItems(doc));
}

bool ModWebService::postGrades_Canvas(const Document &doc, std::vector<CanvasLineItem> items)
{
    strScoreUploadErrors.clear();
    strPointsPossibleUploadErrors.clear();
    strUserDoesNotExistErrors.clear();
    QStringList generic;
    rosterStatus(QStringLiteral("Gathering data......"));
    const QString courseId = fw::trim(doc.root()->attribute(QStringLiteral("courseid")));
    std::vector<SessionItem> entries;
    for (SessionItem &item : items)
        if (item.scoreValue > 0)
            entries.push_back(std::move(item));
    // The first assignment of each name (case-blind) gives the id.
    QHash<QString, QString> assignmentId;
    for (const QString &record : canvas_AssignmentDetails) {
        const QString key = firstField(record);
        if (!assignmentId.contains(key))
            assignmentId.insert(key, fw::trim(record.section(u'|', 1, 1)));
    }
    QStringList wanted; // the assignments the scores go to, in first-met order
    QSet<QString> met;
    // The scores that stay here, each assignment named once with why: Canvas neither lists nor
    // grades an unpublished assignment (its submissions list refuses the whole read when one
    // is asked for), gives a group assignment's grade to every member of the student's group,
    // and keeps no number of some grading types.
    struct HeldBack
    {
        QString name;
        int scores = 0;
        QString why;
    };
    QStringList heldOrder;
    QHash<QString, HeldBack> heldBack;
    for (const SessionItem &e : entries) {
        const QString id = assignmentId.value(e.key);
        if (id.isEmpty()) {
            generic.append(QStringLiteral("No Canvas assignment is named \"%1\": the score of %2 was not sent.").arg(e.name, e.userId));
            continue;
        }
        if (met.contains(id))
            continue;
        const QString why = m_canvasUnpublished.contains(id) ? QStringLiteral("the assignment is not published. Publish it in Canvas, "
                                                                              "then upload again.")
                                                             : canvasNotSentWhy(m_canvasGrading.value(id));
        if (why.isEmpty()) {
            met.insert(id);
            wanted.append(id);
            continue;
        }
        if (!heldBack.contains(id)) {
            heldOrder.append(id);
            heldBack.insert(id, {e.name, 0, why});
        }
        ++heldBack[id].scores;
    }
    for (const QString &id : std::as_const(heldOrder))
        generic.append(QStringLiteral("The %1 score(s) of \"%2\" were not sent: %3")
                           .arg(heldBack.value(id).scores)
                           .arg(heldBack.value(id).name, heldBack.value(id).why));

    // What Canvas holds of those assignments, for every student it lists in the course: with
    // grouped=true also the students whose rows are not made yet (a new assignment's rows,
    // and a late enrolment's, come from a background job some time after). Pages of 100.
    const auto readHolds = [&](const QStringList &assignments) {
        CanvasHolds holds;
        QString query = QStringLiteral("student_ids%5B%5D=all&grouped=true");
        for (const QString &id : assignments)
            query += QStringLiteral("&assignment_ids%5B%5D=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
        const QString path = ModGeneralDeclarations::fillPath(QStringLiteral("api/v1/courses/:/students/submissions"),
                                                              {{QStringLiteral(":"), courseId}});
        fw::Dictionary headers;
        headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.strAdminSSOKey));
        HttpResponse read;
        const QString answer = m_http.getHttpRequest_Canvas(headers, canvasQuery(canvasUrl(S.gURL, path), true, query), &read);
        requireAnswer(read);
        const QStringList pages = fw::upper(fw::trim(answer)) == u"PAGED" ? m_http.pagedData : QStringList{answer};
        for (const QString &page : pages) {
            if (!readCanvasHolds(page, holds))
                throw Failure{unreadableAnswerMessage};
            yieldNow();
        }
        return holds;
    };
    CanvasHolds holds;
    CanvasClosed closed;
    if (!wanted.isEmpty()) {
        rosterStatus(QStringLiteral("Reading the scores Canvas holds...."));
        holds = readHolds(wanted);
        // Asked only where the assignment list gives cause: a moderated assignment whose
        // release it did not tell, one that is in a closed grading period for some student.
        QStringList moderated, inClosedPeriod;
        for (const QString &id : std::as_const(wanted)) {
            const CanvasGrading g = m_canvasGrading.value(id);
            if (g.moderated && !g.releaseKnown)
                moderated.append(id);
            if (g.closedPeriod)
                inClosedPeriod.append(id);
        }
        if (!moderated.isEmpty())
            canvasReleases(courseId, moderated);
        if (!inClosedPeriod.isEmpty())
            closed = canvasClosedPeriods(courseId, inClosedPeriod);
    }
    // The students whose every enrolment in the course is concluded (the class list asks for
    // concluded ones too): Canvas's job does not find them, so none of their scores is sent.
    QSet<QString> concluded;
    {
        QHash<QString, bool> allConcluded;
        if (const auto roster = Document::parse(S.gUploadEnrolment.toUtf8()); roster && roster->root())
            for (const NodePtr &user : roster->root()->elements()) {
                const QString id = fw::trim(user->hasAttribute(QStringLiteral("id")) ? user->attribute(QStringLiteral("id"))
                                                                                     : user->attribute(QStringLiteral("userid")));
                const bool done = fw::lower(fw::trim(user->attribute(QStringLiteral("enrollment_state")))) == u"completed";
                const auto it = allConcluded.find(id);
                if (it == allConcluded.end())
                    allConcluded.insert(id, done);
                else
                    *it = *it && done;
            }
        for (auto it = allConcluded.cbegin(); it != allConcluded.cend(); ++it)
            if (*it && !it.key().isEmpty())
                concluded.insert(it.key());
    }

    // What each score does: refused, left (the same as Canvas's, or the student excused), or
    // written. Only a student Canvas does not list in the course is not enrolled.
    QHash<QString, QList<QPair<QString, QString>>> writes; // assignment -> (user, score)
    QHash<QString, QStringList> excused;                   // assignment -> users
    QHash<QString, QStringList> notFull;                   // pass/fail assignment -> users below full points
    QHash<QString, QList<QPair<QString, QString>>> inClosed; // assignment -> (user, score) a closed grading period keeps out
    QStringList concludedUsers;                            // in first-met order
    int concludedScores = 0;
    // Canvas's points of each assignment: its last record (one whose points were raised is
    // listed again after the raise).
    QHash<QString, double> canvasPoints;
    for (const QString &record : std::as_const(canvas_AssignmentDetails))
        canvasPoints.insert(fw::trim(record.section(u'|', 1, 1)), fw::val(record.section(u'|', 2, 2)));
    for (const SessionItem &e : entries) {
        const QString assignment = assignmentId.value(e.key);
        if (assignment.isEmpty() || !met.contains(assignment))
            continue;
        const bool isConcluded = concluded.contains(e.userId);
        const auto leaveConcluded = [&] {
            if (!concludedUsers.contains(e.userId))
                concludedUsers.append(e.userId);
            ++concludedScores;
        };
        if (!holds.students.contains(e.userId)) {
            if (isConcluded)
                leaveConcluded();
            else
                strUserDoesNotExistErrors.append(TR::notEnrolledLine(e.userId));
            continue;
        }
        const double score = e.scoreValue;
        const double points = e.pointsValue;
        const Held now = holds.held(assignment, e.userId);
        // A grade clears the teacher's excusal: an excused student keeps it.
        if (now.excused) {
            excused[assignment].append(e.userId);
            continue;
        }
        // Pass/fail keeps only full points or 0 (and 0 is never sent): any other score would
        // leave the submission without one.
        if (m_canvasGrading.value(assignment).type == u"pass_fail" && score != canvasPoints.value(assignment, points)) {
            notFull[assignment].append(e.userId);
            continue;
        }
        if (now.graded && score < now.score) {
            strScoreUploadErrors.append(TR::userLine(e.userId, e.name, e.pointsPossible, e.score));
            continue;
        }
        if (now.graded && score == now.score)
            continue;
        if (points < score) {
            strPointsPossibleUploadErrors.append(TR::userLine(e.userId, e.name, e.pointsPossible, e.score));
            continue;
        }
        if (isConcluded) {
            leaveConcluded();
            continue;
        }
        // Canvas takes no grade in a closed grading period from most teachers, and its job
        // would stop at the first such student: they are kept out of the assignment's job.
        if (const auto kept = closed.users.constFind(assignment); kept != closed.users.constEnd() && kept->contains(e.userId)) {
            inClosed[assignment].append({e.userId, e.score});
            continue;
        }
        writes[assignment].append({e.userId, e.score});
    }
    const auto sessionOf = [&](const QString &assignment) {
        for (const SessionItem &e : entries)
            if (assignmentId.value(e.key) == assignment)
                return e.name;
        return QString();
    };
    const auto usersOf = [](const QList<QPair<QString, QString>> &scores) {
        QStringList users;
        for (const auto &[user, score] : scores)
            users.append(user);
        return users;
    };
    // The students a closed grading period kept from a grade, named with the period.
    const auto nameClosed = [&](const QString &assignment, const QStringList &users) {
        // The periods by title, in the order first met; "" where Canvas gave no title.
        QStringList titles;
        bool untitled = false;
        for (const QString &user : users) {
            const QString title = closed.titles.value(closed.users.value(assignment).value(user));
            if (title.isEmpty())
                untitled = true;
            else if (const QString quoted = u'"' + title + u'"'; !titles.contains(quoted))
                titles.append(quoted);
        }
        const QString where = titles.isEmpty() || untitled
            ? QStringLiteral("their due date falls in a grading period that is closed in Canvas")
            : titles.size() == 1
            ? QStringLiteral("their due date falls in the grading period %1, which is closed in Canvas").arg(titles.first())
            : QStringLiteral("their due dates fall in the grading periods %1, which are closed in Canvas")
                  .arg(titles.join(QStringLiteral(", ")));
        generic.append(QStringLiteral("The %1 score(s) of \"%2\" were not sent, of %3: %4, and Canvas takes no grade in a "
                                      "closed grading period.")
                           .arg(users.size())
                           .arg(sessionOf(assignment), studentNames(S.gUploadEnrolment, users), where));
    };
    // Canvas lets an account administrator of the course's account, of one above it or of
    // Site Admin grade in a closed grading period, as the user the token acts as (the
    // instructor, where the campus's shared token acts as them). Whoever administers no
    // account (Canvas lists none of theirs) is a plain teacher: their students in a closed
    // period are left out and named. Anyone else's go in a job of their own, and only what
    // Canvas refuses there is named.
    const bool tryClosed = !inClosed.isEmpty() && canvasAdministersAnAccount();
    for (const QString &assignment : std::as_const(wanted)) {
        if (const auto it = notFull.constFind(assignment); it != notFull.constEnd())
            generic.append(QStringLiteral("The %1 score(s) of \"%2\" below full points were not sent, of %3: the assignment is "
                                          "graded pass/fail in Canvas, which keeps only full points or 0.")
                               .arg(it->size())
                               .arg(sessionOf(assignment), studentNames(S.gUploadEnrolment, *it)));
        if (const auto it = excused.constFind(assignment); it != excused.constEnd())
            generic.append(QStringLiteral("The %1 score(s) of \"%2\" were not sent: Canvas holds %3 as excused.")
                               .arg(it->size())
                               .arg(sessionOf(assignment), studentNames(S.gUploadEnrolment, *it)));
        if (!tryClosed)
            if (const auto it = inClosed.constFind(assignment); it != inClosed.constEnd())
                nameClosed(assignment, usersOf(*it));
    }
    if (!concludedUsers.isEmpty())
        generic.append(QStringLiteral("The %1 score(s) of %2 were not sent: their enrolment in the course is concluded in Canvas, "
                                      "which grades no concluded student.")
                           .arg(concludedScores)
                           .arg(studentNames(S.gUploadEnrolment, concludedUsers)));

    // One bulk write per assignment, all sent, then followed until Canvas has done them.
    std::vector<CanvasWrite> jobs;
    const auto addJobs = [&](const QHash<QString, QList<QPair<QString, QString>>> &scores, bool closedPeriod) {
        for (const QString &assignment : std::as_const(wanted)) {
            const auto it = scores.constFind(assignment);
            if (it == scores.constEnd())
                continue;
            CanvasWrite job;
            job.assignment = assignment;
            job.name = sessionOf(assignment);
            job.scores = *it;
            job.closedPeriod = closedPeriod;
            jobs.push_back(std::move(job));
        }
    };
    addJobs(writes, false);
    if (tryClosed)
        addJobs(inClosed, true);
    QHash<QString, QStringList> refusedClosed; // assignment -> users Canvas did not let the acting user grade

    // After every round of jobs, one read of what Canvas holds of the assignments whose jobs
    // ended: only a score Canvas holds as sent counts as sent. Canvas grades a job's students
    // in the order sent and a student it may not grade (a moderation in progress, a cause
    // not known up front) ends the job there: the first score not taken is the one it
    // stopped at, so the scores after it are sent again without it, until none is left, or
    // until canvasStopRounds jobs in a row have taken nothing.
    struct Stops
    {
        QString name;
        QStringList closed, moderated, other, unsent; // users
        QStringList messages;
        int inRow = 0; // the jobs in a row that took nothing
    };
    QStringList stopOrder;
    QHash<QString, Stops> stops;
    const auto ended = [](const CanvasWrite &job) {
        return !job.progressUrl.isEmpty() && (job.state == u"completed" || job.state == u"failed" || job.state == u"canceled");
    };
    while (!jobs.empty()) {
        postCanvasScores(courseId, jobs, generic);
        QStringList done;
        for (const CanvasWrite &job : jobs)
            if (ended(job))
                done.append(job.assignment);
        if (done.isEmpty())
            break;
        rosterStatus(QStringLiteral("Reading the scores Canvas holds...."));
        std::optional<CanvasHolds> after;
        try {
            after = readHolds(done);
        } catch (const Failure &) {
        }
        std::vector<CanvasWrite> again;
        for (const CanvasWrite &job : jobs) {
            if (!ended(job))
                continue;
            const QString why = job.message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(job.message);
            if (!after) {
                generic.append(job.state == u"completed"
                                   ? QStringLiteral("Canvas wrote the %1 score(s) of \"%2\", but what it holds could not be read "
                                                    "back: please check them in Canvas.")
                                         .arg(job.scores.size())
                                         .arg(job.name)
                                   : QStringLiteral("Canvas could not write the %1 score(s) of \"%2\"%3: some may have been "
                                                    "written; please check them in Canvas.")
                                         .arg(job.scores.size())
                                         .arg(job.name, why));
                continue;
            }
            QList<QPair<QString, QString>> notHeld;
            int taken = 0;
            const QHash<QString, Held> held = after->scores.value(job.assignment);
            for (const auto &[user, score] : job.scores) {
                if (!after->students.contains(user)) {
                    strUserDoesNotExistErrors.append(TR::notEnrolledLine(user));
                    continue;
                }
                const Held now = held.value(user);
                if (now.graded && now.score == fw::val(score))
                    ++taken;
                else
                    notHeld.append({user, score});
            }
            if (notHeld.isEmpty())
                continue;
            QStringList users = usersOf(notHeld);
            if (job.state == u"completed") {
                generic.append(QStringLiteral("Canvas did not keep the %1 score(s) of \"%2\" as sent, of %3: please check them in "
                                              "Canvas.")
                                   .arg(users.size())
                                   .arg(job.name, studentNames(S.gUploadEnrolment, users)));
                continue;
            }
            if (job.state == u"canceled") {
                generic.append(QStringLiteral("Canvas's job writing the scores of \"%1\" was canceled: %2 score(s) were not written, "
                                              "of %3. Upload again to send them.")
                                   .arg(job.name)
                                   .arg(users.size())
                                   .arg(studentNames(S.gUploadEnrolment, users)));
                continue;
            }
            if (!stops.contains(job.assignment)) {
                stopOrder.append(job.assignment);
                stops.insert(job.assignment, {job.name, {}, {}, {}, {}, {}});
            }
            Stops &stop = stops[job.assignment];
            const CanvasGrading rule = m_canvasGrading.value(job.assignment);
            // A moderation in progress refuses every student of the assignment.
            if (rule.moderating && taken == 0) {
                stop.moderated += users;
                continue;
            }
            // Canvas refused the first of the students in a closed grading period: the acting
            // user may not grade there, and would be refused each of them. Where it took
            // some, it lets them, and the stop is for another cause.
            if (job.closedPeriod && taken == 0) {
                refusedClosed[job.assignment] += users;
                continue;
            }
            // The students a closed grading period keeps out were left out before the job,
            // where Canvas's effective due dates could be read: a stop is then for another
            // cause; where they could not, it is taken for the period the assignment is in.
            const bool closedStop = rule.closedPeriod && !closed.known.contains(job.assignment);
            (closedStop ? stop.closed : stop.other).append(users.takeFirst());
            if (!closedStop && !job.message.isEmpty() && !stop.messages.contains(job.message))
                stop.messages.append(job.message);
            notHeld.removeFirst();
            if (notHeld.isEmpty())
                continue;
            stop.inRow = taken == 0 ? stop.inRow + 1 : 0;
            if (stop.inRow >= std::max(1, canvasStopRounds)) {
                stop.unsent += users;
                continue;
            }
            CanvasWrite next;
            next.assignment = job.assignment;
            next.name = job.name;
            next.scores = notHeld;
            again.push_back(std::move(next));
        }
        jobs = std::move(again);
    }
    for (const QString &assignment : std::as_const(wanted))
        if (const auto it = refusedClosed.constFind(assignment); it != refusedClosed.constEnd())
            nameClosed(assignment, *it);
    for (const QString &assignment : std::as_const(stopOrder)) {
        const Stops &stop = stops.value(assignment);
        if (!stop.closed.isEmpty())
            generic.append(QStringLiteral("Canvas refused the %1 score(s) of \"%2\" for %3: the assignment is in a closed grading "
                                          "period for them.")
                               .arg(stop.closed.size())
                               .arg(stop.name, studentNames(S.gUploadEnrolment, stop.closed)));
        if (!stop.moderated.isEmpty())
            generic.append(QStringLiteral("Canvas refused the %1 score(s) of \"%2\": the assignment is being moderated. Release its "
                                          "grades in Canvas, then upload again.")
                               .arg(stop.moderated.size())
                               .arg(stop.name));
        if (!stop.other.isEmpty())
            generic.append(QStringLiteral("Canvas stopped writing the scores of \"%1\"%2: %3 score(s) were not written, of %4.")
                               .arg(stop.name,
                                    stop.messages.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(stop.messages.join(QStringLiteral("; "))))
                               .arg(stop.other.size())
                               .arg(studentNames(S.gUploadEnrolment, stop.other)));
        if (!stop.unsent.isEmpty())
            generic.append(QStringLiteral("Canvas refused the scores of \"%1\" %2 times in a row, so the upload sent no more of them: "
                                          "%3 score(s) were not sent, of %4. Please check the assignment in Canvas.")
                               .arg(stop.name)
                               .arg(stop.inRow)
                               .arg(stop.unsent.size())
                               .arg(studentNames(S.gUploadEnrolment, stop.unsent)));
    }
    QStringList genericEntries;
    for (const QString &message : generic)
        genericEntries.append(QStringLiteral("<error Message='") + TR::escapeAttribute(message) + QStringLiteral("'/>"));
    const QString report = TR::document(courseId, {TR::section(QString::fromLatin1(TR::scoreUpdateErrors), strScoreUploadErrors),
                                                   TR::section(QString::fromLatin1(TR::pointsPossibleUpdateErrors), strPointsPossibleUploadErrors),
                                                   TR::section(QString::fromLatin1(TR::userDoesNotExistErrors), strUserDoesNotExistErrors),
                                                   TR::section(QString::fromLatin1(TR::genericErrors), genericEntries)});
    if (report.isEmpty())
        return true;
    S.gTransDescrip = report;
    return false;
}

void ModWebService::postCanvasScores(const QString &courseId, std::vector<CanvasWrite> &jobs, QStringList &generic)
{
    // Every write first: Canvas queues each job and works on it while the next is sent.
    int done = 0;
    for (CanvasWrite &job : jobs) {
        rosterStatus(QStringLiteral("Uploading grades: %1 To %2").arg(++done).arg(jobs.size()));
        // One field per student in the order first met, a student met again (case-blind)
        // taking the later score in place, as a dictionary of the fields would.
        fw::net::FormFields form;
        form.reserve(job.scores.size());
        std::unordered_map<QString, qsizetype, fw::CaseBlindHash, fw::CaseBlindEqual> fieldOf;
        fieldOf.reserve(size_t(job.scores.size()));
        for (const auto &[user, score] : std::as_const(job.scores)) {
            const auto [at, first] = fieldOf.try_emplace(user, form.size());
            if (first)
                form.append({QStringLiteral("grade_data[") + user + QStringLiteral("][posted_grade]"), score});
            else
                form[at->second].second = score;
        }
        const QString path = ModGeneralDeclarations::fillPath(
            QStringLiteral("api/v1/courses/:course_id/assignments/:id/submissions/update_grades"),
            {{QStringLiteral(":course_id"), courseId}, {QStringLiteral(":id"), job.assignment}});
        HttpResponse written;
        const QString answer = m_http.putData_Canvas(form, canvasQuery(canvasUrl(S.gURL, path), false), fw::trim(S.strAdminSSOKey), &written);
        if (written.error == TransportError::InsecureCredential || written.error == TransportError::Tls)
            requireAnswer(written);
        const QString count = QString::number(job.scores.size());
        if (!written.succeeded()) {
            if (RateLimiter::gaveUp(written))
                generic.append(QStringLiteral("Canvas did not take the %1 score(s) of \"%2\". %3")
                                   .arg(count, job.name, RateLimiter::rateLimitNote(written)));
            else if (written.completed() && (written.status == 401 || written.status == 403) && m_canvasUnpublished.contains(job.assignment))
                generic.append(QStringLiteral("Canvas refused the %1 score(s) of \"%2\": the assignment is not published. Publish it "
                                              "in Canvas, then upload again.")
                                   .arg(count, job.name));
            else
                generic.append(QStringLiteral("Canvas did not take the %1 score(s) of \"%2\"%3.")
                                   .arg(count, job.name, written.completed() ? QStringLiteral(" (error %1)").arg(written.status) : QString()));
            continue;
        }
        // The answer is the job's progress object; its state is asked on this server, by its id.
        std::shared_ptr<fw::Dictionary> progress;
        if (answer.size() <= maxAnswerBytes && fw::trim(answer).startsWith(u'{')) {
            try {
                progress = modJSON_parser::parse(answer);
            } catch (const fw::UnsupportedFormatException &) {
            }
        }
        const QString progressId = progress ? fw::trim(progress->value("id").toText()) : QString();
        if (progressId.isEmpty()) {
            generic.append(QStringLiteral("Canvas's answer to the %1 score(s) of \"%2\" could not be read: they may not have been "
                                          "written; please check them in Canvas.")
                               .arg(count, job.name));
            continue;
        }
        job.state = fw::lower(fw::trim(progress->value("workflow_state").toText()));
        job.message = fw::trim(progress->value("message").toText());
        job.progressUrl = canvasQuery(
            canvasUrl(S.gURL, ModGeneralDeclarations::fillPath(QStringLiteral("api/v1/progress/:"), {{QStringLiteral(":"), progressId}})),
            false);
        yieldNow();
    }
    const auto finished = [](const CanvasWrite &job) {
        return job.progressUrl.isEmpty() || job.state == u"completed" || job.state == u"failed" || job.state == u"canceled";
    };
    // Then each job's progress (queued, running, then completed or failed), asked in rounds:
    // the first at once, each later one no sooner than a wait after the one before began (a
    // wait that grows to canvasProgressWaitMs; a round of many jobs may take longer itself).
    int wait = std::min(50, std::max(0, canvasProgressWaitMs));
    double roundBegan = 0;
    for (int round = 0; round < std::max(1, canvasProgressPolls); ++round) {
        if (std::all_of(jobs.cbegin(), jobs.cend(), finished))
            break;
        if (round > 0) {
            const double took = (fw::Clock::instance().microseconds() - roundBegan) / 1000.0;
            fw::sleepCurrent(int(std::max(0.0, wait - took)));
            wait = std::min(std::max(0, canvasProgressWaitMs), wait * 2);
        }
        roundBegan = fw::Clock::instance().microseconds();
        for (CanvasWrite &job : jobs) {
            if (finished(job))
                continue;
            fw::Dictionary headers;
            headers.setValue("Authorization", QStringLiteral("Bearer ") + fw::trim(S.strAdminSSOKey));
            HttpResponse asked;
            const QString text = m_http.getHttpRequest_Canvas(headers, job.progressUrl, &asked);
            if (asked.error == TransportError::InsecureCredential || asked.error == TransportError::Tls)
                requireAnswer(asked);
            if (!asked.succeeded() || text.size() > maxAnswerBytes)
                continue;
            try {
                const auto now = modJSON_parser::parse(text);
                job.state = fw::lower(fw::trim(now->value("workflow_state").toText()));
                job.message = fw::trim(now->value("message").toText());
            } catch (const fw::UnsupportedFormatException &) {
            }
            yieldNow();
        }
    }
    for (const CanvasWrite &job : jobs)
        if (!finished(job))
            generic.append(QStringLiteral("Canvas had not finished writing the %1 score(s) of \"%2\" when the upload stopped "
                                          "waiting: please check them in Canvas.")
                               .arg(job.scores.size())
                               .arg(job.name));
}

} // namespace pontivo
