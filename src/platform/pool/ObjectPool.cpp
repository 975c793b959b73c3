/*
 * Lends out clones of template nodes and takes them back for reuse. A spawn looks up the
 * template's pool, pops a waiting clone or makes a new one, places it while it is inactive and
 * activates it last; a despawn deactivates first and then parks the clone under the holder. Nodes
 * are kept as ids and resolved at each use, so a clone destroyed elsewhere is noticed instead of
 * leaving a dangling pointer. The member table stores pool indices, so a pool's slot is emptied
 * and reused but never erased while members may refer to the others.
 */
#include "platform/pool/ObjectPool.h"

#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace cg {

ObjectPool::ObjectPool(Runtime& runtime) : _runtime(runtime) {}

ObjectPool::~ObjectPool() { Clear(); }

// A node whose destruction has begun counts as gone, so callers never hand out or reparent a dying
// one.
Node* ObjectPool::Resolve(ObjectId id) const {
  auto* n = static_cast<Node*>(_runtime.Objects().Resolve(id));
  return (n && !n->IsDestroying()) ? n : nullptr;
}

Node* ObjectPool::Holder() {
  // The holder is made on first need, and made again if the previous one has been destroyed.
  if (Node* h = Resolve(_holder)) return h;
  // Outside every scene: scene loads leave it alone and nothing under it is ever active.
  Node* h = _runtime.CreateDetachedNode("ObjectPool");
  h->SetActive(false);
  _holder = h->Id();
  return h;
}

const ObjectPool::Pool* ObjectPool::FindPool(const Node* templateRoot) const {
  if (!templateRoot) return nullptr;
  auto it = _poolByTemplate.find(templateRoot->Id().generation);
  return it == _poolByTemplate.end() ? nullptr : &_pools[it->second];
}

void ObjectPool::DropOrphanedPools() {
  // A scene reload brings its templates back as new nodes with new pools; the old pools' waiting
  // clones could never be spawned again and would pile up under the holder for the whole run.
  for (uint32_t i = 0; i < _pools.size(); ++i) {
    Pool& p = _pools[i];
    // A generation of 0 marks a slot that is already free.
    if (p.templateId.generation == 0 || Resolve(p.templateId)) continue;
    _poolByTemplate.erase(p.templateId.generation);
    for (ObjectId id : p.waiting)
      if (Node* n = Resolve(id)) _runtime.Destroy(n);
    p.waiting.clear();
    // Frees the slot for PoolFor. Erasing the element instead would shift the later pools and
    // break the indices kept in _members and _poolByTemplate.
    p.templateId = {};
    // Clones of it still out in a scene become ordinary nodes: a despawn destroys them.
    std::erase_if(_members, [&](const auto& kv) { return kv.second.pool == i; });
  }
}

uint32_t ObjectPool::PoolFor(const Node* templateRoot) {
  auto it = _poolByTemplate.find(templateRoot->Id().generation);
  if (it != _poolByTemplate.end()) return it->second;
  // Orphans are looked for only when a template has no pool yet, so the usual spawn costs one hash
  // lookup here.
  DropOrphanedPools();
  // Takes a freed slot before growing the list: with slots 0 to 2 and slot 1 free, the new
  // template gets index 1.
  for (uint32_t i = 0; i < _pools.size(); ++i) {
    if (_pools[i].templateId.generation != 0) continue;
    _pools[i].templateId = templateRoot->Id();
    _poolByTemplate.emplace(templateRoot->Id().generation, i);
    return i;
  }
  const auto index = static_cast<uint32_t>(_pools.size());
  _pools.push_back({templateRoot->Id(), {}});
  _poolByTemplate.emplace(templateRoot->Id().generation, index);
  return index;
}

Node* ObjectPool::MakeClone(uint32_t pool, Node* templateRoot) {
  Node* c = InstantiateDetached(templateRoot);
  if (!c) return nullptr;
  c->SetActive(false);  // still detached: no component hears of it
  // Clones destroyed out in a scene leave their entries behind, so the table is swept before it
  // grows past the threshold.
  if (_members.size() >= _sweepAt) Sweep();
  _members[c->Id().generation] = {c->Id(), pool, false};
  return c;
}

void ObjectPool::Sweep() {
  std::erase_if(_members, [&](const auto& kv) { return Resolve(kv.second.id) == nullptr; });
  for (Pool& p : _pools) {
    std::erase_if(p.waiting, [&](ObjectId id) { return Resolve(id) == nullptr; });
  }
  // Doubling the survivors keeps sweeps rare compared with insertions: 50 left alive put the next
  // sweep at 100 members, while 10 left put it at the minimum of 64.
  _sweepAt = std::max<size_t>(64, _members.size() * 2);
}

