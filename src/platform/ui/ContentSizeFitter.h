#pragma once
// Sizes its node's rect to what the node's content asks for (its layout group, its text label,
// its image's sprite) along each axis, at every layout rebuild.
#include "platform/scene/Component.h"

namespace cg {

template <class T>
class Reflector;

class ContentSizeFitter final : public Component {
 public:
  using Component::Component;
  static constexpr bool kTakesPartInLayout = true;

  enum class FitMode : uint8_t { Unconstrained, MinSize, PreferredSize };

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void Awake() override;

  static void Reflect(Reflector<ContentSizeFitter>& r);
};

}  // namespace cg
