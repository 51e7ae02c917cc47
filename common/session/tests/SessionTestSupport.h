#pragma once
// The gradebook's session tests: a course folder in a temporary place and a session context
// over it, with settings and registrations held in memory (see CourseFixture.h).
#include "CourseFixture.h"

#include "common/session/Lecture.h"
#include "common/session/SessionContext.h"

#include <array>

namespace sessiontest {

using CourseFixture = CourseFixtureOf<session::SessionContext>;

} // namespace sessiontest
