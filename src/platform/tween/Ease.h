#pragma once
// The standard easing curves. The formulas come from the tweeny library (Penner's set); this file
// only names them for content and pins their end points.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cg {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The eased fraction for a linear fraction t. t is clamped to [0, 1]; every curve gives exactly 0
// at 0 and 1 at 1 (Back and Elastic leave [0, 1] in between).
float EvaluateEase(Ease ease, float t);

// The name content uses for an ease ("OutQuad"), and back. Unknown names give nullopt; the content
// reader reports them.
std::string_view EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace cg
