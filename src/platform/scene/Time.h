#pragma once
// The clocks of a runtime. Game time is scaled and stops at time scale 0 (the pause); real time
// ignores the scale. Inside a fixed step, DeltaTime() and GameTime() answer for the step.
#include <cstdint>

namespace cg {

struct TimeSettings {
  double fixedDeltaTime = 0.02;   // seconds per physics step
  double maximumDeltaTime = 1.0 / 3.0;  // a longer frame is counted as this long (caps fixed steps)
};

class Time {
 public:
  double GameTime() const { return _inFixedStep ? _fixedTime : _time; }
  float DeltaTime() const { return static_cast<float>(_inFixedStep ? _fixedDeltaTime : _deltaTime); }
  double RealTime() const { return _realTime; }
  float RealDeltaTime() const { return static_cast<float>(_realDeltaTime); }
  double FixedTime() const { return _fixedTime; }
  float FixedDeltaTime() const { return static_cast<float>(_fixedDeltaTime); }
  float TimeScale() const { return _timeScale; }
  uint64_t FrameCount() const { return _frameCount; }
  uint64_t FixedStepCount() const { return _fixedStepCount; }
  bool InFixedStep() const { return _inFixedStep; }
  double MaximumDeltaTime() const { return _maximumDeltaTime; }

  // Negative scales are treated as 0.
  void SetTimeScale(float s) { _timeScale = s < 0.f ? 0.f : s; }
  void SetFixedDeltaTime(double dt) {
    if (dt > 0.0) _fixedDeltaTime = dt;
  }

 private:
  friend class Runtime;
  double _time = 0, _deltaTime = 0, _realTime = 0, _realDeltaTime = 0;
  double _fixedTime = 0, _fixedDeltaTime = 0.02, _accumulator = 0, _maximumDeltaTime = 1.0 / 3.0;
  float _timeScale = 1.f;
  uint64_t _frameCount = 0, _fixedStepCount = 0;
  bool _inFixedStep = false;
};

}  // namespace cg
