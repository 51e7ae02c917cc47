#pragma once
// The sample course a first run receives, so that the grade grid has something to show: a
// roster of eight students, "RemoteID.csv" registering seven of them (and one remote that
// stays unregistered), the course settings, and four class sessions written with the
// session model.
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

namespace gradebook::SampleCourse {

inline constexpr const char *courseName = "Sample Course";

struct Outcome
{
    bool made = false;   // the course was written now
    fw::IoStatus status; // why it could not be, when it could not
    explicit operator bool() const { return made; }
};

// Writes the sample course into "Classes" unless the chooser lists a course there already.
// It is made whole in a hidden scratch folder beside it, and given its name once complete,
// so that it is there whole or not at all; when it could not be made, the teacher is told
// why (as a message of the program) and a later start with still no course makes it.
Outcome createIfNoCourse(const fw::FolderItem &classes);

// Writes the sample course's files into the folder (which must not exist).
fw::IoStatus write(const fw::FolderItem &course);

} // namespace gradebook::SampleCourse
