#pragma once
// The handle game code keeps to a running tween or delayed call. It is a small value (engine,
// slot, generation): copy it freely. Once the tween has ended (completed, killed, or its target
// destroyed) every operation on the handle does nothing, even after its runtime is gone.
#include "platform/core/InlineFunction.h"
#include "platform/tween/Ease.h"

#include <cstdint>

namespace cg {

class TweenEngine;
struct AnimationCurve;

enum class LoopType : uint8_t {
  Restart,      // every loop plays from the start value to the end value
  Yoyo,         // odd loops play backwards
  Incremental,  // every loop continues from where the last one ended by the same change
};

// How a rotation tween reaches its Euler target.
enum class RotateMode : uint8_t {
  Fast,           // the shortest way, as a quaternion; turns beyond 360 degrees are folded away
  FastBeyond360,  // the Euler angles are interpolated as numbers: (0, 720, 0) is two full turns
  LocalAxisAdd,   // the value is an amount turned about the node's own axes from where it starts
  WorldAxisAdd,   // the value is an amount turned about the world axes from where it starts
};

// The axes a move or scale tween drives; the others are left to whoever else moves the node.
enum class AxisMask : uint8_t {
  X = 1, Y = 2, Z = 4,
  XY = 3, XZ = 5, YZ = 6, XYZ = 7,
};

class Tween {
 public:
  using Callback = InlineFunction<void()>;

  Tween() = default;

  // Setters return the handle for chaining. They are meant for the frame the tween is made in:
  // start values (and SetRelative) are read when the tween starts, after its delay.
  Tween& SetEase(Ease ease);
  // A custom curve, copied into the tween. Its keys are mapped onto the tween's duration (first
  // key time = start, last key time = end) and its values are the eased fraction (0 = the start
  // value, 1 = the end value). An empty curve is logged and ignored.
  Tween& SetEase(const AnimationCurve& curve);
  // Seconds (on the tween's clock) before it starts; negative counts as 0. Ignored, with a
  // warning, once the tween has started.
  Tween& SetDelay(float seconds);
  // count: total plays, -1 (or any negative) for endless; 0 counts as 1. An endless tween never
  // completes on its own.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value. Additive (By) tweens are always relative.
  Tween& SetRelative(bool relative = true);
  // Real time ignores the time scale (a pause); game time is the default. Progress made so far
  // is kept when the clock is switched.
  Tween& SetRealTime(bool realTime = true);
  // Runs once, after the final value has been applied; not when the tween is killed or its target
  // is destroyed. Replaces an earlier callback. The callable must fit an InlineFunction.
  Tween& OnComplete(Callback callback);

  // Ends the tween. With complete, it first jumps to its end value and calls OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end value, calls OnComplete, ends. An endless tween ends at the end of its
  // current loop.
  void Complete();
  // True from creation (delay included) until the tween ends.
  bool IsActive() const;

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenEngine;
  Tween(uint32_t engine, uint32_t index, uint32_t generation)
      : _engine(engine), _index(index), _generation(generation) {}
  TweenEngine* Engine() const;

  uint32_t _engine = 0;  // the engine's serial; 0 for a handle that never held a tween
  uint32_t _index = 0;
  uint32_t _generation = 0;
};

}  // namespace cg
