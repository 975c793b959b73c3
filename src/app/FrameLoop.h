#pragma once
// The program's frame loop, shared by the headless runner and (later) the window.
#include <cstdint>
#include <functional>
#include <optional>

namespace cg {

class Runtime;

struct FrameLoopSettings {
  double frameRate = 30.0;  // frames per second the game asks for; must be positive
  // Stop after this many frames; empty: until shouldStop says so.
  std::optional<uint64_t> frames;
  // Paced: sleep to hold the frame rate and feed the runtime the real time that passed.
  // Unpaced: every frame counts exactly 1/frameRate seconds and nothing sleeps, so a run is as fast
  // as the machine and its result does not depend on the machine's speed.
  bool paced = false;
  // Paced only: asked after every frame for the rate the content wants now (0 or less keeps
  // frameRate), so a scene that sets its own target frame rate is followed.
  std::function<double()> targetFrameRate;
};

// Runs frames of the runtime until the frame count is reached or shouldStop (checked before each
// frame; may be empty) returns true. Returns the number of frames run.
uint64_t RunFrameLoop(Runtime& runtime, const FrameLoopSettings& settings, const std::function<bool()>& shouldStop);

}  // namespace cg
