#pragma once
// A keyframed curve: the custom easing of tweens, and later the tracks of animation clips. It is a
// plain struct of keys so that content can describe one directly.
#include <vector>

namespace cg {

struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;   // slope (value per unit of time) arriving at the key
  float outTangent = 0.f;  // slope leaving the key
};

// Cubic Hermite segments between keys sorted by time (SortKeys puts content in order). Outside
// the keys the curve holds the first or last value. An infinite tangent on either side of a
// segment makes it a step that holds the earlier key's value until the next key.
struct AnimationCurve {
  std::vector<Keyframe> keys;

  // 0 for a curve without keys.
  float Evaluate(float time) const;
  bool Empty() const { return keys.empty(); }
  float StartTime() const { return keys.empty() ? 0.f : keys.front().time; }
  float EndTime() const { return keys.empty() ? 0.f : keys.back().time; }
  // Stable sort by time; Evaluate assumes the keys are in order.
  void SortKeys();

  // A straight line between two keys.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat at both keys: slow start, slow end.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
};

}  // namespace cg
