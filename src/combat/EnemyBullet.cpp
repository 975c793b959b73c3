/*
 * Two routes lead to Strike: the base class's sweep through OnHit and a trigger overlap through
 * OnTriggerEnter. Strike applies the damage first, then pools the bullet and last places the
 * effects.
 */
#include "combat/EnemyBullet.h"

#include "combat/PlayerBullet.h"
#include "flow/GameController.h"
#include "platform/physics/Collider.h"

namespace cg {

void EnemyBullet::OnHit(const RaycastHit& hit) {
  if (hit.collider && hit.node) Strike(*hit.collider);
}

void EnemyBullet::OnTriggerEnter(Collider& other) {
  // A bullet that has gone back to the pool is inactive, so a late overlap cannot damage a second
  // time.
  if (other.node() && GetNode().ActiveInHierarchy()) Strike(other);
}

void EnemyBullet::Strike(Collider& collider) {
  if (!collider.GetNode().CompareTag("Player")) return;
  // Both ends of this step's path are copied before the bullet is pooled.
  const glm::vec3 from = lastPosition;
  const glm::vec3 here = GetNode().Position();
  // Looked up again after the damage and the despawn, so a collider gone by then gets no effects.
  Handle<Collider> struck(&collider);
  if (GameController* gc = GameController::instance.Get()) gc->GetDamage(damage);
  ReturnToPool();
  if (const Collider* c = struck.Get()) PlayerBullet::SpawnEffects(from, here, c, impactPrefab.Get(), nullptr, c->node());
}

}  // namespace cg
