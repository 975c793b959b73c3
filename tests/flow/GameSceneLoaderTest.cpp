/*
 * Drives GameSceneLoader through scenes built in code and checks frame by frame which ones are
 * loaded. SceneRun registers builders for two environments and a gameplay scene; the loader inside
 * an environment reads the stored progress, then either switches environment or adds the gameplay
 * scene. A load asked for during a frame takes effect at its end, so the tests step single frames
 * between checks. Progress lives in the StockData singleton, which SceneRun resets before and
 * after each run.
 */
#include "flow/FlowTestSupport.h"
#include "flow/GameSceneLoader.h"

#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <map>

namespace cg::flowtest {
namespace {

// A run over scenes made by builders: two environments, each with its loader, and the gameplay
// scene, which gets a fresh set of gameplay components at every load.
class SceneRun {
 public:
  // Each environment adds its loader to an inactive node, fills scenes and allWorldsInGame and
  // only then activates it, so the loader does not wake with empty lists. The builders capture
  // this and write to builds and games, so a SceneRun must stay in place while its runtime can
  // still load scenes.
  explicit SceneRun(Assets& assets) : assets(assets) {
    StockData::ResetForTests();
    for (const char* env : {"EnvA", "EnvB"}) {
      rt.RegisterSceneBuilder(env, [this, env](Scene& scene) {
        ++builds[env];
        Node* n = scene.CreateNode("SceneLoader");
        n->SetActive(false);
        auto* loader = n->AddComponent<GameSceneLoader>();
        loader->scenes = {"EnvA", "EnvB"};
        for (auto& w : this->assets.worlds) loader->allWorldsInGame.push_back(w.get());
        n->SetActive(true);
      });
    }
    rt.RegisterSceneBuilder("GameScene", [this](Scene& scene) {
      ++builds["GameScene"];
      Node* root = scene.CreateNode("Game");
      root->SetActive(false);
      auto g = std::make_unique<Gameplay>();
      g->Build(rt, root, this->assets);
      g->rig->SetActive(false);  // switched on by the loader a frame after its check
      root->SetActive(true);
      games.push_back(std::move(g));
    });
  }
  ~SceneRun() { StockData::ResetForTests(); }

  PlayerDataSave& Record() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }
  // Gives the newest gameplay set. GameScene must have been loaded at least once, because back()
  // on an empty vector is undefined.
  Gameplay& Game() { return *games.back(); }
  bool Loaded(const char* name) const { return rt.FindScene(name) != nullptr; }
  void Frame() { rt.Frame(kFrame); }

