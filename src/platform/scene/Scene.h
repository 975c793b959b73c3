#pragma once
// A loaded scene: a named list of root nodes. Scenes are made by the runtime, from a registered
// builder or from a content document, and unloaded as a whole.
#include <string>
#include <string_view>
#include <vector>

namespace cg {

class Node;
class Runtime;

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return _name; }
  const std::vector<Node*>& Roots() const { return _roots; }
  Runtime& GetRuntime() const { return *_runtime; }
  bool IsLoaded() const { return _loaded; }
  // The scene that keeps nodes alive across loads.
  bool IsPersistent() const { return _persistent; }

  // A new active root node of this scene.
  Node* CreateNode(std::string name);
  // Makes a detached tree (see Runtime::CreateDetachedNode) a root of this scene; its components
  // wake up if it is active.
  void AddRoot(Node* detachedRoot);
  Node* FindRoot(std::string_view name) const;
  // "Root/Child/Grandchild".
  Node* Find(std::string_view path) const;

 private:
  friend class Runtime;
  friend class Node;
  Scene(Runtime& runtime, std::string name, bool persistent, bool limbo = false);
  void RemoveRoot(Node* n);
  void InsertRoot(Node* n, size_t index);

  Runtime* _runtime;
  std::string _name;
  std::vector<Node*> _roots;
  bool _loaded = false;
  bool _persistent = false;
  bool _limbo = false;  // holds detached trees and templates; never active
};

}  // namespace cg
