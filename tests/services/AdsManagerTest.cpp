/*
 * Drives the ad facade and its adapter frame by frame and compares their behaviour with the events
 * in the analytics file, the local provider's card and the calls made on a fake SDK. Waits are
 * measured on the game clock, so a test passes time by running frames. Where a test needs to
 * decide itself when a load fails or a reward arrives, it swaps in the fake and fires the SDK's
 * events by hand. The fake is declared before the run that uses it, so it outlives the adapter
 * subscribed to it.
 */
#include "services/AdsManager.h"

#include "platform/core/Log.h"
#include "services/HomeScreen.h"
#include "platform/ui/Button.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

using test::ServicesRun;

// Records every call the adapter makes, with the game time it came at; answers readiness as told.
struct FakeAds final : AdMediation {
  // Set after the run is built, because the run owns the runtime but needs the fake in its
  // constructor. Calls made before that are stamped 0.
  Runtime* rt = nullptr;
  struct Call {
    std::string what;
    double at;
  };
  std::vector<Call> calls;
  std::string key;
  // One flag answers for interstitials and rewarded ads alike.
  bool ready = false;
  bool init = false;

  double Now() const { return rt ? rt->GetTime().GameTime() : 0.0; }
  void SetSdkKey(const Secret& k) override { key = k.Reveal(); }
  void Initialize() override {
    // Set before the event goes out, so a listener that asks IsInitialized gets true.
    init = true;
    initialized.Invoke();
  }
  bool IsInitialized() const override { return init; }
  void LoadInterstitial(const std::string&) override { calls.push_back({"loadInter", Now()}); }
  bool IsInterstitialReady(const std::string&) const override { return ready; }
  void ShowInterstitial(const std::string&) override { calls.push_back({"showInter", Now()}); }
  void LoadRewarded(const std::string&) override { calls.push_back({"loadRewarded", Now()}); }
  bool IsRewardedReady(const std::string&) const override { return ready; }
  void ShowRewarded(const std::string&) override { calls.push_back({"showRewarded", Now()}); }

  // Gives the times of one kind of call in the order they came; the tests use its size as a call
  // count and its back as the latest call.
  std::vector<double> Times(const std::string& what) const {
    std::vector<double> t;
    for (const Call& c : calls)
      if (c.what == what) t.push_back(c.at);
    return t;
  }
};

TEST(AdsCoolDown, NoInterstitialBeforeTwentySecondsOneAfter) {
  ServicesRun run;
  // One second short of the 20-second cool-down; the later step to 21 s is one second past it.
  run.RunTo(19.0);
  run.ads->TryShowInterstitial();
  run.Seconds(0.1);
  EXPECT_TRUE(run.EventNames().empty()) << "a request during the cool-down is ignored without an event";
  EXPECT_FALSE(run.provider->CurrentCard().visible);

  run.RunTo(21.0);
  ASSERT_TRUE(run.ads->CanShowInterstitial());
  ASSERT_TRUE(run.ads->IsInterstitialReady()) << "the adapter keeps one interstitial loaded";
  run.ads->TryShowInterstitial();
  run.Seconds(0.1);
  EXPECT_TRUE(run.provider->CurrentCard().visible);
  ASSERT_EQ(run.EventNames(), std::vector<std::string>{"inter_initiated"});
  EXPECT_EQ(run.Events()[0]["params"], Json::parse(R"({"placement": "result_victory"})"));

  // Closing it reports it, restarts the cool-down and loads the next one.
  int closed = 0;
  run.ads->interstitialClosed.Subscribe([&] { ++closed; });
  // The extra 0.2 s is six frames of 1/30 s, enough for the card to close and its event to be
  // written.
  run.Seconds(run.provider->showSeconds + 0.2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"inter_initiated", "inter_showed"}));
  EXPECT_FALSE(run.ads->CanShowInterstitial());
  run.Seconds(1.0);
  EXPECT_TRUE(run.ads->IsInterstitialReady());
  // An ad is loaded again by now, so only the restarted cool-down can hold this request back; the
  // event count stays at two.
  run.ads->TryShowInterstitial();
  EXPECT_EQ(run.EventNames().size(), 2u);
}

