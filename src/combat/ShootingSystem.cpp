/*
 * Turns the player's press and drag into aim, turret turn, shots, recoil and a heating beam.
 * ClickCheck records the pointer in pressed, and the fixed-step checks turn that into
 * fixedPressed, which gates aiming, firing, the beam and the turret effects. TargetController
 * works out aimPos, LookController turns the pivot toward it, and ShootController runs the
 * cooldown and calls Shoot, which fires along the pivot's rotation; in that order a shot uses the
 * newest drag. CancelEffects stops the beam and the effects when the game status changes or the
 * win animation starts.
 */
#include "combat/ShootingSystem.h"

#include "audio/SoundDatabase.h"
#include "combat/GameWeaponSelection.h"
#include "combat/InputHelper.h"
#include "combat/LaserBeam.h"
#include "combat/MortarLauncherWarmUp.h"
#include "combat/NormalBullets.h"
#include "combat/PlayerBullet.h"
#include "combat/SimpleRotator.h"
#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "flow/GarbageManager.h"
#include "flow/PlayerSupportController.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/tween/TweenEngine.h"
#include "progression/PlayerDataSave.h"
#include "progression/PreferencesManager.h"
#include "ui/UIController.h"

#include <algorithm>

namespace cg {

namespace {

bool IsEnemyCollider(const Node* node) {
  return node && (node->CompareTag("Enemy") || node->CompareTag("Enemy_CriticalPoint"));
}

// Normalised linear interpolation the short way round.
glm::quat Nlerp(const glm::quat& a, glm::quat b, float t) {
  // A quaternion and its negative describe the same rotation. A negative dot product means the
  // blend would take the long way, so one end is flipped.
  if (glm::dot(a, b) < 0.f) b = -b;
  const glm::quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  return glm::normalize(q);
}

// Looked up afresh at each use, so a weapon change takes effect at the next step. Null without a
// game controller, and callers must handle that.
const WeaponData* CurrentWeapon() {
  const GameController* gc = GameController::instance.Get();
  return gc ? gc->playerData().CurrentWeapon() : nullptr;
}

}  // namespace

void ShootingSystem::Turret::Reflect(Reflector<Turret>& r) {
  r.Field("turret", &Turret::turret).Required().Doc("turret model; named like its weapons' model template");
  r.Field("shootSpawn", &Turret::shootSpawn).Doc("the muzzle");
  r.Field("shellPosition", &Turret::shellPosition).Doc("where shell casings are ejected (optional)");
  r.Field("shootSystem", &Turret::shootSystem).Doc("muzzle flash (optional)");
  r.Field("separetedBase", &Turret::separetedBase).Doc("separate base shown with the turret (optional)");
  r.Field("simpleRotator", &Turret::simpleRotator).Doc("spinning part, spins while firing (optional)");
  r.Field("mortarLauncherWarmUp", &Turret::mortarLauncherWarmUp).Doc("part that readies with the next shot (optional)");
  r.Field("activeParticleSystems", &Turret::activeParticleSystems).Doc("effects that play while the trigger is held");
}

void ShootingSystem::Reflect(Reflector<ShootingSystem>& r) {
  r.Field("_xTapOffset", &ShootingSystem::_xTapOffset).Doc("drag gain, screen x");
  r.Field("_yTapOffset", &ShootingSystem::_yTapOffset).Doc("drag gain, screen y");
  r.Field("offsetMultiplier", &ShootingSystem::offsetMultiplier).Doc("common drag gain (world units per 100 px per gain)");
  r.Field("smoothSpeed", &ShootingSystem::smoothSpeed).Range(0, 1e4).Doc("turret turn, interpolation factor per second");
  r.Field("minOffset", &ShootingSystem::minOffset).Doc("aim bounds, lower x and y, around the drifted plane");
  r.Field("maxOffset", &ShootingSystem::maxOffset).Doc("aim bounds, upper x and y, around the drifted plane");
  r.Field("turret", &ShootingSystem::turret).Doc("turret pivot: turns toward the aim, gives the firing direction");
  r.Field("target", &ShootingSystem::target).Doc("the world target");
  r.Field("targetPlacementDistance", &ShootingSystem::targetPlacementDistance)
      .Range(0, 1e5)
      .Doc("first place of the world target along the camera's view, units");
  r.Field("bloodParticles", &ShootingSystem::bloodParticles).Doc("blood effect template (enemy pilots and gunners)");
  r.Field("shellSystem", &ShootingSystem::shellSystem).Doc("enemy shell-casing effect (an inactive scene object)");
  r.Field("playerShellSystem", &ShootingSystem::playerShellSystem).Doc("player shell-casing effect (an inactive scene object)");
  r.Field("shellPreload", &ShootingSystem::shellPreload).Range(0, 10000).Doc("enemy casings made in advance at the start");
  r.Field("playerShellPreload", &ShootingSystem::playerShellPreload).Range(0, 10000).Doc("player casings made in advance at the start");
  r.Field("RayPrefab", &ShootingSystem::RayPrefab).Doc("beam template of ray weapons (LaserBeam + LineRenderer)");
  r.Field("_rayMinWidth", &ShootingSystem::_rayMinWidth).Range(0, 1e4).Doc("beam width multiplier when cold");
  r.Field("_rayMaxWidth", &ShootingSystem::_rayMaxWidth).Range(0, 1e4).Doc("beam width multiplier at full heat");
}

// ---- life ----------------------------------------------------------------------------------------

void ShootingSystem::Awake() {
  instance = this;
  const int layer = GetRuntime().Layers().NameToLayer("Default");
  // The mask has one bit per layer, so layer 3 gives 8. Without a layer of that name, bit 0 is
  // used.
  shootingMask = layer >= 0 ? (1u << layer) : 1u;
}

// Kicks still counted from before a disable would otherwise keep the next one from recording a
// fresh rest position.
void ShootingSystem::OnEnable() { _recoilDepth = 0; }

void ShootingSystem::OnDestroy() {
  if (GameController* gc = GameController::instance.Get()) {
    gc->GameStatusChanged.Unsubscribe(_statusSubscription);
    gc->StartWinAnimation.Unsubscribe(_winSubscription);
  }
  if (PlayerSupportController* director = PlayerSupportController::instance.Get())
    director->OnCameraPositionSet.Unsubscribe(_cameraSubscription);
  // Another instance may have taken over the static reference by now; it must not be cleared by
  // the one going away.
  if (instance.Get() == this) instance.Reset();
}

void ShootingSystem::Start() {
  // The callbacks hold a handle instead of this, so an event raised after the component is gone
  // finds null and does nothing.
  Handle<ShootingSystem> self(this);
  // The casing effects are scene objects, which the pool preloader's template list cannot name.
  if (ParticleSystem* casing = shellSystem.Get()) GetRuntime().Pool().Preload(&casing->GetNode(), shellPreload);
  if (ParticleSystem* casing = playerShellSystem.Get()) GetRuntime().Pool().Preload(&casing->GetNode(), playerShellPreload);
  if (GameController* gc = GameController::instance.Get()) {
    if (const WeaponData* w = gc->playerData().CurrentWeapon()) bullets = w->bulletCount;
    _statusSubscription = gc->GameStatusChanged.Subscribe([self](bool inGame, bool isRevival) {
      if (ShootingSystem* s = self.Get()) s->OnGameStatusChanged(inGame, isRevival);
    });
    _winSubscription = gc->StartWinAnimation.Subscribe([self] {
      if (ShootingSystem* s = self.Get()) s->OnStartWinAnimation();
    });
  }
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) {
    _cameraSubscription = director->OnCameraPositionSet.Subscribe([self] {
      if (ShootingSystem* s = self.Get()) s->OnCameraPositionSet();
    });
  }
}

