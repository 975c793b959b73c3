#pragma once
// Settings that a node passes down to everything below it: transparency, whether controls react,
// and whether the subtree can be hit by the pointer at all. Groups multiply (alpha) and combine
// (the two flags must hold in every group up the tree) until a group that ignores its parents.
// A group with alpha 0 still blocks the pointer unless blocksRaycasts is off.
#include "platform/scene/Component.h"

namespace cg {

class Node;
template <class T>
class Reflector;

class CanvasGroup final : public Component {
 public:
  using Component::Component;

  float alpha = 1.f;            // clamped to [0, 1] where used
  bool interactable = true;     // controls below react to the pointer
  bool blocksRaycasts = true;   // graphics below can be hit by the pointer
  bool ignoreParentGroups = false;

  static void Reflect(Reflector<CanvasGroup>& r);
};

// What the enabled groups on a node and above it say together.
struct GroupState {
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Folds the enabled groups of one node into the state inherited from above; false when a group
  // there ignores its parents (the walk up can stop).
  bool Combine(const Node& node);
  // The state at `node` given the state at its parent (the walk down the tree).
  static GroupState Below(const GroupState& parent, const Node& node);
};

// The inherited state at a node (walking up the tree).
GroupState InheritedGroupState(const Node& node);

}  // namespace cg
