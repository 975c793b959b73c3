/*
 * Reads back the lines written by gameplay analytics and compares event names, key order and
 * values, then checks the starter of the social SDK. A level start raises a counter in the store
 * and remembers its values; the level finish repeats them and adds the result, the progress and
 * the game time since the start. One test boots the whole game to see the same event come from a
 * real level start. The social tests need only a bare runtime and watch the activation count and
 * the time scale.
 */
#include "services/GameplayAnalytics.h"

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "services/SocialSdkStartup.h"

#include "ServicesTestSupport.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::ServicesRun;

// Compared element by element with the keys as written, so a changed order fails as well as a
// missing key.
const std::vector<std::string> kStartKeys = {"level_count", "level_number", "level_name", "level_loop"};
const std::vector<std::string> kFinishKeys = {"level_count", "result",     "time",      "progress",
                                              "level_number", "level_name", "level_loop"};

TEST(LevelEvents, AFreshInstallationCountsItsFirstLevelAsOne) {
  ServicesRun run;
  run.Seconds(0.5);
  run.analytics->SendLevelStartEvent(1, 1, "Coast");
  // The default of -1 tells a counter that was never saved from a saved one.
  EXPECT_EQ(run.rt.Store().GetInt(GameplayAnalytics::gamesPlayedSaveName, -1), 1);
  // Only these 2.5 s count, not the half second run before the start, so the reported time is 2.
  run.Seconds(2.5);
  run.analytics->SendLevelFinishEvent("win", 100);

  const auto events = run.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "Level_start");
  EXPECT_EQ(test::Keys(events[0]), kStartKeys);
  EXPECT_EQ(events[0]["params"], Json::parse(R"({"level_count": 1, "level_number": 1, "level_name": "Coast",
                                                  "level_loop": 1})"));
  EXPECT_EQ(events[1]["event"], "Level_finish");
  EXPECT_EQ(test::Keys(events[1]), kFinishKeys);
  EXPECT_EQ(events[1]["params"], Json::parse(R"({"level_count": 1, "result": "win", "time": 2, "progress": 100,
                                                  "level_number": 1, "level_name": "Coast", "level_loop": 1})"));
  // A JSON comparison takes 2.0 as equal to 2, so the integer type needs its own check.
  EXPECT_TRUE(events[1]["params"]["time"].is_number_integer());
}

TEST(LevelEvents, TheCounterSurvivesAndTheFinishRepeatsTheLastStart) {
  ServicesRun run;
  run.rt.Store().SetInt(GameplayAnalytics::gamesPlayedSaveName, 41);
  run.analytics->SendLevelStartEvent(26, 2, "Canyon");
  run.Seconds(1.0);
  run.analytics->SendLevelFinishEvent("lose", 50);
  const auto events = run.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["params"]["level_count"], 42);
  // Only a start counts up: 41 becomes 42 there, and the finish repeats 42.
  EXPECT_EQ(events[1]["params"]["level_count"], 42);
  EXPECT_EQ(events[1]["params"]["result"], "lose");
  EXPECT_EQ(events[1]["params"]["progress"], 50);
  EXPECT_EQ(events[1]["params"]["level_number"], 26);
  EXPECT_EQ(events[1]["params"]["level_loop"], 2);
  EXPECT_EQ(events[1]["params"]["level_name"], "Canyon");
  EXPECT_EQ(run.rt.Store().GetInt(GameplayAnalytics::gamesPlayedSaveName), 42);
}

TEST(LevelEvents, TheTimeIsTruncatedToWholeSeconds) {
  ServicesRun run;
  run.analytics->SendLevelStartEvent(1, 1, "Coast");
  // Rounding to the nearest second would give 60 here; cutting off the fraction gives 59.
  for (int i = 0; i < 599; ++i) run.rt.Frame(0.1);  // 59.9 s
  run.analytics->SendLevelFinishEvent("win", 100);
  EXPECT_EQ(run.Events().back()["params"]["time"], 59);
}

TEST(LevelEvents, ADamagedCounterStartsAgainFromZeroWithAWarning) {
  ServicesRun run;
  // A negative count is taken as 0, so the start reports 0 + 1 = 1, not -6.
  run.rt.Store().SetInt(GameplayAnalytics::gamesPlayedSaveName, -7);
  LogCapture log;
  run.analytics->SendLevelStartEvent(3, 1, "Coast");
  EXPECT_EQ(run.Events().back()["params"]["level_count"], 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "gamesPlayedSaveName"));
}

