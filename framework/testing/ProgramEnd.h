#pragma once
// Ends a test program the way a program's main ends: its work leaves windows as they are, the
// application object ends, then the process's statics. A test registers an end by name (at
// namespace scope) and asks for it: the test executable runs again with only that end, which
// leaves the shared main's QApplication to end and main to return, and the test reads how that
// process ended.
//
//     const bool reportOpen = fw::testing::registerProgramEnd("report open", [] { ... });
//     EXPECT_EQ(fw::testing::endProgram("report open"), "exit 0");
#include <functional>
#include <string>

namespace fw::testing {

// Registers what a run does before its end; answers true (for a namespace-scope constant).
bool registerProgramEnd(const std::string &name, std::function<void()> work);
// Runs the test executable again for the registered end: "exit <status>", "signal <number>",
// "timeout" (after 60 s) or "not started".
std::string endProgram(const std::string &name);

namespace detail {
// For the shared main, once its QApplication is made: whether the environment asks for an end
// (else the tests run), and running it, which answers main's status.
bool programEndAsked();
int runAskedProgramEnd();
} // namespace detail

} // namespace fw::testing
