/*
 * Looks up course settings, anonymous-polling flags and the student behind a voting remote for the
 * session and poll code. The settings getters go through settingTrimmed, so a value of blanks
 * counts as empty and gives the default.
 */
#include "instructor/session/InstructorContext.h"

#include "instructor/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace instructor {

bool InstructorContext::anonymousFlag(int question) const
{
    return question >= 0 && question < kAnonymousFlags && arrAnonymousPolling[size_t(question)];
}

void InstructorContext::setAnonymousFlag(int question, bool flag)
{
    // Checked before the cast, because a negative index would turn into a huge size_t.
    if (question >= 0 && question < kAnonymousFlags)
        arrAnonymousPolling[size_t(question)] = flag;
}

QString InstructorContext::settingTrimmed(const QString &key) const
{
    return fw::trim(settingText(key, QString()));
}

QString InstructorContext::studentOfVoter(const QString &remote) const
{
    const QString registered = registration ? fw::trim(registration->studentForRemote(remote)) : QString();
    // A registration wins over a loan, which is looked up only when the remote has none.
    if (!registered.isEmpty() || !currentSession)
        return registered;
    const Lecture *session = currentSession(false);
    return session ? fw::trim(session->loanRemotes.studentFor(remote)) : QString();
}

namespace {

int significantSetting(const InstructorContext &context, const QString &key, int newCourseDefault)
{
    const QString text = context.settingTrimmed(key);
    // Only an empty text takes the default; a stored "0" stays 0, which the display code turns
    // into a limit of one character.
    if (text.isEmpty())
        return newCourseDefault;
    return fw::toInt32(fw::val(text));
}

} // namespace

int InstructorContext::alphaSig() const
{
    return significantSetting(*this, QStringLiteral("AlphaSig"), 15);
}

int InstructorContext::numSig() const
{
    return significantSetting(*this, QStringLiteral("NumSig"), 7);
}

} // namespace instructor
