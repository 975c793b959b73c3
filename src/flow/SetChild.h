#pragma once
// Points the camera of its node at the shared reduced-resolution scene buffer, and points it back
// whenever something has taken the target away.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class Camera;

class SetChild final : public Component {
 public:
  using Component::Component;

  void OnEnable() override;
  void Update() override;

  static void Reflect(Reflector<SetChild>&) {}

 private:
  void Retarget();
};

}  // namespace cg
