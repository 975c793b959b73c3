#pragma once
// Moves its node along -x by a fixed amount every physics step: the world scrolls past the plane.
// The step's amount is worked out once, before the first frame, from the current world's speed,
// so a later change of speed reaches only movers that start afterwards.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class ZMovementPusher final : public Component {
 public:
  using Component::Component;

  float Multiplier = 1.f;  // scale of the world speed for this node; the sign sets the direction

  // The displacement applied per physics step (world units), to predict where the node will be.
  glm::vec3 GetDeltaMovement() const { return -_deltaMovement; }

  void Start() override;
  void FixedUpdate() override;

  static void Reflect(Reflector<ZMovementPusher>& r);

 private:
  glm::vec3 _deltaMovement{0.f};
};

// The per-step displacement of a mover, (multiplier x world speed x step length, 0, 0); logs
// (naming the node) when there is no level to take the speed from.
glm::vec3 MoverDelta(const Component& mover, float multiplier);

}  // namespace cg
