#pragma once
// The sample course a first run receives, so that the grade grid has something to show: a
// roster of eight students, "RemoteID.csv" registering seven of them (and one remote that
// stays unregistered), the course settings, and four class sessions written with the
// session model.
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

namespace gradebook::SampleCourse {

inline constexpr const char *courseName = "Sample Course";

// Writes the sample course into "Classes" unless the folder holds a course already. True
// when it wrote it.
bool createIfNoCourse(const fw::FolderItem &classes);

// Writes the sample course folder (which must not exist).
fw::IoStatus write(const fw::FolderItem &course);

} // namespace gradebook::SampleCourse
