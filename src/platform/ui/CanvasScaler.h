#pragma once
// How a canvas maps its units to screen pixels. With ScaleWithScreenSize the canvas is designed
// for a reference resolution and scaled to the screen:
//   MatchWidthOrHeight  blends the width ratio and the height ratio by matchWidthOrHeight (0 the
//                       width, 1 the height), geometrically, so that halfway between a screen
//                       twice as wide and one twice as tall stays at scale 1;
//   Expand              the smaller ratio: the whole reference area stays visible and the canvas
//                       grows along the other axis;
//   Shrink              the larger ratio: the canvas never exceeds the reference along either axis.
// ConstantPixelSize uses scaleFactor whatever the screen. Settings take effect at the next refresh
// of the interface (the next input hook or draw, or UiSystem::Refresh).
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

template <class T>
class Reflector;

class CanvasScaler final : public Component {
 public:
  using Component::Component;

  enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{1080.f, 1920.f};  // canvas units
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.f;  // clamped to [0, 1]
  float scaleFactor = 1.f;         // ConstantPixelSize only; values below 1e-4 count as 1e-4

  // Screen pixels per canvas unit for a screen of that size. A non-positive reference or screen
  // axis gives 1 (reported once per scaler).
  float ComputeScale(glm::vec2 screenSize) const;

  // Refits the canvas on the node at once.
  void OnEnable() override;

  static void Reflect(Reflector<CanvasScaler>& r);

 private:
  mutable bool _reported = false;
};

}  // namespace cg