  Assets& assets;
  Runtime rt;
  std::map<std::string, int> builds;
  std::vector<std::unique_ptr<Gameplay>> games;
};

// The expected names fit LevelCount() / 2 in whole numbers, where an even result gives EnvA and an
// odd one EnvB: count 1 gives 0, counts 2 and 3 give 1, counts 4 and 5 give 2.
TEST(GameSceneLoader, EnvironmentsAlternateEveryTwoLevels) {
  // Worlds of one level each, so the level count is the world index + 1.
  Assets a({1, 1, 1, 1, 1, 1, 1});
  SceneRun run(a);
  Node* n = run.rt.CreateNode("Loader");
  n->SetActive(false);
  auto* loader = n->AddComponent<GameSceneLoader>();
  loader->scenes = {"EnvA", "EnvB"};
  for (auto& w : a.worlds) loader->allWorldsInGame.push_back(w.get());
  n->SetActive(true);
  const char* expected[] = {"EnvA", "EnvB", "EnvB", "EnvA", "EnvA", "EnvB", "EnvB"};
  for (int world = 0; world < 7; ++world) {
    run.Record().currentWorldFromPool = world;
    EXPECT_EQ(loader->LevelCount(), world + 1);
    EXPECT_EQ(loader->EnvironmentSceneName(), expected[world]) << "level count " << world + 1;
  }
}

// The count adds the sizes of the worlds already passed, the level index and 1: world 1, level 0
// gives 3 + 0 + 1 = 4, while world 0, level 2 gives 0 + 2 + 1 = 3.
TEST(GameSceneLoader, LevelsOfEarlierWorldsCountTowardsTheEnvironment) {
  Assets a({3, 3});
  SceneRun run(a);
  Node* n = run.rt.CreateNode("Loader");
  auto* loader = n->AddComponent<GameSceneLoader>();
  loader->scenes = {"EnvA", "EnvB"};
  for (auto& w : a.worlds) loader->allWorldsInGame.push_back(w.get());
  run.Record().currentWorldFromPool = 1;
  run.Record().currentLevelInWorld = 0;  // level count 4
  EXPECT_EQ(loader->EnvironmentSceneName(), "EnvA");
  run.Record().currentWorldFromPool = 0;
  run.Record().currentLevelInWorld = 2;  // level count 3
  EXPECT_EQ(loader->EnvironmentSceneName(), "EnvB");
}

TEST(GameSceneLoader, StartingInTheRightEnvironmentAddsTheGameSceneAndThenTheCamera) {
  Assets a({3});
  SceneRun run(a);
  run.rt.LoadSceneNow("EnvA", LoadMode::Single);
  run.Frame();  // the loader checks and asks for the gameplay scene, loaded at the end of the frame
  ASSERT_TRUE(run.Loaded("GameScene"));
  EXPECT_TRUE(run.Loaded("EnvA"));
  EXPECT_EQ(run.rt.ActiveScene()->Name(), "EnvA");
  EXPECT_FALSE(run.Game().rig->ActiveSelf());
  run.Frame();  // one frame after the check the player camera comes on
  EXPECT_TRUE(run.Game().rig->ActiveSelf());
  EXPECT_EQ(run.builds["GameScene"], 1);
  EXPECT_TRUE(run.Game().gc->active);
  EXPECT_FALSE(GameSceneLoader::I()->IsNextSceneLoad());
}

TEST(GameSceneLoader, StartingInTheWrongEnvironmentLoadsTheRightOneAtOnce) {
  Assets a({1, 1, 1});
  SceneRun run(a);
  run.Record().currentWorldFromPool = 1;  // level count 2: the second environment
  run.rt.LoadSceneNow("EnvA", LoadMode::Single);
  run.Frame();
  EXPECT_FALSE(run.Loaded("EnvA"));
  EXPECT_TRUE(run.Loaded("EnvB"));
  EXPECT_FALSE(run.Loaded("GameScene")) << "the wrong environment adds nothing";
  run.Frame();
  EXPECT_TRUE(run.Loaded("GameScene"));
  EXPECT_EQ(run.builds["EnvA"], 1);
  EXPECT_EQ(run.builds["EnvB"], 1);
  EXPECT_EQ(run.builds["GameScene"], 1);
}

// The gameplay scene is already there when the loader makes its check, so its build count must
// stay at 1, yet the loader still has to switch the camera rig on.
TEST(GameSceneLoader, TheGameSceneIsNotLoadedASecondTime) {
  Assets a({3});
  SceneRun run(a);
  run.rt.LoadSceneNow("EnvA", LoadMode::Single);
  run.rt.LoadSceneNow("GameScene", LoadMode::Additive);
  run.Frame();
  run.Frame();
  EXPECT_EQ(run.builds["GameScene"], 1);
  EXPECT_TRUE(run.Game().rig->ActiveSelf());
}

TEST(GameSceneLoader, ReturningToTheMenuAfterAWinSwitchesTheEnvironmentUnderTheOldHud) {
  Assets a({1, 1, 1});
  SceneRun run(a);
  run.rt.LoadSceneNow("EnvA", LoadMode::Single);
  run.Frame();
  run.Frame();
  // This reference survives the second GameScene load: games may reallocate, but that moves the
  // owning pointers and not the Gameplay objects.
  Gameplay& first = run.Game();
  first.gc->StartLevel();
  first.gc->SetBoosterSelected();
  first.gc->WinLevel();
  RunSeconds(run.rt, 3.5);
  ASSERT_EQ(run.Record().currentWorldFromPool, 1) << "the win moved the progress from level 1 to level 2";
  ASSERT_TRUE(GameSceneLoader::I()->IsNextSceneLoad());

  // A non-zero marker, compared after FullReset to show that the counter was left alone.
  first.gc->enemiesKilled = 3;
  const float health = first.gc->health;
  Node* canvas = &first.ui->canvasScaler->GetNode();
  // The handle becomes empty when the canvas is destroyed, so it can still be tested after the
  // switch, when the raw pointer may no longer be used.
  const Handle<Node> oldCanvas(canvas);
  EXPECT_FALSE(first.gc->FullReset());
  EXPECT_EQ(first.gc->enemiesKilled, 3) << "nothing is reset when a switch was started";
  EXPECT_EQ(first.gc->health, health);
  EXPECT_TRUE(canvas->GetScene()->IsPersistent()) << "the HUD's canvas survives the switch";
  EXPECT_EQ(canvas->GetComponent<Canvas>()->sortOrder, 1);

  run.Frame();  // the switch: the old environment and gameplay scene go, the new environment comes
  EXPECT_TRUE(run.Loaded("EnvB"));
  EXPECT_FALSE(run.Loaded("EnvA"));
  EXPECT_FALSE(run.Loaded("GameScene"));
  ASSERT_TRUE(oldCanvas) << "the old HUD still covers the screen";
  run.Frame();  // the new gameplay scene with its own HUD
  ASSERT_TRUE(run.Loaded("GameScene"));
  EXPECT_NE(&run.Game(), &first);
  EXPECT_EQ(run.Game().gc->currentLevel, &a.Level(1, 0));
  EXPECT_TRUE(oldCanvas);
  RunSeconds(run.rt, 0.36);
  EXPECT_FALSE(oldCanvas) << "gone 0.3 s after the active scene changed";
  EXPECT_EQ(UIController::instance.Get(), run.Game().ui);
}

TEST(GameSceneLoader, ReturningToTheMenuWithoutASwitchResetsInPlace) {
  Assets a({3});
  SceneRun run(a);
  run.rt.LoadSceneNow("EnvA", LoadMode::Single);
  run.Frame();
  run.Frame();
  Gameplay& game = run.Game();
  game.gc->StartLevel();
  game.gc->SetBoosterSelected();
  // Damage equal to the remaining health ends the level as a loss, so the progress stays and
  // ReturnToMainMenu has no switch to make.
  game.gc->GetDamage(game.gc->health);  // lost: level count stays 1
  game.ui->ReturnToMainMenu();
  EXPECT_TRUE(game.ui->mainMenu->ActiveSelf());
  EXPECT_GT(game.gc->health, 0.f);
  run.Frame();
  EXPECT_EQ(run.builds["EnvA"], 1);
  EXPECT_EQ(run.builds["GameScene"], 1);
}

}  // namespace
}  // namespace cg::flowtest