// ---- helpers -------------------------------------------------------------------------------------

glm::vec3 ShootingSystem::PlayerDrift() const {
  const PlayerSupportController* director = PlayerSupportController::instance.Get();
  return director ? director->GetOffsetToStartPosition() : glm::vec3(0.f);
}

// The mover's movement delta, or zero without a director or mover. The aim cast and the shell
// casing add it to their positions so that they keep up with the moving plane.
glm::vec3 ShootingSystem::WorldStep() const {
  const PlayerSupportController* director = PlayerSupportController::instance.Get();
  const ZMovementPusherUpdate* mover = director ? director->playerMover.Get() : nullptr;
  return mover ? mover->GetDeltaMovement() : glm::vec3(0.f);
}

// ---- press tracking ------------------------------------------------------------------------------

void ShootingSystem::ClickCheck() {
  Runtime& rt = GetRuntime();
  if (InputHelper::IsPointerDown(rt)) {
    // A lift and a new press can both fall between two physics steps (frames without a step);
    // the steps would then take them for one press and carry the old drag over to the new place.
    // A new press always begins a new drag.
    fixedPressed = false;
    pressed = true;
  }
  // The lift is tested last, so a press and a lift seen in the same frame leave pressed false.
  if (InputHelper::IsPointerUp(rt)) pressed = false;
}

