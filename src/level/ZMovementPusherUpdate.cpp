/*
 * Splits motion into a target advanced at physics steps and a node that eases towards it each
 * frame, hiding the physics rhythm.
 */
#include "level/ZMovementPusherUpdate.h"

#include "level/ZMovementPusher.h"
#include "platform/scene/Node.h"

namespace cg {

namespace {
// Fraction of the remaining distance closed per frame.
constexpr float kFollow = 0.1f;
}  // namespace

void ZMovementPusherUpdate::Start() {
  _deltaMovement = MoverDelta(*this, Multiplier);
  // Without this the target would begin at the origin and drag the node there.
  _desiredPosition = GetNode().Position();
}

void ZMovementPusherUpdate::FixedUpdate() { _desiredPosition -= _deltaMovement; }

void ZMovementPusherUpdate::Update() {
  Node& n = GetNode();
  const glm::vec3 p = n.Position();
  // A gap of 1 shrinks to 0.9, then 0.81; while the target moves, the node trails it.
  n.SetPosition(p + (_desiredPosition - p) * kFollow);
}

void ZMovementPusherUpdate::SetPosition(const glm::vec3& position) {
  _desiredPosition = position;
  GetNode().SetPosition(position);
}

void ZMovementPusherUpdate::Reflect(Reflector<ZMovementPusherUpdate>& r) {
  r.Field("Multiplier", &ZMovementPusherUpdate::Multiplier).Doc("scale of the world speed; negative moves towards +x");
}

}  // namespace cg
