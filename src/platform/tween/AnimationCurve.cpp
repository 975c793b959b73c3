/*
 * Evaluates a keyframed curve by finding the two keys around a time and blending their values and
 * tangents with the cubic Hermite basis. The search is binary, so keys must be in time order
 * first, which SortKeys provides. Linear and EaseInOut build two-key curves that differ only in
 * their tangents.
 */
#include "platform/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace cg {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.f;
  if (!(time > keys.front().time)) return keys.front().value;  // NaN lands here too
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly after time; the segment is [next - 1, next].
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  // The range checks above keep next off both begin and end. Among keys sharing a time, a is the
  // last one.
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float dt = b.time - a.time;
  if (dt <= 0.f) return b.value;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (time - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are slopes per unit of time, so dt rescales them to s. With flat tangents from 0 to
  // 1, s = 0.25 gives h01 = 0.15625.
  const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
  const float h10 = s3 - 2.f * s2 + s;
  const float h01 = -2.f * s3 + 3.f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void AnimationCurve::SortKeys() {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& x, const Keyframe& y) { return x.time < y.time; });
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  const float dt = timeEnd - timeStart;
  const float slope = dt != 0.f ? (valueEnd - valueStart) / dt : 0.f;
  return AnimationCurve{{{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve{{{timeStart, valueStart, 0.f, 0.f}, {timeEnd, valueEnd, 0.f, 0.f}}};
}

}  // namespace cg
