/*
 * Connects the game's ad requests to the ad service and keeps the next interstitial and rewarded
 * ad loading. Start subscribes to the service and initialises it; once it is ready,
 * OnSdkInitialized hooks up the ad events and asks for the first loads. From then on the events
 * drive the cycle: a failed load waits and tries again, while a closed ad or a failed display
 * loads the next one at once. The methods that load, show or test readiness go through
 * _subscribedTo, so they find nothing to act on before Start has set it or after Unsubscribe has
 * cleared it.
 */
#include "services/HomeScreen.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"
#include "services/GameplayAnalytics.h"

#include <algorithm>
#include <cmath>

namespace cg {

// Two to the power of the clamped attempt: 3 gives 8 s, 9 is cut to 6 and gives 64 s, and zero or
// less gives 1 s.
double HomeScreen::RetryDelay(int attempt) {
  return std::ldexp(1.0, std::clamp(attempt, 0, kMaxRetryExponent));
}

AdMediation* HomeScreen::Mediation() const { return GetRuntime().Services().ads; }

void HomeScreen::Awake() {
  // One adapter per run: a reloaded gameplay scene brings a second one, which must not load its
  // own ads or answer the SDK's events a second time.
  if (HomeScreen* live = _live.Get(); live && live != this) {
    // The flag makes Start return early, so _subscribedTo stays null and load or show calls on
    // this copy have no effect.
    _duplicate = true;
    return;
  }
  _live = this;
}

void HomeScreen::Start() {
  if (_duplicate) return;
  Handle<HomeScreen> self(this);
  // Skips an empty button reference. The listener holds a handle, so a press after this component
  // is gone does nothing, and the id is kept for OnDestroy to remove.
  auto wire = [&](const Ref<Button>& button, void (HomeScreen::*action)()) {
    if (Button* b = button.Get()) {
      const SubscriptionId id = b->AddListener([self, action] {
        if (HomeScreen* h = self.Get()) (h->*action)();
      });
      _buttonListeners.emplace_back(Handle<Button>(b), id);
    }
  };
  wire(showInterstitialButton, &HomeScreen::ShowInterstitial);
  wire(showRewardedInterstitialButton, &HomeScreen::ShowRewardedInterstitial);

  AdMediation* ads = Mediation();
  if (!ads) {
    Log::Warning("HomeScreen: the runtime has no ad service; advertisements are off for this run");
    return;
  }
  const ServiceSettings& settings = GetRuntime().Services().settings;
  _interstitialUnit = settings.interstitialAdUnit;
  _rewardedUnit = settings.rewardedAdUnit;
  // Names of the settings only: the values belong to the publisher's account.
  std::string missing;
  // Joins the absent names with commas: without a key and a rewarded unit the text is "sdkKey,
  // rewardedUnit".
  auto note = [&](bool absent, const char* name) {
    if (absent) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  note(settings.adSdkKey.Empty(), "sdkKey");
  note(_interstitialUnit.empty(), "interstitialUnit");
  note(_rewardedUnit.empty(), "rewardedUnit");
  if (!missing.empty())
    // The local provider needs none of them, so their absence is news, not a fault.
    Log::Info("HomeScreen: the ad account settings " + missing +
              " are not configured; set them under \"ads\" in settings.json or in the CLOUDGUNNER_AD_* environment "
              "variables");

  // Must be set before Initialize: OnSdkInitialized returns at once while it is null, so a service
  // that raises initialized during the call would be missed.
  _subscribedTo = ads;
  _subscriptions.push_back(ads->initialized.Subscribe([self] {
    if (HomeScreen* h = self.Get()) h->OnSdkInitialized();
  }));
  ads->SetSdkKey(settings.adSdkKey);
  ads->Initialize();
  // An SDK started by an earlier adapter (a new run of the scene after the first one was
  // destroyed) reports nothing again; carry on as if it just had.
  if (ads->IsInitialized()) OnSdkInitialized();
}

void HomeScreen::OnDestroy() {
  Unsubscribe();
  for (auto& [button, id] : _buttonListeners)
    if (Button* b = button.Get()) b->RemoveListener(id);
  _buttonListeners.clear();
  if (_live.Get() == this) _live.Reset();
}

// Tries each stored id on every event this class subscribes to, because the ids are kept without
// their event. A subscription to a further event needs its own line here too. Clearing
// _subscribedTo also turns a load still waiting in LoadAfter into a no-op.
void HomeScreen::Unsubscribe() {
  if (!_subscribedTo) return;
  AdMediation& a = *_subscribedTo;
  for (SubscriptionId id : _subscriptions) {
    // Each id belongs to exactly one event; unknown ids are ignored by the others.
    a.initialized.Unsubscribe(id);
    a.interstitialLoaded.Unsubscribe(id);
    a.interstitialLoadFailed.Unsubscribe(id);
    a.interstitialDisplayFailed.Unsubscribe(id);
    a.interstitialHidden.Unsubscribe(id);
    a.rewardedLoaded.Unsubscribe(id);
    a.rewardedLoadFailed.Unsubscribe(id);
    a.rewardedDisplayFailed.Unsubscribe(id);
    a.rewardedDisplayed.Unsubscribe(id);
    a.rewardedClicked.Unsubscribe(id);
    a.rewardedHidden.Unsubscribe(id);
    a.rewardReceived.Unsubscribe(id);
  }
  _subscriptions.clear();
  _subscribedTo = nullptr;
  _sdkReady = false;
}

void HomeScreen::OnSdkInitialized() {
  AdMediation* ads = _subscribedTo;
  // Both the initialized event and Start's own check can lead here; _sdkReady lets only the first
  // through, otherwise the ad events would be handled twice.
  if (!ads || _sdkReady) return;
  _sdkReady = true;
  Log::Info("HomeScreen: ad SDK initialised");
  // Each format is subscribed before its first load, so a result that comes back during the load
  // call is still heard.
  SubscribeInterstitialEvents(*ads);
  LoadInterstitial();
  SubscribeRewardedEvents(*ads);
  LoadRewardedAd();
}

void HomeScreen::SubscribeInterstitialEvents(AdMediation& ads) {
  Handle<HomeScreen> self(this);
  // Events of other ad units (a format this game never set up) are not ours to answer.
  auto mine = [self](const std::string& unit) {
    HomeScreen* h = self.Get();
    return h && unit == h->_interstitialUnit ? h : nullptr;
  };
  _subscriptions.push_back(ads.interstitialLoaded.Subscribe([mine](const std::string& unit) {
    if (HomeScreen* h = mine(unit)) {
      Log::Info("Interstitial loaded");
      h->interstitialRetryAttempt = 0;
    }
  }));
  _subscriptions.push_back(ads.interstitialLoadFailed.Subscribe([mine](const std::string& unit, int code) {
    if (HomeScreen* h = mine(unit)) {
      // Raised before the delay is worked out, so the first failure waits 2 s and the second 4 s;
      // a successful load sets it back to 0.
      ++h->interstitialRetryAttempt;
      Log::Info("Interstitial failed to load with error code: " + std::to_string(code));
      h->StartRoutine(h->LoadAfter(RetryDelay(h->interstitialRetryAttempt), false));
    }
  }));
  _subscriptions.push_back(ads.interstitialDisplayFailed.Subscribe([mine](const std::string& unit, int code) {
    if (HomeScreen* h = mine(unit)) {
      Log::Info("Interstitial failed to display with error code: " + std::to_string(code));
      // Loads again at once; only failed loads use the growing delay.
      h->LoadInterstitial();
    }
  }));
  _subscriptions.push_back(ads.interstitialHidden.Subscribe([mine](const std::string& unit) {
    if (HomeScreen* h = mine(unit)) {
      if (GameplayAnalytics* analytics = GameplayAnalytics::Instance())
        analytics->AdsShowing("inter_showed", "result_victory", {});
      if (AdsManager* manager = AdsManager::Current.Get()) {
        // The cool-down restarts before listeners are told, so inside interstitialClosed
        // CanShowInterstitial is already false.
        manager->ResetTimer();
        manager->interstitialClosed.Invoke();
      }
      Log::Info("Interstitial dismissed");
      h->LoadInterstitial();
    }
  }));
}

void HomeScreen::SubscribeRewardedEvents(AdMediation& ads) {
  Handle<HomeScreen> self(this);
  // Gives the adapter only for its own rewarded unit, and null when the unit differs or the
  // component is gone.
  auto mine = [self](const std::string& unit) {
    HomeScreen* h = self.Get();
    return h && unit == h->_rewardedUnit ? h : nullptr;
  };
  _subscriptions.push_back(ads.rewardedLoaded.Subscribe([mine](const std::string& unit) {
    if (HomeScreen* h = mine(unit)) {
      Log::Info("Rewarded ad loaded");
      h->rewardedRetryAttempt = 0;
    }
  }));
  _subscriptions.push_back(ads.rewardedLoadFailed.Subscribe([mine](const std::string& unit, int code) {
    if (HomeScreen* h = mine(unit)) {
      ++h->rewardedRetryAttempt;
      Log::Info("Rewarded ad failed to load with error code: " + std::to_string(code));
      h->StartRoutine(h->LoadAfter(RetryDelay(h->rewardedRetryAttempt), true));
    }
  }));
  _subscriptions.push_back(ads.rewardedDisplayFailed.Subscribe([mine](const std::string& unit, int code) {
    if (HomeScreen* h = mine(unit)) {
      Log::Info("Rewarded ad failed to display with error code: " + std::to_string(code));
      h->LoadRewardedAd();
    }
  }));
  _subscriptions.push_back(ads.rewardedDisplayed.Subscribe([mine](const std::string& unit) {
    if (mine(unit)) Log::Info("Rewarded ad displayed");
  }));
  _subscriptions.push_back(ads.rewardedClicked.Subscribe([mine](const std::string& unit) {
    if (mine(unit)) Log::Info("Rewarded ad clicked");
  }));
  _subscriptions.push_back(ads.rewardedHidden.Subscribe([mine](const std::string& unit) {
    if (HomeScreen* h = mine(unit)) {
      Log::Info("Rewarded ad dismissed");
      // Closing only fetches the next ad; the reward is paid in rewardReceived, whichever of the
      // two events comes first.
      h->LoadRewardedAd();
    }
  }));
  _subscriptions.push_back(ads.rewardReceived.Subscribe([mine](const std::string& unit) {
    if (HomeScreen* h = mine(unit)) {
      // Kept after it ran: a later reward event without a new request pays the same action again.
      if (h->onRewardSeenActions) {
        auto action = h->onRewardSeenActions;  // the action may replace itself by asking again
        action();
      }
      // Runs after the action, and even when none is stored, so an earned reward also pushes back
      // the next interstitial.
      if (AdsManager* manager = AdsManager::Current.Get()) manager->ResetTimer();
      Log::Info("Rewarded ad received reward");
    }
  }));
}

// Waits once and loads once; if that load fails too, its failure event starts the next wait, so
// there is no loop here.
Routine HomeScreen::LoadAfter(double seconds, bool rewarded) {
  co_await WaitSeconds(seconds);
  if (rewarded)
    LoadRewardedAd();
  else
    LoadInterstitial();
}

void HomeScreen::ShowRewardedAd(std::function<void()> onSuccessAction) {
  // Stored before the ad is shown, so a reward raised during ShowRewarded finds this action. It
  // stays pending even when no ad is ready.
  onRewardSeenActions = std::move(onSuccessAction);
  AdMediation* ads = _subscribedTo;
  if (ads && ads->IsRewardedReady(_rewardedUnit)) ads->ShowRewarded(_rewardedUnit);
}

void HomeScreen::ShowInterstitial() {
  AdMediation* ads = _subscribedTo;
  if (ads && ads->IsInterstitialReady(_interstitialUnit)) ads->ShowInterstitial(_interstitialUnit);
}

void HomeScreen::ShowRewardedInterstitial() {
  Log::Info("HomeScreen: rewarded interstitials are not set up for this game");
}

void HomeScreen::LoadInterstitial() {
  if (AdMediation* ads = _subscribedTo) ads->LoadInterstitial(_interstitialUnit);
}

void HomeScreen::LoadRewardedAd() {
  if (AdMediation* ads = _subscribedTo) ads->LoadRewarded(_rewardedUnit);
}

bool HomeScreen::IsInterstitialReady() const {
  // The null test comes first, so the answer is false before Start and when the runtime has no ad
  // service.
  return _subscribedTo && _subscribedTo->IsInterstitialReady(_interstitialUnit);
}

bool HomeScreen::IsRewardedReady() const { return _subscribedTo && _subscribedTo->IsRewardedReady(_rewardedUnit); }

void HomeScreen::Reflect(Reflector<HomeScreen>& r) {
  r.Field("showInterstitialButton", &HomeScreen::showInterstitialButton).Doc("optional test button");
  r.Field("showRewardedVideoButton", &HomeScreen::showRewardedVideoButton).Doc("optional test button (not wired)");
  r.Field("showRewardedInterstitialButton", &HomeScreen::showRewardedInterstitialButton).Doc("optional test button");
  r.Field("toggleBannerButton", &HomeScreen::toggleBannerButton).Doc("optional test button (not wired)");
  r.Field("toggleMRecButton", &HomeScreen::toggleMRecButton).Doc("optional test button (not wired)");
  r.Field("mediationDebuggerButton", &HomeScreen::mediationDebuggerButton).Doc("optional test button (not wired)");
}

}  // namespace cg
