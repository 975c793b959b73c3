/*
 * Stands in for an ad network by queueing timed jobs and raising their events later. Load and show
 * requests only append a job; OnFrameEnd advances the clock, runs down the visible card, then
 * fires the jobs that are due. A unit passes from loading to ready and then onto the card, and
 * loads are ignored until the initialization job has fired. CloseCard differs in that it raises
 * the hidden event inside the call.
 */
#include "platform/services/Advertising.h"

#include <algorithm>

namespace cg {

namespace {
bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
void Drop(std::vector<std::string>& v, const std::string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  if (it != v.end()) v.erase(it);
}
}  // namespace

void LocalAdProvider::Initialize() {
  if (_initialized || _initializing) return;
  _initializing = true;
  _jobs.push_back({_now + initializeDelay, Pending::Initialized, false, {}});
}

bool LocalAdProvider::IsInterstitialReady(const std::string& unit) const { return Has(_readyInterstitial, unit); }
bool LocalAdProvider::IsRewardedReady(const std::string& unit) const { return Has(_readyRewarded, unit); }

void LocalAdProvider::Load(const std::string& unit, bool rewarded) {
  auto& loading = rewarded ? _loadingRewarded : _loadingInterstitial;
  auto& ready = rewarded ? _readyRewarded : _readyInterstitial;
  if (!_initialized || Has(loading, unit) || Has(ready, unit)) return;  // one load in flight per unit
  loading.push_back(unit);
  // The outcome is fixed when the load is requested; changing the mode while the job waits does
  // not turn a success into a failure.
  const bool fails = mode == Mode::NoFill || mode == Mode::LoadFail;
  _jobs.push_back({_now + loadDelay, fails ? Pending::LoadFailed : Pending::Loaded, rewarded, unit});
}

void LocalAdProvider::Show(const std::string& unit, bool rewarded) {
  auto& ready = rewarded ? _readyRewarded : _readyInterstitial;
  if (_card.visible) return;
  if (!Has(ready, unit)) {
    _jobs.push_back({_now, Pending::DisplayFailed, rewarded, unit});
    return;
  }
  Drop(ready, unit);  // a shown ad is used up
  _jobs.push_back({_now, mode == Mode::DisplayFail ? Pending::DisplayFailed : Pending::Displayed, rewarded, unit});
}

void LocalAdProvider::Fire(const Job& job) {
  switch (job.what) {
    case Pending::Initialized:
      _initialized = true;
      _initializing = false;
      initialized.Invoke();
      break;
    case Pending::Loaded:
      Drop(job.rewarded ? _loadingRewarded : _loadingInterstitial, job.unit);
      (job.rewarded ? _readyRewarded : _readyInterstitial).push_back(job.unit);
      (job.rewarded ? rewardedLoaded : interstitialLoaded).Invoke(job.unit);
      break;
    case Pending::LoadFailed: {
      // The unit leaves the loading list before the event, or Load would turn away a handler that
      // reloads it at once.
      Drop(job.rewarded ? _loadingRewarded : _loadingInterstitial, job.unit);
      const int code = mode == Mode::NoFill ? kNoFillCode : failureCode;
      (job.rewarded ? rewardedLoadFailed : interstitialLoadFailed).Invoke(job.unit, code);
      break;
    }
    case Pending::DisplayFailed:
      (job.rewarded ? rewardedDisplayFailed : interstitialDisplayFailed).Invoke(job.unit, failureCode);
      break;
    case Pending::Displayed:
      _card = {true, job.rewarded, showSeconds, false};
      _cardUnit = job.unit;
      _rewardPaid = false;
      (job.rewarded ? rewardedDisplayed : interstitialDisplayed).Invoke(job.unit);
      break;
  }
}

void LocalAdProvider::CloseCard() {
  if (!_card.visible) return;
  Hide();
}

void LocalAdProvider::Hide() {
  // Copied before the reset so that the handler receives the unit, yet already finds no visible
  // card.
  const bool rewarded = _card.rewarded;
  const std::string unit = _cardUnit;
  _card = {};
  _cardUnit.clear();
  (rewarded ? rewardedHidden : interstitialHidden).Invoke(unit);
}

void LocalAdProvider::OnFrameEnd(Runtime& runtime) {
  _now += runtime.GetTime().RealDeltaTime();
  if (_card.visible) {
    _card.remaining = std::max(0.0, _card.remaining - runtime.GetTime().RealDeltaTime());
    // canClose flips once per card, so with autoClose off the card can stay open for many frames
    // without paying again.
    if (_card.remaining <= 0 && !_card.canClose) {
      _card.canClose = true;
      if (_card.rewarded && !_rewardPaid) {
        _rewardPaid = true;
        rewardReceived.Invoke(_cardUnit);
      }
      if (autoClose) Hide();
    }
  }
  // Handlers may queue new jobs (a reload after a failure): take the due ones out first.
  std::vector<Job> due;
  for (auto it = _jobs.begin(); it != _jobs.end();) {
    // The tolerance absorbs rounding in the summed frame times: ten steps of 0.1 give
    // 0.9999999999999999, which still meets a job due at 1.0.
    if (it->due <= _now + 1e-9) {
      due.push_back(std::move(*it));
      it = _jobs.erase(it);
    } else {
      ++it;
    }
  }
  // Jobs queued by these handlers wait for the next frame end even when due at once, so a retry on
  // every failure cannot loop here.
  for (const Job& j : due) Fire(j);
}

}  // namespace cg
