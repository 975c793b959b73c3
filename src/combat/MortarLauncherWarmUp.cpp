/*
 * Places the node between two local positions according to the share of the cooldown still left.
 */
#include "combat/MortarLauncherWarmUp.h"

#include "platform/core/MathUtil.h"
#include "platform/scene/Node.h"

namespace cg {

void MortarLauncherWarmUp::Reflect(Reflector<MortarLauncherWarmUp>& r) {
  r.Field("StartPosition", &MortarLauncherWarmUp::StartPosition).Doc("local position right after a shot");
  r.Field("ReadyPosition", &MortarLauncherWarmUp::ReadyPosition).Doc("local position when the next shot is due");
}

void MortarLauncherWarmUp::Setup(float cooldownLeft, float fullCooldown) {
  // With 0.5 of 2 seconds left, t is 0.25: a quarter of the way from ReadyPosition towards
  // StartPosition. The test also avoids dividing by zero.
  const float t = fullCooldown > 0.f ? Clamp01(cooldownLeft / fullCooldown) : 0.f;
  GetNode().SetLocalPosition(glm::mix(ReadyPosition, StartPosition, t));
}

}  // namespace cg
