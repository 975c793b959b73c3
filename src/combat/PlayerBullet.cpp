/*
 * Turns a bullet's contact with the world into damage, impact effects and the return to its pool.
 * Contacts arrive through OnHit with an exact point or through OnTriggerEnter without one, and
 * both lead to Strike, which chooses between the area path and the single-target path. The hit
 * flag closes the bullet after its first counted contact. fakeHit marks a bullet whose damage
 * PublicHitCollider already dealt at the moment of the shot, so Strike merely ends its flight.
 * Both flags belong to one flight and are cleared when the bullet is enabled again.
 */
#include "combat/PlayerBullet.h"

#include "combat/WeakPointStrike.h"
#include "enemies/EnemyObject.h"
#include "flow/GarbageManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"


namespace cg {

namespace {
constexpr float kImpactRayLength = 25.f;  // world units: the outer mesh lies close around the hit volumes

// A missing template or a failed spawn is skipped quietly, so optional effects need no check at
// the call. The effect is registered with GarbageManager even when it hangs under a parent.
void PlaceEffect(Runtime& rt, Node* prefab, const glm::vec3& point, const glm::vec3& normal, Node* parent) {
  if (!prefab) return;
  Node* fx = rt.Pool().Spawn(prefab, point, LookRotation(normal), nullptr);
  if (!fx) return;
  if (parent) fx->SetParent(parent, true);
  GarbageManager::Add(fx);
}
}  // namespace

void PlayerBullet::Reflect(Reflector<PlayerBullet>& r) {
  ReflectBase(r);
  r.Field("Sparks", &PlayerBullet::Sparks).Doc("second impact effect (optional)");
  r.Field("HitRadius", &PlayerBullet::HitRadius).Range(0, 1e4).Doc("> 0: area bullet, blast radius");
  r.Field("attachToMainBody", &PlayerBullet::attachToMainBody).Doc("impact effects under the unit's root node");
  r.Field("AdditionalHitsCount", &PlayerBullet::AdditionalHitsCount)
      .Range(0, kMaxQueryResults)
      .Doc("> 0: weak points struck in all by one hit, the first included");
  r.Field("AdditionalHitsAoe", &PlayerBullet::AdditionalHitsAoe).Range(0, 1e4).Doc("radius of the additional weak points");
}

void PlayerBullet::OnEnable() {
  NormalBullets::OnEnable();
  fakeHit = false;
  hit = false;
}

EnemyObject* PlayerBullet::FindUnit(const Collider& collider) {
  return collider.node() ? collider.GetNode().GetComponentInParent<EnemyObject>() : nullptr;
}

bool PlayerBullet::TryGetHitPosition(const Collider& collider, const glm::vec3& origin, const glm::vec3& end,
                                     glm::vec3& point, glm::vec3& normal) {
  // The search starts one node above the collider, so a MeshCollider on the struck node itself is
  // not taken for the outer mesh.
  Node* parent = collider.node() ? collider.GetNode().Parent() : nullptr;
  if (!parent) return false;
  const MeshCollider* outer = parent->GetComponentInParent<MeshCollider>();
  // With end equal to origin the ray would have no direction.
  if (!outer || end == origin) return false;
  RaycastHit h;
  if (!outer->RayCast(origin, end - origin, kImpactRayLength, h)) return false;
  point = h.point;
  normal = h.normal;
  return true;
}

void PlayerBullet::SpawnEffects(const glm::vec3& origin, const glm::vec3& closePosition, const Collider* collider,
                                Node* impactPrefab, Node* sparksPrefab, Node* parent) {
  // The impact template is required even when sparks are given: without it neither effect appears.
  if (!collider || !collider->node() || collider->IsDestroying() || !impactPrefab) return;
  const glm::vec3 v = collider->ClosestPointOnBounds(closePosition);
  glm::vec3 point, normal;
  if (!TryGetHitPosition(*collider, origin, v, point, normal)) return;
  Runtime& rt = collider->GetRuntime();
  PlaceEffect(rt, impactPrefab, point, normal, parent);
  PlaceEffect(rt, sparksPrefab, point, normal, parent);
}

void PlayerBullet::PublicHitCollider(const glm::vec3& origin, const RaycastHit& hit, Node* impactPrefab,
                                     Node* sparksPrefab, float damage) {
  if (!hit.node || !hit.collider) return;
  bool weakPoint;
  if (hit.node->CompareTag("Enemy")) weakPoint = false;
  else if (hit.node->CompareTag("Enemy_CriticalPoint")) weakPoint = true;
  else return;
  EnemyObject* unit = FindUnit(*hit.collider);
  // The effects come before the damage, which may break off the very part they are placed on. They
  // also appear when the collider belongs to no unit; only the damage needs one.
  SpawnEffects(origin, hit.point, hit.collider, impactPrefab, sparksPrefab, hit.node);
  if (unit) unit->GetDamage(damage, hit.point, weakPoint ? hit.collider : nullptr);
}

void PlayerBullet::OnHit(const RaycastHit& h) {
  if (hit || !h.node || !h.collider) return;
  Strike(*h.collider, h.point);
}

void PlayerBullet::OnTriggerEnter(Collider& other) {
  // A trigger contact carries no point, so the bullet's own position stands in for it below.
  // Contacts of an inactive bullet are ignored.
  if (hit || !other.node() || !GetNode().ActiveInHierarchy()) return;
  Strike(other, GetNode().Position());
}

void PlayerBullet::Strike(Collider& collider, const glm::vec3& hitPosition) {
  Node& struck = collider.GetNode();
  const glm::vec3 here = GetNode().Position();
  if (HitRadius > 0.f) {
    // The query runs before the damage, so the list shows what stood in range at the impact. Only
    // the first n entries belong to this query; the rest of the buffer may hold pointers from an
    // earlier one.
    const int n = PhysicsWorld::Of(GetRuntime()).OverlapSphere(hitPosition, HitRadius, _aoeHitResults, layerMask);
    if (!fakeHit) {
      if (EnemyObject* unit = FindUnit(collider)) {
        SpawnEffects(lastPosition, here, &collider, impactPrefab.Get(), Sparks.Get(),
                     attachToMainBody ? &unit->GetNode() : &struck);
        unit->GetDamageRocket(hitPosition, n, std::span<Collider* const>(_aoeHitResults.data(), static_cast<size_t>(n)),
                              &collider);
      }
    }
    // Anything solid on the bullet's layers ends an area bullet's flight, enemy or not.
    hit = true;
    ReturnToPool();
    return;
  }
  bool weakPoint;
  if (struck.CompareTag("Enemy")) weakPoint = false;
  else if (struck.CompareTag("Enemy_CriticalPoint")) weakPoint = true;
  else return;  // scenery: the bullet flies on
  // For a fakeHit bullet this whole block is skipped, so an enemy-tagged collider ends its flight
  // even when no unit owns it.
  if (!fakeHit) {
    EnemyObject* unit = FindUnit(collider);
    if (!unit) return;  // an enemy-tagged collider of no unit deals nothing and does not stop the bullet
    // A handle, because GetDamage can destroy the collider; it then yields null and the additional
    // strikes are left out.
    Handle<Collider> first(&collider);
    SpawnEffects(lastPosition, here, &collider, impactPrefab.Get(), Sparks.Get(),
                 attachToMainBody ? &unit->GetNode() : &struck);
    unit->GetDamage(damage, hitPosition, weakPoint ? &collider : nullptr);
    // The damage may have broken the struck part off; the unit itself stays until the frame ends.
    if (AdditionalHitsCount > 0) {
      if (const Collider* c = first.Get()) StrikeAdditionalWeakPoints(*unit, *c, hitPosition);
    }
  }
  hit = true;
  ReturnToPool();
}

// Runs after body hits as well as weak-point hits, since the caller does not look at the tag
// again. With AdditionalHitsCount at 3, the first strike leaves room for at most two more.
void PlayerBullet::StrikeAdditionalWeakPoints(EnemyObject& unit, const Collider& first, const glm::vec3& hitPosition) {
  const int n = PhysicsWorld::Of(GetRuntime()).OverlapSphere(hitPosition, AdditionalHitsAoe, _aoeHitResults, layerMask);
  WeakPointStrike strike(first.node());
  strike.Run(unit, std::span<Collider* const>(_aoeHitResults.data(), static_cast<size_t>(n)), hitPosition, damage,
             AdditionalHitsCount);
}

}  // namespace cg
