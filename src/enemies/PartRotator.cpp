/*
 * Spins a node by a fixed step per frame and, after stop, shrinks that step by frame time until
 * the component disables itself.
 */
#include "enemies/PartRotator.h"

#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

#include <algorithm>

namespace cg {

void PartRotator::Update() {
  const Time& time = GetTime();
  if (!active || time.TimeScale() == 0.f) return;
  if (stop) {
    const float drop = kWindDownRate * time.DeltaTime();
    for (int i = 0; i < 3; ++i) rotationAxis[i] = std::max(0.f, rotationAxis[i] - drop);
  }
  GetNode().Rotate(rotationAxis, Space::Self);
  // The exact comparison works because the clamp above leaves each finished axis at exactly 0.
  if (stop && rotationAxis == glm::vec3(0.f)) SetEnabled(false);
}

void PartRotator::Reflect(Reflector<PartRotator>& r) {
  r.Field("rotationAxis", &PartRotator::rotationAxis).Doc("Euler degrees added per frame");
  r.Field("stop", &PartRotator::stop).Doc("wind down and stop");
  r.Field("active", &PartRotator::active);
}

}  // namespace cg
