/*
 * Draws a random paint colour and looks it up among the materials already made, cloning the base
 * material just when that colour comes up for the first time.
 */
#include "presentation/ColorPicker.h"

#include "common/CollectionExtension.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/RenderContent.h"
#include "platform/scene/Node.h"

namespace cg {

std::shared_ptr<Material> ColorPicker::GetRandomColorMaterial() {
  if (!BaseMaterial) {
    Log::Errorf("ColorPicker on '{}' has no BaseMaterial; name the material the paints are made from",
                GetNode().Path());
    return nullptr;
  }
  if (Colors.empty()) {
    Log::Warningf("ColorPicker on '{}' has no Colors; enemies keep the base material (add colours to paint them)",
                  GetNode().Path());
    return BaseMaterial;
  }
  const Color c = CollectionExtension::Random(Colors);
  // A colour listed twice in Colors is drawn twice as often, yet both entries find the same saved
  // material.
  for (const auto& [colour, material] : SavedMaterials)
    if (colour == c) return material;
  auto material = BaseMaterial->Clone();
  // The colour goes on the clone, so the base stays unpainted for the next one.
  material->SetColor(ColorPaint, c);
  SavedMaterials.emplace_back(c, material);
  return material;
}

void ColorPicker::Reflect(Reflector<ColorPicker>& r) {
  r.Field("BaseMaterial", &ColorPicker::BaseMaterial).Required().Doc("material asset the paints are copied from");
  r.Field("Colors", &ColorPicker::Colors).Doc("paint colours, drawn uniformly");
}

}  // namespace cg
