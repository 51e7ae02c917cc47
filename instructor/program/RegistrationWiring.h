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
