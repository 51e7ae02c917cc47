#pragma once
// The course that is open, and everything that works on it. The course chooser sets
// App::RootFolder (on every selection of a course row and on the choice) and the course name;
// nothing else keeps a copy of the course folder of its own: the session records ask the
// application for it at every use, the folders they found and the registrations they read
// belong to the course they were found in and are dropped (the registrations after a save
// into that course) as soon as another course is open, and the settings store reloads when
// the course's "Config.csv" is another file. So a course change through any road (Change
// Course, Choose Course, New Course, a rename) files what follows into the new course.
#include "instructor/polling/CourseRegistrations.h"

class App;
class Voting;
namespace instructor {
struct InstructorContext;
}

namespace OpenCourse {

// The registrations' view of the program: the open course's folder and "CMS" setting, the
// sync program beside this one, the current session's loans, messages in a plain dialog.
CourseRegistrations::Environment registrationEnvironment(App &app, Voting &voting);

// Joins the program's holders of the course to the application's open course: the session
// context reads App::RootFolder, the chooser drops the session folders found, and the start
// window's course change saves and forgets the registrations of the course left (leaveCourse).
void follow(App &app, instructor::InstructorContext &context, CourseRegistrations &registrations);

// Writes the registrations this run read into the open course's "RemoteID.csv" (a table never
// read, or whose file could not be read, is left alone). While the write fails, the teacher is
// told "Error saving remote information." with the system's reason and clicks Retry (the
// default) or goOn, the button that goes on without them ("Quit Anyway"; goOnDoes: "quit
// without them"). Answers whether nothing is left unsaved; a save that met another program's
// change of the same registrations is told as it is and leaves the table as the file has it.
bool saveReadRegistrations(CourseRegistrations &registrations, const QString &goOn, const QString &goOnDoes);

// The start window's course change: the registrations of the course left are saved as above
// and then forgotten with its roster. Registrations the teacher goes on without are kept, not
// forgotten: the same course chosen again still has them (and saves them later), another one
// saves them into their own course at its first use.
void leaveCourse(CourseRegistrations &registrations);

} // namespace OpenCourse
