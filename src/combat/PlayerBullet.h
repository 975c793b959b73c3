#pragma once
// The player's bullet. A single-target hit reports its damage to the struck enemy unit (a body
// hit for a collider tagged "Enemy", a weak-point hit for "Enemy_CriticalPoint") and may strike a
// few more weak points around the hit; an area bullet (HitRadius > 0) hands the blast to the
// unit's rocket intake instead. Colliders with other tags do not stop a single-target bullet.
//
// No hit allocates: the sphere-query buffer is part of the component.
#include "combat/NormalBullets.h"

#include <array>

namespace cg {

class Collider;
class EnemyObject;

class PlayerBullet final : public NormalBullets {
 public:
  using NormalBullets::NormalBullets;

  // Colliders one sphere query can see; further ones in range are not considered.
  static constexpr int kMaxQueryResults = 40;

  // Settings.
  TemplateRef Sparks;               // second impact effect (optional)
  float HitRadius = 0.f;            // > 0: area bullet with this blast radius
  bool attachToMainBody = false;    // impact effects go under the unit's root instead of the struck node
  int AdditionalHitsCount = 0;      // > 0: weak points struck in all, the first one included
  float AdditionalHitsAoe = 0.f;    // radius in which the additional weak points are looked for

  bool hit = false;  // struck already (a second hit is ignored)

  // Applies a hit found by a line cast at the moment of the shot (fast bullets whose aim already
  // rests on an enemy): the impact effects from origin toward the hit point and the damage. No
  // area blast and no additional weak points.
  static void PublicHitCollider(const glm::vec3& origin, const RaycastHit& hit, Node* impactPrefab, Node* sparksPrefab,
                                float damage);
  // Places the impact effect (and the sparks, when given) on the enemy's outer mesh, where the
  // line from origin toward the collider's bounds point nearest closePosition meets it, facing
  // along the surface normal, under `parent`. Nothing when that point cannot be found.
  static void SpawnEffects(const glm::vec3& origin, const glm::vec3& closePosition, const Collider* collider,
                           Node* impactPrefab, Node* sparksPrefab, Node* parent);
  // Where a line from origin toward end meets the detailed outer mesh of the collider's unit (the
  // first mesh collider on the collider's parent or above), within 25 units. False when there is
  // no such mesh, end equals origin, or the ray misses.
  static bool TryGetHitPosition(const Collider& collider, const glm::vec3& origin, const glm::vec3& end,
                                glm::vec3& point, glm::vec3& normal);
  // The enemy unit a collider belongs to: the nearest EnemyObject on its node or above.
  static EnemyObject* FindUnit(const Collider& collider);

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;

  static void Reflect(Reflector<PlayerBullet>& r);

 protected:
  void OnHit(const RaycastHit& hit) override;

 private:
  void Strike(Collider& collider, const glm::vec3& hitPosition);
  void StrikeAdditionalWeakPoints(EnemyObject& unit, const Collider& first, const glm::vec3& hitPosition);

  std::array<Collider*, kMaxQueryResults> _aoeHitResults{};
};

}  // namespace cg
