/*
 * Runs ValidateFlowContent over small content folders written to a temporary directory and checks
 * the faults it returns. Loader and Gameplay build the JSON of an environment scene and of the
 * gameplay scene, Folder writes those files beside a fixed weapon, plane and template, and Check
 * opens the folder and returns the errors. A consistent set must pass, each row of a table breaks
 * one rule and must give exactly one error, and a folder without a loader must be left alone.
 */
#include "flow/FlowTypes.h"
#include "flow/FlowValidation.h"

#include "app/TempDir.h"
#include "level/LevelTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "progression/ProgressionTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace cg {
namespace {

namespace fs = std::filesystem;

// Both arguments are spliced in unescaped, so they must be complete JSON arrays such as ["EnvA",
// "EnvB"]. The loader is the first component of the first node, which is why its faults are
// expected under /nodes/0/components/0.
std::string Loader(const std::string& scenes, const std::string& worlds = R"(["Earth"])") {
  return R"({"nodes": [{"name": "SceneLoader", "components": [{"type": "GameSceneLoader", "scenes": )" + scenes +
         R"(, "allWorldsInGame": )" + worlds + "}]}]}";
}

// The GameController sits in the second node, hence the pointers under /nodes/1/components/0. The
// DataManager lists one plane, so a consistent models array has one entry.
std::string Gameplay(const std::string& worlds, const std::string& models, const std::string& turrets) {
  return R"({"nodes": [{"name": "DataManager", "components": [{"type": "DataManager", "AllWeapons": ["Gun"],
      "AllPlanes": ["Jet"]}]}, {"name": "GameController", "components": [{"type": "GameController",
      "allWorldsInGame": )" + worlds + R"(, "playerPlaneDestroyer": )" + models + R"(, "existedTurretsInScene": )" +
         turrets + "}]}]}";
}

// A content folder with the given scene documents over a catalogue of one weapon (modelled by the
// template "GunModel") and one plane.
struct Folder {
  explicit Folder(const std::map<std::string, std::string>& scenes) {
    std::map<std::string, std::string> files = {
        {"templates/GunModel.json", R"({"name": "GunModel"})"},
        {"assets/Gun.json", R"({"type": "WeaponData", "IdName": "gun", "modelPrefab": "GunModel"})"},
        {"assets/Jet.json", R"({"type": "PlayerPlaneData", "IdName": "jet"})"},
    };
    for (const auto& [name, text] : scenes) files["scenes/" + name + ".json"] = text;
    for (const auto& [rel, text] : files) {
      // An output stream does not create directories, so the parent has to exist first.
      fs::create_directories((dir.Path() / rel).parent_path());
      // The temporary stream is closed at the end of the statement, so the text is on disk before
      // Check reads it.
      std::ofstream(dir.Path() / rel) << text;
    }
    RegisterProgressionTypes(rt.Types());
    RegisterLevelTypes(rt.Types());
    RegisterFlowTypes(rt.Types());
  }
  std::vector<ContentError> Check() {
    ContentLibrary content(rt, dir.Path());
    // Named so that it lives until the validation has returned.
    LogCapture quiet;
    return ValidateFlowContent(content);
  }

  // Declared before the runtime and so destroyed after it: the folder outlasts everything that was
  // loaded from it.
  test::TempDir dir;
  Runtime rt;
};

// The part after the slash matches the modelPrefab of the one weapon; the "turret" row below uses
// "Plane/Cannon" to break that match.
const std::string kGoodTurrets = R"([{"turret": "Plane/GunModel"}])";

TEST(FlowValidation, ConsistentScenesHaveNoFaults) {
  Folder f({{"EnvA", Loader(R"(["EnvA", "EnvB"])")},
            {"EnvB", Loader(R"(["EnvA", "EnvB"])")},
            {"GameScene", Gameplay(R"(["Earth"])", R"(["Plane/Jet"])", kGoodTurrets)}});
  const auto errors = f.Check();
  EXPECT_TRUE(errors.empty()) << JoinMessages(errors);
}

struct FaultCase {
  const char* what;
  std::map<std::string, std::string> scenes;
  // Compared in full, while the reason below needs to match a part of the message.
  const char* pointer;
  const char* reason;
};

TEST(FlowValidation, InconsistentScenesAreNamedWithFileAndPointer) {
  // Rows that list "EnvA" twice meet the required count of two with a single environment file, so
  // the fault under test stays the only one. The row where the environments disagree has the same
  // two names in another order, so order counts.
  const FaultCase cases[] = {
      {"one environment",
       {{"EnvA", Loader(R"(["EnvA"])")}, {"GameScene", Gameplay(R"(["Earth"])", R"(["Plane/Jet"])", kGoodTurrets)}},
       "/nodes/0/components/0/scenes", "lists 1 environment scenes"},
      {"missing environment",
       {{"EnvA", Loader(R"(["EnvA", "EnvZ"])")}, {"GameScene", Gameplay(R"(["Earth"])", R"(["Plane/Jet"])", kGoodTurrets)}},
       "/nodes/0/components/0/scenes/1", "no scene 'EnvZ'"},
      {"environments disagree",
       {{"EnvA", Loader(R"(["EnvA", "EnvB"])")}, {"EnvB", Loader(R"(["EnvB", "EnvA"])")},
        {"GameScene", Gameplay(R"(["Earth"])", R"(["Plane/Jet"])", kGoodTurrets)}},
       "/nodes/0/components/0/scenes", "must name the same two"},
      {"no gameplay scene", {{"EnvA", Loader(R"(["EnvA", "EnvA"])")}}, "/nodes/0/components/0", "no scene 'GameScene'"},
      {"other worlds",
       {{"EnvA", Loader(R"(["EnvA", "EnvA"])")}, {"GameScene", Gameplay(R"(["Mars"])", R"(["Plane/Jet"])", kGoodTurrets)}},
       "/nodes/1/components/0/allWorldsInGame", "must be the same"},
      {"plane models",
       {{"EnvA", Loader(R"(["EnvA", "EnvA"])")}, {"GameScene", Gameplay(R"(["Earth"])", "[]", kGoodTurrets)}},
       "/nodes/1/components/0/playerPlaneDestroyer", "0 plane models for 1 planes"},
      {"turret",
       {{"EnvA", Loader(R"(["EnvA", "EnvA"])")},
        {"GameScene", Gameplay(R"(["Earth"])", R"(["Plane/Jet"])", R"([{"turret": "Plane/Cannon"}])")}},
       "/nodes/1/components/0/existedTurretsInScene", "no turret is named 'GunModel'"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f(c.scenes);
    const auto errors = f.Check();
    // Stops the test here when the count is wrong, as errors[0] would be out of range for an empty
    // result.
    ASSERT_EQ(errors.size(), 1u) << JoinMessages(errors);
    EXPECT_EQ(errors[0].path, c.pointer);
    EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].reason;
  }
}

TEST(FlowValidation, AFolderWithoutEnvironmentsIsNotTheFlowsConcern) {
  Folder f(std::map<std::string, std::string>{{"Arena", R"({"nodes": [{"name": "Thing"}]})"}});
  EXPECT_TRUE(f.Check().empty());
}

}  // namespace
}  // namespace cg
