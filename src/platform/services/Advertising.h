#pragma once
// The ad-mediation interface the game's ad adapter talks to, and the local provider that stands
// in for a real network. Every event arrives on the main thread, during a frame.
#include "platform/core/Event.h"
#include "platform/scene/Runtime.h"
#include "platform/services/ServiceSettings.h"

#include <string>
#include <vector>

namespace cg {

class AdMediation {
 public:
  virtual ~AdMediation() = default;

  virtual void SetSdkKey(const Secret& key) = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void LoadInterstitial(const std::string& adUnit) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
  virtual void ShowInterstitial(const std::string& adUnit) = 0;
  virtual void LoadRewarded(const std::string& adUnit) = 0;
  virtual bool IsRewardedReady(const std::string& adUnit) const = 0;
  virtual void ShowRewarded(const std::string& adUnit) = 0;

  Event<> initialized;
  Event<const std::string&> interstitialLoaded;
  Event<const std::string&, int> interstitialLoadFailed;     // unit, error code
  Event<const std::string&, int> interstitialDisplayFailed;  // unit, error code
  Event<const std::string&> interstitialDisplayed;
  Event<const std::string&> interstitialHidden;
  Event<const std::string&> rewardedLoaded;
  Event<const std::string&, int> rewardedLoadFailed;
  Event<const std::string&, int> rewardedDisplayFailed;
  Event<const std::string&> rewardedDisplayed;
  Event<const std::string&> rewardedClicked;
  Event<const std::string&> rewardedHidden;
  Event<const std::string&> rewardReceived;
};

// Answers after short delays of real time, in one of four modes.
class LocalAdProvider final : public AdMediation, public RuntimeSystem {
 public:
  enum class Mode {
    Fill,         // every ad loads, shows and (rewarded) pays out
    NoFill,       // no ad is ever ready: loads fail with kNoFillCode
    LoadFail,     // loads fail with failureCode
    DisplayFail,  // ads load but showing fails with failureCode
  };
  static constexpr int kNoFillCode = 204;

  explicit LocalAdProvider(Mode mode = Mode::Fill) : mode(mode) {}

  Mode mode;
  int failureCode = -1;
  double initializeDelay = 0.1;  // seconds of real time
  double loadDelay = 0.5;
  double showSeconds = 3.0;      // the countdown of the advertisement card
  // Closes the card as soon as its countdown ends (headless runs); otherwise someone must call
  // CloseCard, as the window's close control does.
  bool autoClose = true;

  // The full-screen card while an advertisement is "on screen".
  struct Card {
    bool visible = false;
    bool rewarded = false;
    double remaining = 0;  // seconds left on the countdown
    bool canClose = false;
  };
  const Card& CurrentCard() const { return _card; }
  // Closes the card; before the countdown ends a rewarded card pays nothing.
  void CloseCard();
  bool SdkKeySet() const { return _keySet; }

  void SetSdkKey(const Secret& key) override { _keySet = !key.Empty(); }
  void Initialize() override;
  bool IsInitialized() const override { return _initialized; }
  void LoadInterstitial(const std::string& adUnit) override { Load(adUnit, false); }
  bool IsInterstitialReady(const std::string& adUnit) const override;
  void ShowInterstitial(const std::string& adUnit) override { Show(adUnit, false); }
  void LoadRewarded(const std::string& adUnit) override { Load(adUnit, true); }
  bool IsRewardedReady(const std::string& adUnit) const override;
  void ShowRewarded(const std::string& adUnit) override { Show(adUnit, true); }

  void OnFrameEnd(Runtime& runtime) override;

 private:
  enum class Pending { Initialized, Loaded, LoadFailed, Displayed, DisplayFailed };
  struct Job {
    double due;
    Pending what;
    bool rewarded;
    std::string unit;
  };
  void Load(const std::string& unit, bool rewarded);
  void Show(const std::string& unit, bool rewarded);
  void Fire(const Job& job);
  void Hide();

  double _now = 0;
  bool _initialized = false, _initializing = false, _keySet = false;
  std::vector<Job> _jobs;
  std::vector<std::string> _readyInterstitial, _readyRewarded;
  std::vector<std::string> _loadingInterstitial, _loadingRewarded;
  Card _card;
  std::string _cardUnit;
  bool _rewardPaid = false;
};

}  // namespace cg
