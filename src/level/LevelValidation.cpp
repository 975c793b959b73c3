#include "level/LevelValidation.h"

#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "level/LevelData.h"
#include "level/PlaneStartPositioner.h"
#include "level/WaveData.h"
#include "level/WorldInfo.h"
#include "platform/anim/AnimationController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace cg {

namespace {

namespace fs = std::filesystem;

// Name -> file of every document of one kind, the way the library indexes them (sorted paths; the
// first of a stem wins).
std::map<std::string, std::string, std::less<>> Files(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) {
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  std::map<std::string, std::string, std::less<>> out;
  for (const auto& f : files) out.try_emplace(f.stem().string(), f.string());
  return out;
}

std::string FileOf(const std::map<std::string, std::string, std::less<>>& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? name : it->second;
}

class Checker {
 public:
  explicit Checker(ContentLibrary& content)
      : _assets(Files(content.Directory() / "assets")), _templates(Files(content.Directory() / "templates")) {}

  std::vector<ContentError> errors;

  void Level(const LevelData& level) {
    const std::string file = FileOf(_assets, level.Name());
    if (level.fixedRoadsPositions2.empty())
      errors.push_back({file, "/fixedRoadsPositions2", "a level needs at least one road (one entry per road)"});
    if (level.IsBonusLevel) {
      if (!level.BonusLevelWaveData) {
        errors.push_back({file, "/BonusLevelWaveData", "a bonus level plays its BonusLevelWaveData; name a WaveData asset"});
      } else if (level.BonusLevelWaveData->enemiesOnWave.empty()) {
        errors.push_back({file, "/BonusLevelWaveData",
                          "bonus wave '" + level.BonusLevelWaveData->Name() + "' has no enemies; fill its enemiesOnWave"});
      }
      return;
    }
    if (level.Waves.empty()) {
      errors.push_back({file, "/Waves", "an ordinary level needs at least one wave"});
      return;
    }
    for (size_t i = 0; i < level.Waves.size(); ++i) {
      const LevelData::Wave& w = level.Waves[i];
      const std::string at = "/Waves/" + std::to_string(i);
      if (w.HeavyPlaneCount + w.MiddlePlaneCount + w.LightPlaneCount == 0) {
        errors.push_back({file, at, "the wave has no planes; give one of its counts a value above 0"});
        continue;
      }
      auto needs = [&](int count, PlaneWeight weight, const char* countKey, const char* listKey) {
        if (count > 0 && level.PlaneGroup.Of(weight).empty())
          errors.push_back({file, at + "/" + countKey,
                            std::string("the wave asks for ") + std::to_string(count) + " planes of PlaneGroup." +
                                listKey + ", which is empty; add enemy types to it"});
      };
      needs(w.HeavyPlaneCount, PlaneWeight::Heavy, "HeavyPlaneCount", "HeavyPlaneData");
      if (w.HeavyPlaneCount == 0) {
        needs(w.MiddlePlaneCount, PlaneWeight::Middle, "MiddlePlaneCount", "MiddlePlaneData");
        needs(w.LightPlaneCount, PlaneWeight::Light, "LightPlaneCount", "LightPlaneData");
      }
    }
  }

  void World(const WorldInfo& world) {
    const glm::ivec2 n = world.cloudsMinMaxNumberOnChunk;
    if (n.x > n.y)
      errors.push_back({FileOf(_assets, world.Name()), "/cloudsMinMaxNumberOnChunk",
                        "x (the least clouds per batch) is above y (the bound it stays below); give x <= y"});
  }

  void Enemy(const EnemyData& enemy) {
    const std::string file = FileOf(_assets, enemy.Name());
    Node* root = enemy.enemyPrefab.Get();
    if (!root) return;  // the reader reported the missing template
    const std::string name = enemy.enemyPrefab.Name().empty() ? root->Name() : enemy.enemyPrefab.Name();
    auto lacks = [&](const char* what, const char* why) {
      errors.push_back({file, "/enemyPrefab",
                        "template '" + name + "' has no " + what + " on its root node; " + why});
    };
    const auto* unit = root->GetComponent<EnemyObject>();
    if (!unit) lacks("EnemyObject", "the wave director spawns units by it");
    if (!root->GetComponent<PlaneStartPositioner>()) lacks("PlaneStartPositioner", "it places the unit on its road");
    if (!root->GetComponent<AnimationController>())
      lacks("AnimationController", "it plays the arrival, whose \"SpawnDone\" event lets the unit fire");
    if (unit && _checkedTemplates.insert(root).second) Parts(*unit, name);
  }

