#pragma once
// How the instructor program joins the registration windows (roll call, loans) to the rest:
// the command bar's "RollCall" and "Register" commands, the start window's loan button, the
// vote routing's roll call and "L" presses, the base link, the course's roster and
// registrations. main.cpp and the end-to-end tests call this once.
class CourseRegistrations;
class DaviderExtensions;
class PollControl;
class Voting;
struct WelcomeServices;

void bindRegistrationWindows(Voting &voting, PollControl &pollControl, CourseRegistrations &registrations,
                             DaviderExtensions *link, WelcomeServices &welcome);

// The program's close writes the course's registrations ("RemoteID.csv") before it ends. A
// write that fails is told, with the system's reason, while the program still runs: Retry (the
// default) writes again, "Quit Anyway" ends without them. With no one to answer (a termination
// signal) the failure goes to stderr and the log instead.
void saveRegistrationsAtClose(CourseRegistrations &registrations, bool noOneToAnswer);
