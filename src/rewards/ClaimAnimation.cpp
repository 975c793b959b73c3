/*
 * Flies coin copies to a money counter and adds a part of the sum as each one lands. PlayAnimation
 * sets the starting amount and locks the claim button, SpawnCoins launches one Fly routine per
 * share, and the Fly of the last share unlocks the button and runs the end action. The routines
 * share showResultMoneyValue and actionOnEnd, so a second PlayAnimation before the first has ended
 * would mix the two sums and replace the first end action.
 */
#include "rewards/ClaimAnimation.h"

#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <glm/geometric.hpp>

#include <string>
#include <utility>

namespace cg {

void ClaimAnimation::Reflect(Reflector<ClaimAnimation>& r) {
  r.Field("moneyBonusText", &ClaimAnimation::moneyBonusText).Doc("label of the money still to fly");
  r.Field("endMoneyText", &ClaimAnimation::endMoneyText).Doc("the money counter the coins fill");
  r.Field("moneyCloneObject", &ClaimAnimation::moneyCloneObject).Doc("the coin copied for every flight; its place is the start");
  r.Field("targetTransform", &ClaimAnimation::targetTransform).Doc("where the coins fly to");
  r.Field("parentForCloneTransf", &ClaimAnimation::parentForCloneTransf).Doc("parent of the flying copies");
  r.Field("claimButton", &ClaimAnimation::claimButton).Doc("made non-interactive while the coins fly");
  r.Field("iterations", &ClaimAnimation::iterations).Range(1, 100).Doc("coins per animation");
  r.Field("coinInterval", &ClaimAnimation::coinInterval).Range(0.f, 10.f).Doc("seconds between two coins (game time)");
  r.Field("coinSpeed", &ClaimAnimation::coinSpeed).Range(1.f, 1e6f).Doc("flight speed, canvas units per second");
  r.Field("arriveDistance", &ClaimAnimation::arriveDistance).Range(0.f, 100.f).Doc("a coin this close has landed");
}

void ClaimAnimation::Start() { Current = Handle<ClaimAnimation>(this); }

void ClaimAnimation::OnDestroy() {
  // A newer animation may already have taken Current over, and it must stay registered when this
  // one goes.
  if (Current.Get() == this) Current.Reset();
}

std::vector<int> ClaimAnimation::Shares(int addMoney, int count) {
  std::vector<int> shares;
  if (count < 1) return shares;
  shares.reserve(static_cast<size_t>(count));
  int left = addMoney;
  // With 7 over 10 coins the share is 0: nine coins add nothing and the last one brings all 7.
  const int share = addMoney / count;  // truncates toward zero
  for (int i = 0; i < count; ++i) {
    if (i == count - 1) {
      shares.push_back(left);
      left = 0;
    } else {
      shares.push_back(share);
      left -= share;
    }
  }
  return shares;
}

void ClaimAnimation::ShowValue(int money) {
  // Landing coins add to this value, so it has to hold the starting amount before the first
  // flight.
  showResultMoneyValue = money;
  if (Text* t = endMoneyText.Get()) t->text = std::to_string(money);
}

void ClaimAnimation::PlayAnimation(int wasMoney, int addMoney, std::function<void()> onEnd) {
  ShowValue(wasMoney);
  actionOnEnd = std::move(onEnd);
  if (!IsActiveAndEnabled()) {
    // A hidden window cannot show coins; the money is still counted and the caller's chain goes on.
    Log::Warning("ClaimAnimation on '" + GetNode().Path() + "' is not active; the money is shown without coins");
    ShowValue(wasMoney + addMoney);
    if (Text* t = moneyBonusText.Get()) t->text = "0";
    // The member is emptied before the call, so the end action can start a new animation without
    // its own end action being wiped afterwards.
    if (auto end = std::exchange(actionOnEnd, nullptr)) end();
    return;
  }
  SetClaimInteractable(false);
  StartRoutine(SpawnCoins(Shares(addMoney, iterations)));
}

void ClaimAnimation::SetClaimInteractable(bool interactable) const {
  if (Button* b = claimButton.Get()) b->interactable = interactable;
}

Routine ClaimAnimation::SpawnCoins(std::vector<int> shares) {
  int left = 0;
  for (int s : shares) left += s;
  for (size_t i = 0; i < shares.size(); ++i) {
    // The share leaves the label at launch, not on landing: for 25 it reads 23 after the first
    // coin, 7 after the ninth and 0 after the last.
    left -= shares[i];
    if (Text* t = moneyBonusText.Get()) t->text = std::to_string(left);
    Node* source = moneyCloneObject.Get();
    Node* coin = nullptr;
    if (source) {
      Node* parent = parentForCloneTransf.Get() ? parentForCloneTransf.Get() : source->Parent();
      coin = Instantiate(source, source->Position(), source->Rotation(), parent);
      if (coin) coin->SetActive(true);
    }
    StartRoutine(Fly(Handle<Node>(coin), shares[i], i + 1 == shares.size()));
    co_await WaitSeconds(coinInterval);
  }
}

Routine ClaimAnimation::Fly(Handle<Node> coin, int amount, bool last) {
  // A coin that could not be made (no coin in the content) lands at once, so the sum stays right.
  while (Node* c = coin.Get()) {
    Node* target = targetTransform.Get();
    if (!target) break;
    const glm::vec3 to = target->Position();
    const glm::vec3 from = c->Position();
    const float distance = glm::length(to - from);
    if (distance <= arriveDistance) break;
    co_await EndOfFrame();
    // Either node may have been destroyed during the wait, so both are looked up again before use.
    c = coin.Get();
    target = targetTransform.Get();
    if (!c || !target) break;
    const glm::vec3 now = c->Position();
    const glm::vec3 toward = target->Position() - now;
    const float remaining = glm::length(toward);
    const float step = coinSpeed * GetTime().DeltaTime();
    // At 3000 units per second a frame of 0.02 s moves the coin 60 units. A step that reaches the
    // target snaps to it, which prevents overshoot and a division by a zero distance.
    c->SetPosition(step >= remaining ? target->Position() : now + toward * (step / remaining));
  }
  if (Node* c = coin.Get()) GetRuntime().Destroy(c);
  showResultMoneyValue += amount;
  if (Text* t = endMoneyText.Get()) t->text = std::to_string(showResultMoneyValue);
  if (!last) co_return;
  SetClaimInteractable(true);
  if (!actionOnEnd) co_return;
  co_await WaitSeconds(coinInterval);
  if (auto end = std::exchange(actionOnEnd, nullptr)) end();
}

}  // namespace cg
