#pragma once
// The content folder of a run: templates, scenes and data assets, read from JSON documents.
//
//   project.json                 {"layers": ["PlaneOuterLayer", ...], "tags": ["Enemy", ...]}
//                                Layers are defined in the runtime's layer table in this order
//                                (after the built-in "Default" = 0 and "UI" = 5); a node may only
//                                use a listed layer or tag ("Untagged" always exists). Optional.
//   templates/**/<Name>.json     one node tree, kept detached and inactive (a prefab)
//   scenes/**/<Name>.json        {"nodes": [node tree, ...]}
//   assets/**/<Name>.json        {"type": "WeaponData", ...settings}; the file stem is the name
//
// A node tree:
//   {"name": "Enemy", "tag": "Enemy", "layer": "Default", "active": true,
//    "position": [0, 0, 0], "rotation": [x, y, z] (Euler degrees), "scale": [1, 1, 1] or 2,
//    "components": [{"type": "Gun", "enabled": true, "speed": 30, "target": "Enemy/Body"}],
//    "children": [node tree, ...]}
// A node may instead take its whole tree from a template: {"name": "Hud", "include": "HudWindow",
// "active": false}. The template's root becomes this node, renamed, and the other node keys
// (tag, layer, active, transform) override the template's; components and children stay in the
// template. Paths inside the template start at its own root name; the including document reaches
// into it through the name it gives ("Canvas/Hud/HealthBar").
// Every key but "name" is optional. A component entry names a registered type; its other keys are
// the type's reflected settings. Node and component references are paths from the document's root
// name ("Enemy/Body/Turret"; in a scene the first segment picks the root); a component reference
// names the node and the setting's type picks the component. Data assets and templates are
// referred to by name. null or "" means no reference.
//
// Loading is all or nothing: a document with any fault (unknown key, type or setting, a wrong
// kind of value, a value outside its range, a missing required setting, a path, asset or template
// that does not resolve) builds nothing; each fault is logged as "FILE: JSON-POINTER: REASON" and
// kept in Errors(). The program runs ValidateAll at start-up and exits with status 2 on any fault.
//
// A tree is built detached in two passes: nodes, components and plain settings first, then the
// references (so a reference may point forward). Components are not awake while detached; a scene's
// roots are attached one after the other, so components get Awake and OnEnable in document order.
#include "platform/content/ContentError.h"
#include "platform/content/Reflect.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace cg {

class Runtime;
class Scene;

class ContentLibrary final : public ContentResolver {
 public:
  // Indexes `directory` (file names only; documents are read on first use) and reads
  // project.json. Becomes the runtime's scene source and Runtime::Content(). Must not outlive
  // the runtime.
  ContentLibrary(Runtime& runtime, std::filesystem::path directory);
  // Takes down what may point into this library's assets (the nodes of every scene, the pooled
  // objects) when any asset was loaded, then its templates and assets; so a runtime declared
  // before the library may live on after it.
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  const std::filesystem::path& Directory() const { return _directory; }
  bool HasTemplate(std::string_view name) const { return _templates.count(name) > 0; }
  bool HasAsset(std::string_view name) const { return _assets.count(name) > 0; }
  bool HasScene(std::string_view name) const { return _scenes.count(name) > 0; }
  std::vector<std::string> TemplateNames() const;
  std::vector<std::string> AssetNames() const;
  std::vector<std::string> SceneNames() const;

  // The root of a template, loaded on first use: detached and inactive, owned by the library.
  // Clone it (Instantiate, ObjectPool::Spawn); never attach or change it. Null, with the reason
  // logged, when there is no such template or it is bad.
  Node* GetTemplate(std::string_view name);
  // A data asset, loaded on first use; owned by the library. Null, logged, when missing or bad.
  Asset* GetAsset(std::string_view name);
  // As GetAsset; also null (logged) when the asset is not a T.
  template <class T>
  T* GetAsset(std::string_view name);

  // The runtime's scene source: fills `scene` from scenes/<name>.json. False when there is no
  // such document or it is bad (nothing is attached then).
  bool BuildScene(const std::string& name, Scene& scene);

  // Loads every template and asset (kept, as on first use) and reads every scene into a scratch
  // tree that is destroyed unattached. Returns every fault found since the library was made.
  std::vector<ContentError> ValidateAll();
  const std::vector<ContentError>& Errors() const { return _errors; }

  Asset* ResolveAsset(std::string_view name, std::string& why) override;
  Node* ResolveTemplate(std::string_view name, std::string& why) override;

 private:
  enum class State { Unloaded, Loading, Loaded, Failed };
  struct TemplateEntry {
    std::filesystem::path file;
    Handle<Node> root;
    State state = State::Unloaded;
  };
  struct AssetEntry {
    std::filesystem::path file;
    std::unique_ptr<Asset> asset;  // kept even when bad: a document read before may point at it
    State state = State::Unloaded;
  };
  struct SceneEntry {
    std::filesystem::path file;
  };

  void Index();
  void ReadProject();
  void Fault(const std::filesystem::path& file, std::string path, std::string reason);
  void FlushLog();
  void WrongAssetType(std::string_view name, const Asset& asset, const std::type_info& wanted) const;
  std::string FileLabel(const std::filesystem::path& file) const { return file.string(); }
  Node* LoadTemplate(TemplateEntry& e);
  Asset* LoadAsset(const std::string& name, AssetEntry& e);
  // Reads a scene document into detached roots; empty on any fault (and nothing is left behind).
  bool ReadScene(const SceneEntry& e, std::vector<Node*>& roots);
  // `publish`, when given, receives the node as soon as it is made (before its subtree is read).
  Node* ReadNode(const Json& j, ReadContext& ctx, Node* parent, Handle<Node>* publish = nullptr);
  // The tree of template `value` read in place (an "include" key); null, with the fault in ctx.
  Node* ReadIncluded(const Json& value, ReadContext& ctx, Node* parent, Handle<Node>* publish);
  // A template's or scene's document, parsed once: start-up validates every document and then
  // builds the first scenes, and a scene includes the same windows again, so the same files would
  // otherwise be read and parsed several times. Null with `why` when the file cannot be read.
  std::shared_ptr<const Json> ParseDocument(const std::filesystem::path& file, std::string& why);

  Runtime& _runtime;
  std::filesystem::path _directory;
  std::map<std::string, TemplateEntry, std::less<>> _templates;
  std::map<std::string, AssetEntry, std::less<>> _assets;
  std::map<std::string, SceneEntry, std::less<>> _scenes;
  std::set<std::string, std::less<>> _tags;
  std::vector<ContentError> _errors;
  std::vector<std::string> _including;  // templates being included, innermost last
  size_t _logged = 0;
  bool _anyAssetLoaded = false;
  std::map<std::string, std::shared_ptr<const Json>, std::less<>> _documents;  // see ParseDocument
};

template <class T>
T* ContentLibrary::GetAsset(std::string_view name) {
  Asset* a = GetAsset(name);
  if (!a) return nullptr;
  T* t = dynamic_cast<T*>(a);
  if (!t) WrongAssetType(name, *a, typeid(T));
  return t;
}

}  // namespace cg
