/*
 * Corrects a node's world height in LateUpdate and leaves its other two coordinates alone. Holding
 * decides from the EnemyObject on the same node whether the surface applies at all. While that
 * unit lives, or when there is none, the height is set exactly; after death it is only a lower
 * limit.
 */
#include "enemies/SurfaceFollower.h"

#include "enemies/EnemyObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace cg {

void SurfaceFollower::Awake() { _enemy = Handle<EnemyObject>(GetNode().GetComponent<EnemyObject>()); }

bool SurfaceFollower::Holding() const {
  const EnemyObject* enemy = _enemy.Get();
  if (!enemy || enemy->alive) return true;
  if (sinkOnDeath) return false;
  // Once the death throw has made the wreck a falling body, physics owns its pose.
  const RigidBody* body = GetNode().GetComponent<RigidBody>();
  return !body || body->IsKinematic();
}

void SurfaceFollower::LateUpdate() {
  if (!Holding()) return;
  Node& node = GetNode();
  glm::vec3 p = node.Position();
  const float held = HeldHeight();
  const EnemyObject* enemy = _enemy.Get();
  const bool floorOnly = enemy && !enemy->alive;
  // With a held height of 1, a wreck at 3 stays at 3 and one at 0.5 is raised to 1.
  const float y = floorOnly ? std::max(p.y, held) : held;
  if (y == p.y) return;
  p.y = y;
  node.SetPosition(p);
}

void SurfaceFollower::Reflect(Reflector<SurfaceFollower>& r) {
  r.Field("surfaceHeight", &SurfaceFollower::surfaceHeight).Range(-1e4, 1e4).Doc("world height of the sea or ground");
  r.Field("offset", &SurfaceFollower::offset).Range(-100, 100).Doc("height of the node above the surface");
  r.Field("sinkOnDeath", &SurfaceFollower::sinkOnDeath).Doc("let go at death (boats); else the surface stays a floor");
}

}  // namespace cg
