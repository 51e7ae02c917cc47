#pragma once
// Switches the shared dialogs, alert windows and themes to the instructor program's profile
// and hands the application object the services of this folder (help, error report, picture
// relocation). The program calls install() once at start-up, before its first window.
#include "common/ui/Resources.h"

class App;

namespace InstructorUI {

// The instructor theme profile: the built-in colour table and property-list tables.
ThemeProfile themeProfile();
void install(App &app);

} // namespace InstructorUI
