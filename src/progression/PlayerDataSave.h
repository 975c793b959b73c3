#pragma once
// The one record of the player's progress, money and preferences, stored as JSON under
// "_playerDataSave". One object, owned by StockData's cache, read and changed in place by the whole
// game (SaveManager::GetPlayerDataSave, the game controller's playerData); it reaches the store
// only at the save points.
//
// Stored members, written in this order, every one also at its default: currentPlaneKey,
// currentWeaponKey, instanceDamage, currentMoney, chestDropProgress, newPlaneDropProgress,
// currentWorldFromPool, currentLevelInWorld, levelProgress, planeTakeProposed, giftCountInited,
// newGiftsCount, music, sound, vibro. The run-time members (the current weapon, the multipliers,
// health, baseHealth) are never written, and ignored when a stored text holds them.
#include "progression/StoredForm.h"

#include <string>
#include <string_view>

namespace cg {

class WeaponData;

inline constexpr std::string_view kPlayerDataSaveKey = "_playerDataSave";

class PlayerDataSave {
 public:
  std::string currentPlaneKey;   // IdName of the plane flown; empty is "none" (stored as null)
  std::string currentWeaponKey;  // IdName of the current weapon; set through SetCurrentWeapon

  // The current weapon (run time only; the stored form keeps its key). Null until the start-up
  // repair has run. Owned by the content library.
  WeaponData* CurrentWeapon() const { return _currentWeapon; }
  // Also sets currentWeaponKey to the weapon's IdName (empty for null).
  void SetCurrentWeapon(WeaponData* weapon);

  float fireRateMultiplier = 1.f;  // run time: the shooting system fires every shootTime / this
  float damageMultiplier = 1.f;    // run time: factor on the damage the player deals
  float health = 500.f;            // run time: maximum health of the current level
  float baseHealth = 500.f;        // run time: base of the maximum-health formula
  float instanceDamage = 0.f;      // flat damage added to every player bullet
  int currentMoney = 0;
  float chestDropProgress = 0.f;     // kept in the stored form; nothing reads it
  float newPlaneDropProgress = 0.f;  // mystery-box progress, percent in [0, 100)
  int currentWorldFromPool = 0;      // index of the current world
  int currentLevelInWorld = 0;       // index of the current level in that world
  int levelProgress = 0;             // levels won so far; the level shown is this + 1
  bool planeTakeProposed = false;
  bool giftCountInited = false;
  int newGiftsCount = 0;
  bool music = true;
  bool sound = true;
  bool vibro = true;

  template <class Self, class Visitor>
  static void VisitStored(Self& r, Visitor& v) {
    v("currentPlaneKey", r.currentPlaneKey);
    v("currentWeaponKey", r.currentWeaponKey);
    v("instanceDamage", r.instanceDamage);
    v("currentMoney", r.currentMoney);
    v("chestDropProgress", r.chestDropProgress);
    v("newPlaneDropProgress", r.newPlaneDropProgress);
    v("currentWorldFromPool", r.currentWorldFromPool);
    v("currentLevelInWorld", r.currentLevelInWorld);
    v("levelProgress", r.levelProgress);
    v("planeTakeProposed", r.planeTakeProposed);
    v("giftCountInited", r.giftCountInited);
    v("newGiftsCount", r.newGiftsCount);
    v("music", r.music);
    v("sound", r.sound);
    v("vibro", r.vibro);
  }

 private:
  WeaponData* _currentWeapon = nullptr;
};

}  // namespace cg
