#pragma once
// How the instructor program asks the teacher about a course's event scripts: the question
// (an alert naming the course, every event that runs a script and the kinds of outside call
// their sources make, with "Run Scripts" and "Don't Run"), where a "Run Scripts" is kept
// across runs (the user's configuration folder, "Vottle/ScriptConsent.csv"; the note that it
// could not be cleared of an answer taken back, in the user's runtime folder) and which check
// a running script's outside calls go through. main.cpp and the wiring tests call these.
#include "instructor/scripting/EventScripts.h"

#include <functional>

namespace instructor {
class ScriptContexts;
}

// Sets courseName, askConsent, consentFile and consentWithdrawn.
void bindScriptConsent(instructor::EventScripts::Services &services);
// A script's keys, votes, shell commands and web requests need the teacher's consent to the
// course's scripts as they are now.
void bindScriptOutsideCalls(instructor::ScriptContexts &contexts, instructor::EventScripts &scripts);
// A script's message box, with "OK" (Return, Escape) and "Stop Scripts", which stops the
// course's scripts as they are now: a script that keeps raising boxes never holds the teacher.
void bindScriptMessages(instructor::ScriptContexts &contexts, instructor::EventScripts &scripts);
// Ctrl+C, `kill` and the desktop session's end quit the program through `quit`, the runs of the
// course's scripts under way ended first and none started after: the program goes at once
// instead of at a script's limit, and a command a script waits for is killed as its run ends.
void quitOnSignalsEndingScripts(instructor::EventScripts &scripts, std::function<void()> quit);
