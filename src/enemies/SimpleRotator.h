#pragma once
// A spinning piece (a propeller, a radar dish): turns by a fixed amount every frame about its own
// axes. Once `stop` is set it winds down, each axis losing 5 degrees per frame for every second of
// frame time, and disables itself when all axes have reached 0.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class SimpleRotator final : public Component {
 public:
  using Component::Component;

  // Rate at which a winding-down axis loses speed: degrees per frame, per second.
  static constexpr float kWindDownRate = 5.f;

  glm::vec3 rotationAxis{0.f};  // Euler degrees added per frame
  bool stop = false;            // wind down
  bool active = true;

  void Update() override;

  static void Reflect(Reflector<SimpleRotator>& r);
};

}  // namespace cg
