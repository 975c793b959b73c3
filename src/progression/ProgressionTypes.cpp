/*
 * Maps name strings to C++ types: the combat data types through their own function, then three
 * assets and five components. The strings stand apart from the class names, so renaming a class
 * leaves its registered name unchanged until the string is edited too.
 */
#include "progression/ProgressionTypes.h"

#include "combat/WeaponData.h"
#include "platform/content/TypeRegistry.h"
#include "progression/DataManager.h"
#include "progression/MoneyData.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/UpgradeDataHelper.h"

namespace cg {

void RegisterProgressionTypes(TypeRegistry& registry) {
  RegisterCombatDataTypes(registry);
  registry.RegisterAsset<PlayerPlaneData>("PlayerPlaneData");
  registry.RegisterAsset<MoneyData>("MoneyData");
  registry.RegisterAsset<PlaneUpgradeData>("PlaneUpgradeData");
  registry.RegisterComponent<SaveManager>("SaveManager");
  registry.RegisterComponent<DataManager>("DataManager");
  registry.RegisterComponent<PlayerWeaponStockManager>("PlayerWeaponStockManager");
  registry.RegisterComponent<PlaneUpgradeManager>("PlaneUpgradeManager");
  registry.RegisterComponent<UpgradeDataHelper>("UpgradeDataHelper");
}

}  // namespace cg
