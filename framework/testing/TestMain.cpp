// Test entry point shared by every test executable: an offscreen application object (the
// programs' own, fw::ui::Application, so that windows' calls in progress count), so that
// tests of windows, timers and the event loop run headless, and per-user folders of the
// process's own (runtime, state, data, config, cache), removed when it ends.
#include "framework/testing/PrivatePlaces.h"
#include "framework/testing/ProgramEnd.h"

#include "framework/ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const fw::testing::PrivatePlaces places;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    fw::ui::Application app(argc, argv);
    // A program's end asked for by a test (ProgramEnd.h): what it leaves ends with main.
    if (fw::testing::detail::programEndAsked())
        return fw::testing::detail::runAskedProgramEnd();
    return RUN_ALL_TESTS();
}
