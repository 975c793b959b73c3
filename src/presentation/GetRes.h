#pragma once
// The display quad: a quad child of the main camera whose material shows the scene buffer, placed
// just beyond the camera's near plane and sized to fill its view exactly, so that the camera that
// draws to the screen shows the reduced-resolution picture over the whole screen.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class Camera;

class GetRes final : public Component {
 public:
  using Component::Component;

  // The distance beyond the near plane at which the quad stands, world units.
  static constexpr float kNearOffset = 0.01f;

  // Local position and scale that make a quad of unit size fill the view of `camera`.
  static void FitToView(const Camera& camera, glm::vec3& localPosition, glm::vec3& localScale);

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<GetRes>&) {}

 private:
  bool resSet = false;
  float _fittedAspect = 0.f, _fittedFov = 0.f, _fittedNear = 0.f;
};

}  // namespace cg