void ShootingSystem::FixedStartClickCheck() {
  if (!pressed || fixedPressed) return;
  fixedPressed = true;
  // Pointer, drift and target position are taken together as the zero point of the drag.
  // TargetController adds only the changes since then, so putting a finger down anywhere does not
  // make the aim jump.
  startPosition = InputHelper::GetPointerPosition(GetRuntime());
  startShootingPlayerOffset = PlayerDrift();
  if (const Node* t = target.Get()) targetPos = t->Position();
}

void ShootingSystem::FixedEndClickCheck() {
  if (pressed || !fixedPressed) return;
  startPosition = InputHelper::GetPointerPosition(GetRuntime());
  fixedPressed = false;
}

// ---- aiming --------------------------------------------------------------------------------------

void ShootingSystem::TargetController() {
  // Once the frame has seen the lift, the pointer no longer belongs to this press (it may already
  // be a new finger somewhere else): the aim stays where the press left it.
  if (!fixedPressed || !pressed) return;
  Runtime& rt = GetRuntime();
  const glm::vec3 d = PlayerDrift();
  // Pixels are scaled per axis, then by the common gain over 100: a drag of 50 pixels with axis
  // gain 2 and offsetMultiplier 3 moves the aim by 50 x 2 x 3 / 100 = 3 units.
  const glm::vec2 drag = (InputHelper::GetPointerPosition(rt) - startPosition) * glm::vec2(_xTapOffset, _yTapOffset) *
                         offsetMultiplier / 100.f;
  // The drift since the press is added, so a finger held still keeps its aim relative to the plane
  // while the plane sways.
  const glm::vec3 aim = targetPos + (d - startShootingPlayerOffset) + glm::vec3(drag, 0.f);
  aimPos = aim;

  if (const Camera* cam = Camera::Main(rt)) {
    RaycastHit hit;
    // A free line of sight clears the verdict, and an enemy in the way sets it and pulls the aim
    // onto the point met. Shoot reads the verdict to decide whether a fast bullet may strike at
    // once.
    if (!PhysicsWorld::Of(rt).LineCast(cam->GetNode().Position(), aim + WorldStep(), hit, shootingMask)) {
      lastAttackWasHit = false;
    } else if (IsEnemyCollider(hit.node)) {
      aimPos = hit.point;
      lastAttackRaycastHit = {hit.point, hit.normal, hit.distance, Handle<Collider>(hit.collider)};
      lastAttackWasHit = true;
    }
    // Scenery in the way keeps the last verdict.
  }

  // The bounds travel with the plane: limits of -5 and 5 with a drift of 2 become -3 and 7, so an
  // aim at 9 is held at 7. Depth is not bounded.
  currentMinOffset = glm::vec2(minOffset) + glm::vec2(d);
  currentMaxOffset = glm::vec2(maxOffset) + glm::vec2(d);
  auto clampAxis = [this](float v, int axis) {
    v = std::max(v, currentMinOffset[axis]);
    return std::min(v, currentMaxOffset[axis]);
  };
  aimPos.x = clampAxis(aimPos.x, 0);
  aimPos.y = clampAxis(aimPos.y, 1);
  // The world target follows the finger, not the point the aim snapped to.
  if (Node* t = target.Get()) t->SetPosition({clampAxis(aim.x, 0), clampAxis(aim.y, 1), aim.z});
}

