// The advertisement and SDK services of the real game, booted headless.
#include "platform/services/DeviceServices.h"
#include "flow/GameController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Node.h"
#include "services/AdCardView.h"
#include "services/AdsManager.h"
#include "services/SocialSdkStartup.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(GameServices, TheGameplaySceneBringsTheAdFacadeAndStartsTheSdks) {
  test::GameRun run;
  // Long enough for the first ads to load, yet far short of the 20-second cool-down, so an ad can
  // be ready while showing it is still refused.
  ASSERT_TRUE(run.Boot(1.5));
  AdsManager* ads = AdsManager::Current.Get();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->IsRewardedReady());
  EXPECT_TRUE(ads->IsInterstitialReady());
  EXPECT_FALSE(ads->CanShowInterstitial()) << "the cool-down runs from start-up";
  EXPECT_TRUE(run.rt.Services().social->IsInitialized());
  EXPECT_EQ(static_cast<LocalSocialSdk&>(*run.rt.Services().social).activations, 1);
}

TEST(GameServices, TheAdCardCoversTheScreenWithItsCountdownWhileAnAdIsUp) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.5));
  Node* card = run.rt.FindNode("AdCardOverlay");
  ASSERT_NE(card, nullptr);
  auto* view = card->GetComponent<AdCardView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->card.Get(), nullptr);
  EXPECT_FALSE(view->card->ActiveSelf());

  int rewards = 0;
  AdsManager::Current->TryShowRewardedVideo([&] { ++rewards; }, "multiplier");
  // Gives the view frames in which to notice the ad and fill in its texts.
  run.Frames(2);
  ASSERT_TRUE(view->card->ActiveSelf());
  EXPECT_EQ(view->title->text, "REWARDED VIDEO");
  EXPECT_EQ(view->countdown->text, "REWARD IN 3");
  EXPECT_EQ(AudioSystem::Of(run.rt).masterVolume, 0.f) << "the game is silent under the advertisement";
  // The controller is consulted only if the tap found its button; the check fails only when the
  // tap also started a level.
  EXPECT_FALSE(run.Tap("StartLevelButton") && GameController::instance->inGame) << "the card takes the taps";
  run.Run(1.2);
  // Seconds left are rounded up: 1.2 s into a three-second ad about 1.8 remain, shown as 2. The
  // bar fills with the time gone, roughly 1.2 / 3 plus the few frames before.
  EXPECT_EQ(view->countdown->text, "REWARD IN 2");
  EXPECT_NEAR(view->progress->fillAmount, 0.42f, 0.05f);
  EXPECT_EQ(rewards, 0);
  run.Run(2.0);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(view->card->ActiveSelf());
  EXPECT_EQ(AudioSystem::Of(run.rt).masterVolume, 1.f);

  // The paid reward restarted the cool-down, so the interstitial needs more than 20 s of waiting
  // first.
  run.Run(25.0);
  AdsManager::Current->TryShowInterstitial();
  run.Frames(2);
  ASSERT_TRUE(view->card->ActiveSelf());
  EXPECT_EQ(view->title->text, "ADVERTISEMENT");
  EXPECT_EQ(view->countdown->text, "CLOSES IN 3");
}

TEST(GameServices, NoFillLeavesTheFacadeWaitingWithoutReadyAds) {
  test::GameRunSettings settings;
  // The mode goes in through the settings because the run takes them when it is constructed.
  settings.ads = LocalAdProvider::Mode::NoFill;
  test::GameRun run(settings);
  ASSERT_TRUE(run.Boot(3.0));
  AdsManager* ads = AdsManager::Current.Get();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->IsRewardedReady());
  int rewards = 0;
  ads->TryShowRewardedVideo([&] { ++rewards; }, "revive");
  // Longer than a whole three-second ad, so a reward paid by mistake would have arrived by now.
  run.Run(5.0);
  EXPECT_EQ(rewards, 0);
}

}  // namespace
}  // namespace cg
