/*
 * Turns a node about its own axes by a fixed step per frame until stop winds the step down to
 * zero.
 */
#include "enemies/SimpleRotator.h"

#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

#include <algorithm>

namespace cg {

void SimpleRotator::Update() {
  const Time& time = GetTime();
  // The step is not scaled by frame time, so without this check the node would keep spinning while
  // time is paused.
  if (!active || time.TimeScale() == 0.f) return;
  if (stop) {
    const float drop = kWindDownRate * time.DeltaTime();
    for (int i = 0; i < 3; ++i) rotationAxis[i] = std::max(0.f, rotationAxis[i] - drop);
  }
  GetNode().Rotate(rotationAxis, Space::Self);
  if (stop && rotationAxis == glm::vec3(0.f)) SetEnabled(false);
}

void SimpleRotator::Reflect(Reflector<SimpleRotator>& r) {
  r.Field("rotationAxis", &SimpleRotator::rotationAxis).Doc("Euler degrees added per frame");
  r.Field("stop", &SimpleRotator::stop).Doc("wind down and stop");
  r.Field("active", &SimpleRotator::active);
}

}  // namespace cg
