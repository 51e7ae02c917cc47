#include "instructor/start/OpenCourse.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "instructor/app/App.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/InstructorContext.h"
#include "instructor/session/Lecture.h"
#include "instructor/start/winWelcome.h"

namespace OpenCourse {

CourseRegistrations::Environment registrationEnvironment(App &app, Voting &voting)
{
    return {[&app] { return app.RootFolder.isNull() ? QString() : app.RootFolder.path(); },
            [] { return Preferences::PrefsValue(QStringLiteral("CMS"), QStringLiteral("General")).toText(); },
            [] { return App::programFolder().child(QStringLiteral("Pontivo")).exists(); },
            [&voting](const QString &remote) {
                const instructor::Lecture *session = voting.CurrentSession(false);
                return session ? session->loanRemotes.studentFor(remote) : QString();
            },
            [](const QString &message, const QString &, const QString &explanation) {
                DialogUtils::MsgBox(explanation.isEmpty() ? message : message + QStringLiteral("\n\n") + explanation);
            }};
}

void follow(App &app, instructor::InstructorContext &context, CourseRegistrations &registrations)
{
    context.openCourse = [&app] { return app.RootFolder; };
    context.registration = &registrations;
    winDebugOptions::resetSessionFolders() = [&context] { instructor::Lecture::Reset(context); };
    winWelcome::services().dropRoster = [&registrations] {
        const fw::IoStatus saved = registrations.changeCourse();
        if (!saved.ok())
            LogFileUtils::LogError(saved.message());
    };
}

} // namespace OpenCourse