void ShootingSystem::LookController() {
  if (!fixedPressed) return;
  if (Node* pivot = turret.Get()) {
    const glm::vec3 to = aimPos - pivot->Position();
    // With the aim practically on the pivot there is no direction to turn to, so the rotation is
    // left as it is.
    if (glm::dot(to, to) > 1e-10f) {
      // The share of the remaining turn made in this step: smoothSpeed 10 with a step of 0.02 s
      // gives 0.2. The clamp keeps large values from overshooting, so 50 or more at that step
      // turns at once.
      const float t = std::clamp(smoothSpeed * GetTime().FixedDeltaTime(), 0.f, 1.f);
      pivot->SetRotation(Nlerp(pivot->Rotation(), LookRotation(to), t));
    }
  }
  if (UIController* ui = UIController::instance.Get()) ui->ControlTargetImagePosition(target.Get());
}

// ---- firing --------------------------------------------------------------------------------------

void ShootingSystem::ShootController() {
  Runtime& rt = GetRuntime();
  const float dt = GetTime().FixedDeltaTime();
  // Runs down whether or not the trigger is held, so time spent not firing counts toward the next
  // shot.
  tm -= dt;
  const WeaponData* w = CurrentWeapon();
  // Without a weapon the beam and its heat must not outlast the last one, so both are dropped
  // before leaving.
  if (!w) {
    fixedPressed = false;
    DestroyRay();
    ResetRayHeat();
    return;
  }
  if (UIController* ui = UIController::instance.Get()) ui->SetCooldown(tm, w->shootTime);

  // Must come before the rotator, beam and particle updates, which read fixedPressed in this same
  // step. While pressed stays true, the next FixedStartClickCheck begins a new drag, so aiming
  // resumes from the place the pointer has then.
  if (InputHelper::IsPointerOverControl(rt) || GetTime().GameTime() - _disabledShootingTime < kDisabledShootingSeconds)
    fixedPressed = false;

  if (currentTurret) {
    if (SimpleRotator* rotator = currentTurret->simpleRotator.Get()) rotator->active = fixedPressed;
    if (MortarLauncherWarmUp* warmUp = currentTurret->mortarLauncherWarmUp.Get()) warmUp->Setup(tm, GetRoundCooldown(*w));
  }
  RayHeatCheck(*w);
  TurretParticleCheck();

  if (!fixedPressed) return;
  // An empty magazine ends the step here, so the step that refills it does not fire yet.
  if (bullets < 1) {
    Reload(false);
    return;
  }
  if (tm > 0.f) return;

  RecoilKick();
  Shoot();
  if (w->IsRoundFiring) {
    // Counted before the cooldown is chosen. Counted after it, the long pause would follow the
    // first shot of a round instead of the last.
    ++bulletsShot;
    tm = GetRoundCooldown(*w);
  } else {
    tm = w->shootTime * GetFireRateMultiplier();
  }
  if (GameWeaponSelection* bar = GameWeaponSelection::I()) bar->Fire();
}

