#pragma once
// A turret part that slides back into its ready position as the next shot approaches (a mortar
// tube lowering into place): right after a shot it stands at StartPosition, when the next shot is
// due at ReadyPosition. The shooting system drives it every physics step.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class MortarLauncherWarmUp final : public Component {
 public:
  using Component::Component;

  glm::vec3 StartPosition{0.f};  // local position right after a shot
  glm::vec3 ReadyPosition{0.f};  // local position when the next shot is due

  // Local position = mix(ReadyPosition, StartPosition, clamp(cooldownLeft / fullCooldown, 0, 1));
  // ReadyPosition when fullCooldown is not positive.
  void Setup(float cooldownLeft, float fullCooldown);

  static void Reflect(Reflector<MortarLauncherWarmUp>& r);
};

}  // namespace cg
