#include "combat/ShootingSystem.h"

#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "progression/PlayerDataSave.h"

namespace cg {

namespace {
constexpr double kDisabledShootingSeconds = 0.1;
}

void ShootingSystem::Turret::Reflect(Reflector<Turret>& r) {
  r.Field("turret", &Turret::turret).Required().Doc("turret model; named like its weapons' model template");
  r.Field("shootSpawn", &Turret::shootSpawn).Doc("the muzzle");
  r.Field("shellPosition", &Turret::shellPosition).Doc("where shell casings are ejected (optional)");
  r.Field("shootSystem", &Turret::shootSystem).Doc("muzzle flash (optional)");
  r.Field("separetedBase", &Turret::separetedBase).Doc("separate base shown with the turret (optional)");
}

void ShootingSystem::Awake() { instance = this; }

void ShootingSystem::OnDestroy() {
  if (GameController* gc = GameController::instance.Get()) {
    gc->GameStatusChanged.Unsubscribe(_statusSubscription);
    gc->StartWinAnimation.Unsubscribe(_winSubscription);
  }
  if (instance.Get() == this) instance.Reset();
}

void ShootingSystem::Start() {
  GameController* gc = GameController::instance.Get();
  if (gc) {
    if (const WeaponData* w = gc->playerData().CurrentWeapon()) bullets = w->bulletCount;
    Handle<ShootingSystem> self(this);
    _statusSubscription = gc->GameStatusChanged.Subscribe([self](bool inGame, bool isRevival) {
      if (ShootingSystem* s = self.Get()) s->OnGameStatusChanged(inGame, isRevival);
    });
    _winSubscription = gc->StartWinAnimation.Subscribe([self] {
      if (ShootingSystem* s = self.Get()) s->OnStartWinAnimation();
    });
  }
}

void ShootingSystem::ClickCheck() {
  const Input& input = Input::Of(GetRuntime());
  if (input.PointerDown()) pressed = true;
  if (input.PointerUp()) pressed = false;
}

void ShootingSystem::FixedStartClickCheck() {
  if (pressed && !fixedPressed) fixedPressed = true;
}

void ShootingSystem::TargetController() {}

void ShootingSystem::ShootController() {
  // Firing waits for a moment after a weapon change, so that the tap on the slot does not shoot.
  if (GetTime().GameTime() - _disabledShootingTime < kDisabledShootingSeconds) fixedPressed = false;
}

void ShootingSystem::LookController() {}

void ShootingSystem::FixedEndClickCheck() {
  if (!pressed && fixedPressed) fixedPressed = false;
}

bool ShootingSystem::Reload(bool instantly) {
  bulletsShot = 0;
  const GameController* gc = GameController::instance.Get();
  const WeaponData* w = gc ? gc->playerData().CurrentWeapon() : nullptr;
  if (!instantly) {
    tm2 -= GetTime().FixedDeltaTime();
    if (tm2 > 0.f) return false;
  }
  bullets = w ? w->bulletCount : 0;
  return true;
}

void ShootingSystem::DisableShooting() { _disabledShootingTime = GetTime().GameTime(); }

float ShootingSystem::GetFireRateMultiplier() {
  const GameController* gc = GameController::instance.Get();
  if (!gc) return 1.f;
  const float m = gc->playerData().fireRateMultiplier;
  return m > 0.f ? 1.f / m : 1.f;
}

float ShootingSystem::GetRoundCooldown(const WeaponData& weapon) const {
  const int k = weapon.RoundSize > 0 ? bulletsShot % weapon.RoundSize : 0;
  return (k == 0 ? weapon.shootTime : weapon.RoundShootTime) * GetFireRateMultiplier();
}

void ShootingSystem::OnGameStatusChanged(bool, bool) { CancelEffects(); }

void ShootingSystem::OnStartWinAnimation() { CancelEffects(); }

void ShootingSystem::CancelEffects() { fixedPressed = false; }

}  // namespace cg
