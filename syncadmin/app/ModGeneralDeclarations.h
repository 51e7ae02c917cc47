// The set-up wizard's shared state: what the welcome page hands to the details pages, what
// Finish hands to the credential check and the registration, and the wizard's own paths of
// the course systems' checks. The sync program has a module of the same name with other
// values; the two are not shared.
#pragma once

#include <QString>

namespace pontivoadmin {

struct ModGeneralDeclarations
{
    QString gCmsType;                   // the chosen row's type code ("BB91", "Canvas", "D2L", ...)
    QString gCmsDescription;            // the chosen row's text, trimmed
    QString strSSOKey;                  // Finish: the shared key, trimmed
    QString canvas_AuthenticationToken; // Finish: the Canvas token, trimmed
    bool canvasUniversalToken = false;  // Finish: the token is to be every instructor's
    QString strCMSError;                // the credential check's reason for a refusal

    const QString bbRestAuth_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/getVerifyKey.jsp");
    const QString bbRestVerifyUserCred_EndPoint = QStringLiteral("webapps/mac-Vottle-bb_bb60/rest/getVerifyUser.jsp");
    const QString canvas_getCourseList_EndPoint = QStringLiteral("api/v1/courses");
    // Canvas reads the enrolment type from the query only (as a header it is ignored).
    const QString canvas_teacherCourses_Query = QStringLiteral("?enrollment_type=teacher");

    // The wizard's trace hook: writes nothing, anywhere.
    static void writeToLogFile(const QString &) {}
};

} // namespace pontivoadmin
