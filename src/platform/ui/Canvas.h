#pragma once
// The root of an interface tree drawn over the screen. A root canvas (one with no enabled canvas
// above it) sizes its node's rect to the screen divided by the scale of the CanvasScaler on the same
// node (1 without one) and places the node so that world positions below it are screen pixels.
// Root canvases are drawn in increasing sortOrder (ties in the order they were enabled); within a
// canvas, nodes are drawn depth first in child order, so later siblings cover earlier ones. A
// canvas below another canvas is part of that canvas's tree; its sortOrder is not used.
//
// The root canvas's node is expected to be a scene root (or below nodes without transform): the
// canvas writes its local position and scale.
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class Screen;
class UiRect;
template <class T>
class Reflector;

class Canvas final : public Component {
 public:
  using Component::Component;

  int sortOrder = 0;

  // Screen pixels per canvas unit, as of the last fit.
  float ScaleFactor() const { return _scale; }
  // Canvas units, as of the last fit.
  glm::vec2 Size() const;
  bool IsRootCanvas() const;
  // The rect of the canvas node; made in Awake when the node has none.
  UiRect* Rect() const;
  // Fits a root canvas to the screen (done by the interface at each refresh). A canvas that is not
  // a root lets go of its rect.
  void Fit(const Screen& screen);
  // The order among canvases of equal sortOrder: increases with each enabling.
  uint64_t EnableSerial() const { return _enableSerial; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Canvas>& r);

 private:
  float _scale = 1.f;
  uint64_t _enableSerial = 0;
};

}  // namespace cg
