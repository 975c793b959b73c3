#include "combat/WeakPointStrike.h"

#include "enemies/EnemyObject.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace cg {

WeakPointStrike::WeakPointStrike(const Node* first) {
  if (first) _struck[_count++] = first;
}

bool WeakPointStrike::Struck(const Node* node) const {
  return std::find(_struck.begin(), _struck.begin() + _count, node) != _struck.begin() + _count;
}

int WeakPointStrike::Run(EnemyObject& unit, std::span<Collider* const> found, const glm::vec3& hitPosition,
                         float damage, int limit) {
  // Each damage call may break parts off the unit, so the colliders are held by handle from here on.
  const size_t n = std::min(found.size(), static_cast<size_t>(kCapacity));
  std::array<Handle<Collider>, kCapacity> held;
  for (size_t i = 0; i < n; ++i) held[i] = Handle<Collider>(found[i]);
  Handle<EnemyObject> target(&unit);
  int extra = 0;
  for (size_t i = 0; i < n; ++i) {
    const Collider* c = held[i].Get();
    if (!c || !c->node() || !c->GetNode().CompareTag("Enemy_CriticalPoint") || Struck(c->node())) continue;
    EnemyObject* u = target.Get();
    if (!u) break;
    _struck[static_cast<size_t>(_count++)] = c->node();
    ++extra;
    u->GetDamage(damage, c->ClosestPoint(hitPosition), c);
    // Checked after a strike: a limit of 1 or 2 still gives one extra weak point.
    if (limit > 0 && _count >= limit) break;
  }
  return extra;
}

}  // namespace cg