TEST(AdEvents, CommentaryOnlyWhenGiven) {
  ServicesRun run;
  run.analytics->AdsShowing("rv_initiated", "revive", "");
  run.analytics->AdsShowing("rv_showed", "revive", "after loss");
  run.analytics->InterShowing("inter_showed", "result_victory", "");
  const auto events = run.Events();
  ASSERT_EQ(events.size(), 3u);
  // Comparing the whole text fixes the key order and shows that an empty commentary leaves no key
  // behind.
  EXPECT_EQ(events[0].dump(), R"({"event":"rv_initiated","params":{"placement":"revive"}})");
  EXPECT_EQ(events[1].dump(), R"({"event":"rv_showed","params":{"placement":"revive","commentary":"after loss"}})");
  EXPECT_EQ(events[2].dump(), R"({"event":"inter_showed","params":{"placement":"result_victory"}})");
}

TEST(AdEvents, WithoutASceneInstanceAFreshOneReports) {
  ServicesRun run;
  // From here run.analytics dangles; Instance has to supply a new component, which writes to the
  // same file.
  run.rt.DestroyImmediate(&run.analytics->GetNode());
  GameplayAnalytics* fresh = GameplayAnalytics::Instance();
  ASSERT_NE(fresh, nullptr);
  fresh->AdsShowing("inter_initiated", "result_victory", "");
  EXPECT_EQ(run.EventNames(), std::vector<std::string>{"inter_initiated"});
}

TEST(GameAnalytics, StartingALevelOfTheRealGameWritesTheContractLine) {
  // Declared before the run and so destroyed after it; the folder is still there while the game
  // shuts down.
  test::TempDir tmp;
  test::GameRun run;
  // Replaced before Boot, so that the events of the booted game go to this file.
  run.rt.Services().analytics = std::make_unique<JsonLinesAnalytics>((tmp.Path() / "analytics.jsonl").string());
  ASSERT_TRUE(run.Boot());
  ASSERT_TRUE(run.Tap("StartLevelButton"));
  run.Run(0.5);
  const auto events = test::ReadAnalytics(tmp.Path() / "analytics.jsonl");
  ASSERT_FALSE(events.empty());
  const Json& start = events.front();
  EXPECT_EQ(start["event"], "Level_start");
  EXPECT_EQ(test::Keys(start), kStartKeys);
  EXPECT_EQ(start["params"]["level_count"], 1);
  EXPECT_EQ(start["params"]["level_number"], 1);
  EXPECT_EQ(start["params"]["level_loop"], 1);
  EXPECT_FALSE(start["params"]["level_name"].get<std::string>().empty()) << "the world's name";
  EXPECT_EQ(run.rt.Store().GetInt(GameplayAnalytics::gamesPlayedSaveName), 1);
}

// ---- the social SDK ----

struct SocialRun {
  Runtime rt;
  // The cast is unchecked and holds only while the runtime's social service is the local one.
  LocalSocialSdk& Sdk() { return static_cast<LocalSocialSdk&>(*rt.Services().social); }
};

TEST(SocialSdkStart, InitialisesOnceAndReportsActivations) {
  SocialRun run;
  run.rt.CreateNode("Social")->AddComponent<SocialSdkStartup>();
  EXPECT_TRUE(run.Sdk().IsInitialized());
  EXPECT_EQ(run.Sdk().activations, 1);
  // A reloaded scene brings a second starter: the app counts as activated again, and the copy goes.
  auto* second = run.rt.CreateNode("Social")->AddComponent<SocialSdkStartup>();
  // A handle can still be asked after its component is destroyed, which the raw pointer does not
  // allow.
  Handle<SocialSdkStartup> copy(second);
  EXPECT_EQ(run.Sdk().activations, 2);
  run.rt.Frame(1.0 / 30);
  EXPECT_FALSE(copy.Get());
  SocialSdkStartup::AppEvent("tutorial_done");
  EXPECT_EQ(run.Sdk().appEvents, std::vector<std::string>{"tutorial_done"});
}

TEST(SocialSdkStart, TheGamePausesWhileTheSdkCoversTheScreen) {
  SocialRun run;
  auto* starter = run.rt.CreateNode("Social")->AddComponent<SocialSdkStartup>();
  Time& time = run.rt.GetTime();
  // False means that the game is hidden behind the SDK, true that it is visible again.
  run.Sdk().SimulateVisibility(false);
  EXPECT_EQ(time.TimeScale(), 0.f);
  EXPECT_TRUE(starter->Covered());
  const double before = time.GameTime();
  run.rt.RunFrames(10);
  EXPECT_EQ(time.GameTime(), before) << "game time stands still";
  run.Sdk().SimulateVisibility(true);
  EXPECT_EQ(time.TimeScale(), 1.f);

  // A game that was already paused (the pause window) stays paused when the SDK hands back.
  time.SetTimeScale(0.f);
  // The scale from before the cover is what comes back: 1 in the first round, 0 in this one.
  run.Sdk().SimulateVisibility(false);
  run.Sdk().SimulateVisibility(true);
  EXPECT_EQ(time.TimeScale(), 0.f);
}

}  // namespace
}  // namespace cg
