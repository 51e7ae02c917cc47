#pragma once
// A course folder in a temporary place and an instructor context over it, with settings and
// registrations held in memory, for the session record tests (the shared course fixture of
// the session tests, with the instructor program's profile and a clock of its own).
#include "instructor/session/InstructorContext.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"

#include <memory>

namespace lecturetest {

using sessiontest::MemoryRegistration;

// A local date and time in seconds since 1904, as the clock counts them.
inline double at(int year, int month, int day, int hour, int minute)
{
    return fw::Date(year, month, day, hour, minute, 0).totalSeconds();
}

class LectureFixture : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    LectureFixture()
        : clock(fw::VirtualClock::defaultStartMicroseconds, at(2011, 3, 15, 10, 30))
    {
        context.keepsBackupCopy = true;
        context.currentSession = [this](bool) { return current; };
    }

    // A new session made current.
    instructor::Lecture &newSession(const QString &id = QStringLiteral("L1103151030"))
    {
        owned = std::make_unique<instructor::Lecture>(context, id);
        current = owned.get();
        return *owned;
    }
    // The session read back from its file under the ID.
    std::unique_ptr<instructor::Lecture> reread(const QString &id = QStringLiteral("L1103151030"))
    {
        return std::make_unique<instructor::Lecture>(context, id);
    }

    // A new poll of the session, asked from start to stop.
    static instructor::PollData *askedPoll(instructor::Lecture &lecture, const QString &name, const fw::Date &start,
                                           const fw::Date &stop)
    {
        instructor::PollData *p = lecture.newPoll(name, QString());
        p->StartDate = start;
        p->StopDate = stop;
        return p;
    }
    // The same for a typed question with one accepted answer worth the points.
    static instructor::PollData *typedPoll(instructor::Lecture &lecture, const QString &name, const QString &answer,
                                           double points, const fw::Date &start, const fw::Date &stop)
    {
        instructor::PollData *p = askedPoll(lecture, name, start, stop);
        p->CorrectAnswersV2 = {answer};
        p->CorrectAnswersV2Points = {points};
        return p;
    }

    fw::ScopedVirtualClock clock;
    std::unique_ptr<instructor::Lecture> owned;
    instructor::Lecture *current = nullptr;
};

} // namespace lecturetest
