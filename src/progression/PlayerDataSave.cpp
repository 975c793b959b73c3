/*
 * Keeps the run-time weapon pointer and its stored IdName key in step.
 */
#include "progression/PlayerDataSave.h"

#include "combat/WeaponData.h"

namespace cg {

void PlayerDataSave::SetCurrentWeapon(WeaponData* weapon) {
  _currentWeapon = weapon;
  currentWeaponKey = weapon ? weapon->IdName : std::string();
}

}  // namespace cg
