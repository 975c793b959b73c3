/*
 * Builds the level and advertisement events and hands them to the runtime's analytics service;
 * without that service they are dropped, though the level counter still advances.
 * SendLevelStartEvent has to run before SendLevelFinishEvent on the same instance, since the
 * finish event takes its number, name, loop and start time from members the start filled in. The
 * count itself passes through the key-value store.
 */
#include "services/GameplayAnalytics.h"

#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/store/KeyValueStore.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace cg {

void GameplayAnalytics::Awake() { _instance = this; }

void GameplayAnalytics::OnDestroy() {
  // Leaves the handle alone when a later instance has taken it over in Awake.
  if (_instance.Get() == this) _instance.Reset();
}

GameplayAnalytics* GameplayAnalytics::Instance() {
  if (GameplayAnalytics* a = _instance.Get()) return a;
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  return rt->CreateNode("GameplayAnalytics")->AddComponent<GameplayAnalytics>();
}

void GameplayAnalytics::Report(const std::string& event, const AnalyticsParams& params) {
  if (Analytics* a = GetRuntime().Services().analytics.get()) a->Report(event, params);
}

void GameplayAnalytics::SendLevelStartEvent(int levelNumber, int levelLoop, const std::string& levelName) {
  KeyValueStore& store = GetRuntime().Store();
  int n = store.GetInt(gamesPlayedSaveName, 0);
  // The upper limit is refused as well because n + 1 below would overflow an int when stored.
  if (n < 0 || n == std::numeric_limits<int32_t>::max()) {
    // A counter no start of the game can write; counting from it would report nonsense for ever.
    Log::Warning("GameplayAnalytics: the stored level counter 'gamesPlayedSaveName' is out of range; counting again "
                 "from 0");
    n = 0;
  }
  lastLevelNumber = levelNumber;
  lastLevelLoop = levelLoop;
  lastLevelName = levelName;
  Report("Level_start", {{"level_count", int64_t{n} + 1},
                         {"level_number", int64_t{levelNumber}},
                         {"level_name", levelName},
                         {"level_loop", int64_t{levelLoop}}});
  // The event carries the count including this level: a stored 4 is reported as 5 and then saved
  // as 5, which is what the finish event reads back.
  store.SetInt(gamesPlayedSaveName, n + 1);
  startTimeStump = GetTime().GameTime();
}

void GameplayAnalytics::SendLevelFinishEvent(const std::string& result, int percentComplete) {
  const int n = GetRuntime().Store().GetInt(gamesPlayedSaveName, 0);
  // Drops the fraction, so 12.9 s of game time is sent as 12.
  const auto seconds = static_cast<int64_t>(std::trunc(GetTime().GameTime() - startTimeStump));
  Report("Level_finish", {{"level_count", int64_t{n}},
                          {"result", result},
                          {"time", seconds},
                          {"progress", int64_t{percentComplete}},
                          {"level_number", int64_t{lastLevelNumber}},
                          {"level_name", lastLevelName},
                          {"level_loop", int64_t{lastLevelLoop}}});
}

void GameplayAnalytics::AdsShowing(const std::string& state, const std::string& placement,
                                   const std::string& addParameter) {
  AnalyticsParams params{{"placement", placement}};
  if (!addParameter.empty()) params.emplace_back("commentary", addParameter);
  Report(state, params);
}

void GameplayAnalytics::InterShowing(const std::string& state, const std::string& placement,
                                     const std::string& addParameter) {
  AdsShowing(state, placement, addParameter);
}

}  // namespace cg
