#pragma once
// A weapon of the catalogue (DataManager::AllWeapons): everything that fires, prices, shows or
// grants a weapon reads this record. Authored once per weapon; read-only while the game runs.
// The defaults below are those of a new asset.
#include "platform/content/Refs.h"
#include "platform/ui/Sprite.h"
#include "progression/ScriptableIdNameObject.h"

#include <string>

namespace cg {

class TypeRegistry;

class WeaponData final : public ScriptableIdNameObject {
 public:
  TemplateRef modelPrefab;            // the 3D model; its node name selects the plane's turret
  int numberOfAdsToGet = 0;           // ads to watch in the gift window; <= 0: not offered there
  float weaponCooldown = 0.f;         // refill time of a limited weapon after its last shot, seconds
  float weaponDamage = 0.f;           // damage of one projectile before multipliers
  float vulnurableWeaponDamage = 0.f; // replaces the damage on a part marked vulnerable
  int numberOfProjectiles = 1;        // projectiles per shot
  float shootTime = 0.f;              // delay after a shot (after a round's last shot), seconds
  int bulletCount = 0;                // magazine; shots of a limited weapon
  float shootingOffset = 0.f;         // spread: uniform pitch and yaw offset in [-x, x], degrees
  TemplateRef bulletPrefab;           // the projectile
  std::string soundName;              // shot sound in the sound table
  bool oneSound = false;              // single-instance flag handed to the sound table
  int price = 100;                    // shop price, money
  float vulnerableMultiplier = 1.f;   // authored, not read by the game
  int aimImageIndex = 0;              // crosshair variant of the HUD
  float displayObjectScale = 4.f;     // model scale in shop renders (> 0)
  bool hideFromShop = false;          // no shop cell
  bool IsRay = false;                 // beam weapon that heats up
  float MaxDamageMultiplier = 2.f;    // ray: damage x (1 + this) at full heat
  float HeatTime = 2.f;               // ray: seconds of continuous fire to full heat
  float PeakTime = 5.f;               // ray: seconds at full heat before it falls back to 0
  bool IsRoundFiring = false;         // fires in rounds
  float RoundShootTime = 0.f;         // round: delay between the shots of a round, seconds
  int RoundSize = 0;                  // round: shots per round, >= 1 when IsRoundFiring
  AssetRef<Sprite> visualSprite;      // icon: weapon bar, shop, reward windows
  int uiAmmo = 0, uiReload = 0, uiPower = 0;  // authored, not read by the game

  // Owned by the player, as PlayerWeaponStockManager::I() knows it; false (logged) without one.
  bool IsAvailable() const;
  // true: own the weapon and save the ownership store at once; false does nothing (ownership is
  // never taken back).
  void SetIsAvailable(bool available) const;

  std::string_view TypeName() const override { return "WeaponData"; }

  static void Reflect(Reflector<WeaponData>& r);
};

// Registers WeaponData as the asset type "WeaponData". RegisterProgressionTypes calls it too, since
// the catalogue cannot be read without it; calling both is harmless.
void RegisterCombatDataTypes(TypeRegistry& registry);

}  // namespace cg
