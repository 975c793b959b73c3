// The cloudgunner executable: the command line, then the run. Everything testable lives in cg_app.
#include "app/Game.h"
#include "app/Options.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

namespace {

// Newlines become spaces, so a failure takes one line on stderr even when the exception text has
// several.
int Fail(std::string what) {
  std::replace(what.begin(), what.end(), '\n', ' ');
  std::cerr << "cloudgunner: " << what << '\n';
  return cg::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const cg::ParseResult parsed = cg::ParseOptions(argc, argv);
    // Without options there is nothing to run: the message goes to stdout when the exit code is
    // success, otherwise to stderr, and gets a closing newline if it lacks one.
    if (!parsed.options) {
      (parsed.exitCode == cg::kExitSuccess ? std::cout : std::cerr) << parsed.message
          << (parsed.message.ends_with('\n') ? "" : "\n");
      return parsed.exitCode;
    }
    return cg::RunGame(*parsed.options);
  } catch (const std::exception& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("unknown exception");
  }
}