TEST(AdsCoolDown, ARewardPaidOutClosesTheCoolDownForTwentySeconds) {
  ServicesRun run;
  run.RunTo(25.0);
  ASSERT_TRUE(run.ads->CanShowInterstitial());
  int rewards = 0;
  run.ads->TryShowRewardedVideo([&] { ++rewards; }, "revive");
  run.Seconds(run.provider->showSeconds + 0.2);
  ASSERT_EQ(rewards, 1);
  EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"rv_initiated", "rv_showed"}));
  // Read after the whole showing, so it lies slightly later than the payout itself. The checks at
  // 19 and 21 s keep a second's distance from the limit and are not upset by that.
  const double paidAt = run.rt.GetTime().GameTime();

  EXPECT_FALSE(run.ads->CanShowInterstitial());
  run.RunTo(paidAt + 19.0);
  run.ads->TryShowInterstitial();
  EXPECT_EQ(run.EventNames().size(), 2u) << "still inside the cool-down";
  run.RunTo(paidAt + 21.0);
  run.ads->TryShowInterstitial();
  EXPECT_EQ(run.EventNames().back(), "inter_initiated");
}

// Each %$ in placement becomes p1 in the initiated event and p2 in the showed event. So
// plane_%$get with hawk_ and an empty p2 is reported as plane_hawk_get and then as plane_get. A
// non-empty add travels as the commentary of both events, and caller only labels failures.
struct PlacementCase {
  const char* caller;
  const char* placement;
  const char* p1;
  const char* p2;
  const char* add;
  const char* initiated;
  const char* showed;
};

TEST(AdsPlacements, TheSymbolIsReplacedByTheFirstParameterThenTheSecond) {
  const PlacementCase cases[] = {
      {"lose screen", "revive", "", "", "", "revive", "revive"},
      {"gift window", "gun_%$get", "Blaster_", "Blaster_", "", "gun_Blaster_get", "gun_Blaster_get"},
      {"plane skin", "plane_%$get", "hawk_", "", "", "plane_hawk_get", "plane_get"},
      {"every symbol", "%$x%$", "a", "", "", "axa", "x"},
      {"commentary", "multiplier", "", "", "x3", "multiplier", "multiplier"},
  };
  for (const PlacementCase& c : cases) {
    // A new run for each case starts with an empty analytics file, so events 0 and 1 belong to
    // this case.
    ServicesRun run;
    run.Seconds(1.0);  // the SDK starts and loads its first ads
    int rewards = 0;
    run.ads->TryShowRewardedVideo([&] { ++rewards; }, c.placement, c.p1, c.p2, c.add);
    run.Seconds(run.provider->showSeconds + 0.2);
    EXPECT_EQ(rewards, 1) << c.caller;
    const auto events = run.Events();
    ASSERT_EQ(events.size(), 2u) << c.caller;
    EXPECT_EQ(events[0]["event"], "rv_initiated") << c.caller;
    EXPECT_EQ(events[0]["params"]["placement"], c.initiated) << c.caller;
    EXPECT_EQ(events[1]["event"], "rv_showed") << c.caller;
    EXPECT_EQ(events[1]["params"]["placement"], c.showed) << c.caller;
    // Without a commentary the key must be absent, not present with an empty value.
    const std::vector<std::string> keys = std::string(c.add).empty() ? std::vector<std::string>{"placement"}
                                                                      : std::vector<std::string>{"placement", "commentary"};
    EXPECT_EQ(test::Keys(events[0]), keys) << c.caller;
    EXPECT_EQ(test::Keys(events[1]), keys) << c.caller;
    if (!std::string(c.add).empty()) {
      EXPECT_EQ(events[1]["params"]["commentary"], c.add);
    }
  }
}

