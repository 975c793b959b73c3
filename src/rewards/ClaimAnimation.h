#pragma once
// The flying-coins money animation of the win screen and of the bonus-level window: ten coins
// fly one after another from the start coin to the money counter, and each adds its share to the
// amount shown there. The shares add up to the whole amount; the last coin carries the remainder
// (25 flies as nine coins of 2 and a last one of 7). The claim button is not interactive while
// the coins fly; the end action runs 0.1 s after the last coin has landed.
//
// The coins are copies of moneyCloneObject made under parentForCloneTransf; they live only while
// they fly. The routines belong to this component, so hiding its window stops the animation.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

#include <functional>

namespace cg {

class Button;
class Text;

class ClaimAnimation final : public Component {
 public:
  using Component::Component;

  // The newest animation of the scene; set before the first frame.
  static inline Handle<ClaimAnimation> Current;

  // ---- scene settings ----------------------------------------------------------------------------
  Ref<Text> moneyBonusText;       // money still to fly
  Ref<Text> endMoneyText;         // the counter being filled
  Ref<Node> moneyCloneObject;     // the coin copied for every flight; where it stands is the start
  Ref<Node> targetTransform;      // where the coins fly to
  Ref<Node> parentForCloneTransf; // parent of the flying copies
  Ref<Button> claimButton;        // not interactive while the coins fly
  int iterations = 10;            // coins per animation
  float coinInterval = 0.1f;      // seconds of game time between two coins, and before the end action
  float coinSpeed = 3000.f;       // canvas units per second
  float arriveDistance = 0.02f;   // a coin this close to the target has landed

  // ---- run-time state ----------------------------------------------------------------------------
  int showResultMoneyValue = 0;
  std::function<void()> actionOnEnd;

  // Shows `wasMoney` on the counter, then flies `addMoney` onto it; `onEnd` (may be empty) runs
  // after the last coin. Only one animation at a time: callers block their buttons until onEnd.
  void PlayAnimation(int wasMoney, int addMoney, std::function<void()> onEnd);
  // The counter shows `money` without an animation (a window opening).
  void ShowValue(int money);
  // The amount each of `iterations` coins carries: equal truncated shares, the last coin the
  // remainder. Empty for iterations below 1.
  static std::vector<int> Shares(int addMoney, int iterations);

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<ClaimAnimation>& r);

 private:
  Routine SpawnCoins(std::vector<int> shares);
  Routine Fly(Handle<Node> coin, int amount, bool last);
  void SetClaimInteractable(bool interactable) const;
};

}  // namespace cg
