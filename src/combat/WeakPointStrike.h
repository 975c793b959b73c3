#pragma once
// The extra weak points one hit strikes around itself (the additional hits of a bullet, the burst
// of a launcher shell): every collider tagged "Enemy_CriticalPoint" among those a sphere query
// found, in query order, whose node has not been struck by this hit yet, takes the damage at its
// point closest to the hit. All of them are reported to the unit that was struck, as the unit
// sorts out which part a collider belongs to.
//
// Everything lives on the stack: a hit allocates nothing.
#include <glm/glm.hpp>

#include <array>
#include <span>

namespace cg {

class Collider;
class EnemyObject;
class Node;

class WeakPointStrike {
 public:
  static constexpr int kCapacity = 40;

  // `first`: the node struck by the hit itself; it counts as struck and is never struck again.
  explicit WeakPointStrike(const Node* first);

  // Strikes the weak points among `found` (at most kCapacity are looked at). With limit > 0 it
  // stops after the strike that brings the struck nodes (the first one included) to the limit, so
  // at least one extra weak point is struck when there is one; otherwise it goes through all.
  // Returns how many extra weak points took damage.
  int Run(EnemyObject& unit, std::span<Collider* const> found, const glm::vec3& hitPosition, float damage, int limit);

  int StruckCount() const { return _count; }

 private:
  bool Struck(const Node* node) const;

  std::array<const Node*, kCapacity + 1> _struck{};
  int _count = 0;
};

}  // namespace cg
