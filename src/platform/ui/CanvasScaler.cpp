/*
 * Works out a canvas's scale from the screen size and the scaler's settings. ComputeScale only
 * calculates; Canvas::Fit applies the result, and OnEnable triggers such a fit.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace cg {

float CanvasScaler::ComputeScale(glm::vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
  // Both sizes must be positive, as they feed the divisions and logarithms below.
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) {
    if (!_reported) {
      Log::Errorf("CanvasScaler on '{}': reference resolution {}x{} must be positive; using scale 1",
                  GetNode().Name(), referenceResolution.x, referenceResolution.y);
      _reported = true;
    }
    return 1.f;
  }
  const float rw = screen.x / referenceResolution.x;
  const float rh = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(rw, rh);
    case ScreenMatchMode::Shrink:
      return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // Averaging logarithms blends ratios by multiplication: ratios 2 and 8 at m = 0.5 give 4, not 5.
  return std::exp2((1.f - m) * std::log2(rw) + m * std::log2(rh));
}

void CanvasScaler::OnEnable() {
  // An inactive canvas is skipped, since its own OnEnable fits it later.
  if (Canvas* c = GetNode().GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) c->Fit(UiSystem::Of(GetRuntime()).GetScreen());
}

}  // namespace cg
