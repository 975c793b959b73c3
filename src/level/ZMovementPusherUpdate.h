#pragma once
// The smooth mover: every physics step moves a target position along -x (as ZMovementPusher
// moves its node), and every frame the node closes a tenth of the way to it. The player's plane
// and the world root carry it.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class ZMovementPusherUpdate final : public Component {
 public:
  using Component::Component;

  float Multiplier = 1.f;  // scale of the world speed; the sign sets the direction

  // The displacement applied to the target per physics step (world units).
  glm::vec3 GetDeltaMovement() const { return -_deltaMovement; }
  // Puts both the target and the node at a world position at once, with no smoothing left over.
  void SetPosition(const glm::vec3& position);
  const glm::vec3& DesiredPosition() const { return _desiredPosition; }

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  static void Reflect(Reflector<ZMovementPusherUpdate>& r);

 private:
  glm::vec3 _deltaMovement{0.f};
  glm::vec3 _desiredPosition{0.f};
};

}  // namespace cg
