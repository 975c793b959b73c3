/*
 * Turns JSON documents into detached node trees and asset objects, with a state per template and
 * asset so that a loaded one is shared by later requests. ReadNode builds the trees of templates,
 * includes and scenes while a ReadContext counts faults; LoadTemplate and ReadScene then resolve
 * the references and destroy the tree if there was a fault. References can make one load start
 * another, so an entry is marked Loading before its document is read. Faults gather in _errors,
 * and FlushLog logs those it has not logged yet.
 */
#include "platform/content/ContentLibrary.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace cg {

namespace fs = std::filesystem;

namespace {

// The keys ReadNode accepts; it reports others as unknown. A new node key must be added here as
// well as handled there, and the array's size raised with it.
constexpr std::array<std::string_view, 10> kNodeKeys = {"name",     "tag",   "layer",      "active",   "position",
                                                        "rotation", "scale", "components", "children", "include"};

std::string NodeKeyList() {
  std::string s;
  for (auto k : kNodeKeys) s += (s.empty() ? "" : ", ") + std::string(k);
  return s;
}

// Every "*.json" below dir, sorted so that indexing (and duplicate reports) do not depend on the
// order the file system lists them in.
std::vector<fs::path> JsonFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  // The error_code overloads keep a missing or unreadable folder from throwing. A folder that is
  // not there gives an empty list, so a content directory may lack templates, scenes or assets.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<Json> ParseFile(const fs::path& file, std::string& why) {
  std::string reason;
  auto j = ReadJsonFile(file.string(), &reason);
  if (!j) {
    // ReadJsonFile puts the file name first; the error line names it already.
    const std::string prefix = file.string() + ": ";
    // rfind with position 0 tests whether the text starts with the prefix: "a.json: bad comma"
    // becomes "bad comma", and a reason without the prefix is passed on whole.
    why = reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
  }
  return j;
}

}  // namespace

// The cache key is the path as text. Callers share the parsed document through the pointer and
// must keep it while they hold references into it, as ReadNode and ReadIncluded do with strings
// inside the JSON.
std::shared_ptr<const Json> ContentLibrary::ParseDocument(const fs::path& file, std::string& why) {
  const std::string key = file.string();
  if (auto it = _documents.find(key); it != _documents.end()) return it->second;
  auto j = ParseFile(file, why);
  if (!j) return nullptr;  // not kept: a fault is reported where it is met, every time
  auto doc = std::make_shared<const Json>(std::move(*j));
  _documents.emplace(key, doc);
  return doc;
}

// ---- construction ---------------------------------------------------------------------------------

ContentLibrary::ContentLibrary(Runtime& runtime, fs::path directory)
    : _runtime(runtime), _directory(std::move(directory)) {
  // Added before project.json is read, so the tag exists even when that file is missing or faulty.
  _tags.insert("Untagged");
  std::error_code ec;
  if (!fs::is_directory(_directory, ec)) {
    Fault(_directory, "", "the content folder does not exist (give the right one with --content)");
  }
  ReadProject();
  Index();
  FlushLog();
  _runtime.SetContent(this);
  // The callback captures this, which is why the destructor has to take it out of the runtime
  // again.
  _runtime.SetSceneSource([this](const std::string& name, Scene& scene) { return BuildScene(name, scene); });
}

ContentLibrary::~ContentLibrary() {
  // Another library may have registered itself with the runtime since; its registration must then
  // stay.
  if (_runtime.Content() == this) {
    _runtime.SetContent(nullptr);
    _runtime.SetSceneSource(nullptr);
  }
  if (_anyAssetLoaded) {
    // The asset objects are freed with the _assets member, after this body has run. Nodes and
    // pooled objects that may point at them therefore have to go first. The root list is read
    // afresh each round because destroying a node changes it.
    for (size_t i = 0; i < _runtime.SceneCount(); ++i) {
      Scene* s = _runtime.SceneAt(i);
      while (!s->Roots().empty()) _runtime.DestroyImmediate(s->Roots().back());
    }
    _runtime.Pool().Clear();
  }
  for (auto& [name, e] : _templates)
    if (Node* root = e.root.Get()) _runtime.DestroyImmediate(root);
}

void ContentLibrary::Fault(const fs::path& file, std::string path, std::string reason) {
  _errors.push_back({FileLabel(file), std::move(path), std::move(reason)});
}

