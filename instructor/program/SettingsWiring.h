#pragma once
// How the instructor program joins the settings window ("My Settings") to the rest: the start
// window's My Settings, the command bar's "Settings" command (the bar closes itself; closing the
// settings window resumes the class through frmPrefsSessionStart and brings the bar back), and
// the base search when a changed frequency pair is applied from the bar. main.cpp and the
// end-to-end tests call this once.
#include <functional>

class PollControl;
class frmPrefs;
class Voting;
struct WelcomeServices;

void bindSettingsWindow(Voting &voting, PollControl &pollControl, WelcomeServices &welcome,
                        std::function<void()> showStartWindow);

// The settings window the command bar opened, while it is open (none otherwise).
frmPrefs *barSettingsWindowOpen();
