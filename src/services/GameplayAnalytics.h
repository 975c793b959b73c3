#pragma once
// The gameplay events reported to the analytics service (Runtime::Services().analytics): the start
// and the end of every level and every step of an advertisement. Names, parameter keys, their
// order and their types are a contract with the dashboards: change none of them.
//
// The level counter lives in the key-value store under "gamesPlayedSaveName" and survives
// restarts; what the end-of-level event repeats from the start-of-level event lives in the
// scene's instance.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/services/Analytics.h"

#include <string>
#include <string_view>

namespace cg {

class GameplayAnalytics final : public Component {
 public:
  using Component::Component;

  // Stored int: levels started on this installation.
  static constexpr std::string_view gamesPlayedSaveName = "gamesPlayedSaveName";

  // The scene's instance; without one a fresh object is made in the active scene for the call (it
  // knows nothing of an earlier level start). Null only without a runtime.
  static GameplayAnalytics* Instance();

  // "Level_start": level_count, level_number, level_name, level_loop. Counts the level in the store.
  void SendLevelStartEvent(int levelNumber, int levelLoop, const std::string& levelName);
  // "Level_finish": level_count, result, time (whole seconds since the start), progress,
  // level_number, level_name, level_loop (those of the last start).
  void SendLevelFinishEvent(const std::string& result, int percentComplete);
  // The event named `state` ("rv_initiated", "rv_showed", "inter_initiated", "inter_showed") with
  // "placement", then "commentary" only when addParameter is not empty.
  void AdsShowing(const std::string& state, const std::string& placement, const std::string& addParameter);
  // The same event shape as AdsShowing, kept for interstitial call sites.
  void InterShowing(const std::string& state, const std::string& placement, const std::string& addParameter);

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GameplayAnalytics>&) {}

 private:
  static inline Handle<GameplayAnalytics> _instance;
  void Report(const std::string& event, const AnalyticsParams& params);

  double startTimeStump = 0.0;
  int lastLevelNumber = 0;
  int lastLevelLoop = 0;
  std::string lastLevelName;
};

}  // namespace cg