// Fires one volley. Missing set-up makes it return without a shot, but the caller has already
// kicked the turret and starts the cooldown all the same.
void ShootingSystem::Shoot() {
  GameController* gc = GameController::instance.Get();
  const WeaponData* w = CurrentWeapon();
  if (!gc || !w || !currentTurret) return;
  Runtime& rt = GetRuntime();
  const Turret& t = *currentTurret;
  const PlayerDataSave& data = gc->playerData();
  Node* bulletTemplate = w->bulletPrefab.Get();
  Node* muzzle = t.shootSpawn.Get();
  // A turret without a muzzle fires from its model's position, and without a pivot the muzzle also
  // gives the direction.
  if (!muzzle) muzzle = t.turret.Get();
  const Node* pivot = turret.Get();
  if (!pivot) pivot = muzzle;
  if (!bulletTemplate || !muzzle) return;

  float damage = data.instanceDamage + w->weaponDamage;
  // The factor is read once, so the projectiles of one volley share the same heat.
  if (w->IsRay) damage *= RayDamageFactor(*w);
  const glm::vec3 origin = muzzle->Position();
  const glm::vec3 aimEuler = pivot->EulerAngles();
  Node* worldRoot = gc->worldRoot.Get();
  PhysicsWorld& physics = PhysicsWorld::Of(rt);

  for (int i = 0; i < w->numberOfProjectiles; ++i) {
    // Each projectile draws its own two angles: a shootingOffset of 2 puts both between -2 and 2.
    // The damage is not divided among them; each NormalBullets projectile carries the full amount.
    const float a = Random::Range(-w->shootingOffset, w->shootingOffset);
    const float b = Random::Range(-w->shootingOffset, w->shootingOffset);
    const glm::quat rot = EulerToQuat(aimEuler + glm::vec3(a, b, 0.f));
    Node* shot = rt.Pool().Spawn(bulletTemplate, origin, rot, worldRoot);
    // A failed spawn ends the volley here, before casing, sound, flash and haptics.
    if (!shot) return;
    if (NormalBullets* bullet = shot->GetComponent<NormalBullets>()) {
      bullet->damage = damage;
      PlayerBullet* playerBullet = dynamic_cast<PlayerBullet*>(bullet);
      // A fast bullet fired while the aim rests on an enemy deals its damage now instead of on
      // arrival. The cast follows the bullet's own spread direction, so one that strays past the
      // enemy finds nothing and keeps its normal collision.
      if (playerBullet && lastAttackWasHit && playerBullet->speed > kPreHitMinSpeed) {
        RaycastHit hit;
        if (physics.LineCast(origin, origin + rot * kForward * kPreHitDistance, hit, shootingMask) &&
            IsEnemyCollider(hit.node)) {
          lastAttackRaycastHit = {hit.point, hit.normal, hit.distance, Handle<Collider>(hit.collider)};
          PlayerBullet::PublicHitCollider(origin, hit, playerBullet->impactPrefab.Get(), playerBullet->Sparks.Get(),
                                          bullet->damage);
          // Must follow the spawn, because PlayerBullet::OnEnable clears the flag. Without it the
          // same bullet would deal its damage a second time on contact.
          playerBullet->fakeHit = true;
        }
      }
    }
    shot->SetPositionAndRotation(origin, rot);
    GarbageManager::Add(shot);
  }

  if (Node* shell = t.shellPosition.Get()) {
    // The casing effect itself serves as the pool template, and a missing ejection point or effect
    // leaves the casing out.
    if (ParticleSystem* casing = playerShellSystem.Get()) {
      if (Node* c = rt.Pool().Spawn(&casing->GetNode(), shell->Position() + WorldStep(), shell->Rotation(), worldRoot))
        GarbageManager::Add(c);
    }
  }
  if (PreferencesManager::SoundOn()) {
    if (SoundDatabase* sounds = SoundDatabase::Instance()) sounds->PlaySound(w->soundName, w->oneSound);
  }
  if (ParticleSystem* flash = t.shootSystem.Get()) flash->Play();
  if (rt.Services().haptics) rt.Services().haptics->LightImpact();
}

void ShootingSystem::RecoilKick() {
  const GameController* gc = GameController::instance.Get();
  if (!gc || !gc->inGame || !gc->active) return;
  Node* pivot = turret.Get();
  if (!pivot) return;
  // Kicks overlap when shots come faster than a kick lasts: they all push from the same rest
  // position, so the turret never creeps off its mount.
  if (_recoilDepth++ == 0) _turretRestPosition = pivot->LocalPosition();
  // Set from the rest position rather than added to the current one, so a second kick during the
  // first does not push further back.
  pivot->SetLocalPosition(_turretRestPosition + glm::vec3(kRecoilKick, 0.f, 0.f));
  Handle<Node> aim;
  if (UIController* ui = UIController::instance.Get()) aim = Handle<Node>(ui->target.Get());
  // The marker, unlike the turret, shrinks from its current scale, so overlapping kicks add up
  // until one of them ends and sets the scale back to 1.
  if (Node* a = aim.Get()) a->SetLocalScale(a->LocalScale() - kRecoilAimShrink);
  // A delayed call rather than a routine: its slot is reused, so a kick per shot allocates nothing.
  Handle<ShootingSystem> self(this);
  GetRuntime().Tweens().DelayedCall(kRecoilSeconds, [self, aim] {
    ShootingSystem* s = self.Get();
    if (!s) return;
    // With two overlapping kicks the first end takes the depth from 2 to 1 and leaves the turret
    // pushed; the second reaches 0 and returns it. The check keeps calls from before an OnEnable
    // from driving the depth below zero.
    if (s->_recoilDepth > 0) --s->_recoilDepth;
    if (Node* pivot = s->turret.Get()) {
      if (s->_recoilDepth == 0) pivot->SetLocalPosition(s->_turretRestPosition);
      if (Node* a = aim.Get()) a->SetLocalScale(glm::vec3(1.f));
    }
  }, false, Handle<Object>(this));
}

