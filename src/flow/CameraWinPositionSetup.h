#pragma once
// Adapts the menu camera position to the screen's shape: between two reference screens the
// position is interpolated by aspect ratio, beyond them it stays at the nearer one.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class CameraWinPositionSetup final : public Component {
 public:
  using Component::Component;

  glm::vec3 Position0{0.f};            // local position for a screen shaped like Resolution0
  glm::vec3 Position1{0.f};            // local position for a screen shaped like Resolution1
  glm::vec2 Resolution0{1080.f, 1920.f};  // width and height of the first reference screen, pixels
  glm::vec2 Resolution1{1080.f, 2340.f};  // width and height of the second reference screen, pixels
  Ref<Node> CameraTransform;
  Ref<Node> CameraPositionTransform;

  // The position for a screen of that size (pixels). Position0 when a reference screen has no
  // height or a non-positive size (logged).
  glm::vec3 PositionFor(glm::vec2 screenSize) const;

  // Places both nodes for the current screen.
  void Start() override;

  static void Reflect(Reflector<CameraWinPositionSetup>& r) {
    r.Field("Position0", &CameraWinPositionSetup::Position0);
    r.Field("Position1", &CameraWinPositionSetup::Position1);
    r.Field("Resolution0", &CameraWinPositionSetup::Resolution0).Range(1.0, 1e5).Doc("reference screen, pixels");
    r.Field("Resolution1", &CameraWinPositionSetup::Resolution1).Range(1.0, 1e5).Doc("reference screen, pixels");
    r.Field("CameraTransform", &CameraWinPositionSetup::CameraTransform);
    r.Field("CameraPositionTransform", &CameraWinPositionSetup::CameraPositionTransform);
  }
};

}  // namespace cg
