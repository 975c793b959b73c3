// The game's own level content: it reads without faults and plays for real through the director.
#include "LevelTestSupport.h"

#include "level/GlobalWorldData.h"
#include "level/LevelValidation.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace cg {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(CG_SOURCE_CONTENT_DIR);

// Looks for a folder name anywhere in the reported path, so a prefix in front of it does not
// matter. Faults elsewhere are left out, because the types those documents name may not be
// registered here.
bool Ours(const ContentError& e) {
  for (const char* folder : {"assets/levels", "assets/worlds", "assets/enemies", "templates/enemies", "templates/level"})
    if (e.file.find(folder) != std::string::npos) return true;
  return false;
}

// A runtime with the real content and a fake host. The types are registered before the library is
// created, since the documents name them. The library is built on the runtime and declared after
// it, so it is destroyed first; host belongs to its node and is not freed here.
struct GameContent {
  Runtime rt;
  std::unique_ptr<ContentLibrary> content;
  test::FakeHost* host = nullptr;

  GameContent() {
    RegisterLevelTypes(rt.Types());
    RegisterRenderTypes(rt.Types());
    RegisterPhysicsTypes(rt.Types());
    content = std::make_unique<ContentLibrary>(rt, kContent);
    host = rt.CreateNode("GameController")->AddComponent<test::FakeHost>();
  }
};

TEST(LevelContent, TheGamesLevelsWorldsAndEnemiesReadWithoutFaults) {
  GameContent g;
  std::vector<ContentError> faults;
  {
    LogCapture quiet;  // other modules' content needs their types, which this test does not register
    for (const auto& e : g.content->ValidateAll())
      if (Ours(e)) faults.push_back(e);
    // The arrival states the game's scenes play must suit the game's enemy types.
    for (const auto& e : ValidateLevelContent(*g.content)) faults.push_back(e);
  }
  EXPECT_TRUE(faults.empty()) << JoinMessages(faults);

  auto* world = g.content->GetAsset<GlobalWorldData>("World1");
  ASSERT_TRUE(world);
  EXPECT_GE(world->levelsInWorld.size(), 10u);
  int bonus = 0;
  std::set<std::string> environments, kinds;
  for (const auto& level : world->levelsInWorld) {
    // The flag adds 1 for a bonus level and 0 otherwise; the world must hold exactly one.
    bonus += level->IsBonusLevel;
    environments.insert(level->currentWorld->Name());
    const auto& waves = level->WavesOnLevel();
    EXPECT_FALSE(waves.empty()) << level->Name();
    for (const WaveData* w : waves) {
      EXPECT_FALSE(w->enemiesOnWave.empty()) << level->Name();
      for (const auto& e : w->enemiesOnWave) kinds.insert(e->Name());
    }
  }
  EXPECT_EQ(bonus, 1);
  EXPECT_EQ(environments.size(), 2u);
  for (const char* k : {"LightFighter", "MiddleGunship", "HeavyBomber", "BonusCargo"}) EXPECT_TRUE(kinds.count(k)) << k;
}

// Runs ten combinations, five types by two arrival states, each in its own runtime so that no unit
// or road is carried over.
TEST(LevelContent, EveryEnemyTypeArrivesAndCanFireWhenItsSpawnAnimationEnds) {
  for (const char* type : {"LightFighter", "LightScout", "MiddleGunship", "HeavyBomber", "BonusCargo"}) {
    for (const char* state : {"Spawn_FromAbove", "Spawn_FromBehind"}) {
      GameContent g;
      EnemyData* data = g.content->GetAsset<EnemyData>(type);
      ASSERT_TRUE(data) << type;
      WorldInfo* sky = g.content->GetAsset<WorldInfo>("Skyway");
      ASSERT_TRUE(sky);
      WaveData wave;
      wave.enemiesOnWave.emplace_back(data);
      LevelData level;
      // A bonus level plays its one fixed wave, so the type under test appears without a random
      // draw.
      level.IsBonusLevel = true;
      level.BonusLevelWaveData = &wave;
      level.currentWorld = sky;
      g.host->level = &level;
      Node* root = g.rt.CreateNode("WorldRoot");
      g.host->worldRoot = root;
      auto* director = g.rt.CreateNode("Director")->AddComponent<AILevelController>();
      director->spawnAnimation = {state};
      director->StartAILogic();
      g.host->tick = director;
      g.rt.Frame(1.0 / 30.0);
      // The list has two entries for a wave of one enemy, so its length does not tell how many
      // units are alive.
      ASSERT_EQ(director->spawnedEnemies.size(), 2u);
      EnemyObject* unit = director->spawnedEnemies[0].Get();
      ASSERT_TRUE(unit) << type;
      EXPECT_FLOAT_EQ(unit->hp, data->health);
      EXPECT_FALSE(unit->HasArrived());
      // Every part's hit volumes are tagged for the projectiles.
      for (const auto& part : unit->myDestruct) {
        EXPECT_FALSE(part.myCols.empty()) << type;
        for (const auto& c : part.myCols) EXPECT_EQ(c->GetNode().Tag(), "Enemy_CriticalPoint");
      }
      g.rt.RunFrames(75, 1.0 / 30.0);  // 2.5 s: both arrivals are shorter
      EXPECT_TRUE(unit->HasArrived()) << type << " " << state;
      // The Model child must end at its unit's origin, or the plane would be drawn away from the
      // node that stands for it.
      EXPECT_NEAR(glm::length(unit->GetNode().Find("Model")->LocalPosition()), 0.f, 1e-3f) << type;
      EXPECT_EQ(director->roads[0].ObjectOnMe.Get(), unit);
      EXPECT_EQ(unit->GetNode().Parent(), root);
      // level and wave are locals declared after g and die before it, so the host has to let go of
      // the pointer while it is still valid.
      g.host->level = nullptr;
    }
  }
}

}  // namespace
}  // namespace cg
