#pragma once
// The one facade game screens call for advertisements. It keeps the interstitial cool-down (game
// time), turns placement templates into analytics placements and reports every step; the SDK side
// (loading, readiness, retries, the pending reward) lives in the adapter, HomeScreen.
//
// Lives on a node that survives scene loads. Callers reach it through AdsManager::Current and
// must guard against null (a scene without advertisements, a test fixture without one).
#include "platform/content/Reflect.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <functional>
#include <string>
#include <string_view>

namespace cg {

class HomeScreen;

class AdsManager final : public Component {
 public:
  using Component::Component;

  // The instance; set in Awake, cleared when it is destroyed.
  static inline Handle<AdsManager> Current;

  // The SDK adapter (a scene setting). Without one every request is reported and then dropped.
  Ref<HomeScreen> usedAdsMediator;
  // Placeholder inside placement templates ("plane_%$get").
  std::string replaceSymbol = "%$";
  // Cool-down between interstitials, seconds of game time.
  float interDelayTimer = 20.f;

  // Offers a rewarded video. Sends "rv_initiated" (placement with every replaceSymbol replaced by
  // replaceParameter1), then asks the adapter to show one. onReward runs only when the SDK reports
  // the reward earned, followed by "rv_showed" (placement with replaceParameter2). With no ad ready
  // nothing else happens: the caller is not told, and may offer again.
  void TryShowRewardedVideo(std::function<void()> onReward, const std::string& placement,
                            const std::string& replaceParameter1 = {}, const std::string& replaceParameter2 = {},
                            const std::string& addParameter = {});
  // Shows an interstitial when the cool-down is over ("inter_initiated", "result_victory"); while
  // it runs the call does nothing and reports nothing.
  void TryShowInterstitial();
  // Restarts the cool-down; the adapter calls it when an interstitial closes or a reward pays out.
  void ResetTimer();

  // Readiness, for screens that want to grey out an offer. False without an adapter.
  bool IsRewardedReady() const;
  bool IsInterstitialReady() const;
  // The cool-down is over: the next TryShowInterstitial may show one.
  bool CanShowInterstitial() const { return canShowInter; }

  // Raised with the analytics placement when a rewarded video paid out (after the caller's reward).
  Event<const std::string&> rewardedVideoCompleted;
  // Raised when an interstitial has been closed.
  Event<> interstitialClosed;

  // Every occurrence of `symbol` in `text` replaced by `with` (an empty symbol changes nothing).
  static std::string ReplaceAll(std::string_view text, std::string_view symbol, std::string_view with);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<AdsManager>& r);

 private:
  friend class HomeScreen;
  Routine CoolDown();

  double lastShownDateTime = 0.0;
  bool canShowInter = false;
  bool _duplicate = false;  // a second copy made by a reload of the scene; destroyed at frame end
};

}  // namespace cg
