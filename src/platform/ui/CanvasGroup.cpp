/*
 * Combines group settings along the node tree in either direction. InheritedGroupState walks up
 * from a node, while Below extends a parent's known state by one node; both rely on Combine to
 * fold in a node's own groups and say whether parents still count.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/Node.h"

#include <algorithm>

namespace cg {

bool GroupState::Combine(const Node& node) {
  bool goOn = true;
  for (Component* c : node.Components()) {
    auto* g = CastComponent<CanvasGroup>(c);
    if (!g || !g->Enabled()) continue;
    alpha *= std::clamp(g->alpha, 0.f, 1.f);
    interactable = interactable && g->interactable;
    blocksRaycasts = blocksRaycasts && g->blocksRaycasts;
    // No break here: other groups on the same node still apply.
    if (g->ignoreParentGroups) goOn = false;
  }
  return goOn;
}

GroupState GroupState::Below(const GroupState& parent, const Node& node) {
  GroupState own;
  if (!own.Combine(node)) return own;
  own.alpha *= parent.alpha;
  own.interactable = own.interactable && parent.interactable;
  own.blocksRaycasts = own.blocksRaycasts && parent.blocksRaycasts;
  return own;
}

GroupState InheritedGroupState(const Node& node) {
  GroupState s;
  for (const Node* n = &node; n; n = n->Parent()) {
    if (!s.Combine(*n)) break;
  }
  return s;
}

}  // namespace cg
