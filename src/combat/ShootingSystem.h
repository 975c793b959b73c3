#pragma once
// The gunner. A finger held and dragged on the screen becomes an aim point in the world (the
// world target follows the drag and keeps its place relative to the drifting plane; a line cast
// from the camera snaps the aim onto an enemy under it); the turret pivot turns toward it, and the
// current weapon (playerData.currentWeapon) fires as long as the finger stays down: shots are
// paced by the weapon's delay, its rounds and the fire-rate multiplier, spawn pooled projectiles
// with their damage and spread, pre-hit when a fast bullet's aim already rests on an enemy, heat
// up a ray weapon and show its beam, and drive the turret's effects.
//
// It does not tick by itself: the game controller calls ClickCheck every frame and, in every
// physics step of a running level, FixedStartClickCheck, TargetController, ShootController,
// LookController, (the wave director's step) and FixedEndClickCheck, in that order.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace cg {

class Collider;
class LaserBeam;
class LineRenderer;
class MortarLauncherWarmUp;
class ParticleSystem;
class SimpleRotator;
class WeaponData;

class ShootingSystem final : public Component {
 public:
  using Component::Component;

  // Behaviour of the game's design.
  static constexpr double kDisabledShootingSeconds = 0.1;  // no firing this long after a weapon change
  static constexpr float kPreHitMinSpeed = 40.f;           // bullets faster than this may pre-hit, units/s
  static constexpr float kPreHitDistance = 30.f;           // reach of the pre-hit line cast, units
  static constexpr float kRecoilSeconds = 0.05f;
  static constexpr float kRecoilKick = 0.0025f;            // turret pivot x offset during a kick
  static constexpr glm::vec3 kRecoilAimShrink{0.0025f, 0.05f, 0.05f};  // HUD aim target scale during a kick
  static constexpr float kRayFadeSeconds = 1.f;            // beam fade before it is taken away
  static constexpr float kWorldScrollDelaySeconds = 5.f;   // while continuous effects play

  // One turret model mounted on the player's plane.
  struct Turret {
    Ref<Node> turret;          // the model; its name equals the name of its weapons' modelPrefab
    Ref<Node> shootSpawn;      // the muzzle: projectiles start here, the beam is attached here
    Ref<Node> shellPosition;   // optional: where shell casings are ejected
    Ref<ParticleSystem> shootSystem;  // optional muzzle flash, played on every shot
    Ref<Node> separetedBase;   // optional base shown together with the turret
    Ref<SimpleRotator> simpleRotator;               // optional spinning part, spins while firing
    Ref<MortarLauncherWarmUp> mortarLauncherWarmUp; // optional part that readies with the next shot
    std::vector<Ref<ParticleSystem>> activeParticleSystems;  // play while the trigger is held

    static void Reflect(Reflector<Turret>& r);
  };

  // The last aim ray that ended on an enemy. The collider is held by handle: it may be gone later.
  struct AimHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
    Handle<Collider> collider;
  };

  // The shooting system of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<ShootingSystem> instance;

  // ---- scene settings ---------------------------------------------------------------------------
  float _xTapOffset = 3.f, _yTapOffset = 3.f;  // drag gain per screen axis
  float offsetMultiplier = 1.f;  // world offset = pixels x (_xTapOffset, _yTapOffset) x offsetMultiplier / 100
  float smoothSpeed = 3.f;       // turret turn: interpolation factor per second
  glm::vec3 minOffset{-10.f, -10.f, 0.f}, maxOffset{10.f, 10.f, 0.f};  // aim bounds (x, y) around the drifted plane
  Ref<Node> turret;  // the turret pivot: turned toward the aim, its rotation is the firing direction
  Ref<Node> target;  // the world target the player aims with
  // Where the world target is first placed: this far along the camera's view, world units.
  float targetPlacementDistance = 20.f;
  TemplateRef bloodParticles;     // blood effect of hit pilots and gunners (used by the enemy units)
  // Shell-casing effects, scene objects kept inactive: every casing is a pooled copy of one.
  Ref<ParticleSystem> shellSystem;        // of the enemy guns
  Ref<ParticleSystem> playerShellSystem;  // of the player's turret
  // Casings made in advance for each effect's pool at the start, so that a burst of fire finds
  // them ready: about the most that fly at once.
  int shellPreload = 0;
  int playerShellPreload = 0;
  TemplateRef RayPrefab;          // the beam of ray weapons (a LaserBeam with a LineRenderer)
  float _rayMinWidth = 0.1f, _rayMaxWidth = 0.6f;  // beam width multiplier when cold / at full heat

  // ---- state --------------------------------------------------------------------------------------
  std::optional<Turret> currentTurret;  // set by GameController::SelectRequiredTurret
  glm::vec2 currentMinOffset{0.f}, currentMaxOffset{0.f};  // bounds of the current step
  glm::vec2 startPosition{0.f};  // pointer position where the current press began, pixels
  glm::vec3 targetPos{0.f};      // the world target's position when the press began
  glm::vec3 aimPos{0.f};         // the current aim point
  glm::vec3 startShootingPlayerOffset{0.f};  // the plane's drift when the press began
  bool centerPositionSetupComplete = false;  // the world target was placed in front of the camera
  int bullets = 0;      // the magazine
  int bulletsShot = 0;  // shots since the last reload (round-firing weapons)
  float tm = 0.f;       // seconds until the next shot may fire
  float tm2 = 0.f;      // reload countdown of an empty magazine
  bool pressed = false;       // the pointer is down (frame view)
  bool fixedPressed = false;  // the press as the physics steps see it
  uint32_t shootingMask = 1u; // the layer "Default"
  bool lastAttackWasHit = false;  // the last aim ray ended on an enemy
  AimHit lastAttackRaycastHit;
  bool _rayIsPeak = false;
  float _rayHeatingTime = 0.f;  // continuous ray fire toward HeatTime, seconds
  float _rayPeakTime = 0.f;     // time at full heat, seconds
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
  // The delay after the current shot: RoundShootTime inside a round, shootTime after it, times the
  // fire-rate multiplier.
  float GetRoundCooldown(const WeaponData& weapon) const;
  // Damage factor of a ray weapon at the current heat: 1 + MaxDamageMultiplier x min(heat / HeatTime, 1).
  float RayDamageFactor(const WeaponData& weapon) const;
  // The beam while a ray weapon fires; null otherwise.
  LaserBeam* RayInstance() const;

  void OnGameStatusChanged(bool inGame, bool isRevival);
  void OnStartWinAnimation();
  void OnCameraPositionSet();
  // Stops firing, the beam and the continuous effects.
  void CancelEffects();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<ShootingSystem>& r);

 private:
  void Shoot();
  bool RayHeatCheck(const WeaponData& weapon);
  void ResetRayHeat();
  void CreateOrAdjustRay(const WeaponData& weapon);
  void DestroyRay();
  void TurretParticleCheck();
  void RecoilKick();
  glm::vec3 PlayerDrift() const;
  glm::vec3 WorldStep() const;

  Handle<LaserBeam> _rayInstance;
  Handle<LineRenderer> _rayLineRenderer;
  int _recoilDepth = 0;  // kicks under way; the rest position is taken when the first one starts
  glm::vec3 _turretRestPosition{0.f};
  SubscriptionId _statusSubscription = 0;
  SubscriptionId _winSubscription = 0;
  SubscriptionId _cameraSubscription = 0;
};

}  // namespace cg
