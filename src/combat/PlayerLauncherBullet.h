#pragma once
// The player's launcher shell (rocket, mortar). It sticks into the enemy it strikes, waits a
// moment of real time, then damages the struck part and the weak points around it and bursts.
// A shell whose target is gone or inactive by then stays stuck, inactive, until the level's
// garbage is cleared.
#include "combat/NormalBullets.h"

#include <array>
#include <cstdint>

namespace cg {

class Collider;

class PlayerLauncherBullet final : public NormalBullets {
 public:
  using NormalBullets::NormalBullets;

  static constexpr int kMaxQueryResults = 40;
  // Real seconds between sticking and the burst.
  static constexpr float kBurstDelaySeconds = 0.75f;

  // Settings.
  float HitAoe = 0.f;        // burst radius
  int HitMaxTargets = 0;     // at most this many colliders of the burst query are considered
  TemplateRef MortalSparks;  // burst effect

  bool IsHit = false;  // stuck, waiting to burst

  void OnTriggerEnter(Collider& other) override;
  // The burst, run by the delayed call; public for the tests that drive it by hand.
  void Burst();

  static void Reflect(Reflector<PlayerLauncherBullet>& r);

 protected:
  void OnHit(const RaycastHit& hit) override;

 private:
  void Stick(Collider& collider);

  Handle<Collider> _stuckIn;
  uint64_t _stickSerial = 0;  // a delayed burst of an earlier use must not burst this one
  std::array<Collider*, kMaxQueryResults> _aoeHitResults{};
};

}  // namespace cg
