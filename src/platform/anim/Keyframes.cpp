/*
 * Builds an AnimationCurve from separate time and value arrays, cut to the shorter of the two.
 */
#include "platform/anim/Keyframes.h"

#include <limits>

namespace cg {

AnimationCurve MakeCurve(std::span<const float> times, std::span<const float> values, KeyInterpolation mode) {
  AnimationCurve c;
  const size_t n = std::min(times.size(), values.size());
  c.keys.resize(n);
  // Equal times give slope 0 instead of a division by zero.
  auto slope = [&](size_t a, size_t b) {
    const float dt = times[b] - times[a];
    return dt > 0.f ? (values[b] - values[a]) / dt : 0.f;
  };
  for (size_t i = 0; i < n; ++i) {
    Keyframe& k = c.keys[i];
    k.time = times[i];
    k.value = values[i];
    if (n < 2) continue;
    switch (mode) {
      case KeyInterpolation::Step:
        k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
        break;
      case KeyInterpolation::Linear:
        // An end key has a neighbour on one side only, so it takes the slope of its single segment
        // for both tangents.
        k.inTangent = slope(i > 0 ? i - 1 : 0, i > 0 ? i : 1);
        k.outTangent = slope(i + 1 < n ? i : n - 2, i + 1 < n ? i + 1 : n - 1);
        break;
      case KeyInterpolation::Smooth:
        // For times 0, 1, 3 with values 0, 1, 6 the middle key gets (6 - 0) / 3 = 2.
        k.inTangent = k.outTangent = slope(i > 0 ? i - 1 : 0, i + 1 < n ? i + 1 : n - 1);
        break;
    }
  }
  return c;
}

}  // namespace cg
