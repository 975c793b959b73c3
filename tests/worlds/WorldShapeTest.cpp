// The shape of the game's real worlds and levels: what the content has to keep whenever a level
// is retuned or an enemy type added. Read straight from content/, with the program's own types.
#include "app/GameTypes.h"
#include "enemies/EnemyData.h"
#include "level/GlobalWorldData.h"
#include "level/LevelData.h"
#include "level/WaveData.h"
#include "level/WorldInfo.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = CG_SOURCE_CONTENT_DIR;
constexpr int kLevelsPerWorld = 10;

// The third argument turns parse exceptions off: a missing or malformed file comes back as a
// discarded value, for which is_object() is false.
Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in, nullptr, false);
}

// The loader settings of an environment scene document.
const Json* LoaderOf(const Json& scene) {
  // Only top-level nodes are searched, not their children, and the first match wins. The result
  // points into the document passed in, so the caller must keep that document alive while it uses
  // the pointer.
  for (const Json& node : scene["nodes"]) {
    const auto components = node.find("components");
    if (components == node.end()) continue;
    for (const Json& c : *components)
      if (c.value("type", "") == "GameSceneLoader") return &c;
  }
  return nullptr;
}

// Each test gets its own runtime and library, plus the scenes and worlds in the order EnvCoast's
// loader lists them. A failed ASSERT in SetUp keeps the test body from running, so the tests use
// both lists unchecked.
class WorldShape : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes(rt.Types());
    content = std::make_unique<ContentLibrary>(rt, kContent);
    const Json coast = ReadJson(kContent / "scenes/EnvCoast.json");
    ASSERT_TRUE(coast.is_object());
    const Json* loader = LoaderOf(coast);
    ASSERT_TRUE(loader) << "EnvCoast has no GameSceneLoader";
    for (const Json& s : (*loader)["scenes"]) scenes.push_back(s.get<std::string>());
    for (const Json& w : (*loader)["allWorldsInGame"]) {
      GlobalWorldData* world = content->GetAsset<GlobalWorldData>(w.get<std::string>());
      ASSERT_TRUE(world) << w;
      worlds.push_back(world);
    }
  }
  ~WorldShape() override { content.reset(); }

  // Hit points of one wave as its recipe asks for it, each weight class at its pool's mean.
  static double RecipeHealth(const LevelData& level, const LevelData::Wave& w) {
    // An empty pool counts as 0, which also avoids dividing by zero. Pool entries of 40 and 80
    // health average 60, so a count of 3 adds 180.
    auto mean = [](const AssetList<EnemyData>& pool) {
      double sum = 0;
      for (const auto& e : pool) sum += e->health;
      return pool.empty() ? 0.0 : sum / static_cast<double>(pool.size());
    };
    // A heavy plane in the recipe leaves the lighter ones out of the wave.
    if (w.HeavyPlaneCount > 0) return w.HeavyPlaneCount * mean(level.PlaneGroup.HeavyPlaneData);
    return w.MiddlePlaneCount * mean(level.PlaneGroup.MiddlePlaneData) +
           w.LightPlaneCount * mean(level.PlaneGroup.LightPlaneData);
  }
  // Only Waves is summed; the enemies of BonusLevelWaveData are not in the figure, so the
  // level-by-level comparison skips bonus levels.
  static double LevelHealth(const LevelData& level) {
    double sum = 0;
    for (const auto& w : level.Waves) sum += RecipeHealth(level, w);
    return sum;
  }

  Runtime rt;
  std::unique_ptr<ContentLibrary> content;
  std::vector<std::string> scenes;
  std::vector<GlobalWorldData*> worlds;
};

TEST_F(WorldShape, BothEnvironmentsListTheSameScenesAndWorlds) {
  // The order matters as much as the names: the (L / 2) % 2 rule picks by index, 0 for the coast
  // and 1 for the canyon.
  ASSERT_EQ(scenes, (std::vector<std::string>{"EnvCoast", "EnvCanyon"}));
  const Json coast = ReadJson(kContent / "scenes/EnvCoast.json");
  const Json canyon = ReadJson(kContent / "scenes/EnvCanyon.json");
  const Json* a = LoaderOf(coast);
  const Json* b = LoaderOf(canyon);
  ASSERT_TRUE(a && b);
  EXPECT_EQ((*a)["scenes"], (*b)["scenes"]) << "a switch would land in a scene that disagrees on the alternation";
  EXPECT_EQ((*a)["allWorldsInGame"], (*b)["allWorldsInGame"]);
}

