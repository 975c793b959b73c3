#pragma once
// The damage model of one player plane model: as the player's health falls, its normal pieces
// break off one per hit, each once the health percentage drops below the piece's threshold, and
// tumble away; the reset between levels puts every piece back and draws a new breaking order.
// Vital pieces never break off. The game controller holds one per catalogue plane.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class PlayerPlanePart;

class PlayerPlaneDestroyer final : public Component {
 public:
  using Component::Component;

  // Seconds of game time between the two passes of a reset (a rigid body still on its way out may
  // move a piece once more after the first).
  static constexpr float kSecondResetPassDelay = 0.1f;

  // Settings, authored with the model (GetAllParts fills them from the model's pieces).
  std::vector<Ref<PlayerPlanePart>> PlayerPlaneNormalParts;  // in breaking order: lowest threshold first
  std::vector<Ref<PlayerPlanePart>> PlayerPlaneVitalParts;

  // The last health percentage reported (100 after a reset).
  float lastHealthPercent = 100.f;

  // After every hit on the player: health / full health x 100. Breaks off at most one piece: the
  // first intact one, in list order, whose threshold lies above the percentage.
  void SetHealthPercent(float percent);
  // At the reset between levels: every piece back in place (a second pass 0.1 s later), then a
  // new breaking order.
  void ResetParts();
  // Shuffles the normal pieces; piece i of n gets the threshold (i + 1) / (n + 1) x 100 and
  // sibling position i.
  void SortParts();
  // Authoring: every PlayerPlanePart below this node into the two lists, in hierarchy order.
  void GetAllParts();

  static void Reflect(Reflector<PlayerPlaneDestroyer>& r);

 private:
  void SecondResetPass();
  uint64_t _resetSerial = 0;  // only the latest reset's second pass runs
};

}  // namespace cg
