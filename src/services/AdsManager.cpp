/*
 * Puts interstitials behind a game-time cool-down and passes interstitial and rewarded requests on
 * to the HomeScreen adapter, reporting each accepted request to analytics first. Awake settles
 * which instance is live, and Start runs the cool-down routine on that one only. After its first
 * reset the routine only raises canShowInter; ResetTimer lowers it again, and the adapter calls
 * that after an ad. For a rewarded video the caller's action is wrapped, so that paying, reporting
 * and raising the event happen together.
 */
#include "services/AdsManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "services/GameplayAnalytics.h"
#include "services/HomeScreen.h"

namespace cg {

namespace {
// The only interstitial placement the game reports; interstitials are shown after a level.
constexpr const char* kInterPlacement = "result_victory";

void Report(const std::string& state, const std::string& placement, const std::string& addParameter) {
  if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) analytics->AdsShowing(state, placement, addParameter);
}
}  // namespace

// Searches on from behind each match, so text that was put in is not scanned again and a
// replacement containing the symbol cannot loop. With "%$" and "7", "plane_%$get" becomes
// "plane_7get".
std::string AdsManager::ReplaceAll(std::string_view text, std::string_view symbol, std::string_view with) {
  std::string out;
  if (symbol.empty()) return std::string(text);
  size_t from = 0;
  while (true) {
    const size_t at = text.find(symbol, from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + symbol.size();
  }
  out.append(text.substr(from));
  return out;
}

void AdsManager::Awake() {
  // The gameplay scene is loaded again after an environment switch; the facade made the first
  // time keeps its cool-down and its SDK subscriptions, and the newcomer leaves.
  if (AdsManager* live = Current.Get(); live && live != this) {
    _duplicate = true;
    GetRuntime().Destroy(&GetNode());
    return;
  }
  Current = this;
  GetRuntime().DontDestroyOnLoad(&GetNode());
}

void AdsManager::Start() {
  if (_duplicate) return;
  StartRoutine(CoolDown());
}

void AdsManager::OnDestroy() {
  // A duplicate is destroyed while the first instance is live, so only the owner may clear
  // Current.
  if (Current.Get() == this) Current.Reset();
}

Routine AdsManager::CoolDown() {
  ResetTimer();
  while (Current.Get()) {
    co_await EndOfFrame();
    // The comparison is strict: after a reset at 100 s with a delay of 20, the flag rises at the
    // first frame end past 120 s and stays up until ResetTimer.
    if (GetTime().GameTime() - lastShownDateTime > interDelayTimer) canShowInter = true;
  }
}

void AdsManager::ResetTimer() {
  lastShownDateTime = GetTime().GameTime();
  canShowInter = false;
}

void AdsManager::TryShowInterstitial() {
  if (!canShowInter) return;
  Report("inter_initiated", kInterPlacement, {});
  // canShowInter is left as it is here; the adapter restarts the cool-down when the ad closes, so
  // a request that shows nothing costs no waiting time.
  if (HomeScreen* mediator = usedAdsMediator.Get()) mediator->ShowInterstitial();
}

void AdsManager::TryShowRewardedVideo(std::function<void()> onReward, const std::string& placement,
                                      const std::string& replaceParameter1, const std::string& replaceParameter2,
                                      const std::string& addParameter) {
  Report("rv_initiated", ReplaceAll(placement, replaceSymbol, replaceParameter1), addParameter);
  std::string shownPlacement = ReplaceAll(placement, replaceSymbol, replaceParameter2);
  Handle<AdsManager> self(this);
  // Holds copies and a handle because the reward may arrive long after this call; the caller is
  // paid even if the manager is gone by then.
  auto onSuccess = [self, reward = std::move(onReward), shownPlacement, addParameter] {
    if (reward) reward();
    Report("rv_showed", shownPlacement, addParameter);
    if (AdsManager* ads = self.Get()) ads->rewardedVideoCompleted.Invoke(shownPlacement);
  };
  HomeScreen* mediator = usedAdsMediator.Get();
  if (!mediator) {
    Log::Warning("AdsManager: no ad adapter is set ('usedAdsMediator'), so the rewarded video cannot be shown");
    return;
  }
  mediator->ShowRewardedAd(std::move(onSuccess));
}

bool AdsManager::IsRewardedReady() const {
  const HomeScreen* mediator = usedAdsMediator.Get();
  return mediator && mediator->IsRewardedReady();
}

bool AdsManager::IsInterstitialReady() const {
  const HomeScreen* mediator = usedAdsMediator.Get();
  return mediator && mediator->IsInterstitialReady();
}

void AdsManager::Reflect(Reflector<AdsManager>& r) {
  r.Field("usedAdsMediator", &AdsManager::usedAdsMediator).Doc("the SDK adapter (a HomeScreen)");
  r.Field("replaceSymbol", &AdsManager::replaceSymbol).Doc("placeholder inside placement templates");
  r.Field("interDelayTimer", &AdsManager::interDelayTimer).Range(0.f, 3600.f).Doc("interstitial cool-down, s of game time");
}

}  // namespace cg
