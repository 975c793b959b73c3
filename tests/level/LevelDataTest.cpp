/*
 * Checks how a level's recipe becomes waves and how faulty level content is reported. The first
 * tests call WavesOnLevel on levels built in memory. The others write small JSON documents into a
 * temporary folder, read the whole folder through ContentLibrary and look for errors by file, JSON
 * pointer and reason. These start from the documents of WriteBase and add or replace a few, so
 * that an error points to the change. Arrival states need a second pass, ValidateLevelContent,
 * after the content has been read.
 */
#include "LevelTestSupport.h"
#include "app/TempDir.h"

#include "level/GlobalWorldData.h"
#include "level/LevelValidation.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;
using test::LevelWorld;

// Turns a wave into counts by type name. Types that do not occur have no key, so comparing with an
// expected map also catches unwanted types.
std::map<std::string, int> Count(const WaveData& wave) {
  std::map<std::string, int> out;
  for (const auto& e : wave.enemiesOnWave) ++out[e->Name()];
  return out;
}

// Each triple is light, middle, heavy. A heavy count above zero drops the rest: {4, 3, 2} gives
// two heavy planes and nothing else, while {2, 1, 0} gives both lighter kinds in full.
TEST(LevelData, TheRecipeDrawsHeavyPlanesAloneOrMiddleAndLightOnes) {
  struct Case {
    LevelData::Wave wave;
    std::map<std::string, int> expected;
  };
  const std::vector<Case> cases = {
      {{4, 3, 2}, {{"Heavy", 2}}},
      {{0, 0, 0}, {}},
      {{2, 1, 0}, {{"Light", 2}, {"Middle", 1}}},
      {{0, 5, 0}, {{"Middle", 5}}},
      {{0, 0, 1}, {{"Heavy", 1}}},
  };
  for (const Case& c : cases) {
    LevelWorld w;
    LevelData* level = w.RecipeLevel({c.wave}, w.Type("Light"), w.Type("Middle"), w.Type("Heavy"));
    const auto& waves = level->WavesOnLevel();
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(Count(*waves[0]), c.expected) << c.wave.LightPlaneCount << c.wave.MiddlePlaneCount << c.wave.HeavyPlaneCount;
  }
}

TEST(LevelData, TheRecipeDrawsEveryTypeOfAPoolAndShufflesTheWave) {
  LevelWorld w;
  auto level = std::make_unique<LevelData>();
  level->SetName("Mixed");
  for (const char* n : {"L0", "L1", "L2"}) level->PlaneGroup.LightPlaneData.emplace_back(w.Type(n));
  level->PlaneGroup.MiddlePlaneData.emplace_back(w.Type("M"));
  // Sixty waves of three light and three middle planes give 180 of each. An even draw puts each
  // light type near 60, so the bound of 20 leaves wide room for chance yet fails when a type is
  // never drawn.
  level->Waves.assign(60, LevelData::Wave{3, 3, 0});
  std::map<std::string, int> seen;
  // Half of a wave's six planes are middle ones, so an even shuffle starts about 30 of the 60
  // waves with one; the limits 5 and 55 lie far from that on both sides.
  int middleFirst = 0;
  for (WaveData* wave : level->WavesOnLevel()) {
    for (const auto& [name, n] : Count(*wave)) seen[name] += n;
    if (wave->enemiesOnWave[0]->Name() == "M") ++middleFirst;
  }
  EXPECT_EQ(seen["M"], 180);
  EXPECT_EQ(seen["L0"] + seen["L1"] + seen["L2"], 180);
  for (const char* n : {"L0", "L1", "L2"}) EXPECT_GT(seen[n], 20) << n;
  // Middle planes are added before light ones; without the shuffle every wave would start with one.
  EXPECT_GT(middleFirst, 5);
  EXPECT_LT(middleFirst, 55);
}

TEST(LevelData, AnOrdinaryLevelAnswersTheSameWavesEveryTime) {
  LevelWorld w;
  LevelData* level = w.RecipeLevel({{2, 0, 0}, {1, 0, 0}}, w.Type("Light"), nullptr, nullptr);
  // Both answers are stored as copies, so the comparison is not of one vector with itself. The
  // vectors hold pointers, so equality means the same WaveData objects and not merely waves with
  // equal contents.
  const std::vector<WaveData*> first = level->WavesOnLevel();
  const std::vector<WaveData*> second = level->WavesOnLevel();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0]->enemiesOnWave.size(), 2u);
}

