#pragma once
// Lives in each environment scene. Before its first frame it makes sure the environment that
// belongs to the player's progress is the one loaded (environments alternate every two levels;
// when the wrong one is up, the right one is loaded as the single scene) and then adds the
// gameplay scene "GameScene" on top of it. A switch is only ever started from here at start-up or
// from GameController::FullReset on the way back to the main menu, never in the middle of a level.
//
// During a switch the HUD's canvas survives the load, drawn above everything, so the screen does
// not flash while the new environment comes up; it goes away 0.3 s (real time) after the active
// scene has changed, once the new gameplay scene brings its own HUD.
#include "common/SingletonMono.h"
#include "level/GlobalWorldData.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "progression/CheckedAssetList.h"

#include <string>
#include <string_view>
#include <vector>

namespace cg {

class GameSceneLoader final : public SingletonMono<GameSceneLoader> {
 public:
  using SingletonMono::SingletonMono;

  static constexpr std::string_view kGameSceneName = "GameScene";
  static constexpr std::string_view kMainMenuSceneName = "00_MainMenu";
  // Real seconds the surviving canvas stays after the active scene changed.
  static constexpr float kOldCanvasSeconds = 0.3f;

  // Scene settings.
  std::string NextSceneName;  // loaded by LoadNextScene and by the HUD's LoadScene
  std::vector<std::string> scenes;  // the two environment scenes, in alternation order
  // The worlds in play order, as the game controller lists them: the check runs before the
  // gameplay scene (and its controller) exists.
  CheckedAssetList<GlobalWorldData, NotEmptyEveryEntrySet> allWorldsInGame;

  // The HUD canvas kept alive through the switch this loader started; null otherwise.
  Handle<Node> _oldCanvas;

  // The number of the current level counted across the worlds, 1 for the very first level.
  int LevelCount() const;
  // The environment scene of the current progress: scenes[(LevelCount() / 2) mod 2]. Empty (logged)
  // when fewer than two scenes are listed.
  std::string EnvironmentSceneName() const;
  // CheckScene on the loader of the scene; false when there is none.
  static bool TryLoadNewScene();
  // False when the environment of the current progress is loaded (or none can be chosen, logged);
  // otherwise starts the switch to it and returns true.
  bool CheckScene();
  // True when the environment of the current progress is not loaded, so a switch is due.
  bool IsNextSceneLoad() const;
  // Loads NextSceneName as the single scene.
  void LoadNextScene();
  // NextSceneName of the scene's loader; empty when there is none.
  static std::string GetNextSceneName();

  void Start() override;

  static void Reflect(Reflector<GameSceneLoader>& r);

 private:
  Routine ActivateCameraNextFrame();
  bool SceneExists(const std::string& name) const;
};

}  // namespace cg
