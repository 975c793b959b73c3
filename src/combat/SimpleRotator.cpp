/*
 * Spins a node by an angle scaled to each frame's length, while its flag is set.
 */
#include "combat/SimpleRotator.h"

#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

namespace cg {

void SimpleRotator::Reflect(Reflector<SimpleRotator>& r) {
  r.Field("active", &SimpleRotator::active).Doc("spinning now");
  r.Field("rotationAxis", &SimpleRotator::rotationAxis).Doc("Euler degrees per second about the node's own axes");
}

void SimpleRotator::Update() {
  if (!active) return;
  const float dt = GetTime().DeltaTime();
  // 360 degrees per second over a 0.02 s frame gives 7.2 degrees.
  if (dt > 0.f) GetNode().Rotate(rotationAxis * dt, Space::Self);
}

}  // namespace cg