void ContentLibrary::FlushLog() {
  // _logged counts the faults already written, so calling this from nested loads prints each one
  // once: with 5 faults and _logged at 3, entries 3 and 4 are written and _logged becomes 5.
  for (; _logged < _errors.size(); ++_logged) Log::Error(_errors[_logged].Message());
}

void ContentLibrary::ReadProject() {
  const fs::path file = _directory / "project.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  std::string why;
  auto j = ParseFile(file, why);
  if (!j) return Fault(file, "", why);
  if (!j->is_object()) return Fault(file, "", "expected an object with \"layers\" and \"tags\"");
  // A bad key or entry is reported and skipped while the rest is still taken, so one run can show
  // several faults and the good names stay usable.
  for (auto it = j->begin(); it != j->end(); ++it) {
    const std::string& key = it.key();
    if (key != "layers" && key != "tags") {
      Fault(file, "/" + key, "unknown key '" + key + "' (project.json has \"layers\" and \"tags\")");
      continue;
    }
    if (!it->is_array()) {
      Fault(file, "/" + key, "expected a list of names");
      continue;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& v = (*it)[i];
      // Builds the JSON pointer of the entry with its zero-based index: the third tag is
      // "/tags/2".
      const std::string where = "/" + key + "/" + std::to_string(i);
      if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
        Fault(file, where, "expected a name");
        continue;
      }
      const std::string& name = v.get_ref<const std::string&>();
      if (key == "tags") {
        _tags.insert(name);
      } else if (_runtime.Layers().Define(name) < 0) {
        Fault(file, where, "no free layer left for '" + name + "' (there are 32)");
      }
    }
  }
}

void ContentLibrary::Index() {
  auto add = [&](auto& map, const char* kind, const fs::path& file) {
    const std::string name = file.stem().string();
    // try_emplace leaves an existing entry alone, so the first file in sorted order keeps the
    // name: of templates/a/Enemy.json and templates/b/Enemy.json the first is used and the second
    // is reported. The three maps are separate, so a template and an asset may share a name.
    auto [it, inserted] = map.try_emplace(name);
    if (!inserted) {
      Fault(file, "", std::string("another ") + kind + " is also named '" + name + "' (" + it->second.file.string() +
                          "); names are file stems and must be unique");
      return;
    }
    it->second.file = file;
  };
  for (const auto& f : JsonFiles(_directory / "templates")) add(_templates, "template", f);
  for (const auto& f : JsonFiles(_directory / "scenes")) add(_scenes, "scene", f);
  for (const auto& f : JsonFiles(_directory / "assets")) add(_assets, "asset", f);
}

std::vector<std::string> ContentLibrary::TemplateNames() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : _templates) out.push_back(n);
  return out;
}

std::vector<std::string> ContentLibrary::AssetNames() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : _assets) out.push_back(n);
  return out;
}

std::vector<std::string> ContentLibrary::SceneNames() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : _scenes) out.push_back(n);
  return out;
}

// ---- node trees -----------------------------------------------------------------------------------

