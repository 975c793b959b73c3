#pragma once
// A figure that mans one of a unit's guns. It stands animated at its post; when its part is
// destroyed the animated figure is swapped for a ragdoll in the same pose, which the wave
// director then throws. The part record is configured on the gunner's template; the unit copies
// it into its part list (with the gun's index) when it creates the gunner.
#include "enemies/EnemyObject.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class RigidBody;

class Gunner final : public Component {
 public:
  using Component::Component;

  Ref<Node> AnimatedTransform;  // the animated figure
  Ref<Node> RagdollTransform;   // the ragdoll, inactive until death; its children mirror the animated figure
  EnemyObject::DestuctibleObject DestuctibleObject;  // the gunner's part (obj: the gunner's own node)
  std::vector<Ref<RigidBody>> rigidbodies;           // the ragdoll's bodies

  // Copies the animated pose onto the ragdoll, shows the ragdoll and hides the animated figure.
  // A second call does nothing.
  void TurnOnRagdoll();
  bool IsRagdoll() const { return _ragdoll; }
  // Preparation tool: the part's node list and mesh colliders, and the ragdoll's bodies.
  void LoadAllColliders();
  void TestRagdoll() {}

  static void Reflect(Reflector<Gunner>& r);

 private:
  bool _ragdoll = false;
};

}  // namespace cg
