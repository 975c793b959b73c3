/*
 * Binds the weapon record's fields to named, bounded entries for the content system and answers
 * ownership questions by passing the weapon's IdName to the stock manager. The record itself holds
 * no ownership state, which is why even the setter is const. Both ownership methods reach the
 * manager through one helper, so a manager has to exist in the scene before they can give a real
 * answer.
 */
#include "combat/WeaponData.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "progression/PlayerWeaponStockManager.h"

#include <limits>

namespace cg {

namespace {
// A double holds both limits exactly, so neither bound is rounded.
constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kFloatMax = std::numeric_limits<float>::max();

// Looks the manager up on every call and keeps no pointer. The result may be null, so callers must
// test it; the error is logged again on each failed call.
PlayerWeaponStockManager* Stock(const WeaponData& w) {
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  if (!stock)
    Log::Errorf("weapon '{}': no PlayerWeaponStockManager in the scene, so its ownership is unknown; add one to the "
                "scene with the DataManager",
                w.IdName);
  return stock;
}
}  // namespace

bool WeaponData::IsAvailable() const {
  PlayerWeaponStockManager* stock = Stock(*this);
  // False therefore means either not owned or no manager to ask.
  return stock && stock->IsAvailable(IdName);
}

void WeaponData::SetIsAvailable(bool available) const {
  // Leaves before the lookup, so passing false logs nothing even without a manager.
  if (!available) return;
  // Without a manager the grant is dropped, with only the logged error to show for it.
  if (PlayerWeaponStockManager* stock = Stock(*this)) stock->Acquire(IdName, true);
}

void WeaponData::Reflect(Reflector<WeaponData>& r) {
  ScriptableIdNameObject::Reflect(r);
  r.Field("modelPrefab", &WeaponData::modelPrefab).Doc("weapon model; its node name selects the turret");
  // Left without a range because zero and negative values carry a meaning.
  r.Field("numberOfAdsToGet", &WeaponData::numberOfAdsToGet).Doc("ads to watch in the gift window; 0 or less: not offered");
  r.Field("weaponCooldown", &WeaponData::weaponCooldown).Range(0, kFloatMax).Doc("refill time of a limited weapon, s");
  r.Field("weaponDamage", &WeaponData::weaponDamage).Range(0, kFloatMax).Doc("damage of one projectile");
  r.Field("vulnurableWeaponDamage", &WeaponData::vulnurableWeaponDamage).Range(0, kFloatMax).Doc("damage on a vulnerable part");
  r.Field("numberOfProjectiles", &WeaponData::numberOfProjectiles).Range(0, kIntMax).Doc("projectiles per shot");
  r.Field("shootTime", &WeaponData::shootTime).Range(0, kFloatMax).Doc("delay after a shot, s");
  r.Field("bulletCount", &WeaponData::bulletCount).Range(0, kIntMax).Doc("magazine; shots of a limited weapon");
  r.Field("shootingOffset", &WeaponData::shootingOffset).Range(0, 180).Doc("spread, degrees");
  r.Field("bulletPrefab", &WeaponData::bulletPrefab).Doc("projectile template");
  r.Field("soundName", &WeaponData::soundName).Doc("shot sound in the sound table");
  r.Field("oneSound", &WeaponData::oneSound).Doc("single-instance flag of the shot sound");
  r.Field("price", &WeaponData::price).Range(0, kIntMax).Doc("shop price, money");
  r.Field("vulnerableMultiplier", &WeaponData::vulnerableMultiplier).Doc("not read by the game");
  r.Field("aimImageIndex", &WeaponData::aimImageIndex).Range(0, kIntMax).Doc("crosshair variant of the HUD");
  r.Field("displayObjectScale", &WeaponData::displayObjectScale).Range(1e-3, kFloatMax).Doc("model scale in shop renders");
  r.Field("hideFromShop", &WeaponData::hideFromShop).Doc("no shop cell");
  r.Field("IsRay", &WeaponData::IsRay).Doc("beam weapon that heats up");
  r.Field("MaxDamageMultiplier", &WeaponData::MaxDamageMultiplier).Range(0, kFloatMax).Doc("ray: extra damage factor at full heat");
  // Heat is divided by this value, so the lower bound keeps it above zero. With HeatTime 2,
  // MaxDamageMultiplier 2 and 1 s of heat, damage is scaled by 1 + 2 x 0.5 = 2.
  r.Field("HeatTime", &WeaponData::HeatTime).Range(1e-3, kFloatMax).Doc("ray: seconds of fire to full heat");
  r.Field("PeakTime", &WeaponData::PeakTime).Range(0, kFloatMax).Doc("ray: seconds at full heat");
  r.Field("IsRoundFiring", &WeaponData::IsRoundFiring).Doc("fires in rounds");
  r.Field("RoundShootTime", &WeaponData::RoundShootTime).Range(0, kFloatMax).Doc("round: delay between shots, s");
  // Zero stays within the range because it is the default of weapons that do not fire in rounds.
  r.Field("RoundSize", &WeaponData::RoundSize).Range(0, kIntMax).Doc("round: shots per round (>= 1 when round firing)");
  r.Field("visualSprite", &WeaponData::visualSprite).Doc("weapon icon");
  r.Field("uiAmmo", &WeaponData::uiAmmo).Doc("not read by the game");
  r.Field("uiReload", &WeaponData::uiReload).Doc("not read by the game");
  r.Field("uiPower", &WeaponData::uiPower).Doc("not read by the game");
}

// The string matches what TypeName() returns; change both together.
void RegisterCombatDataTypes(TypeRegistry& registry) { registry.RegisterAsset<WeaponData>("WeaponData"); }

}  // namespace cg
