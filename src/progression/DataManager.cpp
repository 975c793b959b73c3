/*
 * Finds catalogue entries by scanning the authored lists from the front, and binds both lists to
 * required content fields.
 */
#include "progression/DataManager.h"

namespace cg {

namespace {
template <class T>
T* FindById(const CatalogueList<T>& list, std::string_view idName) {
  // Empty references are passed over, and if two entries share an IdName the earlier one wins.
  for (const auto& item : list)
    if (item && item->IdName == idName) return item.Get();
  return nullptr;
}
}  // namespace

WeaponData* DataManager::FindWeapon(std::string_view idName) const { return FindById(AllWeapons, idName); }

PlayerPlaneData* DataManager::FindPlane(std::string_view idName) const { return FindById(AllPlanes, idName); }

void DataManager::Reflect(Reflector<DataManager>& r) {
  r.Field("AllWeapons", &DataManager::AllWeapons).Required().Doc("every weapon; entry 0 is the base weapon");
  r.Field("AllPlanes", &DataManager::AllPlanes).Required().Doc("every plane, in the order of the plane models");
}

}  // namespace cg
