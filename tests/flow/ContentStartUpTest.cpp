// The game's own scenes: they read without faults, and a headless run of the real content comes up
// to the main menu, plays a level through the flow and switches the environment on the way back.
#include "app/GameTypes.h"
#include "app/TempDir.h"
#include "flow/FlowTestSupport.h"
#include "flow/FlowTypes.h"
#include "flow/FlowValidation.h"
#include "flow/GameSceneLoader.h"

#include "level/AILevelController.h"
#include "level/LevelTypes.h"
#include "level/LevelValidation.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/ui/Button.h"
#include "progression/CatalogueValidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace cg::flowtest {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(CG_SOURCE_CONTENT_DIR);

// The catalogue the gameplay scene lists. Until those items are authored in the game's content,
// the runs below supply plain stand-ins for the ones it lacks (the catalogue's own tests cover
// the items themselves); once authored, the real ones are used.
const std::pair<const char*, const char*> kCatalogueStandIns[] = {
    {"assets/weapons/Minigun.json", R"({"type": "WeaponData", "IdName": "minigun", "DisplayName": "Minigun",
      "modelPrefab": "MinigunModel", "bulletCount": 100, "shootTime": 0.1, "weaponDamage": 5})"},
    {"templates/weapons/MinigunModel.json", R"({"name": "MinigunModel"})"},
    {"assets/planes/Hawk.json", R"({"type": "PlayerPlaneData", "IdName": "hawk", "DisplayName": "Hawk"})"},
};

// The game's content folder as a copy, completed with the stand-ins it still lacks.
class ContentCopy {
 public:
  ContentCopy() {
    fs::copy(kContent, dir.Path(), fs::copy_options::recursive);
    std::vector<std::string> stems;
    for (const auto& entry : fs::recursive_directory_iterator(kContent))
      if (entry.is_regular_file()) stems.push_back(entry.path().stem().string());
    for (const auto& [file, text] : kCatalogueStandIns) {
      const std::string stem = fs::path(file).stem().string();
      if (std::find(stems.begin(), stems.end(), stem) != stems.end()) continue;
      // The copy may lack this folder, and an output stream does not create one.
      fs::create_directories((dir.Path() / file).parent_path());
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before the content library reads it.
      std::ofstream(dir.Path() / file) << text;
      missing.push_back(stem);
    }
  }
  const fs::path& Path() const { return dir.Path(); }
  std::vector<std::string> missing;  // the catalogue items the game's content still lacks

 private:
  test::TempDir dir;
};

// One message per line; an empty list gives an empty string.
std::string Messages(const std::vector<ContentError>& errors) {
  std::string out;
  for (const auto& e : errors) out += e.Message() + "\n";
  return out;
}

// A run of the real content, as the program starts it.
struct ContentRun {
  // The folder is declared first and so destroyed last: the copied files outlive the runtime and
  // the library that work on them.
  ContentCopy folder;
  Runtime rt;
  std::unique_ptr<ContentLibrary> content;

  ContentRun() {
    // The stock data is shared by the whole process, so it is reset before and after a run to keep
    // one test's progress out of the next.
    StockData::ResetForTests();
    RegisterGameTypes(rt.Types());
    RegisterLevelTypes(rt.Types());
    RegisterFlowTypes(rt.Types());
    // Created only after the types are registered, since the documents name their components and
    // assets by type.
    content = std::make_unique<ContentLibrary>(rt, folder.Path());
    if (!folder.missing.empty()) {
      std::string names;
      for (const auto& m : folder.missing) names += " " + m;
      std::printf("note: the game's content lacks the catalogue items%s; stand-ins are used\n", names.c_str());
    }
  }
  ~ContentRun() {
    // The library is released first, while the runtime it was built on still exists.
    content.reset();
    StockData::ResetForTests();
  }
  // Builds an environment in a scratch scene, copies the first name from its loader and unloads it
  // without running a frame, so the scratch loader gets no update. The result is empty when there
  // is no loader; an empty scene list makes at(0) throw.
  std::string FirstEnvironment() {
    // The environments are the loader's settings; every environment document lists the same two.
    Scene* probe = rt.CreateScene("Probe");
    content->BuildScene("EnvCoast", *probe);
    std::string first;
    if (auto* loader = probe->FindRoot("SceneLoader"); loader && loader->GetComponent<GameSceneLoader>())
      first = loader->GetComponent<GameSceneLoader>()->scenes.at(0);
    rt.UnloadScene(probe);
    return first;
  }
  // A reference to the live record, so a test can set the progress through it before the start as
  // well as read it afterwards.
  PlayerDataSave& Record() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }
};

