#pragma once
// The desktop back end's tests draw for real: under the DISPLAY they were given, or else under a
// virtual X server (Xvfb) that this process starts for itself and stops at the end. Mesa's
// software renderer is asked for, so every machine draws the same pixels.
#include <string>

namespace cg::test {

// Empty when a display is there to draw on; otherwise why not (the tests then skip).
const std::string& DisplayProblem();

}  // namespace cg::test

// Skips the current test, with the reason, when there is no display to draw on.
#define CG_REQUIRE_DISPLAY()                                                                  \
  do {                                                                                       \
    if (!::cg::test::DisplayProblem().empty()) GTEST_SKIP() << ::cg::test::DisplayProblem(); \
  } while (0)
