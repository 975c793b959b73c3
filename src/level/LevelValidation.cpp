/*
 * Cross-checks scene documents against enemy animation graphs. It first gathers the graph of each
 * enemy type whose template root has an animation controller, then walks the scene files as raw
 * JSON, and at each wave director tests its arrival states against those graphs. The checker and
 * its caller share one fault list, which is logged after the last file. Scenes are never
 * instantiated; only assets are loaded.
 */
#include "level/LevelValidation.h"

#include "enemies/EnemyData.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace cg {

namespace {

namespace fs = std::filesystem;

// The fault text in Director spells this name out again, so the two change together.
constexpr std::string_view kArrivalEvent = "SpawnDone";

// Takes the error_code overloads, so a missing directory gives an empty list instead of an
// exception.
std::vector<fs::path> SceneFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  // A step that fails ends the walk, and the files found before it are still checked.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  }
  // Directory order is unspecified; sorting keeps the faults in the same order from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// An enemy type whose unit plays arrivals: its template's controller graph.
struct Arrivals {
  // Both pointers are borrowed from loaded assets and used only during one ValidateLevelContent
  // call.
  const EnemyData* type;
  const AnimationGraph* graph;
};

// Holds a reference to the caller's fault list, which must outlive it. Document sets _file before
// descending, because Director stamps each fault with it.
class SceneCheck {
 public:
  SceneCheck(std::vector<Arrivals> units, std::vector<ContentError>& errors) : _units(std::move(units)), _errors(errors) {}

  void Document(const fs::path& file) {
    auto j = ReadJsonFile(file.string());
    if (!j || !j->is_object()) return;  // the library reports unreadable scenes
    auto nodes = j->find("nodes");
    if (nodes == j->end() || !nodes->is_array()) return;
    _file = file.string();
    for (size_t i = 0; i < nodes->size(); ++i) Node((*nodes)[i], "/nodes/" + std::to_string(i));
  }

 private:
  // Recurses through the children and builds the JSON pointer on the way: the second component of
  // the first child of root node 3 is "/nodes/3/children/0/components/1". Parts of the wrong shape
  // are passed over.
  void Node(const Json& n, const std::string& at) {
    if (!n.is_object()) return;
    if (auto comps = n.find("components"); comps != n.end() && comps->is_array()) {
      for (size_t i = 0; i < comps->size(); ++i) {
        const Json& c = (*comps)[i];
        if (c.is_object() && c.value("type", std::string()) == "AILevelController")
          Director(c, at + "/components/" + std::to_string(i));
      }
    }
    if (auto children = n.find("children"); children != n.end() && children->is_array())
      for (size_t i = 0; i < children->size(); ++i) Node((*children)[i], at + "/children/" + std::to_string(i));
  }

  void Director(const Json& c, const std::string& at) {
    auto names = c.find("spawnAnimation");
    // A missing, mistyped or empty list gives one fault for the whole field, as there is no entry
    // to point at.
    if (names == c.end() || !names->is_array() || names->empty()) {
      _errors.push_back({_file, at + "/spawnAnimation",
                         "the wave director needs at least one arrival state to play on the enemies it brings in"});
      return;
    }
    // Remembers the graph and state pairs already looked at, so enemy types sharing a graph give
    // one fault, naming the first type. Three types on two graphs with two distinct states make
    // four checks, not six. The set is local, so another director with the same mistake is still
    // reported.
    std::set<std::pair<const AnimationGraph*, std::string>> reported;
    for (size_t i = 0; i < names->size(); ++i) {
      if (!(*names)[i].is_string()) continue;  // the reader reports the wrong kind of value
      const std::string state = (*names)[i].get<std::string>();
      const std::string pointer = at + "/spawnAnimation/" + std::to_string(i);
      for (const Arrivals& u : _units) {
        if (!reported.insert({u.graph, state}).second) continue;
        const int index = u.graph->FindState(state);
        if (index < 0) {
          _errors.push_back({_file, pointer,
                             "enemy type '" + u.type->Name() + "' cannot play '" + state + "': graph '" +
                                 u.graph->Name() + "' has no such state"});
          continue;
        }
        const AnimationClip* clip = u.graph->states[static_cast<size_t>(index)].clip.Get();
        // A state without a clip counts as raising no event.
        const bool signals = clip && std::any_of(clip->events.begin(), clip->events.end(), [](const AnimationEvent& e) {
                               return e.function == kArrivalEvent;
                             });
        if (!signals)
          _errors.push_back({_file, pointer,
                             "state '" + state + "' of graph '" + u.graph->Name() + "' (enemy type '" +
                                 u.type->Name() + "') raises no \"SpawnDone\" event, so a unit arriving with it "
                                 "would never fire; add the event at the end of its clip"});
      }
    }
  }

  std::vector<Arrivals> _units;
  std::vector<ContentError>& _errors;
  std::string _file;
};

}  // namespace

std::vector<ContentError> ValidateLevelContent(ContentLibrary& content) {
  std::vector<Arrivals> units;
  for (const std::string& name : content.AssetNames()) {
    const auto* type = dynamic_cast<const EnemyData*>(content.GetAsset(name));
    // Null passes down this chain: an asset of another kind, a type without a template, or a
    // template root without a controller or graph is left out of the check.
    const cg::Node* root = type ? type->enemyPrefab.Get() : nullptr;
    const auto* anim = root ? root->GetComponent<AnimationController>() : nullptr;
    if (anim && anim->graph) units.push_back({type, anim->graph.Get()});
  }
  std::vector<ContentError> errors;
  SceneCheck check(std::move(units), errors);
  for (const auto& file : SceneFiles(content.Directory() / "scenes")) check.Document(file);
  for (const auto& e : errors) Log::Error(e.Message());
  return errors;
}

}  // namespace cg