Node* ContentLibrary::ReadNode(const Json& j, ReadContext& ctx, Node* parent, Handle<Node>* publish) {
  if (!j.is_object()) {
    ctx.Error("expected a node object {\"name\": ...}, got " + detail::Describe(j));
    return nullptr;
  }
  std::string name;
  if (auto it = j.find("name"); it == j.end()) {
    // The guard adds a segment to the path that ctx reports and takes it off at the end of its
    // scope. It looks unused but must be a named variable that lives as long as the reads and
    // errors it covers.
    auto s = ctx.Key("name");
    ctx.Error("missing the node's name");
  } else if (!it->is_string()) {
    auto s = ctx.Key("name");
    ctx.Error("expected a string, got " + detail::Describe(*it));
  } else {
    name = it->get<std::string>();
  }
  const auto include = j.find("include");
  Node* n = nullptr;
  if (include != j.end()) {
    auto s = ctx.Key("include");
    // The include is read before the other keys, so that tag, layer, active and transform below
    // are applied over the template's own values.
    n = ReadIncluded(*include, ctx, parent, publish);
  }
  if (n) {
    // The rename comes after ReadIncluded has resolved the template's references, which are
    // written with the template's own root name. Renaming earlier would break such paths.
    n->SetName(name);
  } else {
    // Also reached when the include failed. The plain node stands in so that the remaining keys
    // can still be checked; the fault in ctx already dooms the document.
    n = _runtime.CreateDetachedNode(name);
    if (parent) n->SetParent(parent, false);
    // Must happen before components and children are read, since their settings may lead back to
    // the template that is being loaded. With an include, ReadIncluded passes publish down and the
    // inner call fills it.
    if (publish) *publish = n;
  }
  if (include != j.end()) {
    for (const char* key : {"components", "children"}) {
      if (j.contains(key)) {
        auto s = ctx.Key(key);
        ctx.Error(std::string("an included node takes its ") + key + " from its template; add them there");
      }
    }
  }

  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(kNodeKeys.begin(), kNodeKeys.end(), it.key()) == kNodeKeys.end()) {
      auto s = ctx.Key(it.key());
      ctx.Error("unknown key '" + it.key() + "' of a node (one of: " + NodeKeyList() + ")");
    }
  }
  if (auto it = j.find("tag"); it != j.end()) {
    auto s = ctx.Key("tag");
    if (!it->is_string()) {
      ctx.Error("expected a tag name, got " + detail::Describe(*it));
    } else if (!_tags.count(it->get_ref<const std::string&>())) {
      ctx.Error("unknown tag '" + it->get<std::string>() + "'; list it under \"tags\" in project.json");
    } else {
      n->SetTag(it->get<std::string>());
    }
  }
  if (auto it = j.find("layer"); it != j.end()) {
    auto s = ctx.Key("layer");
    // The lookup is made just for strings, as get_ref would throw on another type; -1 keeps layer
    // defined until the type check below reports the fault.
    const int layer = it->is_string() ? _runtime.Layers().NameToLayer(it->get_ref<const std::string&>()) : -1;
    if (!it->is_string()) {
      ctx.Error("expected a layer name, got " + detail::Describe(*it));
    } else if (layer < 0) {
      ctx.Error("unknown layer '" + it->get<std::string>() + "'; list it under \"layers\" in project.json");
    } else {
      n->SetLayer(layer);
    }
  }
  if (auto it = j.find("active"); it != j.end()) {
    auto s = ctx.Key("active");
    bool active = true;
    Codec<bool>::Read(active, *it, ctx);
    n->SetActive(active);
  }
  if (auto it = j.find("position"); it != j.end()) {
    auto s = ctx.Key("position");
    glm::vec3 p(0.f);
    Codec<glm::vec3>::Read(p, *it, ctx);
    n->SetLocalPosition(p);
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    auto s = ctx.Key("rotation");
    // glm's constructor takes w first, so this is the identity rotation.
    glm::quat q(1.f, 0.f, 0.f, 0.f);
    Codec<glm::quat>::Read(q, *it, ctx);
    n->SetLocalRotation(q);
  }
  if (auto it = j.find("scale"); it != j.end()) {
    auto s = ctx.Key("scale");
    glm::vec3 sc(1.f);
    // A single number scales evenly: 2 becomes (2, 2, 2). Anything else goes through the vector
    // codec, which reports a wrong kind of value.
    if (it->is_number()) {
      sc = glm::vec3(it->get<float>());
    } else {
      Codec<glm::vec3>::Read(sc, *it, ctx);
    }
    n->SetLocalScale(sc);
  }
  // Components before children whatever the key order: creation order is document order.
  if (auto it = j.find("components"); it != j.end()) {
    auto s = ctx.Key("components");
    if (!it->is_array()) {
      ctx.Error("expected a list of components, got " + detail::Describe(*it));
    } else {
      const TypeRegistry& types = _runtime.Types();
      // A bad entry is skipped with a fault while later ones are still read. The index guard gives
      // each fault its place, such as "/components/1/type" for the second entry.
      for (size_t i = 0; i < it->size(); ++i) {
        auto si = ctx.Index(i);
        const Json& cj = (*it)[i];
        if (!cj.is_object()) {
          ctx.Error("expected a component object {\"type\": ...}, got " + detail::Describe(cj));
          continue;
        }
        auto ti = cj.find("type");
        if (ti == cj.end() || !ti->is_string()) {
          auto st = ctx.Key("type");
          ctx.Error(ti == cj.end() ? "missing the component's type" : "expected a type name, got " + detail::Describe(*ti));
          continue;
        }
        const ComponentType* type = types.FindComponent(ti->get_ref<const std::string&>());
        if (!type) {
          auto st = ctx.Key("type");
          ctx.Error("unknown component type '" + ti->get<std::string>() + "' (is it registered?)");
          continue;
        }
        // The component is made on the node first, then its settings are read into it.
        // type->object(c) gives the address that the reflected type info works on, which need not
        // be the Component pointer itself.
        Component* c = type->create(*n);
        if (auto ei = cj.find("enabled"); ei != cj.end()) {
          auto se = ctx.Key("enabled");
          bool enabled = true;
          Codec<bool>::Read(enabled, *ei, ctx);
          c->SetEnabled(enabled);
        }
        type->info->ReadObject(type->object(c), cj, ctx, type->name, TypeRegistry::kReservedComponentKeys);
      }
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    auto s = ctx.Key("children");
    if (!it->is_array()) {
      ctx.Error("expected a list of nodes, got " + detail::Describe(*it));
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        auto si = ctx.Index(i);
        // The result is not needed: the child is attached through the parent argument, and a null
        // one has left its fault in ctx.
        ReadNode((*it)[i], ctx, n);
      }
    }
  }
  return n;
}

