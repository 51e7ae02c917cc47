// How the instructor program composes poll control's services: the base link, the capture,
// the bar's messages and menus, the settings, the web service, the question lists. main.cpp
// builds the program's poll control from this; tests build the same.
#pragma once

#include "instructor/polling/PollControl.h"

#include <QImage>

#include <functional>

class App;
class DaviderExtensions;

struct PollServicesParts
{
    App &app;
    DaviderExtensions *link = nullptr;      // none: no base link
    std::function<QImage()> captureScreen;  // the display the bar is on
    std::function<void()> quitProgram;
};

PollControl::Services composePollServices(const PollServicesParts &parts);

// A line on stderr ("Vottle: " first) and in the error log: what the program tells where no
// one may be there to read a box.
void reportOnStderrAndLog(const QString &text);

namespace session {
struct SessionContext;
}
// The session's warnings (a file not written): the framework's message dialog with the
// warning icon, titled "Vottle", over the command bar while it is shown.
void showSessionWarnings(session::SessionContext &context);
// From a termination signal on no one may be there to answer: the class end that follows
// still saves but asks nothing, and what it could not write, like every message the session
// and poll control would show, is reported on stderr and in the log (control may be none).
void endWithNoOneToAnswer(PollControl *control, session::SessionContext &context);

// The application shell's reader of question lists (its points check): the list loader.
void bindQuestionListReader(App &app);

class modDemographic;
class Voting;

// The demographic survey joined to poll control: the questions' titles and auto-advance time
// follow the list, the bar's opening reads the list, each question's viewer shows its text, a
// started poll is tied to the question asked, and a stop stores the answers (a question asked
// on its own is released once they are stored). The viewer is the program's question viewer.
void bindDemographicSurvey(PollControl &control, modDemographic &demographics, Voting &voting);
// A choice in the results chart's filter menu: the question asked on its own is released; a
// survey run keeps its place.
void releaseSurveyQuestion(PollControl &control);

// The self-paced test's start (`SelfPaced::Run`, called by the bar when it opens on a prepared
// test): the base's quiz command over the link, the polls in the current session, the bar's start.
void bindSelfPacedRun(App &app, DaviderExtensions *link, Voting &voting, PollControl &control);

class CourseRegistrations;
// The self-paced progress window: opened and closed by the bar and the end-of-test sheet, frozen
// when the bar closes (it then shows the start window when it closes), brought to the front by
// the start window.
void bindSelfPacedProgressWindow(App &app, Voting &voting, PollControl &control, CourseRegistrations &registrations);
