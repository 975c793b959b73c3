// The advertisement and SDK services of the real game, booted headless.
#include "platform/services/DeviceServices.h"
#include "services/AdsManager.h"
#include "services/SocialSdkStartup.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(GameServices, TheGameplaySceneBringsTheAdFacadeAndStartsTheSdks) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.5));
  AdsManager* ads = AdsManager::Current.Get();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->IsRewardedReady());
  EXPECT_TRUE(ads->IsInterstitialReady());
  EXPECT_FALSE(ads->CanShowInterstitial()) << "the cool-down runs from start-up";
  EXPECT_TRUE(run.rt.Services().social->IsInitialized());
  EXPECT_EQ(static_cast<LocalSocialSdk&>(*run.rt.Services().social).activations, 1);
}

TEST(GameServices, NoFillLeavesTheFacadeWaitingWithoutReadyAds) {
  test::GameRunSettings settings;
  settings.ads = LocalAdProvider::Mode::NoFill;
  test::GameRun run(settings);
  ASSERT_TRUE(run.Boot(3.0));
  AdsManager* ads = AdsManager::Current.Get();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->IsRewardedReady());
  int rewards = 0;
  ads->TryShowRewardedVideo([&] { ++rewards; }, "revive");
  run.Run(5.0);
  EXPECT_EQ(rewards, 0);
}

}  // namespace
}  // namespace cg
