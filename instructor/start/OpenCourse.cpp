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
    winWelcome::services().dropRoster = [&registrations] { leaveCourse(registrations); };
}

bool saveReadRegistrations(CourseRegistrations &registrations, const QString &goOn, const QString &goOnDoes)
{
    // A table never read holds nothing of this run's; one whose file could not be read is never
    // written over, and every window that changed it told so at its own save.
    RemoteTranslation &table = registrations.remotes();
    if (!table.isLoaded() || table.loadFailed())
        return true;
    for (;;) {
        const fw::IoStatus saved = registrations.saveRemotes();
        if (saved.ok())
            return true;
        LogFileUtils::LogError(saved.message());
        if (table.lastSaveConflicted()) {
            // Nothing is left to write: the table is now what the other program saved.
            DialogUtils::ShowMessage(QStringLiteral("Error saving remote information."), QStringLiteral("Vottle"),
                                     nullptr, saved.message());
            return true;
        }
        const QString explanation =
            saved.message()
            + QStringLiteral(".\n\nThe remotes registered since the last save are not saved. Free some room on the disk "
                             "(or make the SessionData folder writable) and click Retry, or click ")
            + goOn + QStringLiteral(" to ") + goOnDoes + QLatin1Char('.');
        if (DialogUtils::ShowMessageResultSingleButton(QStringLiteral("Error saving remote information."),
                                                       QStringLiteral("Vottle"), nullptr, explanation,
                                                       QStringLiteral("Retry"), 1, goOn)
            != 1)
            return false;
    }
}

void leaveCourse(CourseRegistrations &registrations)
{
    if (!saveReadRegistrations(registrations, QStringLiteral("Change Anyway"),
                               QStringLiteral("change course without saving them")))
        return;
    // Written just above (or never read): the save within writes nothing new.
    (void)registrations.changeCourse();
}

} // namespace OpenCourse