TEST(FlowContent, TheScenesReadWithoutFaults) {
  ContentRun run;
  std::vector<ContentError> errors = run.content->ValidateAll();
  // Each later check runs only when the earlier ones found nothing, so the message shows the first
  // layer of faults and not those that follow from it.
  if (errors.empty()) errors = ValidateCatalogue(*run.content);
  if (errors.empty()) errors = ValidateLevelContent(*run.content);
  if (errors.empty()) errors = ValidateFlowContent(*run.content);
  EXPECT_TRUE(errors.empty()) << Messages(errors);
  for (const char* scene : {"GameScene", "EnvCoast", "EnvCanyon"}) EXPECT_TRUE(run.content->HasScene(scene)) << scene;
}

TEST(FlowContent, EveryEnvironmentNamesTheSameTwoEnvironmentsAndWorlds) {
  ContentRun run;
  std::vector<std::string> firstScenes;
  std::vector<const GlobalWorldData*> firstWorlds;
  for (const char* env : {"EnvCoast", "EnvCanyon"}) {
    Scene* probe = run.rt.CreateScene(std::string("Probe") + env);
    ASSERT_TRUE(run.content->BuildScene(env, *probe)) << env;
    Node* n = probe->FindRoot("SceneLoader");
    ASSERT_TRUE(n) << env;
    auto* loader = n->GetComponent<GameSceneLoader>();
    ASSERT_TRUE(loader) << env;
    ASSERT_EQ(loader->scenes.size(), 2u);
    std::vector<const GlobalWorldData*> worlds;
    // The worlds are compared by address: both environments must lead to the very same objects,
    // not to equal copies.
    for (const auto& w : loader->allWorldsInGame) worlds.push_back(w.Get());
    // The first environment sets the reference lists and the second is held against them, order
    // included.
    if (firstScenes.empty()) {
      firstScenes = loader->scenes;
      firstWorlds = worlds;
      EXPECT_TRUE(firstScenes[0] == "EnvCoast" || firstScenes[1] == "EnvCoast");
    } else {
      EXPECT_EQ(loader->scenes, firstScenes);
      EXPECT_EQ(worlds, firstWorlds);
    }
    run.rt.UnloadScene(probe);
  }
}