bool ShootingSystem::Reload(bool instantly) {
  bulletsShot = 0;
  const WeaponData* w = CurrentWeapon();
  if (!instantly) {
    tm2 -= GetTime().FixedDeltaTime();
    if (tm2 > 0.f) return false;
  }
  bullets = w ? w->bulletCount : 0;
  return true;
}

// Stores the time alone; ShootController holds fire until kDisabledShootingSeconds have passed
// since. Calling again restarts the wait.
void ShootingSystem::DisableShooting() { _disabledShootingTime = GetTime().GameTime(); }

float ShootingSystem::GetFireRateMultiplier() {
  const GameController* gc = GameController::instance.Get();
  if (!gc) return 1.f;
  const float m = gc->playerData().fireRateMultiplier;
  return m > 0.f ? 1.f / m : 1.f;
}

float ShootingSystem::GetRoundCooldown(const WeaponData& weapon) const {
  // With RoundSize 3, counts 1 and 2 leave a remainder and give the short RoundShootTime, while
  // count 3 gives 0 and the full shootTime. A RoundSize of zero or less makes each pause a full
  // one and avoids a modulo by zero.
  const int k = weapon.RoundSize > 0 ? bulletsShot % weapon.RoundSize : 0;
  return (k == 0 ? weapon.shootTime : weapon.RoundShootTime) * GetFireRateMultiplier();
}

// ---- ray weapons ---------------------------------------------------------------------------------

LaserBeam* ShootingSystem::RayInstance() const { return _rayInstance.Get(); }

float ShootingSystem::RayDamageFactor(const WeaponData& weapon) const {
  // Heat rises from 0 to 1 over HeatTime. With HeatTime 4, MaxDamageMultiplier 2 and 1 s of
  // heating, the heat is 0.25 and the factor 1.5; at full heat it is 3. A HeatTime of zero means
  // full heat from the start.
  const float heat = weapon.HeatTime > 0.f ? std::min(_rayHeatingTime / weapon.HeatTime, 1.f) : 1.f;
  return 1.f + weapon.MaxDamageMultiplier * heat;
}

void ShootingSystem::ResetRayHeat() {
  _rayIsPeak = false;
  _rayHeatingTime = 0.f;
  _rayPeakTime = 0.f;
}

// Drives the beam through a repeating cycle while the trigger is held: with HeatTime 2 and
// PeakTime 1 it warms for 2 s, stays at full heat for 1 s, then starts cold again. Releasing the
// trigger or changing to a weapon without a ray ends the beam and the cycle.
bool ShootingSystem::RayHeatCheck(const WeaponData& w) {
  if (!(w.IsRay && fixedPressed)) {
    DestroyRay();
    ResetRayHeat();
    return false;
  }
  CreateOrAdjustRay(w);
  const float dt = GetTime().FixedDeltaTime();
  if (!_rayIsPeak) {
    _rayHeatingTime += dt;
    if (_rayHeatingTime >= w.HeatTime) _rayIsPeak = true;
  } else {
    // The heating time is left alone during the peak, so damage and width stay at their maximum
    // until the reset.
    _rayPeakTime += dt;
    if (_rayPeakTime >= w.PeakTime) ResetRayHeat();
  }
  return false;
}

