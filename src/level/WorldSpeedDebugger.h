#pragma once
// Developer control: sets the scroll speed of a list of worlds live from a slider and shows it.
// Movers read the speed when they start, so the change reaches movers that start afterwards.
#include "level/WorldInfo.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class Text;

class WorldSpeedDebugger final : public Component {
 public:
  using Component::Component;

  Ref<Text> text;                        // shows the speed; optional
  std::vector<AssetRef<WorldInfo>> worlds;  // the worlds whose speed the slider sets

  // Bound to the slider's value change: every world of `worlds` scrolls at `value` units/s.
  void ChangeWorldSpeed(float value);

  static void Reflect(Reflector<WorldSpeedDebugger>& r);
};

}  // namespace cg