TEST(AdsRewarded, NoFillSendsOnlyTheRequestAndPaysNothing) {
  ServicesRun run(LocalAdProvider::Mode::NoFill);
  run.Seconds(1.0);
  int rewards = 0;
  std::string completed;
  run.ads->rewardedVideoCompleted.Subscribe([&](const std::string& p) { completed = p; });
  EXPECT_FALSE(run.ads->IsRewardedReady());
  run.ads->TryShowRewardedVideo([&] { ++rewards; }, "revive");
  run.Seconds(5.0);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(completed.empty());
  // The request is reported whether or not an ad is ready; rv_showed would need a finished
  // showing.
  EXPECT_EQ(run.EventNames(), std::vector<std::string>{"rv_initiated"});
  EXPECT_FALSE(run.provider->CurrentCard().visible);
}

TEST(AdsRewarded, ACardClosedEarlyPaysNothingAndTheNextRequestReplacesThePendingReward) {
  ServicesRun run;
  // The card now stays up until the test closes it, which lets the test choose a moment before or
  // after the countdown's end.
  run.provider->autoClose = false;
  run.Seconds(1.0);
  int first = 0, second = 0;
  run.ads->TryShowRewardedVideo([&] { ++first; }, "upgrade");
  run.Seconds(1.0);
  ASSERT_TRUE(run.provider->CurrentCard().visible);
  run.provider->CloseCard();  // before the countdown: no reward
  run.Seconds(1.0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(run.EventNames(), std::vector<std::string>{"rv_initiated"});

  ASSERT_TRUE(run.ads->IsRewardedReady()) << "a closed ad is followed by the next load";
  // The first action was never paid and is still pending. This request takes its place, so the
  // finished ad pays second and leaves first at 0.
  run.ads->TryShowRewardedVideo([&] { ++second; }, "multiplier");
  run.Seconds(run.provider->showSeconds + 0.2);
  run.provider->CloseCard();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(AdsBackOff, RetriesWaitTwoFourEightThenSixtyFourSecondsAtMost) {
  const int attempts[] = {1, 2, 3, 4, 5, 6, 7, 20};
  // The wait is two to the power of the attempt, with the exponent held at 6: attempt 3 gives 8,
  // attempt 7 gives 64 instead of 128, and attempt 20 is still 64.
  const double seconds[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (size_t i = 0; i < std::size(attempts); ++i) EXPECT_EQ(HomeScreen::RetryDelay(attempts[i]), seconds[i]);
}

TEST(AdsBackOff, AfterThreeFailuresTheNextLoadComesEightSecondsLater) {
  FakeAds fake;
  ServicesRun run(LocalAdProvider::Mode::Fill, {}, &fake);
  fake.rt = &run.rt;
  run.Seconds(0.1);
  ASSERT_EQ(fake.Times("loadInter").size(), 1u) << "the first load follows the SDK's start";
  ASSERT_EQ(fake.Times("loadRewarded").size(), 1u);

  const double expectedGap[] = {2, 4, 8};
  // A retry does not reset the failure count, so three failures in a row wait 2, 4 and 8 s. Each
  // pass measures from the failure it fires itself.
  for (double gap : expectedGap) {
    const size_t before = fake.Times("loadInter").size();
    const double failedAt = run.rt.GetTime().GameTime();
    fake.interstitialLoadFailed.Invoke("", 204);
    run.RunTo(failedAt + gap - 0.1);
    EXPECT_EQ(fake.Times("loadInter").size(), before) << "too early after a wait of " << gap;
    // A retry can only happen on a frame, so it may come up to 1/30 s late; 0.05 s leaves room for
    // that.
    run.RunTo(failedAt + gap + 0.05);
    ASSERT_EQ(fake.Times("loadInter").size(), before + 1) << "no retry after " << gap << " s";
    EXPECT_NEAR(fake.Times("loadInter").back() - failedAt, gap, test::kFrame + 1e-6);
  }
  EXPECT_EQ(run.home->interstitialRetryAttempt, 3);
  // A successful load is what clears the count, so the next failure would wait 2 s again.
  fake.interstitialLoaded.Invoke("");
  EXPECT_EQ(run.home->interstitialRetryAttempt, 0);
  EXPECT_EQ(fake.Times("loadRewarded").size(), 1u) << "the rewarded unit has its own count";

  // The rewarded unit backs off on its own.
  const double failedAt = run.rt.GetTime().GameTime();
  fake.rewardedLoadFailed.Invoke("", 204);
  run.RunTo(failedAt + 2.05);
  EXPECT_EQ(fake.Times("loadRewarded").size(), 2u);
  EXPECT_EQ(run.home->rewardedRetryAttempt, 1);
}

TEST(AdsAdapter, DisplayFailuresLoadTheNextAdAndNotReadyShowsNothing) {
  FakeAds fake;
  ServicesRun run(LocalAdProvider::Mode::Fill, {}, &fake);
  fake.rt = &run.rt;
  run.Seconds(0.1);
  run.home->ShowInterstitial();
  run.home->ShowRewardedAd([] {});
  EXPECT_TRUE(fake.Times("showInter").empty());
  EXPECT_TRUE(fake.Times("showRewarded").empty());
  EXPECT_TRUE(run.home->HasPendingReward()) << "kept for a later reward event";

  // No frame runs between these failures and the checks, so the handlers must ask for the next ads
  // at once, without a back-off. Each count of 2 is the load at start-up plus this one.
  fake.interstitialDisplayFailed.Invoke("", -1);
  fake.rewardedDisplayFailed.Invoke("", -1);
  EXPECT_EQ(fake.Times("loadInter").size(), 2u);
  EXPECT_EQ(fake.Times("loadRewarded").size(), 2u);

  fake.ready = true;
  int paid = 0;
  // Replaces the empty action kept from the earlier request, so both reward events below pay this
  // one.
  run.home->ShowRewardedAd([&] { ++paid; });
  EXPECT_EQ(fake.Times("showRewarded").size(), 1u);
  fake.rewardReceived.Invoke("");
  fake.rewardReceived.Invoke("");  // the action stays until a new request replaces it
  EXPECT_EQ(paid, 2);
}

TEST(AdsAdapter, OnlyTheTwoShowTestButtonsAreWired) {
  FakeAds fake;
  Runtime* rt = nullptr;
  // Held by pointer so that the test can destroy the run while the fake is still alive, then count
  // the subscriptions left on it.
  auto run = std::make_unique<ServicesRun>(LocalAdProvider::Mode::Fill, ServiceSettings{}, &fake);
  rt = &run->rt;
  fake.rt = rt;
  // The buttons are set before the adapter's first frame, as the scene would set them.
  Node* panel = rt->CreateNode("TestButtons");
  auto* inter = rt->CreateNode("Inter", panel)->AddComponent<Button>();
  auto* video = rt->CreateNode("Video", panel)->AddComponent<Button>();
  auto* rewardedInter = rt->CreateNode("RewardedInter", panel)->AddComponent<Button>();
  run->home->showInterstitialButton = inter;
  run->home->showRewardedVideoButton = video;
  run->home->showRewardedInterstitialButton = rewardedInter;
  run->Seconds(0.1);
  EXPECT_EQ(inter->ListenerCount(), 1u);
  EXPECT_EQ(video->ListenerCount(), 0u);
  EXPECT_EQ(rewardedInter->ListenerCount(), 1u);
  // The adapter asks for readiness before showing, so without this the press would record no call.
  fake.ready = true;
  inter->Press();
  EXPECT_EQ(fake.Times("showInter").size(), 1u);
  LogCapture log;
  rewardedInter->Press();
  EXPECT_TRUE(log.ContainsText("rewarded interstitials are not set up"));
  run.reset();
  EXPECT_EQ(fake.initialized.Count(), 0u) << "a destroyed adapter leaves no subscription behind";
  EXPECT_EQ(fake.rewardReceived.Count(), 0u);
}

TEST(AdsSecrets, TheKeyAndTheAdUnitsNeverReachTheLog) {
  ServiceSettings settings;
  // The key is 40 + 8 + 38 = 86 characters long. The marker in its middle lets the log check also
  // catch a key that was printed only in part.
  const std::string key = std::string(40, 'K') + "-secret_" + std::string(38, 'z');
  ASSERT_TRUE(IsValidAdSdkKey(key));
  settings.adSdkKey = Secret(key);
  settings.interstitialAdUnit = "0123456789abcdef";
  settings.rewardedAdUnit = "fedcba9876543210";
  // Declared outside the block, so the capture also covers what is logged while the run is torn
  // down.
  LogCapture log;
  {
    // Failing loads send the adapter through its error messages, where an ad unit could easily be
    // printed.
    ServicesRun run(LocalAdProvider::Mode::LoadFail, settings);
    run.Seconds(30.0);
    run.ads->TryShowInterstitial();
    run.ads->TryShowRewardedVideo([] {}, "revive");
    run.Seconds(1.0);
    EXPECT_TRUE(run.provider->SdkKeySet()) << "the key is handed to the SDK";
    EXPECT_GT(run.home->rewardedRetryAttempt, 0);
    for (const Json& e : run.Events()) EXPECT_EQ(e.dump().find("0123456789abcdef"), std::string::npos);
  }
  // Shows that the capture holds the adapter's messages; with an empty log the loop below would
  // pass without checking anything.
  ASSERT_TRUE(log.ContainsText("Rewarded ad failed to load with error code: -1"));
  for (const LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("secret_"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("0123456789abcdef"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("fedcba9876543210"), std::string::npos) << line.text;
  }
}

TEST(AdsManagerLifetime, AReloadedSceneKeepsTheFirstFacadeAndAdapter) {
  ServicesRun run;
  run.Seconds(1.0);
  Node* again = run.rt.CreateNode("Ads");
  HomeScreen* home2 = again->AddComponent<HomeScreen>();
  AdsManager* ads2 = again->AddComponent<AdsManager>();
  ads2->usedAdsMediator = home2;
  // Checked right after the second pair is added and again after its first frames, so neither step
  // may take over Current.
  EXPECT_EQ(AdsManager::Current.Get(), run.ads);
  run.Seconds(0.1);
  EXPECT_EQ(AdsManager::Current.Get(), run.ads);
  int rewards = 0;
  AdsManager::Current->TryShowRewardedVideo([&] { ++rewards; }, "revive");
  run.Seconds(run.provider->showSeconds + 0.2);
  EXPECT_EQ(rewards, 1) << "one adapter answers the SDK, so the reward is paid once";
  EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"rv_initiated", "rv_showed"}));
}

TEST(AdsManagerLifetime, ANewAdapterOnAnSdkAlreadyStartedLoadsItsAdsOnce) {
  FakeAds fake;
  ServicesRun run(LocalAdProvider::Mode::Fill, {}, &fake);
  fake.rt = &run.rt;
  run.Seconds(0.1);
  // The facade and its adapter share this node, so run.ads and run.home dangle from here on; the
  // new adapter is kept in a local.
  run.rt.DestroyImmediate(&run.ads->GetNode());
  Node* again = run.rt.CreateNode("Ads");
  HomeScreen* home = again->AddComponent<HomeScreen>();
  // The SDK has already started, so the new adapter must load without waiting for a first start,
  // yet not load twice.
  run.Seconds(0.1);
  EXPECT_EQ(fake.Times("loadInter").size(), 2u) << "one load of the first adapter, one of the new one";
  EXPECT_EQ(fake.initialized.Count(), 1u);
  fake.interstitialLoadFailed.Invoke("", 204);
  EXPECT_EQ(home->interstitialRetryAttempt, 1) << "subscribed once";
}

TEST(AdsManagerLifetime, WithoutAnAdapterARequestIsReportedAndDropped) {
  ServicesRun run;
  run.ads->usedAdsMediator = nullptr;
  // Past the cool-down; before that the interstitial request would be ignored without an event or
  // a warning.
  run.Seconds(21.0);
  LogCapture log;
  run.ads->TryShowRewardedVideo([] { FAIL() << "no reward without an adapter"; }, "revive");
  run.ads->TryShowInterstitial();
  EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"rv_initiated", "inter_initiated"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "usedAdsMediator"));
}

}  // namespace
}  // namespace cg
