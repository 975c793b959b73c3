#pragma once
// A drop shadow for an interface label: before the label's first frame a copy of it, in the shadow
// colour and a few units right and down, is put beneath it. Both then sit under a new node that
// takes the label's place, so the shadow is drawn first and moves with the label, and the copy
// repeats the label's wording whenever it changes.
#include "platform/content/Reflect.h"
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class SimpleShadow final : public Component {
 public:
  using Component::Component;

  // Canvas units from the label to its shadow.
  static constexpr glm::vec3 kOffset{3.f, -3.5f, 0.f};

  Color ShadowColor = Color::White();

  // The colour the shadow is drawn in: ShadowColor, or black at half opacity when it is left white.
  static Color ShadowTint(const Color& shadowColor);

  void Start() override { MakeCopy(); }
  // Makes the shadow copy; once (the component removes itself).
  void MakeCopy();

  static void Reflect(Reflector<SimpleShadow>& r);

 private:
  bool _made = false;
};

}  // namespace cg