 private:
  struct PartNode {
    std::string pointer;  // within the EnemyObject component
    Node* node;
  };

  static bool HasHitCollider(Node& subtree) {
    std::vector<Collider*> cols;
    subtree.GetComponentsInChildren(cols, true);
    for (Collider* c : cols) {
      const auto* mesh = dynamic_cast<const MeshCollider*>(c);
      if (!mesh || mesh->IsConvex()) return true;
    }
    return false;
  }

  // The pointer of the root's EnemyObject entry in the template's document.
  static std::string UnitPointer(const std::string& file) {
    auto j = ReadJsonFile(file);
    if (j && j->is_object()) {
      auto comps = j->find("components");
      if (comps != j->end() && comps->is_array()) {
        for (size_t i = 0; i < comps->size(); ++i) {
          const Json& c = (*comps)[i];
          if (c.is_object() && c.value("type", std::string()) == "EnemyObject") return "/components/" + std::to_string(i);
        }
      }
    }
    return "";
  }

  // Every part takes the hit colliders of its info subtree, so two parts whose subtrees nest share
  // the colliders of the inner one.
  void Parts(const EnemyObject& unit, const std::string& templateName) {
    std::vector<PartNode> parts;
    for (size_t i = 0; i < unit.myDestruct.size(); ++i)
      if (Node* n = unit.myDestruct[i].GetInfoObject()) parts.push_back({"/myDestruct/" + std::to_string(i), n});
    for (size_t g = 0; g < unit.destructObjectsGrouped.size(); ++g) {
      const auto& objects = unit.destructObjectsGrouped[g].objects;
      for (size_t k = 0; k < objects.size(); ++k)
        if (Node* n = objects[k].Get())
          parts.push_back({"/destructObjectsGrouped/" + std::to_string(g) + "/objects/" + std::to_string(k), n});
    }
    for (size_t g = 0; g < unit.destructObjectsGrouped2.size(); ++g) {
      const auto& objects = unit.destructObjectsGrouped2[g].objects;
      for (size_t k = 0; k < objects.size(); ++k)
        if (Node* n = objects[k].infoObject.Get())
          parts.push_back({"/destructObjectsGrouped2/" + std::to_string(g) + "/objects/" + std::to_string(k) +
                               "/infoObject",
                           n});
    }
    std::string file;
    std::string base;
    for (size_t a = 0; a < parts.size(); ++a) {
      for (size_t b = a + 1; b < parts.size(); ++b) {
        Node* inner = nullptr;
        if (parts[b].node->IsChildOf(parts[a].node)) inner = parts[b].node;
        else if (parts[a].node->IsChildOf(parts[b].node)) inner = parts[a].node;
        if (!inner || !HasHitCollider(*inner)) continue;
        if (file.empty()) {
          file = FileOf(_templates, templateName);
          base = UnitPointer(file);
        }
        errors.push_back({file, base + parts[b].pointer,
                          "its colliders under '" + inner->Path() + "' also belong to the part at " + base +
                              parts[a].pointer + "; a collider belongs to one part only, so give each part its own "
                              "subtree"});
      }
    }
  }

  std::map<std::string, std::string, std::less<>> _assets;
  std::map<std::string, std::string, std::less<>> _templates;
  std::set<const Node*> _checkedTemplates;
};

}  // namespace

std::vector<ContentError> ValidateLevelContent(ContentLibrary& content) {
  Checker check(content);
  for (const std::string& name : content.AssetNames()) {
    Asset* asset = content.GetAsset(name);
    if (!asset) continue;
    if (const auto* level = dynamic_cast<const LevelData*>(asset)) check.Level(*level);
    else if (const auto* world = dynamic_cast<const WorldInfo*>(asset)) check.World(*world);
    else if (const auto* enemy = dynamic_cast<const EnemyData*>(asset)) check.Enemy(*enemy);
  }
  for (const auto& e : check.errors) Log::Error(e.Message());
  return check.errors;
}

}  // namespace cg
