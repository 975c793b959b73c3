/*
 * Cross-checks settings that lie in different scene documents and in the weapon assets.
 * Checker::Run first reads every document under scenes/ and gathers the loader, controller and
 * catalogue entries, then compares them in Loaders and Gameplay. The entries hold pointers into
 * the kept documents, so reading has to be finished and the documents must stay alive while the
 * checks run. Faults are logged as they are found and collected for the caller; a fault does not
 * stop the checks that can still be made.
 */
#include "flow/FlowValidation.h"

#include "combat/WeaponData.h"
#include "flow/GameSceneLoader.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace cg {

namespace {

namespace fs = std::filesystem;

// A component entry of a scene document: where it is and its settings.
struct Entry {
  // File and pointer are carried along so that a fault found much later can still name its exact
  // place.
  std::string file;
  std::string pointer;  // of the component entry
  // Not owned: it points into Checker::_documents and is valid only as long as the checker.
  const Json* json;
};

// An element that is not a string becomes an empty string instead of being dropped, so index i
// here is still element i of the JSON array and the reported pointers stay right. Anything but an
// array counts as an empty list.
std::vector<std::string> Strings(const Json& j) {
  std::vector<std::string> out;
  if (!j.is_array()) return out;
  for (const Json& e : j) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
  return out;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return "[" + out + "]";
}

// "Plane/Turrets/Gun" gives "Gun"; a path without a slash is returned whole. Node references are
// cut down to the node's own name this way, because the turret is matched by name.
std::string LastSegment(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Checker {
 public:
  explicit Checker(ContentLibrary& content) : _content(content) {}

  std::vector<ContentError> errors;

  void Run() {
    const fs::path dir = _content.Directory() / "scenes";
    std::vector<fs::path> files;
    // The error code overloads keep a folder that cannot be read from throwing; the walk then ends
    // with the files found so far.
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
      for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
      }
    }
    // Directory order is unspecified. Sorting makes the first loader, which serves as the
    // reference for the others, and the order of the faults the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) Read(f);
    // Content without an environment loader does not use this flow, so the gameplay scene is not
    // demanded of it.
    if (_loaders.empty()) return;
    Loaders();
    Gameplay();
  }

 private:
  void Fault(const std::string& file, std::string pointer, std::string reason) {
    ContentError e{file, std::move(pointer), std::move(reason)};
    Log::Error(e.Message());
    errors.push_back(std::move(e));
  }

  void Read(const fs::path& file) {
    std::string why;
    auto doc = ReadJsonFile(file.string(), &why);
    // A document that does not read is the library's fault to report.
    if (!doc || !doc->is_object() || !doc->contains("nodes") || !(*doc)["nodes"].is_array()) return;
    // Moved into the deque before the walk, since the entries store addresses inside the document;
    // a pointer into the local one would dangle after the return.
    _documents.push_back(std::move(*doc));
    const Json& nodes = _documents.back()["nodes"];
    // The scene's name is the file name without ".json"; Walk compares it with the gameplay
    // scene's name.
    const std::string name = file.stem().string();
    for (size_t i = 0; i < nodes.size(); ++i) Walk(nodes[i], file.string(), name, "/nodes/" + std::to_string(i));
  }

