#pragma once
// A plane of the catalogue (DataManager::AllPlanes): its model and where the preview shows it.
#include "platform/content/Refs.h"
#include "progression/ScriptableIdNameObject.h"

#include <glm/vec3.hpp>

namespace cg {

class PlayerPlaneData final : public ScriptableIdNameObject {
 public:
  TemplateRef PlaneObject;           // the plane model
  glm::vec3 ShopPosition{0.f};       // local to the preview, metres
  glm::vec3 ShopRotation{0.f};       // Euler degrees, local to the preview

  std::string_view TypeName() const override { return "PlayerPlaneData"; }

  static void Reflect(Reflector<PlayerPlaneData>& r) {
    ScriptableIdNameObject::Reflect(r);
    r.Field("PlaneObject", &PlayerPlaneData::PlaneObject).Doc("template of the plane model");
    r.Field("ShopPosition", &PlayerPlaneData::ShopPosition).Doc("model position in the preview, metres");
    r.Field("ShopRotation", &PlayerPlaneData::ShopRotation).Doc("model rotation in the preview, Euler degrees");
  }
};

}  // namespace cg
