#pragma once
// A catalogue entry with nothing beyond an id and a display name.
#include "progression/ScriptableIdNameObject.h"

namespace cg {

class GenericItem final : public ScriptableIdNameObject {
 public:
  std::string_view TypeName() const override { return "GenericItem"; }

  static void Reflect(Reflector<GenericItem>& r) { ScriptableIdNameObject::Reflect(r); }
};

}  // namespace cg
