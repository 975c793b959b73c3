/*
 * Copies a node tree in two passes and then places the copy. The first pass creates nodes and
 * components and records which source id belongs to which copy; the second redirects references
 * inside the tree, which needs the finished record because a reference may point at something
 * copied later. The clone stays detached meanwhile, so its settings and pose are in place before
 * Attach puts it under a parent or into a scene. When attaching fails, both Instantiate overloads
 * destroy the clone and return null.
 */
#include "platform/content/Instantiate.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace cg {

namespace {

class Cloner final : public RefRemapper {
 public:
  explicit Cloner(Runtime& rt) : _rt(rt), _types(rt.Types()) {}

  Node* Clone(const Node& source) {
    Node* root = CloneNode(source, nullptr);
    // Counterpart searches by bisection, so the map must be sorted before the first RemapRefs.
    // Generations 12, 15, 9 become 9, 12, 15; a lookup of 13 stops at 15, does not match and gives
    // null, which leaves that reference as it was.
    std::sort(_map.begin(), _map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [type, c] : _made) type->info->RemapRefs(type->object(c), *this);
    return root;
  }

  Object* Counterpart(ObjectId source) const override {
    auto it = std::lower_bound(_map.begin(), _map.end(), source.generation,
                               [](const auto& e, uint64_t g) { return e.first < g; });
    if (it == _map.end() || it->first != source.generation) return nullptr;
    return it->second;
  }

 private:
  Node* CloneNode(const Node& s, Node* parent) {
    Node* n = _rt.CreateDetachedNode(s.Name());
    n->SetTag(s.Tag());
    n->SetLayer(s.Layer());
    n->SetActive(s.ActiveSelf());
    n->SetLocalPositionAndRotation(s.LocalPosition(), s.LocalRotation());
    n->SetLocalScale(s.LocalScale());
    if (parent) n->SetParent(parent, false);
    _map.emplace_back(s.Id().generation, n);
    for (Component* c : s.Components()) {
      if (c->IsDestroying()) continue;
      const ComponentType* type = _types.FindComponentOf(*c);
      if (!type) {
        Log::Error("Instantiate: component " + _types.NameOf(typeid(*c)) + " on '" + s.Path() +
                   "' is not registered, so the clone goes without it; register it with "
                   "TypeRegistry::RegisterComponent");
        continue;
      }
      Component* d = type->create(*n);
      d->SetEnabled(c->Enabled());
      // Copied references still point into the source tree after this; the component goes into
      // _made so that Clone can redirect them.
      type->info->CopyFields(type->object(d), type->constObject(c));
      _map.emplace_back(c->Id().generation, d);
      if (type->info->HasRefs()) _made.emplace_back(type, d);
    }
    for (Node* child : s.Children()) {
      // Skipping a dying child drops its whole subtree, and nothing in it gets an entry in _map.
      if (!child->IsDestroying()) CloneNode(*child, n);
    }
    return n;
  }

  Runtime& _rt;
  const TypeRegistry& _types;
  std::vector<std::pair<uint64_t, Object*>> _map;
  std::vector<std::pair<const ComponentType*, Component*>> _made;
};

// Falls back from the active scene to the first one that is not persistent, and takes scene 0 even
// if persistent when nothing else is left. Null means there are no scenes.
Scene* TargetScene(Runtime& rt) {
  if (Scene* s = rt.ActiveScene()) return s;
  for (size_t i = 0; i < rt.SceneCount(); ++i)
    if (Scene* s = rt.SceneAt(i); s && !s->IsPersistent()) return s;
  return rt.SceneCount() > 0 ? rt.SceneAt(0) : nullptr;
}

}  // namespace

Node* InstantiateDetached(Node* source) {
  if (!source || source->IsDestroying()) {
    Log::Error("Instantiate: the source node is null or being destroyed");
    return nullptr;
  }
  Cloner cloner(source->GetRuntime());
  return cloner.Clone(*source);
}

namespace {
bool Attach(Node* root, Node* parent) {
  if (!root || !root->IsDetached() || root->Parent()) {
    Log::Error("Instantiate: the node is not the root of a detached tree");
    return false;
  }
  if (parent) {
    if (parent->IsDestroying()) {
      Log::Warning("Instantiate: parent '" + parent->Name() + "' is being destroyed; nothing is created");
      return false;
    }
    root->SetParent(parent, false);
    return root->Parent() == parent;
  }
  Scene* scene = TargetScene(root->GetRuntime());
  if (!scene) {
    Log::Error("Instantiate: there is no scene to put the clone in");
    return false;
  }
  scene->AddRoot(root);
  return true;
}
}  // namespace

bool AttachAt(Node* root, const glm::vec3& position, const glm::quat& rotation, Node* parent) {
  if (root && parent && !parent->IsDestroying()) {
    // The inverse matrix undoes the parent's scale too: under an unrotated parent at x = 10 with
    // scale 2, world x = 14 becomes local x = (14 - 10) / 2 = 2.
    const glm::vec3 local = glm::vec3(glm::inverse(parent->LocalToWorld()) * glm::vec4(position, 1.f));
    root->SetLocalPositionAndRotation(local, glm::inverse(parent->Rotation()) * rotation);
  } else if (root) {
    root->SetLocalPositionAndRotation(position, rotation);
  }
  return Attach(root, parent);
}

Node* Instantiate(Node* source, Node* parent) {
  Node* clone = InstantiateDetached(source);
  if (!clone) return nullptr;
  if (!Attach(clone, parent)) {
    clone->GetRuntime().DestroyImmediate(clone);
    return nullptr;
  }
  return clone;
}

Node* Instantiate(Node* source, const glm::vec3& position, const glm::quat& rotation, Node* parent) {
  Node* clone = InstantiateDetached(source);
  if (!clone) return nullptr;
  if (!AttachAt(clone, position, rotation, parent)) {
    clone->GetRuntime().DestroyImmediate(clone);
    return nullptr;
  }
  return clone;
}

}  // namespace cg