Node* ObjectPool::Spawn(Node* templateRoot, const glm::vec3& position, const glm::quat& rotation, Node* parent) {
  if (!templateRoot || templateRoot->IsDestroying()) {
    Log::Error("ObjectPool::Spawn: the template is null or being destroyed");
    return nullptr;
  }
  if (parent && parent->IsDestroying()) {
    Log::Warning("ObjectPool::Spawn: parent '" + parent->Name() + "' is being destroyed; nothing is spawned");
    return nullptr;
  }
  const uint32_t index = PoolFor(templateRoot);
  Node* n = nullptr;
  {
    auto& waiting = _pools[index].waiting;
    while (!waiting.empty() && !n) {
      const ObjectId id = waiting.back();
      waiting.pop_back();
      n = Resolve(id);
      if (!n) _members.erase(id.generation);  // destroyed while it waited: dropped quietly
    }
  }
  if (!n) {
    n = MakeClone(index, templateRoot);
    if (!n) return nullptr;
  }
  // Cleared before activation, because Despawn ignores a clone marked as waiting and OnEnable may
  // already want to give this one back.
  _members[n->Id().generation].waiting = false;

  // Put in place while still inactive, so that OnEnable sees the final parent and transform.
  n->SetParent(nullptr, false);  // out of the holder: a root outside every scene
  // A reused clone may still carry a scale set by its last user, and AttachAt is given only a
  // position and a rotation.
  n->SetLocalScale(templateRoot->LocalScale());
  if (!AttachAt(n, position, rotation, parent)) {
    // The clone could not be placed, so it returns to its pool still inactive instead of staying
    // behind as a stray root.
    n->SetParent(Holder(), false);
    _members[n->Id().generation].waiting = true;
    _pools[index].waiting.push_back(n->Id());
    return nullptr;
  }
  n->SetActive(true);
  return n;
}

void ObjectPool::Despawn(Node* node) {
  if (!node) return;
  auto it = _members.find(node->Id().generation);
  // Besides nodes that never came from a pool, this catches clones whose pool was cleared or
  // orphaned.
  if (it == _members.end()) {
    _runtime.Destroy(node);
    return;
  }
  // A second despawn must stop here: the same id pushed twice would let two spawns share one
  // clone.
  if (it->second.waiting || node->IsDestroying()) return;
  // The id is copied first because the pointer may no longer be valid once OnDisable has run.
  const ObjectId id = node->Id();
  node->SetActive(false);
  // OnDisable may have destroyed the clone or given it back already.
  it = _members.find(id.generation);
  // The entry was looked up afresh because a hook that spawns or despawns can change the table and
  // invalidate the old iterator.
  if (it == _members.end() || it->second.waiting || !Resolve(id)) return;
  node->SetParent(Holder(), false);
  it->second.waiting = true;
  _pools[it->second.pool].waiting.push_back(id);
}

void ObjectPool::Preload(Node* templateRoot, int count) {
  if (!templateRoot || templateRoot->IsDestroying()) {
    Log::Error("ObjectPool::Preload: the template is null or being destroyed");
    return;
  }
  const uint32_t index = PoolFor(templateRoot);
  size_t have = InstanceCount(templateRoot);
  Node* holder = Holder();
  // Spawned clones count too: with a count of 10, 4 out and 3 waiting, 3 are made. The signed
  // comparison makes a negative count a no-op.
  for (; static_cast<int64_t>(have) < count; ++have) {
    Node* c = MakeClone(index, templateRoot);
    if (!c) return;
    c->SetParent(holder, false);
    _members[c->Id().generation].waiting = true;
    _pools[index].waiting.push_back(c->Id());
  }
}

void ObjectPool::Clear() {
  std::vector<ObjectId> doomed;
  for (Pool& p : _pools) doomed.insert(doomed.end(), p.waiting.begin(), p.waiting.end());
  // The tables are emptied before the first node dies, so any code the destruction runs meets an
  // empty pool and not a half-cleared one.
  _pools.clear();
  _poolByTemplate.clear();
  _members.clear();
  // Each id is resolved just before use, since destroying one node may have taken another with it.
  for (ObjectId id : doomed)
    if (Node* n = Resolve(id)) _runtime.DestroyImmediate(n);
  if (Node* h = Resolve(_holder)) _runtime.DestroyImmediate(h);
  _holder = {};
}

bool ObjectPool::IsPooled(const Node* node) const {
  if (!node) return false;
  auto it = _members.find(node->Id().generation);
  return it != _members.end() && Resolve(it->second.id) != nullptr;
}

size_t ObjectPool::WaitingCount(const Node* templateRoot) const {
  const Pool* p = FindPool(templateRoot);
  if (!p) return 0;
  // Dead ids can linger in the list until a spawn or a sweep drops them, so the list's size alone
  // could be too high.
  return static_cast<size_t>(std::count_if(p->waiting.begin(), p->waiting.end(), [&](ObjectId id) { return Resolve(id) != nullptr; }));
}

size_t ObjectPool::InstanceCount(const Node* templateRoot) const {
  if (!templateRoot) return 0;
  auto pit = _poolByTemplate.find(templateRoot->Id().generation);
  if (pit == _poolByTemplate.end()) return 0;
  size_t n = 0;
  // Walks the members of all pools, so the cost grows with every clone known, not just this
  // template's.
  for (const auto& [gen, m] : _members)
    if (m.pool == pit->second && Resolve(m.id)) ++n;
  return n;
}

}  // namespace cg
