#pragma once
// The catalogue: every weapon and every plane, in their authored order. Entry 0 of AllWeapons is
// the base weapon every level starts with; a plane's index in AllPlanes is its index among the
// player's plane models. Both lists are scene settings and must hold at least one entry (a content
// error otherwise).
#include "combat/WeaponData.h"
#include "common/SingletonMono.h"
#include "progression/CheckedAssetList.h"
#include "progression/PlayerPlaneData.h"

#include <string_view>

namespace cg {

template <class T>
using CatalogueList = CheckedAssetList<T, NotEmptyEveryEntrySet>;

class DataManager final : public SingletonMono<DataManager> {
 public:
  using SingletonMono::SingletonMono;

  CatalogueList<WeaponData> AllWeapons;
  CatalogueList<PlayerPlaneData> AllPlanes;

  // The first entry with this IdName, or null. Pointers are owned by the content library.
  WeaponData* FindWeapon(std::string_view idName) const;
  PlayerPlaneData* FindPlane(std::string_view idName) const;

  static void Reflect(Reflector<DataManager>& r);
};

}  // namespace cg
