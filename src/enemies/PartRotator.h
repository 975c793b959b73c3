#pragma once
// A spinning piece of a destructible part (a propeller, a radar dish): turns by a fixed amount
// every frame about its own axes. Once `stop` is set it winds down, each axis losing 5 degrees per frame for every second of
// frame time, and disables itself when all axes have reached 0.
//
// This is the rotator a part's record names (`rotator`). It carries its own name because the
// combat module has a per-second spinner of the same role under the name SimpleRotator; the two
// are meant to become one class.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class PartRotator final : public Component {
 public:
  using Component::Component;

  // Rate at which a winding-down axis loses speed: degrees per frame, per second.
  static constexpr float kWindDownRate = 5.f;

  bool active = true;
  glm::vec3 rotationAxis{0.f};  // Euler degrees added per frame
  bool stop = false;            // wind down

  void Update() override;

  static void Reflect(Reflector<PartRotator>& r);
};

}  // namespace cg
