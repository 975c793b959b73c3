// The wave director inside the real gameplay scene: the game controller's combat tick brings the
// game's own enemy types in, their deaths clear the waves, the last one wins the level, and the
// reset between levels preloads the next one through the garbage register.
#include "flow/FlowTestSupport.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "level/AILevelController.h"
#include "level/LevelTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cg {
namespace {

using flowtest::Assets;
using flowtest::FlowScene;

TEST(Spine, TheGameControllersTickPlaysALevelOfTheGamesEnemiesToTheWin) {
  Assets a({2}, /*wavesPerLevel=*/2);
  FlowScene s(a);
  RegisterLevelTypes(s.rt.Types());
  RegisterRenderTypes(s.rt.Types());
  RegisterPhysicsTypes(s.rt.Types());
  ContentLibrary content(s.rt, std::filesystem::path(CG_SOURCE_CONTENT_DIR));
  EnemyData* light = content.GetAsset<EnemyData>("LightFighter");
  ASSERT_TRUE(light);
  for (int l = 0; l < 2; ++l) {
    LevelData& level = a.Level(0, l);
    level.Waves = {{2, 0, 0}, {1, 0, 0}};
    level.PlaneGroup.LightPlaneData.emplace_back(light);
  }
  auto* director = s.rt.CreateNode("AILevelController", s.root)->AddComponent<AILevelController>();
  director->playerTarget = s.plane;
  director->spawnAnimation = {"Spawn_FromAbove"};
  s.Start();
  s.Seconds(0.6);  // the first level is preloaded half a second after start
  ASSERT_EQ(director->spawnedPlanes.size(), 2u);
  EXPECT_EQ(s.garbage->garbage.size(), 3u) << "every preloaded unit is registered for the reset";

  s.Play();
  s.Frame();
  s.Frame();
  auto onRoute = [&] {
    std::vector<EnemyObject*> out;
    for (const auto& slot : director->spawnedEnemies)
      if (EnemyObject* e = slot.Get()) out.push_back(e);
    return out;
  };
  ASSERT_EQ(onRoute().size(), 2u) << "one unit per step, one per road";
  for (EnemyObject* e : onRoute()) {
    EXPECT_EQ(e->GetNode().Parent(), s.worldRoot);
    EXPECT_EQ(e->target.Get(), s.plane);
  }
  for (EnemyObject* e : onRoute()) {
    e->alive = false;
    director->EnemyWasKilled(e);
  }
  EXPECT_EQ(s.gc->enemiesKilled, 2);
  ASSERT_EQ(s.ui->sks.size(), 2u);
  EXPECT_TRUE(s.ui->sks[0]);
  EXPECT_FALSE(s.ui->sks[1]);
  s.Frame();
  ASSERT_EQ(onRoute().size(), 1u);
  EnemyObject* last = onRoute()[0];
  last->alive = false;
  director->EnemyWasKilled(last);
  EXPECT_TRUE(s.gc->matchOver) << "the last wave won the level";
  s.Seconds(4.0);  // the win sequence
  EXPECT_EQ(s.Player().currentLevelInWorld, 1);

  ASSERT_TRUE(s.gc->FullReset());
  EXPECT_TRUE(director->spawnedEnemies.empty());
  EXPECT_EQ(s.gc->currentLevel, &a.Level(0, 1));
  ASSERT_EQ(director->spawnedPlanes.size(), 2u);
  EXPECT_EQ(s.garbage->garbage.size(), 3u) << "the next level's units, and only those";
  for (const auto& h : s.garbage->garbage) EXPECT_FALSE(h->ActiveSelf());
  for (auto& l : a.levels) l->PlaneGroup.LightPlaneData.clear();
}

}  // namespace
}  // namespace cg
