/*
 * Checks the events of a local rewarded-ad provider, the lines of the analytics file and the
 * screening of service settings. The provider is added to a runtime as a system and works as
 * frames pass, while a journal subscribed before Initialize notes its events in order. The other
 * tests use files in a temporary directory.
 */
#include "platform/core/Log.h"
#include "platform/services/DeviceServices.h"

#include "app/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cg {
namespace {

// Records every ad event as one word, in arrival order.
struct AdJournal {
  std::vector<std::string> seen;
  // The handlers capture this, so the journal must stay alive and in place for as long as the
  // provider can raise events.
  explicit AdJournal(AdMediation& a) {
    a.initialized.Subscribe([this] { seen.push_back("init"); });
    a.rewardedLoaded.Subscribe([this](const std::string&) { seen.push_back("loaded"); });
    a.rewardedLoadFailed.Subscribe([this](const std::string&, int c) { seen.push_back("loadFailed:" + std::to_string(c)); });
    a.rewardedDisplayFailed.Subscribe([this](const std::string&, int c) { seen.push_back("displayFailed:" + std::to_string(c)); });
    a.rewardedDisplayed.Subscribe([this](const std::string&) { seen.push_back("displayed"); });
    a.rewardReceived.Subscribe([this](const std::string&) { seen.push_back("reward"); });
    a.rewardedHidden.Subscribe([this](const std::string&) { seen.push_back("hidden"); });
  }
};

// Takes the provider through initialising, loading and showing, with 0.25 s, 0.75 s and 4 s of
// frames for the stages to finish. The show is requested even after a failed load, which is where
// the displayFailed entries come from.
std::vector<std::string> RunRewarded(LocalAdProvider::Mode mode) {
  Runtime rt;
  auto* ads = static_cast<LocalAdProvider*>(rt.AddSystem(std::make_unique<LocalAdProvider>(mode)));
  ads->failureCode = -5;
  AdJournal j(*ads);
  ads->Initialize();
  rt.RunFrames(5, 0.05);
  ads->LoadRewarded("u");
  rt.RunFrames(15, 0.05);
  ads->ShowRewarded("u");
  rt.RunFrames(80, 0.05);
  return j.seen;
}

TEST(LocalAds, EachModeGivesTheEventsInTheOrderTheAdapterExpects) {
  using V = std::vector<std::string>;
  EXPECT_EQ(RunRewarded(LocalAdProvider::Mode::Fill), (V{"init", "loaded", "displayed", "reward", "hidden"}));
  // No fill reports 204 for the load whatever failureCode says; the show that follows reports the
  // -5 set above.
  EXPECT_EQ(RunRewarded(LocalAdProvider::Mode::NoFill), (V{"init", "loadFailed:204", "displayFailed:-5"}));
  EXPECT_EQ(RunRewarded(LocalAdProvider::Mode::LoadFail), (V{"init", "loadFailed:-5", "displayFailed:-5"}));
  EXPECT_EQ(RunRewarded(LocalAdProvider::Mode::DisplayFail), (V{"init", "loaded", "displayFailed:-5"}));
}

TEST(LocalAds, ClosingTheCardEarlyPaysNothingAndAShownAdIsUsedUp) {
  Runtime rt;
  auto* ads = static_cast<LocalAdProvider*>(rt.AddSystem(std::make_unique<LocalAdProvider>()));
  // Leaves the card open until CloseCard is called, so the test decides when it closes.
  ads->autoClose = false;
  AdJournal j(*ads);
  ads->Initialize();
  rt.RunFrames(3, 0.05);
  ads->LoadRewarded("u");
  rt.RunFrames(12, 0.05);
  ASSERT_TRUE(ads->IsRewardedReady("u"));
  ads->ShowRewarded("u");
  rt.Frame(0.05);
  EXPECT_TRUE(ads->CurrentCard().visible);
  EXPECT_FALSE(ads->IsRewardedReady("u"));
  EXPECT_FALSE(ads->CurrentCard().canClose);
  // Called while canClose is still false, so the card goes away without a reward. The 5 s of
  // frames afterwards would reveal one that came late.
  ads->CloseCard();
  rt.RunFrames(100, 0.05);
  EXPECT_EQ(j.seen, (std::vector<std::string>{"init", "loaded", "displayed", "hidden"}));
}

TEST(Analytics, OneLinePerEventWithParametersInTheirOrder) {
  test::TempDir tmp;
  const auto& dir = tmp.Path();
  {
    // The inner block ends the writer's life before the file is read.
    JsonLinesAnalytics a((dir / "analytics.jsonl").string());
    a.Report("Level_start", {{"level_count", int64_t{1}}, {"level_number", int64_t{1}}, {"level_name", std::string("W")},
                             {"level_loop", int64_t{1}}});
    a.Report("rv_initiated", {{"placement", std::string("revive")}});
  }
  std::ifstream in(dir / "analytics.jsonl");
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_FALSE(std::getline(in, l3));
  EXPECT_EQ(l1, R"({"event":"Level_start","params":{"level_count":1,"level_number":1,"level_name":"W","level_loop":1}})");
  EXPECT_EQ(l2, R"({"event":"rv_initiated","params":{"placement":"revive"}})");
}

TEST(ServiceSettings, MalformedValuesAreRefusedWithoutAppearingInTheLog) {
  test::TempDir tmp;
  const auto& dir = tmp.Path();
  const std::string goodKey(86, 'k');
  // Contains a word that is easy to search for, so the test can tell whether the refused value was
  // printed.
  const std::string badKey = "SECRET-bad-key-with-a-space here";
  {
    std::ofstream f(dir / "settings.json");
    // One good value stands between two bad ones: each is judged by itself, and the good one must
    // survive.
    f << R"({"ads": {"sdkKey": ")" << badKey << R"(", "interstitialUnit": "0123456789abcdef", "rewardedUnit": "XYZ"}})";
  }
  LogCapture log;
  ServiceSettings s = LoadServiceSettings(dir.string());
  EXPECT_TRUE(s.adSdkKey.Empty());
  EXPECT_EQ(s.interstitialAdUnit, "0123456789abcdef");
  EXPECT_TRUE(s.rewardedAdUnit.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "ad SDK key setting is malformed"));
  EXPECT_FALSE(log.ContainsText("SECRET"));
  EXPECT_FALSE(log.ContainsText("XYZ"));

  ::setenv(kEnvAdSdkKey, goodKey.c_str(), 1);
  // The file still holds the malformed key, so a good result here shows that the environment
  // variable takes precedence.
  s = LoadServiceSettings(dir.string());
  ::unsetenv(kEnvAdSdkKey);
  EXPECT_EQ(s.adSdkKey.Reveal(), goodKey);
  std::ostringstream shown;
  // Streaming the key prints a fixed text; the real one has to be asked for with Reveal.
  shown << s.adSdkKey;
  EXPECT_EQ(shown.str(), "<redacted>");
  // The same digits passed in lower case above, so upper case alone makes the id invalid.
  EXPECT_FALSE(IsValidAdUnitId("0123456789ABCDEF"));
}

}  // namespace
}  // namespace cg
