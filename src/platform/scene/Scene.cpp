/*
 * Keeps a scene's ordered list of plain node pointers and moves detached trees into it. A new node
 * starts in the runtime's limbo scene, and AddRoot carries it over, so creation and attachment
 * share one path.
 */
#include "platform/scene/Scene.h"

#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <algorithm>

namespace cg {

Scene::Scene(Runtime& runtime, std::string name, bool persistent, bool limbo)
    : _runtime(&runtime), _name(std::move(name)), _persistent(persistent), _limbo(limbo) {}

Scene::~Scene() = default;

Node* Scene::CreateNode(std::string name) {
  Node* n = _runtime->CreateDetachedNode(std::move(name));
  AddRoot(n);
  return n;
}

void Scene::AddRoot(Node* n) {
  if (!n) return;
  if (n->_parent || !n->_scene || !n->_scene->_limbo) {
    Log::Error("Scene::AddRoot: node '" + n->Name() + "' is not detached; use SetParent");
    return;
  }
  // The tree leaves limbo's list first, so it is never a root of two scenes. Activity spreads
  // last, once the nodes name their new scene.
  n->_scene->RemoveRoot(n);
  InsertRoot(n, _roots.size());
  n->SetSceneRecursive(this);
  _runtime->PropagateActive(n);
}

void Scene::InsertRoot(Node* n, size_t index) {
  index = std::min(index, _roots.size());
  _roots.insert(_roots.begin() + static_cast<std::ptrdiff_t>(index), n);
}

void Scene::RemoveRoot(Node* n) {
  auto it = std::find(_roots.begin(), _roots.end(), n);
  if (it != _roots.end()) _roots.erase(it);
}

Node* Scene::FindRoot(std::string_view name) const {
  for (Node* r : _roots)
    if (r->Name() == name) return r;
  return nullptr;
}

// "A/B/C" looks up root "A" and passes "B/C" to it. With two roots named "A", only the first is
// searched.
Node* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  Node* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

}  // namespace cg
