// Vehicles belong to one environment: a boat only comes in levels flown over the coast's sea, a
// truck only in levels flown through the canyon, and each runs at the height of its environment's
// surface. Read straight from content/, as the loader and the wave director will use it.
#include "app/GameTypes.h"
#include "enemies/EnemyData.h"
#include "enemies/SurfaceFollower.h"
#include "level/GlobalWorldData.h"
#include "level/LevelData.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace cg {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = CG_SOURCE_CONTENT_DIR;

Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in, nullptr, false);
}

const Json* FindNode(const Json& nodes, const std::string& path) {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (const Json& n : nodes) {
    if (n.value("name", "") != head) continue;
    if (slash == std::string::npos) return &n;
    const auto children = n.find("children");
    return children == n.end() ? nullptr : FindNode(*children, path.substr(slash + 1));
  }
  return nullptr;
}

// The vehicle types of the content, with the environment each runs in and that environment's
// ground (whose height is the surface).
struct VehicleHome {
  const char* scene;
  const char* ground;
};
const std::map<std::string, VehicleHome> kHomes = {
    {"MiddleGunboat", {"EnvCoast", "Scenery/Sea"}},
    {"LightGunTruck", {"EnvCanyon", "Scenery/Snowfield"}},
};

class VehicleWorlds : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes(rt.Types());
    content = std::make_unique<ContentLibrary>(rt, kContent);
  }
  ~VehicleWorlds() override { content.reset(); }

  // The vehicle types of the content: enemy types whose unit carries a surface follower.
  std::map<std::string, const SurfaceFollower*> Vehicles() {
    std::map<std::string, const SurfaceFollower*> out;
    for (const auto& f : fs::directory_iterator(kContent / "assets/enemies")) {
      if (f.path().extension() != ".json" || ReadJson(f.path()).value("type", "") != "EnemyData") continue;
      const EnemyData* type = content->GetAsset<EnemyData>(f.path().stem().string());
      if (!type || !type->enemyPrefab) continue;
      if (const auto* s = type->enemyPrefab.Get()->GetComponent<SurfaceFollower>()) out[type->Name()] = s;
    }
    return out;
  }

  Runtime rt;
  std::unique_ptr<ContentLibrary> content;
};

TEST_F(VehicleWorlds, EveryVehicleRunsAtTheHeightOfItsEnvironmentsSurface) {
  const auto vehicles = Vehicles();
  EXPECT_GE(vehicles.size(), 2u) << "the content has boats and trucks";
  for (const auto& [name, follower] : vehicles) {
    SCOPED_TRACE(name);
    const auto home = kHomes.find(name);
    ASSERT_NE(home, kHomes.end()) << "a new vehicle type: say which environment it runs in";
    const Json scene = ReadJson(kContent / "scenes" / (std::string(home->second.scene) + ".json"));
    const Json* ground = FindNode(scene["nodes"], home->second.ground);
    ASSERT_TRUE(ground) << home->second.ground;
    EXPECT_FLOAT_EQ(follower->HeldHeight(), (*ground)["position"][1].get<float>());
  }
}

TEST_F(VehicleWorlds, VehiclesComeOnlyInLevelsOfTheirEnvironmentAndEachComesInSome) {
  const Json coast = ReadJson(kContent / "scenes/EnvCoast.json");
  std::vector<std::string> scenes;
  std::vector<GlobalWorldData*> worlds;
  for (const Json& node : coast["nodes"])
    for (const Json& c : node.value("components", Json::array()))
      if (c.value("type", "") == "GameSceneLoader") {
        for (const Json& s : c["scenes"]) scenes.push_back(s.get<std::string>());
        for (const Json& w : c["allWorldsInGame"]) worlds.push_back(content->GetAsset<GlobalWorldData>(w.get<std::string>()));
      }
  ASSERT_EQ(scenes.size(), 2u);
  const auto vehicles = Vehicles();
  std::map<std::string, int> levelsWith;
  int count = 0;
  for (GlobalWorldData* world : worlds) {
    ASSERT_TRUE(world);
    for (const auto& level : world->levelsInWorld) {
      // The loader's choice: the levels counted from 1 over all worlds, in pairs.
      const std::string& env = scenes[static_cast<size_t>((++count / 2) % 2)];
      std::set<std::string> pool;
      for (const auto* list : {&level->PlaneGroup.LightPlaneData, &level->PlaneGroup.MiddlePlaneData,
                               &level->PlaneGroup.HeavyPlaneData})
        for (const auto& e : *list) pool.insert(e->Name());
      for (const auto& [name, follower] : vehicles) {
        if (!pool.count(name)) continue;
        ++levelsWith[name];
        const auto home = kHomes.find(name);
        ASSERT_NE(home, kHomes.end());
        EXPECT_EQ(env, home->second.scene) << level->Name() << " (level " << count << ") sends " << name << " into " << env;
      }
    }
  }
  for (const auto& [name, follower] : vehicles) EXPECT_GE(levelsWith[name], 3) << name << " comes in too few levels";
}

}  // namespace
}  // namespace cg
