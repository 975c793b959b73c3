#pragma once
// Keys as content writes them, turned into the engine's keyframed curves (AnimationCurve, cubic
// Hermite segments) by choosing tangents: Step holds each key until the next, Linear runs
// straight between keys, Smooth passes through them with Catmull-Rom slopes.
#include "platform/tween/AnimationCurve.h"

#include <glm/glm.hpp>

#include <span>
#include <vector>

namespace cg {

enum class KeyInterpolation { Step, Linear, Smooth };

// A key of a vector-valued track (animation clips).
struct Vec3Key {
  float time = 0.f;  // seconds
  glm::vec3 value{0.f};
  template <class R>
  static void Reflect(R& r) {
    r.Field("time", &Vec3Key::time);
    r.Field("value", &Vec3Key::value);
  }
  bool operator==(const Vec3Key&) const = default;
};

// A key of a scalar curve over 0..1 (a particle's life).
struct CurveKey {
  float time = 0.f;
  float value = 1.f;
  template <class R>
  static void Reflect(R& r) {
    r.Field("time", &CurveKey::time).Range(0.0, 1.0);
    r.Field("value", &CurveKey::value);
  }
  bool operator==(const CurveKey&) const = default;
};

// The curve through (times[i], values[i]) with tangents for the interpolation. The keys must be
// sorted by time; equal times make a jump.
AnimationCurve MakeCurve(std::span<const float> times, std::span<const float> values, KeyInterpolation mode);

// Piecewise linear through keys sorted by time, holding the end values outside them; `fallback`
// without keys. Cheaper than a curve, for per-particle use.
inline float SampleLinear(std::span<const CurveKey> keys, float t, float fallback) {
  if (keys.empty()) return fallback;
  if (!(t > keys.front().time)) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const CurveKey& a = keys[i - 1];
      const CurveKey& b = keys[i];
      const float span = b.time - a.time;
      return span > 0.f ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
    }
  }
  return keys.back().value;
}

}  // namespace cg
