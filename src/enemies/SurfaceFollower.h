#pragma once
// Holds a vehicle (a boat, a truck) on the sea or the ground while it lives: after the frame's
// tweens have moved it (arrival, manoeuvres, jolts, which are written for units in the air), its
// node's world height is set back to the surface. Side steps and turns are left as they are.
//
// At death a unit either sinks (`sinkOnDeath`: the surface lets go and the death tween pulls it
// under) or the surface stays a floor it cannot go through, so a wrecked truck tips over where
// it is, until the death throw gives it a falling body of its own.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace cg {

class EnemyObject;

class SurfaceFollower final : public Component {
 public:
  using Component::Component;

  float surfaceHeight = 0.f;  // world height of the sea or the ground, units
  float offset = 0.f;         // height of this node above the surface, units
  bool sinkOnDeath = true;    // false: the surface is a floor for the dead unit too

  // The world height the node is held at.
  float HeldHeight() const { return surfaceHeight + offset; }
  // Whether the node is held this frame (always without an EnemyObject beside it).
  bool Holding() const;

  void Awake() override;
  void LateUpdate() override;

  static void Reflect(Reflector<SurfaceFollower>& r);

 private:
  Handle<EnemyObject> _enemy;
};

}  // namespace cg
