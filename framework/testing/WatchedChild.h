#pragma once
// Runs a piece of a test in a forked child watched from the test, so that a case that hangs
// (a script past its limits, a call that never returns) fails alone instead of stopping the
// suite.
#include <functional>
#include <string>

namespace fw::testing {

struct ChildResult {
    bool finished = false;
    std::string output;
};

// Runs work in a forked child and gives the text it returned, or finished = false when the
// child was still running after the watchdog's seconds (it is killed then).
ChildResult inWatchedChild(const std::function<std::string()> &work, int seconds);

} // namespace fw::testing