TEST(LevelData, ABonusLevelAlwaysPlaysItsOneWave) {
  LevelWorld w;
  EnemyData* t = w.Type("Box");
  LevelData* level = w.FixedLevel({t, t});
  // The recipe asks for three waves, which a bonus level must ignore; calling twice shows that the
  // answer does not grow.
  level->Waves = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  for (int i = 0; i < 2; ++i) {
    const auto& waves = level->WavesOnLevel();
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0], level->BonusLevelWaveData.Get());
  }
}

// ---- reading and validating content --------------------------------------------------------------

class ContentFolder {
 public:
  // Creates missing folders and replaces a file that is already there, which lets a test change a
  // base document. The temporary stream closes at the end of its statement, so the text is written
  // out before a library reads it.
  void Write(const std::string& relative, const std::string& text) {
    const fs::path p = _dir.Path() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  const fs::path& Path() const { return _dir.Path(); }

 private:
  test::TempDir _dir;
};

// A sound enemy template and type, and a world, that the cases below change one thing of.
void WriteBase(ContentFolder& c) {
  c.Write("project.json", R"({"layers": ["PlaneOuterLayer"], "tags": ["Enemy", "Enemy_CriticalPoint"]})");
  c.Write("assets/worlds/Sky.json", R"({"type": "WorldInfo", "speed": 5, "cloudsMinMaxNumberOnChunk": [1, 3]})");
  c.Write("assets/enemies/Graph.json", R"({"type": "AnimationGraph", "states": [{"name": "Idle"}]})");
  // The template carries the components that the cross-checks look for: a positioner, an animation
  // controller and an EnemyObject. pickMeUp is an index into myDestruct counted from zero, so the
  // wing names the pilot at 0. The two parts are siblings with a collider each, so neither
  // collider belongs to both.
  c.Write("templates/enemies/LightPlane.json", R"({
    "name": "LightPlane",
    "components": [
      {"type": "PlaneStartPositioner", "TakesSlots": 1},
      {"type": "AnimationController", "graph": "Graph"},
      {"type": "EnemyObject", "myBody": "LightPlane/Body",
       "myDestruct": [{"obj": "LightPlane/Body/Pilot", "isPilot": true, "currentHealth": 0.5},
                      {"obj": "LightPlane/Body/Wing", "canBeDisconnected": true, "pickMeUp": 0}]}],
    "children": [{"name": "Body", "children": [
      {"name": "Pilot", "components": [{"type": "BoxCollider"}]},
      {"name": "Wing", "components": [{"type": "BoxCollider"}]}]}]})");
  c.Write("assets/enemies/LightOne.json", R"({"type": "EnemyData", "enemyPrefab": "LightPlane", "health": 50})");
}

// Every fault found when the whole folder is read.
std::vector<ContentError> Load(ContentFolder& c) {
  // The types must be known before the library reads documents that name them. The errors are
  // returned by value, since the library and the runtime end with this function.
  Runtime rt;
  RegisterLevelTypes(rt.Types());
  RegisterRenderTypes(rt.Types());
  RegisterPhysicsTypes(rt.Types());
  LogCapture quiet;
  ContentLibrary content(rt, c.Path());
  return content.ValidateAll();
}

// fileEnd is compared with the end of the reported file, so folders in front do not matter. The
// size test must come first, because the subtraction would wrap round for a shorter name. path
// must match exactly, while reason may stand anywhere in the text and an empty reason matches any.
bool Has(const std::vector<ContentError>& errors, const std::string& fileEnd, const std::string& path,
         const std::string& reason) {
  return std::any_of(errors.begin(), errors.end(), [&](const ContentError& e) {
    return e.file.size() >= fileEnd.size() && e.file.compare(e.file.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0 &&
           e.path == path && e.reason.find(reason) != std::string::npos;
  });
}

std::string Dump(const std::vector<ContentError>& errors) { return JoinMessages(errors); }

// Shows that the base documents and both kinds of level read without faults, so an error in the
// tests below comes from what the case adds. L1 draws from a pool by recipe, while Bonus plays a
// fixed wave that lists the same type twice.
TEST(LevelContent, ASoundLevelLoadsWithoutFaults) {
  ContentFolder c;
  WriteBase(c);
  c.Write("assets/levels/L1.json", R"({"type": "LevelData", "currentWorld": "Sky",
      "Waves": [{"LightPlaneCount": 2}], "PlaneGroup": {"LightPlaneData": ["LightOne"]}})");
  c.Write("assets/levels/Bonus.json", R"({"type": "LevelData", "currentWorld": "Sky", "IsBonusLevel": true,
      "BonusLevelWaveData": "BonusWave"})");
  c.Write("assets/levels/BonusWave.json", R"({"type": "WaveData", "enemiesOnWave": ["LightOne", "LightOne"]})");
  c.Write("assets/worlds/World1.json", R"({"type": "GlobalWorldData", "worldName": "One", "levelsInWorld": ["L1", "Bonus"]})");
  const auto errors = Load(c);
  EXPECT_TRUE(errors.empty()) << Dump(errors);
}

