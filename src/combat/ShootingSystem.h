#pragma once
// Stub of the shooting system, built for the game flow: it offers the operations the game
// controller's ticks and the weapon selection call, with the press tracking, the magazine
// (Reload), the fire-rate and round pacing and the stopping on status changes done as the shooting
// system is meant to do them. Aiming, turning the turret and firing (TargetController,
// LookController, ShootController) do nothing yet; the shooting-system issue completes this class.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

#include <optional>

namespace cg {

class ParticleSystem;
class WeaponData;

class ShootingSystem final : public Component {
 public:
  using Component::Component;

  // One turret model mounted on the player's plane.
  struct Turret {
    Ref<Node> turret;          // the model; its name equals the name of its weapons' modelPrefab
    Ref<Node> shootSpawn;      // the muzzle
    Ref<Node> shellPosition;   // optional: where shell casings are ejected
    Ref<ParticleSystem> shootSystem;  // optional muzzle flash
    Ref<Node> separetedBase;   // optional base shown together with the turret

    static void Reflect(Reflector<Turret>& r);
  };

  // The shooting system of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<ShootingSystem> instance;

  std::optional<Turret> currentTurret;  // set by GameController::SelectRequiredTurret
  int bullets = 0;      // the magazine
  int bulletsShot = 0;  // shots since the last reload (round-firing weapons)
  float tm = 0.f;       // seconds until the next shot may fire
  float tm2 = 0.f;      // reload countdown of an empty magazine
  bool pressed = false;       // the pointer is down (frame view)
  bool fixedPressed = false;  // the press as the physics steps see it
  double _disabledShootingTime = -1.0;  // game time firing was last suppressed

  // Frame tick: follows the pointer's down and up edges.
  void ClickCheck();
  // Physics-step ticks, in this order within a step.
  void FixedStartClickCheck();
  void TargetController();
  void ShootController();
  void LookController();
  void FixedEndClickCheck();

  // Refills the magazine: at once when `instantly`, else after the reload countdown. True when
  // refilled.
  bool Reload(bool instantly);
  // No firing for the next 0.1 s of game time (a tap on a weapon slot must not fire).
  void DisableShooting();
  // 1 / fireRateMultiplier of the player record; 1 when the multiplier is not positive.
  static float GetFireRateMultiplier();
  // The delay after the current shot: RoundShootTime inside a round, shootTime after it.
  float GetRoundCooldown(const WeaponData& weapon) const;

  void OnGameStatusChanged(bool inGame, bool isRevival);
  void OnStartWinAnimation();
  void CancelEffects();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<ShootingSystem>&) {}

 private:
  SubscriptionId _statusSubscription = 0;
  SubscriptionId _winSubscription = 0;
};

}  // namespace cg
