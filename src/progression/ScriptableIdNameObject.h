#pragma once
// Base of every catalogue item (weapons, planes, money prizes, upgrade lines, boosters). Items are
// data assets: authored once, owned by the content library, read-only while the game runs.
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"

#include <string>
#include <string_view>

namespace cg {

class ScriptableIdNameObject : public Asset {
 public:
  // The item's key in every store ("AcquireStatuses", "_boughtStatus"); unique among all items
  // (ValidateCatalogue checks it) and never changed once players have saved with it.
  std::string IdName;
  // The name shown to the player.
  std::string DisplayName;

  // The registered asset type name, e.g. "WeaponData".
  virtual std::string_view TypeName() const = 0;
  // The item's default text form: "NAME (TYPE)", with the asset's name (its file stem).
  std::string ToString() const;

  template <class T>
  static void Reflect(Reflector<T>& r) {
    r.Field("IdName", &ScriptableIdNameObject::IdName).Required().Doc("unique key of the item in the stores");
    r.Field("DisplayName", &ScriptableIdNameObject::DisplayName).Doc("name shown to the player");
  }
};

}  // namespace cg
