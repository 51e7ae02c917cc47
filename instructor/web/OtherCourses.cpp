#include "instructor/web/OtherCourses.h"

#include "common/web/WebVotingConfig.h"
#include "framework/core/Text.h"
#include "instructor/web/modGeneralFunctions.h"

namespace modGeneralFunctions {

QStringList otherWebCourses(const QString &details, const QString &currentCourse)
{
    QStringList out;
    if (fw::trim(details).isEmpty() || fw::startsWith(fw::trim(details), QStringLiteral("Error")))
        return out;
    const auto doc = web::WebVotingConfig::parse(fw::trim(details).toUtf8());
    const auto header = doc && doc->root() ? doc->root()->elementAt(0) : nullptr;
    if (!header)
        return out;
    for (const auto &course : header->elements()) {
        const QString name = fw::trim(course->attribute(QStringLiteral("CourseName")));
        if (!name.isEmpty() && fw::lower(name) != fw::lower(fw::trim(currentCourse)))
            out << name;
    }
    return out;
}

QStringList disableWebCourses(const QStringList &courses)
{
    QStringList failed;
    for (const QString &course : courses)
        if (!DeleteCourseOnServer(fw::trim(course), nullptr))
            failed << fw::trim(course);
    return failed;
}

QString notDisabledMessage(const QStringList &notDisabled)
{
    if (notDisabled.isEmpty())
        return {};
    return QStringLiteral("These courses could not be disabled on the Vottle GO server: ") + notDisabled.join(QStringLiteral(", "))
           + QLatin1Char('.');
}

} // namespace modGeneralFunctions
