#include "instructor/web/VottleGoCheck.h"

#include "common/web/HtmlText.h"
#include "common/web/WebVotingConfig.h"
#include "framework/core/Text.h"
#include "instructor/web/WebClient.h"

namespace modGeneralFunctions {

namespace {

std::optional<fw::xml::Document> readDocument(const QString &text)
{
    if (fw::trim(text).isEmpty())
        return std::nullopt;
    return web::WebVotingConfig::parse(fw::trim(text).toUtf8());
}

VottleGoDisplay notAllowed(bool keepName, const VottleGoDisplay &shown)
{
    VottleGoDisplay d;
    if (keepName)
        d.instructor = shown.instructor;
    return d;
}

} // namespace

VottleGoDisplay checkVottleGo(const QString &courseName, const VottleGoDisplay &shown, const std::function<bool()> &ping)
{
    // Unreachable: a warning; the tab and the course's switch stay as they were.
    if (!ping || !ping()) {
        VottleGoDisplay d = shown;
        d.connectionError = true;
        d.editEnabled = false;
        d.switchOff = false;
        d.message.clear();
        return d;
    }
    WebClient *c = client();
    if (!c || fw::trim(c->config().FetchUserName()).isEmpty() || fw::trim(c->password(true)).isEmpty()) {
        VottleGoDisplay d = notAllowed(false, shown);
        d.editEnabled = true;
        return d;
    }
    strInstructorCourseInformation = FetchInstructorCourseOptions();
    const QString info = fw::trim(strInstructorCourseInformation);
    const auto doc = fw::startsWith(info, QStringLiteral("Error")) ? std::nullopt : readDocument(info);
    const auto header = doc && doc->root() && !doc->root()->hasAttribute(QStringLiteral("Status")) ? doc->root()->elementAt(0) : nullptr;
    if (info.isEmpty()) {
        VottleGoDisplay d = notAllowed(false, shown);
        d.editEnabled = true;
        return d;
    }
    if (!header) {
        // A refused account: a password typed this run was wrong, and is asked for again.
        if (doc && doc->root() && doc->root()->hasAttribute(QStringLiteral("Status")))
            c->forgetRunPassword();
        // An error text, a refusal or an unreadable reply: a warning, nothing changed.
        VottleGoDisplay d = shown;
        d.connectionError = true;
        d.editEnabled = false;
        d.switchOff = false;
        d.message.clear();
        return d;
    }
    VottleGoDisplay d;
    d.editEnabled = true;
    // The middle initial with its full stop, when there is one: never a stop standing alone.
    const QString middle = fw::trim(header->attribute(QStringLiteral("MiddleName")));
    d.instructor = fw::trim(header->attribute(QStringLiteral("FirstName"))) + QLatin1Char(' ')
                   + (middle.isEmpty() ? QString() : middle + QStringLiteral(". "))
                   + fw::trim(header->attribute(QStringLiteral("LastName")));
    const QString wanted = fw::upper(fw::trim(courseName));
    for (const auto &course : header->elements()) {
        if (fw::upper(fw::trim(course->attribute(QStringLiteral("CourseName")))) != wanted)
            continue;
        d.status = QStringLiteral("Allowed");
        d.zip = fw::trim(course->attribute(QStringLiteral("Zip")));
        if (fw::trim(d.zip).isEmpty())
            return d;
        const auto univs = readDocument(FetchUniv(fw::trim(d.zip)));
        if (!univs || !univs->root())
            return d;
        if (univs->root()->hasAttribute(QStringLiteral("Status"))) {
            d.message = QStringLiteral("Error fetching data from server the below error message was returned");
            d.explanation = fw::trim(univs->root()->attribute(QStringLiteral("Message")));
            return d;
        }
        const QString school = fw::upper(fw::trim(HtmlDecode(course->attribute(QStringLiteral("UnivName")))));
        for (const auto &u : univs->root()->elements()) {
            if (fw::upper(fw::trim(HtmlDecode(u->attribute(QStringLiteral("UnivName"))))) == school) {
                // Shown as plain text: decoded once.
                d.school = fw::trim(HtmlDecode(u->attribute(QStringLiteral("UnivName"))));
                break;
            }
        }
        return d;
    }
    // The account holds no such course: web answering goes off for it.
    VottleGoDisplay off = notAllowed(true, d);
    off.editEnabled = true;
    off.switchOff = true;
    return off;
}

} // namespace modGeneralFunctions
