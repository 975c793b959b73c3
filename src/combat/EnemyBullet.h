#pragma once
// An enemy gun's bullet (the gun sets its damage). It strikes only the player's plane (colliders
// tagged "Player"), lowering the player's health; everything else, enemies included, it passes
// through until its life ends.
#include "combat/NormalBullets.h"

namespace cg {

class Collider;

class EnemyBullet final : public NormalBullets {
 public:
  using NormalBullets::NormalBullets;

  void OnTriggerEnter(Collider& other) override;

  static void Reflect(Reflector<EnemyBullet>& r) { ReflectBase(r); }

 protected:
  void OnHit(const RaycastHit& hit) override;

 private:
  void Strike(Collider& collider);
};

}  // namespace cg
