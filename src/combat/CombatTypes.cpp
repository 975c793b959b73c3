/*
 * Gives combat component classes the string names by which the registry knows them, after
 * RegisterCombatDataTypes has put in the data types.
 */
#include "combat/CombatTypes.h"

#include "combat/EnemyBullet.h"
#include "combat/GameWeaponTableItem.h"
#include "combat/LaserBeam.h"
#include "combat/LoopShootController.h"
#include "combat/MortarLauncherWarmUp.h"
#include "combat/NormalBullets.h"
#include "combat/PlayerBullet.h"
#include "combat/PlayerLauncherBullet.h"
#include "combat/PlayerPlanePart.h"
#include "combat/ReturnToPoolAfter.h"
#include "combat/SimpleRotator.h"
#include "combat/WeaponData.h"
#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterCombatTypes(TypeRegistry& registry) {
  RegisterCombatDataTypes(registry);
  // The quoted name is a literal with no tie to the class: renaming the class in C++ leaves its
  // registered name as it was. The base projectile is registered as a kind of its own; used
  // directly it flies and ages, and its OnHit does nothing.
  registry.RegisterComponent<NormalBullets>("NormalBullets");
  registry.RegisterComponent<PlayerBullet>("PlayerBullet");
  registry.RegisterComponent<PlayerLauncherBullet>("PlayerLauncherBullet");
  registry.RegisterComponent<EnemyBullet>("EnemyBullet");
  registry.RegisterComponent<GameWeaponTableItem>("GameWeaponTableItem");
  registry.RegisterComponent<SimpleRotator>("SimpleRotator");
  registry.RegisterComponent<MortarLauncherWarmUp>("MortarLauncherWarmUp");
  registry.RegisterComponent<LaserBeam>("LaserBeam");
  registry.RegisterComponent<LoopShootController>("LoopShootController");
  registry.RegisterComponent<ReturnToPoolAfter>("ReturnToPoolAfter");
  registry.RegisterComponent<PlayerPlanePart>("PlayerPlanePart");
}

}  // namespace cg