Node* ContentLibrary::ReadIncluded(const Json& value, ReadContext& ctx, Node* parent, Handle<Node>* publish) {
  if (!value.is_string()) {
    ctx.Error("expected a template name, got " + detail::Describe(value));
    return nullptr;
  }
  const std::string& name = value.get_ref<const std::string&>();
  auto it = _templates.find(name);
  if (it == _templates.end()) {
    ctx.Error("no template named '" + name + "' (templates/" + name + ".json)");
    return nullptr;
  }
  // The list holds included names, not the document that started the load. If A includes B and B
  // includes A, loading A pushes B, then A, and stops when B is met again. Without this check the
  // recursion would not end.
  if (std::find(_including.begin(), _including.end(), name) != _including.end()) {
    ctx.Error("template '" + name + "' includes itself");
    return nullptr;
  }
  std::string why;
  auto tj = ParseDocument(it->second.file, why);
  if (!tj) {
    // The read fault is filed under the template's own file, and a second one under the including
    // document so that it fails too.
    Fault(it->second.file, "", why);
    ctx.Error("included template '" + name + "' could not be read (see its error)");
    return nullptr;
  }
  // The included tree is its own document: its paths start at its own root and its faults name
  // its own file. It is read into the including tree, so it is a part of it, not a clone.
  _including.push_back(name);
  ReadContext sub(_runtime.Types(), this, FileLabel(it->second.file), _errors, true);
  Node* root = ReadNode(*tj, sub, parent, publish);
  if (root) {
    Node* roots[] = {root};
    // Resolved against this root alone, while it still has the template's name. The including
    // document resolves its own references later, over the whole tree.
    sub.ResolveDeferred(roots);
  }
  _including.pop_back();
  if (sub.ErrorCount() > 0) ctx.Error("included template '" + name + "' has faults (reported for its file)");
  // The tree is returned even when it has faults. It already hangs in the including tree, or is
  // that tree's root, and goes when the outer loader destroys it.
  return root;
}

// ---- templates ------------------------------------------------------------------------------------

Node* ContentLibrary::GetTemplate(std::string_view name) {
  std::string why;
  // ResolveTemplate hands the reason back instead of logging it, so that a caller reading a
  // document can attach it to the setting at fault. This direct lookup has no such place and logs
  // it.
  Node* root = ResolveTemplate(name, why);
  if (!root && !why.empty()) Log::Error(why);
  return root;
}

Node* ContentLibrary::ResolveTemplate(std::string_view name, std::string& why) {
  auto it = _templates.find(name);
  if (it == _templates.end()) {
    why = "no template named '" + std::string(name) + "' (templates/" + std::string(name) + ".json)";
    return nullptr;
  }
  Node* root = LoadTemplate(it->second);
  if (!root) why = "template '" + std::string(name) + "' could not be loaded (see its errors)";
  return root;
}

