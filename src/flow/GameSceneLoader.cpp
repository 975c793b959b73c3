#include "flow/GameSceneLoader.h"

#include "flow/PlayerSupportController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "ui/UIController.h"

#include <vector>

namespace cg {

namespace {

// Sits on the HUD canvas that survives a scene switch and takes it away a moment after the new
// scene has become the active one. The loader that started the switch is unloaded by that very
// switch, so the canvas has to look after itself.
class SurvivingCanvas final : public Component {
 public:
  using Component::Component;

  void Awake() override {
    Handle<SurvivingCanvas> self(this);
    _subscription = GetRuntime().activeSceneChanged.Subscribe([self](Scene*, Scene*) {
      if (SurvivingCanvas* c = self.Get()) c->ScheduleRemoval();
    });
  }
  void OnDestroy() override { GetRuntime().activeSceneChanged.Unsubscribe(_subscription); }

 private:
  void ScheduleRemoval() {
    if (_scheduled) return;
    _scheduled = true;
    Handle<Node> canvas(&GetNode());
    GetRuntime().Tweens().DelayedCall(
        GameSceneLoader::kOldCanvasSeconds,
        [canvas] {
          if (Node* n = canvas.Get()) n->GetRuntime().Destroy(n);
        },
        /*realTime=*/true, Handle<Object>(&GetNode()));
  }

  SubscriptionId _subscription = 0;
  bool _scheduled = false;
};

}  // namespace

void GameSceneLoader::Reflect(Reflector<GameSceneLoader>& r) {
  r.Field("NextSceneName", &GameSceneLoader::NextSceneName).Doc("scene loaded by LoadNextScene");
  r.Field("scenes", &GameSceneLoader::scenes).Required().Doc("the two environment scenes, in alternation order");
  r.Field("allWorldsInGame", &GameSceneLoader::allWorldsInGame)
      .Required()
      .Doc("the worlds in play order, the same as the game controller's");
}

int GameSceneLoader::LevelCount() const {
  const PlayerDataSave& record = SaveManager::instance ? SaveManager::instance->GetPlayerDataSave()
                                                       : StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
  std::vector<size_t> levelsPerWorld;
  levelsPerWorld.reserve(allWorldsInGame.size());
  for (const auto& world : allWorldsInGame) levelsPerWorld.push_back(world ? world->levelsInWorld.size() : 0);
  return SaveManager::CountLevels(levelsPerWorld, record.currentWorldFromPool, record.currentLevelInWorld);
}

std::string GameSceneLoader::EnvironmentSceneName() const {
  if (scenes.size() < 2) {
    Log::Errorf("GameSceneLoader on '{}': {} environment scene(s) listed; list two in 'scenes'", GetNode().Path(),
                scenes.size());
    return {};
  }
  // Integer halves pair the levels up (1 | 2 3 | 4 5 | ...); the outer wrap keeps a negative count
  // from a damaged record inside the list.
  const int pair = LevelCount() / 2;
  const int index = ((pair % 2) + 2) % 2;
  return scenes[static_cast<size_t>(index)];
}

bool GameSceneLoader::SceneExists(const std::string& name) const {
  // Without a content folder the scenes come from builders the runtime was given (tests).
  const ContentLibrary* content = GetRuntime().Content();
  return !content || content->HasScene(name);
}

bool GameSceneLoader::TryLoadNewScene() {
  GameSceneLoader* loader = I();
  return loader && loader->CheckScene();
}

bool GameSceneLoader::IsNextSceneLoad() const {
  const std::string name = EnvironmentSceneName();
  return !name.empty() && !GetRuntime().FindScene(name);
}

bool GameSceneLoader::CheckScene() {
  const std::string name = EnvironmentSceneName();
  Runtime& runtime = GetRuntime();
  if (name.empty() || runtime.FindScene(name)) return false;
  // Asked again before the switch has happened (two returns to the menu in one frame).
  if (runtime.IsSceneLoadedOrLoading(name)) return true;
  if (!SceneExists(name)) {
    // Loading a scene that is not there would leave the player with nothing at all.
    Log::Errorf("GameSceneLoader: the environment scene '{}' is not in the content; staying in this one. Fix the "
                "loader's 'scenes'",
                name);
    return false;
  }
  if (UIController* ui = UIController::instance.Get()) {
    if (CanvasScaler* scaler = ui->canvasScaler.Get()) {
      Node& canvasNode = scaler->GetNode();
      if (Canvas* canvas = canvasNode.GetComponent<Canvas>()) canvas->sortOrder = 1;
      runtime.DontDestroyOnLoad(&canvasNode);
      if (!canvasNode.GetComponent<SurvivingCanvas>()) canvasNode.AddComponent<SurvivingCanvas>();
      _oldCanvas = &canvasNode;
    }
  }
  Log::Infof("GameSceneLoader: the progress belongs to '{}'; switching to it", name);
  runtime.LoadScene(name, LoadMode::Single);
  return true;
}

void GameSceneLoader::LoadNextScene() {
  if (NextSceneName.empty()) {
    Log::Warning("GameSceneLoader: LoadNextScene without a NextSceneName; set it on the loader");
    return;
  }
  GetRuntime().LoadScene(NextSceneName, LoadMode::Single);
}

std::string GameSceneLoader::GetNextSceneName() {
  const GameSceneLoader* loader = I();
  return loader ? loader->NextSceneName : std::string();
}

void GameSceneLoader::Start() {
  if (I() != this) return;  // a duplicate, on its way out
  if (CheckScene()) return;
  Runtime& runtime = GetRuntime();
  if (!runtime.IsSceneLoadedOrLoading(kGameSceneName)) runtime.LoadScene(std::string(kGameSceneName), LoadMode::Additive);
  StartRoutine(ActivateCameraNextFrame());
}

Routine GameSceneLoader::ActivateCameraNextFrame() {
  co_await NextFrame();
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) {
    director->SetCameraActive();
  } else {
    Log::Warning("GameSceneLoader: no camera director after the gameplay scene loaded; the player camera stays off");
  }
}

}  // namespace cg
