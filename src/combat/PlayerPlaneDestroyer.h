#pragma once
// Stub of the player plane's damage model, built for the game flow: it takes the health reports
// and the reset the game controller sends, and remembers the last percentage. Breaking pieces off
// and putting them back belong to the player-plane-destruction issue, which completes this class.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class PlayerPlaneDestroyer final : public Component {
 public:
  using Component::Component;

  // The last health percentage reported (100 after a reset).
  float lastHealthPercent = 100.f;

  // After every hit on the player: health / full health x 100.
  void SetHealthPercent(float percent) { lastHealthPercent = percent; }
  // At the reset between levels: every piece back in place.
  void ResetParts() { lastHealthPercent = 100.f; }

  static void Reflect(Reflector<PlayerPlaneDestroyer>&) {}
};

}  // namespace cg
