#pragma once
// The roll of a unit's body: bursts of swings from side to side (37.5 degrees each way) with a
// level pause between bursts, after a pattern of the content. Consecutive units take consecutive
// patterns and alternate the side of their first swing, so a wave does not roll in step.
// RotationObject is also the unit's visual centre (the death camera looks at it, thrown parts fly
// away from it).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <climits>
#include <vector>

namespace cg {

class PlaneRotation final : public Component {
 public:
  struct RotationPattern {
    float Time = 2.5f;        // seconds of one full swing
    std::vector<int> Count;   // swings of each burst, used in turn; empty: one endless burst
    float Pause = 1.f;        // seconds level between bursts

    static void Reflect(Reflector<RotationPattern>& r);
  };

  using Component::Component;

  static constexpr float AMPLITUDE = 37.5f;  // degrees
  // The first burst starts this long after the first frame, plus up to kStartDelaySpread.
  static constexpr float kStartDelay = 2.f;
  static constexpr float kStartDelaySpread = 1.5f;

  std::vector<RotationPattern> RotationPatterns;  // at least one (checked when read)
  Ref<Node> RotationObject;                       // the node that rolls
  float Amplitude = AMPLITUDE;                    // degrees each way; vehicles roll far less than planes

  void StartRotating();
  void StartRotation(float startDirection, float delay);
  int GetRotationCount();
  void RotationCycle(float direction);
  void AllRotationsComplete();
  // Kept for callers; the roll runs until the unit is deactivated.
  void StopRotation() {}

  bool IsRotating() const { return _isRotating; }
  const RotationPattern* Pattern() const {
    return _hasPattern && _patternIndex < RotationPatterns.size() ? &RotationPatterns[_patternIndex] : nullptr;
  }
  float StartDirection() const { return _startDirection; }
  // Roll starts over every unit of the process so far.
  static int StartCounter() { return _rotationStartCounter; }

  void Start() override;

  static void Reflect(Reflector<PlaneRotation>& r);

 private:
  void TweenTo(float angle, float seconds, float delay, float nextDirection, bool endOfBurst);
  // The pattern picked at the start, read where it is listed (a copy would allocate per unit).
  const RotationPattern& CurrentPattern() const;

  bool _isRotating = false;
  float _time = 2.5f;
  static inline int _rotationStartCounter = 0;
  size_t _patternIndex = 0;
  bool _hasPattern = false;
  int _count = 0;
  int _countIndex = 0;
  float _startDirection = 1.f;
};

// A pattern list may not be empty (the roll picks one by the start counter).
template <>
struct Codec<std::vector<PlaneRotation::RotationPattern>> {
  using Base = std::vector<PlaneRotation::RotationPattern>;
  static constexpr FieldKind kKind = FieldKind::List;
  static void Read(Base& v, const Json& j, ReadContext& ctx);
  static Json Write(const Base& v);
  static bool HasRefs() { return false; }
  static void Remap(Base&, const RefRemapper&) {}
};

}  // namespace cg
