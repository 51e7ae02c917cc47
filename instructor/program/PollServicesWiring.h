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

// The application shell's reader of question lists (its points check): the list loader.
void bindQuestionListReader(App &app);