  // Goes down the node tree and extends the JSON pointer at each level, for example
  // "/nodes/0/children/2/components/1". Malformed nodes and components are passed over without a
  // fault.
  void Walk(const Json& node, const std::string& file, const std::string& scene, const std::string& pointer) {
    if (!node.is_object()) return;
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& c = (*it)[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const std::string type = c["type"].get<std::string>();
        Entry e{file, pointer + "/components/" + std::to_string(i), &c};
        if (type == "GameSceneLoader") _loaders.push_back(e);
        // Loaders count in any scene, but controllers and catalogues only in the gameplay scene.
        if (scene != GameSceneLoader::kGameSceneName) continue;
        if (type == "GameController") _controllers.push_back(e);
        if (type == "DataManager") _catalogues.push_back(e);
      }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
      for (size_t i = 0; i < it->size(); ++i) Walk((*it)[i], file, scene, pointer + "/children/" + std::to_string(i));
    }
  }

  // A missing setting reads as an empty list, so two entries that both lack it compare as equal.
  static std::vector<std::string> Setting(const Entry& e, const char* key) {
    auto it = e.json->find(key);
    return it == e.json->end() ? std::vector<std::string>() : Strings(*it);
  }

  // The first loader is the reference: the other loaders and the game controller are compared with
  // it, so a mistake in the first one shows up as faults on the others.
  void Loaders() {
    const Entry& first = _loaders.front();
    const std::vector<std::string> scenes = Setting(first, "scenes");
    const std::vector<std::string> worlds = Setting(first, "allWorldsInGame");
    for (const Entry& loader : _loaders) {
      const std::vector<std::string> own = Setting(loader, "scenes");
      if (own.size() != 2) {
        Fault(loader.file, loader.pointer + "/scenes",
              "lists " + std::to_string(own.size()) + " environment scenes; list exactly the two that alternate");
      }
      for (size_t i = 0; i < own.size(); ++i) {
        if (!_content.HasScene(own[i]))
          Fault(loader.file, loader.pointer + "/scenes/" + std::to_string(i),
                "no scene '" + own[i] + "' in the content; name a document of scenes/");
      }
      // Comparing addresses recognises the reference itself; _loaders no longer grows at this
      // point, so they are stable.
      if (&loader != &first && own != scenes) {
        Fault(loader.file, loader.pointer + "/scenes",
              "lists " + Joined(own) + " but " + first.file + " lists " + Joined(scenes) + "; every environment "
              "must name the same two, in the same order");
      }
      if (&loader != &first && Setting(loader, "allWorldsInGame") != worlds) {
        Fault(loader.file, loader.pointer + "/allWorldsInGame",
              "lists other worlds than " + first.file + "; every environment must list the same worlds");
      }
    }
    if (!_content.HasScene(GameSceneLoader::kGameSceneName)) {
      Fault(first.file, first.pointer,
            "the environments add the gameplay scene, but there is no scene 'GameScene'; add scenes/GameScene.json");
      // Without the gameplay scene no controller was gathered, and the count below would only
      // report the same cause again.
      return;
    }
    if (_controllers.size() != 1) {
      Fault(first.file, first.pointer,
            "the scene 'GameScene' holds " + std::to_string(_controllers.size()) + " GameControllers; it needs exactly one");
      return;
    }
    const Entry& gc = _controllers.front();
    if (Setting(gc, "allWorldsInGame") != worlds) {
      Fault(gc.file, gc.pointer + "/allWorldsInGame",
            "lists " + Joined(Setting(gc, "allWorldsInGame")) + " but the environment loaders list " + Joined(worlds) +
                "; the loaders choose the environment from these worlds, so they must be the same");
    }
  }

  // Runs after Loaders, which has already reported a wrong number of controllers.
  void Gameplay() {
    // The lists are compared pair by pair, which needs exactly one of each.
    if (_controllers.size() != 1 || _catalogues.size() != 1) return;
    const Entry& gc = _controllers.front();
    const Entry& catalogue = _catalogues.front();
    const std::vector<std::string> planes = Setting(catalogue, "AllPlanes");
    const std::vector<std::string> models = Setting(gc, "playerPlaneDestroyer");
    // Only the counts can be compared here. The game uses the plane's catalogue index as the
    // model's index, so the order matters as much as the number.
    if (planes.size() != models.size()) {
      Fault(gc.file, gc.pointer + "/playerPlaneDestroyer",
            std::to_string(models.size()) + " plane models for " + std::to_string(planes.size()) +
                " planes of the DataManager; give one model per plane, in the catalogue's order");
    }
    std::vector<std::string> turrets;
    if (auto it = gc.json->find("existedTurretsInScene"); it != gc.json->end() && it->is_array()) {
      for (const Json& t : *it)
        if (t.is_object() && t.contains("turret") && t["turret"].is_string())
          turrets.push_back(LastSegment(t["turret"].get<std::string>()));
    }
    const std::vector<std::string> weapons = Setting(catalogue, "AllWeapons");
    for (size_t i = 0; i < weapons.size(); ++i) {
      if (!_content.HasAsset(weapons[i])) continue;  // the library reports a missing asset
      const WeaponData* w = _content.GetAsset<WeaponData>(weapons[i]);
      if (!w) continue;
      // The same match as GameController::SelectRequiredTurret makes while playing: the name of
      // the weapon's model template against the name of the turret node.
      const std::string model = w->modelPrefab ? w->modelPrefab->Name() : std::string();
      if (model.empty()) {
        Fault(catalogue.file, catalogue.pointer + "/AllWeapons/" + std::to_string(i),
              "weapon '" + weapons[i] + "' has no modelPrefab, so no turret can show it; give it a model template");
      } else if (std::find(turrets.begin(), turrets.end(), model) == turrets.end()) {
        Fault(gc.file, gc.pointer + "/existedTurretsInScene",
              "no turret is named '" + model + "', the model of weapon '" + weapons[i] +
                  "'; add a turret node of that name to the plane and list it");
      }
    }
  }

  ContentLibrary& _content;
  std::deque<Json> _documents;  // kept, and never moved: the entries point into them
  std::vector<Entry> _loaders, _controllers, _catalogues;
};

}  // namespace

std::vector<ContentError> ValidateFlowContent(ContentLibrary& content) {
  Checker checker(content);
  checker.Run();
  // The checker ends with this function, so its list is moved out instead of copied.
  return std::move(checker.errors);
}

}  // namespace cg
