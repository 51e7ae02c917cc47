/*
 * Passes calls from gradebook code on to the shell's hooks, the roster and the registration table,
 * so callers need no null tests of their own. A forwarding method tests its hook at the moment of
 * the call, so hooks may be installed or replaced at any time. Name lookups go through the roster
 * pointer and remote lookups through the session's registration table; either gives an empty
 * answer while its source is absent.
 */
#include "gradebook/course/GradebookContext.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace gradebook {

ReportFormatter ReportFormatter::framework(const QString &version)
{
    ReportFormatter f;
    f.shortDate = [](const fw::Date &d) { return d.shortDate(); };
    f.longTime = [](const fw::Date &d) { return d.longTime(); };
    f.number = [](double v) { return fw::str(v); };
    f.version = version;
    return f;
}

QString GradebookContext::courseName() const
{
    return session.settingText(QStringLiteral("CourseName"), QStringLiteral("MyCourse"));
}

void GradebookContext::yield() const
{
    if (ui.yield)
        ui.yield();
}
void GradebookContext::progressText(const QString &task, const QString &percent) const
{
    if (ui.progressText)
        ui.progressText(task, percent);
}
void GradebookContext::progressValue(const QString &task, double value, double maximum) const
{
    if (ui.progressValue)
        ui.progressValue(task, value, maximum);
}
void GradebookContext::progressShow() const
{
    if (ui.progressShow)
        ui.progressShow();
}
void GradebookContext::progressHide() const
{
    if (ui.progressHide)
        ui.progressHide();
}
void GradebookContext::progressClose() const
{
    if (ui.progressClose)
        ui.progressClose();
}
void GradebookContext::showMessage(const QString &message, const QString &title, const QString &explanation) const
{
    if (ui.showMessage)
        ui.showMessage(message, title, explanation);
}
void GradebookContext::showWriteFailure(const fw::IoStatus &status, const QString &fileName) const
{
    // Trimming lets a blank reason fall back to the fixed sentence; other text gets a closing full
    // stop, so "Disk full" is shown as "Disk full.".
    const QString reason = fw::trim(status.message());
    // replace() edits in place, so it works on a copy of writeException: the placeholder must
    // survive for the next failure.
    showMessage(reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason + QLatin1Char('.'),
                QStringLiteral("Scorva"), QString(writeException).replace(QLatin1String("[filename]"), fileName));
}

void GradebookContext::msgBox(const QString &text) const
{
    if (ui.msgBox)
        ui.msgBox(text);
}

QStringList GradebookContext::rosterStudentIDs() const
{
    return roster ? roster->studentIDs() : QStringList();
}
QString GradebookContext::studentName(const QString &id) const
{
    return roster ? roster->studentName(id) : QString();
}
QString GradebookContext::studentFirstName(const QString &id) const
{
    return roster ? roster->studentFirstName(id) : QString();
}
QString GradebookContext::studentLastName(const QString &id) const
{
    return roster ? roster->studentLastName(id) : QString();
}
QString GradebookContext::studentForRemote(const QString &remote) const
{
    return session.registration ? session.registration->studentForRemote(remote) : QString();
}
QStringList GradebookContext::remotesForStudent(const QString &student) const
{
    return session.registration ? session.registration->remotesForStudent(student) : QStringList();
}
QString GradebookContext::remoteForStudent(const QString &student) const
{
    // A student may have several remotes; the first in the table's order is taken. The emptiness
    // test is needed because first() requires a non-empty list.
    const QStringList remotes = remotesForStudent(student);
    return remotes.isEmpty() ? QString() : remotes.first();
}

} // namespace gradebook
