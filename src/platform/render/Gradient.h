#pragma once
// A colour gradient over 0..1 (a particle's life, a line's length): colour keys interpolated
// linearly in RGBA. No keys means white.
#include "platform/core/Color.h"

#include <vector>

namespace cg {

struct GradientKey {
  float time = 0.f;  // 0..1
  Color color;
  template <class R>
  static void Reflect(R& r) {
    r.Field("time", &GradientKey::time).Range(0.0, 1.0);
    r.Field("color", &GradientKey::color);
  }
  bool operator==(const GradientKey&) const = default;
};

struct ColorGradient {
  std::vector<GradientKey> keys;  // sorted by time

  Color Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
      if (t <= keys[i].time) {
        const GradientKey& a = keys[i - 1];
        const GradientKey& b = keys[i];
        const float span = b.time - a.time;
        return span > 0.f ? Lerp(a.color, b.color, (t - a.time) / span) : b.color;
      }
    }
    return keys.back().color;
  }

  template <class R>
  static void Reflect(R& r) {
    r.Field("keys", &ColorGradient::keys);
  }
  bool operator==(const ColorGradient&) const = default;
};

}  // namespace cg
