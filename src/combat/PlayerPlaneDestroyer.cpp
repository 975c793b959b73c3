/*
 * Breaks pieces off a plane model as health falls and restores the model between levels.
 * SetHealthPercent compares the reported health with the thresholds that SortParts hands out, and
 * IsDamaged on a piece keeps it from breaking twice. ResetParts restores the pieces at once, then
 * a delayed SecondResetPass restores them again, reactivates them and calls SortParts for a new
 * order.
 */
#include "combat/PlayerPlaneDestroyer.h"

#include "combat/PlayerPlanePart.h"
#include "common/CollectionExtension.h"
#include "level/AILevelController.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

namespace cg {

namespace {
// The throw of a broken piece: no push, a spin drawn from this range (doubled by the thrower).
constexpr glm::vec2 kBreakTorque{10.f, 15.f};
}  // namespace

void PlayerPlaneDestroyer::Reflect(Reflector<PlayerPlaneDestroyer>& r) {
  r.Field("PlayerPlaneNormalParts", &PlayerPlaneDestroyer::PlayerPlaneNormalParts)
      .Doc("pieces that break off, in breaking order");
  r.Field("PlayerPlaneVitalParts", &PlayerPlaneDestroyer::PlayerPlaneVitalParts).Doc("pieces that only reset");
}

void PlayerPlaneDestroyer::SetHealthPercent(float percent) {
  lastHealthPercent = percent;
  for (Ref<PlayerPlanePart>& ref : PlayerPlaneNormalParts) {
    PlayerPlanePart* part = ref.Get();
    // The comparison is strict: a piece with threshold 50 holds at exactly 50 percent. With
    // thresholds 25, 50 and 75, a fall from 100 to 20 breaks the 25 piece, and the next report
    // below 50 breaks the 50 piece.
    if (!part || part->IsDamaged || !(part->DestroyOnHealthPercent > percent)) continue;
    part->IsDamaged = true;
    if (AILevelController* director = AILevelController::instance) {
      director->DetachObject(glm::vec3(0.f), kBreakTorque, &part->GetNode(), true, false);
    } else {
      Log::Warning("PlayerPlaneDestroyer: no wave director in the scene to throw a broken piece; it is hidden instead");
      part->GetNode().SetActive(false);
    }
    return;
  }
}

void PlayerPlaneDestroyer::ResetParts() {
  lastHealthPercent = 100.f;
  // This pass does not activate nodes, so a piece hidden for want of a director reappears only in
  // the second pass.
  for (auto* list : {&PlayerPlaneNormalParts, &PlayerPlaneVitalParts})
    for (Ref<PlayerPlanePart>& ref : *list)
      if (PlayerPlanePart* part = ref.Get()) part->RemoveRigidbody();
  // A second reset within the delay raises the serial, so the earlier call finds a mismatch and
  // the order is drawn once.
  const uint64_t serial = ++_resetSerial;
  Handle<PlayerPlaneDestroyer> self(this);
  GetRuntime().Tweens().DelayedCall(
      kSecondResetPassDelay,
      [self, serial] {
        if (PlayerPlaneDestroyer* d = self.Get(); d && d->_resetSerial == serial) d->SecondResetPass();
      },
      false, Handle<Object>(this));
}

void PlayerPlaneDestroyer::SecondResetPass() {
  for (auto* list : {&PlayerPlaneNormalParts, &PlayerPlaneVitalParts})
    for (Ref<PlayerPlanePart>& ref : *list)
      if (PlayerPlanePart* part = ref.Get()) part->ResetPart();
  SortParts();
}

void PlayerPlaneDestroyer::SortParts() {
  CollectionExtension::Shuffle(PlayerPlaneNormalParts);
  const size_t n = PlayerPlaneNormalParts.size();
  for (size_t i = n; i-- > 0;) {
    PlayerPlanePart* part = PlayerPlaneNormalParts[i].Get();
    if (!part) continue;
    // Dividing by n + 1 keeps thresholds strictly between 0 and 100: four pieces get 20, 40, 60
    // and 80. Empty references still count in n and leave their threshold unused.
    part->DestroyOnHealthPercent = static_cast<float>(i + 1) / static_cast<float>(n + 1) * 100.f;
    part->GetNode().SetSiblingIndex(static_cast<int>(i));
  }
}

void PlayerPlaneDestroyer::GetAllParts() {
  PlayerPlaneNormalParts.clear();
  PlayerPlaneVitalParts.clear();
  std::vector<PlayerPlanePart*> parts;
  GetNode().GetComponentsInChildren(parts, true);
  for (PlayerPlanePart* part : parts) {
    // A part on the model's own node is left out, so the whole plane cannot be listed as one of
    // its pieces.
    if (&part->GetNode() == &GetNode()) continue;
    (part->IsVitalPart ? PlayerPlaneVitalParts : PlayerPlaneNormalParts).emplace_back(part);
  }
}

}  // namespace cg
