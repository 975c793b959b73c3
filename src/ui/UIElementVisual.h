#pragma once
// A pulsing label: its transparency and/or its node's scale rise to 1 and fall to minimumScale
// and back, at allSpeed percent per second (game time, so the pulse stops with the pause).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class Text;

class UIElementVisual final : public Component {
 public:
  using Component::Component;

  bool alpha = false;        // pulse the label's transparency
  bool scale = false;        // pulse the node's scale
  Ref<Text> alphaImage;      // the label whose transparency pulses
  float allSpeed = 100.f;    // percent per second
  float minimumScale = 0.4f; // lower bound of both pulses

  // Directions: 1 rising, 0 falling.
  int a = 0;
  int s = 0;

  void Update() override;

  static void Reflect(Reflector<UIElementVisual>& r);
};

}  // namespace cg