void ShootingSystem::CreateOrAdjustRay(const WeaponData& w) {
  Node* muzzle = currentTurret ? currentTurret->shootSpawn.Get() : nullptr;
  LaserBeam* beam = _rayInstance.Get();
  if (!beam) {
    Node* prefab = RayPrefab.Get();
    // A new beam needs both template and muzzle; a beam that already exists goes on without a
    // muzzle and keeps its last length.
    if (!prefab || !muzzle) return;
    Node* node = GetRuntime().Pool().Spawn(prefab, muzzle->Position(), muzzle->Rotation(), muzzle);
    if (!node) return;
    node->SetLocalPosition(glm::vec3(0.f));
    node->SetRotation(muzzle->Rotation());
    beam = node->GetComponent<LaserBeam>();
    if (!beam) {
      Log::Warningf("ShootingSystem: the ray template '{}' has no LaserBeam; no beam is shown", prefab->Name());
      GetRuntime().Pool().Despawn(node);
      return;
    }
    _rayInstance = beam;
    _rayLineRenderer = beam->Line();
    beam->SetWidthMultiplier(_rayMinWidth);
  } else {
    // The same heat that raises the damage widens the beam: from 1 to 3, half heat gives 2.
    const float heat = w.HeatTime > 0.f ? Clamp01(_rayHeatingTime / w.HeatTime) : 1.f;
    beam->SetWidthMultiplier(_rayMinWidth + (_rayMaxWidth - _rayMinWidth) * heat);
  }
  // aimPos lies on the enemy when the aim has snapped to one, so the beam ends at its surface.
  if (muzzle) beam->SetLength(glm::distance(muzzle->Position(), aimPos));
}

void ShootingSystem::DestroyRay() {
  LaserBeam* beam = _rayInstance.Get();
  // Forgotten before the fade starts, so a new press during the fade creates its own beam instead
  // of taking up the dying one.
  _rayInstance.Reset();
  _rayLineRenderer.Reset();
  if (!beam) return;
  beam->PrepareDisable(kRayFadeSeconds);
  Handle<LaserBeam> faded(beam);
  // The pool may hand this beam out again before the fade call arrives. The use number then
  // differs, and the call leaves the new beam alone.
  const uint64_t use = beam->Use();
  Runtime* rt = &GetRuntime();
  GetRuntime().Tweens().DelayedCall(kRayFadeSeconds, [faded, use, rt] {
    if (LaserBeam* b = faded.Get(); b && b->Use() == use) rt->Pool().Despawn(&b->GetNode());
  });
}

// ---- turret effects ------------------------------------------------------------------------------

void ShootingSystem::TurretParticleCheck() {
  if (!currentTurret || currentTurret->activeParticleSystems.empty()) return;
  // Reached only for turrets with held-trigger effects. Repeated in each step, it keeps the scroll
  // delayed for as long as the trigger is down.
  if (fixedPressed) GameController::DelayWorldScroll(kWorldScrollDelaySeconds);
  for (const Ref<ParticleSystem>& ref : currentTurret->activeParticleSystems) {
    ParticleSystem* fx = ref.Get();
    // An effect already in the wanted state is skipped, so Play is not called again in each step.
    if (!fx || fx->IsPlaying() == fixedPressed) continue;
    if (fixedPressed) fx->Play();
    else fx->Stop();
  }
}

// ---- stopping and set-up -------------------------------------------------------------------------

void ShootingSystem::OnGameStatusChanged(bool, bool) { CancelEffects(); }

void ShootingSystem::OnStartWinAnimation() { CancelEffects(); }

void ShootingSystem::CancelEffects() {
  // Must come first: TurretParticleCheck reads the flag and would keep the effects playing if it
  // were still set.
  fixedPressed = false;
  DestroyRay();
  TurretParticleCheck();
  // The combat tick stops with the level, so nothing else would tell the barrels to stop.
  if (currentTurret) {
    if (SimpleRotator* rotator = currentTurret->simpleRotator.Get()) rotator->active = false;
  }
}

void ShootingSystem::OnCameraPositionSet() {
  ResetRayHeat();
  // The heat is reset on each call, but the target is placed once, so later camera events do not
  // undo the player's aim. If camera or target is missing, the flag stays clear and the next event
  // tries again.
  if (centerPositionSetupComplete) return;
  const Camera* cam = Camera::Main(GetRuntime());
  Node* t = target.Get();
  if (!cam || !t) return;
  const Node& view = cam->GetNode();
  t->SetPosition(view.Position() + view.Forward() * targetPlacementDistance);
  centerPositionSetupComplete = true;
}

}  // namespace cg
