#include "services/GameplayAnalytics.h"

#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/store/KeyValueStore.h"

#include <cmath>

namespace cg {

void GameplayAnalytics::Awake() { _instance = this; }

void GameplayAnalytics::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

GameplayAnalytics* GameplayAnalytics::Instance() {
  if (GameplayAnalytics* a = _instance.Get()) return a;
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  return rt->CreateNode("GameplayAnalytics")->AddComponent<GameplayAnalytics>();
}

void GameplayAnalytics::SendLevelStartEvent(int levelNumber, int levelLoop, const std::string& levelName) {
  Runtime& rt = GetRuntime();
  KeyValueStore& store = rt.Store();
  const int n = store.GetInt(gamesPlayedSaveName, 0);
  lastLevelNumber = levelNumber;
  lastLevelLoop = levelLoop;
  lastLevelName = levelName;
  if (Analytics* a = rt.Services().analytics.get()) {
    a->Report("Level_start", {{"level_count", int64_t{n} + 1},
                              {"level_number", int64_t{levelNumber}},
                              {"level_name", levelName},
                              {"level_loop", int64_t{levelLoop}}});
  }
  store.SetInt(gamesPlayedSaveName, n + 1);
  startTimeStump = GetTime().GameTime();
}

void GameplayAnalytics::SendLevelFinishEvent(const std::string& result, int percentComplete) {
  Runtime& rt = GetRuntime();
  const int n = rt.Store().GetInt(gamesPlayedSaveName, 0);
  const auto seconds = static_cast<int64_t>(std::trunc(GetTime().GameTime() - startTimeStump));
  if (Analytics* a = rt.Services().analytics.get()) {
    a->Report("Level_finish", {{"level_count", int64_t{n}},
                               {"result", result},
                               {"time", seconds},
                               {"progress", int64_t{percentComplete}},
                               {"level_number", int64_t{lastLevelNumber}},
                               {"level_name", lastLevelName},
                               {"level_loop", int64_t{lastLevelLoop}}});
  }
}

}  // namespace cg
