#pragma once
// Random paint for enemy units: one shared material per colour, made on first request as a copy
// of the base material with its "_ColorPaint" property set to the colour.
#include "platform/content/Reflect.h"
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace cg {

class Material;

class ColorPicker final : public Component {
 public:
  using Component::Component;

  // The shader property that carries the paint colour.
  static constexpr std::string_view ColorPaint = "_ColorPaint";

  std::shared_ptr<Material> BaseMaterial;  // copied for every colour
  std::vector<Color> Colors;               // the paints, drawn uniformly
  // The material made for each colour so far, in the order they were first asked for.
  std::vector<std::pair<Color, std::shared_ptr<Material>>> SavedMaterials;

  // The material of a colour drawn uniformly from Colors (the same object for the same colour).
  // The base material when Colors is empty; null when there is no base material (both logged).
  std::shared_ptr<Material> GetRandomColorMaterial();

  static void Reflect(Reflector<ColorPicker>& r);
};

}  // namespace cg
