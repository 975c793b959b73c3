#pragma once
// The adapter between AdsManager and the ad-mediation service of the runtime
// (Runtime::Services().ads). It initialises the service with the account's SDK key, keeps one
// interstitial and one rewarded ad loaded, retries failed loads with a growing delay (game time)
// and hands the reward back to the caller that asked for it.
//
// The SDK key and the two ad-unit identifiers come from the run's ServiceSettings
// (DIR/settings.json or the environment); they are handed to the service and never logged.
#include "platform/content/Reflect.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"

#include <functional>
#include <string>
#include <vector>

namespace cg {

class AdMediation;

class HomeScreen final : public Component {
 public:
  using Component::Component;

  // Optional test buttons. Only the two "show" buttons for interstitials and rewarded
  // interstitials do anything; the rest are kept so a debug screen can lay them out.
  Ref<Button> showInterstitialButton;
  Ref<Button> showRewardedVideoButton;
  Ref<Button> showRewardedInterstitialButton;
  Ref<Button> toggleBannerButton;
  Ref<Button> toggleMRecButton;
  Ref<Button> mediationDebuggerButton;

  // Consecutive load failures of each ad unit (the back-off exponent).
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  int rewardedInterstitialRetryAttempt = 0;

  // The largest back-off exponent: retries wait 2, 4, ... 64 s and then 64 s for ever.
  static constexpr int kMaxRetryExponent = 6;
  // Seconds of game time before the next load after `attempt` consecutive failures.
  static double RetryDelay(int attempt);

  // Stores the action as the pending reward (replacing the previous one) and shows a rewarded ad
  // when one is ready; otherwise nothing happens. The action runs on every reward-received event
  // until the next call replaces it.
  void ShowRewardedAd(std::function<void()> onSuccessAction);
  // Shows an interstitial when one is ready; otherwise nothing happens.
  void ShowInterstitial();
  // Rewarded interstitials are not set up for this game; the test button only says so.
  void ShowRewardedInterstitial();
  void LoadInterstitial();
  void LoadRewardedAd();

  bool IsInterstitialReady() const;
  bool IsRewardedReady() const;
  bool HasPendingReward() const { return static_cast<bool>(onRewardSeenActions); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<HomeScreen>& r);

 private:
  AdMediation* Mediation() const;
  void OnSdkInitialized();
  void SubscribeInterstitialEvents(AdMediation& ads);
  void SubscribeRewardedEvents(AdMediation& ads);
  void Unsubscribe();
  Routine LoadAfter(double seconds, bool rewarded);

  // The ad service this adapter subscribed to, with the ids of its subscriptions; the service
  // outlives scene objects but not the runtime, so the pointer is checked against the runtime's.
  AdMediation* _subscribedTo = nullptr;
  std::vector<SubscriptionId> _subscriptions;
  std::vector<std::pair<Handle<Button>, SubscriptionId>> _buttonListeners;
  std::function<void()> onRewardSeenActions;
  std::string _interstitialUnit;
  std::string _rewardedUnit;
  bool _duplicate = false;
  bool _sdkReady = false;  // subscribed to the ad events and first loads asked for
  static inline Handle<HomeScreen> _live;
};

}  // namespace cg