TEST_F(WorldShape, ThreeWorldsOfTenLevelsEachWithOneBonusLevelInTheMiddle) {
  ASSERT_EQ(worlds.size(), 3u);
  // The set lives outside the world loop, so a level shared by two worlds is caught as well as one
  // repeated within a world.
  std::set<const LevelData*> seen;
  for (size_t w = 0; w < worlds.size(); ++w) {
    SCOPED_TRACE(worlds[w]->worldName);
    EXPECT_FALSE(worlds[w]->worldName.empty());
    ASSERT_EQ(worlds[w]->levelsInWorld.size(), static_cast<size_t>(kLevelsPerWorld));
    int bonus = 0;
    for (size_t i = 0; i < worlds[w]->levelsInWorld.size(); ++i) {
      LevelData* level = worlds[w]->levelsInWorld[i].Get();
      ASSERT_TRUE(level);
      SCOPED_TRACE(level->Name());
      EXPECT_TRUE(seen.insert(level).second) << "a level is listed twice: its wave cache would be shared";
      ASSERT_TRUE(level->currentWorld) << "no world speed";
      EXPECT_GT(level->currentWorld->speed, 0.f);
      EXPECT_GE(level->RoadsCount(), 1);
      EXPECT_GE(level->maxEnemiesPerTime, level->RoadsCount()) << "a road could never be filled";
      EXPECT_GT(level->moneyGiven, 0);
      if (level->IsBonusLevel) {
        ++bonus;
        EXPECT_EQ(i, 4u) << "the bonus level is the fifth of its world";
        ASSERT_TRUE(level->BonusLevelWaveData);
        ASSERT_FALSE(level->BonusLevelWaveData->enemiesOnWave.empty());
        for (const auto& e : level->BonusLevelWaveData->enemiesOnWave)
          EXPECT_TRUE(e->isBonusPlane) << e->Name() << " in a bonus wave shoots back";
        EXPECT_EQ(level->newPlaneProgress, 0.f) << "the bonus window pays coins, not box progress";
      } else {
        EXPECT_FALSE(level->Waves.empty());
        EXPECT_GT(level->newPlaneProgress, 0.f);
        for (size_t k = 0; k < level->Waves.size(); ++k) {
          const LevelData::Wave& wave = level->Waves[k];
          SCOPED_TRACE("wave " + std::to_string(k));
          EXPECT_GT(wave.LightPlaneCount + wave.MiddlePlaneCount + wave.HeavyPlaneCount, 0) << "an empty wave";
          // A recipe that asks for a class must find planes of that class in the pool.
          if (wave.HeavyPlaneCount > 0) {
            EXPECT_FALSE(level->PlaneGroup.HeavyPlaneData.empty());
          } else {
            // These pools are checked only for waves without a heavy plane, since a wave with one
            // takes nothing from them.
            if (wave.MiddlePlaneCount > 0) { EXPECT_FALSE(level->PlaneGroup.MiddlePlaneData.empty()); }
            if (wave.LightPlaneCount > 0) { EXPECT_FALSE(level->PlaneGroup.LightPlaneData.empty()); }
          }
        }
        for (PlaneWeight weight : {PlaneWeight::Light, PlaneWeight::Middle, PlaneWeight::Heavy})
          for (const auto& e : level->PlaneGroup.Of(weight)) {
            EXPECT_FALSE(e->isBonusPlane) << e->Name() << " is a bonus plane in an ordinary pool";
            // The equality fails both ways: for a heavy name in a light or middle pool, and for a
            // plane in the heavy pool whose name does not count as heavy.
            EXPECT_EQ(IsHeavyPlaneName(e->Name()), weight == PlaneWeight::Heavy)
                << e->Name() << ": the wave director treats names with \"heavy\" as heavy planes";
          }
      }
    }
    EXPECT_EQ(bonus, 1);
  }
}

TEST_F(WorldShape, EveryEnemyTypeOfTheContentFliesInSomeLevel) {
  std::set<std::string> used;
  for (GlobalWorldData* world : worlds)
    for (const auto& ref : world->levelsInWorld) {
      LevelData& level = *ref.Get();
      // A place in a pool is enough here, even if no wave of that level asks for the weight class.
      for (PlaneWeight weight : {PlaneWeight::Light, PlaneWeight::Middle, PlaneWeight::Heavy})
        for (const auto& e : level.PlaneGroup.Of(weight)) used.insert(e->Name());
      if (level.BonusLevelWaveData)
        for (const auto& e : level.BonusLevelWaveData->enemiesOnWave) used.insert(e->Name());
    }
  int types = 0;
  for (const auto& f : fs::directory_iterator(kContent / "assets/enemies")) {
    if (!f.is_regular_file() || f.path().extension() != ".json") continue;
    if (ReadJson(f.path()).value("type", "") != "EnemyData") continue;
    ++types;
    EXPECT_TRUE(used.count(f.path().stem().string())) << f.path().stem() << " is in no level's pool";
  }
  EXPECT_GE(types, 4);
}

