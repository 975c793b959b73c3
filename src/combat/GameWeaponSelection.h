#pragma once
// The in-level weapon bar. Slot 0 always holds the base weapon (the first of the catalogue) with
// endless shots; further slots hold weapons added for this level (weapon boosters) with a limited
// number of shots and a refill after the last one. Tapping a slot makes its weapon the current
// weapon (playerData.currentWeapon, which the shooting system fires) and shows its turret.
//
// The bar never holds more weapons than it has slots: a weapon beyond that is refused with a
// warning, so slot i exists for every weapon i.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"

#include <cstdint>
#include <vector>

namespace cg {

class GameWeaponTableItem;
class WeaponData;

class GameWeaponSelection final : public SingletonMono<GameWeaponSelection> {
 public:
  using SingletonMono::SingletonMono;

  struct GameWeapon {
    WeaponData* weaponData = nullptr;  // owned by the content library
    bool IsInfiniteBullets = false;    // the base weapon: never runs out
    int BulletsCount = 0;              // shots left of a limited weapon
    uint64_t serial = 0;               // tells a refill whether its entry is still in the list
  };

  // Scene settings.
  Ref<Node> TableContent;  // parent of the slots
  std::vector<Ref<GameWeaponTableItem>> GameWeaponTableItems;  // slot i shows weapon i
  Color NormalAmmoColor = Color::White();
  Color NoAmmoColor{0.9f, 0.25f, 0.2f, 1.f};

  // The entries of this level, in bar order (each entry's weaponData is its weapon); entry 0 is
  // the base weapon while a level runs. The tested-weapon offer after a level reads it.
  const std::vector<GameWeapon>& GetGameWeapons() const { return _gameWeapons; }
  int SelectedWeaponIndex() const { return _selectedWeaponIndex; }

  // At a level start or revive (inGame true): the list holds the base weapon only, selected.
  void OnGameStatusChanged(bool inGame, bool isRevival);
  // Adds a limited weapon (a weapon booster); it becomes current when the base weapon was. False,
  // with a warning, when every slot is taken or the weapon is null.
  bool AddWeaponToList(WeaponData* weaponData);
  // Makes entry `index` the current weapon; nothing for an index outside the list or a limited
  // weapon that is refilling.
  void SelectWeapon(int index);
  // Counts a shot of the current weapon; a limited weapon that runs out starts its refill and the
  // base weapon is selected again.
  void Fire();
  // Refills entry `index` after its weapon's cooldown (the slot's fill shows the progress).
  void StartWeaponCooldown(int index);
  // Highlights and slot visibility.
  void UpdateTable();
  // Empties the list (the bar is not touched).
  void ClearWeaponList() { _gameWeapons.clear(); }
  // Slots in the bar.
  int SlotCount() const { return static_cast<int>(GameWeaponTableItems.size()); }

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GameWeaponSelection>& r);

 private:
  bool AddTableItem(const GameWeapon& gameWeapon, int slotIndex);
  GameWeaponTableItem* Slot(int index) const;
  void ShowCount(int slotIndex, int count, const Color& color) const;

  std::vector<GameWeapon> _gameWeapons;
  int _selectedWeaponIndex = 0;
  uint64_t _nextSerial = 0;
  SubscriptionId _statusSubscription = 0;
};

}  // namespace cg
