#pragma once
// A spinning part of a model (the barrels of a rotary gun, a propeller): while `active` it turns
// about its own axes by rotationAxis degrees per second, frame by frame.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class SimpleRotator final : public Component {
 public:
  using Component::Component;

  bool active = true;
  glm::vec3 rotationAxis{0.f, 0.f, 360.f};  // Euler degrees per second, about the node's own axes

  void Update() override;

  static void Reflect(Reflector<SimpleRotator>& r);
};

}  // namespace cg
