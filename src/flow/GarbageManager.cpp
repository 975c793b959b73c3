#include "flow/GarbageManager.h"

#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <cstdint>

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
  // Repeated entries, found by sorting (a hash set would allocate a node per entry): every entry
  // after the first of its object is one.
  _order.clear();
  for (size_t i = 0; i < garbage.size(); ++i) _order.emplace_back(garbage[i].Id().generation, static_cast<uint32_t>(i));
  std::sort(_order.begin(), _order.end());
  _repeated.assign(garbage.size(), 0);
  for (size_t k = 1; k < _order.size(); ++k)
    if (_order[k].first == _order[k - 1].first) _repeated[_order[k].second] = 1;
  size_t index = 0;
  std::erase_if(garbage, [&](const Handle<Node>& h) {
    const bool repeated = _repeated[index++] != 0;
    Node* n = h.Get();
    // A pooled clone that sits outside every scene is waiting in its pool: nothing to clear. A
    // clone that came out of its pool again is listed once more each time; once is enough.
    return !n || (n->IsDetached() && pool.IsPooled(n)) || repeated;
  });
  _compactAt = std::max<size_t>(256, garbage.size() * 2);
  // Filling up to the next compaction, and that compaction, move nothing.
  garbage.reserve(_compactAt);
  _order.reserve(_compactAt);
  _repeated.reserve(_compactAt);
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
