/*
 * Each physics step moves the projectile, ages it, then sweeps the path just covered and passes a
 * hit to the virtual OnHit. Age comes first, so the step that ends its life makes no sweep.
 */
#include "combat/NormalBullets.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

namespace cg {

void NormalBullets::Awake() {
  const int layer = GetRuntime().Layers().NameToLayer("Default");
  // One bit per layer: index 3 gives mask 8. An unknown name falls back to bit 0.
  layerMask = layer >= 0 ? (1u << layer) : 1u;
}

void NormalBullets::OnEnable() {
  lifeTime = kLifeSeconds;
  gotLastPosition = false;
  lastPosition = GetNode().Position();
}

void NormalBullets::ReturnToPool() { GetRuntime().Pool().Despawn(&GetNode()); }

void NormalBullets::FixedUpdate() {
  if (!active) return;
  Node& node = GetNode();
  const float dt = GetTime().FixedDeltaTime();
  node.SetPosition(node.Position() + node.Forward() * (speed * dt));
  lifeTime -= dt;
  if (lifeTime <= 0.f) {
    ReturnToPool();
    return;
  }
  const glm::vec3 now = node.Position();
  // The first step after a spawn makes no sweep and just records where the next one begins.
  if (gotLastPosition) {
    RaycastHit hit;
    if (PhysicsWorld::Of(GetRuntime()).SphereCast(lastPosition, now, kSweepRadius, hit, layerMask)) {
      OnHit(hit);
      // A hit may have handed the projectile back (or stuck it somewhere): its position is no
      // longer this flight's.
      if (!node.ActiveInHierarchy() || !active) return;
    }
  } else {
    gotLastPosition = true;
  }
  // Updated after OnHit, because a derived class may read it there as the start of this step's
  // path.
  lastPosition = now;
}

}  // namespace cg