TEST_F(WorldShape, TheEnvironmentAlternatesEveryTwoLevelsAcrossAllWorlds) {
  // The loader's choice: L counts the levels up to and including the current one.
  std::vector<std::string> env;
  // L is raised before it is halved and is not reset between worlds. Level 1 gives 0, the coast; 2
  // and 3 give 1, the canyon; 4 and 5 give 2 % 2 = 0, the coast again. Levels 10 and 11 share the
  // canyon across the border of two worlds.
  int L = 0;
  for (GlobalWorldData* world : worlds)
    for (size_t i = 0; i < world->levelsInWorld.size(); ++i) env.push_back(scenes[static_cast<size_t>((++L / 2) % 2)]);
  ASSERT_EQ(env.size(), 30u);
  EXPECT_EQ(env[0], "EnvCoast");
  // Level 1 stands alone, so the pairs begin at index 1, which is level 2. Level 30 has no partner
  // in the list and is compared only with the pair before it.
  for (size_t i = 1; i + 1 < env.size(); i += 2) {
    EXPECT_EQ(env[i], env[i + 1]) << "levels " << i + 1 << " and " << i + 2 << " share a scene";
    if (i + 2 < env.size()) {
      EXPECT_NE(env[i + 1], env[i + 2]) << "the scene changes after level " << i + 2;
    }
  }
  for (const std::string& s : scenes) EXPECT_TRUE(content->HasScene(s)) << s;
}

TEST_F(WorldShape, DifficultyAndPayoutRiseFromWorldToWorld) {
  std::vector<double> firstHealth, lastHealth, speed;
  for (GlobalWorldData* world : worlds) {
    const auto& levels = world->levelsInWorld;
    firstHealth.push_back(LevelHealth(*levels.front().Get()));
    lastHealth.push_back(LevelHealth(*levels.back().Get()));
    double s = 0;
    for (const auto& l : levels) s += l->currentWorld->speed;
    speed.push_back(s / static_cast<double>(levels.size()));
    // Within a world the ordinary levels never get easier by more than a breather.
    double previous = 0;
    // The level after a bonus level is compared with the ordinary one before it. After 1000 hit
    // points the next may fall to 800 but no lower; starting from 0 lets the first level pass.
    for (const auto& l : levels) {
      if (l->IsBonusLevel) continue;
      const double h = LevelHealth(*l.Get());
      EXPECT_GE(h, previous * 0.8) << l->Name() << " drops far below the level before it";
      previous = h;
    }
    // Each step above is judged alone, so three drops of a fifth in a row would pass and leave
    // about half. Comparing the two ends requires a real rise over the world.
    EXPECT_GT(lastHealth.back(), firstHealth.back() * 1.5) << world->worldName;
  }
  for (size_t w = 1; w < worlds.size(); ++w) {
    EXPECT_GT(firstHealth[w], firstHealth[w - 1]) << worlds[w]->worldName << " opens easier than the world before";
    EXPECT_GT(lastHealth[w], lastHealth[w - 1]);
    EXPECT_GE(speed[w], speed[w - 1]) << "the worlds fly slower later on";
  }
}

TEST_F(WorldShape, WinningAffordsANewWeaponEveryFewLevels) {
  // Prices of the weapons on sale, cheapest first (the base weapon is free).
  std::vector<int> prices;
  for (const auto& f : fs::directory_iterator(kContent / "assets/weapons")) {
    if (!f.is_regular_file() || f.path().extension() != ".json") continue;
    const Json j = ReadJson(f.path());
    // is_object() comes first because value() throws on anything else, such as the discarded
    // result of a failed parse. A missing price reads as 0 and leaves the weapon out.
    if (j.is_object() && j.value("type", "") == "WeaponData" && j.value("price", 0) > 0) prices.push_back(j["price"]);
  }
  ASSERT_GE(prices.size(), 3u);
  std::sort(prices.begin(), prices.end());
  // Level payouts alone (drops and enemy coins come on top), bought in price order.
  int money = 0, level = 0, bought = 0, lastBuy = 0, longestGap = 0;
  double box = 0;
  int boxes = 0;
  for (GlobalWorldData* world : worlds)
    for (const auto& l : world->levelsInWorld) {
      ++level;
      money += l->moneyGiven;
      box += l->newPlaneProgress;
      // The remainder carries over: 80 plus 35 opens one box and leaves 15. At most one box is
      // counted per level.
      if (box >= 100) ++boxes, box -= 100;
      // One level can pay for several weapons: with 500 saved and prices of 100, 150 and 400 next,
      // two are bought and 250 stays.
      while (bought < static_cast<int>(prices.size()) && money >= prices[static_cast<size_t>(bought)]) {
        money -= prices[static_cast<size_t>(bought++)];
        // Gaps are counted in levels, the first from the start of the game. Purchases after levels
        // 3 and 8 give gaps of 3 and 5; a second one in the same level gives 0.
        longestGap = std::max(longestGap, level - lastBuy);
        lastBuy = level;
      }
    }
  // longestGap moves only on a purchase, so a weapon that is never reached would not show in it;
  // this check catches that case.
  EXPECT_EQ(bought, static_cast<int>(prices.size())) << "the three worlds do not pay for the whole arsenal";
  EXPECT_LE(longestGap, 6) << "a player waits too long between two weapons";
  EXPECT_GE(boxes, 3) << "the mystery box opens too rarely";
}

}  // namespace
}  // namespace cg
