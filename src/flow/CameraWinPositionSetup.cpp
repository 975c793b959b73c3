/*
 * Picks a camera position from the screen's width-to-height ratio once, at Start, and gives it to
 * both nodes; later size changes are not followed.
 */
#include "flow/CameraWinPositionSetup.h"

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UiSystem.h"

namespace cg {

glm::vec3 CameraWinPositionSetup::PositionFor(glm::vec2 screenSize) const {
  if (Resolution0.x <= 0.f || Resolution0.y <= 0.f || Resolution1.x <= 0.f || Resolution1.y <= 0.f ||
      screenSize.x <= 0.f || screenSize.y <= 0.f) {
    Log::Warning("CameraWinPositionSetup: a reference screen or the screen has no size; using Position0. Give both "
                 "Resolution0 and Resolution1 a positive width and height");
    return Position0;
  }
  // With the default references the ratios are 0.5625 and about 0.4615; a 1080 x 2160 screen has
  // 0.5, so t is about 0.62. The clamp keeps shapes outside that span at the nearer end.
  const float t = Clamp01(InverseLerp(Resolution0.x / Resolution0.y, Resolution1.x / Resolution1.y,
                                      screenSize.x / screenSize.y));
  return glm::mix(Position0, Position1, t);
}

void CameraWinPositionSetup::Start() {
  const glm::vec3 p = PositionFor(glm::vec2(UiSystem::Of(GetRuntime()).GetScreen().Size()));
  if (Node* n = CameraTransform.Get()) n->SetLocalPosition(p);
  if (Node* n = CameraPositionTransform.Get()) n->SetLocalPosition(p);
}

}  // namespace cg
