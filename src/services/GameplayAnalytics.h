#pragma once
// Stub of the gameplay analytics, built for the game flow: the level start and level finish
// events are reported as their contract says (names, parameter keys and order, the level counter
// in the store). The advertisement events and the social SDK start-up are left to the analytics
// issue, which completes this class.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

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

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GameplayAnalytics>&) {}

 private:
  static inline Handle<GameplayAnalytics> _instance;
  double startTimeStump = 0.0;
  int lastLevelNumber = 0;
  int lastLevelLoop = 0;
  std::string lastLevelName;
};

}  // namespace cg