TEST(FlowContent, HeadlessStartUpReachesTheMainMenuAndPlaysALevel) {
  ContentRun run;
  // Capturing starts before the first scene is loaded, so errors during start-up count in the
  // check at the end.
  LogCapture log;
  const std::string first = run.FirstEnvironment();
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(run.rt.LoadSceneNow(first, LoadMode::Single));
  // One second is 50 frames, time for the environment to bring in the gameplay scene and for the
  // start-ups to run.
  RunSeconds(run.rt, 1.0);

  ASSERT_TRUE(run.rt.FindScene("GameScene"));
  GameController* gc = GameController::instance.Get();
  ASSERT_TRUE(gc);
  UIController* ui = UIController::instance.Get();
  ASSERT_TRUE(ui);
  PlayerSupportController* director = PlayerSupportController::instance.Get();
  ASSERT_TRUE(director);
  EXPECT_TRUE(gc->active);
  EXPECT_FALSE(gc->inGame);
  ASSERT_TRUE(gc->currentLevel);
  // A fresh record has no progress, so the current level is the first one of the first world.
  EXPECT_EQ(gc->currentLevel, gc->allWorldsInGame[0]->levelsInWorld[0].Get());
  EXPECT_TRUE(ui->mainMenu->ActiveInHierarchy());
  EXPECT_FALSE(ui->gameplayMenu->ActiveInHierarchy());
  EXPECT_TRUE(director->playerCamera->ActiveInHierarchy()) << "the player camera is on";
  EXPECT_TRUE(gc->cam.Get());
  EXPECT_TRUE(run.Record().CurrentWeapon()) << "the start-up repair chose a weapon";
  EXPECT_GT(gc->worldRoot->ChildCount(), 0u) << "clouds drift in the menu";
  ASSERT_TRUE(run.content->GetTemplate("CloudSmall"));
  EXPECT_GE(run.rt.Pool().InstanceCount(run.content->GetTemplate("CloudSmall")), 8u) << "the pool preload ran";
  ASSERT_TRUE(AILevelController::instance);
  ASSERT_FALSE(AILevelController::instance->spawnedPlanes.empty()) << "the first level's enemies are preloaded";

  // The start-level button, then the booster choice, then every enemy of every wave killed.
  ui->startLevelButton->Press();
  EXPECT_TRUE(gc->inGame);
  EXPECT_FALSE(ui->startLevelButton->Enabled());
  // The level waits for the booster choice, so it is closed here before the waves are run.
  gc->SetBoosterSelected();
  AILevelController* waves = AILevelController::instance;
  // At most 3000 frames, or 60 s of game time, so a level that never ends fails the assertion
  // below instead of hanging the test.
  for (int step = 0; step < 3000 && !gc->matchOver; ++step) {
    run.rt.Frame(kFrame);
    // Iterates over a copy, because reporting a kill can change the director's list. A slot whose
    // enemy is already gone gives null and is skipped.
    for (const Handle<EnemyObject>& slot : std::vector<Handle<EnemyObject>>(waves->spawnedEnemies)) {
      if (EnemyObject* enemy = slot.Get()) waves->EnemyWasKilled(enemy);
    }
  }
  ASSERT_TRUE(gc->matchOver) << "the level was won";
  // The win screen and the saved progress are checked 175 frames after the match ends, which
  // leaves time for the win sequence.
  RunSeconds(run.rt, 3.5);
  EXPECT_FALSE(gc->inGame);
  EXPECT_TRUE(ui->levelWinScreen->ActiveInHierarchy());
  EXPECT_EQ(run.Record().levelProgress, 1);
  EXPECT_EQ(run.Record().currentLevelInWorld, 1);

  // Level 2 belongs to the other environment: back to the menu switches it under the old HUD.
  const std::string second = GameSceneLoader::I()->EnvironmentSceneName();
  EXPECT_NE(second, first);
  // The raw pointer cannot tell whether its object still exists, while the handle turns null when
  // the controller is destroyed. After the switch gc and ui must not be used; the checks go
  // through the instances again.
  const Handle<GameController> oldController(gc);
  ui->ReturnToMainMenu();
  RunSeconds(run.rt, 1.0);
  EXPECT_TRUE(run.rt.FindScene(second));
  EXPECT_FALSE(run.rt.FindScene(first));
  ASSERT_TRUE(run.rt.FindScene("GameScene"));
  ASSERT_TRUE(GameController::instance);
  EXPECT_FALSE(oldController) << "the old gameplay scene went with the old environment";
  // Index 1 is level 2, so the new controller took its level from the saved progress and not from
  // the start of the world.
  EXPECT_EQ(GameController::instance->currentLevel, GameController::instance->allWorldsInGame[0]->levelsInWorld[1].Get());
  EXPECT_TRUE(UIController::instance->mainMenu->ActiveInHierarchy());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST(FlowContent, StartingInAnEnvironmentThatDoesNotBelongToTheProgressMovesOn) {
  ContentRun run;
  // Set before anything is loaded, so the start-up already finds progress that does not match the
  // environment it starts in.
  run.Record().currentLevelInWorld = 1;  // level 2: the second environment
  const std::string first = run.FirstEnvironment();
  ASSERT_TRUE(run.rt.LoadSceneNow(first, LoadMode::Single));
  RunSeconds(run.rt, 0.5);
  // Within 25 frames the starting environment has to be gone, with the gameplay scene running at
  // level 2.
  EXPECT_FALSE(run.rt.FindScene(first));
  ASSERT_TRUE(run.rt.FindScene("GameScene"));
  ASSERT_TRUE(GameController::instance);
  EXPECT_EQ(GameController::instance->currentLevel, GameController::instance->allWorldsInGame[0]->levelsInWorld[1].Get());
}

}  // namespace
}  // namespace cg::flowtest