// Faults the reader finds in a single document, with the file and the JSON pointer it names.
TEST(LevelContent, TheReaderRejectsBrokenLimitsWithFileAndPath) {
  struct Case {
    std::string file;
    std::string text;
    std::string path;
    std::string reason;
  };
  // Pointers count array entries from zero. Ring lists three objects with connectEvery 2, and 3 is
  // no multiple of 2. Pick has one part, index 0, so pickMeUp 1 names none. NullEntry is faulty at
  // index 1, after a valid entry at 0. Where the reason is empty, only the file and the pointer
  // are checked.
  const std::vector<Case> cases = {
      {"templates/enemies/Ring.json", R"({"name": "Ring", "components": [{"type": "EnemyObject",
         "destructObjectsGrouped": [{"objects": ["Ring/A", "Ring/B", "Ring/C"], "connectEvery": 2}]}],
         "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})",
       "/components/0/destructObjectsGrouped/0/objects", "multiple of 2"},
      {"templates/enemies/Pick.json", R"({"name": "Pick", "components": [{"type": "EnemyObject",
         "myDestruct": [{"obj": "Pick/A", "pickMeUp": 1}]}], "children": [{"name": "A"}]})",
       "/components/0/myDestruct/0/pickMeUp", "names no part"},
      {"templates/enemies/NoObj.json", R"({"name": "NoObj", "components": [{"type": "EnemyObject",
         "myDestruct": [{"isPilot": true}]}]})",
       "/components/0/myDestruct/0", "needs an obj or an infoObj"},
      {"templates/enemies/Rocket.json", R"({"name": "Rocket", "components": [{"type": "EnemyObject",
         "rocketStrikeHealth": 0}]})",
       "/components/0/rocketStrikeHealth", ""},
      {"templates/enemies/Slots.json", R"({"name": "Slots", "components": [{"type": "PlaneStartPositioner",
         "TakesSlots": 6}]})",
       "/components/0/TakesSlots", ""},
      {"assets/enemies/Dangling.json", R"({"type": "EnemyData", "enemyPrefab": "NoSuchTemplate", "health": 5})",
       "/enemyPrefab", "NoSuchTemplate"},
      {"assets/levels/NoWorld.json", R"({"type": "LevelData", "Waves": [{"LightPlaneCount": 1}]})", "/currentWorld",
       "missing"},
      {"assets/levels/Table.json", R"({"type": "LevelData", "currentWorld": "Sky", "maxEnemiesPerTime": 0})",
       "/maxEnemiesPerTime", ""},
      {"assets/worlds/Empty.json", R"({"type": "GlobalWorldData", "worldName": "E", "levelsInWorld": []})",
       "/levelsInWorld", "empty"},
      {"assets/worlds/Counts.json", R"({"type": "WorldInfo", "speed": 5, "cloudsMinMaxNumberOnChunk": [1.5, 3]})",
       "/cloudsMinMaxNumberOnChunk/0", ""},
      {"assets/levels/NullEntry.json", R"({"type": "WaveData", "enemiesOnWave": ["LightOne", null]})",
       "/enemiesOnWave/1", "names no asset"},
  };
  for (const Case& k : cases) {
    // A fresh folder for each case keeps one faulty document from being read again in the next.
    ContentFolder c;
    WriteBase(c);
    c.Write(k.file, k.text);
    const auto errors = Load(c);
    EXPECT_TRUE(Has(errors, k.file, k.path, k.reason)) << k.file << "\n" << Dump(errors);
  }
}

