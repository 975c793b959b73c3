#pragma once
// The program's run after the command line was parsed.
#include "app/Options.h"

#include <optional>
#include <string>

namespace cg {

// Why these options ask for something this build cannot do yet (one line, no program name);
// nullopt when it can run them. Each later feature removes its line from here.
std::optional<std::string> UnavailableReason(const Options& options);

// Resolves the content and data folders, opens the log, seeds the generators and runs.
// Returns the exit status; the reason for a failure is printed to stderr as one line.
int RunGame(const Options& options);

}  // namespace cg