Node* ContentLibrary::LoadTemplate(TemplateEntry& e) {
  // A template still being read answers with its unfinished root, which lets references form a
  // cycle. Before that root is published the answer is null.
  if (e.state == State::Loaded || e.state == State::Loading) {
    if (Node* root = e.root.Get()) return root;
    if (e.state == State::Loading) return nullptr;
    // Someone destroyed the template; read it again rather than answer null for good.
    e.state = State::Unloaded;
  }
  // A failed template is not tried again, so its faults are not reported a second time by later
  // lookups.
  if (e.state == State::Failed) return nullptr;
  e.state = State::Loading;
  std::string why;
  auto j = ParseDocument(e.file, why);
  if (!j) {
    Fault(e.file, "", why);
    e.state = State::Failed;
    FlushLog();
    return nullptr;
  }
  ReadContext ctx(_runtime.Types(), this, FileLabel(e.file), _errors, true);
  // The root is published as soon as it exists: an asset read while this tree is read may name
  // this template (an enemy's data naming the enemy's template) and must find it.
  Node* root = ReadNode(*j, ctx, nullptr, &e.root);
  if (root) {
    Node* const roots[] = {root};
    // Runs after the whole tree exists, so a reference may name a node further down the document.
    ctx.ResolveDeferred(roots);
  }
  // All or nothing: the half-built tree is destroyed and the handle that was published early is
  // cleared, so later lookups get null instead of a partial template.
  if (ctx.ErrorCount() > 0 || !root) {
    if (root) _runtime.DestroyImmediate(root);
    e.root.Reset();
    e.state = State::Failed;
    FlushLog();
    return nullptr;
  }
  e.state = State::Loaded;
  FlushLog();
  return root;
}

// ---- assets ---------------------------------------------------------------------------------------

Asset* ContentLibrary::GetAsset(std::string_view name) {
  std::string why;
  Asset* a = ResolveAsset(name, why);
  if (!a && !why.empty()) Log::Error(why);
  return a;
}

Asset* ContentLibrary::ResolveAsset(std::string_view name, std::string& why) {
  auto it = _assets.find(name);
  if (it == _assets.end()) {
    why = "no asset named '" + std::string(name) + "' (assets/**/" + std::string(name) + ".json)";
    return nullptr;
  }
  // The entry reference stays valid through nested loads because std::map does not move its
  // elements, and the map is filled once, by Index.
  Asset* a = LoadAsset(it->first, it->second);
  if (!a) why = "asset '" + std::string(name) + "' could not be loaded (see its errors)";
  return a;
}

Asset* ContentLibrary::LoadAsset(const std::string& name, AssetEntry& e) {
  if (e.state == State::Loaded || e.state == State::Loading) return e.asset.get();
  if (e.state == State::Failed) return nullptr;
  e.state = State::Loading;
  std::string why;
  // Parsed without the document cache: the state check above lets an asset's file be read just
  // once, so there is nothing to reuse.
  auto j = ParseFile(e.file, why);
  // Shared exit for the faults below. It leaves e.asset in place, because an object read meanwhile
  // may already hold a pointer to it.
  auto fail = [&] {
    e.state = State::Failed;
    FlushLog();
    return nullptr;
  };
  if (!j) {
    Fault(e.file, "", why);
    return fail();
  }
  if (!j->is_object()) {
    Fault(e.file, "", "expected an object {\"type\": ..., settings}");
    return fail();
  }
  auto ti = j->find("type");
  if (ti == j->end() || !ti->is_string()) {
    Fault(e.file, "/type", ti == j->end() ? "missing the asset's type" : "expected a type name");
    return fail();
  }
  const AssetType* type = _runtime.Types().FindAsset(ti->get_ref<const std::string&>());
  if (!type) {
    Fault(e.file, "/type", "unknown asset type '" + ti->get<std::string>() + "' (is it registered?)");
    return fail();
  }
  // Owned before its settings are read: an asset that refers back to this one (a cycle) gets it.
  e.asset = type->create();
  e.asset->SetName(name);
  // Set before the settings are read, as even an asset that then fails may have been handed out.
  // The destructor uses this to decide whether scenes and pool must be emptied.
  _anyAssetLoaded = true;
  ReadContext ctx(_runtime.Types(), this, FileLabel(e.file), _errors, false);
  // "type" chose the class above and is not a setting, so ReadObject is told of it to keep it from
  // counting as an unknown key.
  static constexpr std::string_view kReserved[] = {"type"};
  type->info->ReadObject(type->object(e.asset.get()), *j, ctx, type->name, kReserved);
  // An asset has no node tree, so there are no roots to search for node paths.
  ctx.ResolveDeferred({});
  // OnLoaded runs just for assets whose settings were read without fault, so it may rely on them
  // when it checks limits across settings.
  if (ctx.ErrorCount() > 0) return fail();
  AssetLoadContext loaded(_directory);
  e.asset->OnLoaded(loaded);
  if (!loaded.Problems().empty()) {
    for (const auto& [pointer, reason] : loaded.Problems()) Fault(e.file, pointer, reason);
    return fail();
  }
  e.state = State::Loaded;
  FlushLog();
  return e.asset.get();
}