// Faults that take more than one setting or document to see, found once the asset is read.
TEST(LevelContent, CrossChecksNameTheFaultyFileAndPath) {
  struct Case {
    std::string file;
    std::string text;
    std::string path;
    std::string reason;
  };
  // NoPool's first wave is valid and its second asks for two heavy planes from an empty pool,
  // hence /Waves/1. UsesBare fails at index 1 of its pool, because LightOne at index 0 passes.
  // Whether a type counts as heavy is read from its name, so LightOne is refused in the heavy pool
  // and HeavyOne in the light one, though both use the same template.
  const std::vector<Case> cases = {
      {"assets/levels/NoPool.json", R"({"type": "LevelData", "currentWorld": "Sky",
         "Waves": [{"LightPlaneCount": 1}, {"HeavyPlaneCount": 2, "LightPlaneCount": 1}],
         "PlaneGroup": {"LightPlaneData": ["LightOne"]}})",
       "/Waves/1/HeavyPlaneCount", "HeavyPlaneData, which is empty"},
      {"assets/levels/EmptyWave.json", R"({"type": "LevelData", "currentWorld": "Sky",
         "Waves": [{}], "PlaneGroup": {"LightPlaneData": ["LightOne"]}})",
       "/Waves/0", "no planes"},
      {"assets/levels/NoWaves.json", R"({"type": "LevelData", "currentWorld": "Sky"})", "/Waves", "at least one wave"},
      {"assets/levels/NoRoads.json", R"({"type": "LevelData", "currentWorld": "Sky", "fixedRoadsPositions2": [],
         "Waves": [{"LightPlaneCount": 1}], "PlaneGroup": {"LightPlaneData": ["LightOne"]}})",
       "/fixedRoadsPositions2", "at least one road"},
      {"assets/levels/BonusNone.json", R"({"type": "LevelData", "currentWorld": "Sky", "IsBonusLevel": true})",
       "/BonusLevelWaveData", "bonus level"},
      {"assets/levels/BonusEmpty.json", R"({"type": "LevelData", "currentWorld": "Sky", "IsBonusLevel": true,
         "BonusLevelWaveData": "NoOne"})",
       "/BonusLevelWaveData", "has no enemies"},
      {"assets/worlds/Backwards.json", R"({"type": "WorldInfo", "speed": 5, "cloudsMinMaxNumberOnChunk": [4, 2]})",
       "/cloudsMinMaxNumberOnChunk", "x <= y"},
      {"assets/levels/UsesBare.json", R"({"type": "LevelData", "currentWorld": "Sky",
         "Waves": [{"MiddlePlaneCount": 1}], "PlaneGroup": {"MiddlePlaneData": ["LightOne", "Bare"]}})",
       "/PlaneGroup/MiddlePlaneData/1", "no PlaneStartPositioner"},
      {"assets/levels/HeavyByName.json", R"({"type": "LevelData", "currentWorld": "Sky",
         "Waves": [{"HeavyPlaneCount": 1}], "PlaneGroup": {"HeavyPlaneData": ["LightOne"]}})",
       "/PlaneGroup/HeavyPlaneData/0", "knows heavy planes by name"},
      {"assets/levels/LightByName.json", R"({"type": "LevelData", "currentWorld": "Sky",
         "Waves": [{"LightPlaneCount": 1}], "PlaneGroup": {"LightPlaneData": ["HeavyOne"]}})",
       "/PlaneGroup/LightPlaneData/0", "move it to HeavyPlaneData"},
      {"assets/enemies/NotAUnit.json", R"({"type": "EnemyData", "enemyPrefab": "JustANode", "health": 5})",
       "/enemyPrefab", "no EnemyObject"},
      {"assets/enemies/Nested.json", R"({"type": "EnemyData", "enemyPrefab": "NestedTemplate", "health": 5})",
       "/enemyPrefab", "belongs to one part only"},
  };
  for (const Case& k : cases) {
    ContentFolder c;
    WriteBase(c);
    // These helpers raise no error by themselves: a unit without a positioner, or a wave without
    // enemies, becomes a fault only in the level that uses it. The loop at the end depends on
    // this, since it rejects errors in files other than the case's own.
    c.Write("templates/enemies/BareTemplate.json", R"({"name": "BareTemplate", "components": [{"type": "EnemyObject"}]})");
    c.Write("assets/enemies/Bare.json", R"({"type": "EnemyData", "enemyPrefab": "BareTemplate", "health": 5})");
    c.Write("assets/enemies/HeavyOne.json", R"({"type": "EnemyData", "enemyPrefab": "LightPlane", "health": 5})");
    c.Write("templates/enemies/JustANode.json", R"({"name": "JustANode"})");
    c.Write("assets/levels/NoOne.json", R"({"type": "WaveData", "enemiesOnWave": []})");
    // Two parts whose subtrees nest share the inner part's collider.
    c.Write("templates/enemies/NestedTemplate.json", R"({"name": "NestedTemplate", "components": [
        {"type": "PlaneStartPositioner"}, {"type": "AnimationController", "graph": "Graph"},
        {"type": "EnemyObject", "myDestruct": [{"obj": "NestedTemplate/Hull"}, {"obj": "NestedTemplate/Hull/Gun"}]}],
        "children": [{"name": "Hull", "children": [{"name": "Gun", "components": [{"type": "BoxCollider"}]}]}]})");
    c.Write(k.file, k.text);
    const auto errors = Load(c);
    EXPECT_TRUE(Has(errors, k.file, k.path, k.reason)) << k.file << "\n" << Dump(errors);
    // Only the case's own document is at fault (and the documents that name it).
    for (const auto& e : errors)
      EXPECT_TRUE(e.file.find(k.file) != std::string::npos) << k.file << ": " << e.Message();
  }
}

