/*
 * Records a piece's authored place in Awake and puts the piece back there on request, so Awake
 * must have run before a reset.
 */
#include "combat/PlayerPlanePart.h"

#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

namespace cg {

void PlayerPlanePart::Reflect(Reflector<PlayerPlanePart>& r) {
  r.Field("IsVitalPart", &PlayerPlanePart::IsVitalPart).Doc("never breaks off");
  r.Field("DestroyOnHealthPercent", &PlayerPlanePart::DestroyOnHealthPercent)
      .Range(0, 100)
      .Doc("breaks off below this health percentage (until the first reset draws new ones)");
}

void PlayerPlanePart::Awake() {
  Node& node = GetNode();
  _startPosition = node.LocalPosition();
  _startRotation = node.Rotation();
  _startParent = Handle<Node>(node.Parent());
}

void PlayerPlanePart::RemoveRigidbody() {
  // The body lives on until the frame ends and can still move the piece after ResetPosition, which
  // is why the destroyer resets again later.
  if (RigidBody* body = GetNode().GetComponent<RigidBody>()) GetRuntime().Destroy(body);
  ResetPosition();
}

void PlayerPlanePart::ResetPosition() {
  Node& node = GetNode();
  Node* parent = _startParent.Get();
  // The parent comes first because the local position is relative to it. If the authored parent is
  // gone, the piece stays under its present one.
  if (parent && node.Parent() != parent) node.SetParent(parent, false);
  node.SetLocalPosition(_startPosition);
  node.SetRotation(_startRotation);
  IsDamaged = false;
}

void PlayerPlanePart::ResetPart() {
  ResetPosition();
  GetNode().SetActive(true);
}

}  // namespace cg