void ContentLibrary::WrongAssetType(std::string_view name, const Asset& asset, const std::type_info& wanted) const {
  // Asset has virtual functions, so typeid gives the class of the actual object, not Asset itself.
  Log::Error("asset '" + std::string(name) + "' is a " + _runtime.Types().NameOf(typeid(asset)) + ", not a " +
             _runtime.Types().NameOf(wanted));
}

// ---- scenes ---------------------------------------------------------------------------------------

bool ContentLibrary::ReadScene(const SceneEntry& e, std::vector<Node*>& roots) {
  roots.clear();
  std::string why;
  auto j = ParseDocument(e.file, why);
  if (!j) {
    Fault(e.file, "", why);
    return false;
  }
  if (!j->is_object()) {
    Fault(e.file, "", "expected an object {\"nodes\": [...]}");
    return false;
  }
  ReadContext ctx(_runtime.Types(), this, FileLabel(e.file), _errors, true);
  for (auto it = j->begin(); it != j->end(); ++it) {
    if (it.key() == "nodes") continue;
    auto s = ctx.Key(it.key());
    ctx.Error("unknown key '" + it.key() + "' of a scene (a scene has \"nodes\")");
  }
  if (auto it = j->find("nodes"); it != j->end()) {
    auto s = ctx.Key("nodes");
    if (!it->is_array()) {
      ctx.Error("expected a list of nodes, got " + detail::Describe(*it));
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        auto si = ctx.Index(i);
        // A null root is left out of the list, but its fault is in ctx, so the scene still fails
        // below.
        if (Node* n = ReadNode((*it)[i], ctx, nullptr)) roots.push_back(n);
      }
    }
  }
  // The roots are resolved together, so a node under one root can refer to a node under another,
  // whichever comes first in the file.
  ctx.ResolveDeferred(roots);
  if (ctx.ErrorCount() > 0) {
    for (Node* r : roots) _runtime.DestroyImmediate(r);
    roots.clear();
    return false;
  }
  return true;
}

bool ContentLibrary::BuildScene(const std::string& name, Scene& scene) {
  auto it = _scenes.find(name);
  if (it == _scenes.end()) {
    Log::Error("no scene named '" + name + "' (scenes/" + name + ".json in " + _directory.string() + ")");
    return false;
  }
  std::vector<Node*> roots;
  const bool ok = ReadScene(it->second, roots);
  FlushLog();
  if (!ok) return false;
  // By id: a component woken by an earlier root may destroy a later one.
  std::vector<ObjectId> ids;
  // The ids are collected before the first AddRoot, which can run game code. Resolve then tells
  // whether a root still exists without touching a pointer that may have gone stale.
  for (Node* r : roots) ids.push_back(r->Id());
  for (ObjectId id : ids) {
    auto* r = static_cast<Node*>(_runtime.Objects().Resolve(id));
    if (r && !r->IsDestroying()) scene.AddRoot(r);
  }
  return true;
}

// ---- validation -----------------------------------------------------------------------------------

std::vector<ContentError> ContentLibrary::ValidateAll() {
  // Templates and assets already loaded through a reference return at once, so the order of these
  // loops does not cause double work.
  for (auto& [name, e] : _templates) LoadTemplate(e);
  for (auto& [name, e] : _assets) LoadAsset(name, e);
  std::vector<Node*> roots;
  for (auto& [name, e] : _scenes) {
    if (ReadScene(e, roots)) {
      // The scratch roots were never attached to a scene and nothing else owns them, so they are
      // destroyed here. ReadScene has already done so when it fails.
      for (Node* r : roots) _runtime.DestroyImmediate(r);
    }
  }
  FlushLog();
  return _errors;
}

}  // namespace cg