// ValidateAll passes first, so these faults do not show while the documents are read: a state name
// has to be held against the graph of an enemy's template. The second pass must find three: Silent
// has a clip without the SpawnDone event, Missing is no state of the graph, and the director in
// Empty.json lists no states.
TEST(LevelContent, TheDirectorsArrivalStatesMustExistAndSignalTheArrival) {
  ContentFolder c;
  WriteBase(c);
  // Replaces the base graph, so LightOne's template now has the states that the director names.
  c.Write("assets/enemies/Graph.json", R"({"type": "AnimationGraph", "states": [
      {"name": "Idle"}, {"name": "Arrive", "clip": "ArriveClip"}, {"name": "Silent", "clip": "SilentClip"}]})");
  c.Write("assets/enemies/ArriveClip.json", R"({"type": "AnimationClip", "events": [{"time": 1, "function": "SpawnDone"}]})");
  c.Write("assets/enemies/SilentClip.json", R"({"type": "AnimationClip", "length": 1})");
  c.Write("scenes/GameScene.json", R"({"nodes": [{"name": "Level", "children": [{"name": "Director",
      "components": [{"type": "AILevelController", "spawnAnimation": ["Arrive", "Silent", "Missing"]}]}]}]})");
  c.Write("scenes/Empty.json", R"({"nodes": [{"name": "Director", "components": [{"type": "AILevelController"}]}]})");
  Runtime rt;
  RegisterLevelTypes(rt.Types());
  RegisterRenderTypes(rt.Types());
  RegisterPhysicsTypes(rt.Types());
  LogCapture quiet;
  ContentLibrary content(rt, c.Path());
  ASSERT_TRUE(content.ValidateAll().empty()) << Dump(content.Errors());
  const auto errors = ValidateLevelContent(content);
  // Leads through node Level, its child Director and that node's first component; the number
  // appended below is the index in spawnAnimation.
  const std::string director = "/nodes/0/children/0/components/0/spawnAnimation";
  EXPECT_TRUE(Has(errors, "scenes/GameScene.json", director + "/1", "no \"SpawnDone\" event")) << Dump(errors);
  EXPECT_TRUE(Has(errors, "scenes/GameScene.json", director + "/2", "has no such state")) << Dump(errors);
  // The empty reason matches any text, so this demands that Arrive draws no complaint at all.
  EXPECT_FALSE(Has(errors, "scenes/GameScene.json", director + "/0", "")) << Dump(errors);
  EXPECT_TRUE(Has(errors, "scenes/Empty.json", "/nodes/0/components/0/spawnAnimation", "at least one")) << Dump(errors);
  EXPECT_EQ(errors.size(), 3u) << Dump(errors);
}

}  // namespace
}  // namespace cg
