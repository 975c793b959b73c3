#include "flow/GarbageManager.h"

#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace cg {

namespace {
bool g_warnedMissing = false;
}

void GarbageManager::Awake() {
  instance = this;
  g_warnedMissing = false;
}

void GarbageManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void GarbageManager::Add(Node* node) {
  if (!node) return;
  GarbageManager* manager = instance.Get();
  if (!manager) {
    if (!g_warnedMissing) {
      Log::Warning("GarbageManager: no GarbageManager in the scene, so '" + node->Name() +
                   "' (and what follows) will not be cleared between levels; add one to the gameplay scene");
      g_warnedMissing = true;
    }
    return;
  }
  manager->garbage.emplace_back(node);
  if (manager->garbage.size() >= manager->_compactAt) manager->Compact();
}

void GarbageManager::Compact() {
  ObjectPool& pool = GetRuntime().Pool();
  std::unordered_set<uint64_t> seen;
  seen.reserve(garbage.size());
  std::erase_if(garbage, [&pool, &seen](const Handle<Node>& h) {
    Node* n = h.Get();
    // A pooled clone that sits outside every scene is waiting in its pool: nothing to clear. A
    // clone that came out of its pool again is listed once more each time; once is enough.
    return !n || (n->IsDetached() && pool.IsPooled(n)) || !seen.insert(h.Id().generation).second;
  });
  _compactAt = std::max<size_t>(256, garbage.size() * 2);
}

void GarbageManager::ClearCollector() {
  ObjectPool& pool = GetRuntime().Pool();
  // Despawning may run OnDisable hooks that register more objects; those stay for the next reset.
  std::vector<Handle<Node>> entries;
  entries.swap(garbage);
  for (const Handle<Node>& h : entries) {
    if (Node* n = h.Get()) pool.Despawn(n);
  }
  _compactAt = 256;
}

}  // namespace cg
