#pragma once
// Stub of the in-level weapon bar, built for the game flow: at every level start and revive the
// list goes back to the base weapon (the first of the catalogue), which becomes the current weapon
// with its turret shown. The slots, added booster weapons, shot counting and refills are left to
// the weapons and weapon-selection issue, which completes this class.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"

#include <vector>

namespace cg {

class WeaponData;

class GameWeaponSelection final : public SingletonMono<GameWeaponSelection> {
 public:
  using SingletonMono::SingletonMono;

  struct GameWeapon {
    WeaponData* weaponData = nullptr;  // owned by the content library
    bool IsInfiniteBullets = false;
  };

  // The weapons of this level; entry 0 is the base weapon while a level runs.
  const std::vector<GameWeapon>& GetGameWeapons() const { return _gameWeapons; }

  // At a level start or revive (inGame true): the list holds the base weapon only, and it is
  // selected.
  void OnGameStatusChanged(bool inGame, bool isRevival);
  // Counts a shot of the current weapon (the limited weapons come with the weapon-bar issue).
  void Fire() {}

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GameWeaponSelection>&) {}

 private:
  std::vector<GameWeapon> _gameWeapons;
  SubscriptionId _statusSubscription = 0;
};

}  // namespace cg
