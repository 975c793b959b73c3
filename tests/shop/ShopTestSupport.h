#pragma once
// Pieces shared by the shop tests: a copy of the game's content that a test may change (a catalogue
// of its own, more plane models), a boot of the real game on it, and look-ups of what the windows
// show.
#include "app/TempDir.h"
#include "platform/core/Json.h"
#include "platform/store/KeyValueStore.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cg::test {

// The game's content folder copied into a temporary folder; GameScene.json is edited as JSON.
class ContentCopy {
 public:
  ContentCopy() {
    root = dir.Path() / "content";
    std::filesystem::copy(CG_SOURCE_CONTENT_DIR, root, std::filesystem::copy_options::recursive);
    scene = Read(root / "scenes" / "GameScene.json");
  }

  static Json Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
  }
  static void Write(const std::filesystem::path& file, const Json& json) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json.dump(1);
  }

  // The first component of `type` in the scene.
  Json* Component(std::string_view type) {
    Json* found = nullptr;
    for (Json& node : scene["nodes"]) {
      if ((found = FindComponent(node, type))) break;
    }
    return found;
  }
  // The node at a path of names from a scene root.
  Json* NodeAt(std::string_view path) {
    std::vector<std::string> names;
    std::stringstream s{std::string(path)};
    for (std::string part; std::getline(s, part, '/');) names.push_back(part);
    Json* list = &scene["nodes"];
    Json* node = nullptr;
    for (const std::string& name : names) {
      node = nullptr;
      for (Json& n : *list) {
        if (n.value("name", "") == name) {
          node = &n;
          break;
        }
      }
      if (!node) return nullptr;
      if (!node->contains("children")) {
        if (&name != &names.back()) return nullptr;
        break;
      }
      list = &(*node)["children"];
    }
    return node;
  }

  // The catalogue's weapons (asset names, in order).
  void SetWeapons(std::initializer_list<std::string> names) { (*Component("DataManager"))["AllWeapons"] = names; }
  // The catalogue's planes; a plane the scene has no model for gets the shop's model of it
  // (template "Plane<Name>Model"), next to the first model and hidden, as the game's scene would.
  void SetPlanes(std::initializer_list<std::string> names) {
    (*Component("DataManager"))["AllPlanes"] = names;
    Json& models = (*Component("GameController"))["playerPlaneDestroyer"];
    const std::string first = models.at(0).get<std::string>();
    const std::string parentPath = first.substr(0, first.rfind('/'));
    Json* parent = NodeAt(parentPath);
    ASSERT_NE(parent, nullptr) << "the first plane model " << first << " has a parent in the scene";
    ASSERT_TRUE(parent->contains("children"));
    const std::vector<std::string> list(names);
    for (size_t i = models.size(); i < list.size(); ++i) {
      const std::string node = "Plane_" + list[i];
      (*parent)["children"].push_back({{"name", node}, {"include", "Plane" + list[i] + "Model"}, {"active", false}});
      models.push_back(parentPath + "/" + node);
    }
  }
  // A weapon asset of the test (assets/test/<name>.json) with the model of the base weapon.
  void AddWeapon(const std::string& name, Json settings) {
    Json w = {{"type", "WeaponData"}, {"IdName", name}, {"DisplayName", name}};
    for (auto it = settings.begin(); it != settings.end(); ++it) w[it.key()] = it.value();
    Write(root / "assets" / "test" / (name + ".json"), w);
  }
  // Writes the edited scene; call before booting.
  void Save() const { Write(root / "scenes" / "GameScene.json", scene); }

  TempDir dir;
  std::filesystem::path root;
  Json scene;

 private:
  static Json* FindComponent(Json& node, std::string_view type) {
    if (node.contains("components")) {
      for (Json& c : node["components"]) {
        if (c.value("type", "") == type) return &c;
      }
    }
    if (node.contains("children")) {
      for (Json& child : node["children"]) {
        if (Json* f = FindComponent(child, type)) return f;
      }
    }
    return nullptr;
  }
};

// Every control a finger could press now, for failure messages.
inline std::string VisibleControls(Runtime& rt) {
  std::vector<UiSystem::VisibleControl> controls;
  UiSystem::Of(rt).VisibleControls(controls);
  std::string out;
  for (const auto& c : controls) {
    if (Node* n = c.node.Get()) out += n->Name() + " ";
  }
  return out;
}

inline GameRunSettings OnContent(const ContentCopy& copy, LocalAdProvider::Mode ads = LocalAdProvider::Mode::Fill) {
  GameRunSettings s;
  s.content = copy.root;
  s.ads = ads;
  return s;
}

// What the last flush wrote under a key of the run's store ("" when nothing).
inline std::string Flushed(Runtime& rt, const std::string& key) {
  auto* memory = dynamic_cast<MemoryStore*>(&rt.Store());
  if (!memory) return {};
  auto it = memory->Flushed().find(key);
  if (it == memory->Flushed().end() || it->second.index() != 0) return {};
  return std::get<std::string>(it->second);
}

}  // namespace cg::test
