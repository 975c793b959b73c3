#pragma once
// Registers the progression module's components and data assets with a runtime's registry:
// components SaveManager, DataManager, PlayerWeaponStockManager, PlaneUpgradeManager,
// UpgradeDataHelper; assets PlayerPlaneData, MoneyData, PlaneUpgradeData and (through
// RegisterCombatDataTypes, which the catalogue needs) WeaponData. Call once per runtime, before
// content is read; calling it again is harmless.
namespace cg {

class TypeRegistry;

void RegisterProgressionTypes(TypeRegistry& registry);

}  // namespace cg
