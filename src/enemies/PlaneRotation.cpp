/*
 * Rolls a node from side to side through a chain of tweens in which each completed tween starts
 * the next. StartRotating picks the pattern and first side from a counter shared by the whole
 * process. StartRotation swings out, RotationCycle swings across until the burst's count runs out
 * and then levels, and AllRotationsComplete opens the next burst on the opposite side after the
 * pause. The chain ends once the component or the rolling node is gone.
 */
#include "enemies/PlaneRotation.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

namespace cg {

void PlaneRotation::RotationPattern::Reflect(Reflector<RotationPattern>& r) {
  r.Field("Time", &RotationPattern::Time).Range(0, 1e4).Doc("seconds of one full swing");
  r.Field("Count", &RotationPattern::Count).Range(1, 1e6).Doc("swings of each burst, in turn; empty: endless");
  r.Field("Pause", &RotationPattern::Pause).Range(0, 1e4).Doc("seconds level between bursts");
}

// Both error paths return before v is touched, so a rejected list leaves the earlier value in
// place.
void Codec<std::vector<PlaneRotation::RotationPattern>>::Read(Base& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Error("expected a list of roll patterns, got " + detail::Describe(j));
    return;
  }
  if (j.empty()) {
    ctx.Error("a unit rolls after one of its patterns: give at least one");
    return;
  }
  v.assign(j.size(), {});
  for (size_t i = 0; i < j.size(); ++i) {
    auto scope = ctx.Index(i);
    TypeInfoOf<PlaneRotation::RotationPattern>().ReadObject(&v[i], j[i], ctx, "RotationPattern");
  }
}

Json Codec<std::vector<PlaneRotation::RotationPattern>>::Write(const Base& v) {
  Json a = Json::array();
  for (const auto& p : v) a.push_back(TypeInfoOf<PlaneRotation::RotationPattern>().WriteObject(&p));
  return a;
}

void PlaneRotation::Start() { StartRotating(); }

void PlaneRotation::StartRotating() {
  if (_isRotating) return;
  Node* object = RotationObject.Get();
  if (!object || RotationPatterns.empty()) {
    Log::Warningf("enemy '{}': PlaneRotation needs a RotationObject and at least one pattern; the unit does not roll",
                  GetNode().Name());
    return;
  }
  _isRotating = true;
  // Must come before the first roll tween is made, or it would kill that one too.
  GetRuntime().Tweens().KillAll(object);
  // With 3 patterns, starts 0, 1, 2, 3 take patterns 0, 1, 2, 0 and first sides +, -, +, -.
  const int c = _rotationStartCounter++;
  _patternIndex = static_cast<size_t>(c) % RotationPatterns.size();
  _hasPattern = true;
  _startDirection = c % 2 == 0 ? 1.f : -1.f;
  _time = CurrentPattern().Time;
  StartRotation(_startDirection, kStartDelay + Random::Range(0.f, kStartDelaySpread));
}

void PlaneRotation::StartRotation(float startDirection, float delay) {
  // The swing out and the final levelling are half swings and together make one of the count.
  // Count 3 with Time 2.5 gives 1.25 s out, two full swings of 2.5 s and 1.25 s back to level.
  _count = GetRotationCount() - 1;
  TweenTo(startDirection * Amplitude, _time * 0.5f, delay, -startDirection, false);
}

const PlaneRotation::RotationPattern& PlaneRotation::CurrentPattern() const {
  // Static, so the returned reference stays valid when no pattern is picked or the list has become
  // shorter.
  static const RotationPattern kNone{};
  const RotationPattern* p = Pattern();
  return p ? *p : kNone;
}

int PlaneRotation::GetRotationCount() {
  const auto& counts = CurrentPattern().Count;
  if (counts.empty()) return INT_MAX;
  // The index runs on across bursts: counts 2 and 4 give bursts of 2, 4, 2, 4.
  const int n = counts[static_cast<size_t>(_countIndex) % counts.size()];
  ++_countIndex;
  return n;
}

void PlaneRotation::RotationCycle(float direction) {
  if (!_isRotating) return;
  if (_count <= 0) {
    TweenTo(0.f, _time * 0.5f, 0.f, 0.f, true);
    return;
  }
  --_count;
  TweenTo(direction * Amplitude, _time, 0.f, -direction, false);
}

void PlaneRotation::AllRotationsComplete() {
  _startDirection = -_startDirection;
  StartRotation(_startDirection, CurrentPattern().Pause);
}

void PlaneRotation::TweenTo(float angle, float seconds, float delay, float nextDirection, bool endOfBurst) {
  Node* object = RotationObject.Get();
  if (!object) return;
  GetRuntime()
      .Tweens()
      .RotateLocal(object, glm::vec3(0.f, 0.f, angle), seconds)
      .SetEase(Ease::Linear)
      .SetDelay(delay)
      .OnComplete([self = Handle<PlaneRotation>(this), nextDirection, endOfBurst] {
        // The tween may outlive the component, hence a handle that is resolved only now.
        PlaneRotation* roll = self.Get();
        if (!roll) return;
        if (endOfBurst) roll->AllRotationsComplete();
        else roll->RotationCycle(nextDirection);
      });
}

void PlaneRotation::Reflect(Reflector<PlaneRotation>& r) {
  r.Field("RotationPatterns", &PlaneRotation::RotationPatterns).Required().Doc("roll patterns, at least one");
  r.Field("RotationObject", &PlaneRotation::RotationObject).Required().Doc("the node that rolls; the unit's centre");
  r.Field("Amplitude", &PlaneRotation::Amplitude).Range(0, 90).Doc("roll angle each way, degrees");
}

}  // namespace cg
